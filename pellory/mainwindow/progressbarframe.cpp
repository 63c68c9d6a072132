/*
 * Builds the job window and keeps it in step with its model. The model's signals lead to slots
 * that read the model's fields afresh, so the constructor can run the same slots to catch up with
 * a job already under way. A timer moves the duration on between signals. A cancel sets a flag in
 * the model and starts a separate command, at once or when the termination key has come; the slots
 * for bar, texts, time and start end with the check that notices the key.
 */
#include "pellory/mainwindow/progressbarframe.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>

#include "pellory/core/commandworker.h"
#include "pellory/dialogs.h"
#include "pellory/core/format.h"
#include "pellory/mainwindow/jobreport.h"
#include "pellory/core/profilemanager.h"

namespace pellory {

namespace {

// The Maximum policy keeps a caption from growing beyond its text, which leaves spare width to the
// values beside it.
QLabel* captionLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  return l;
}

// A template because the status needs an ElidedLabel where the other values use a QLabel. The
// expanding policy lets the value take the width the caption leaves.
template <typename L>
L* valueLabel(QWidget* parent, const char* name) {
  auto* l = new L(parent);
  l->setObjectName(QLatin1String(name));
  l->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  return l;
}

// The object name does more than identify the button: connectSlotsByName uses it to find the click
// slot.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const char* icon) {
  auto* b = new QPushButton(QIcon(QLatin1String(icon)), text, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

// The job's Protected Item by the name the user gave it. The model's title is the
// item's ID (the job rows are filed by it); a job of no item, or of one the profile no
// longer holds, has no title.
QString itemTitle(const ProgressBarModel& model) {
  if (model.title.isEmpty()) return QString();
  const auto& sources = ProfileManager::instance()->profile().Sources;
  // constFind looks without inserting, so an unknown ID does not add an empty item to the profile.
  const auto it = sources.constFind(model.title);
  return it == sources.cend() ? QString() : it->Description;
}

// A job that failed or was cancelled keeps its bar where it got to, in a colour that
// does not read as done.
const char* const kBarStyle =
    "QProgressBar{border:1px solid #cccccc; background-color:#e6e6e6;}"
    "QProgressBar::chunk{background-color:#06b025; width:20px;}";
const char* const kStoppedBarStyle =
    "QProgressBar{border:1px solid #cccccc; background-color:#e6e6e6;}"
    "QProgressBar::chunk{background-color:#d13438; width:20px;}";

}  // namespace

// The order matters: the widgets come first, then the connections, then one run of the update
// slots, and last the replay of states the model has already reached.
ProgressBarFrame::ProgressBarFrame(ProgressBarModelPtr m, QWidget* parent)
    : QDialog(parent), model_(std::move(m)), valueAnimation(nullptr, "value") {
  setObjectName(QStringLiteral("ProgressBarFrame"));
  resize(376, 235);
  setWindowTitle(tr("Operation"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout_2"));
  grid->setSpacing(0);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSizeConstraint(QLayout::SetMinimumSize);

  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("frame"));
  auto* barRow = new QHBoxLayout(frame);
  barRow->setObjectName(QStringLiteral("horizontalLayout_2"));
  barRow->setSpacing(2);
  barRow->setContentsMargins(3, 2, 3, 2);
  progressBar = new SmoothProgressBar(frame);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A range of 0 to 0 makes the bar a busy indicator until progressBarMoved sets a real maximum.
  progressBar->setRange(0, 0);
  progressBar->setTextVisible(false);
  progressBar->setAlignment(Qt::AlignCenter);
  progressBar->setInvertedAppearance(false);
  progressBar->setStyleSheet(QString::fromLatin1(kBarStyle));
  barRow->addWidget(progressBar);
  grid->addWidget(frame, 0, 0);

  auto* details = new QFrame(this);
  details->setObjectName(QStringLiteral("detailsArea"));
  details->setFrameShape(QFrame::NoFrame);
  details->setFrameShadow(QFrame::Raised);
  auto* d = new QGridLayout(details);
  d->setObjectName(QStringLiteral("gridLayout"));
  titleLabel = new QLabel(details);
  titleLabel->setObjectName(QStringLiteral("titleLabel"));
  // Plain text, so that a name containing angle brackets is shown as written and not read as
  // markup.
  titleLabel->setTextFormat(Qt::PlainText);
  statusLabel = valueLabel<ElidedLabel>(details, "statusLabel");
  statusLabel->setTextFormat(Qt::PlainText);
  durationLabel = valueLabel<QLabel>(details, "DurationLabel");
  etaLabel = valueLabel<QLabel>(details, "ETALabel");
  itemsLabel = valueLabel<QLabel>(details, "ProgressLabel");
  speedLabel = valueLabel<QLabel>(details, "SpeedLabel");
  transferLabel = valueLabel<QLabel>(details, "TransferLabel");
  d->addWidget(titleLabel, 0, 0, 1, 3);
  // The status takes grid rows 1 and 2, which is why the next caption starts at row 3.
  d->addWidget(captionLabel(details, "label_2", tr("Status:")), 1, 0, 2, 1);
  d->addWidget(statusLabel, 1, 1, 2, 2);
  d->addWidget(captionLabel(details, "label_4", tr("Duration:")), 3, 0);
  d->addWidget(durationLabel, 3, 1, 1, 2);
  d->addWidget(captionLabel(details, "label", tr("ETA:")), 4, 0);
  d->addWidget(etaLabel, 4, 1, 1, 2);
  d->addWidget(captionLabel(details, "label_5", tr("Progress:")), 5, 0);
  d->addWidget(itemsLabel, 5, 1, 1, 2);
  d->addWidget(captionLabel(details, "label_7", tr("Speed:")), 6, 0);
  d->addWidget(speedLabel, 6, 1, 1, 2);
  d->addWidget(captionLabel(details, "label_3", tr("Transfer:")), 7, 0);
  d->addWidget(transferLabel, 7, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->setObjectName(QStringLiteral("horizontalLayout"));
  dismissButton = button(details, "dismissButton", tr("Dismiss"), ":/rsrc/svg/close.svg");
  viewLogsButton = button(details, "viewLogsButton", tr("Logs..."), ":/rsrc/svg/file-outline.svg");
  cancelButton = button(details, "cancelButton", tr("Cancel"), ":/rsrc/svg/block-helper.svg");
  buttons->addWidget(dismissButton);
  buttons->addWidget(viewLogsButton);
  buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  buttons->addWidget(cancelButton);
  d->addLayout(buttons, 8, 0, 1, 3);
  grid->addWidget(details, 1, 0);

  logArea = new QTreeWidget(this);
  logArea->setObjectName(QStringLiteral("logArea"));
  logArea->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
  logArea->setFrameShape(QFrame::NoFrame);
  logArea->setSelectionMode(QAbstractItemView::ExtendedSelection);
  logArea->setIndentation(0);
  logArea->setColumnCount(2);
  logArea->setHeaderLabels({tr("Time"), tr("Message")});
  grid->addWidget(logArea, 2, 0);
  auto* spacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
  grid->addItem(spacer, 3, 0);

  // Connects slots such as on_cancelButton_clicked to the child of that name, so the buttons must
  // exist and be named by now. Renaming only the button or only the slot breaks the click without
  // a compile error.
  QMetaObject::connectSlotsByName(this);
  prepareDialog(this);
  progressBar->setMinimum(0);
  viewLogsButton->hide();
  dismissButton->hide();
  cancelButton->hide();

  // The animation was constructed without a target, because the bar did not exist yet.
  valueAnimation.setTargetObject(progressBar);
  valueAnimation.setDuration(200);
  valueAnimation.setEasingCurve(QEasingCurve::OutQuad);

  connect(&secondTimer, &QTimer::timeout, this, &ProgressBarFrame::onSecondElapsed);
  ProgressBarModel* pm = model_.get();
  connect(pm, &ProgressBarModel::progressBarMoved, this, &ProgressBarFrame::progressBarMoved);
  connect(pm, &ProgressBarModel::textUpdated, this, &ProgressBarFrame::textUpdated);
  connect(pm, &ProgressBarModel::didStart, this, &ProgressBarFrame::didStart);
  connect(pm, &ProgressBarModel::didFinish, this, &ProgressBarFrame::didFinish);
  connect(pm, &ProgressBarModel::didAttemptCancel, this, &ProgressBarFrame::didAttemptCancel);

  // Instant, so a window opened on a job halfway through starts at that point and does not sweep
  // up from 0.
  progressBarMoved(true);
  textUpdated();
  onSecondElapsed();

  // Only the variable's presence counts; an empty value turns the log on too. As this comes after
  // the first textUpdated, the status the window opens with is not logged.
  localLog = QProcessEnvironment::systemEnvironment().contains(QStringLiteral("QUARN_LOCAL_LOG_DISPLAY"));
  logArea->setVisible(localLog);
  if (localLog) {
    // The log expands to fill the space itself. removeItem hands ownership back to the caller,
    // hence the delete.
    grid->removeItem(spacer);
    delete spacer;
  }

  // Signals sent before the window existed were missed, so their slots are called here. For a
  // finished job didStart starts the timer and didFinish stops it again, so this order must stay.
  if (model_->started) didStart();
  if (model_->finished) didFinish();
  if (model_->cancelAttempted) didAttemptCancel();
  if (model_->started && !model_->finished) cancelButton->show();
  updateCancelAvailability();
}

// The model is shared and may outlive the window. Cutting its connections first means that no
// signal reaches a slot while the members are being destroyed.
ProgressBarFrame::~ProgressBarFrame() {
  valueAnimation.stop();
  model_->disconnect(this);
}

void ProgressBarFrame::progressBarMoved(bool instant) {
  // The bar counts in hundredths of the model's unit: a value of 50 out of 100 becomes 5000 out of
  // 10000. The cast drops smaller fractions.
  const int newMaximum = static_cast<int>(model_->maximum * 100);
  if (newMaximum != progressBar->maximum()) progressBar->setMaximum(newMaximum);
  const int newValue = static_cast<int>(model_->value * 100);
  // A running animation would overwrite a value set directly below.
  valueAnimation.stop();
  // Compared with the value on screen, not with the last target. With the bar at 2000 on its way
  // to 5000, a new value of 3000 is still a forward move and animates from 2000.
  if (instant || newValue < progressBar->value()) {
    progressBar->setValue(newValue);
    progressBar->repaint();
  } else {
    valueAnimation.setStartValue(progressBar->value());
    valueAnimation.setEndValue(newValue);
    valueAnimation.start();
  }
  updateCancelAvailability();
}

void ProgressBarFrame::textUpdated() {
  const QString& status = model_->statusText;
  // Only the first line fits the label: "a\nb" is shown as "a (...)". A status that begins with a
  // line break shows just the mark.
  const int nl = status.indexOf(QLatin1Char('\n'));
  statusLabel->setText(nl >= 0 ? status.left(nl) + QStringLiteral(" (...)") : status);
  etaLabel->setText(leftToRight(model_->etaText));
  speedLabel->setText(model_->speedText);
  itemsLabel->setText(model_->itemsText);
  transferLabel->setText(model_->transferText);
  // Looked up again at each update, so a renamed item shows its new name with the next text.
  const QString title = itemTitle(*model_);
  titleLabel->setText(title);
  titleLabel->setVisible(!title.isEmpty());
  if (localLog) {
    const int rows = logArea->topLevelItemCount();
    // Only a repeat of the last row is dropped: A, B, A gives three rows. The log holds the whole
    // status, not the shortened one.
    if (!(rows > 0 && logArea->topLevelItem(rows - 1)->text(1) == status)) {
      auto* item = new QTreeWidgetItem;
      item->setText(0, QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));
      item->setText(1, status);
      logArea->addTopLevelItem(item);
    }
  }
  updateCancelAvailability();
}

void ProgressBarFrame::onSecondElapsed() {
  // Counts in whole seconds. After the end the clock is replaced by the model's end time, so the
  // duration stands still: 1000 to 4725 is 3725 seconds, shown as 01:02:05.
  const qint64 now = model_->finished ? model_->endTime : QDateTime::currentMSecsSinceEpoch() / 1000;
  durationLabel->setText(leftToRight(formatDuration(now - model_->startTime)));
  updateCancelAvailability();
}

// Restores the normal bar style, then shows the duration at once, since the timer's first tick is
// a second away. The constructor also calls this for a finished job, which must not get a Cancel
// button.
void ProgressBarFrame::didStart() {
  progressBar->setStyleSheet(QString::fromLatin1(kBarStyle));
  secondTimer.start(1000);
  onSecondElapsed();
  if (!model_->finished) cancelButton->show();
  updateCancelAvailability();
}

// Expects the model to have its finished flag, end time and result set already: the last
// onSecondElapsed reads the first two to fix the duration. Logs appear only for a job with a
// reference, Dismiss in either case.
void ProgressBarFrame::didFinish() {
  if (model_->failed) progressBar->setStyleSheet(QString::fromLatin1(kStoppedBarStyle));
  secondTimer.stop();
  onSecondElapsed();
  cancelButton->hide();
  if (!model_->jobRef.isEmpty()) viewLogsButton->show();
  dismissButton->show();
  cancelWaitsForKey = false;
}

// Driven by the model's signal, so every window on the same job shows the request, not just the
// one that was clicked.
void ProgressBarFrame::didAttemptCancel() {
  cancelButton->setText(tr("Cancelling..."));
  cancelButton->setEnabled(false);
}

// Without a key the button stays disabled. When the key is there, a waiting cancel is sent;
// otherwise the button is enabled unless a cancel was already asked for.
void ProgressBarFrame::updateCancelAvailability() {
  if (model_->finished) return;
  if (model_->terminationKey.isEmpty()) {
    cancelButton->setEnabled(false);
    return;
  }
  if (cancelWaitsForKey) {
    // Cleared before sending, so the next update does not send the command a second time.
    cancelWaitsForKey = false;
    sendCancel();
    return;
  }
  if (!model_->cancelAttempted) cancelButton->setEnabled(true);
}

void ProgressBarFrame::on_cancelButton_clicked() {
  if (model_->cancelAttempted) return;
  // The flag lives in the model, so a second click does nothing, even in another window on the
  // same job. Waiting for the key is noted in this window alone.
  model_->cancelAttempted = true;
  if (model_->terminationKey.isEmpty()) {
    cancelWaitsForKey = true;
    emit model_->didAttemptCancel();
    return;
  }
  sendCancel();
  emit model_->didAttemptCancel();
}

void ProgressBarFrame::sendCancel() {
  // The worker has no parent, so the command can complete after the window is closed; the worker
  // then deletes itself. The handler below is bound to the window and goes with it.
  auto* worker = new CommandWorker;
  connect(worker, &CommandWorker::gotCommandCompleted, this, [this](const CommandOutput& out) {
    // No message when the cancel was accepted, or when the job ended in the meantime and there is
    // nothing left to stop.
    if (out.exitCode == 0 || model_->finished) return;
    // Still one cancel per job, but the job's end is its own, not a cancel's.
    model_->cancelFailed = true;
    // The operation goes on: the user is told why. Not waited for, so that the frame
    // goes on showing the job meanwhile.
    auto* box = new QMessageBox(QMessageBox::Critical, QCoreApplication::translate("ErrorDialog", "Error"),
                                tr("Couldn't cancel."), QMessageBox::Ok, this);
    box->setDetailedText(QString::fromUtf8(out.stderrBytes).trimmed());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
  connect(worker, &CommandWorker::gotCommandCompleted, worker, &QObject::deleteLater);
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "terminate-other", "-ValidateConfig=false", "-ExtraData", model_->terminationKey};
  // A job of the dispatcher runs under the service's account, whose cancel pipes are its
  // own: the delegate passes the cancel on for the account this GUI is signed in to.
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  // Added only when both name and password are known. The password goes through standard input,
  // because arguments can be read in the system's process list.
  if (!c.Username.isEmpty() && !c.Password.isEmpty()) {
    in.args << "-Username" << c.Username << "-Server" << c.Server << "-PasswordOnStdin";
    in.stdinBytes = c.Password.toUtf8() + '\n';
  }
  worker->runCommand(in);
  ++cancelsStarted;
}

void ProgressBarFrame::on_viewLogsButton_clicked() {
  if (model_->jobRef.isEmpty()) return;
  mainwindow::openReport(model_->jobRef.trimmed(), this);
}

// Passes the frame along, so an owner of several windows knows which one to close.
void ProgressBarFrame::on_dismissButton_clicked() { emit onShouldDismiss(this); }

}  // namespace pellory
