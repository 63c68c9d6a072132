/*
 * Takes Windows shadow copies through the shadowkit library and backs up files from them.
 * NewVSSSnapshotAttempt drives one library handle through a fixed order of calls, and the retry
 * wrapper repeats it until it succeeds, fails permanently or runs out of attempts. Library
 * messages are drained into the log between steps, and their text can mark a failure as permanent.
 * runWithVSS takes one copy per volume of a path list, while runBackupset_vssTargetAffectedFiles
 * takes one copy for chosen writers and hands rewritten paths to the files backup. Whoever
 * receives a successful attempt must free its handle.
 */
#include "quarnc/tasks/backup/vss.h"

#include <cstdio>

#include "engine1/filter/rewrite/rewrite.h"
#include "lib/cpupriority/cpupriority.h"
#include "lib/fs/fs.h"
#include "lib/ntapi/detectfilesystem/detectfilesystem.h"
#include "lib/retry/retry.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/file.h"

namespace quarnc::tasks::backup {

namespace errors = lib::errors;
namespace sk = quarnc::shadowkit;
using libquarn::Severity;

// The returned function holds a reference to jip, so it must not be called after jip is gone.
VssLog JobLog(job::JobInProgress& jip) {
  return [&jip](std::string_view m, Severity s) { jip.Log(m, s); };
}

std::string vssSnapshotTarget::Describe() const {
  if (Volumes.empty()) return "VSS snapshot";
  std::string joined;
  for (const auto& v : Volumes) joined += (joined.empty() ? "" : " ") + v;
  return lib::fmt::Sprintf("VSS snapshot on volume [%s]", joined);
}

lib::Result<int64_t> stringToIncrementalMode(std::string_view text) {
  static constexpr const char* kModes[] = {"FULL", "INCREMENTAL", "DIFFERENTIAL", "LOG", "COPY", "OTHER"};
  // The result is the position in kModes plus one, so the order of the array is the mapping: "LOG"
  // at index 3 gives 4. The comparison is case-sensitive, and "full" is an error.
  for (int64_t i = 0; i < 6; ++i)
    if (text == kModes[i]) return i + 1;
  return lib::Fail(errors::Errorf("Unknown backup mode '%s'", std::string(text)));
}

lib::Result<int64_t> stringToCType(std::string_view text) {
  if (text == "VSS_CT_DATABASE") return 1;
  if (text == "VSS_CT_FILEGROUP") return 2;
  return lib::Fail(errors::Errorf("Unknown CType '%s'", std::string(text)));
}

// The set folds paths on the same volume into one entry, so runWithVSS takes a single shadow copy
// for them.
std::set<std::string> findLocalVolumesIn(const std::vector<std::string>& paths) {
  std::set<std::string> out;
  for (const auto& p : paths)
    if (auto v = lib::fs::GetVolumeMountPointFor(p)) out.insert(*v);
  return out;
}

lib::Error vssSnapshotAttempt::PumpVSSMessagesToJob(const VssLog& log) {
  if (!ss) {
    log(sz::Tr("VSS snapshot not present"), Severity::Info);
    return errors::New("VSS snapshot not present");
  }
  // One pattern that makes a failure permanent: text must occur in the message and, where
  // alongWith is set, that must occur too. A match with unsupported also sets
  // unsupportedVolumeType.
  struct Permanent {
    const char* text;
    const char* alongWith;
    bool unsupported;
  };
  // Matched as case-sensitive substrings. "80070005" has no 0x, so it matches with or without that
  // prefix. "0x80042308" counts only beside AddToSnapshotSet; the same code reported by another
  // call leaves the failure open to a retry.
  static constexpr Permanent kPermanent[] = {
      {"80070005", nullptr, false},   {"0x8004230d", nullptr, false},
      {"0x8004230e", nullptr, true},  {"0x800423f4", nullptr, false},
      {"0x8004231f", nullptr, false}, {"0x80042308", "IVssBackupComponents::AddToSnapshotSet", false},
      {"0x8004230c", nullptr, false}, {"{ERR_NO_COMPONENT}", nullptr, false},
      {"{ERR_BAD_GUID}", nullptr, false},
  };
  for (;;) {
    auto m = ss->GetNextMessage_Untranslated();
    if (!m) {
      log(m.error().Text(), Severity::Info);
      return m.error();
    }
    // An empty message means the queue is drained, which is the normal way out of the loop.
    if (m->empty()) return nullptr;
    // The raw text is tested because the patterns include placeholders such as {ERR_BAD_GUID},
    // which translation replaces. There is no break, so a message with several codes can set both
    // flags. The flags are only raised here, so they add up over the pumps of one attempt.
    for (const auto& p : kPermanent) {
      if (m->find(p.text) == std::string::npos) continue;
      if (p.alongWith && m->find(p.alongWith) == std::string::npos) continue;
      failureIsPermanent = true;
      if (p.unsupported) unsupportedVolumeType = true;
    }
    log(sk::TranslateErrorMessage(*m), Severity::Info);
  }
}

// Calls the library in the order volumes, mode, writers, PerformA, volumes of the writers' files,
// PerformB, mount paths. After a failure the record has neither handle nor mount paths; after a
// success it has both, and the caller takes over the release.
vssSnapshotAttempt NewVSSSnapshotAttempt(const lib::context::Context& ctx, const VssLog& log,
                                         const vssSnapshotTarget& target) {
  vssSnapshotAttempt a;
  auto info = [&](const std::string& line) { log(line, Severity::Info); };

  // Writers are checked before a handle is made, so a missing writer costs no snapshot work and
  // ends the retries at once.
  if (!target.WriterComponents.empty()) {
    sk::VSSWriterList writers;
    if (auto listed = sk::ListVSSWriters(ctx)) {
      writers = std::move(*listed);
    } else {
      info(lib::fmt::Sprintf("VSS::ListVSSWriters: %s", listed.error().Text()));
    }
    for (const auto& [key, components] : target.WriterComponents) {
      auto guid = sk::ParseGUID(key);
      if (!guid) {
        info(lib::fmt::Sprintf("'%s' is not a valid VSS Writer GUID", key));
        continue;
      }
      if (writers.ContainsWriter(*guid)) continue;
      info(lib::fmt::Sprintf("VSS::ContainsWriter: %s not found on this PC", sk::FormatWellKnownVSSWriter(*guid)));
      if (*guid == sk::HyperVWriter()) info("The Hyper-V VSS Writer is only available on Windows Server.");
      a.failureIsPermanent = true;
      return a;
    }
  }

  // The whole process works at low priority while the shadow copy is taken.
  lib::cpupriority::SetPriority(lib::cpupriority::kLow).Ignore();
  // The destructor restores the priority on each return path below. It sets kNormal, not the
  // priority that was in force before.
  struct RestorePriority {
    ~RestorePriority() { lib::cpupriority::SetPriority(lib::cpupriority::kNormal).Ignore(); }
  } restore;

  sk::ShadowkitDLL& dll = sk::Handle();
  auto made = dll.NewSnapshot();
  if (!made) {
    info(lib::fmt::Sprintf("VSS::NewSnapshot: %s", made.error().Text()));
    a.failureIsPermanent = true;
    return a;
  }
  a.ss = std::move(*made);
  info(sz::Tr("Taking filesystem snapshot..."));
  std::fflush(stdout);

  // Runs after a library call and before its error is looked at, so the library's own messages
  // precede the failure line in the log and the permanent flag is set by the time the attempt is
  // returned.
  auto pump = [&] { a.PumpVSSMessagesToJob(log).Ignore(); };
  // Free must run before reset drops the handle. Clearing the mount paths keeps Succeeded() false,
  // while the flags raised by earlier messages survive in the returned copy.
  auto release = [&] {
    a.ss->Free(0).Ignore();
    a.ss.reset();
    a.vssSnapshotMountPaths.clear();
    return a;
  };
  auto failed = [&](const char* step, const lib::Error& err) {
    info(lib::fmt::Sprintf("VSS::%s: %s", std::string(step), err.Text()));
    return release();
  };

  for (const auto& v : target.Volumes) {
    auto err = a.ss->AddVolumePath(v);
    pump();
    if (err) return failed("AddVolumePath", err);
  }
  if (target.UseCustomIncrementalMode) {
    auto err = a.ss->SetIncrementalMode(target.IncrementalMode);
    pump();
    if (err) return failed("SetIncrementalMode", err);
  }
  for (const auto& [key, components] : target.WriterComponents) {
    auto guid = sk::ParseGUID(key);
    if (!guid) return failed("AddWriter", guid.error());
    auto err = a.ss->AddWriter(*guid);
    pump();
    if (err) return failed("AddWriter", err);
    // An empty list adds nothing after AddWriter. Type uses the values of stringToCType; a 3, for
    // example, fails with "Unexpected VSS_CT constant value 3" without a library call.
    for (const auto& c : components) {
      lib::Error cerr;
      if (c.Type == 1) {
        cerr = a.ss->AddWriterDatabaseComponent(*guid, c.Path, c.Name, c.FallbackPath);
        pump();
      } else if (c.Type == 2) {
        cerr = a.ss->AddWriterFilegroupComponent(*guid, c.Path, c.Name, c.FallbackPath);
        pump();
      } else {
        cerr = errors::Errorf("Unexpected VSS_CT constant value %d", c.Type);
      }
      if (cerr) return failed("AddWriterComponent", cerr);
    }
  }
  {
    // The work is split into PerformA and PerformB so that volumes known only from the writers'
    // files can be added between the two.
    auto err = a.ss->PerformA();
    pump();
    if (err) return failed("Perform", err);
  }
  if (target.AutoAddVolumesForAffectedFiles) {
    auto err = a.ss->LoadWriterFileInfo();
    pump();
    if (err) return failed("LoadWriterFileInfo", err);
    auto files = a.ss->GetAllWriterFileInfo();
    pump();
    if (!files) return failed("GetAllWriterFileInfo", files.error());
    // A file without a mount point is skipped and is not an error. AddVolumePath is called for
    // each remaining file, so files that share a volume name it repeatedly.
    for (const auto& f : *files) {
      auto vol = lib::fs::GetVolumeMountPointFor(f);
      if (!vol) continue;
      auto verr = a.ss->AddVolumePath(*vol);
      pump();
      if (verr) return failed("AddVolumePath", verr);
    }
  }
  // Reached, for example, when the target lists no volumes and its writers name no files. It is
  // permanent because a retry would start from the same target.
  if (a.ss->TotalAddedVolumes() == 0) {
    info("No volumes marked for inclusion in VSS snapshot");
    a.failureIsPermanent = true;
    return release();
  }
  {
    auto err = a.ss->PerformB();
    pump();
    if (err) return failed("Perform", err);
  }
  auto mounts = a.ss->GetAllMessagesFor(&sk::VSSSnapshotHandle::GetNextMountPath);
  pump();
  if (!mounts) return failed("GetMountPath", mounts.error());
  // Callers pair each added volume with the mount path at its position: a shorter list
  // would read one volume's files from another's copy, or from nowhere.
  if (mounts->size() < a.ss->TotalAddedVolumes())
    return failed("GetMountPath", errors::Errorf("the library reported %d mount paths for %d volumes",
                                                 mounts->size(), a.ss->TotalAddedVolumes()));
  // Filling this list is what makes Succeeded() true. The handle stays open, because the mount
  // paths lead into a shadow copy that Free gives up.
  a.vssSnapshotMountPaths = std::move(*mounts);
  return a;
}

// Only a successful attempt sets got, so cancellation, a permanent failure and five transient
// failures all come back as an empty optional.
std::optional<vssSnapshotAttempt> NewVSSSnapshotAttemptWithRetry(const lib::context::Context& ctx,
                                                                 const VssLog& log,
                                                                 const vssSnapshotTarget& target) {
  std::optional<vssSnapshotAttempt> got;
  int number = 0;
  const lib::Error notYet = errors::New("VSS snapshot failed");
  lib::retry::IncreasingDelayRetryer retryer(kVSSAttempts, std::chrono::seconds(45));
  retryer
      .Perform(ctx,
               [&](const lib::context::Context& actx) -> lib::retry::Outcome {
                 ++number;
                 vssSnapshotAttempt a = NewVSSSnapshotAttempt(actx, log, target);
                 if (a.Succeeded()) {
                   got = std::move(a);
                   return {};
                 }
                 if (a.failureIsPermanent) {
                   log(lib::fmt::Sprintf(sz::Tr("Failed to perform %s"), target.Describe()), Severity::Info);
                   // Only the target's own volumes are probed. A target that lists none and relies
                   // on AutoAddVolumesForAffectedFiles gets no filesystem line.
                   if (a.unsupportedVolumeType) {
                     for (const auto& v : target.Volumes) {
                       std::string root = v;
                       // The probe is given a root with a trailing separator: "D:" becomes "D:/",
                       // while "D:\" and "/srv/" stay as they are.
                       if (root.empty() || (root.back() != '/' && root.back() != '\\')) root += '/';
                       auto fsname = lib::ntapi::detectfilesystem::DetectFilesystem(root);
                       if (fsname && !fsname->empty() && *fsname != "NTFS")
                         log(lib::fmt::Sprintf(sz::Tr("Cannot take VSS snapshot of '%s' filesystem (expected NTFS)"),
                                               *fsname),
                             Severity::Info);
                     }
                   }
                   return {notYet, false};
                 }
                 // The retryer would still wait after the last attempt, and the line
                 // would promise a retry that never comes.
                 if (number >= kVSSAttempts) {
                   log(lib::fmt::Sprintf(sz::Tr("Failed to perform %s"), target.Describe()), Severity::Info);
                   return {notYet, false};
                 }
                 log(lib::fmt::Sprintf(sz::Tr("Failed to perform %s, retrying soon [%d / %d]..."), target.Describe(),
                                       number, kVSSAttempts),
                     Severity::Info);
                 // True asks the retryer for another attempt; the permanent and the final case
                 // above pass false to stop it.
                 return {notYet, true};
               })
      .Ignore();
  return got;
}

// Volumes are handled independently: one that fails is reported to the callback, and the others
// still get their copies. The copies are all held until the callback returns, since it reads
// through them.
void runWithVSS(const lib::context::Context& ctx, const VssLog& log, const std::vector<std::string>& paths,
                const runWithVSSCallback& callback) {
  engine1::filter::rewrite::RewriteRootPathSet rewrites;
  std::vector<std::string> unsnapshotted;
  std::vector<vssSnapshotAttempt> kept;
  for (const auto& volume : findLocalVolumesIn(paths)) {
    vssSnapshotTarget target;
    target.Volumes = {volume};
    auto a = NewVSSSnapshotAttemptWithRetry(ctx, log, target);
    if (!a) {
      unsnapshotted.push_back(volume);
      continue;
    }
    // The target names one volume and a successful attempt has at least one mount path, so front()
    // is that volume's copy.
    rewrites.Purport(volume, a->vssSnapshotMountPaths.front());
    kept.push_back(std::move(*a));
  }
  std::vector<std::string> rewritten;
  rewritten.reserve(paths.size());
  // A path on a volume without a copy has no rewrite and passes through unchanged, so the callback
  // gets the live path.
  for (const auto& p : paths) rewritten.push_back(rewrites.Apply(p));
  callback(unsnapshotted, rewritten);
  // Free gets 1 here whatever happened in the callback, which returns nothing to judge by; failed
  // attempts pass 0. The pump follows Free so that messages still waiting reach the log.
  for (auto& a : kept) {
    a.ss->Free(1).Ignore();
    a.PumpVSSMessagesToJob(log).Ignore();
  }
}

fileTypeEngineProps writerFilesProps(const std::vector<std::string>& addedVolumes,
                                     const std::vector<std::string>& mountPaths,
                                     const std::vector<std::string>& files, const std::vector<std::string>& excluded,
                                     const std::vector<std::string>& extraExclusions) {
  // Paths move from each added volume into its shadow copy; the engine is told the
  // other way round, so that it records the files under the paths the writer named.
  engine1::filter::rewrite::RewriteRootPathSet into, back;
  // Pairs by position and stops at the shorter list. With "/home/" second and mounted at
  // "/snap/2", "/home/x/log.ldf" is read as "/snap/2/x/log.ldf" and recorded under its own path
  // again. A file on no listed volume keeps its path.
  for (size_t i = 0; i < addedVolumes.size() && i < mountPaths.size(); ++i) {
    into.Purport(addedVolumes[i], mountPaths[i]);
    back.Purport(mountPaths[i], addedVolumes[i]);
  }
  fileTypeEngineProps props;
  for (const auto& f : files) props.include.push_back(into.Apply(f));
  for (const auto& e : excluded) props.exclude.push_back(into.Apply(e));
  for (const auto& e : extraExclusions) props.exclude.push_back(into.Apply(e));
  props.rewrites = back;
  props.rescanUnchanged = true;
  return props;
}

job::CommandCompletion runBackupset_vssTargetAffectedFiles(const lib::context::Context& ctx,
                                                           const config::CommandLineArguments&, job::JobInProgress& jip,
                                                           const std::string& sourceID,
                                                           const process::Environment& env,
                                                           vssSnapshotTarget target,
                                                           const std::vector<std::string>& extraExclusions) {
  job::CommandCompletion cc;
  cc.Sev = Severity::Info;
  VssLog log = JobLog(jip);
  // Volumes set by the caller are dropped, so the copy covers only those that hold the writers'
  // files.
  target.Volumes.clear();
  target.AutoAddVolumesForAffectedFiles = true;
  auto a = NewVSSSnapshotAttemptWithRetry(ctx, log, target);
  if (!a) return jip.TaskError(cc, sz::Tr("Failed to communicate with selected VSS writer."));

  // Frees the shadow copy on each return after this point, with 1 only if cc is still Info; a
  // warning or an error passes 0. It is declared after a, cc and log, so it is destroyed before
  // the things it refers to.
  struct Release {
    vssSnapshotAttempt& a;
    job::CommandCompletion& cc;
    const VssLog& log;
    ~Release() {
      a.ss->Free(cc.Sev == Severity::Info ? 1 : 0).Ignore();
      a.PumpVSSMessagesToJob(log).Ignore();
    }
  } release{*a, cc, log};

  auto pump = [&] { a->PumpVSSMessagesToJob(log).Ignore(); };
  // The attempt read this list before PerformB to find the volumes; it is loaded again here, after
  // the shadow copy was made.
  auto err = a->ss->LoadWriterFileInfo();
  pump();
  if (err) {
    // The result goes into cc before the return because the destructor of release reads cc.Sev to
    // choose how to free.
    cc = jip.TaskError(cc, err.Text());
    return cc;
  }
  auto files = a->ss->GetAllWriterFileInfo();
  pump();
  if (!files) {
    cc = jip.TaskError(cc, files.error().Text());
    return cc;
  }
  if (files->empty()) {
    jip.LogCC(sz::Tr("No affected files to back up."), Severity::Warning, cc);
    return cc;
  }
  auto excluded = a->ss->GetAllWriterExcludedFileInfo();
  pump();
  if (!excluded) {
    cc = jip.TaskError(cc, excluded.error().Text());
    return cc;
  }
  fileTypeEngineProps props =
      writerFilesProps(a->ss->AddedVolumes(), a->vssSnapshotMountPaths, *files, *excluded, extraExclusions);
  // Folded into cc while release is still alive, so the outcome of the files backup also decides
  // how the copy is freed, and the copy exists until that backup has returned.
  cc.Update(runBackupset_fileType_exec(ctx, jip, sourceID, env, props));
  return cc;
}

}  // namespace quarnc::tasks::backup
