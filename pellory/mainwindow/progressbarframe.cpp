#include "pellory/mainwindow/progressbarframe.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pellory/commandworker.h"

namespace pellory {

ProgressBarFrame::ProgressBarFrame(ProgressBarModelPtr m, QWidget* parent) : QWidget(parent), model(std::move(m)) {
  setObjectName(QStringLiteral("ProgressBarFrame"));
  auto* layout = new QVBoxLayout(this);
  titleLabel = new QLabel(this);
  layout->addWidget(titleLabel);
  progressBar = new SmoothProgressBar(this);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->setTextVisible(false);
  layout->addWidget(progressBar);
  auto* form = new QFormLayout();
  statusLabel = new QLabel(this);
  itemsLabel = new QLabel(this);
  etaLabel = new QLabel(this);
  speedLabel = new QLabel(this);
  transferLabel = new QLabel(this);
  form->addRow(tr("Status"), statusLabel);
  form->addRow(tr("Items"), itemsLabel);
  form->addRow(tr("Remaining"), etaLabel);
  form->addRow(tr("Speed"), speedLabel);
  form->addRow(tr("Transfer"), transferLabel);
  layout->addLayout(form);
  cancelButton = new QPushButton(tr("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  layout->addWidget(cancelButton);

  connect(cancelButton, &QPushButton::clicked, this, &ProgressBarFrame::cancelJob);
  connect(model.get(), &ProgressBarModel::textUpdated, this, &ProgressBarFrame::refreshTexts);
  connect(model.get(), &ProgressBarModel::progressBarMoved, this, &ProgressBarFrame::refreshBar);
  connect(model.get(), &ProgressBarModel::didStart, this, &ProgressBarFrame::refreshTexts);
  connect(model.get(), &ProgressBarModel::didFinish, this, [this] {
    cancelButton->setEnabled(false);
    refreshTexts();
  });
  connect(model.get(), &ProgressBarModel::didAttemptCancel, this, [this] { cancelButton->setEnabled(false); });
  refreshTexts();
  refreshBar();
}

void ProgressBarFrame::cancelJob() {
  if (model->cancelAttempted) return;
  model->cancelAttempted = true;
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "terminate-other", "-ValidateConfig=false", "-ExtraData", model->terminationKey};
  auto* worker = new CommandWorker();
  connect(worker, &CommandWorker::gotCommandCompleted, worker, &QObject::deleteLater);
  worker->runCommand(in);
  emit model->didAttemptCancel();
}

void ProgressBarFrame::refreshTexts() {
  titleLabel->setText(model->title);
  statusLabel->setText(model->statusText);
  itemsLabel->setText(model->itemsText);
  etaLabel->setText(model->etaText);
  speedLabel->setText(model->speedText);
  transferLabel->setText(model->transferText);
}

void ProgressBarFrame::refreshBar() {
  progressBar->setMaximum(static_cast<int>(model->maximum * 100));
  progressBar->setValue(static_cast<int>(model->value * 100));
}

}  // namespace pellory
