#include "pellory/core/profilemanager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lib/fs/durable.h"
#include "pellory/core/format.h"
#include "pellory/core/outputreaders.h"
#include "pellory/core/profilechanges.h"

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
  profile_ = serverProfile;
  server_ = toJson(profile_);
  serverAccount_ = account();
  held_.clear();
  profileHash = hash;
  if (!hash.isEmpty()) seenHashes_.insert(hash);
  appliedTicket_ = ++ticket_;
  pendingFetch_.reset();
}

void ProfileManager::serverProfileMayHaveChanged() {
  staleTicket_ = ++ticket_;
  refresh();
}

void ProfileManager::jobEnded() {
  const auto& vaults = profile_.Destinations;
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
  std::optional<FetchedProfile> read = readFetchedProfile(out.stdoutBytes, credentials.Username, error);
  if (!read) return std::nullopt;
  Fetched f;
  f.profile = std::move(read->profile);
  f.hash = std::move(read->hash);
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
    if (!pendingFetch_ || pendingFetch_->ticket < ticket) pendingFetch_ = std::move(fetched);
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
    else if (f.ticket > failedTicket_) serverAnswered();
    return;
  }
  profileHash = f.hash;
  if (!f.hash.isEmpty()) seenHashes_.insert(f.hash);
  appliedTicket_ = f.ticket;
  takeAsBase(f.profile);
  emit refreshComplete();
  if (f.ticket > failedTicket_) serverAnswered();
}

// A fetch that started after the last failed save came back: the server answers again,
// and what waits goes now, through the same rules as any save.
void ProfileManager::serverAnswered() {
  if (!changesWait() || saveState != SaveIdle) return;
  sendingOnReturn_ = true;
  save();
}

void ProfileManager::setSendFailed(bool failed) {
  if (failed) failedTicket_ = ++ticket_;
  sendFailed_ = failed;
  emit waitingChanged();
}

bool ProfileManager::waits(const std::function<bool(const profilechanges::Change&)>& touches) const {
  if (!changesWait()) return false;
  return std::any_of(held_.cbegin(), held_.cend(), [&](const profilechanges::Change& c) {
    return c.kind != profilechanges::Change::Kind::Stamp && c.path.size() >= 2 && touches(c);
  });
}

bool ProfileManager::itemWaits(const QString& id) const {
  return waits([&](const profilechanges::Change& c) {
    if (c.path.at(0) == QLatin1String("Sources")) return c.path.at(1) == id;
    if (c.path.at(0) != QLatin1String("BackupRules")) return false;
    const auto rule = profile_.BackupRules.constFind(c.path.at(1));
    if (rule != profile_.BackupRules.cend()) return rule->Source == id;
    // A rule removed with its item, or one whose record is gone here.
    const QJsonValue record = c.kind == profilechanges::Change::Kind::RemoveRecord ? c.was : c.value;
    return record.toObject().value(QLatin1String("Source")).toString() == id;
  });
}

bool ProfileManager::ruleWaits(const QString& id) const {
  return waits([&](const profilechanges::Change& c) {
    return c.path.at(0) == QLatin1String("BackupRules") && c.path.at(1) == id;
  });
}

void ProfileManager::takeAsBase(const UserProfileConfig& serverProfile) {
  // Changes are applied only over a newer profile of the account they were made in.
  if (serverAccount_ != account()) held_.clear();
  server_ = toJson(serverProfile);
  serverAccount_ = account();
  takeKeptChanges();
  if (held_.isEmpty()) profile_ = serverProfile;
  else reapply();
}

QString ProfileManager::account() const { return credentials.Username + QLatin1Char('\n') + credentials.Server; }

void ProfileManager::reapply() {
  const profilechanges::Applied applied = profilechanges::apply(server_, held_, toJson(profile_));
  held_ = applied.kept;
  if (applied.object == server_) held_.clear();
  profile_.fromJson(applied.object);
  if (!applied.conflicts.isEmpty()) emit changesOverruled(applied.conflicts);
  if (sendFailed_) emit waitingChanged();
}

void ProfileManager::commit(QList<profilechanges::Change> changes) {
  using profilechanges::Change;
  // The editors stamp a record's times on every save; the times are the manager's, set
  // on the records a change still held touches, so that two computers that changed
  // different members of one record never meet on its time.
  const auto isRecordTime = [](const Change& c) {
    return c.kind == Change::Kind::Set && c.path.size() == 3 &&
           (c.path.last() == QLatin1String("ModifyTime") || c.path.last() == QLatin1String("CreateTime")) &&
           (c.path.first() == QLatin1String("Sources") || c.path.first() == QLatin1String("Destinations") ||
            c.path.first() == QLatin1String("BackupRules"));
  };
  changes.erase(std::remove_if(changes.begin(), changes.end(), isRecordTime), changes.end());
  QList<profilechanges::Path> edited;
  for (const Change& c : changes) {
    const bool edit = (c.kind == Change::Kind::Set || c.kind == Change::Kind::EditList) && c.path.size() >= 3;
    if (edit && !edited.contains(c.path.mid(0, 2))) edited.append(c.path.mid(0, 2));
  }
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  for (const profilechanges::Path& record : edited) {
    Change stamp;
    stamp.kind = Change::Kind::Stamp;
    stamp.path = record;
    stamp.value = double(now);
    changes.append(stamp);
  }
  if (changes.isEmpty()) return;
  // Made in the signed-in account over the profile it shows: held against that account.
  if (serverAccount_ != account()) {
    server_ = toJson(profile_);
    serverAccount_ = account();
  }
  const QJsonObject shown = toJson(profile_);
  for (profilechanges::Change& c : changes) {
    if (c.record.isEmpty()) c.record = profilechanges::recordText(shown, c.path);
    c.seq = ++nextSeq_;
    held_.append(c);
  }
  reapply();
}

// --- the named operations ---------------------------------------------------------------

namespace {

using profilechanges::Change;
using profilechanges::Path;

Change setMember(const Path& path, const QJsonValue& was, const QJsonValue& value) {
  Change c;
  c.path = path;
  c.was = was;
  c.value = value;
  return c;
}

QJsonObject rulesOf(const QMap<QString, BackupRuleConfig>& rules, const QString& itemId) {
  QJsonObject out;
  for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
    if (it->Source == itemId) out.insert(it.key(), toJson(*it));
  }
  return out;
}

// The record's changes, named by the name its editor opened it with: the record may be
// gone from every profile by the time the user presses OK (deleted elsewhere, and the
// push already applied), and the words of that conflict still need its name.
QList<Change> recordChanges(const QString& map, const QString& id, const QJsonObject& opened, const QJsonObject& edited,
                            const QJsonObject& shown, const QString& openedAs) {
  QList<Change> changes = profilechanges::changesBetween(opened, edited, Path{map, id});
  if (!profilechanges::recordText(shown, Path{map, id}).isEmpty()) return changes;
  for (Change& c : changes) {
    if (c.record.isEmpty()) c.record = openedAs;
  }
  return changes;
}

}  // namespace

ProfileManager::AccountSettings ProfileManager::accountSettings() const {
  return {profile_.AccountName, profile_.LanguageCode, profile_.Emails, profile_.SendEmailReports,
          profile_.PasswordRecovery};
}

void ProfileManager::editAccountSettings(const AccountSettings& shown, const AccountSettings& edited) {
  QList<Change> changes;
  const auto member = [&changes](const char* name, const QJsonValue& was, const QJsonValue& value) {
    if (was == value) return;
    changes.append(setMember(Path{QLatin1String(name)}, was, value));
  };
  member("AccountName", shown.AccountName, edited.AccountName);
  member("LanguageCode", shown.LanguageCode, edited.LanguageCode);
  member("SendEmailReports", shown.SendEmailReports, edited.SendEmailReports);
  member("PasswordRecovery", shown.PasswordRecovery, edited.PasswordRecovery);
  if (shown.Emails != edited.Emails) {
    Change c;
    c.kind = Change::Kind::EditList;
    c.path = Path{QStringLiteral("Emails")};
    c.was = QJsonArray::fromStringList(shown.Emails);
    c.value = QJsonArray::fromStringList(edited.Emails);
    changes.append(c);
  }
  commit(changes);
}

void ProfileManager::setAccountName(const QString& name) {
  AccountSettings edited = accountSettings();
  edited.AccountName = name;
  editAccountSettings(accountSettings(), edited);
}

void ProfileManager::setLanguageCode(const QString& code) {
  AccountSettings edited = accountSettings();
  edited.LanguageCode = code;
  editAccountSettings(accountSettings(), edited);
}

void ProfileManager::setEmailAddresses(const QStringList& addresses) {
  AccountSettings edited = accountSettings();
  edited.Emails = addresses;
  editAccountSettings(accountSettings(), edited);
}

void ProfileManager::setLocalTimezone(const QString& zone) {
  if (zone == profile_.LocalTimezone) return;
  commit({setMember(Path{QStringLiteral("LocalTimezone")}, profile_.LocalTimezone, zone)});
}

void ProfileManager::editProtectedItem(const QString& id, const SourceConfig& opened, const SourceConfig& edited,
                                       const QMap<QString, BackupRuleConfig>& openedRules,
                                       const QMap<QString, BackupRuleConfig>& editedRules) {
  const QJsonObject shown = toJson(profile_);
  const QString openedAs = profilechanges::recordText(QStringLiteral("Sources"), opened.Description);
  QList<Change> changes = recordChanges(QStringLiteral("Sources"), id, toJson(opened), toJson(edited), shown, openedAs);
  const QJsonObject before = rulesOf(openedRules, id), after = rulesOf(editedRules, id);
  QStringList ruleIds = before.keys() + after.keys();
  ruleIds.removeDuplicates();
  for (const QString& rule : ruleIds) {
    // A rule is named by its item.
    changes += recordChanges(QStringLiteral("BackupRules"), rule, before.value(rule).toObject(),
                             after.value(rule).toObject(), shown, openedAs);
  }
  commit(changes);
}

void ProfileManager::addProtectedItem(const QString& id, const SourceConfig& item,
                                      const QMap<QString, BackupRuleConfig>& rules) {
  QList<Change> changes;
  Change c;
  c.kind = Change::Kind::AddRecord;
  c.path = Path{QStringLiteral("Sources"), id};
  c.value = toJson(item);
  changes.append(c);
  for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
    if (it->Source != id) continue;
    c.path = Path{QStringLiteral("BackupRules"), it.key()};
    c.value = toJson(*it);
    changes.append(c);
  }
  commit(changes);
}

// The record and the rules that name it in the member given (an item's rules, a
// vault's rules): removed together, so that no rule points at nothing.
QList<Change> ProfileManager::removalWithRules(const QString& map, const QString& id, const QJsonObject& record,
                                               QString BackupRuleConfig::*names) const {
  QList<Change> changes;
  Change c;
  c.kind = Change::Kind::RemoveRecord;
  for (auto it = profile_.BackupRules.cbegin(); it != profile_.BackupRules.cend(); ++it) {
    if ((*it).*names != id) continue;
    c.path = Path{QStringLiteral("BackupRules"), it.key()};
    c.was = toJson(*it);
    changes.append(c);
  }
  c.path = Path{map, id};
  c.was = record;
  changes.append(c);
  return changes;
}

void ProfileManager::deleteProtectedItem(const QString& id) {
  if (!profile_.Sources.contains(id)) return;
  commit(removalWithRules(QStringLiteral("Sources"), id, toJson(profile_.Sources[id]), &BackupRuleConfig::Source));
}

void ProfileManager::editStorageVault(const QString& id, const DestinationConfig& opened,
                                      const DestinationConfig& edited) {
  commit(recordChanges(QStringLiteral("Destinations"), id, toJson(opened), toJson(edited), toJson(profile_),
                       profilechanges::recordText(QStringLiteral("Destinations"), opened.Description)));
}

void ProfileManager::addStorageVault(const QString& id, const DestinationConfig& vault) {
  Change c;
  c.kind = Change::Kind::AddRecord;
  c.path = Path{QStringLiteral("Destinations"), id};
  c.value = toJson(vault);
  commit({c});
}

void ProfileManager::deleteStorageVault(const QString& id) {
  if (!profile_.Destinations.contains(id)) return;
  commit(removalWithRules(QStringLiteral("Destinations"), id, toJson(profile_.Destinations[id]),
                          &BackupRuleConfig::Destination));
}

void ProfileManager::setBackupRule(const QString& id, const BackupRuleConfig& opened, const BackupRuleConfig& edited) {
  commit(profilechanges::changesBetween(toJson(opened), toJson(edited), Path{QStringLiteral("BackupRules"), id}));
}

// --- held changes across a quit ---------------------------------------------------------

QString ProfileManager::keptChangesFile() const {
  const QByteArray key = QCryptographicHash::hash(account().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/quarn/held-profile-changes-%1.json").arg(QString::fromLatin1(key));
}

bool ProfileManager::keepHeldChanges(QString* error) {
  QJsonArray changes;
  for (const profilechanges::Change& c : held_) changes.append(c.toJson());
  const QJsonObject doc{{"Username", credentials.Username}, {"Server", credentials.Server}, {"Changes", changes}};
  const QString file = keptChangesFile();
  // They may hold a vault's credentials: readable by this account only, from the start.
  const std::string folder = QFileInfo(file).absolutePath().toStdString();
  ::mkdir(QFileInfo(folder.c_str()).absolutePath().toLocal8Bit().constData(), 0700);
  ::mkdir(folder.c_str(), 0700);
  const QByteArray bytes = QJsonDocument(doc).toJson(QJsonDocument::Compact);
  const lib::Error e = lib::fs::WriteFileDurably(file.toLocal8Bit().toStdString(),
                                                 std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                                                 0600);
  if (e && error) *error = file + QStringLiteral(": ") + QString::fromStdString(e.Text());
  return !e;
}

void ProfileManager::discardHeldChanges() {
  held_.clear();
  profile_.fromJson(server_);
  setSendFailed(false);
}

void ProfileManager::takeKeptChanges() {
  // Once per sign-in: the first profile of an account brings what was kept for it.
  if (keptLookedFor_ == account() || credentials.Username.isEmpty()) return;
  keptLookedFor_ = account();
  QFile f(keptChangesFile());
  if (!f.open(QIODevice::ReadOnly)) return;
  const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
  f.close();
  if (doc.value(QLatin1String("Username")).toString() != credentials.Username ||
      doc.value(QLatin1String("Server")).toString() != credentials.Server) {
    return;
  }
  for (const QJsonValue& v : doc.value(QLatin1String("Changes")).toArray()) {
    profilechanges::Change c = profilechanges::Change::fromJson(v.toObject());
    c.seq = ++nextSeq_;
    held_.append(c);
  }
  QFile::remove(f.fileName());
  // Sent as soon as the profile they lie over is in place.
  if (!held_.isEmpty()) QTimer::singleShot(0, this, [this] {
      if (hasHeldChanges()) save();
    });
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

void ProfileManager::saveToldByCaller() {
  failureToldByCaller_ = true;
  save();
}

void ProfileManager::startSave() {
  saveState = SaveRunning;
  emit savingStarted();
  retried_ = false;
  if (baseStale()) fetchBeforeStore();
  else store();
}

void ProfileManager::store() {
  // The child takes the profile as it stands now; later changes travel with the next save.
  sending_ = toJson(profile_);
  sendingSeq_ = held_.isEmpty() ? nextSeq_ : held_.last().seq;
  savingOverHash_ = profileHash;
  runChild(this, makeSetProfileCommand(credentials, profile_, profileHash), &ProfileManager::gotSaveOutput);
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
    setSendFailed(true);
    saveEnded();
    return;
  }
  fetched->ticket = ticket;
  applyFetched(std::move(*fetched));
  // The server holds every change already (a job's, or the user's own from before).
  if (!hasHeldChanges()) {
    setSendFailed(false);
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
    setSendFailed(true);
  } else {
    server_ = sending_;
    serverAccount_ = account();
    for (auto it = held_.begin(); it != held_.end();) it = it->seq <= sendingSeq_ ? held_.erase(it) : std::next(it);
    reapply();
    const QString newHash = splitProfileHash(out.stdoutBytes).hash;
    profileHash = newHash;
    if (!newHash.isEmpty()) seenHashes_.insert(newHash);
    appliedTicket_ = ++ticket_;
    if (sendFailed_) setSendFailed(false);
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
  failureToldByCaller_ = false;
  sendingOnReturn_ = false;
  savesFinished();
}

void ProfileManager::savesFinished() {
  if (!pendingFetch_) return;
  Fetched fetched = std::move(*pendingFetch_);
  pendingFetch_.reset();
  applyFetched(std::move(fetched));
}

QString ProfileManager::takeRequestedVault(const UserProfileConfig& serverProfile) {
  QString added;
  for (auto it = serverProfile.Destinations.cbegin(); it != serverProfile.Destinations.cend(); ++it) {
    if (!profile_.Destinations.contains(it.key())) {
      added = it.key();
      break;
    }
  }
  // It has no hash to store over, so the save fetches the profile with its hash first
  // and sends only the changes still held, if any.
  takeAsBase(serverProfile);
  staleTicket_ = ++ticket_;
  save();
  return added;
}

}  // namespace pellory
