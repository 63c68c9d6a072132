#include "engine1_cmd/tasks/backup/backup.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine1/backend/heldwrites.h"
#include "engine1/handle.h"
#include "engine1/repository/key.h"
#include "engine1/repository/suspect.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/config/repo.h"
#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/format/format.h"
#include "lib/lineproto/control.h"
#include "lib/sebackup/sebackup.h"
#include "libquarn/snapshotdate.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::backup {

namespace control = lib::lineproto::control;

using quarnc::sz::Tr;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

Error NumError(const char* fn, const std::string& s, const char* why) {
  return lib::errors::Errorf("%s: parsing %q: %s", fn, s, why);
}

// Flags with a value, and flags set by their name alone.
bool IsTextFlag(std::string_view n) {
  return n == "parent" || n == "exclude" || n == "regexclude" || n == "c" || n == "rewrite-roots";
}
bool IsBoolFlag(std::string_view n) {
  return n == "f" || n == "no-efs-warning" || n == "forensic-mode" || n == "save-stdin-multi" ||
         n == "save-nt-devices";
}

}  // namespace

void Out(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void ErrOut(const std::string& line) {
  // A warning names files and quotes errors, both of which may hold any byte: the job
  // reads this stream line by line, so only the line's own end stays a line break.
  std::string_view body(line);
  const bool ended = body.ends_with('\n');
  if (ended) body.remove_suffix(1);
  engine1::filter::WriteWhole(2, lib::lineproto::OneLine(body) + (ended ? "\n" : ""));
}

const Error& ErrBackupJobNotFound() {
  static const Error e = lib::errors::New("Backup job not found");
  return e;
}

Result<uint64_t> parseUint64(const std::string& s) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) {
    return Fail(NumError("strconv.ParseUint", s, "invalid syntax"));
  }
  errno = 0;
  unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return Fail(NumError("strconv.ParseUint", s, "value out of range"));
  return static_cast<uint64_t>(v);
}

Result<int64_t> parseInt64(const std::string& s) {
  size_t digits = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (s.size() == digits || s.find_first_not_of("0123456789", digits) != std::string::npos) {
    return Fail(NumError("strconv.ParseInt", s, "invalid syntax"));
  }
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return Fail(NumError("strconv.ParseInt", s, "value out of range"));
  return static_cast<int64_t>(v);
}

Result<Created> NewCmdBackup(config::GlobalOptions* global, const std::vector<std::string>& args) {
  auto cmd = std::make_unique<CmdBackup>(global);
  bool stdinMulti = false, ntDevices = false;
  size_t i = 0;
  for (; i < args.size(); i++) {
    const std::string& a = args[i];
    if (a == "--") {
      i++;
      break;
    }
    if (a.size() < 2 || a[0] != '-' || a == "-") break;
    std::string_view name(a);
    name.remove_prefix(name.size() > 2 && name[1] == '-' ? 2 : 1);
    std::optional<std::string> value;
    if (size_t eq = name.find('='); eq != std::string_view::npos) {
      value = std::string(name.substr(eq + 1));
      name = name.substr(0, eq);
    }
    if (IsBoolFlag(name)) {
      if (value && *value != "true" && *value != "1") {
        if (*value != "false" && *value != "0") {
          return Fail(lib::errors::Errorf("invalid boolean value %q for -%s", *value, name));
        }
        continue;
      }
      if (name == "f") cmd->Force = true;
      if (name == "no-efs-warning") cmd->NoEFSWarning = true;
      if (name == "forensic-mode") cmd->ForensicMode = true;
      if (name == "save-stdin-multi") stdinMulti = true;
      if (name == "save-nt-devices") ntDevices = true;
      continue;
    }
    if (!IsTextFlag(name)) return Fail(lib::errors::Errorf("flag provided but not defined: -%s", name));
    if (!value) {
      if (i + 1 >= args.size()) return Fail(lib::errors::Errorf("flag needs an argument: -%s", name));
      value = args[++i];
    }
    if (name == "parent") cmd->Parent = *value;
    if (name == "c") cmd->SourceRef = *value;
    if (name == "rewrite-roots") cmd->RewriteRoots = *value;
    if (name == "exclude" || name == "regexclude") {
      auto d = lib::encoding::base64::DecodeString(*value);
      if (!d) return Fail(lib::errors::Errorf("invalid value %q for flag -%s: %s", *value, name, d.error().Text()));
      (name == "exclude" ? cmd->Excludes : cmd->RegExcludes).push_back(std::move(*d));
    }
  }
  if (stdinMulti || ntDevices) {
    cmd->backupMode = stdinMulti ? 1 : 2;
    cmd->Parent.clear();
    cmd->Force = true;
  }
  return Created{std::move(cmd), std::vector<std::string>(args.begin() + std::min(i, args.size()), args.end())};
}

Result<engine1::ID> findLatestSnapshot(const Context& ctx, engine1::repository::Repository& repo,
                                       const std::string& sourceRef) {
  std::optional<engine1::ID> latest;
  lib::json::Time latestTime;
  engine1::RepositoryAccess access(repo);
  const int64_t nowUnix = std::chrono::floor<std::chrono::seconds>(ctx.Clock().Now()).time_since_epoch().count();
  Error e = repo.StatList(ctx, engine1::SnapshotFile, [&](const libquarn::storage::common::StatListInfo& fi) -> Error {
    auto id = engine1::ParseID(fi.Name);
    if (!id) return {};
    auto sn = engine1::LoadSnapshot_knownLength(ctx, access, *id, fi.Size);
    // A damaged snapshot file stays damaged: were it this item's newest, every later
    // backup would fail on it. It is passed over, and the newest readable one is the
    // parent (without one, every file is read).
    if (!sn && !ctx.Err() && engine1::IsDamaged(sn.error())) {
      ErrOut(lib::fmt::Sprintf(Tr("Snapshot %s cannot be read and was passed over: %s. Its files cannot be restored; "
                                  "deleting that backup job from the Storage Vault ends this warning."),
                               id->Str(), sn.error().Text()) +
             "\n");
      return {};
    }
    if (!sn) return lib::errors::New(lib::fmt::Sprintf(Tr("Error loading snapshot %s: %s"), id->Str(), sn.error().Text()));
    if ((*sn)->SourceRef != sourceRef) return {};
    // One taken while the clock ran ahead would be every later backup's parent until
    // that date comes: the parent is the newest of those dated up to now.
    if (libquarn::DatedAhead((*sn)->Time, nowUnix)) {
      ErrOut(lib::fmt::Sprintf(Tr("Snapshot %s is dated %s, later than this computer's clock, and is not taken as "
                                  "the parent of this backup job."),
                               id->Str(), engine1::repository::LongTimeText((*sn)->Time)) +
             "\n");
      return {};
    }
    if (!latest || latestTime.Before((*sn)->Time)) {
      latest = *id;
      latestTime = (*sn)->Time;
    }
    return {};
  });
  if (e) return Fail(e);
  if (!latest) return Fail(ErrBackupJobNotFound());
  return *latest;
}

Result<std::unique_ptr<backupMode>> CmdBackup::newMode(const std::vector<std::string>& args) {
  if (backupMode == 0) {
    auto m = newFileBackup(args, Force, Parent, Excludes, RegExcludes, RewriteRoots, NoEFSWarning);
    if (!m) return Fail(m.error());
    return std::unique_ptr<backup::backupMode>(std::move(*m));
  }
  if (backupMode == 1) {
    auto m = newStdinMultiBackup(args);
    if (!m) return Fail(m.error());
    return std::unique_ptr<backup::backupMode>(std::move(*m));
  }
  auto m = newNtDeviceBackup(args, ForensicMode);
  if (!m) return Fail(m.error());
  return std::unique_ptr<backup::backupMode>(std::move(*m));
}

Error CmdBackup::Execute(const Context& parentCtx, const std::vector<std::string>& args) {
  auto wc = lib::context::WithCancel(parentCtx);
  const Context ctx = wc.ctx;
  const auto cancel = wc.cancel;
  struct CancelOnExit {
    std::function<void()> f;
    ~CancelOnExit() { f(); }
  } cancelOnExit{cancel};

  if (!lib::sebackup::EnableSEBackupPrivilege()) Out(Tr("This backup process can access protected files.") + "\n");

  auto mode = newMode(args);
  if (!mode) return mode.error();
  (*mode)->Prepare(ctx);
  auto repo = config::OpenRepository(ctx, *global);
  if (!repo) return repo.error();
  repo_ = *repo;
  engine1::repository::Repository& r = *repo_;
  struct CloseOnExit {
    engine1::repository::Repository& r;
    ~CloseOnExit() { r.Close().Ignore(); }
  } closeOnExit{r};

  auto view = config::LockView(r);
  if (!view) return view.error();
  lockView_ = std::move(*view);

  auto gate = std::make_shared<engine1::backend::WriteGate>();
  r.ReplaceBackend(std::make_shared<engine1::backend::HeldWritesBackend>(r.BackendPtr(), gate));
  r.HoldPacksWhileShut(gate);
  // The job begins while the lock is taken, its writes held at the gate and its output
  // in memory until the lock is held.
  config::AheadOfLock ahead(gate, true);
  // Programs and devices are read only once the lock is held: an attempt that backs
  // off would run the programs twice, and their request was read from standard input.
  const Context lockCtx =
      backupMode == 0 ? ahead.Starting(ctx, [&](const Context& c) { return runLocked(c, r, **mode); }) : ctx;
  auto lock = config::LockRepo_RetryIfExclusive(lockCtx, ahead.AbandoningOnFailure(config::EngineLockOps(lockView_)));
  if (!lock) {
    ahead.Abandon();
    return lock.error();
  }
  struct UnlockOnExit {
    config::EngineLock lock;
    ~UnlockOnExit() { config::UnlockRepo(lib::context::Context::Background(), lock).Ignore(); }
  } unlockOnExit{*lock};
  // Without its lock the job must not go on: others may have changed the vault since.
  config::EndJobWhenLost(*lock, cancel, gate);
  auto unlessLost = [&](Error e) {
    if (Error lost = config::LockLost(*lock)) return lost;
    return e;
  };

  if (ahead.Running()) return unlessLost(ahead.Keep());
  gate->Open();
  if (!ahead.Started()) return unlessLost(runLocked(ctx, r, **mode));
  // An abandoned job left its state in the repository and the mode: both are made anew.
  auto fresh = newMode(args);
  if (!fresh) return fresh.error();
  (*fresh)->Prepare(ctx);
  auto again = config::OpenRepository(ctx, *global);
  if (!again) return again.error();
  struct CloseAgainOnExit {
    engine1::repository::Repository& r;
    ~CloseAgainOnExit() { r.Close().Ignore(); }
  } closeAgainOnExit{**again};
  return unlessLost(runLocked(ctx, **again, **fresh));
}

Error CmdBackup::runLocked(const Context& parentCtx, engine1::repository::Repository& r, backup::backupMode& runMode) {
  auto wc = lib::context::WithCancel(parentCtx);
  const Context ctx = wc.ctx;
  const auto cancel = wc.cancel;
  backup::backupMode* const mode = &runMode;

  int64_t startSize = 0;
  bool measured = false;
  if (auto size = config::HandleVaultStorageStats(ctx, *global, r)) {
    startSize = *size;
    measured = true;
  } else {
    ErrOut(lib::fmt::Sprintf(Tr("Couldn't determine the size of the Storage Vault: %s"), size.error().Text()) + "\n");
  }

  // A damaged index file is left out rather than failing every backup; what it listed
  // is found again from the headers of the packs that no other index file lists (and
  // saved with this job's index), and what cannot be found is stored again.
  bool damagedIndex = false;
  Error loaded = r.LoadIndex(ctx, [&](const engine1::ID& file, const Error& why) {
    damagedIndex = true;
    ErrOut(lib::fmt::Sprintf(Tr("Index file <index/%s> is damaged and was left out: %s. A reindex of the Storage "
                                "Vault replaces it."),
                             file.Str(), why.Text()) +
           "\n");
  });
  if (loaded) return lib::errors::Wrap(loaded, "Loading indexes");
  // Packs that no index file lists (one lost, or left out above) are indexed from their
  // headers: their blobs are then not stored again, and the snapshots that use them
  // restore once this job's index is saved.
  auto entered = r.IndexUnlistedPacks(ctx, [&](const engine1::ID& pack, const Error& why) {
    if (damagedIndex) ErrOut(lib::fmt::Sprintf("Contents(<pack/%s>): %s (skipping)", pack.Str(), why.Text()) + "\n");
  });
  if (!entered) return lib::errors::Wrap(entered.error(), "Loading indexes");
  // A pack the index names and the storage does not list may be lost: the data of this
  // backup's files that it held is stored again, not named where it may not be.
  auto doubted = r.DoubtPacksNotListed(ctx);
  if (!doubted) return lib::errors::Wrap(doubted.error(), "Listing packs");
  if (!doubted->empty()) {
    // One the storage does not hold by its name either is lost: what the index places
    // there goes out of it, so that no later job takes it as stored.
    auto lost = r.TakeLostPacksOutOfIndex(ctx, *doubted);
    if (!lost) return lib::errors::Wrap(lost.error(), "Listing packs");
    for (const engine1::ID& pack : *doubted) {
      if (auto it = lost->find(pack); it != lost->end()) {
        ErrOut(lib::fmt::Sprintf("Pack <data/%s> is missing from the Storage Vault: its %d blobs were taken out of "
                                 "the index, and the data of this backup job that it held is stored again",
                                 pack.Str(), it->second) +
               "\n");
      } else {
        Out(lib::fmt::Sprintf("Pack <data/%s> is not listed by the Storage Vault yet: the data of this backup job "
                              "that it held is stored again",
                              pack.Str()) +
            "\n");
      }
    }
  }
  // A pack a heal named suspect may be damaged: what only it holds counts as not stored,
  // and is stored again where this backup meets it.
  auto suspects = engine1::repository::SuspectPacks(ctx, r);
  if (!suspects) return lib::errors::Wrap(suspects.error(), "Loading indexes");
  r.MasterIndex().Doubt(*suspects);

  bool hasProtectionLimit = false;
  uint64_t protectionLimit = 0;
  if (std::string v = Env("QUARN_PROTECTION_LIMIT"); !v.empty()) {
    auto n = parseUint64(v);
    if (!n) return n.error();
    hasProtectionLimit = true;
    protectionLimit = *n;
    if (protectionLimit == 0) {
      ErrOut(Tr("There's no free quota to run this job. Reduce the size of other Protected Items before retrying.") +
             "\n");
      Out(control::Flag(control::kQuotaFail) + "\n");
      return lib::errors::New(Tr("Abandoning backup job (Protected Item quota exceeded)"));
    }
  }

  // The watcher and the timer end with the verb's context, which is cancelled before
  // these threads are joined (they are declared after the cancelling guard).
  std::vector<std::jthread> tasks;
  struct JoinFirst {
    std::function<void()> cancel;
    std::vector<std::jthread>& tasks;
    ~JoinFirst() {
      cancel();
      tasks.clear();
    }
  } joinFirst{cancel, tasks};

  if (std::string v = Env("QUARN_STORAGE_LIMIT"); !v.empty()) {
    auto limit = parseInt64(v);
    if (!limit) return limit.error();
    if (!measured) return lib::errors::New(Tr("Can't determine Storage Vault size for quota enforcement"));
    if (*limit < startSize) {
      ErrOut(Tr("There's no free quota to run this job. Clean up data from this Storage Vault before retrying.") +
             "\n");
      Out(control::Flag(control::kQuotaFail) + "\n");
      return lib::errors::New(Tr("Abandoning backup job (Storage Vault quota exceeded)"));
    }
    tasks.emplace_back([c = ctx, cancel, &r, startSize, lim = *limit] {
      while (true) {
        if (startSize + r.Backend().GetUploadedByteCount() > lim) {
          ErrOut(lib::fmt::Sprintf(Tr("Interrupting backup job (exceeded Storage Vault quota of %s)"),
                                   lib::format::Bytes(static_cast<uint64_t>(lim))) +
                 "\n");
          Out(control::Flag(control::kQuotaFail) + "\n");
          cancel();
          return;
        }
        if (lib::context::Sleep(c, std::chrono::seconds(15))) return;
      }
    });
  }

  if (std::string v = Env("QUARN_STOP_AFTER"); !v.empty()) {
    auto secs = parseInt64(v);
    if (!secs) return secs.error();
    tasks.emplace_back([c = ctx, cancel, n = *secs] {
      // Beyond a century the wait would overflow the clock's nanoseconds and fire at once.
      constexpr int64_t kLongest = int64_t{100} * 366 * 24 * 3600;
      if (n > 0 && lib::context::Sleep(c, std::chrono::seconds(std::min(n, kLongest)))) return;
      if (c.Done()) return;
      ErrOut(lib::fmt::Sprintf(Tr("Interrupting backup job (exceeded time limit of %s)"),
                               lib::format::Seconds(static_cast<uint64_t>(std::max<int64_t>(n, 0)))) +
             "\n");
      Out(control::Flag(control::kOperationCancelled) + "\n");
      cancel();
    });
  }

  struct EndSteps {
    CmdBackup* self;
    engine1::repository::Repository& r;
    backup::backupMode* mode;
    bool measured;
    int64_t startSize;
    ~EndSteps() {
      Out(control::Number(control::kUploadSize, r.GetUploadStats()) + "\n");
      Out(control::Number(control::kDownloadSize, r.GetDownloadStats()) + "\n");
      if (!mode->DidActuallyTryToWriteThingsToTheVault()) return;
      auto size = config::HandleVaultStorageStats(lib::context::Context::Background(), *self->global, r);
      if (!size) {
        ErrOut(lib::fmt::Sprintf(Tr("Couldn't determine the size of the Storage Vault: %s"), size.error().Text()) +
               "\n");
      } else if (measured && *size + 32768 < startSize) {
        ErrOut(Tr("The Storage Vault appeared to decrease in size during the backup job.") + "\n");
      }
    }
  } endSteps{this, r, mode, measured, startSize};

  std::optional<engine1::ID> parent;
  if (!Force && !Parent.empty()) {
    auto id = engine1::ParseID(Parent);
    if (!id) return id.error();
    parent = *id;
  }
  if (Error e = ctx.Err()) return e;
  if (!Force && !parent) {
    auto latest = findLatestSnapshot(ctx, r, SourceRef);
    if (latest) {
      parent = *latest;
    } else if (!lib::errors::Is(latest.error(), ErrBackupJobNotFound())) {
      return latest.error();
    }
  }
  if (Error e = ctx.Err()) return e;
  if (parent) {
    Out(lib::fmt::Sprintf(Tr("Deduplicating based on previous backup job (%s)"), parent->Str()) + "\n");
    Error e = config::MaybeBuildCache(ctx, *global, r, {*parent}, [] { Out(Tr("Building cache...") + "\n"); });
    if (e) Out(lib::fmt::Sprintf(Tr("Couldn't build cache: %s"), e.Text()) + "\n");
  }
  if (Error e = ctx.Err()) return e;

  return mode->Exec(ctx, r, SourceRef, parent, global->BackupReduceDiskConcurrency ? 1 : 10, hasProtectionLimit,
                    protectionLimit);
}

}  // namespace engine1_cmd::tasks::backup
