/*
 * Builds a two-line list row and keeps three things in step: the labels, the shortened painting of
 * the second line, and the row's name for screen readers. The text setters write to a label first
 * and then call nameRow(), which reads both labels back and stores one combined string on the list
 * item, if there is one. The bottom label measures its text in a temporary QTextDocument;
 * shownText() and paintEvent() share the same two helpers, so the text reported and the text
 * painted are cut at the same character.
 */
#include "pellory/mainwindow/tallrow.h"

#include <QAbstractTextDocumentLayout>
#include <QGridLayout>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

#include "pellory/themedicons.h"

namespace pellory {

namespace {

void showIcon(QLabel* label, const QIcon& icon) {
  label->setPixmap(icon.pixmap(QSize(TallRow::kIconSize, TallRow::kIconSize), QIcon::Normal, QIcon::Off));
}

// The label's text as a document of one line in the label's font.
std::unique_ptr<QTextDocument> lineDocument(const QLabel* label) {
  auto doc = std::make_unique<QTextDocument>();
  // QTextDocument has a margin of its own by default; left in, it would count towards idealWidth()
  // and cut lines that do fit.
  doc->setDocumentMargin(0);
  doc->setDefaultFont(label->font());
  if (label->textFormat() == Qt::PlainText) {
    doc->setPlainText(label->text());
  } else {
    doc->setHtml(label->text());
  }
  return doc;
}

// Shortens the document to the longest start that fits the width with "…" after it,
// keeping the format of each character left.
void elideDocument(QTextDocument* doc, qreal width) {
  // No text width is set on the document, so nothing wraps and idealWidth() is the full length of
  // the line.
  if (doc->idealWidth() <= width) return;
  const QString ellipsis(QChar(0x2026));
  // characterCount() includes the closing paragraph separator: "abc" counts 4, so end is 3, the
  // number of characters that can be kept.
  const int end = doc->characterCount() - 1;
  // Measures a real copy of the first `keep` characters plus the ellipsis, because bold or larger
  // spans make the width depend on the formats and not just on the count.
  auto fitsWith = [&](int keep) {
    QTextDocument trial;
    trial.setDocumentMargin(0);
    trial.setDefaultFont(doc->defaultFont());
    QTextCursor from(doc);
    from.setPosition(keep, QTextCursor::KeepAnchor);
    QTextCursor(&trial).insertFragment(from.selection());
    QTextCursor tail(&trial);
    tail.movePosition(QTextCursor::End);
    tail.insertText(ellipsis);
    return trial.idealWidth() <= width;
  };
  int low = 0, high = end;  // fits with `low` characters kept, not with `high`
  // With end 10 and room for 6 characters: 5 fits, 7 does not, 6 fits, and the search stops at low
  // 6, high 7. Zero kept is assumed to fit, so in a very narrow row the ellipsis alone remains.
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    (fitsWith(mid) ? low : high) = mid;
  }
  QTextCursor cut(doc);
  cut.setPosition(low);
  cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cut.removeSelectedText();
  cut.insertText(ellipsis);
}

}  // namespace

QString RowBottomLabel::shownText() const {
  auto doc = lineDocument(this);
  elideDocument(doc.get(), contentsRect().width());
  return doc->toPlainText();
}

// The list narrows its rows to the column; the line then ends in "…".
QSize RowBottomLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void RowBottomLabel::paintEvent(QPaintEvent* event) {
  auto doc = lineDocument(this);
  const QRect box = contentsRect();
  // Text that fits is left to QLabel; only a line that is too long is drawn here, from a copy, so
  // text() stays whole.
  if (doc->idealWidth() <= box.width()) {
    QLabel::paintEvent(event);
    return;
  }
  elideDocument(doc.get(), box.width());
  QPainter painter(this);
  // The document draws from its own origin, so the painter moves to the label's content box and
  // centres the line: a 14 pixel line in a 20 pixel box starts 3 pixels down.
  painter.translate(box.left(), box.top() + (box.height() - doc->size().height()) / 2);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  // The document layout takes its default colour from the Text role, while a label uses its
  // foreground role. The label's colour is copied across so that a shortened line looks like a
  // whole one; spans with a colour of their own keep it.
  context.palette.setColor(QPalette::Text, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                           foregroundRole()));
  context.clip = QRectF(0, 0, box.width(), box.height());
  doc->documentLayout()->draw(&painter, context);
}

TallRow::TallRow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TallRow"));
  resize(369, 42);
  setMouseTracking(true);
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setVerticalSpacing(0);
  grid->setContentsMargins(6, 6, 6, 6);

  ui.lbIcon = new QLabel(this);
  ui.lbIcon->setObjectName(QStringLiteral("lbIcon"));
  ui.lbIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  ui.lbIcon->setScaledContents(false);
  ui.lbIcon->setPixmap(QPixmap(QStringLiteral(":/rsrc/svg/application.svg")));
  grid->addWidget(ui.lbIcon, 0, 1, 2, 1);

  ui.lbTop = new ElidedLabel(this);
  ui.lbTop->setObjectName(QStringLiteral("lbTop"));
  ui.lbTop->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  ui.lbTop->setTextFormat(Qt::PlainText);
  ui.lbTop->setStyleSheet(QStringLiteral("color:white; font-size: 13px;"));
  ui.lbTop->setText(QStringLiteral("#"));
  grid->addWidget(ui.lbTop, 0, 2, 1, 3);

  ui.lbBottom = new RowBottomLabel(this);
  ui.lbBottom->setObjectName(QStringLiteral("lbBottom"));
  ui.lbBottom->setTextFormat(Qt::RichText);
  ui.lbBottom->setStyleSheet(QStringLiteral("QLabel { font-size: 11px; }"));
  QPalette pal = ui.lbBottom->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::WindowText, QColor(128, 128, 128));
    pal.setColor(group, QPalette::Text, QColor(128, 128, 128));
  }
  pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  pal.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
  ui.lbBottom->setPalette(pal);
  grid->addWidget(ui.lbBottom, 1, 2, 1, 3);
}

void TallRow::setTopText(const QString& text) {
  ui.lbTop->setText(text);
  nameRow();
}

void TallRow::setBottomText(const QString& text) {
  // setTexts() may have left the label in plain format, which would show the tags as text.
  ui.lbBottom->setTextFormat(Qt::RichText);
  ui.lbBottom->setText(text);
  nameRow();
}

// The item is kept as a plain pointer and written to at every later text change, so it must stay
// alive as long as it is set here; null ends the naming. Naming at once picks up texts set
// earlier.
void TallRow::nameListRow(QTreeWidgetItem* item) {
  listRow = item;
  nameRow();
}

void TallRow::nameRow() {
  if (!listRow) return;
  // Plain text must not pass through the HTML parser, which would swallow anything that looks like
  // a tag.
  const QString bottom = ui.lbBottom->textFormat() == Qt::PlainText
                             ? ui.lbBottom->text()
                             : QTextDocumentFragment::fromHtml(ui.lbBottom->text()).toPlainText();
  const QString top = ui.lbTop->text();
  // "NAS" over "<b>Last  run</b> ok" becomes "NAS, Last run ok"; a blank second line gives "NAS"
  // with no trailing comma.
  const QString name = bottom.trimmed().isEmpty() ? top : top + QStringLiteral(", ") + bottom.simplified();
  if (listRow->data(0, Qt::AccessibleTextRole).toString() != name) listRow->setData(0, Qt::AccessibleTextRole, name);
}

void TallRow::setTexts(const QString& top, const QString& bottom, bool plainBottom) {
  if (ui.lbTop->text() != top) setTopText(top);
  // The format counts as well as the text: "<b>x</b>" reads differently as plain text and as
  // markup.
  if (ui.lbBottom->text() == bottom && (ui.lbBottom->textFormat() == Qt::PlainText) == plainBottom) return;
  if (plainBottom) {
    ui.lbBottom->setTextFormat(Qt::PlainText);
    ui.lbBottom->setText(bottom);
    nameRow();
  } else {
    setBottomText(bottom);
  }
}

void TallRow::setIcon(const QString& path) {
  showIcon(ui.lbIcon, path.endsWith(QLatin1String(".svg"), Qt::CaseSensitive) ? accentIcon(path) : QIcon(path));
}

void TallRow::setGreyIcon(const QString& path) { showIcon(ui.lbIcon, greyIcon(path)); }

}  // namespace pellory
