#include "quarnc/tasks/restore/restore.h"

#include <unistd.h>

#include <cctype>

#include "lib/fmt/sprintf.h"
#include "lib/json/time.h"
#include "libquarn/jobs.h"
#include "libquarn/snapshotdate.h"
#include "quarnc/job/controlstatements/controlstatements.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/job/runners.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/snapshots/snapshots.h"

namespace quarnc::tasks::restore {

namespace cs = job::controlstatements;
using job::CommandCompletion;
using libquarn::Severity;
using sz::Tr;

std::optional<std::string> LatestSnapshotOf(const libquarn::Engine1SnapshotList& list, std::string_view sourceID,
                                            int64_t nowUnix,
                                            const std::function<void(const std::string& id)>& unreadable,
                                            const std::function<void(const std::string& id)>& ahead) {
  std::optional<std::string> best;
  // Only times after the epoch count: a zero or missing time says nothing about age.
  lib::json::Time bestTime = lib::json::Time::FromUnix(0);
  for (const auto& [id, snap] : list) {
    if (snap.SourceRef != sourceID) continue;
    auto t = lib::json::Time::ParseRFC3339(snap.Time);
    if (!t) {
      if (unreadable) unreadable(id);
      continue;
    }
    if (libquarn::DatedAhead(*t, nowUnix)) {
      if (ahead) ahead(id);
      continue;
    }
    if (bestTime.Before(*t)) {
      bestTime = *t;
      best = id;
    }
  }
  return best;
}

std::vector<std::string> EngineArgs(const config::CommandLineArguments& args, const std::vector<std::string>& paths,
                                    std::string_view snapshot) {
  std::vector<std::string> out{"engine", "restore"};
  for (std::string& f : static_cast<const libquarn::RestoreJobAdvancedOptions&>(args).ToFlags()) out.push_back(f);
  // The engine trusts the counts as the whole restore's totals: all three or none.
  if (args.KnownFileCount != -1 && args.KnownDirCount != -1 && args.KnownByteCount != -1) {
    out.insert(out.end(), {"--file-count", std::to_string(args.KnownFileCount), "--dir-count",
                           std::to_string(args.KnownDirCount), "--byte-count", std::to_string(args.KnownByteCount)});
  }
  for (const std::string& p : paths) out.insert(out.end(), {"--include", p});
  out.insert(out.end(), {"--", std::string(snapshot)});
  return out;
}

std::optional<uint64_t> ItemErrorCount(std::string_view line) {
  const std::string format = Tr("Encountered %d error(s).");
  const size_t at = format.find("%d");
  if (at == std::string::npos) return std::nullopt;
  const std::string_view before = std::string_view(format).substr(0, at);
  const std::string_view after = std::string_view(format).substr(at + 2);
  // The line may carry a prefix of its own (a fatal error's "ERROR: ").
  for (size_t from = line.find(before); from != std::string_view::npos; from = line.find(before, from + 1)) {
    std::string_view rest = line.substr(from + before.size());
    size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) digits++;
    if (digits > 0 && digits <= 18 && rest.substr(digits).starts_with(after)) {
      return std::stoull(std::string(rest.substr(0, digits)));
    }
  }
  return std::nullopt;
}

namespace {

// The engine's restore for this job. An engine that ends in failure leaves a restore
// that is not whole (its storage went away, its walk was cut off): an error, with the
// count of files it could not restore. Items that failed in a restore that ran to its
// end make the job a warning while files were restored, an error when none were.
CommandCompletion RunEngine(const lib::context::Context& ctx, job::JobInProgress& jip,
                            process::Environment env, const std::vector<std::string>& engineArgs) {
  std::optional<uint64_t> itemErrors;
  job::ChildFailureJudge judge;
  judge.OnStderr = [&](const std::string& line) {
    if (auto n = ItemErrorCount(line)) itemErrors = *n;
  };
  bool failed = false;
  judge.ExitSeverity = [&](const lib::Error&, const CommandCompletion&) {
    failed = true;
    return Severity::Error;
  };
  CommandCompletion ecc =
      job::Message2_torvik_into_judged(ctx, jip, Tr("restore engine"), std::move(env), engineArgs, judge);
  if (failed && itemErrors) {
    jip.LogCC(lib::fmt::Sprintf(Tr("%d file(s) were not restored."), *itemErrors),
              Severity::Error, ecc);
  } else if (itemErrors && ecc.Sev != Severity::Error) {
    if (ecc.Stats.Files > 0) {
      ecc.Sev = Severity::Warning;
    } else {
      jip.LogCC(Tr("No files were restored!"), Severity::Error, ecc);
    }
  }
  return ecc;
}

}  // namespace

CommandCompletion runRestoreFrom(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                 job::JobInProgress& jip, int fd) {
  CommandCompletion cc;
  cc.Sev = Severity::Info;
  cs::ResetProgress(100);
  jip.LogInfo(Tr("Looking up account settings..."));
  auto prof = job::GetProfile(args);
  if (!prof) return jip.TaskErrorF(cc, Tr("Can't restore: failed to retrieve profile (%s)"), prof.error().Text());
  const libquarn::DestinationConfig* vault = (*prof)->FindDestination(args.SelectedDestination);
  if (!vault) return jip.TaskError(cc, Tr("Can't restore: An invalid Storage Vault was selected."));
  auto env = process::quarnprocess::BuildEngine1Params(args, *vault, jip.JobID());
  if (!env) return jip.TaskError(cc, env.error().Text());
  // The engine would take any other folder from its working folder, which is this
  // program's installation folder.
  if (args.Type == libquarn::RestoreTypeFolder && !args.DestPath.starts_with('/'))
    return jip.TaskError(cc, Tr("The restore destination must be a full path."));

  // The paths are taken in full before any engine starts, the snapshot listing
  // included: a request that cannot be carried out as asked leaves the vault alone.
  std::vector<std::string> paths;
  if (!args.RestoreAll) {
    auto lines = stdio::ReadInputLines(fd);
    if (!lines) return jip.TaskError(cc, lines.error().Text());
    if (lines->empty()) return jip.TaskError(cc, Tr("No paths selected for restore"));
    // A carriage return left in a line is part of a name that a writer should have
    // refused: the line does not say which file was meant.
    if (auto refused = stdio::RefuseRestorePaths(*lines)) return jip.TaskError(cc, *refused);
    paths = std::move(*lines);
  }

  cs::SetLinearProgress(5);
  std::string snapshot = args.SelectedSnapshot;
  if (!snapshot.empty()) {
    cs::SetPartialProgressRange(5, 100);
  } else {
    if (args.SelectedSource.empty()) return jip.TaskError(cc, Tr("Invalid request"));
    jip.LogInfo(Tr("Finding latest snapshot to restore..."));
    auto list = snapshots::FindAllSnapshots(ctx, args, args.SelectedDestination);
    if (!list) return jip.TaskError(cc, list.error().Text());
    auto latest = LatestSnapshotOf(
        *list, args.SelectedSource, libquarn::UnixNow(ctx.Clock()),
        [&](const std::string& id) { jip.LogInfo(lib::fmt::Sprintf("Couldn't parse timestamp for snapshot %s", id)); },
        [&](const std::string& id) {
          jip.LogCC(lib::fmt::Sprintf(Tr("Snapshot %s is dated later than this computer's clock and was passed over "
                                         "as the latest; restore it by its ID if it is the one wanted."),
                                      id),
                    Severity::Warning, cc);
        });
    if (!latest) return jip.TaskError(cc, Tr("No backup snapshots found matching the selected filter"));
    snapshot = *latest;
    cs::SetLinearProgress(10);
    cs::SetPartialProgressRange(10, 100);
  }

  jip.LogInfo(Tr("Starting restore..."));
  cc.Update(RunEngine(ctx, jip, std::move(*env), EngineArgs(args, paths, snapshot)));
  cs::SetLinearProgress(100);
  return cc;
}

CommandCompletion runRestore_internal(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                      job::JobInProgress& jip) {
  return runRestoreFrom(ctx, args, jip, STDIN_FILENO);
}

lib::Error RunRestoreTask(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  // A request that names no folder to restore into still ends its job with the reason,
  // for the server; whoever started it learns it from the exit code as well.
  const bool unplaced = args.Type == libquarn::RestoreTypeFolder && !args.DestPath.starts_with('/');
  job::RunTaskFunc(ctx, args, args.SelectedSource, args.SelectedDestination, libquarn::JobClassification::Restore,
                   runRestore_internal);
  if (unplaced) return lib::errors::New(Tr("The restore destination must be a full path."));
  return nullptr;
}

}  // namespace quarnc::tasks::restore
