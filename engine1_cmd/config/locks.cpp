#include "engine1_cmd/config/locks.h"

#include <cstdio>

#include "engine1/lock.h"
#include "engine1/lockmanager.h"
#include "engine1/repository/repository.h"

namespace engine1_cmd::config {

lib::Result<std::unique_ptr<engine1::LockRepository>> LockView(engine1::repository::Repository& repo) {
  if (!repo.Key()) return Fail(lib::errors::New("Encryption key not set for Storage Vault"));
  return std::unique_ptr<engine1::LockRepository>(
      std::make_unique<engine1::SealedBackendRepository>(repo.Backend(), *repo.Key()));
}

lib::Result<EngineLock> LockRepo(const lib::context::Context& ctx, engine1::LockRepository& repo) {
  return engine1::ProcessLockManager().NewLock(ctx, repo, false);
}

lib::Result<EngineLock> LockRepoExclusive(const lib::context::Context& ctx, engine1::LockRepository& repo) {
  return engine1::ProcessLockManager().NewLock(ctx, repo, true);
}

lib::Error UnlockRepo(const lib::context::Context& ctx, const EngineLock& lock) {
  return engine1::ProcessLockManager().UnlockAndDeregister(ctx, lock);
}

LockOps<EngineLock> EngineLockOps(engine1::LockRepository& repo) {
  LockOps<EngineLock> ops;
  ops.shared = [&repo](const lib::context::Context& ctx) { return LockRepo(ctx, repo); };
  ops.exclusive = [&repo](const lib::context::Context& ctx) { return LockRepoExclusive(ctx, repo); };
  ops.conflict = [](const lib::Error& e) -> std::optional<BlockingLock> {
    auto other = engine1::GetIsAlreadyLocked(e);
    if (!other) return std::nullopt;
    BlockingLock b;
    b.exclusive = other->Info.Exclusive;
    b.staleness = static_cast<BlockingLock::Staleness>(static_cast<int>(other->Staleness()));
    b.time = other->Info.Time.ToTimePoint();
    return b;
  };
  ops.remove_expired = [&repo](const lib::context::Context& ctx) { return engine1::RemoveExpiredLocks(ctx, repo); };
  ops.out = [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  };
  return ops;
}

}  // namespace engine1_cmd::config
