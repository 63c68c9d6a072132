#include "pellory/profilemanager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

#include "pellory/creationdialogs.h"
#include "pellory/format.h"
#include "pellory/profilechanges.h"

namespace pellory {

namespace {

QString trm(const char* text) { return QCoreApplication::translate("ProfileManager", text); }

// A child's output as text, up to the first zero byte.
QString outputText(const QByteArray& bytes) {
  const int zero = bytes.indexOf('\0');
  return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

// Runs one child whose completion goes to done; the worker goes with it.
template <typename Done>
void runChild(ProfileManager* m, const CommandInput& in, Done done) {
  auto* w = new CommandWorker();
  QObject::connect(w, &CommandWorker::gotCommandCompleted, m, done);
  QObject::connect(w, &CommandWorker::gotCommandCompleted, w, &QObject::deleteLater);
  w->runCommand(in);
}

}  // namespace

ProfileManager* ProfileManager::instance() {
  static ProfileManager* m = new ProfileManager();  // lives until the process ends
  return m;
}

ProfileManager::ProfileManager(QObject* parent) : QObject(parent) {}

void ProfileManager::adopt(const UserProfileConfig& serverProfile, const QString& hash) {
  profile = serverProfile;
  base_ = toJson(profile);
  baseAccount_ = account();
  profileHash = hash;
  if (!hash.isEmpty()) seenHashes_.insert(hash);
  appliedTicket_ = ++ticket_;
  held_.reset();
}

bool ProfileManager::hasHeldChanges() const { return toJson(profile) != base_; }

void ProfileManager::serverProfileMayHaveChanged() {
  staleTicket_ = ++ticket_;
  refresh();
}

void ProfileManager::jobEnded() {
  const auto& vaults = profile.Destinations;
  const bool uninitialised = std::any_of(vaults.cbegin(), vaults.cend(), [](const DestinationConfig& d) {
    return d.EncryptedEncryptionKey.isEmpty() || d.RepoInitTimestamp <= 0;
  });
  if (uninitialised) serverProfileMayHaveChanged();
}

// --- refresh --------------------------------------------------------------------------

void ProfileManager::refresh() {
  emit refreshStarted();
  const quint64 ticket = lastRefreshTicket_ = ++ticket_;
  runChild(this, makeGetProfileWithHashCommand(credentials),
           [this, ticket](const pellory::CommandOutput& out) { gotRefresh(out, ticket); });
}

void ProfileManager::gotRefreshOutput(pellory::CommandOutput out) { gotRefresh(out, ++ticket_); }

std::optional<ProfileManager::Fetched> ProfileManager::readFetched(const pellory::CommandOutput& out,
                                                                   QString& error) const {
  if (out.exitCode != 0) {
    error = outputText(out.stdoutBytes) + outputText(out.stderrBytes);
    return std::nullopt;
  }
  const ProfileOutput split = splitProfileHash(out.stdoutBytes);
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(split.body, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    error = trm("Malformed response from the server.");
    const QString said = outputText(out.stdoutBytes).trimmed();
    if (!said.isEmpty()) error += QStringLiteral("\n\n") + said;
    return std::nullopt;
  }
  Fetched f;
  f.profile.fromJson(doc.object());
  if (f.profile.Username != credentials.Username) {
    error = trm("Username mismatch.");
    return std::nullopt;
  }
  f.hash = split.hash;
  return f;
}

void ProfileManager::gotRefresh(const pellory::CommandOutput& out, quint64 ticket) {
  QString error;
  std::optional<Fetched> fetched = readFetched(out, error);
  if (!fetched) {
    emit refreshError(error);
    return;
  }
  fetched->ticket = ticket;
  // The running save stores over the base it started from; the newest refresh waits.
  if (saveState != SaveIdle) {
    if (!held_ || held_->ticket < ticket) held_ = std::move(fetched);
    return;
  }
  applyFetched(std::move(*fetched));
}

void ProfileManager::applyFetched(Fetched f) {
  if (f.ticket <= appliedTicket_) {
    // Fetched before the base was (before one of this manager's saves stored, or before
    // a newer fetch): the profile held is newer. A hash the base never had may still be
    // a change made after that; then it is fetched again.
    const bool unknown = !f.hash.isEmpty() && !seenHashes_.contains(f.hash);
    emit refreshComplete();
    if (unknown && lastRefreshTicket_ <= appliedTicket_) refresh();
    return;
  }
  profileHash = f.hash;
  if (!f.hash.isEmpty()) seenHashes_.insert(f.hash);
  appliedTicket_ = f.ticket;
  takeAsBase(std::move(f.profile));
  emit refreshComplete();
}

void ProfileManager::takeAsBase(UserProfileConfig serverProfile) {
  const QJsonObject theirs = toJson(serverProfile);
  profilechanges::Merged merged;
  // Edits are laid only over a newer profile of the account they were made in.
  if (heldInThisAccount()) merged = profilechanges::layOver(base_, toJson(profile), theirs);
  else merged.object = theirs;
  if (merged.object == theirs) profile = std::move(serverProfile);
  else profile.fromJson(merged.object);
  base_ = theirs;
  baseAccount_ = account();
  if (!merged.conflicts.isEmpty()) emit changesOverruled(recordsOf(merged.conflicts));
}

QString ProfileManager::account() const { return credentials.Username + QLatin1Char('\n') + credentials.Server; }

bool ProfileManager::heldInThisAccount() const {
  // The account name is never edited: a profile under another one was put in place of
  // the base, not edited from it.
  return baseAccount_ == account() && profile.Username == base_.value(QLatin1String("Username")).toString();
}

QStringList ProfileManager::recordsOf(const QList<QStringList>& paths) const {
  QStringList out;
  for (const QStringList& path : paths) {
    const QString kind = path.value(0), id = path.value(1);
    QString text;
    if (kind == QLatin1String("Destinations") && !id.isEmpty()) {
      const QString name = profile.Destinations.contains(id) ? profile.Destinations[id].Description : id;
      text = trm("Storage Vault \"%1\"").arg(name);
    } else if ((kind == QLatin1String("Sources") || kind == QLatin1String("BackupRules")) && !id.isEmpty()) {
      // A rule is one of its item's schedules to the user.
      const QString item = kind == QLatin1String("Sources") ? id : profile.BackupRules.value(id).Source;
      const QString name = profile.Sources.contains(item) ? profile.Sources[item].Description
                           : kind == QLatin1String("Sources") ? id
                                                               : profile.BackupRules.value(id).Description;
      text = trm("Protected Item \"%1\"").arg(name);
    } else {
      text = trm("Account settings");
    }
    if (!out.contains(text)) out.append(text);
  }
  return out;
}

// --- save -----------------------------------------------------------------------------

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
  retried_ = false;
  if (baseStale()) fetchBeforeStore();
  else store();
}

void ProfileManager::store() {
  // The child takes the profile as it stands now; later edits travel with the next save.
  sending_ = toJson(profile);
  savingOverHash_ = profileHash;
  runChild(this, makeSetProfileCommand(credentials, profile, profileHash), &ProfileManager::gotSaveOutput);
}

void ProfileManager::fetchBeforeStore() {
  const quint64 ticket = ++ticket_;
  runChild(this, makeGetProfileWithHashCommand(credentials),
           [this, ticket](const pellory::CommandOutput& out) { gotSaveFetch(out, ticket); });
}

void ProfileManager::gotSaveFetch(const pellory::CommandOutput& out, quint64 ticket) {
  QString error;
  std::optional<Fetched> fetched = readFetched(out, error);
  if (!fetched) {
    emit savingError(trm("Failed to save changes to the server!") + QStringLiteral("\n\n") +
                     trm("The server's current profile could not be fetched, so your changes were not sent.") +
                     QStringLiteral("\n\n") + error.trimmed());
    saveEnded();
    return;
  }
  fetched->ticket = ticket;
  applyFetched(std::move(*fetched));
  // The server holds every change already (a job's, or the user's own from before).
  if (!hasHeldChanges()) {
    emit savingComplete();
    saveEnded();
    return;
  }
  store();
}

void ProfileManager::gotSaveOutput(pellory::CommandOutput out) {
  if (out.exitCode != 0) {
    // Refused, with the server at another hash than the one stored over: its profile
    // changed meanwhile. Fetched again, with the edits laid over it, the save is tried
    // once more.
    const ProfileOutput split = splitProfileHash(out.stdoutBytes);
    const bool changedMeanwhile = !split.hash.isEmpty() && split.hash != savingOverHash_;
    if (changedMeanwhile && !retried_) {
      retried_ = true;
      fetchBeforeStore();
      return;
    }
    QString details;
    if (changedMeanwhile) {
      staleTicket_ = ++ticket_;
      details = trm("The profile was changed elsewhere twice while your changes were being sent.") +
                QStringLiteral("\n\n");
    }
    details += (outputText(out.stderrBytes) + outputText(split.body)).trimmed();
    emit savingError(trm("Failed to save changes to the server!") + QStringLiteral("\n\n") + details);
  } else {
    base_ = sending_;
    baseAccount_ = account();
    const QString newHash = splitProfileHash(out.stdoutBytes).hash;
    profileHash = newHash;
    if (!newHash.isEmpty()) seenHashes_.insert(newHash);
    appliedTicket_ = ++ticket_;
    emit savingComplete();
  }
  saveEnded();
}

void ProfileManager::saveEnded() {
  if (saveState == SavePending) {
    startSave();
    return;
  }
  saveState = SaveIdle;
  savesFinished();
}

void ProfileManager::savesFinished() {
  if (!held_) return;
  Fetched held = std::move(*held_);
  held_.reset();
  applyFetched(std::move(held));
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
      // The server added the vault to its profile itself: the profile the dialog fetched
      // is the server's, with edits still held laid over it, not an edit to send. It has
      // no hash to store over, so the save fetches the profile with its hash first and
      // sends only the edits still held, if any.
      takeAsBase(dialog->profile);
      staleTicket_ = ++ticket_;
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
