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

#include "pellory/mainwindow/dashboardframe.h"
#include "pellory/widgets.h"

namespace pellory::mainwindow {

// The version the Software row shows, and the release name beside it.
inline constexpr char kClientVersion[] = "20.2.0";
inline constexpr char kReleaseName[] = "Juniper";

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();
  ~MainWindow() override;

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

  // The help page's browser: the desktop's own browser control is not available here.
  QTextBrowser* helpBrowser = nullptr;
  QMenu vaultMenu;
  QMenu sourceMenu;
  QString contextVaultId;
  QString contextSourceId;
  bool replacingPane = false;
  QString shownSourceId;
  QWidget* overviewFrame = nullptr;
  bool selectNextJobRow = false;
  int accountRow = -1;
  int importRow = -1;
  int softwareRow = -1;
  int lastAccountRow = -1;

  void showOverview();
  void showBackupPage();
  void rebuildAccountList();
  void updateSoftwareRowState();
  void startAccountPopup();
  void retranslateUi();

  // The dashboard's quota rings and lines, and its prompt, from the profile.
  void fillDashboard();

 signals:
  void quarnMainWindowClosed();

 public slots:
  void gotSaveCalled();
  void gotSaveStarted();
  void gotSaveOK();
  void gotSaveError(QString msg);
  void gotRefreshStarted();
  void gotRefreshOK();
  void on_vaultactionExport_triggered();
  void on_toolbarList_itemSelectionChanged();
  void on_accountTree_itemSelectionChanged();
  void on_destinationTree_itemSelectionChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildForm();
  void rebuildLists();
  QString currentLanguage_;
};

// The one main window of the process: built on the first call (the steps of the
// window's construction, then the time-zone alignment), the same window afterwards.
MainWindow* ensureMainWindow();
// The window when one was built, else null.
MainWindow* mainWindow();

}  // namespace pellory::mainwindow
