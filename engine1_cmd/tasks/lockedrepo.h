// The vault's repository as a verb holds it: opened from the process's options,
// optionally under a shared or exclusive lock, and released (the lock first, then the
// repository) on every way out.
#pragma once

#include <functional>
#include <memory>

#include "engine1/lock.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/config/locks.h"
#include "lib/context/context.h"

namespace engine1::repository {
class Repository;
}

namespace engine1_cmd::tasks {

class LockedRepo {
 public:
  LockedRepo() = default;
  ~LockedRepo();
  LockedRepo(const LockedRepo&) = delete;
  LockedRepo& operator=(const LockedRepo&) = delete;

  // OpenRepository's error unchanged.
  [[nodiscard]] lib::Error Open(const lib::context::Context& ctx, const config::GlobalOptions& global);
  // A single attempt at the shared lock.
  [[nodiscard]] lib::Error LockShared(const lib::context::Context& ctx);
  // The exclusive lock; expired locks in the way are cleared, any other holder fails it.
  [[nodiscard]] lib::Error LockExclusive(const lib::context::Context& ctx);

  // work under the lock taken, ended by its loss (config::WhileLocked); without a lock,
  // work on the given context. The repository's backend is replaced when locked.
  [[nodiscard]] lib::Error Run(const lib::context::Context& ctx,
                               const std::function<lib::Error(const lib::context::Context&)>& work);

  engine1::repository::Repository& Repo() { return *repo_; }
  // The repository's lock files; valid once opened.
  lib::Result<config::LockViewPtr> Locks();

 private:
  std::shared_ptr<engine1::repository::Repository> repo_;
  config::LockViewPtr view_;
  config::EngineLock lock_;
  lib::context::Context ctx_;
};

}  // namespace engine1_cmd::tasks
