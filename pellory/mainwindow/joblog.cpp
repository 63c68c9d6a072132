#include "pellory/mainwindow/joblog.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "pellory/core/format.h"
#include "pellory/widgets.h"

namespace pellory::mainwindow {

namespace {

constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The C library's atoi on a field: blanks, a sign, digits up to the first other byte;
// the 32-bit result widened with its sign.
qint64 leadingInteger(const char* p, const char* end) {
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  quint32 value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) value = value * 10u + quint32(*p - '0');
  if (negative) value = 0u - value;
  return qint64(qint32(value));
}

// A message as the log shows it: a line that wrote over itself ("10%\r20%", a
// command's progress shown in place) shows each of its states on a line of its own,
// within its one entry.
QString shownMessage(const QString& message) {
  if (!message.contains(QLatin1Char('\r'))) return message;
  return overwrittenStates(message).join(QLatin1Char('\n'));
}

}  // namespace

QString LocalTimeTexts::text(quint32 unixTime) {
  const qint64 bucket = qint64(unixTime) / 900;
  auto it = offsets.find(bucket);
  if (it == offsets.end()) {
    if (offsets.size() > 4096) offsets.clear();
    it = offsets.insert(bucket, QDateTime::fromSecsSinceEpoch(bucket * 900).offsetFromUtc());
  }
  // A time in UTC moved by the local offset reads as the local time (the pattern has
  // no zone in it).
  const QLocale local;
  if (pattern.isEmpty() || local != patternLocale) {
    patternLocale = local;
    pattern = dateTimePattern(local);
  }
  return local.toString(QDateTime::fromSecsSinceEpoch(qint64(unixTime) + it.value(), Qt::UTC), pattern);
}

QVector<JobLogEntry> parseJobLog(const QByteArray& output) {
  QVector<JobLogEntry> out;
  out.reserve(output.count('\n') + 1);
  const char* data = output.constData();
  const int size = output.size();
  int start = 0;
  while (start <= size) {
    int nl = output.indexOf('\n', start);
    if (nl < 0) nl = size;
    const int length = nl - start;
    if (length > 0) {
      const char* line = data + start;
      const char* end = line + length;
      const char* bar1 = static_cast<const char*>(memchr(line, '|', length));
      const char* bar2 = bar1 ? static_cast<const char*>(memchr(bar1 + 1, '|', end - bar1 - 1)) : nullptr;
      JobLogEntry e;
      if (bar2) {
        e.time = leadingInteger(line, bar1);
        if (bar2 > bar1 + 1) e.severity = QString::fromUtf8(bar1 + 1, int(bar2 - bar1 - 1)).at(0);
        e.message = QString::fromUtf8(bar2 + 1, int(end - bar2 - 1));
      }
      out.append(std::move(e));
    }
    start = nl + 1;
  }
  return out;
}

QSize wrappedTextSize(int width, const QFont& font, const QString& text) {
  const QRect r = QFontMetrics(font).boundingRect(QRect(0, 0, width, 10000), kWrapFlags, text);
  return QSize(width, r.height() + 3);
}

ReportDataModel::ReportDataModel(QVector<JobLogEntry> entries, QObject* parent)
    : QAbstractItemModel(parent),
      entries_(std::move(entries)),
      textColor(QApplication::palette("QTreeView").color(QPalette::Text)),
      problemColor(QColor::fromRgbF(1, 0, 0, 1)),
      normalFont(QApplication::font()),
      boldFont(QApplication::font()) {
  boldFont.setWeight(QFont::Bold);
}

QModelIndex ReportDataModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid()) return QModelIndex();
  return createIndex(row, column);
}

QModelIndex ReportDataModel::parent(const QModelIndex&) const { return QModelIndex(); }

int ReportDataModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : entries_.size(); }

int ReportDataModel::columnCount(const QModelIndex&) const { return 2; }

QVariant ReportDataModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= entries_.size()) return QVariant();
  const JobLogEntry& e = entries_.at(index.row());
  if (index.column() == 0) {
    switch (role) {
      case Qt::DisplayRole:
        return times_.text(quint32(e.time));
      case Qt::SizeHintRole:
        return QSize(col0Width, measuredHeight(index.row(), 0));
      case Qt::FontRole:
        return normalFont;
      case Qt::ForegroundRole:
        return textColor;
      default:
        return QVariant();
    }
  }
  if (index.column() == 1) {
    const bool error = e.severity == QLatin1Char('E');
    switch (role) {
      case Qt::DisplayRole:
        return shownMessage(e.message);
      case Qt::SizeHintRole:
        return QSize(col1Width, measuredHeight(index.row(), 1));
      case Qt::FontRole:
        return error ? boldFont : normalFont;
      case Qt::ForegroundRole:
        return e.severity == QLatin1Char('I') ? textColor : problemColor;
      default:
        return QVariant();
    }
  }
  return QVariant();
}

QVariant ReportDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  if (section == 0) return tr("Time");
  if (section == 1) return tr("Message");
  return QVariant();
}

int ReportDataModel::measuredHeight(int row, int column) const {
  QVector<int>& cache = heights_[column];
  if (cache.size() != entries_.size()) cache.fill(0, entries_.size());
  int& h = cache[row];
  if (h != 0) return h;
  const JobLogEntry& e = entries_.at(row);
  const int width = column == 0 ? col0Width : col1Width;
  const QFont& font = column == 0 ? QApplication::font() : (e.severity == QLatin1Char('E') ? boldFont : normalFont);
  const QString text = column == 0 ? times_.text(quint32(e.time)) : shownMessage(e.message);
  // A text of one line that fits needs no layout: its height is that of any one line.
  const QFontMetrics fm(font);
  const int fontIndex = column == 1 && font.bold() ? 1 : 0;
  if (quickAdvance(fm, fontIndex, text) < width) {
    int& single = singleLineHeight_[fontIndex];
    if (single == 0) single = wrappedTextSize(width, font, QStringLiteral("X")).height();
    h = single;
  } else {
    h = wrappedTextSize(width, font, text).height();
  }
  return h;
}

int ReportDataModel::quickAdvance(const QFontMetrics& fm, int fontIndex, const QString& text) const {
  constexpr int kLatin = 0x250;
  // The sum of the characters' own advances, with a margin for kerning; anything it
  // cannot bound (line breaks, other scripts, combining marks) is measured for real.
  constexpr int kMargin = 8;
  QVector<int>& adv = charAdvance_[fontIndex];
  if (adv.isEmpty()) adv.fill(0, kLatin);
  int sum = kMargin;
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if (u < 0x20 || u >= kLatin) return std::numeric_limits<int>::max();
    int& a = adv[u];
    if (a == 0) a = fm.horizontalAdvance(c) + 1;
    sum += a - 1;
  }
  return sum;
}

void ReportDataModel::emitReset(int c0, int c1) {
  beginResetModel();
  col0Width = std::max(c0 - 3, 5);
  col1Width = std::max(c1 - 3, 5);
  heights_[0].clear();
  heights_[1].clear();
  endResetModel();
}

void ReportDataDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!index.isValid()) return;
  painter->save();
  const bool selected = option.state & QStyle::State_Selected;
  if (selected) painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
  const QString text = index.data(Qt::DisplayRole).toString();
  const QVariant fontValue = index.data(Qt::FontRole);
  const QFont font = fontValue.canConvert<QFont>() ? fontValue.value<QFont>() : QFont();
  const QRect box(option.rect.left() + 3, option.rect.top() + 1, option.rect.width() - 3, 0);
  const QRect bounds = QFontMetrics(font).boundingRect(box, kWrapFlags, text);
  const QVariant fg = index.data(Qt::ForegroundRole);
  painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                           : (fg.canConvert<QColor>() ? fg.value<QColor>() : QColor()));
  painter->setFont(font);
  painter->drawText(bounds, kWrapFlags, text);
  painter->restore();
}

QSize ReportDataDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  return index.data(Qt::SizeHintRole).toSize();
}

QString QTreeViewWithRowCopy::selectedText() const {
  QModelIndexList indexes = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  std::sort(indexes.begin(), indexes.end());
  QString text;
  int previousRow = 0;
  for (const QModelIndex& i : indexes) {
    if (!text.isEmpty()) text += i.row() == previousRow ? QLatin1Char('\t') : QLatin1Char('\n');
    previousRow = i.row();
    text += i.data(Qt::DisplayRole).toString();
  }
  return text;
}

void QTreeViewWithRowCopy::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QApplication::clipboard()->setText(selectedText(), QClipboard::Clipboard);
    return;
  }
  QTreeView::keyPressEvent(event);
}

void removeJobLog(QTreeView* view, bool delegateToo) {
  if (auto* old = qobject_cast<ReportDataModel*>(view->model())) {
    QItemSelectionModel* selection = view->selectionModel();
    view->setModel(nullptr);
    delete selection;
    delete old;
  }
  if (delegateToo) {
    if (auto* d = dynamic_cast<ReportDataDelegate*>(view->itemDelegate())) {
      view->setItemDelegate(nullptr);
      delete d;
    }
  }
}

ReportDataModel* installJobLog(QTreeView* view, const QByteArray& output) {
  removeJobLog(view, true);
  hideWaitingSpinner(view);
  auto* model = new ReportDataModel(parseJobLog(output), view);
  // Scrolling by pixels needs the height of every row, and every column drag changes
  // them all: a long log would be wrapped and measured whole at each drag, freezing the
  // window for seconds. By rows, only the rows in view (and the last page, for the
  // scroll range) are measured.
  view->setVerticalScrollMode(model->rowCount() > kRowsScrolledByPixel ? QAbstractItemView::ScrollPerItem
                                                                        : QAbstractItemView::ScrollPerPixel);
  QItemSelectionModel* emptySelection = view->selectionModel();
  view->setModel(model);
  delete emptySelection;
  view->setItemDelegate(new ReportDataDelegate);
  if (model->rowCount() > 0) {
    const QRect r = QFontMetrics(QApplication::font()).boundingRect(model->index(0, 0).data().toString());
    view->setColumnWidth(0, r.right() - r.left() + 16);
  }
  // Measured at the columns' widths from the start: at the first 50 pixels every row of a
  // long log would be wrapped once for nothing before the first resize re-measures it.
  model->emitReset(view->columnWidth(0), view->columnWidth(1));
  // A column drag resizes many times before the event loop turns: the rows are measured
  // once, at the widths the drag has reached by then (each reset re-measures every row).
  auto pending = std::make_shared<bool>(false);
  QObject::connect(view->header(), &QHeaderView::sectionResized, model, [view, model, pending] {
    if (std::exchange(*pending, true)) return;
    QMetaObject::invokeMethod(
        model,
        [view, model, pending] {
          *pending = false;
          model->emitReset(view->columnWidth(0), view->columnWidth(1));
        },
        Qt::QueuedConnection);
  });
  return model;
}

}  // namespace pellory::mainwindow
