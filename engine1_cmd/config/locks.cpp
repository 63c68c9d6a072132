/*
 * Connects the lock-taking rules to the process's lock manager, and ties running work to the lock
 * it depends on. EngineLockOps supplies the callbacks that the rules call, while WhileLocked and
 * EndJobWhenLost turn a lost lock into refused writes and a cancelled context. AheadOfLock lets a
 * job begin before its lock is certain; Keep or Abandon then settles its gate, held output and
 * thread together.
 */
#include "engine1_cmd/config/locks.h"

#include <cstdio>

#include "engine1/backend/heldwrites.h"
#include "engine1/lock.h"
#include "engine1/lockmanager.h"
#include "engine1/repository/repository.h"
#include "lib/heldoutput/heldoutput.h"

namespace engine1_cmd::config {

lib::Result<LockViewPtr> LockView(engine1::repository::Repository& repo) {
  if (!repo.Key()) return Fail(lib::errors::New("Encryption key not set for Storage Vault"));
  // The view takes the backend pointer as it is now. A view made before WhileLocked replaces the
  // repository's backend therefore keeps using the one beneath, and its lock files do not pass
  // through the write gate.
  return LockViewPtr(std::make_shared<engine1::SealedBackendRepository>(repo.BackendPtr(), *repo.Key()));
}

lib::Result<EngineLock> LockRepo(const lib::context::Context& ctx, const LockViewPtr& repo) {
  return engine1::ProcessLockManager().NewLock(ctx, repo, false);
}

lib::Result<EngineLock> LockRepoExclusive(const lib::context::Context& ctx, const LockViewPtr& repo) {
  return engine1::ProcessLockManager().NewLock(ctx, repo, true);
}

lib::Error UnlockRepo(const lib::context::Context& ctx, const EngineLock& lock) {
  return engine1::ProcessLockManager().UnlockAndDeregister(ctx, lock);
}

void EndJobWhenLost(const EngineLock& lock, lib::context::CancelFunc cancel,
                    std::shared_ptr<engine1::backend::WriteGate> gate) {
  auto& mgr = engine1::ProcessLockManager();
  if (gate) {
    gate->CheckBeforeSnapshot([lock](const lib::context::Context& ctx) {
      // Only a failed question passes: the vault may be slow, the lock is likely held.
      lib::Error e = engine1::ProcessLockManager().Check(ctx, lock);
      // Lost is asked after Check because a check that finds the lock gone is what records the
      // loss.
      return engine1::ProcessLockManager().Lost(lock) ? e : lib::Error();
    });
  }
  mgr.WhenLost(lock, [cancel = std::move(cancel), gate = std::move(gate)](const lib::Error& lost) {
    // Revoked before the cancel, so that writes already fail with the loss when the job sees its
    // context end.
    if (gate) gate->Revoke(lost);
    cancel(lost);
  });
}

lib::Error LockLost(const EngineLock& lock) { return engine1::ProcessLockManager().Lost(lock); }

WhileLocked::WhileLocked(const lib::context::Context& ctx, EngineLock lock, engine1::repository::Repository* repo)
    : lock_(std::move(lock)) {
  auto [c, cancel] = lib::context::WithCancel(ctx);
  ctx_ = c;
  cancel_ = cancel;
  std::shared_ptr<engine1::backend::WriteGate> gate;
  if (repo) {
    gate = std::make_shared<engine1::backend::WriteGate>();
    // The lock is already held, so writes pass from the start and only a loss stops them.
    gate->Open();
    repo->ReplaceBackend(std::make_shared<engine1::backend::HeldWritesBackend>(repo->BackendPtr(), gate));
  }
  EndJobWhenLost(lock_, cancel_, std::move(gate));
}

// Ends the work's context only: the lock stays held for the caller to release, and the layer over
// the repository's backend stays in place.
WhileLocked::~WhileLocked() { cancel_(); }

lib::Error WhileLocked::Run(const std::function<lib::Error(const lib::context::Context&)>& work) {
  lib::Error e = work(ctx_);
  // Asked after the work has returned, so a loss noticed during its last step counts too.
  if (lib::Error lost = LockLost(lock_)) return lost;
  return e;
}

LockOps<EngineLock> EngineLockOps(LockViewPtr repo) {
  LockOps<EngineLock> ops;
  ops.shared = [repo](const lib::context::Context& ctx) { return LockRepo(ctx, repo); };
  ops.exclusive = [repo](const lib::context::Context& ctx) { return LockRepoExclusive(ctx, repo); };
  ops.conflict = [](const lib::Error& e) -> std::optional<BlockingLock> {
    auto other = engine1::GetIsAlreadyLocked(e);
    if (!other) return std::nullopt;
    BlockingLock b;
    b.exclusive = other->Info.Exclusive;
    // Converted by number, so both enums must keep the same values: 0 fresh, 1 stale, 2 expired.
    b.staleness = static_cast<BlockingLock::Staleness>(static_cast<int>(other->Staleness()));
    b.time = other->Info.Time.ToTimePoint();
    b.age = other->VaultAge();
    return b;
  };
  ops.remove_expired = [repo](const lib::context::Context& ctx) { return engine1::RemoveExpiredLocks(ctx, *repo); };
  ops.out = [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Without the flush a line could sit in the buffer throughout the wait that follows it.
    std::fflush(stdout);
  };
  return ops;
}

AheadOfLock::AheadOfLock(std::shared_ptr<engine1::backend::WriteGate> gate, bool holdOutput)
    : gate_(std::move(gate)), holdOutput_(holdOutput) {}

AheadOfLock::~AheadOfLock() { Abandon(); }

lib::context::Context AheadOfLock::Starting(const lib::context::Context& ctx,
                                            std::function<lib::Error(const lib::context::Context&)> job) {
  return engine1::WhileLockWaits(ctx, [this, ctx, job = std::move(job)] { start(ctx, job); });
}

void AheadOfLock::start(const lib::context::Context& ctx,
                        std::function<lib::Error(const lib::context::Context&)> job) {
  // started_ stays true after Abandon, so a later attempt at the lock does not run the job a
  // second time.
  if (started_) return;
  if (holdOutput_) {
    hold_ = std::make_unique<lib::heldoutput::Hold>();
    if (!hold_->Ok()) {
      // Without a working hold the job is not started; started_ is still false, so the next
      // written lock file may try again.
      hold_.reset();
      return;
    }
  }
  auto [c, cancel] = lib::context::WithCancel(ctx);
  cancel_ = cancel;
  started_ = running_ = true;
  task_ = std::jthread([this, c = c, job = std::move(job)] { result_ = job(c); });
}

void AheadOfLock::Abandon() {
  if (!running_) return;
  running_ = false;
  // The gate fails before the join, since a job waiting there to write could otherwise keep the
  // join from returning. The hold goes last, so output from the job's final moments is still held
  // back.
  if (gate_) gate_->Fail(lib::errors::New("The Storage Vault lock was not taken"));
  cancel_();
  task_.join();
  hold_.reset();
}

// Needs a running job, as joining an empty std::jthread throws. Clearing running_ first turns the
// destructor's Abandon into a no-op, and the gate opens before the join so that waiting writes can
// finish.
lib::Error AheadOfLock::Keep() {
  running_ = false;
  if (gate_) gate_->Open();
  if (hold_) hold_->Release(true);
  hold_.reset();
  task_.join();
  return result_;
}

}  // namespace engine1_cmd::config
