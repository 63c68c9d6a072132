#include "pellory/profilemanager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>

#include "pellory/creationdialogs.h"
#include "pellory/format.h"

namespace pellory {

namespace {

// A child's output as text, up to the first zero byte.
QString outputText(const QByteArray& bytes) {
  const int zero = bytes.indexOf('\0');
  return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

CommandWorker* startWorker(ProfileManager* m, void (ProfileManager::*slot)(pellory::CommandOutput)) {
  auto* w = new CommandWorker();
  QObject::connect(w, &CommandWorker::gotCommandCompleted, m, slot);
  QObject::connect(w, &CommandWorker::gotCommandCompleted, w, &QObject::deleteLater);
  return w;
}

}  // namespace

ProfileManager* ProfileManager::instance() {
  static ProfileManager* m = new ProfileManager();  // lives until the process ends
  return m;
}

ProfileManager::ProfileManager(QObject* parent) : QObject(parent) {}

void ProfileManager::refresh() {
  emit refreshStarted();
  startWorker(this, &ProfileManager::gotRefreshOutput)->runCommand(makeGetProfileWithHashCommand(credentials));
}

void ProfileManager::gotRefreshOutput(pellory::CommandOutput out) {
  if (out.exitCode != 0) {
    emit refreshError(outputText(out.stdoutBytes) + outputText(out.stderrBytes));
    return;
  }
  const ProfileOutput split = splitProfileHash(out.stdoutBytes);
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(split.body, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    QString text = QCoreApplication::translate("ProfileManager", "Malformed response from the server.");
    const QString said = outputText(out.stdoutBytes).trimmed();
    if (!said.isEmpty()) text += QStringLiteral("\n\n") + said;
    emit refreshError(text);
    return;
  }
  UserProfileConfig refreshed;
  refreshed.fromJson(doc.object());
  if (refreshed.Username != credentials.Username) {
    emit refreshError(QCoreApplication::translate("ProfileManager", "Username mismatch."));
    return;
  }
  if (saveState != SaveIdle) {
    held_ = Refreshed{std::move(refreshed), split.hash};
    return;
  }
  applyRefreshed(std::move(refreshed), split.hash);
}

void ProfileManager::applyRefreshed(UserProfileConfig refreshed, const QString& hash) {
  // Fetched before one of this manager's own saves stored: the copy held now is newer.
  if (hash.isEmpty() || !supersededHashes_.contains(hash)) {
    profile = std::move(refreshed);
    profileHash = hash;
  }
  emit refreshComplete();
}

void ProfileManager::save() {
  emit savingCalled();
  switch (saveState) {
    case SaveIdle: startSave(); break;
    case SaveRunning: saveState = SavePending; break;
    default: break;
  }
}

void ProfileManager::startSave() {
  saveState = SaveRunning;
  emit savingStarted();
  // The child takes the profile as it stands now; later edits travel with the next save.
  savingOverHash_ = profileHash;
  startWorker(this, &ProfileManager::gotSaveOutput)->runCommand(makeSetProfileCommand(credentials, profile, profileHash));
}

void ProfileManager::gotSaveOutput(pellory::CommandOutput out) {
  if (out.exitCode != 0) {
    emit savingError(QCoreApplication::translate("ProfileManager", "Failed to save changes to the server!") +
                     QStringLiteral("\n\n") + outputText(out.stderrBytes) + outputText(out.stdoutBytes));
    // Refused, with the server at another hash than the copy's: the server's profile
    // changed meanwhile; fetch it once the saves have ended.
    const QString serverHash = splitProfileHash(out.stdoutBytes).hash;
    if (!serverHash.isEmpty() && serverHash != savingOverHash_) refreshAfterSaves_ = true;
  } else {
    const QString newHash = splitProfileHash(out.stdoutBytes).hash;
    if (!newHash.isEmpty()) {
      if (!profileHash.isEmpty()) supersededHashes_.insert(profileHash);
      profileHash = newHash;
    }
    emit savingComplete();
  }
  if (saveState == SavePending) {
    startSave();
    return;
  }
  saveState = SaveIdle;
  savesFinished();
}

void ProfileManager::savesFinished() {
  std::optional<Refreshed> held = std::move(held_);
  held_.reset();
  const bool refreshNow = refreshAfterSaves_;
  refreshAfterSaves_ = false;
  if (held) applyRefreshed(std::move(held->profile), held->hash);
  if (refreshNow) refresh();
}

void ProfileManager::newProtectedItem(ItemDone done, QWidget* parent) {
  auto* wizard = new SourceEditorFirstCreationWizard(parent);
  connect(wizard, &QDialog::finished, this, [this, wizard, done](int result) {
    if (result == QDialog::Accepted) {
      wizard->editor->commitEngineProps();
      profile.Sources.insert(wizard->newItemId, wizard->editor->source);
      for (auto it = wizard->editor->rules.cbegin(); it != wizard->editor->rules.cend(); ++it) {
        profile.BackupRules.insert(it.key(), it.value());
      }
      save();
      done(wizard->newItemId, wizard->chkRunNow->isChecked());
    } else {
      done(QString(), false);
    }
    wizard->deleteLater();
  });
  wizard->setWindowModality(Qt::ApplicationModal);
  wizard->show();
}

void ProfileManager::newStorageVault(VaultDone done, QWidget* parent) {
  if (profile.Policy.PreventRequestStorageVault) {
    if (!profile.Policy.PreventAddCustomStorageVault) newCustomStorageVault(done, parent);
    return;
  }
  auto* dialog = new RequestDestinationDialog(credentials, parent);
  dialog->on_pushButton_clicked();
  connect(dialog, &QDialog::finished, this, [this, dialog, done, parent](int result) {
    if (result == QDialog::Accepted && dialog->customChosen) {
      newCustomStorageVault(done, parent);
    } else if (result == QDialog::Accepted) {
      QString added;
      for (auto it = dialog->profile.Destinations.cbegin(); it != dialog->profile.Destinations.cend(); ++it) {
        if (!profile.Destinations.contains(it.key())) {
          added = it.key();
          break;
        }
      }
      profile = dialog->profile;
      save();
      done(added);
    } else {
      done(QString());
    }
    dialog->deleteLater();
  });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

void ProfileManager::newCustomStorageVault(VaultDone done, QWidget* parent) {
  if (profile.Policy.PreventAddCustomStorageVault) return;
  DestinationConfig vault;
  const QDateTime now = QDateTime::currentDateTime();
  vault.Description =
      QCoreApplication::translate("utilQuarn", "New Storage Vault (%1)").arg(now.toString(Qt::TextDate));
  vault.CreateTime = vault.ModifyTime = now.toSecsSinceEpoch();
  vault.location.DestinationType = kStorageLocal;
  vault.DefaultRetention = profile.Policy.DefaultStorageVaultRetention;
  // A copy of the policy's record, not the object it was read from: its unknown members
  // belong to the policy.
  vault.DefaultRetention.source = QJsonObject();
  for (RetentionRange& r : vault.DefaultRetention.Ranges) r.source = QJsonObject();

  auto* dialog = new DestinationEditorDialog(vault, parent);
  dialog->applyEditPolicy(true);
  dialog->load();
  connect(dialog, &QDialog::finished, this, [this, dialog, done](int result) {
    if (result == QDialog::Accepted) {
      dialog->save();
      const QString id = newGuid();
      profile.Destinations.insert(id, dialog->destination);
      save();
      done(id);
    }
    dialog->deleteLater();
  });
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
}

}  // namespace pellory
