// Files mode of the backup verb.

#include "engine1/archiver/archiver.h"
#include "engine1/archiver/files.h"
#include "engine1/filter/rewrite/rewrite.h"
#include "engine1_cmd/progress/progress.h"
#include "engine1_cmd/tasks/backup/backup.h"
#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/format/format.h"
#include "lib/fs/fs.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::backup {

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
    paths.push_back(lib::fs::Clean(lib::fs::Abs(*d)));
  }
  for (const auto& path : paths) {
    auto st = lib::fs::Lstat(path);
    if (!st && lib::fs::IsNotExist(st.error())) {
      ErrOut(lib::fmt::Sprintf("Missing: '%s'\n", path));
      continue;
    }
    fb->target.push_back(path);
  }
  if (fb->target.empty()) return Fail(lib::errors::New(Tr("Couldn't find any of the selected directories/files")));
  return fb;
}

Error fileBackup::Exec(const Context& ctx, engine1::repository::Repository& repo, const std::string& sourceRef,
                       const std::optional<engine1::ID>& parent, int concurrency, bool hasProtectionLimit,
                       uint64_t protectionLimit) {
  if (userExclusions == 0) {
    Out(lib::fmt::Sprintf(Tr("Scanning %d path(s)..."), target.size()) + "\n");
  } else {
    Out(lib::fmt::Sprintf(Tr("Scanning %d path(s), excluding %d path(s)..."), target.size(), userExclusions) + "\n");
  }
  auto scanProgress = progress::NewScanProgress();
  auto found = engine1::archiver::Scan(ctx, target, fset, scanProgress.get());
  if (!found) return found.error();
  if (Error e = ctx.Err()) return e;
  if (hasProtectionLimit && protectionLimit < found->Bytes) {
    ErrOut(lib::fmt::Sprintf(
               Tr("Found %s to back up - backup would exceed Protected Item quota limit (%s remaining)."),
               lib::format::Bytes(found->Bytes), lib::format::Bytes(protectionLimit)) +
           "\n");
    Out("CONTROL QUOTAFAIL\n");
    return lib::errors::New(Tr("Abandoning backup job (Protected Item quota exceeded)"));
  }

  auto a = engine1::archiver::New(repo, concurrency);
  a->Fs = std::move(fset);
  a->Warn = [](const std::string& path, const lib::fs::FileInfo*, const Error& err) {
    ErrOut(lib::fmt::Sprintf(Tr("Warning for %s: %s"), path, err.Text()) + "\n");
  };
  didActuallyTryToWriteThingsToTheVault = true;

  auto p = progress::NewArchiveProgress(*found, progress::TrackBackend(repo.Backend()));
  auto res = a->Snapshot(ctx, p.get(), target, parent, sourceRef, hasProtectionLimit ? protectionLimit : 0);
  if (res.err) return res.err;

  Out(lib::fmt::Sprintf("CONTROL SNAPSHOTID %s\n", res.id.String()));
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
