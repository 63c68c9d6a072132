// The locks one process holds: taken through the manager, refreshed every 300 s by one
// refresher task that lives as long as the manager, and released one by one or all.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine1/lock.h"
#include "lib/sync/thread_safety.h"

namespace engine1 {

class LockManager {
 public:
  explicit LockManager(std::shared_ptr<lib::clock::Clock> clock = lib::clock::Real());
  ~LockManager();
  LockManager(const LockManager&) = delete;
  LockManager& operator=(const LockManager&) = delete;

  // The lock keeps repo for as long as it is listed (the reference form: the caller
  // keeps repo alive until the lock is released).
  Result<std::shared_ptr<Lock>> NewLock(const Context& ctx, std::shared_ptr<LockRepository> repo, bool exclusive);
  Result<std::shared_ptr<Lock>> NewLock(const Context& ctx, LockRepository& repo, bool exclusive);
  Result<std::shared_ptr<Lock>> NewLock(const Context& ctx, repository::Repository& repo, bool exclusive);
  Error UnlockAndDeregister(const Context& ctx, const std::shared_ptr<Lock>& lock);
  Error UnlockAndDeregisterAll(const Context& ctx);
  // Whether the lock's file still stands (Lock::Check, under the manager's mutex).
  Error Check(const Context& ctx, const std::shared_ptr<Lock>& lock);
  // fn is told of the lock's loss, found by a refresh or a check (Lock::WhenLost).
  void WhenLost(const std::shared_ptr<Lock>& lock, std::function<void(const Error&)> fn);
  // The lock's loss, or no error while it is held.
  Error Lost(const std::shared_ptr<Lock>& lock) const;
  // The registered locks, in the order taken.
  std::vector<std::shared_ptr<Lock>> Locks() const;

  static constexpr auto kRefreshPeriod = std::chrono::seconds(300);

 private:
  Result<std::shared_ptr<Lock>> Register(Result<std::shared_ptr<Lock>> lock);
  void RefreshLoop();
  mutable lib::sync::Mutex mu_;
  std::vector<std::shared_ptr<Lock>> locks_ GUARDED_BY(mu_);
  bool workerRunning_ GUARDED_BY(mu_) = false;
  Context ctx_;
  lib::context::CancelFunc stop_;
  std::thread worker_;
};

// The process's one lock manager.
LockManager& ProcessLockManager();

}  // namespace engine1
