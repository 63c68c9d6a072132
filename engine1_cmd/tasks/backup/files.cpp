// Files mode of the backup verb.

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "engine1/archiver/archiver.h"
#include "engine1/archiver/files.h"
#include "engine1/filter/rewrite/rewrite.h"
#include "engine1_cmd/progress/progress.h"
#include "engine1_cmd/tasks/backup/backup.h"
#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/format/format.h"
#include "lib/fs/fs.h"
#include "lib/lineproto/control.h"
#include "quarnc/sz/sz.h"
#include "lib/sync/thread_safety.h"

namespace engine1_cmd::tasks::backup {

namespace control = lib::lineproto::control;

using quarnc::sz::Tr;

Result<std::unique_ptr<fileBackup>> newFileBackup(const std::vector<std::string>& args, bool force,
                                                  const std::string& parent, const std::vector<std::string>& excludes,
                                                  const std::vector<std::string>& regExcludes,
                                                  const std::string& rewriteRoots, bool noEFSWarning) {
  if (args.empty()) return Fail(lib::errors::New("wrong number of parameters"));
  auto fb = std::make_unique<fileBackup>();
  fb->force = force;
  fb->parentSnapshotID = parent;
  fb->noEFSWarning = noEFSWarning;
  if (Error e = fb->fset.AddGMatchExclusions(excludes)) return Fail(e);
  if (Error e = fb->fset.AddRegexExclusions(regExcludes)) return Fail(e);
  fb->userExclusions = excludes.size() + regExcludes.size();
  if (!rewriteRoots.empty()) {
    auto set = engine1::filter::rewrite::ParseRewriteRootPathSet(rewriteRoots);
    if (!set) return Fail(lib::errors::Errorf("Invalid list of rewrite roots (%s)", set.error().Text()));
    fb->fset.NameRewrites = std::move(*set);
  }
  std::vector<std::string> paths;
  for (const auto& a : args) {
    auto d = lib::encoding::base64::DecodeString(a);
    if (!d) return Fail(lib::errors::Errorf("Invalid include path (%s)", d.error().Text()));
    // No name here holds a NUL byte, and the system would read the path only up to
    // it (or cleaning would drop it with a following ".."), so such a path names
    // nothing: it is missing (the warning shows the byte escaped).
    if (d->find('\0') != std::string::npos) {
      ErrOut(lib::fmt::Sprintf("Missing: '%s'\n", lib::fs::Abs(*d)));
      continue;
    }
    // A path taken from the working folder backs up whatever folder the engine was
    // started in (an unset shell variable gives the empty path): none is guessed.
    if (d->empty()) return Fail(lib::errors::New("Invalid include path (the path is empty)"));
    if ((*d)[0] != '/') return Fail(lib::errors::Errorf("Invalid include path (%q is not a full path)", *d));
    paths.push_back(lib::fs::Clean(lib::fs::Abs(*d)));
  }
  for (const auto& path : paths) {
    auto st = lib::fs::Lstat(path);
    if (!st && lib::fs::IsNotExist(st.error())) {
      // Under a shadow copy the path is the copy's: the user chose the original. A
      // whole-path rewrite gains a separator that the chosen path did not have.
      std::string shown = fb->fset.NameRewrites.Apply(path);
      if (shown != path && shown.size() > 1 && shown.back() == '/' && path.back() != '/') shown.pop_back();
      ErrOut(lib::fmt::Sprintf("Missing: '%s'\n", shown));
      continue;
    }
    fb->target.push_back(path);
  }
  if (fb->target.empty()) return Fail(lib::errors::New(Tr("Couldn't find any of the selected directories/files")));
  return fb;
}

// The scan on a task of its own, with the scan progress's lines held back until Show:
// of the periodic lines only the latest is kept, and the closing lines follow it.
class fileBackup::scanAhead {
 public:
  scanAhead(const Context& parent, std::vector<std::string> target, const engine1::filter::FilterSet& fs)
      : progress_(progress::NewScanProgress()), listings_(std::make_shared<engine1::pipe::KeptListings>()) {
    auto [ctx, cancel] = lib::context::WithCancel(parent);
    cancel_ = cancel;
    auto hold = [this](engine1::ProgressFunc f, std::function<void()>& slot) -> engine1::ProgressFunc {
      if (!f) return nullptr;
      return [this, f, &slot](const engine1::Stat& s, std::chrono::nanoseconds e, bool t) {
        lib::sync::MutexLock l(mu_);
        if (shown_) {
          f(s, e, t);
        } else {
          slot = [f, s, e, t] { f(s, e, t); };
        }
      };
    };
    progress_->OnUpdate = hold(std::move(progress_->OnUpdate), heldUpdate_);
    progress_->OnDone = hold(std::move(progress_->OnDone), heldDone_);
    task_ = std::jthread([this, c = ctx, target = std::move(target), &fs] {
      result_ = engine1::archiver::Scan(c, target, fs, progress_.get(), listings_.get());
    });
  }
  ~scanAhead() {
    cancel_();
    if (task_.joinable()) task_.join();
  }

  // Lets the lines out (those held first) and waits for the scan's end.
  Result<engine1::Stat> Show() {
    {
      lib::sync::MutexLock l(mu_);
      shown_ = true;
      for (auto* held : {&heldUpdate_, &heldDone_}) {
        if (*held) (*held)();
        *held = nullptr;
      }
    }
    task_.join();
    return std::move(*result_);
  }
  // What the scan listed, for the walk of the backup; valid once Show has returned.
  std::shared_ptr<engine1::pipe::KeptListings> Listings() const { return listings_; }

 private:
  progress::ProgressPtr progress_;
  std::shared_ptr<engine1::pipe::KeptListings> listings_;
  lib::context::CancelFunc cancel_;
  lib::sync::Mutex mu_;
  bool shown_ GUARDED_BY(mu_) = false;
  std::function<void()> heldUpdate_ GUARDED_BY(mu_);
  std::function<void()> heldDone_ GUARDED_BY(mu_);
  std::optional<Result<engine1::Stat>> result_;  // the task's, until its join
  std::jthread task_;
};

fileBackup::fileBackup() = default;
fileBackup::~fileBackup() = default;

void fileBackup::Prepare(const Context& ctx) {
  if (!scan_) scan_ = std::make_unique<scanAhead>(ctx, target, fset);
}

Error fileBackup::Exec(const Context& ctx, engine1::repository::Repository& repo, const std::string& sourceRef,
                       const std::optional<engine1::ID>& parent, int concurrency, bool hasProtectionLimit,
                       uint64_t protectionLimit) {
  if (userExclusions == 0) {
    Out(lib::fmt::Sprintf(Tr("Scanning %d path(s)..."), target.size()) + "\n");
  } else {
    Out(lib::fmt::Sprintf(Tr("Scanning %d path(s), excluding %d path(s)..."), target.size(), userExclusions) + "\n");
  }
  Prepare(ctx);
  auto found = scan_->Show();
  auto listings = scan_->Listings();
  scan_.reset();
  if (!found) return found.error();
  if (Error e = ctx.Err()) return e;
  if (hasProtectionLimit && protectionLimit < found->Bytes) {
    ErrOut(lib::fmt::Sprintf(
               Tr("Found %s to back up - backup would exceed Protected Item quota limit (%s remaining)."),
               lib::format::Bytes(found->Bytes), lib::format::Bytes(protectionLimit)) +
           "\n");
    Out(control::Flag(control::kQuotaFail) + "\n");
    return lib::errors::New(Tr("Abandoning backup job (Protected Item quota exceeded)"));
  }

  auto a = engine1::archiver::New(repo, concurrency);
  a->Fs = std::move(fset);
  a->Listings = std::move(listings);
  a->Warn = [](const std::string& path, const lib::fs::FileInfo*, const Error& err) {
    ErrOut(lib::fmt::Sprintf(Tr("Warning for %s: %s"), path, err.Text()) + "\n");
  };
  didActuallyTryToWriteThingsToTheVault = true;

  auto p = progress::NewArchiveProgress(*found, progress::TrackBackend(repo.Backend()));
  auto res = a->Snapshot(ctx, p.get(), target, parent, sourceRef, hasProtectionLimit ? protectionLimit : 0);
  if (res.err) return res.err;

  Out(control::Text(control::kSnapshotID, res.id.String()) + "\n");
  Out(lib::fmt::Sprintf(Tr("Backup job saved (%s)."), res.id.Str()) + "\n");

  const uint64_t efs = p->GetStatistics().EFSFiles;
  if (efs > 0) {
    std::string line = lib::fmt::Sprintf(Tr("This backup job contained %d unreadable file(s) using EFS encryption. "
                                            "The files were successfully backed up in their encrypted form."),
                                         efs) +
                       "\n";
    if (noEFSWarning) {
      Out(line);
    } else {
      ErrOut(line);
      ErrOut(Tr("EFS-encrypted files may be unusable once restored, unless you also backup the EFS encryption keys "
                "from this PC.") +
             "\n");
      ErrOut(Tr("To disable this warning, please ensure you have backed up the EFS encryption keys, and then enable "
                "the 'I confirm EFS keys are exported' option in the Protected Item settings.\n"));
    }
  }
  return {};
}

}  // namespace engine1_cmd::tasks::backup
