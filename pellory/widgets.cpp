#include "pellory/widgets.h"

#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTextLayout>

#include "pellory/dialogs.h"

namespace pellory {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
  content = text;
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

  QTextLayout layout(content, painter.font());
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width());
    if (height() >= y + 2 * spacing) {
      line.draw(&painter, QPoint(0, y));
      y += spacing;
      continue;
    }
    // The last line that fits takes the rest of the text, shortened to the width.
    const QString rest = content.mid(line.textStart());
    painter.drawText(QPoint(0, y + fm.ascent()), fm.elidedText(rest, Qt::ElideRight, width()));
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
