// The job log of a report: the lines "job-detail" prints, read into entries, the model
// that shows them in two columns (time, message) with wrapped, coloured messages, its
// painting delegate, and the tree view that copies the selected rows as text.
#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVector>

namespace pellory::mainwindow {

struct JobLogEntry {
  qint64 time = 0;     // unix seconds
  QChar severity;      // 'I', 'W', 'E'; NUL when the line had none
  QString message;
};

// formatUnixTime for many times in a row: the local zone's offset is looked up once per
// quarter hour (zone changes fall on such boundaries) instead of once per call, which
// reads the zone file each time.
class LocalTimeTexts {
 public:
  QString text(quint32 unixTime);

 private:
  QHash<qint64, int> offsets;
  QLocale patternLocale;
  QString pattern;
};

// One entry per non-empty line (a line feed ends a line; a carriage return before it
// stays in the message): "time|letter|message", the message being all after the second
// "|". A line with fewer than three fields gives an entry at its defaults. The model
// shows a message that holds carriage returns with each state between them on a line
// of its own (overwrittenStates).
QVector<JobLogEntry> parseJobLog(const QByteArray& output);

// The height the text needs when wrapped at width in font, plus 3; the width as given.
QSize wrappedTextSize(int width, const QFont& font, const QString& text);

class ReportDataModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  ReportDataModel(QVector<JobLogEntry> entries, QObject* parent);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const QVector<JobLogEntry>& entries() const { return entries_; }
  // The width a column's text is wrapped at (the column's less its inset).
  int wrapWidth(int column) const { return column == 0 ? col0Width : col1Width; }

 public slots:
  // New wrap widths (the columns' widths less the 3-pixel inset, at least 5): every row
  // is measured again.
  void emitReset(int col0Width, int col1Width);

 private:
  int col0Width = 50;
  int col1Width = 50;
  // The wrapped heights at the current widths, made when first asked (a per-pixel
  // scrolling view asks every row's height at every layout); 0 = not measured yet.
  int measuredHeight(int row, int column) const;
  mutable QVector<int> heights_[2];
  mutable int singleLineHeight_[2] = {0, 0};
  // Advances of the Latin characters in the normal and the bold font (0: not measured),
  // for a quick upper bound of a line's width that needs no text shaping.
  mutable QVector<int> charAdvance_[2];
  int quickAdvance(const QFontMetrics& fm, int fontIndex, const QString& text) const;
  mutable LocalTimeTexts times_;

  QVector<JobLogEntry> entries_;
  QColor textColor;
  QColor problemColor;
  QFont normalFont;
  QFont boldFont;
};

class ReportDataDelegate : public QStyledItemDelegate {
 public:
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Ctrl+C (the platform's copy keys) puts the selected cells on the clipboard: cells of
// one row joined by tabs, rows by line feeds, in row order.
class QTreeViewWithRowCopy : public QTreeView {
 public:
  using QTreeView::QTreeView;
  QString selectedText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The longest log that scrolls by pixels; a longer one scrolls by rows.
inline constexpr int kRowsScrolledByPixel = 2000;

// Replaces the view's model and delegate (deleting the old ones) by a model of the
// output's lines, sizes the time column from the first row and re-measures rows after
// every column resize.
ReportDataModel* installJobLog(QTreeView* view, const QByteArray& output);
// Deletes the view's model (and, with the delegate, its delegate).
void removeJobLog(QTreeView* view, bool delegateToo);

}  // namespace pellory::mainwindow
