#include "pellory/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QTextOption>
#include <QTextLayout>

#include "pellory/dialogs.h"

namespace pellory {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
  content = text;
  // The base label's own text stays empty: a screen reader reads the whole text here.
  setAccessibleName(text);
  updateGeometry();
  update();
}

// The base label's text stays empty, so its own hints would be those of an empty label.
// A long text asks for no more than about forty characters: the rest is what elision is
// for, and it must not stretch its window.
QSize ElidedLabel::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  return QSize(qMin(fm.horizontalAdvance(content), 40 * fm.averageCharWidth()), fm.lineSpacing());
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, fontMetrics().lineSpacing()); }

void ElidedLabel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);

  QPainter painter(this);
  const QFontMetrics fm = painter.fontMetrics();
  const int spacing = fm.lineSpacing();
  int y = 0;
  bool nowElided = false;

  // The label's alignment read in its own direction: right to left, a text begins at the
  // right edge, beside the icon or caption before it.
  // Absolute, so that neither the layout nor the painter turns it a second time.
  const Qt::Alignment horizontal =
      (QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute;
  QTextOption option(horizontal);
  option.setTextDirection(layoutDirection());

  QTextLayout layout(content, painter.font());
  layout.setTextOption(option);
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width());
    if (height() >= y + 2 * spacing) {
      line.setPosition(QPointF(0, y));
      line.draw(&painter, QPointF(0, 0));
      y += spacing;
      continue;
    }
    // The last line that fits takes the rest of the text, shortened to the width.
    const QString rest = content.mid(line.textStart());
    const QString shown = fm.elidedText(rest, Qt::ElideRight, width());
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(QRect(0, y, width(), spacing), int(horizontal | Qt::AlignTop), shown);
    nowElided = layout.createLine().isValid();
    break;
  }
  layout.endLayout();

  if (nowElided != elided) {
    elided = nowElided;
    setToolTip(elided ? content : QString());
    emit elisionChanged(elided);
  }
}

namespace {

// A control that is named only by a label beside it.
bool labelledControl(QWidget* w) {
  return w && (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
               qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
               qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSlider*>(w));
}

// The first labelled control of a layout item: the widget itself, else the first in its
// own layout.
QWidget* controlIn(QLayoutItem* item) {
  if (!item) return nullptr;
  if (QWidget* w = item->widget()) return labelledControl(w) && !w->isWindow() ? w : nullptr;
  if (QLayout* l = item->layout()) {
    for (int i = 0; i < l->count(); ++i) {
      if (QWidget* w = controlIn(l->itemAt(i))) return w;
      if (l->itemAt(i)->widget()) return nullptr;  // a caption's own row: only its first widget
    }
  }
  return nullptr;
}

// The control that stands beside the label in the layout that holds it.
QWidget* controlBeside(QLayout* layout, QWidget* label) {
  if (!layout) return nullptr;
  const int at = layout->indexOf(label);
  if (at < 0) {
    for (int i = 0; i < layout->count(); ++i) {
      if (QLayout* inner = layout->itemAt(i)->layout()) {
        if (QWidget* w = controlBeside(inner, label)) return w;
      }
    }
    return nullptr;
  }
  if (auto* form = qobject_cast<QFormLayout*>(layout)) {
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(label, &row, &role);
    return role == QFormLayout::LabelRole ? controlIn(form->itemAt(row, QFormLayout::FieldRole)) : nullptr;
  }
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    int row, column, rows, columns;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    for (int c = column + columns; c < grid->columnCount(); ++c) {
      QLayoutItem* next = grid->itemAtPosition(row, c);
      if (!next) continue;
      return next->spacerItem() ? nullptr : controlIn(next);
    }
    // A caption across its grid names what stands under it.
    if (column + columns >= grid->columnCount() && row + rows < grid->rowCount()) {
      QLayoutItem* below = grid->itemAtPosition(row + rows, column);
      return below && !below->spacerItem() ? controlIn(below) : nullptr;
    }
    return nullptr;
  }
  if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
    for (int i = at + 1; i < box->count(); ++i) {
      QLayoutItem* next = box->itemAt(i);
      if (next->spacerItem()) continue;
      return controlIn(next);
    }
  }
  return nullptr;
}

// Whether a label of the control's own parent names it already.
bool hasBuddy(QWidget* control) {
  if (!control->parentWidget()) return false;
  for (QLabel* l : control->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (l->buddy() == control) return true;
  }
  return false;
}

class ControlNamer : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Polish) return false;
    if (auto* label = qobject_cast<QLabel*>(o)) {
      static const QRegularExpression word(QStringLiteral("[\\w]"));
      if (!label->buddy() && label->text().contains(word) && label->parentWidget()) {
        QWidget* control = controlBeside(label->parentWidget()->layout(), label);
        // A buddy names its control only beside it: the reader looks among its siblings.
        if (control && control->parentWidget() == label->parentWidget() && control->accessibleName().isEmpty())
          label->setBuddy(control);
      }
    } else if (auto* button = qobject_cast<QAbstractButton*>(o)) {
      if (button->text().isEmpty() && button->accessibleName().isEmpty() && !button->toolTip().isEmpty())
        button->setAccessibleName(button->toolTip());
      // A check box or radio button that turns on the field beside it ("Limit Storage
      // Vault speed: [ ]") says what the field holds.
      if ((qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) && !button->text().isEmpty() &&
          button->parentWidget()) {
        QWidget* control = controlBeside(button->parentWidget()->layout(), button);
        if (control && control->accessibleName().isEmpty() && !hasBuddy(control))
          control->setAccessibleName(QString(button->text()).remove(QLatin1Char('&')));
      }
    }
    return false;
  }
};

}  // namespace

namespace {

constexpr struct {
  const char* icon;
  const char* name;
} kIconNames[] = {
    {":/rsrc/svg/plus.svg", QT_TRANSLATE_NOOP("IconButton", "Add")},
    {":/rsrc/svg/minus.svg", QT_TRANSLATE_NOOP("IconButton", "Remove")},
    {":/rsrc/svg/pencil.svg", QT_TRANSLATE_NOOP("IconButton", "Edit")},
    {":/rsrc/svg/refresh.svg", QT_TRANSLATE_NOOP("IconButton", "Refresh")},
};

}  // namespace

void nameByIcon(QAbstractButton* button, const char* icon) {
  for (const auto& n : kIconNames) {
    if (qstrcmp(n.icon, icon) == 0) button->setAccessibleName(QCoreApplication::translate("IconButton", n.name));
  }
}

void nameControlsByTheirLabels() {
  static QPointer<ControlNamer> namer;
  if (namer || !qApp) return;
  namer = new ControlNamer(qApp);
  qApp->installEventFilter(namer);
}

const QColor WaitingSpinnerWidget::kColour(23, 130, 214);

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget* parent, int radius) : QWidget(parent) {
  setFixedSize(2 * radius, 2 * radius);
  timer.setInterval(20);
  connect(&timer, &QTimer::timeout, this, &WaitingSpinnerWidget::rotate);
  hide();
}

void WaitingSpinnerWidget::centre() {
  if (centerOnParent && parentWidget()) {
    move(parentWidget()->width() / 2 - width() / 2, parentWidget()->height() / 2 - height() / 2);
  }
}

void WaitingSpinnerWidget::start() {
  centre();
  spinning = true;
  show();
  if (!timer.isActive()) {
    timer.start();
    counter = 0;
  }
}

void WaitingSpinnerWidget::stop() {
  spinning = false;
  hide();
  if (timer.isActive()) {
    timer.stop();
    counter = 0;
  }
}

void WaitingSpinnerWidget::rotate() {
  if (++counter >= 360) counter = 0;
  update();
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent*) {
  centre();
  QPainter painter(this);
  // Over the parent's own drawing, which shows through.
  painter.fillRect(rect(), Qt::transparent);
  if (counter > 359) counter = 0;

  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, lineWidth, Qt::SolidLine));
    const QRect arc(lineWidth, lineWidth, width() - 2 * lineWidth, height() - 2 * lineWidth);
    // Angles in sixteenths of a degree; a negative span turns clockwise.
    p.drawArc(arc, (90 - 5 * counter) * 16, -260 * 16);
  }
  painter.drawImage(0, 0, image);
}

void showWaitingSpinner(QWidget* widget) {
  auto* spinner = new WaitingSpinnerWidget(widget, 25);
  spinner->start();
}

void hideWaitingSpinner(QWidget* widget) {
  for (QObject* child : widget->children()) {
    if (auto* spinner = qobject_cast<WaitingSpinnerWidget*>(child)) {
      delete spinner;
      return;
    }
  }
}

void showErrorBox(const QString& message, const QString& details, QWidget* parent) {
  QMessageBox box(parent);
  // The blank line of 87 blanks widens the box so that short messages do not wrap.
  box.setText(message + QLatin1Char('\n') + QString(87, QLatin1Char(' ')));
  box.setDetailedText(details);
  box.setIcon(QMessageBox::Critical);
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(QCoreApplication::translate("ErrorDialog", "Error"));
  prepareDialog(&box);
  box.setSizeGripEnabled(false);
  box.exec();
}

QString failureReason(const QString& output) {
  static const QLatin1String kPrefix("ERROR: ");
  const QStringList lines = output.split(QLatin1Char('\n'));
  for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
    const QString line = it->trimmed();
    if (line.startsWith(kPrefix) && line.size() > kPrefix.size()) return line.mid(kPrefix.size());
  }
  // An action's failure text ends its output ("Bad login"); a warning is no reason.
  for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
    const QString line = it->trimmed();
    if (line.isEmpty()) continue;
    return line.startsWith(QLatin1String("WARNING:")) ? QString() : line;
  }
  return QString();
}

void showFailureBox(const QString& message, const QString& output, QWidget* parent, const QString& reason) {
  const QString why = reason.isEmpty() ? failureReason(output) : reason;
  showErrorBox(why.isEmpty() ? message : message + QStringLiteral("\n\n") + why, output, parent);
}

}  // namespace pellory
