/*
 * Keeps a list of held locks and refreshes them from one background thread. Each form of taking a
 * lock ends in Register, which lists it and starts the thread on the first success. The thread,
 * the release calls and the queries share one mutex, held across the lock operations themselves,
 * so a slow refresh or unlock delays the other callers.
 */
#include "engine1/lockmanager.h"

#include <cstdio>

#include "lib/sync/thread_safety.h"

namespace engine1 {

LockManager::LockManager(std::shared_ptr<lib::clock::Clock> clock) {
  // The destructor cancels with this error value: made first, it outlives a manager
  // that is itself a process-wide static.
  (void)lib::context::Canceled();
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::WithClock(Context::Background(), std::move(clock)));
  ctx_ = ctx;
  stop_ = cancel;
}

LockManager::~LockManager() {
  // Cancelling must come before the join: the loop has no other exit, so joining first would wait
  // forever.
  stop_();
  if (worker_.joinable()) worker_.join();
}

void LockManager::RefreshLoop() {
  auto& clock = ctx_.Clock();
  auto next = clock.Monotonic() + kRefreshPeriod;
  for (;;) {
    // Sleeping until a fixed deadline keeps the time spent refreshing from adding to the period: a
    // round that takes 20 s is followed by a 280 s sleep.
    if (lib::context::Sleep(ctx_, next - clock.Monotonic())) return;
    next += kRefreshPeriod;
    lib::sync::MutexLock l(mu_);
    for (auto& lock : locks_) {
      // A failed refresh is only reported; the lock stays listed and is tried again next round.
      if (auto e = lock->Refresh(ctx_)) {
        std::string line = lib::fmt::Sprintf("Failed to refresh our lock file: %s\n", e);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
      }
    }
  }
}

Result<std::shared_ptr<Lock>> LockManager::NewLock(const Context& ctx, std::shared_ptr<LockRepository> repo,
                                                    bool exclusive) {
  return Register(NewLockOfKind(ctx, std::move(repo), exclusive));
}

Result<std::shared_ptr<Lock>> LockManager::NewLock(const Context& ctx, LockRepository& repo, bool exclusive) {
  return Register(NewLockOfKind(ctx, repo, exclusive));
}

Result<std::shared_ptr<Lock>> LockManager::NewLock(const Context& ctx, repository::Repository& repo, bool exclusive) {
  return Register(NewLockOfKind(ctx, repo, exclusive));
}

Result<std::shared_ptr<Lock>> LockManager::Register(Result<std::shared_ptr<Lock>> lock) {
  // A failed attempt goes back unchanged, with nothing listed and no thread started.
  if (!lock) return lock;
  lib::sync::MutexLock l(mu_);
  locks_.push_back(*lock);
  // The refresher outlives this call's context: the lock is held until released.
  if (!workerRunning_) {
    workerRunning_ = true;
    worker_ = std::thread([this] { RefreshLoop(); });
  }
  return lock;
}

Error LockManager::UnlockAndDeregister(const Context& ctx, const std::shared_ptr<Lock>& lock) {
  lib::sync::MutexLock l(mu_);
  // On failure the lock stays listed, so it goes on being refreshed and can be released again
  // later.
  if (auto e = lock->Unlock(ctx)) return e;
  std::erase(locks_, lock);
  return {};
}

Error LockManager::UnlockAndDeregisterAll(const Context& ctx) {
  lib::sync::MutexLock l(mu_);
  while (!locks_.empty()) {
    if (auto e = locks_.front()->Unlock(ctx)) return e;
    // Erasing after each successful unlock means an error leaves the failing lock and those behind
    // it listed.
    locks_.erase(locks_.begin());
  }
  return {};
}

Error LockManager::Check(const Context& ctx, const std::shared_ptr<Lock>& lock) {
  lib::sync::MutexLock l(mu_);
  return lock->Check(ctx);
}

void LockManager::WhenLost(const std::shared_ptr<Lock>& lock, std::function<void(const Error&)> fn) {
  lib::sync::MutexLock l(mu_);
  lock->WhenLost(std::move(fn));
}

Error LockManager::Lost(const std::shared_ptr<Lock>& lock) const {
  lib::sync::MutexLock l(mu_);
  return lock->Lost();
}

std::vector<std::shared_ptr<Lock>> LockManager::Locks() const {
  lib::sync::MutexLock l(mu_);
  return locks_;
}

LockManager& ProcessLockManager() {
  static LockManager m;
  return m;
}

}  // namespace engine1
