// The restore wizard: a Storage Vault, then a Protected Item and one of its snapshots,
// then everything or chosen files and folders, then where the data goes (a folder,
// nowhere, or a program's standard input). The restore, and the deletion of a snapshot
// or of files from one, run as jobs of the GUI's job list, which outlive the wizard; the
// wizard itself only lists the vault's snapshots ("destination-snapshot-list").
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWizard>

#include <functional>
#include <utility>

#include "pellory/core/commandworker.h"
#include "pellory/core/outputreaders.h"
#include "pellory/core/profilecommands.h"
#include "pellory/remora.h"
#include "pellory/core/runningjobs.h"
#include "pellory/vaults/snapshottree.h"
#include "pellory/vaults/wizardpage.h"

namespace pellory::vaults {

// The snapshot list's rows: the payload is the snapshot ID (a group row's is its item's
// newest snapshot).
using SnapshotRow = Remora<QTreeWidgetItem, QString>;

// The time of a snapshot or a hit: the first 19 characters as local date and time
// ("yyyy-MM-ddThh:mm:ss", a blank also taken in place of the T); invalid when they do
// not read so.
QDateTime readRecordTime(const QString& text);

// The snapshot IDs of the records, newest first; records whose time does not read sort
// last.
QStringList snapshotsNewestFirst(const QMap<QString, Engine1Snapshot>& records);

class RestoreWizard : public QWizard {
  Q_OBJECT

 public:
  enum Role { ItemOriginRole = Qt::UserRole + 10, ProtectedItemIdRole = Qt::UserRole + 11 };
  enum Origin { OriginUnknown = 0, OriginThisProfile = 1, OriginOtherDevice = 2 };
  enum Page { DestinationPage = 0, SnapshotPage = 1, ItemBrowsePage = 2, RestoreToPage = 3, ProgressPage = 4 };

  // The restore and the deletions run as jobs of the list.
  RestoreWizard(RunningJobs* jobs, const QString& vaultId, QWidget* parent = nullptr);
  ~RestoreWizard() override;

  QString selectedDestinationId() const;
  QString selectedSnapshotId() const;
  // The records of the chosen vault's snapshots as last listed, by snapshot ID.
  const QMap<QString, Engine1Snapshot>& snapshots() const { return snapshotRecords; }
  // The snapshot list as shown, hidden rows too (the search dialog copies its rows).
  const QTreeWidget* snapshotList() const { return ui.snapshotPicker; }
  QString selectedSourceId() const;

  // The Search results dialog's hand-over.
  void setSelectedFiles(const QByteArrayList& paths);
  void setSelectedSnapshot(const QString& snapshotId);
  bool searchSelectionIsPending() const { return searchSelectionPending; }

  // The page that Next, Restore (commit) or Finish would leave: whether its button is on.
  bool forwardEnabled() const;
  // "destination-snapshot-list" of the chosen vault.
  CommandInput snapshotListCommand() const;

  // In place of the confirmation boxes (a yes/no question box by default); tests answer
  // them without a nested event loop.
  void setConfirmation(std::function<bool(const QString& title, const QString& text)> ask) {
    confirm = std::move(ask);
  }
  // In place of the folder dialog of "Browse..."; tests give the answer.
  void setFolderChooser(std::function<QString()> choose) { chooseFolder = std::move(choose); }

 public slots:
  void gotFilePickerFatalError();
  void on_RestoreWizard_currentIdChanged(int id);
  void on_refreshSnapshotsButton_clicked();
  void on_browsePathButton_clicked();
  void on_checkAllItems_toggled(bool checked);
  void on_checkSelectedItems_toggled(bool checked);
  void on_snapshotPicker_itemSelectionChanged();
  void on_restorePathBox_textChanged(const QString& arg1);
  void on_filePicker_itemSelectionChanged();
  void on_snapshotPicker_customContextMenuRequested(const QPoint& pos);
  void on_filePicker_customContextMenuRequested(const QPoint& pos);
  void on_actionDelete_this_snapshot_triggered();
  void on_actionDelete_Files_triggered();
  void on_showUnknownItems_toggled(bool);
  void on_showOtherDeviceItems_toggled(bool);
  void on_snapshotPicker_itemDoubleClicked(QTreeWidgetItem* item, int column);
  void on_destinationSelect_currentIndexChanged(int index);
  void on_restoreType_currentIndexChanged(int index);
  void on_restoreProgramCommand_textChanged(const QString& arg1);
  void on_searchBackupButton_clicked();

 public:
  void gotSnapshotListOutput(pellory::CommandOutput output);
  void applyItemFilters();
  void resetFileSelection();
  // The path of a file-tree row as torvik names the file: each row's name from the top
  // level down, as its own bytes, by "/".
  static QByteArray rowPath(QTreeWidgetItem* item);

 private:
  struct Form {
    GatedPage* destinationPage;
    QComboBox* destinationSelect;
    QLabel* vaultNotInitialised;
    GatedPage* snapshotPage;
    QToolButton* searchBackupButton;
    QToolButton* refreshSnapshotsButton;
    QTreeWidget* snapshotPicker;
    QCheckBox* showOtherDeviceItems;
    QCheckBox* showUnknownItems;
    GatedPage* itemBrowsePage;
    QRadioButton* checkAllItems;
    QRadioButton* checkSelectedItems;
    SnapshotTreeWidget* filePicker;
    GatedPage* restoreToPage;
    QComboBox* restoreType;
    QStackedWidget* restoreTypeSettings;
    QWidget* restoreToFile;
    QWidget* restoreToNull;
    QWidget* restoreToProgram;
    QLineEdit* restorePathBox;
    QPushButton* browsePathButton;
    // Under the folder while what it holds is not a full path.
    QLabel* restorePathError;
    QCheckBox* chkOverwrite;
    QLineEdit* restoreProgramCommand;
    QRadioButton* restoreProgramMulti;
    QRadioButton* restoreProgramTar;
    GatedPage* progressPage;
    QAction* actionDelete_this_snapshot;
    QAction* actionDelete_Files;
  };
  Form ui{};

  void buildForm();
  void setForward(bool on);
  void setCommitEnabled(bool on);
  void vaultCheck();
  void startRestore();
  CommandInput accountCommand(const QStringList& actionArgs) const;
  // Shows the refusal of a path or password with a line break; true when there was one.
  bool refusedForLineBreak(const QString& refusal);

  RunningJobs* jobs;
  std::function<bool(const QString& title, const QString& text)> confirm;
  std::function<QString()> chooseFolder;
  CommandWorker worker;
  QMap<QString, Engine1Snapshot> snapshotRecords;
  QStringList snapshotIds;
  QStringList destinationIds;
  QMenu snapshotMenu;
  QMenu fileMenu;
  // The snapshot whose row menu was opened last: its actions act on it.
  QString contextSnapshotId;
  bool initialised = false;
  // The vaults for which the check asked the server whether a backup initialised them.
  QSet<QString> refreshAskedFor;
  int lastPageId = -1;
  QByteArrayList searchPaths;
  bool searchSelectionPending = false;
  QString searchSnapshotId;
};

}  // namespace pellory::vaults
