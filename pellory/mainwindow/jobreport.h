// The report of one job: the summary of its record ("job-properties"), its log
// ("job-detail"; both run side by side), and the file tree of the snapshot it made. The
// report is also a text (Save writes it as UTF-16, Copy puts it on the clipboard).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include "pellory/core/commandworker.h"
#include "pellory/mainwindow/joblog.h"
#include "pellory/core/profilecommands.h"
#include "pellory/widgets.h"

namespace pellory::vaults {
class SnapshotTreeWidget;
}

namespace pellory::mainwindow {

// An account action about one job: "cmd -Action <action> -Username .. -Server .. -Job <id>
// -PasswordOnStdin", the password (no line end) as standard input.
CommandInput makeJobCommand(const char* action, const SessionCredentials& c, const QString& jobId);

class ReportDialog : public QDialog {
  Q_OBJECT
 public:
  ReportDialog(const QString& jobId, QWidget* parent = nullptr);
  ~ReportDialog() override;

  void loadJob();
  QString reportAsText() const;

  QString jobId() const { return jobId_; }
  QString snapshotVaultId() const { return snapshotVaultId_; }
  QString snapshotId() const { return snapshotId_; }
  // How many of the two loads of the current loadJob have succeeded.
  int loadCount() const { return loadCount_; }

 public slots:
  void on_actionSave_As_clicked();
  void on_actionCopy_to_clipboard_clicked();
  void on_actionRefresh_clicked();
  void on_tabWidget_currentChanged(int index);

 private:
  void gotJobProperties(pellory::CommandOutput output);
  void gotJobLog(pellory::CommandOutput output);
  void failed(const CommandOutput& output);
  void enableControls();
  void buildForm();
  void saveTo(const QString& fileName);
  void snapshotMissing(QString details);
  void gotTraceOutput(pellory::CommandOutput output);
  void offerReplacement(const QString& replacement);

  CommandWorker detailWorker;
  CommandWorker propertiesWorker;
  // The search for the snapshot that replaced a missing one: the job list, then the logs
  // of the later deletions in the vault, oldest first.
  CommandWorker traceWorker;
  bool traceListing = false;
  QList<BackupJobDetail> traceQueue;
  QString traceSnapshot;
  QString traceDetails;
  int loadCount_ = 0;
  QString jobId_;
  QString snapshotVaultId_;
  QString snapshotId_;
  qint64 startTime = 0;
  qint64 endTime = 0;

  QToolButton* actionSave_As = nullptr;
  QToolButton* actionCopy_to_clipboard = nullptr;
  QToolButton* actionRefresh = nullptr;
  QLabel *clientUsername = nullptr, *clientAccountName = nullptr, *jobType = nullptr, *totalSize = nullptr,
         *jobStatus = nullptr, *totalFiles = nullptr, *jobStart = nullptr, *totalDirs = nullptr,
         *jobStop = nullptr, *totalUpload = nullptr, *jobDuration = nullptr, *totalDownload = nullptr,
         *clientVersion = nullptr;
  ElidedLabel *jobSourceName = nullptr, *jobDestName = nullptr, *deviceName = nullptr;
  QTabWidget* tabWidget = nullptr;
  QWidget* filesTab = nullptr;
  QTreeViewWithRowCopy* logArea = nullptr;
  vaults::SnapshotTreeWidget* fileBrowser = nullptr;
};

// Opens the report of a job as its openers do: application-modal, shown without
// waiting, loading, deleted once closed.
ReportDialog* openReport(const QString& jobId, QWidget* parent);

}  // namespace pellory::mainwindow
