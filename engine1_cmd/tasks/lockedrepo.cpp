/*
 * Holds an opened repository and at most one lock for a verb, and gives both back on destruction.
 * Open must succeed before the other calls, which dereference the repository; a lock call then
 * sets what Run and the destructor look at.
 */
#include "engine1_cmd/tasks/lockedrepo.h"

#include "engine1/repository/repository.h"
#include "engine1_cmd/config/repo.h"

namespace engine1_cmd::tasks {

// The lock goes first, while the repository it lives in is still open. Errors are dropped because
// a destructor cannot return them.
LockedRepo::~LockedRepo() {
  if (lock_) config::UnlockRepo(ctx_, lock_).Ignore();
  view_.reset();
  if (repo_) repo_->Close().Ignore();
}

lib::Error LockedRepo::Open(const lib::context::Context& ctx, const config::GlobalOptions& global) {
  auto opened = config::OpenRepository(ctx, global);
  if (!opened) return opened.error();
  repo_ = *opened;
  return {};
}

// The view is made once and reused; a failure is not kept, so a later call tries again.
lib::Result<config::LockViewPtr> LockedRepo::Locks() {
  if (!view_) {
    auto view = config::LockView(*repo_);
    if (!view) return Fail(view.error());
    view_ = std::move(*view);
  }
  return view_;
}

lib::Error LockedRepo::LockShared(const lib::context::Context& ctx) {
  auto locks = Locks();
  if (!locks) return locks.error();
  auto l = config::LockRepo(ctx, *locks);
  if (!l) return l.error();
  lock_ = *l;
  // Kept for the destructor, which unlocks with this context.
  ctx_ = ctx;
  return {};
}

lib::Error LockedRepo::LockExclusive(const lib::context::Context& ctx) {
  auto locks = Locks();
  if (!locks) return locks.error();
  auto l = config::LockRepoExclusive_WithAutoUnlock(ctx, config::EngineLockOps(*locks), false,
                                                    lib::clock::Duration::zero());
  if (!l) return l.error();
  // Without skip-if-busy the rules never step aside; kept as a guard all the same.
  if (!*l) return lib::errors::New("The Storage Vault lock was not taken");
  // The first star opens the Result, the second the optional lock checked above.
  lock_ = **l;
  ctx_ = ctx;
  return {};
}

lib::Error LockedRepo::Run(const lib::context::Context& ctx,
                           const std::function<lib::Error(const lib::context::Context&)>& work) {
  if (!lock_) return work(ctx);
  config::WhileLocked held(ctx, lock_, repo_.get());
  return held.Run(work);
}

}  // namespace engine1_cmd::tasks
