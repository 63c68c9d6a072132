// "lockaudit" and "unlock".
#include <cstdio>
#include <memory>

#include "engine1/crypto/crypto.h"
#include "engine1/lock.h"
#include "engine1/repository/repository.h"
#include "engine1_cmd/tasks/lockedrepo.h"
#include "engine1_cmd/tasks/repair/lockauditresult/lockauditresult.h"
#include "engine1_cmd/tasks/repair/repair.h"
#include "lib/flags/flags.h"
#include "lib/fmt/sprintf.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::repair {

using engine1::repository::Repository;
using quarnc::sz::Tr;

namespace {

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Whether a lock file that failed to load is proved damaged: it reads, and is empty or
// does not open under the master key. A file that cannot be read proves nothing (the
// storage may be failing) and is never judged damaged.
bool ProvedDamaged(const lib::context::Context& ctx, Repository& repo, const engine1::ID& id) {
  auto data = repo.Backend().LoadFull(ctx, engine1::Handle{engine1::LockFile, id.String()});
  if (!data) return false;
  if (data->empty()) return true;
  return !engine1::crypto::Decrypt(*repo.Key(), *data);
}

}  // namespace

Error CmdLockAudit::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  LockedRepo held;
  if (Error e = held.Open(ctx, *global)) return e;
  Repository& repo = held.Repo();
  auto view = held.Locks();
  if (!view) return view.error();

  lockauditresult::Result result;
  Error e = engine1::EachLock(ctx, **view,
                              [&](const engine1::ID& id, const std::shared_ptr<engine1::Lock>& lock,
                                  const Error& err) -> Error {
                                if (err) return lib::errors::Wrapf(err, "Loading lock <%s>", id.Str());
                                if (lock->Staleness(ctx.Clock()) == engine1::LockStaleness::Expired) {
                                  Error rm = repo.Backend().Remove(ctx, engine1::Handle{engine1::LockFile, id.String()});
                                  if (rm) return lib::errors::Wrapf(rm, "Removing expired lock <%s>", id.Str());
                                  result.RemovedExpired[id.String()] = lock->Info;
                                } else {
                                  result.StillPresent[id.String()] = lock->Info;
                                }
                                return {};
                              });
  if (e) return e;
  result.CompletedOK = true;
  auto text = lib::json::Marshal(result);
  if (!text) return text.error();
  Print(*text + "\n");
  return {};
}

lib::Result<Created> NewCmdUnlock(config::GlobalOptions* global, const std::vector<std::string>& args) {
  auto cmd = std::make_unique<CmdUnlock>(global);
  lib::flags::FlagSet fs("unlock");
  fs.BoolVar(&cmd->RemoveAll, "remove-all", false, "remove all locks, even non-stale ones");
  fs.BoolVar(&cmd->RemoveOnlyExpired, "remove-only-expired", false, "remove only expired locks");
  if (Error e = fs.Parse(args)) return Fail(e);
  return Created{std::move(cmd), fs.Args()};
}

Error CmdUnlock::Execute(const lib::context::Context& ctx, const std::vector<std::string>&) {
  LockedRepo held;
  if (Error e = held.Open(ctx, *global)) return e;
  Repository& repo = held.Repo();
  auto view = held.Locks();
  if (!view) return view.error();

  Error e;
  if (RemoveOnlyExpired) {
    e = engine1::RemoveExpiredLocks(ctx, **view);
  } else if (RemoveAll) {
    e = engine1::RemoveAllLocks(ctx, **view);
  } else {
    e = engine1::RemoveStaleLocks(ctx, **view);
  }
  if (e) return e;

  // A lock file that cannot be read blocks every job for good, since no taker can tell
  // whether it stands for a live holder; unless only expired locks were asked for, such
  // files go too, once they are proved damaged.
  if (!RemoveOnlyExpired) {
    e = engine1::EachLock(ctx, **view,
                          [&](const engine1::ID& id, const std::shared_ptr<engine1::Lock>&, const Error& err) -> Error {
                            if (!err || !ProvedDamaged(ctx, repo, id)) return {};
                            Error rm = repo.Backend().Remove(ctx, engine1::Handle{engine1::LockFile, id.String()});
                            if (rm) return rm;
                            Print(lib::fmt::Sprintf(Tr("Removed damaged lock file %s"), id.String()) + "\n");
                            return {};
                          });
    if (e) return e;
  }
  Print(Tr("Storage Vault unlocked.\n") + "\n");
  return {};
}

}  // namespace engine1_cmd::tasks::repair
