// The main window: the account's Protected Items and Storage Vaults, the dashboard, and
// a row with a slim bar for every running job. This form holds what the application
// shell needs of it: the job models and their rows, the dashboard, and the closed signal.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QString>

#include "pellory/progressbarmodel.h"
#include "pellory/taskbarprogress.h"

class QCloseEvent;
class QShowEvent;
class QTreeWidget;

namespace pellory {

class QuarnQT;
class DashboardFrame;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Starts hidden.
  explicit MainWindow(QuarnQT* app, QWidget* parent = nullptr);
  ~MainWindow() override;

  // A new model for a job with the given titles, filed under its key and given a row.
  ProgressBarModelPtr createJobModel(const QString& title, const QString& detail, bool select);
  void addJobRow(const ProgressBarModelPtr& model);

  DashboardFrame* dashboard() const { return dashboardFrame; }
  TaskbarProgress& taskbar() { return taskbarProgress; }

  // The window's running jobs, by model key, and its job rows in the order they came.
  QMap<QString, ProgressBarModelPtr> runningJobs;
  QList<ProgressBarModelPtr> jobRows;

 signals:
  void quarnMainWindowClosed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QuarnQT* app;
  TaskbarProgress taskbarProgress;
  DashboardFrame* dashboardFrame;
  QTreeWidget* jobTree;
};

}  // namespace pellory
