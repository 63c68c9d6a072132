/*
 * Shows a model's position and outcome on a two-pixel bar, and passes the position on to a taskbar
 * entry when one is set. The model's signals drive it: moves go to progressBarMoved, starts and
 * finishes to showOutcome. The constructor runs both once, so the row is right before the first
 * signal. Both read the shared model afresh and take no figures from the signal.
 */
#include "pellory/progressbardialog.h"

#include <QGridLayout>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QStyle>

namespace pellory {

namespace {

const char* const kBarStyle =
    "QProgressBar { border: none; background-color: #e6e6e6; }"
    "QProgressBar::chunk { background-color: #06b025; width: 20px; }";
// A job that failed keeps its bar where it got to, in a colour that does not read as done.
const char* const kFailedBarStyle =
    "QProgressBar { border: none; background-color: #e6e6e6; }"
    "QProgressBar::chunk { background-color: #d13438; width: 20px; }";

// A model figure in hundredths.
int hundredths(double v) { return cutToInt(v * 100); }

}  // namespace

ProgressBarDialog::ProgressBarDialog(ProgressBarModelPtr model, QWidget* parent)
    : QWidget(parent), shared(std::move(model)) {
  setObjectName(QStringLiteral("ProgressBarDialog"));
  resize(196, 16);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
  setMouseTracking(true);
  auto* grid = new QGridLayout(this);
  grid->setSpacing(0);
  grid->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 1,
                           style()->pixelMetric(QStyle::PM_LayoutRightMargin), 1);
  progressBar = new QProgressBar(this);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->setMaximumHeight(2);
  progressBar->setStyleSheet(QString::fromLatin1(kBarStyle));
  progressBar->setTextVisible(false);
  progressBar->setAlignment(Qt::AlignCenter);
  progressBar->setMinimum(0);
  progressBar->setMaximum(0);
  grid->addWidget(progressBar, 0, 0);

  anim = new QPropertyAnimation(progressBar, "value", this);
  anim->setDuration(200);
  anim->setEasingCurve(QEasingCurve::OutQuad);

  connect(shared.get(), &ProgressBarModel::progressBarMoved, this, &ProgressBarDialog::progressBarMoved);
  connect(shared.get(), &ProgressBarModel::didFinish, this, &ProgressBarDialog::showOutcome);
  connect(shared.get(), &ProgressBarModel::didStart, this, &ProgressBarDialog::showOutcome);
  progressBarMoved(true);
  showOutcome();
}

ProgressBarDialog::~ProgressBarDialog() {
  if (entry) entry->remove();
  entry.reset();
  anim->stop();
}

void ProgressBarDialog::setTaskbarEntry(std::unique_ptr<TaskbarProgressEntry> e) {
  if (entry) entry->remove();
  entry = std::move(e);
}

void ProgressBarDialog::progressBarMoved(bool instant) {
  const int max = hundredths(shared->maximum);
  // The range goes first, since QProgressBar ignores a value above its maximum: if a total grew
  // from 50 to 100, a value of 8000 would be dropped against 5000.
  if (max != progressBar->maximum()) progressBar->setMaximum(max);
  const int target = hundredths(shared->value);
  anim->stop();
  // Compared with what the bar shows, not with the last target: stopped at 3000 on its way to
  // 8000, it still animates forward to a new target of 5000.
  if (instant || target < progressBar->value()) {
    progressBar->setValue(target);
  } else {
    anim->setStartValue(progressBar->value());
    anim->setEndValue(target);
    anim->start();
  }
  // The taskbar gets the model's own figures at once, neither animated nor in hundredths.
  if (entry) entry->setProgress(shared->value, shared->maximum);
}

void ProgressBarDialog::showOutcome() {
  // A rerun has to fall back to the normal colour, so the style is chosen anew from both flags.
  progressBar->setStyleSheet(QString::fromLatin1(shared->finished && shared->failed ? kFailedBarStyle : kBarStyle));
}

}  // namespace pellory
