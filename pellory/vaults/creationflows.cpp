/*
 * Opens the creation dialogs without blocking and finishes the work in a handler of each dialog's
 * finished signal. An accepted dialog's result goes to the profile manager, is saved there, and
 * only then is its ID passed to the caller's callback. A vault request can turn into the custom
 * vault flow, either because the policy forbids requests or because the user chose so in the
 * dialog. Each handler disposes of its dialog with deleteLater, since it runs inside that dialog's
 * own signal.
 */
#include "pellory/vaults/creationflows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>

#include "pellory/editors/firstcreationwizard.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/requestdestination.h"

namespace pellory::vaults {

void newProtectedItem(ItemDone done, QWidget* parent) {
  auto* wizard = new SourceEditorFirstCreationWizard(parent);
  // The new item's schedules may ask for a new vault too.
  wizard->itemEditor()->setNewVaultFlow(&newStorageVault);
  QObject::connect(wizard, &QDialog::finished, wizard, [wizard, done](int result) {
    if (result == QDialog::Accepted) {
      ProfileManager* pm = ProfileManager::instance();
      SourceEditorDialog* editor = wizard->itemEditor();
      editor->commitEngineProps();
      // The item is added and saved before done runs, so the caller can look its ID up in the
      // profile at once.
      pm->addProtectedItem(wizard->newItemId(), editor->source(), editor->rules());
      pm->save();
      done(wizard->newItemId(), wizard->runNow());
    } else {
      done(QString(), false);
    }
    wizard->deleteLater();
  });
  wizard->setWindowModality(Qt::ApplicationModal);
  wizard->show();
}

void newStorageVault(VaultDone done, QWidget* parent) {
  ProfileManager* pm = ProfileManager::instance();
  const UserPolicy& policy = pm->profile().Policy;
  // With requests forbidden, the custom editor opens in their place if the policy allows it. With
  // both forbidden no dialog opens and done isn't called.
  if (policy.PreventRequestStorageVault) {
    if (!policy.PreventAddCustomStorageVault) newCustomStorageVault(done, parent);
    return;
  }
  auto* dialog = new RequestDestinationDialog(pm->credentials, parent);
  dialog->on_pushButton_clicked();
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done, parent](int result) {
    if (result == QDialog::Accepted && dialog->customChosen()) {
      // The editor gets the original parent, not the request dialog, which is deleted right after.
      newCustomStorageVault(done, parent);
    } else if (result == QDialog::Accepted) {
      done(ProfileManager::instance()->takeRequestedVault(dialog->fetchedProfile()));
    } else {
      done(QString());
    }
    dialog->deleteLater();
  });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

void newCustomStorageVault(VaultDone done, QWidget* parent) {
  const UserPolicy& policy = ProfileManager::instance()->profile().Policy;
  // Checked here as well, because the request dialog's custom choice leads here without a look at
  // this policy flag.
  if (policy.PreventAddCustomStorageVault) return;
  DestinationConfig vault;
  const QDateTime now = QDateTime::currentDateTime();
  vault.Description =
      QCoreApplication::translate("utilQuarn", "New Storage Vault (%1)").arg(formatDateTime(now));
  vault.CreateTime = vault.ModifyTime = now.toSecsSinceEpoch();
  vault.location.DestinationType = kStorageLocal;
  vault.DefaultRetention = policy.DefaultStorageVaultRetention;
  // A copy of the policy's record, not the object it was read from: its unknown members
  // belong to the policy.
  vault.DefaultRetention.source = QJsonObject();
  for (RetentionRange& r : vault.DefaultRetention.Ranges) r.source = QJsonObject();
  // A policy that names no mode sets no default: such a vault keeps everything, as the
  // engine reads it, and says so in its editor.
  if (vault.DefaultRetention.Mode != 801 && vault.DefaultRetention.Mode != 802) {
    // A policy with mode 0 thus gives a vault with mode 801 and no ranges, while one with mode 802
    // keeps the ranges copied above.
    vault.DefaultRetention.Mode = 801;
    vault.DefaultRetention.Ranges.clear();
  }

  auto* dialog = new DestinationEditorDialog(vault, parent);
  // The editor's constructor applied the rule for existing vaults; this switches Save to the rule
  // for new ones. load() must follow before the user can save, as the constructor leaves the name,
  // commands and other fields unfilled.
  dialog->applyEditPolicy(true);
  dialog->load();
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
    if (result == QDialog::Accepted) {
      // Copies the widgets into the editor's vault, so it has to run before editedVault() is read.
      dialog->save();
      const QString id = newGuid();
      ProfileManager* pm = ProfileManager::instance();
      pm->addStorageVault(id, dialog->editedVault());
      pm->save();
      done(id);
    }
    dialog->deleteLater();
  });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

}  // namespace pellory::vaults
