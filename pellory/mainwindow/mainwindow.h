// The GUI's home once signed in: a dark toolbar column (Backup, Restore, History,
// Account, Help), a busy indicator and the branding logo beside a stack of four pages:
// the Backup page (Protected Items and a right-hand pane whose first view is the
// dashboard), History, Account (Storage Vaults, Devices and the account list) and Help.
// One per process; closing it only hides it.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <QMap>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <memory>

#include "pellory/mainwindow/dashboardframe.h"
#include "pellory/mainwindow/jobhistory.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/core/progressbarmodel.h"
#include "pellory/core/runningjobs.h"
#include "pellory/taskbarprogress.h"
#include "pellory/widgets.h"

namespace pellory {

class QuarnQT;

// The version the Software row shows, and the release name beside it.
inline constexpr char kClientVersion[] = "20.2.0";
inline constexpr char kReleaseName[] = "Juniper";

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Built hidden by the application object, which keeps it for the rest of the process,
  // over the jobs the application object follows (a list of its own when none).
  explicit MainWindow(QuarnQT* app, RunningJobs* jobs = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Where the account list's rows stand: the account row, the import and software rows
  // (-1 while the policy hides them) and the last row, under which the account's own jobs
  // go.
  struct AccountRows {
    int account = -1;
    int import = -1;
    int software = -1;
    int last = -1;
  };
  AccountRows accountRows() const { return {accountRow, importRow, softwareRow, lastAccountRow}; }
  DashboardFrame* dashboard() const { return ui.dashboard; }
  // The jobs the window shows a row for.
  RunningJobs& jobs() const { return *jobs_; }
  TaskbarProgress& taskbar() { return taskbarProgress; }

  // --- running-job rows ---
  // A job the list took in gets its row; when it is to be shown, its list's page is
  // shown and the row selected.
  void jobAdded(const ProgressBarModelPtr& model, bool show);
  // The job's row under its Protected Item, else its Storage Vault, else the account
  // list's last row; the finished rows under that parent go first. Null only when the
  // account list has no rows.
  QTreeWidgetItem* addJobRow(const ProgressBarModelPtr& model);
  // Takes the job's rows out of all three lists (the list forgot it).
  void removeJobRows(const ProgressBarModelPtr& model);
  void removeFinishedJobRows(QTreeWidget* tree, QTreeWidgetItem* parent);
  // Where a job's row goes: under its Protected Item, else its Storage Vault, else the
  // account list's last row (null when the account list has no rows).
  std::pair<QTreeWidget*, QTreeWidgetItem*> jobRowParent(const ProgressBarModelPtr& model) const;
  // After a list rebuild: every followed job has one row, under the parent it belongs to.
  void placeJobRows();
  // The job's progress as a window of its own.
  void showJobProgressWindow(const ProgressBarModelPtr& model);
  // The ID that a Protected Item or Storage Vault row carries; empty for other rows.
  static QString itemIdOf(QTreeWidgetItem* item);
  // --- end of running-job rows ---
  // The profile records the device's time zone, which its schedules run in: when this
  // computer's differs, it is written into the profile and saved once.
  void alignProfileTimeZone();

  void showOverview();
  void showBackupPage();
  void rebuildAccountList();
  void updateSoftwareRowState();
  void startAccountPopup();
  void retranslateUi();

  // The dashboard's quota rings and lines, and its prompt, from the profile.
  void fillDashboard();

  // --- item and vault actions, wizards and pages (itemactions.cpp, pages.cpp) ---
  void showSourceOverview(const QString& sourceId);
  void editProtectedItem(const QString& sourceId);
  void editStorageVault(const QString& vaultId);
  void openRestoreWizard(const QString& vaultId);
  void openBackupWizard(const QString& sourceId, const QString& vaultId);
  // The address the Help row opens: HelpURL with the client's query appended.
  static QString helpAddress(const QString& helpUrl);
  // The job history window of the History page while it is shown.
  QWidget* historyWindow() const;
  // Who answers the confirmation boxes of the two deletions in place of the box (tests,
  // without a nested event loop); empty puts the box back.
  void setDeleteConfirmation(std::function<bool(const QString& title, const QString& text)> answer) {
    confirmDelete = std::move(answer);
  }
  // The Backup Options editor while it stands in the right-hand pane (else null).
  QWidget* backupOptions() const { return backupOptionsEditor; }
  // ---

 signals:
  void quarnMainWindowClosed();

 public slots:
  void gotSaveCalled();
  void gotSaveStarted();
  void gotSaveOK();
  void gotSaveError(QString msg);
  void gotChangesOverruled(QStringList records);
  void gotRefreshStarted();
  void gotRefreshOK();
  void on_vaultactionExport_triggered();
  void on_toolbarList_itemSelectionChanged();
  void on_accountTree_itemSelectionChanged();
  void on_destinationTree_itemSelectionChanged();
  // --- item and vault actions, pages ---
  void on_toolbarList_itemClicked(QListWidgetItem* item);
  void on_sourcesTree_itemSelectionChanged();
  void on_rightHeaderBack_clicked();
  void on_sourcesTree_customContextMenuRequested(const QPoint& pos);
  void on_destinationTree_customContextMenuRequested(const QPoint& pos);
  void on_piactionBackup_triggered();
  void on_piactionEdit_triggered();
  void on_piactionDelete_triggered();
  void on_vaultactionRestore_triggered();
  void on_vaultactionEdit_triggered();
  void on_vaultactionClean_up_old_backups_triggered();
  void on_actionRebuild_indexes_triggered();
  void on_vaultactionDelete_triggered();
  void on_destinationTree_itemClicked(QTreeWidgetItem* item, int column);
  void on_devicesTree_itemSelectionChanged();
  void on_addProtectedItem_clicked();
  void on_newStorageVault_clicked();
  // ---

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Form {
    QWidget* centralwidget = nullptr;
    QFrame* toolBar = nullptr;
    QListWidget* toolbarList = nullptr;
    QToolButton* progressBar = nullptr;
    QLabel* bottomLogoImage = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* pgBackup = nullptr;
    QWidget* pgHistory = nullptr;
    QWidget* pgAccount = nullptr;
    QWidget* pgHelpBrowser = nullptr;
    QFrame* leftHeader = nullptr;
    QLabel* leftHeaderText = nullptr;
    QTreeWidget* sourcesTree = nullptr;
    QPushButton* addProtectedItem = nullptr;
    QFrame* a_rightHeader = nullptr;
    QToolButton* rightHeaderBack = nullptr;
    ElidedLabel* rightHeaderText = nullptr;
    QLabel* rightHeaderBannerImage = nullptr;
    QStackedWidget* rightStack = nullptr;
    QWidget* dashboardContainer = nullptr;
    QWidget* overviewPageContainer = nullptr;
    QWidget* backupPageContent = nullptr;
    QWidget* progressPageContent = nullptr;
    QFrame* d_statusFrame = nullptr;
    DashboardFrame* dashboard = nullptr;
    QFrame* horizontalFrame = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* rightHeaderBannerImage2 = nullptr;
    QFrame* historyPageContent = nullptr;
    QLabel* svLeftHeaderText = nullptr;
    QTreeWidget* destinationTree = nullptr;
    QPushButton* newStorageVault = nullptr;
    QLabel* svLeftHeaderText_2 = nullptr;
    QTreeWidget* devicesTree = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* rightHeaderBannerImage3 = nullptr;
    QTreeWidget* accountTree = nullptr;
    QAction* vaultactionEdit = nullptr;
    QAction* vaultactionClean_up_old_backups = nullptr;
    QAction* vaultactionExport = nullptr;
    QAction* piactionEdit = nullptr;
    QAction* vaultactionDelete = nullptr;
    QAction* piactionDelete = nullptr;
    QAction* piactionBackup = nullptr;
    QAction* vaultactionRestore = nullptr;
    QAction* actionRebuild_indexes = nullptr;
    QMenu* advancedMenu = nullptr;
  };
  Form ui;
  // The two lists' row menus, named "vaultMenu" and "sourceMenu" (popups of this window).
  QMenu vaultMenu{this};
  QMenu sourceMenu{this};
  std::function<bool(const QString& title, const QString& text)> confirmDelete;
  bool askToDelete(const QString& title, const QString& text);

  void buildForm();
  void rebuildLists();
  void startVaultJob(const char* action);
  // The application object that built the window (the process's own when none).
  ShellAccess door() const { return app ? ShellAccess(app) : *shell(); }
  QuarnQT* app;
  std::unique_ptr<RunningJobs> ownJobs_;
  RunningJobs* jobs_;
  TaskbarProgress taskbarProgress;
  // Set while the list rebuild re-creates the job rows.
  bool restoringJobRows = false;
  int accountRow = -1;
  int importRow = -1;
  int softwareRow = -1;
  int lastAccountRow = -1;
  // The help page's browser: the desktop's own browser control is not available here.
  QTextBrowser* helpBrowser = nullptr;
  QWidget* backupOptionsEditor = nullptr;
  // The item or vault whose row menu was opened last: the menus' actions act on it.
  QString contextVaultId;
  QString contextSourceId;
  // Set while a pane is taken out to be replaced: the old pane's going (which otherwise
  // shows the overview) is part of the replacement.
  bool replacingPane = false;
  QString shownSourceId;
  QWidget* overviewFrame = nullptr;
  // One box for the overviews' failed history loads until the server answers again.
  std::shared_ptr<mainwindow::LogBrowserFrame::FailureNotice> overviewLoadFailure =
      std::make_shared<mainwindow::LogBrowserFrame::FailureNotice>();
  // The box of a failed save while it is up: later failures update it.
  QPointer<QMessageBox> saveErrorBox;
  QPointer<QMessageBox> overruledBox;
};

}  // namespace pellory
