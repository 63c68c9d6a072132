// What the main window does when the user acts on a Protected Item or a Storage Vault:
// the item's pane, the two lists' menus and their actions, the Backup Options editor in
// the right-hand pane, the vault editor, the wizards, the deletions and the two vault
// maintenance jobs; and the running-job rows that those jobs get.
#include <QCoreApplication>
#include <QLayout>
#include <QMessageBox>

#include "pellory/dialogs.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/overviewpane.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/core/profilemanager.h"
#include "pellory/progressbardialog.h"
#include "pellory/vaults/backupwizard.h"
#include "pellory/vaults/creationflows.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/restorewizard.h"

namespace pellory {

namespace {

QString trc(const char* text) { return QCoreApplication::translate("MainWindow", text); }

}  // namespace

bool MainWindow::askToDelete(const QString& title, const QString& text) {
  if (confirmDelete) return confirmDelete(title, text);
  return QMessageBox::warning(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) ==
         QMessageBox::Yes;
}

// --- the Protected Item list ----------------------------------------------------------

void MainWindow::on_sourcesTree_itemSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = ui.sourcesTree->selectedItems();
  if (selected.size() != 1) {
    shownSourceId.clear();
    return;
  }
  QTreeWidgetItem* row = selected.first();
  if (row->parent()) {
    auto* bar = qobject_cast<ProgressBarDialog*>(ui.sourcesTree->itemWidget(row, 0));
    if (!bar || !bar->model()) return;
    shownSourceId.clear();
    replacingPane = true;
    clearLayout(ui.progressPageContent);
    replacingPane = false;
    const ProgressBarModelPtr model = bar->model();
    auto* frame = new ProgressBarFrame(model, nullptr);
    frame->setObjectName(QStringLiteral("paneProgressFrame"));
    connect(frame, &ProgressBarFrame::onShouldDismiss, this, [this, model] {
      jobs_->remove(model);
      showOverview();
    });
    ui.progressPageContent->layout()->addWidget(frame);
    ui.rightStack->setCurrentIndex(3);
    ui.rightHeaderText->setText(trc("Operation"));
    ui.rightHeaderBack->show();
    return;
  }
  const QString id = row->data(0, Qt::UserRole).toString();
  if (id != shownSourceId) showSourceOverview(id);
}

void MainWindow::showSourceOverview(const QString& sourceId) {
  shownSourceId = sourceId;
  overviewFrame = nullptr;
  replacingPane = true;
  clearLayout(ui.overviewPageContainer);
  replacingPane = false;
  auto* frame = new mainwindow::SourceOverviewFrame(sourceId, nullptr);
  frame->shareFailureNotice(overviewLoadFailure);
  overviewFrame = frame;
  connect(frame, &QObject::destroyed, this, [this] { showOverview(); });
  connect(frame, &mainwindow::SourceOverviewFrame::shouldEditSettings, this, &MainWindow::editProtectedItem);
  connect(frame, &mainwindow::SourceOverviewFrame::shouldBackupNow, this,
          [this](const QString& id) { openBackupWizard(id, QString()); });
  ui.overviewPageContainer->layout()->addWidget(frame);
  ui.rightStack->setCurrentIndex(1);
  ui.rightHeaderText->setText(ProfileManager::instance()->profile().Sources.value(sourceId).Description);
  ui.rightHeaderBack->show();
}

void MainWindow::on_rightHeaderBack_clicked() {
  if (ui.rightStack->currentIndex() == 2 && !shownSourceId.isEmpty()) showSourceOverview(shownSourceId);
  else showOverview();
}

// The menu of an item or vault row: the row is selected and remembered as the one the
// actions act on; a running-job row or empty space opens nothing.
static void popUpRowMenu(QTreeWidget* tree, QMenu& menu, QString& contextId, const QPoint& pos) {
  contextId.clear();
  QTreeWidgetItem* row = tree->itemAt(pos);
  if (!row || row->parent()) return;
  tree->clearSelection();
  row->setSelected(true);
  contextId = row->data(0, Qt::UserRole).toString();
  menu.popup(tree->viewport()->mapToGlobal(pos));
}

void MainWindow::on_sourcesTree_customContextMenuRequested(const QPoint& pos) {
  popUpRowMenu(ui.sourcesTree, sourceMenu, contextSourceId, pos);
}

void MainWindow::on_piactionBackup_triggered() { openBackupWizard(contextSourceId, QString()); }
void MainWindow::on_piactionEdit_triggered() { editProtectedItem(contextSourceId); }

void MainWindow::on_piactionDelete_triggered() {
  ProfileManager* pm = ProfileManager::instance();
  if (pm->profile().Policy.PreventDeleteProtectedItem) return;
  const QString id = contextSourceId;
  if (!pm->profile().Sources.contains(id)) return;
  if (!askToDelete(titleOrProductName(trc("Delete")),
                   trc("Are you sure you want to remove the Protected Item \"%1\"?").arg(pm->profile().Sources[id].Description))) {
    return;
  }
  pm->deleteProtectedItem(id);
  pm->save();
  showOverview();
}

void MainWindow::on_addProtectedItem_clicked() {
  vaults::newProtectedItem(
      [this](const QString& id, bool runNow) {
        if (runNow && !id.isEmpty()) openBackupWizard(id, QString());
      },
      this);
}

// --- the Backup Options page ----------------------------------------------------------

void MainWindow::editProtectedItem(const QString& sourceId) {
  ProfileManager* pm = ProfileManager::instance();
  if (!pm->profile().Sources.contains(sourceId)) return;
  replacingPane = true;
  clearLayout(ui.backupPageContent);
  replacingPane = false;
  auto* dialog = new SourceEditorDialog(sourceId, pm->profile().Sources[sourceId], this);
  dialog->setRules(pm->profile().BackupRules);
  dialog->setNewVaultFlow(&vaults::newStorageVault);
  dialog->createEngineFrame();
  backupOptionsEditor = dialog;
  // What the editor started from: at Save the manager records only what the user
  // changed since, and applies it over the item and its rules as they stand then (a
  // backup, a refresh or another window may have changed them meanwhile). A rule whose
  // vault is gone stays as it is unless the user changed it.
  const SourceConfig openedSource = pm->profile().Sources[sourceId];
  const QMap<QString, BackupRuleConfig> openedRules = pm->profile().BackupRules;
  connect(dialog, &QDialog::finished, this, [this, dialog, sourceId, openedSource, openedRules](int result) {
    ProfileManager* pm = ProfileManager::instance();
    if (result == QDialog::Accepted) {
      dialog->commitEngineProps();
      pm->editProtectedItem(sourceId, openedSource, dialog->source(), openedRules, dialog->rules());
      pm->save();
    }
    if (backupOptionsEditor == dialog) backupOptionsEditor = nullptr;
    dialog->deleteLater();
    ui.rightHeaderText->setText(QString());
    // An item deleted elsewhere while its editor was open has no pane to return to: one
    // would offer its settings and a backup of nothing. The overview comes once this
    // editor, which that page still holds, has had its signal.
    if (!pm->profile().Sources.contains(sourceId)) QMetaObject::invokeMethod(this, &MainWindow::showOverview, Qt::QueuedConnection);
    else showSourceOverview(sourceId);
  });
  dialog->setWindowFlags(Qt::Widget);
  ui.backupPageContent->layout()->addWidget(dialog);
  dialog->show();
  dialog->alignHeaderToFrameList();
  ui.rightHeaderText->setText(trc("Backup Options"));
  ui.rightStack->setCurrentIndex(2);
  ui.rightHeaderBack->show();
}

// --- the Storage Vault list -----------------------------------------------------------

void MainWindow::on_destinationTree_customContextMenuRequested(const QPoint& pos) {
  popUpRowMenu(ui.destinationTree, vaultMenu, contextVaultId, pos);
}

void MainWindow::on_destinationTree_itemClicked(QTreeWidgetItem* item, int) {
  if (vaultMenu.isVisible() || ui.destinationTree->selectedItems().size() != 1 || !item) return;
  if (item->parent()) {
    if (auto* bar = qobject_cast<ProgressBarDialog*>(ui.destinationTree->itemWidget(item, 0)); bar && bar->model()) {
      showJobProgressWindow(bar->model());
    }
    return;
  }
  const QString id = item->data(0, Qt::UserRole).toString();
  if (ProfileManager::instance()->profile().Destinations.value(id).RepoInitTimestamp <= 0) editStorageVault(id);
  else openRestoreWizard(id);
  ui.destinationTree->clearSelection();
}

void MainWindow::on_devicesTree_itemSelectionChanged() { ui.devicesTree->clearSelection(); }

void MainWindow::on_newStorageVault_clicked() {
  vaults::newStorageVault([](const QString&) {}, this);
}

void MainWindow::on_vaultactionRestore_triggered() { openRestoreWizard(contextVaultId); }
void MainWindow::on_vaultactionEdit_triggered() { editStorageVault(contextVaultId); }
void MainWindow::on_vaultactionClean_up_old_backups_triggered() { startVaultJob("run-retention"); }
void MainWindow::on_actionRebuild_indexes_triggered() { startVaultJob("run-reindex"); }

void MainWindow::startVaultJob(const char* action) {
  const QString vault = contextVaultId;
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  CommandInput in;
  in.stdinBytes = c.Password.toUtf8();
  in.args = QStringList{"cmd", "-Action", QLatin1String(action), "-Username", c.Username, "-Server", c.Server,
                        "-PasswordOnStdin", "-Destination", vault};
  jobs_->start(in, QString(), vault);
}

void MainWindow::on_vaultactionDelete_triggered() {
  ProfileManager* pm = ProfileManager::instance();
  const QString id = contextVaultId;
  if (pm->profile().Policy.PreventDeleteStorageVault || !pm->profile().Destinations.contains(id)) return;
  if (!askToDelete(titleOrProductName(trc("Delete")),
                   trc("Are you sure you want to remove the storage vault \"%1\"?").arg(pm->profile().Destinations[id].Description) +
                       QStringLiteral("\n\n") + trc("Removing a storage vault will make it impossible to restore data!"))) {
    return;
  }
  pm->deleteStorageVault(id);
  pm->save();
}

void MainWindow::editStorageVault(const QString& vaultId) {
  ProfileManager* pm = ProfileManager::instance();
  if (pm->profile().Policy.PreventEditStorageVault || !pm->profile().Destinations.contains(vaultId)) return;
  const DestinationConfig opened = pm->profile().Destinations[vaultId];
  auto* dialog = new vaults::DestinationEditorDialog(opened, this);
  dialog->loadFromConfig();
  connect(dialog, &QDialog::finished, this, [dialog, vaultId, opened](int result) {
    ProfileManager* pm = ProfileManager::instance();
    if (result == QDialog::Accepted) {
      dialog->saveToConfig();
      // Only what the user changed, into the vault as it stands now: its key and first
      // use, which a first backup may have set while the editor was open, and its
      // figures stay the server's.
      pm->editStorageVault(vaultId, opened, dialog->editedVault());
      pm->save();
    }
    dialog->deleteLater();
  });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

// --- the wizards ----------------------------------------------------------------------

void MainWindow::openRestoreWizard(const QString& vaultId) {
  const UserProfileConfig& p = ProfileManager::instance()->profile();
  if (p.Destinations.isEmpty()) {
    showErrorBox(trc("No Storage Vaults are available for restore."), QString(), this);
    return;
  }
  auto* wizard = new vaults::RestoreWizard(jobs_, vaultId, this);
  wizard->setWindowModality(Qt::ApplicationModal);
  connect(wizard, &QDialog::finished, wizard, &QObject::deleteLater);
  wizard->show();
  if (!vaultId.isEmpty() && p.Destinations.value(vaultId).RepoInitTimestamp > 0) wizard->next();
}

void MainWindow::openBackupWizard(const QString& sourceId, const QString& vaultId) {
  auto* wizard = new vaults::BackupWizard(jobs_, vaultId, sourceId, this);
  connect(wizard, &QDialog::finished, wizard, &QObject::deleteLater);
  wizard->setWindowModality(Qt::ApplicationModal);
  wizard->show();
}

}  // namespace pellory
