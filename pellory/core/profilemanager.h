// The GUI's one copy of the account's profile and the credentials it was fetched with.
// It fetches the profile again when asked (a refresh), sends the edited profile back (a
// save: one "set-profile" child at a time, further saves collapsing into one), and tells
// every window what happened through its signals. Main thread only.
//
// The server owns the profile, and it moves under the GUI: other computers save it, the
// dispatcher's jobs write it (a vault's first backup seals its key, an import adds items
// and vaults, a vault request adds a vault). So the manager keeps the server's profile as
// it last had it (with its hash) and the user's edits as a list of recorded changes
// (profilechanges.h), and `profile()` is the one applied over the other. The windows read
// the profile through the manager and change it only through its named operations, each
// of which records what the user changed at the moment the user commits it:
// - a refresh applies the held changes again over the server's newer profile;
// - a save sends the server's profile with the changes applied, over that profile's
//   hash, so that nothing older than a change made elsewhere overwrites it; when the
//   server refuses it as changed meanwhile, the manager fetches the profile with its
//   hash, applies the changes over it and tries once more;
// - a change that meets another side's change to the same member, or to a record the
//   other side deleted, is dropped: the server's state stands and `changesOverruled`
//   says so in words.
// Changes still held when the GUI quits can be kept on this computer (`keepHeldChanges`)
// and are sent after the next sign-in of the same account on the same server.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "pellory/core/commandworker.h"
#include "pellory/core/profilechanges.h"
#include "pellory/core/profilecommands.h"
#include "pellory/core/profilerecords.h"

namespace pellory {

class ProfileManager : public QObject {
  Q_OBJECT

 public:
  enum SaveState { SaveIdle = 100, SaveRunning = 101, SavePending = 102 };

  // The process's manager, made on first use.
  static ProfileManager* instance();
  // A manager of its own, for tests.
  explicit ProfileManager(QObject* parent = nullptr);

  // The server's profile with the held changes applied: what every window shows.
  const UserProfileConfig& profile() const { return profile_; }
  SessionCredentials credentials;
  int saveState = SaveIdle;
  // The hash of the server's profile that `profile()` is based on; empty until a refresh
  // reported one.
  QString profileHash;

  void refresh();
  void save();
  // A save whose failure its caller tells the user itself (the quit question asks again,
  // with the reason): until the saves have ended, the windows show no save box of their
  // own, so that one failure is told once.
  void saveToldByCaller();
  // Also true for the save the manager starts itself when the server answers again
  // after a failed one: the marks on what is held tell that failure, not a new box.
  bool failureToldByCaller() const { return failureToldByCaller_ || sendingOnReturn_; }
  // A refresh completed while saves ran and waits for them to end.
  bool refreshHeld() const { return pendingFetch_.has_value(); }

  // Takes this profile as the server's, with its hash: nothing is held as an edit.
  void adopt(const UserProfileConfig& serverProfile, const QString& hash);
  // A job that may have written the profile on the server ended (an import, a vault
  // request, a backup that initialises a vault): the base is refreshed now, and the next
  // save fetches the server's profile before it stores, should that refresh not have
  // come back by then.
  void serverProfileMayHaveChanged();
  // A job ended: when a vault has no key or no first use yet, the job may have been the
  // one that gave it these.
  void jobEnded();
  // Whether changes are held that no save has stored yet.
  bool hasHeldChanges() const { return !held_.isEmpty(); }
  // Changes held that a save failed to store: what the windows show of them is not in
  // force on the server yet. They are sent, once, as soon as the server answers again
  // (a refresh that finds it answering, the dispatcher's push, a reconnect).
  bool changesWait() const { return sendFailed_ && !held_.isEmpty(); }
  // Whether a change that waits touches the Protected Item (itself or one of its rules),
  // or the backup rule.
  bool itemWaits(const QString& id) const;
  bool ruleWaits(const QString& id) const;
  const QList<profilechanges::Change>& heldChanges() const { return held_; }

  // --- the named operations: each records what it changed and applies it -----------
  // The account's settings, as the account window showed them and as the user left them.
  struct AccountSettings {
    QString AccountName;
    QString LanguageCode;
    QStringList Emails;
    bool SendEmailReports = false;
    QString PasswordRecovery;
  };
  AccountSettings accountSettings() const;
  void editAccountSettings(const AccountSettings& shown, const AccountSettings& edited);
  void setAccountName(const QString& name);
  void setLanguageCode(const QString& code);
  void setEmailAddresses(const QStringList& addresses);
  void setLocalTimezone(const QString& zone);
  // A Protected Item and its backup rules, as the editor opened them and as it saves
  // them; rules of other items in the maps are not looked at.
  void editProtectedItem(const QString& id, const SourceConfig& opened, const SourceConfig& edited,
                         const QMap<QString, BackupRuleConfig>& openedRules,
                         const QMap<QString, BackupRuleConfig>& editedRules);
  void addProtectedItem(const QString& id, const SourceConfig& item, const QMap<QString, BackupRuleConfig>& rules);
  // The item and its rules.
  void deleteProtectedItem(const QString& id);
  void editStorageVault(const QString& id, const DestinationConfig& opened, const DestinationConfig& edited);
  void addStorageVault(const QString& id, const DestinationConfig& vault);
  // The vault and the rules that back up into it.
  void deleteStorageVault(const QString& id);
  void setBackupRule(const QString& id, const BackupRuleConfig& opened, const BackupRuleConfig& edited);

  // --- held changes across a quit ---------------------------------------------------
  // Stores the held changes in the account's settings folder (mode 0600), to be sent
  // after the next sign-in of this account on this server. False when they could not be
  // written (the text says why).
  bool keepHeldChanges(QString* error = nullptr);
  // Forgets the held changes: the profile is the server's again.
  void discardHeldChanges();
  // The file the held changes of the signed-in account are kept in.
  QString keptChangesFile() const;

  // A Storage Vault that the server added to its profile at the user's request: the
  // profile that the request fetched is the server's, with the held changes laid over
  // it, not an edit to send. The ID of the vault it added (empty: none) is returned.
  QString takeRequestedVault(const UserProfileConfig& serverProfile);

 signals:
  void savingCalled();
  void savingStarted();
  void savingComplete();
  void savingError(QString text);
  void refreshStarted();
  void refreshComplete();
  void refreshError(QString text);
  // Held changes that met a change made elsewhere were dropped: one sentence each, in
  // the words the user knows the records by.
  void changesOverruled(QStringList sentences);
  // `changesWait()` or what it covers may have changed.
  void waitingChanged();

 public slots:
  void gotSaveOutput(pellory::CommandOutput output);
  void gotRefreshOutput(pellory::CommandOutput output);

 private:
  struct Fetched {
    UserProfileConfig profile;
    QString hash;
    quint64 ticket = 0;  // when its fetch started
  };
  void gotRefresh(const pellory::CommandOutput& output, quint64 ticket);
  // The fetched profile, or the text of a refresh error.
  std::optional<Fetched> readFetched(const pellory::CommandOutput& output, QString& error) const;
  void applyFetched(Fetched fetched);
  // The server's profile becomes the base, with the held changes applied over it.
  void takeAsBase(const UserProfileConfig& serverProfile);
  // Records the changes (named with the records they touch as the profile shows them
  // now) and applies the held list again.
  void commit(QList<profilechanges::Change> changes);
  QList<profilechanges::Change> removalWithRules(const QString& map, const QString& id, const QJsonObject& record,
                                                 QString BackupRuleConfig::*names) const;
  // The one application: the held changes over the server's profile, the rules between
  // records settled, conflicts dropped and told.
  void reapply();
  void takeKeptChanges();
  void startSave();
  void store();
  void fetchBeforeStore();
  void gotSaveFetch(const pellory::CommandOutput& output, quint64 ticket);
  void saveEnded();
  void savesFinished();

  UserProfileConfig profile_;
  // The server's profile as last had, in the form the GUI writes it, and the account
  // (user name and server) it came from.
  QJsonObject server_ = toJson(UserProfileConfig());
  QString serverAccount_;
  QString account() const;
  QList<profilechanges::Change> held_;
  quint64 nextSeq_ = 0;
  // The account whose kept changes were looked for at its sign-in.
  QString keptLookedFor_;
  // Every fetch and every stored save takes the next ticket; the base came from the one
  // of appliedTicket_. A fetch that started before it is older than the base.
  quint64 ticket_ = 0;
  quint64 appliedTicket_ = 0;
  quint64 lastRefreshTicket_ = 0;
  // A job may have written the server's profile after the base was fetched.
  quint64 staleTicket_ = 0;
  bool baseStale() const { return staleTicket_ > appliedTicket_; }
  // The hashes the base has had: a dropped fetch with another one may be newer.
  QSet<QString> seenHashes_;
  // A refresh that completed while saves ran: applied once the last has finished.
  std::optional<Fetched> pendingFetch_;
  // The running save: the profile it sends, the hash it stores over, the last change it
  // carries, whether it is already the try after a refusal.
  QJsonObject sending_;
  QString savingOverHash_;
  quint64 sendingSeq_ = 0;
  bool retried_ = false;
  bool failureToldByCaller_ = false;
  // The last save failed and changes are still held; the save started on the server's
  // return is under way.
  bool sendFailed_ = false;
  bool sendingOnReturn_ = false;
  quint64 failedTicket_ = 0;
  void serverAnswered();
  void setSendFailed(bool failed);
  bool waits(const std::function<bool(const profilechanges::Change&)>& touches) const;
};

}  // namespace pellory
