// The GUI's one copy of the account's profile and the credentials it was fetched with.
// It fetches the profile again when asked (a refresh), sends the edited profile back (a
// save: one "set-profile" child at a time, further saves collapsing into one), and tells
// every window what happened through its signals. Main thread only.
//
// The server owns the profile, and it moves under the GUI: other computers save it, the
// dispatcher's jobs write it (a vault's first backup seals its key, an import adds items
// and vaults, a vault request adds a vault). So the manager keeps two things: the
// server's profile as it last had it (the base, with its hash), and `profile`, which is
// the base with the user's edits on it. The edits are the difference between the two;
// they stay held until a save of them succeeds, whatever the server does meanwhile:
// - a refresh takes the server's newer profile as the base and lays the edits over it;
// - a save stores `profile` over the base's hash, so that nothing older than a change
//   made elsewhere overwrites it; when the server refuses it as changed meanwhile, the
//   manager fetches the profile with its hash, lays the edits over it and tries once
//   more;
// - only a member that the server changed too, to another value, is a real conflict:
//   the server's value stands and `changesOverruled` names the records.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "pellory/commandworker.h"
#include "pellory/profilecommands.h"
#include "pellory/profilerecords.h"

namespace pellory {

class ProfileManager : public QObject {
  Q_OBJECT

 public:
  enum SaveState { SaveIdle = 100, SaveRunning = 101, SavePending = 102 };

  // The process's manager, made on first use.
  static ProfileManager* instance();
  // A manager of its own, for tests.
  explicit ProfileManager(QObject* parent = nullptr);

  UserProfileConfig profile;
  SessionCredentials credentials;
  int saveState = SaveIdle;
  // The hash of the server's profile that `profile` is based on; empty until a refresh
  // reported one.
  QString profileHash;

  void refresh();
  void save();
  // A refresh completed while saves ran and waits for them to end.
  bool refreshHeld() const { return held_.has_value(); }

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
  // Whether `profile` holds edits that no save has stored yet.
  bool hasHeldChanges() const;

  using ItemDone = std::function<void(const QString& itemId, bool runBackupNow)>;
  using VaultDone = std::function<void(const QString& vaultId)>;
  void newProtectedItem(ItemDone done, QWidget* parent);
  void newStorageVault(VaultDone done, QWidget* parent);
  void newCustomStorageVault(VaultDone done, QWidget* parent);

 signals:
  void savingCalled();
  void savingStarted();
  void savingComplete();
  void savingError(QString text);
  void refreshStarted();
  void refreshComplete();
  void refreshError(QString text);
  // Edits that met a change made elsewhere to the same member: the server's value was
  // kept. One text per record, in the words the user knows it by.
  void changesOverruled(QStringList records);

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
  // The server's profile becomes the base, with the held edits laid over it.
  void takeAsBase(UserProfileConfig serverProfile);
  void startSave();
  void store();
  void fetchBeforeStore();
  void gotSaveFetch(const pellory::CommandOutput& output, quint64 ticket);
  void saveEnded();
  void savesFinished();
  QStringList recordsOf(const QList<QStringList>& paths) const;

  // The server's profile that `profile` is based on, in the form the GUI writes it, and
  // the account (user name and server) it came from.
  QJsonObject base_ = toJson(UserProfileConfig());
  QString baseAccount_;
  QString account() const;
  // Whether `profile` is the base with edits on it, in the signed-in account.
  bool heldInThisAccount() const;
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
  std::optional<Fetched> held_;
  // The running save: the profile it sends, the hash it stores over, whether it is
  // already the try after a refusal.
  QJsonObject sending_;
  QString savingOverHash_;
  bool retried_ = false;
};

}  // namespace pellory
