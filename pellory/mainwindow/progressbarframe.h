// The job window: one running job (or an engine command of the GUI's own) as a view
// over its shared ProgressBarModel: the animated bar, the status texts, the time elapsed,
// Cancel while it runs, then Dismiss and the job's report. The window changes nothing in
// the model but its cancel request; its owner closes it when it asks to be dismissed.
#pragma once

#include <QDialog>
#include <QPropertyAnimation>
#include <QTimer>

#include "pellory/core/progressbarmodel.h"
#include "pellory/smoothprogressbar.h"
#include "pellory/widgets.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QSpacerItem;

namespace pellory {

class ProgressBarFrame : public QDialog {
  Q_OBJECT

 public:
  explicit ProgressBarFrame(ProgressBarModelPtr model, QWidget* parent = nullptr);
  ~ProgressBarFrame() override;

  // The job the window shows.
  const ProgressBarModelPtr& model() const { return model_; }
  bool localLogDisplay() const { return localLog; }
  // How many "terminate-other" commands this window has started (at most one).
  int cancelCommandsStarted() const { return cancelsStarted; }

 signals:
  void onShouldDismiss(pellory::ProgressBarFrame* frame);

 public slots:
  void onSecondElapsed();
  void progressBarMoved(bool instant);
  void textUpdated();
  void didStart();
  void didFinish();
  void didAttemptCancel();
  void on_viewLogsButton_clicked();
  void on_dismissButton_clicked();
  void on_cancelButton_clicked();
  // The names the application shell calls.
  void cancelJob() { on_cancelButton_clicked(); }
  void refreshTexts() { textUpdated(); }
  void refreshBar() { progressBarMoved(true); }

 private:
  // Cancel can only reach a job whose cancel key is known: a dispatcher's job announces
  // it after it started. A cancel asked for before then is sent when the key comes.
  void updateCancelAvailability();
  void sendCancel();

  ProgressBarModelPtr model_;
  QLabel* titleLabel;  // the name of the job's Protected Item, shown when it has one
  ElidedLabel* statusLabel;
  QLabel* itemsLabel;  // "Progress:"
  QLabel* etaLabel;
  QLabel* speedLabel;
  QLabel* transferLabel;
  QLabel* durationLabel;
  SmoothProgressBar* progressBar;
  QPushButton* cancelButton;
  QPushButton* dismissButton;
  QPushButton* viewLogsButton;
  QTreeWidget* logArea;
  QTimer secondTimer;
  QPropertyAnimation valueAnimation;
  bool localLog = false;
  bool cancelWaitsForKey = false;
  int cancelsStarted = 0;
};

}  // namespace pellory
