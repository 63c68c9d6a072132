// The slim bar in the row of a running job: it follows its model's position, animating
// forward moves and jumping backward, and reports the position to the taskbar through
// the row's own entry.
#pragma once

#include <QWidget>

#include <memory>

#include "pellory/core/progressbarmodel.h"
#include "pellory/taskbarprogress.h"

class QPropertyAnimation;
class QProgressBar;

namespace pellory {

class ProgressBarDialog : public QWidget {
  Q_OBJECT

 public:
  ProgressBarDialog(ProgressBarModelPtr model, QWidget* parent = nullptr);
  ~ProgressBarDialog() override;

  // The row's entry on the window's taskbar progress; it is dropped with the row.
  void setTaskbarEntry(std::unique_ptr<TaskbarProgressEntry> entry);
  TaskbarProgressEntry* taskbarEntry() const { return entry.get(); }

  QProgressBar* bar() const { return progressBar; }
  QPropertyAnimation* animation() const { return anim; }
  const ProgressBarModelPtr& model() const { return shared; }

 public slots:
  void progressBarMoved(bool instant);

 private:
  void showOutcome();

  ProgressBarModelPtr shared;
  QProgressBar* progressBar;
  QPropertyAnimation* anim;
  std::unique_ptr<TaskbarProgressEntry> entry;
};

}  // namespace pellory
