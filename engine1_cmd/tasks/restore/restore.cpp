#include "engine1_cmd/tasks/restore/restore.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "engine1/repository/repository.h"
#include "engine1/repository/suspect.h"
#include "engine1/filter/filter.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/config/repo.h"
#include "engine1_cmd/progress/progress.h"
#include "lib/fmt/sprintf.h"
#include "lib/lineproto/control.h"
#include "lib/sync/scope_guard.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::restore {

namespace control = lib::lineproto::control;

using quarnc::sz::Tr;

namespace {

void Out(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void ErrLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

const Error& ErrMissingArgument() {
  static const Error e = lib::errors::New("Malformed request (missing argument)");
  return e;
}

std::string normaliseInclude(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}
lib::Result<Created> NewCmdRestore(config::GlobalOptions* global, const std::vector<std::string>& args) {
  auto cmd = std::make_unique<CmdRestore>(global);
  lib::flags::FlagSet fs("restore");
  fs.Var(&cmd->Include, "include", "tree path to restore (repeatable)");
  fs.Uint64Var(&cmd->KnownFileCount, "file-count", 0, "number of files expected");
  fs.Uint64Var(&cmd->KnownByteCount, "byte-count", 0, "number of content bytes expected");
  fs.Uint64Var(&cmd->KnownDirCount, "dir-count", 0, "number of folders expected");
  fs.BoolVar(&cmd->NoLock, "no-lock", false, "run without the shared repository lock");
  cmd->RestoreOpts.FromFlagSet(fs);
  if (Error e = fs.Parse(args)) return Fail(e);
  // A folder that is not a full path would be taken from the working folder, which for
  // every parent is the installation folder. (No folder at all is refused once the
  // request has been checked: "No restore destination selected".)
  const std::string& dest = cmd->RestoreOpts.DestPath;
  if (cmd->RestoreOpts.Type == libquarn::RestoreTypeFolder && !dest.empty() && !dest.starts_with('/')) {
    return Fail(lib::errors::New(Tr("The restore destination must be a full path.")));
  }
  return Created{std::move(cmd), fs.Args()};
}

Error CmdRestore::Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) {
  if (args.size() != 1) return ErrMissingArgument();

  auto opened = config::OpenRepository(ctx, *global);
  if (!opened) return opened.error();
  std::shared_ptr<engine1::repository::Repository> repo = *opened;
  // The repository the lock was taken through: it must outlast the lock.
  std::shared_ptr<engine1::repository::Repository> lockedThrough = repo;
  lib::sync::ScopeGuard closeLocked([&] {
    if (lockedThrough != repo) lockedThrough->Close().Ignore();
  });
  lib::sync::ScopeGuard closeRepo([&] { repo->Close().Ignore(); });

  // The index and the snapshot are read while the lock is taken: from the writing of
  // its own lock file on, the vault can be read. When the attempt backs off, what was
  // read is dropped.
  std::optional<lib::Result<std::unique_ptr<Restorer>>> madeAhead;
  config::AheadOfLock ahead(nullptr, false);
  const auto wanted = config::ParseSelectedSnapshot(args[0]);

  // A damaged index file is left out: what the snapshot needs may be listed elsewhere
  // (the backup after the damage lists it again).
  auto loadIndex = [](const lib::context::Context& c, engine1::repository::Repository& r) {
    return r.LoadIndex(c, [](const engine1::ID& file, const Error& why) {
      ErrLine(lib::fmt::Sprintf(Tr("Index file <index/%s> is damaged and was left out: %s. A reindex of the Storage "
                                   "Vault replaces it."),
                                file.Str(), why.Text()) +
              "\n");
    });
  };

  config::LockViewPtr lockView;
  config::EngineLock lock;
  lib::sync::ScopeGuard unlock([&] {
    if (lock) config::UnlockRepo(lib::context::WithoutCancel(ctx), lock).Ignore();
  });
  if (!NoLock) {
    auto view = config::LockView(*repo);
    if (!view) return view.error();
    lockView = std::move(*view);
    lib::context::Context lockCtx = ctx;
    if (wanted) {
      lockCtx = ahead.Starting(ctx, [&repo, &madeAhead, &loadIndex, id = *wanted](const lib::context::Context& c) -> Error {
        if (Error e = loadIndex(c, *repo)) return e;
        madeAhead = Restorer::NewRestorer(c, *repo, id);
        return {};
      });
    }
    auto l = config::LockRepo_RetryIfExclusive(lockCtx, ahead.AbandoningOnFailure(config::EngineLockOps(lockView)));
    const auto* unwritten = l ? nullptr : lib::errors::As<engine1::ErrLockNotWritten>(l.error());
    if (unwritten) {
      // A vault that cannot take one more file (a full disk) can still be read: a
      // restore changes nothing in it, and a lock only keeps a cleanup from removing
      // what it reads meanwhile.
      ahead.Abandon();
      ErrLine(lib::fmt::Sprintf(Tr("The Storage Vault's lock file cannot be written (%s): restoring without a lock. "
                                   "A cleanup of this Storage Vault while the restore runs may make it fail."),
                                unwritten->Text()) +
              "\n");
    } else if (!l) {
      ahead.Abandon();
      return l.error();
    } else {
      lock = *l;
    }
  }

  auto work = [&](const lib::context::Context& ctx) -> Error {
    lib::Result<std::unique_ptr<Restorer>> made = lib::Fail(Error());
    if (ahead.Running()) {
      if (Error e = ahead.Keep()) return e;
      made = std::move(*madeAhead);
    } else {
      if (ahead.Started()) {
        // What the abandoned attempt read may be out of date by now.
        auto again = config::OpenRepository(ctx, *global);
        if (!again) return again.error();
        repo = *again;
      }
      if (Error e = loadIndex(ctx, *repo)) return e;
      if (!wanted) return wanted.error();
      made = Restorer::NewRestorer(ctx, *repo, *wanted);
    }
    if (!made) return made.error();
    Restorer& res = **made;

    // Which includes selected anything: one that matched nothing is named at the end,
    // since the user asked for something this snapshot does not hold. The walk's one
    // consumer task sets the marks; they are read after it has been joined.
    auto matched = std::make_shared<std::vector<char>>(Include.items.size(), 0);
    if (!Include.items.empty()) {
      std::vector<std::string> includes;
      for (const auto& inc : Include.items) includes.push_back(normaliseInclude(inc));
      res.SelectFilter = [includes, matched](std::string_view path, const engine1::Node&) {
        bool any = false;
        for (size_t i = 0; i < includes.size(); i++) {
          if (includes[i].empty() || engine1::filter::PathHasPrefix(path, includes[i])) {
            (*matched)[i] = 1;
            any = true;
          }
        }
        return any;
      };
    }

    Out(lib::fmt::Sprintf(Tr("Restoring %s to %s"), res.Snapshot().String(), RestoreOpts.Describe()) + "\n");

    std::vector<engine1::ID> snaps{*wanted};
    auto buildCache = [&] {
      Error e = config::MaybeBuildCache(ctx, *global, *repo, snaps, [] { Out(Tr("Building cache...") + "\n"); });
      if (e) Out(lib::fmt::Sprintf(Tr("Couldn't build cache: %s"), e.Text()) + "\n");
    };

    engine1::Stat expected;
    if (Include.items.empty() && res.Snapshot().Stats.Files > 0) {
      expected = res.Snapshot().Stats;
      expected.Errors = 0;
      Out(Tr("Finding items to restore...") + "\n");
    } else if (KnownFileCount > 0 || KnownDirCount > 0) {
      expected.Files = KnownFileCount;
      expected.Dirs = KnownDirCount;
      expected.Bytes = KnownByteCount;
      Out(Tr("Finding items to restore...") + "\n");
    } else {
      buildCache();
      Out(Tr("Finding items to restore, please wait...") + "\n");
      auto [st, e] = res.GetRestoreStat(ctx);
      expected = st;
      if (e) Out(lib::fmt::Sprintf(Tr("Warning while finding items to restore: %s"), e.Text()) + "\n");
    }

    buildCache();
    Out(Tr("Working...") + "\n");

    auto progress = progress::NewRestoreProgress(expected, progress::TrackBackend(repo->Backend()));
    res.SetProgress(progress.get());
    // Content blobs are made on the loading tasks and freed on the writing ones: the
    // process stays near the read-ahead's bound only if the large ones go back.
    engine1::repository::LimitHeapRetention();
    Error err = res.RestoreTo(ctx, RestoreOpts);
    // What a folder holds damaged or not at all stays so: it leaves the index, and the
    // next backup of a file with that content stores it again. Only a locked restore
    // writes to the vault.
    if (auto met = repo->DamagedMet(); !met.empty() && lock && !ctx.Err()) {
      // Their packs are named suspect first, so that a deep verification finishes the heal.
      Error named;
      for (const engine1::PackedBlob& pb : met) {
        if (!named) named = engine1::repository::MarkSuspect(ctx, *repo, pb.PackID, "a restore found a blob damaged");
      }
      if (named) {
        ErrLine(lib::fmt::Sprintf(Tr("Couldn't take the damaged blobs out of the index: %s"), named.Text()) + "\n");
      } else if (auto taken = repo->TakeOutOfIndex(ctx, met)) {
        Out(lib::fmt::Sprintf(Tr("Took %d damaged or missing blobs out of the index: the next backup of the files "
                                 "that hold this data stores it again."),
                              met.size()) +
            "\n");
      } else {
        ErrLine(lib::fmt::Sprintf(Tr("Couldn't take the damaged blobs out of the index: %s"), taken.error().Text()) +
                "\n");
      }
    }

    engine1::Stat got = progress->GetStatistics();
    if (res.Kept() > 0) Out(lib::fmt::Sprintf(Tr("Kept %d existing file(s) (no overwrite)."), res.Kept()) + "\n");
    if (!err) {
      for (size_t i = 0; i < Include.items.size(); i++) {
        if (!(*matched)[i]) {
          ErrLine(lib::fmt::Sprintf(Tr("The selected path %s is not in snapshot %s."), lib::fmt::Quote(Include.items[i]),
                                    wanted->Str()) +
                  "\n");
        }
      }
    }
    if (got.Errors > 0) {
      // Items that failed make a failed restore: the count is then the verb's error,
      // written by the engine's entry as the same line.
      std::string line = lib::fmt::Sprintf(Tr("Encountered %d error(s)."), got.Errors);
      if (err) {
        ErrLine(line + "\n");
      } else {
        err = lib::errors::New(line);
      }
    } else if (got.Files == 0) {
      // Nothing selected at all is a failed restore (its error is the same line);
      // files kept in place or folders restored without files are not.
      if (!err && got.Dirs == 0 && res.Kept() == 0 && res.KeptFolders() == 0) {
        err = lib::errors::New(Tr("No files were restored!"));
      } else if (!err && res.Kept() + res.KeptFolders() > 0) {
        // Not the line of the failure above: the restore did what it was asked.
        ErrLine(Tr("Nothing was restored: everything selected is already there and was kept, not overwritten.") +
                "\n");
      } else {
        ErrLine(Tr("No files were restored!") + "\n");
      }
    }
    Out(control::Number(control::kUploadSize, repo->GetUploadStats()) + "\n" +
        control::Number(control::kDownloadSize, repo->GetDownloadStats()) + "\n");
    return err;
  };
  if (!lock) return work(ctx);
  config::WhileLocked held(ctx, lock, nullptr);
  return held.Run(work);
}

}  // namespace engine1_cmd::tasks::restore
