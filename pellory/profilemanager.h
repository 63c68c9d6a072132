// The GUI's one copy of the account's profile and the credentials it was fetched with.
// It fetches the profile again when asked (a refresh), sends the whole edited profile
// back (a save: one "set-profile" child at a time, further saves collapsing into one),
// and tells every window what happened through its signals. Main thread only.
//
// The copy remembers the hash of the server's profile it is based on, and a save stores
// only over that hash, so that a copy older than a change made elsewhere (another GUI,
// the server's web interface) is refused instead of overwriting the change.
#pragma once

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

 public slots:
  void gotSaveOutput(pellory::CommandOutput output);
  void gotRefreshOutput(pellory::CommandOutput output);

 private:
  void startSave();
  void savesFinished();
  void applyRefreshed(UserProfileConfig refreshed, const QString& hash);

  struct Refreshed {
    UserProfileConfig profile;
    QString hash;
  };
  // A refresh that completed while saves ran: applied once the last has finished, so
  // that edits made meanwhile are not replaced under the user.
  std::optional<Refreshed> held_;
  // The hashes that this manager's own successful saves replaced: a refresh that reports
  // one of them was fetched before such a save stored, and is older than `profile`.
  QSet<QString> supersededHashes_;
  bool refreshAfterSaves_ = false;
  // The hash the running save stores over.
  QString savingOverHash_;
};

}  // namespace pellory
