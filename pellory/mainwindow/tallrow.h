// The two-line row of the main window's lists: an icon, a white top line that elides
// itself and a grey second line that may carry markup.
#pragma once

#include <QLabel>
#include <QTreeWidgetItem>
#include <QString>
#include <QWidget>

#include "pellory/widgets.h"

namespace pellory {

// The second line of a row: rich text on one line that ends in "…" where the row is
// narrower than the text. Its text stays whole; only what is painted is shortened.
class RowBottomLabel : public QLabel {
 public:
  explicit RowBottomLabel(QWidget* parent = nullptr) : QLabel(parent) {}
  // What the label shows at its present width, as plain text.
  QString shownText() const;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TallRow : public QWidget {
  Q_OBJECT

 public:
  explicit TallRow(QWidget* parent = nullptr);

  // The Protected Item or Storage Vault the row shows, when the list keeps it on the row.
  const QString& itemId() const { return itemId_; }
  void setItemId(const QString& id) { itemId_ = id; }

  void setTopText(const QString& text);
  // Rich text: the lists colour parts of the line with spans.
  void setBottomText(const QString& text);
  // Both lines, the second as plain text or markup; a line whose text and format are
  // unchanged is left as it is, because setting a rich text again costs its parsing and
  // layout.
  void setTexts(const QString& top, const QString& bottom, bool plainBottom);
  // An ".svg" path (exactly that case) is tinted with the accent gradient; any other
  // path is shown as the picture it is.
  void setIcon(const QString& path);
  void setGreyIcon(const QString& path);

  // The list row that shows this widget: its text for a screen reader is then the
  // row's two lines as plain text, kept as they change (the list itself sees no text).
  void nameListRow(QTreeWidgetItem* item);

  static constexpr int kIconSize = 28;

 private:
  void nameRow();

  QString itemId_;
  QTreeWidgetItem* listRow = nullptr;

  struct Form {
    QLabel* lbIcon = nullptr;
    ElidedLabel* lbTop = nullptr;
    RowBottomLabel* lbBottom = nullptr;
  };
  Form ui;
};

}  // namespace pellory
