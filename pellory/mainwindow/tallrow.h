// The two-line row of the main window's lists: an icon, a white top line that elides
// itself and a grey second line that may carry markup.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "pellory/widgets.h"

namespace pellory {

class TallRow : public QWidget {
  Q_OBJECT

 public:
  explicit TallRow(QWidget* parent = nullptr);

  struct Form {
    QLabel* lbIcon = nullptr;
    ElidedLabel* lbTop = nullptr;
    QLabel* lbBottom = nullptr;
  };
  // Public so that a list builder can reach the labels directly.
  Form ui;
  QString itemId;

  void setTopText(const QString& text);
  // Rich text: the lists colour parts of the line with spans.
  void setBottomText(const QString& text);
  // An ".svg" path (exactly that case) is tinted with the accent gradient; any other
  // path is shown as the picture it is.
  void setIcon(const QString& path);
  void setGreyIcon(const QString& path);

  static constexpr int kIconSize = 28;
};

}  // namespace pellory
