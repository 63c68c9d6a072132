// The job window: the titles, texts and bar of one job's model, with its cancel and its
// report.
#pragma once

#include <QWidget>

#include "pellory/progressbarmodel.h"
#include "pellory/smoothprogressbar.h"

class QLabel;
class QPushButton;

namespace pellory {

class ProgressBarFrame : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressBarFrame(ProgressBarModelPtr model, QWidget* parent = nullptr);

  ProgressBarModelPtr model;
  QLabel* titleLabel;
  QLabel* statusLabel;
  QLabel* itemsLabel;
  QLabel* etaLabel;
  QLabel* speedLabel;
  QLabel* transferLabel;
  SmoothProgressBar* progressBar;
  QPushButton* cancelButton;

 public slots:
  // Runs once: marks the model, asks the job's process to stop by its cancel key.
  void cancelJob();
  void refreshTexts();
  void refreshBar();
};

}  // namespace pellory
