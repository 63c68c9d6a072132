#include "pellory/mainwindow/mainwindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pellory/dialogs.h"
#include "pellory/mainwindow/dashboardframe.h"
#include "pellory/format.h"
#include "pellory/progressbardialog.h"
#include "pellory/profilemanager.h"

namespace pellory {

MainWindow::MainWindow(QuarnQT* app, QWidget* parent) : QMainWindow(parent), app(app) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(titleOrProductName(QString()));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  dashboardFrame = new DashboardFrame(central);
  layout->addWidget(dashboardFrame);
  jobTree = new QTreeWidget(central);
  jobTree->setObjectName(QStringLiteral("jobTree"));
  jobTree->setColumnCount(2);
  jobTree->setHeaderLabels({tr("Protected Item"), tr("Progress")});
  jobTree->header()->setStretchLastSection(true);
  jobTree->setColumnWidth(0, 220);
  layout->addWidget(jobTree, 1);
  setCentralWidget(central);
  resize(760, 480);
  if (taskbarProgress.enabled) {
    winId();
    taskbarProgress.setWindow(windowHandle());
  }
}

MainWindow::~MainWindow() {
  // The rows' bars report to the taskbar progress when they go, so they go first.
  delete jobTree;
}

ProgressBarModelPtr MainWindow::createJobModel(const QString& title, const QString& detail, bool select) {
  auto model = std::make_shared<ProgressBarModel>(title, detail);
  runningJobs.insert(model->key, model);
  addJobRow(model);
  if (select) jobTree->setCurrentItem(jobTree->topLevelItem(jobTree->topLevelItemCount() - 1));
  return model;
}

void MainWindow::addJobRow(const ProgressBarModelPtr& model) {
  jobRows.append(model);
  auto* row = new QTreeWidgetItem(jobTree, {model->title.isEmpty() ? model->detail : model->title, QString()});
  row->setData(0, Qt::UserRole, model->key);
  auto* bar = new ProgressBarDialog(model);
  auto entry = std::make_unique<TaskbarProgressEntry>(&taskbarProgress, newGuid());
  entry->setProgress(0, 0);
  if (model->finished) entry->setProgress(100, 100);
  else entry->setProgress(model->value, model->maximum);
  bar->setTaskbarEntry(std::move(entry));
  jobTree->setItemWidget(row, 1, bar);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (taskbarProgress.enabled) taskbarProgress.setWindow(windowHandle());
  if (ProfileManager::instance()->profile.Policy.PreventOpenAppUI) QTimer::singleShot(0, this, &QWidget::hide);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  emit quarnMainWindowClosed();
}

}  // namespace pellory
