// Repository locks. Engine processes on this device and on others coordinate through
// lock files in the repository's "locks" folder: a shared lock tolerates other shared
// locks, an exclusive lock tolerates no other lock. A holder rewrites its file
// periodically (the lock manager) and answers "PING" with "PONG" on a local socket
// named after the lock, so that processes of this device can tell whether it lives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine1/backend.h"
#include "engine1/crypto/crypto.h"
#include "engine1/handle.h"
#include "engine1/id.h"
#include "lib/clock/clock.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/json/record.h"
#include "lib/json/time.h"
#include "lib/localsocket/localsocket.h"
#include "lib/sync/thread_safety.h"

namespace engine1::repository {
class Repository;
}

namespace engine1 {

using lib::context::Context;

// The job details that every lock carries.
struct LockInfoAboutJob {
  std::string Device;         // "device"
  std::string JobID;          // "job"
  std::string SourceID;       // "src"
  std::string DestinationID;  // "dest"
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("device", &LockInfoAboutJob::Device, kOmitEmpty),
                   Member("job", &LockInfoAboutJob::JobID, kOmitEmpty),
                   Member("src", &LockInfoAboutJob::SourceID, kOmitEmpty),
                   Member("dest", &LockInfoAboutJob::DestinationID, kOmitEmpty));
  }
};

// This process's job details, set once by the engine's entry before any lock is taken.
LockInfoAboutJob& LockInfoAboutThisJob();

// The whole content of a lock file.
struct LockInfo {
  lib::json::Time Time;
  bool Exclusive = false;
  std::string Hostname;
  std::string Username;
  int64_t PID = 0;
  uint32_t UID = 0;
  uint32_t GID = 0;
  LockInfoAboutJob Job;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("time", &LockInfo::Time), Member("exclusive", &LockInfo::Exclusive),
                   Member("hostname", &LockInfo::Hostname), Member("username", &LockInfo::Username),
                   Member("pid", &LockInfo::PID), Member("uid", &LockInfo::UID, kOmitEmpty),
                   Member("gid", &LockInfo::GID, kOmitEmpty), Embed(&LockInfo::Job));
  }
};

// What the locks need of a repository: its storage, and JSON files sealed under its
// key and named by the hash of their stored bytes.
class LockRepository {
 public:
  virtual ~LockRepository() = default;
  virtual Backend& LockBackend() = 0;
  virtual Result<ID> SaveJSONUnpacked(const Context& ctx, const FileType& t, std::string_view json) = 0;
  virtual Result<std::string> LoadJSONUnpacked(const Context& ctx, const FileType& t, const ID& id) = 0;
};

// LockRepository over a Backend and the repository's master key. Made over a shared
// backend it keeps that backend alive, so that a lock taken through it can still be
// released after the repository it came from is gone; over a reference, the caller
// keeps the backend alive.
class SealedBackendRepository final : public LockRepository {
 public:
  SealedBackendRepository(std::shared_ptr<Backend> be, crypto::Key key)
      : owned_(std::move(be)), be_(*owned_), key_(std::move(key)) {}
  SealedBackendRepository(Backend& be, crypto::Key key) : be_(be), key_(std::move(key)) {}
  Backend& LockBackend() override { return be_; }
  Result<ID> SaveJSONUnpacked(const Context& ctx, const FileType& t, std::string_view json) override;
  Result<std::string> LoadJSONUnpacked(const Context& ctx, const FileType& t, const ID& id) override;

 private:
  std::shared_ptr<Backend> owned_;
  Backend& be_;
  crypto::Key key_;
};

// LockRepository over the repository object: its backend and its sealed whole files.
class RepositoryLocks final : public LockRepository {
 public:
  explicit RepositoryLocks(repository::Repository& repo) : repo_(repo) {}
  Backend& LockBackend() override;
  Result<ID> SaveJSONUnpacked(const Context& ctx, const FileType& t, std::string_view json) override;
  Result<std::string> LoadJSONUnpacked(const Context& ctx, const FileType& t, const ID& id) override;

 private:
  repository::Repository& repo_;
};

enum class LockStaleness : int { Fresh = 0, Stale = 1, Expired = 2 };
// "F", "S", "E"; "?" for any other value.
std::string LockStalenessText(LockStaleness s);
inline bool IsStale(LockStaleness s) { return s == LockStaleness::Stale || s == LockStaleness::Expired; }

// What the staleness of a lock is judged from.
struct StalenessFacts {
  lib::clock::Duration age{};  // negative when the lock's time lies in the future
  bool sameDevice = false;     // the lock's device ID is not empty and is this device's
  bool lookupCounts = false;   // the holder's process ID was looked up, for that ID
  bool running = false;
  bool nameKnown = false;
  bool nameIsOurs = false;     // the holder's executable name equals this program's
  bool pingAnswered = false;
};
// The staleness table. A lock judged by its age is fresh only while that age lies
// within the stale age on either side: a time further ahead is wrong somewhere, and
// cannot vouch that its holder lives.
LockStaleness StalenessFromFacts(const StalenessFacts& f);

// The process lookup that the staleness test uses; the engine's program installs the
// system's (its answers: running, executable file name). Without one, lookups fail and
// locks of this device are judged by age.
struct ProcessAnswer {
  int64_t PID = 0;
  bool PIDInUse = false;
  std::string BinaryName;
};
using ProcessLookupFunc = std::function<Result<ProcessAnswer>(int64_t pid)>;
void SetProcessLookup(ProcessLookupFunc f);

// The message catalogue's lookup for the conflict error's translated first line; the
// engine's program installs it (untranslated without one).
void SetLockMessageTranslator(std::function<std::string(std::string_view)> tr);

// The local socket of a lock this process holds.
class LockSocket {
 public:
  ~LockSocket();
  void Start(const ID& id);
  void Stop();
  bool Active();

 private:
  lib::sync::Mutex mu_;
  bool active_ GUARDED_BY(mu_) = false;
  std::shared_ptr<lib::localsocket::Listener> listener_ GUARDED_BY(mu_);
};
std::string LockSocketName(const ID& id);
// Whether the holder of the lock file id answers its socket.
bool TryPingOtherLockSocket(const ID& id);
bool TryPingOtherLockSocket_WithTimeout(const ID& id, lib::clock::Duration limit);

struct LockWalk;

class Lock {
 public:
  LockInfo Info;

  // Rewrites the lock file under a new name with the current time.
  Error Refresh(const Context& ctx);
  Error Unlock(const Context& ctx);
  LockStaleness Staleness() const;
  LockStaleness Staleness(lib::clock::Clock& clock) const;
  // The time since the lock was last written: on the vault's clock when the storage
  // lists the file's time and the vault's time was read at the walk that found it; else
  // the reader's clock against the listed time, or, where no time is listed, against
  // the time the writer put in the record (which is only shown otherwise).
  lib::clock::Duration Age(lib::clock::Clock& clock) const;
  // The age on the vault's clock alone, when it is known.
  const std::optional<lib::clock::Duration>& VaultAge() const { return vaultAge_; }
  std::string String() const;
  std::string String(lib::clock::Clock& clock) const;
  const std::optional<ID>& LockID() const { return lockID_; }
  // Asks whether the lock's file is still there; when someone removed it, the lock is
  // lost (as a refresh that finds it gone) and that error is returned. Like Refresh,
  // called under the lock manager's mutex.
  Error Check(const Context& ctx);
  // Set once the lock was found removed by someone else: it is no longer held.
  const Error& Lost() const { return lost_; }
  // fn is called once with the loss when the lock is found lost (at once when it is
  // already); it runs on the task that found it and must not block.
  void WhenLost(std::function<void(const Error&)> fn);
  Result<std::string> ToJSON() const { return lib::json::Marshal(Info); }

 private:
  friend Result<std::shared_ptr<Lock>> NewLockOfKind(const Context&, std::shared_ptr<LockRepository>, bool);
  friend Result<std::shared_ptr<Lock>> LoadLock(const Context&, LockRepository&, const ID&);
  Error Commit(const Context& ctx);
  Error CheckForOtherLocks(const Context& ctx) const;
  StalenessFacts Facts(lib::clock::Clock& clock) const;
  friend Error EachLock(const Context&, LockRepository&,
                        const std::function<Error(const ID&, const std::shared_ptr<Lock>&, const Error&)>&,
                        const LockWalk&);
  std::shared_ptr<LockRepository> repo_;
  // When the storage lists the file as written, and its age then on the vault's clock.
  std::optional<lib::clock::TimePoint> listed_;
  std::optional<lib::clock::Duration> vaultAge_;
  std::optional<ID> lockID_;
  std::shared_ptr<LockSocket> sock_;
  void markLost(const Context& ctx);
  Error lost_;
  std::vector<std::function<void(const Error&)>> whenLost_;
};

// The conflict: another lock stands in the way.
class ErrAlreadyLocked final : public lib::errors::ErrorBase {
 public:
  explicit ErrAlreadyLocked(std::shared_ptr<const Lock> other) : other_(std::move(other)) {}
  std::string Text() const override;
  Lock OtherLockInfo() const { return *other_; }

 private:
  std::shared_ptr<const Lock> other_;
};
// The lock's own file could not be written: the storage's answer (its text unchanged),
// which is no conflict with another holder.
class ErrLockNotWritten final : public lib::errors::ErrorBase {
 public:
  explicit ErrLockNotWritten(Error cause) : cause_(std::move(cause)) {}
  std::string Text() const override { return cause_.Text(); }
  Error Unwrap() const override { return cause_; }

 private:
  Error cause_;
};

// The conflicting lock of an ErrAlreadyLocked, also one wrapped in other errors.
std::optional<Lock> GetIsAlreadyLocked(const Error& err);

// A context under which taking a lock calls fn once its own lock file is written,
// before the wait that ends with the second check. From then on no exclusive lock can
// change the repository while that file stands: an exclusive taker that had not seen
// it yet sees it at its own second check and backs off. Reading the repository from
// fn on is therefore sound; writing must wait until the lock is returned, since the
// second check can still make this taker back off.
Context WhileLockWaits(const Context& ctx, std::function<void()> fn);

Result<std::shared_ptr<Lock>> NewLock(const Context& ctx, LockRepository& repo);
Result<std::shared_ptr<Lock>> NewExclusiveLock(const Context& ctx, LockRepository& repo);
// The repository must outlive the lock.
Result<std::shared_ptr<Lock>> NewLockOfKind(const Context& ctx, LockRepository& repo, bool exclusive);
Result<std::shared_ptr<Lock>> NewLockOfKind(const Context& ctx, std::shared_ptr<LockRepository> repo, bool exclusive);
// The same on the repository object.
Result<std::shared_ptr<Lock>> NewLock(const Context& ctx, repository::Repository& repo);
Result<std::shared_ptr<Lock>> NewExclusiveLock(const Context& ctx, repository::Repository& repo);
Result<std::shared_ptr<Lock>> NewLockOfKind(const Context& ctx, repository::Repository& repo, bool exclusive);
Result<std::shared_ptr<Lock>> LoadLock(const Context& ctx, LockRepository& repo, const ID& id);
// What a walk of the lock files knows of the vault's clock: its time read just before
// the walk, or the lock file of the walker's own, whose listed time is the vault's time
// of its writing.
struct LockWalk {
  std::optional<lib::clock::TimePoint> vaultNow;
  std::optional<ID> own;
};
// Loads every lock file; fn gets the ID, the lock (null when it failed to load) and the
// load error. An error from fn ends the walk and is returned.
Error EachLock(const Context& ctx, LockRepository& repo,
               const std::function<Error(const ID&, const std::shared_ptr<Lock>&, const Error&)>& fn,
               const LockWalk& walk);
Error EachLock(const Context& ctx, LockRepository& repo,
               const std::function<Error(const ID&, const std::shared_ptr<Lock>&, const Error&)>& fn);
// The vault's time now, as its storage lists a small file written for the asking (and
// removed again); none where the storage lists no times or the file cannot be written.
std::optional<lib::clock::TimePoint> ReadVaultClock(const Context& ctx, LockRepository& repo);

Error RemoveExpiredLocks(const Context& ctx, LockRepository& repo);
Error RemoveStaleLocks(const Context& ctx, LockRepository& repo);
Error RemoveAllLocks(const Context& ctx, LockRepository& repo);

}  // namespace engine1
