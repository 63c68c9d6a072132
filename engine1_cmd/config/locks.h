// The engine's rules for taking repository locks: a shared lock that waits out an
// exclusive holder, and an exclusive lock that clears expired locks and may step aside
// for another recent exclusive holder. The locks themselves are the repository core's;
// LockOps carries what the rules need of them.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine1/lock.h"
#include "lib/clock/clock.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/fmt/sprintf.h"
#include "lib/retry/retry.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::config {

// The lock that blocked a request, as a lock conflict reports it.
struct BlockingLock {
  bool exclusive = false;
  enum Staleness { kFresh = 0, kStale = 1, kExpired = 2 } staleness = kFresh;
  lib::clock::TimePoint time;  // renewed by its holder at every refresh, by its clock
  // Its age on the vault's clock, where the vault's listing tells it; the holder's own
  // time may be hours off.
  std::optional<lib::clock::Duration> age;
};

template <typename Lock>
struct LockOps {
  std::function<lib::Result<Lock>(const lib::context::Context&)> shared;
  std::function<lib::Result<Lock>(const lib::context::Context&)> exclusive;
  // The other lock when the error is (or wraps) a lock conflict.
  std::function<std::optional<BlockingLock>(const lib::Error&)> conflict;
  std::function<lib::Error(const lib::context::Context&)> remove_expired;
  // One line of standard output (ending in a line feed).
  std::function<void(const std::string&)> out;
};

// Attempts and step of the shared lock's waiting: 0 s, 15 s, 30 s ... up to 195 s.
inline constexpr int64_t kSharedLockAttempts = 15;
inline constexpr auto kSharedLockStep = std::chrono::seconds(15);

namespace detail {
template <typename Lock>
void ClearExpired(const lib::context::Context& ctx, const LockOps<Lock>& ops, bool* removed) {
  if (lib::Error e = ops.remove_expired(ctx)) {
    ops.out(lib::fmt::Sprintf(quarnc::sz::Tr("Couldn't clean up expired locks (%s)") + "\n", e.Text()));
    *removed = false;
  } else {
    ops.out(quarnc::sz::Tr("Removed expired locks from the Storage Vault.") + "\n");
    *removed = true;
  }
}
}  // namespace detail

// A shared lock, tried again while an exclusive lock blocks it (an expired one is
// cleared first); any other failure ends the trying at once. The waits run on the
// context's clock.
template <typename Lock>
lib::Result<Lock> LockRepo_RetryIfExclusive(const lib::context::Context& ctx, const LockOps<Lock>& ops) {
  std::optional<Lock> got;
  lib::retry::IncreasingDelayRetryer r(kSharedLockAttempts, kSharedLockStep);
  lib::Error e = r.Perform(ctx, [&](const lib::context::Context& c) -> lib::retry::Outcome {
    auto l = ops.shared(c);
    if (l) {
      got = std::move(*l);
      return {};
    }
    auto other = ops.conflict(l.error());
    if (!other || !other->exclusive) return {l.error(), false};
    if (other->staleness == BlockingLock::kExpired) {
      bool removed;
      detail::ClearExpired(c, ops, &removed);
    }
    return {l.error(), true};
  });
  if (e) return Fail(e);
  return std::move(*got);
}

// An exclusive lock. Expired locks in the way are cleared and one more attempt made.
// With skip_if_busy, another exclusive lock younger than threshold makes it step aside:
// two lines, and no lock with no error (the caller skips its work).
template <typename Lock>
lib::Result<std::optional<Lock>> LockRepoExclusive_WithAutoUnlock(const lib::context::Context& ctx,
                                                                   const LockOps<Lock>& ops, bool skip_if_busy,
                                                                   lib::clock::Duration threshold) {
  auto l = ops.exclusive(ctx);
  if (l) return std::optional<Lock>(std::move(*l));
  auto other = ops.conflict(l.error());
  if (!other) return Fail(l.error());
  if (other->staleness == BlockingLock::kExpired) {
    bool removed;
    detail::ClearExpired(ctx, ops, &removed);
    if (!removed) return Fail(l.error());
    auto again = ops.exclusive(ctx);
    if (!again) return Fail(again.error());
    return std::optional<Lock>(std::move(*again));
  }
  lib::clock::Duration age = other->age ? *other->age : ctx.Clock().Now() - other->time;
  // A time further ahead than the threshold is wrong somewhere and vouches for nothing.
  if (skip_if_busy && other->exclusive && age < threshold && age > -threshold) {
    ops.out(quarnc::sz::Tr("Skipping cleanup (this Storage Vault is being cleaned up simultaneously)") + "\n");
    ops.out(lib::fmt::Sprintf(
        quarnc::sz::Tr("The other cleanup job is still active, as of %s ago (below warning threshold).") + "\n",
        lib::fmt::FormatDuration(age)));
    return std::optional<Lock>();
  }
  return Fail(l.error());
}

}  // namespace engine1_cmd::config

namespace engine1::repository {
class Repository;
}
namespace engine1::backend {
class WriteGate;
}
namespace lib::heldoutput {
class Hold;
}

namespace engine1_cmd::config {

using EngineLock = std::shared_ptr<engine1::Lock>;

// The lock files of an open repository (sealed under its master key), over its
// backend as it is now. Every lock taken through the view keeps the view, and with it
// that backend, for as long as the lock manager lists it: a lock whose release failed
// is released again at the process's end, after the verb's repository is gone.
// Fails with "Encryption key not set for Storage Vault" before the key is found.
using LockViewPtr = std::shared_ptr<engine1::LockRepository>;
lib::Result<LockViewPtr> LockView(engine1::repository::Repository& repo);

// The rules' operations over the process's lock manager and a repository, with lines
// on standard output.
LockOps<EngineLock> EngineLockOps(LockViewPtr repo);

// A shared / an exclusive lock through the process's lock manager.
lib::Result<EngineLock> LockRepo(const lib::context::Context& ctx, const LockViewPtr& repo);
lib::Result<EngineLock> LockRepoExclusive(const lib::context::Context& ctx, const LockViewPtr& repo);
// Removes the lock's file and drops it from the manager; on failure it stays listed.
[[nodiscard]] lib::Error UnlockRepo(const lib::context::Context& ctx, const EngineLock& lock);

// Ends the job when its lock is found lost (by a refresh, or by the check that the
// gate asks for before a snapshot is written): from then on the writes through gate
// fail with the loss, and cancel ends the job's context with it. Either may be empty.
void EndJobWhenLost(const EngineLock& lock, lib::context::CancelFunc cancel,
                    std::shared_ptr<engine1::backend::WriteGate> gate);
// The lock's loss, or no error while it is held.
lib::Error LockLost(const EngineLock& lock);

// A verb's work under a lock it holds. Once the lock is found lost the work's context
// ends with the loss and the writes through the repository's backend fail (a snapshot
// file is written only after a check that the lock still stands), and the verb reports
// the loss whatever its work returned: others may have changed the vault since.
class WhileLocked {
 public:
  // repo is null for work that writes nothing to the vault. Its backend is replaced by
  // a layer over it, so the work must take its references to it after this.
  WhileLocked(const lib::context::Context& ctx, EngineLock lock, engine1::repository::Repository* repo);
  ~WhileLocked();
  WhileLocked(const WhileLocked&) = delete;
  WhileLocked& operator=(const WhileLocked&) = delete;

  lib::Error Run(const std::function<lib::Error(const lib::context::Context&)>& work);

 private:
  EngineLock lock_;
  lib::context::Context ctx_;
  lib::context::CancelFunc cancel_;
};

// A job begun while a lock is being taken: it starts on a task of its own once the
// attempt's lock file is written (see engine1::WhileLockWaits), and is kept when the
// lock is taken or abandoned when the attempt backs off. With a gate, its writes wait
// at it until kept (an abandoned job's writes fail); with held output, what it writes
// on standard output and standard error appears only when kept.
class AheadOfLock {
 public:
  AheadOfLock(std::shared_ptr<engine1::backend::WriteGate> gate, bool holdOutput);
  // Abandons a job still running.
  ~AheadOfLock();
  AheadOfLock(const AheadOfLock&) = delete;
  AheadOfLock& operator=(const AheadOfLock&) = delete;

  // The context for taking the lock: its first written lock file starts job, unless a
  // job was started before.
  lib::context::Context Starting(const lib::context::Context& ctx,
                                 std::function<lib::Error(const lib::context::Context&)> job);
  // The rules' operations, a failed shared attempt abandoning the job before the rules
  // print or wait.
  template <typename Lock>
  LockOps<Lock> AbandoningOnFailure(LockOps<Lock> ops) {
    ops.shared = [this, take = std::move(ops.shared)](const lib::context::Context& c) {
      auto l = take(c);
      if (!l) Abandon();
      return l;
    };
    return ops;
  }

  bool Running() const { return running_; }
  // Whether a job was started, even if abandoned since: what it changed stays.
  bool Started() const { return started_; }
  // Stops the job and waits for its end.
  void Abandon();
  // Lets the job's writes and output through and waits for its end; its result.
  lib::Error Keep();

 private:
  void start(const lib::context::Context& ctx, std::function<lib::Error(const lib::context::Context&)> job);

  std::shared_ptr<engine1::backend::WriteGate> gate_;
  bool holdOutput_;
  std::unique_ptr<lib::heldoutput::Hold> hold_;
  lib::context::CancelFunc cancel_;
  bool started_ = false, running_ = false;
  lib::Error result_;
  std::jthread task_;
};

}  // namespace engine1_cmd::config
