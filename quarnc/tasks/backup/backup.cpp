/*
 * Runs a backup job from command line to final status, and also the elevated half of a job when an
 * item type needs one. runBackupset settles the pair and hands runBackupset_internal to the job
 * runner; that function goes step by step, merging each step's completion into one cc that decides
 * whether later steps still run. An elevated step starts a second process, which enters through
 * EntryPoint_RunBackupInternal, builds its own engine environment and sends its completion back.
 * The order matters: the lock audit precedes the commands, and a vault is initialised and recorded
 * before the item's step writes to it.
 */
#include "quarnc/tasks/backup/backup.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "engine1_cmd/tasks/repair/lockauditresult/lockauditresult.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/json.h"
#include "quarnc/job/api.h"
#include "quarnc/job/controlstatements/controlstatements.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/job/runners.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/env.h"
#include "quarnc/tasks/profile/maintenance.h"
#include "quarnc/tasks/retention/retention.h"

namespace quarnc::tasks::backup {

using job::CommandCompletion;
using libquarn::Severity;
namespace cs = job::controlstatements;

namespace {

CommandCompletion Fresh() {
  CommandCompletion cc;
  cc.Sev = Severity::Info;
  return cc;
}

// Gives a pointer into the map, or null both when the map is absent and when the key is missing.
// The pointer is good only while that map lives unchanged, so a value needed for longer must be
// copied.
template <typename Map>
auto Find(const std::optional<Map>& m, const std::string& key) -> const typename Map::mapped_type* {
  if (!m) return nullptr;
  auto it = m->find(key);
  return it == m->end() ? nullptr : &it->second;
}

void Append(std::vector<std::string>& out, const std::optional<std::vector<std::string>>& list) {
  if (list) out.insert(out.end(), list->begin(), list->end());
}

// "2020-03-05T14:02:11+01:00" in the local zone.
std::string LocalRFC3339(int64_t unix) {
  std::time_t t = static_cast<std::time_t>(unix);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  // tm_gmtoff counts seconds east of UTC. The sign is taken off before dividing, so that hours and
  // minutes both come out positive: -12600 gives '-', 12600 / 3600 = 3 and 210 % 60 = 30, hence
  // "-03:30".
  long off = tm.tm_gmtoff;
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  return lib::fmt::Sprintf("%s%c%02d:%02d", std::string(buf), sign, int(off / 3600), int(off / 60 % 60));
}

// A cancellation seen between steps ends the job.
bool Cancelled(const lib::context::Context& ctx, CommandCompletion& cc, job::JobInProgress& jip) {
  if (!ctx.Done()) return false;
  // Marked before TaskError is called, because cc is then replaced by what TaskError makes of it.
  cc.WasCancelled = true;
  cc = jip.TaskError(cc, sz::Tr("Cancelled"));
  return true;
}

// The custom commands in order, with the progress from base to base + 5.
bool RunCommands(const lib::context::Context& ctx, job::JobInProgress& jip, CommandCompletion& cc,
                 const std::vector<std::string>& commands, int64_t base) {
  const int64_t n = static_cast<int64_t>(commands.size());
  for (int64_t i = 0; i < n; i++) {
    jip.LogInfo(sz::Tr("Running custom command..."));
    // A failing command does not stop the ones after it: its outcome is merged into cc and the
    // loop goes on.
    cc.Update(job::RunStreamCustomCommand(ctx, jip, commands[i]));
    // Integer steps that stay below base + 5: four commands from base 5 report 5, 6, 7 and 8, and
    // the caller sets the end value itself. An empty list never reaches the division.
    cs::SetLinearProgress(base + 5 * i / n);
    if (Cancelled(ctx, cc, jip)) return false;
  }
  return true;
}

// What the local lock check found. matchJob is filled only when conclusive is true, since
// LockAudit clears it otherwise.
struct auditOutcome {
  bool conclusive = false;
  std::string matchJob;  // set when a lock of another job holds the same pair
};

// Asks the engine which locks the vault holds and looks for one of the same item and vault. An
// engine that fails or prints something unreadable leaves the outcome inconclusive rather than
// failing the job, and the server is asked instead.
auditOutcome LockAudit(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                       job::JobInProgress& jip, process::Environment& env, const std::string& sourceID,
                       const std::string& destID) {
  auditOutcome out;
  auto proc = process::quarnprocess::New(&env, {"engine", "lockaudit"});
  auto res = proc.RunWait(ctx);
  if (res.Err) {
    if (!res.Stderr.empty()) jip.LogInfo(res.Stderr);
    jip.LogInfoF(sz::Tr("Failed to check for other running jobs locally (%s), deferring to server"), res.Err.Text());
    return out;
  }
  engine1_cmd::tasks::repair::lockauditresult::Result rec;
  if (lib::json::Unmarshal(res.Stdout, rec)) return out;
  // Expired locks are reported before the completeness check below, so the server hears of them
  // even from an audit that did not finish. A failed report is only logged.
  for (const auto& [id, lock] : rec.RemovedExpired) {
    if (lock.Job.JobID.empty()) continue;
    auto reply = job::DeclareJobIsExpired(args, jip.JobID(), lock.Job.JobID);
    // There are two ways to fail: the call itself, or a reply that carries an error. Both end up
    // in err.
    lib::Error err = reply ? reply->ToError() : reply.error();
    if (err) {
      jip.LogInfoF(sz::Tr("Another job <%s> is no longer running, but we failed to inform the server: %s"),
                   lock.Job.JobID, err.Text());
    }
  }
  if (!rec.CompletedOK) return out;
  out.conclusive = true;
  for (const auto& [id, lock] : rec.StillPresent) {
    if (lock.Job.SourceID.empty() || lock.Job.DestinationID.empty()) {
      // A lock that names no item or vault might belong to this very pair, so nothing firm can be
      // said any more. The loop still goes through the remaining locks.
      out.conclusive = false;
      continue;
    }
    if (lock.Job.SourceID == sourceID && lock.Job.DestinationID == destID) out.matchJob = lock.Job.JobID;
  }
  if (!out.conclusive) out.matchJob.clear();
  return out;
}

// Whether another job for the pair runs; logs the skip lines when one does.
bool AlreadyRunning(const config::CommandLineArguments& args, job::JobInProgress& jip, CommandCompletion& cc,
                    const auditOutcome& audit, const std::string& sourceID, const std::string& destID) {
  const std::string skip =
      sz::Tr("Another backup job is already running for this same Protected Item and Storage Vault, skipping...");
  if (audit.conclusive && !audit.matchJob.empty()) {
    jip.LogInfo(skip);
    jip.LogInfoF(sz::Tr("Job ID: %s"), "{" + audit.matchJob + "}");
    return true;
  }
  auto running = job::GetJobIsRunning(args, sourceID, destID, jip.JobID());
  if (running) {
    // The query succeeded but holds no job, so nothing else is running for the pair.
    if (!*running) return false;
    jip.LogInfo(skip);
    jip.LogInfoF(sz::Tr("The other job started at %s"), LocalRFC3339((*running)->StartTime));
    jip.LogInfoF(sz::Tr("Job ID: %s"), "{" + (*running)->GUID + "}");
    return true;
  }
  // Reached only when the fuller query failed. This one answers just yes or no, so no start time
  // or job ID can be logged.
  auto tested = job::TestJobIsRunning(args, sourceID, destID, jip.JobID());
  if (!tested) {
    jip.LogCC(lib::fmt::Sprintf(sz::Tr("Couldn't check if job is already running: %s"), tested.error().Text()),
              Severity::Warning, cc);
    // When neither query answers, the backup goes ahead with a warning instead of being skipped.
    return false;
  }
  if (*tested) jip.LogInfo(skip);
  return *tested;
}

}  // namespace


lib::Error EntryPoint_RunBackup(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  runBackupset(ctx, args);
  return nullptr;
}

// Everything here happens before the job exists, so a failure has no job log to go to: it is
// reported by the process itself, which then exits with code 1. The pair is resolved this early
// because RunTaskFunc needs it to create the job.
void runBackupset(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  // The job's item and vault: the invocation's, or those of the rule it names.
  std::string sourceID = args.SelectedSource, destID = args.SelectedDestination;
  if (!args.SelectedBackupRule.empty()) {
    auto prof = job::GetProfile(args);
    if (!prof) {
      sz::Fatalf(sz::Tr("Failed to retrieve profile (%s)."), prof.error().Text());
      return job::ExitProcess(1);
    }
    const auto* rule = Find((*prof)->BackupRules, args.SelectedBackupRule);
    if (!rule) {
      sz::Fatal("Invalid task selected.");
      return job::ExitProcess(1);
    }
    sourceID = rule->Source;
    destID = rule->Destination;
  }
  // Comes before RunTaskFunc, so that the engine environment is built from a profile whose vault
  // keys have been dealt with.
  if (lib::Error err = encryptAllUnencryptedKeys(args)) {
    std::fputs(lib::fmt::Sprintf(sz::Tr("Profile maintenance failure: %s"), err.Text()).c_str(), stderr);
    return job::ExitProcess(1);
  }
  job::RunTaskFunc(ctx, args, sourceID, destID, libquarn::JobClassification::Backup, runBackupset_internal);
}

// The job's sequence, with overall progress at 2, 5, 10, 15, 90, 95 and 100. Each early return
// hands back cc as merged so far and leaves out all later steps, the post-commands included.
CommandCompletion runBackupset_internal(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                        job::JobInProgress& jip) {
  CommandCompletion cc = Fresh();
  cs::ResetProgress(100);
  jip.LogInfo(sz::Tr("Looking up account settings..."));
  auto prof = job::GetProfile(args);
  if (!prof) return jip.TaskErrorF(cc, sz::Tr("Can't run backup: failed to retrieve profile (%s)."), prof.error().Text());
  job::ProfilePtr profile = *prof;
  cs::SetLinearProgress(2);

  // Null when the job names its item and vault directly; the selected pair and the invocation's
  // options then apply.
  const auto* rule = Find(profile->BackupRules, args.SelectedBackupRule);
  std::string sourceID = args.SelectedSource, destID = args.SelectedDestination;
  // A rule's job runs with the rule's options, the invocation's own are for a job of
  // an item and a vault named directly. A copy: the profile is read again below.
  const libquarn::BackupJobAdvancedOptions options =
      rule ? static_cast<const libquarn::BackupJobAdvancedOptions&>(*rule)
           : static_cast<const libquarn::BackupJobAdvancedOptions&>(args);
  if (rule) {
    sourceID = rule->Source;
    destID = rule->Destination;
  }

  const auto* source = Find(profile->Sources, sourceID);
  const auto* dest = Find(profile->Destinations, destID);
  if (!source && !dest) return jip.TaskError(cc, sz::Tr("Invalid Protected Item and Storage Vault selected."));
  if (!source) return jip.TaskError(cc, sz::Tr("Invalid Protected Item selected."));
  if (!dest) return jip.TaskError(cc, sz::Tr("Invalid Storage Vault selected."));
  // Copies: the profile is read again after the first use and the deep verification.
  const libquarn::SourceConfig item = *source;
  const libquarn::DestinationConfig vault = *dest;

  engineParams built = buildEngine1ParamsForBackup(args, options, jip, sourceID, destID, *profile);
  cc.Update(built.Result);
  if (built.Err) return jip.TaskError(cc, built.Err.Text());
  process::Environment repoEnv = std::move(built.Env);

  // The policy's skip mode counts only for a job started by a rule. A job of a directly named pair
  // goes by its own option alone.
  const bool skipRunning =
      rule ? (rule->SkipAlreadyRunning || profile->Policy.ModeScheduleSkipAlreadyRunning == 3) : options.SkipAlreadyRunning;
  // A vault without an initialisation time is not audited, nor is the skip check made for it. The
  // audit itself runs even when skipping is off, since it also tells the server about expired
  // jobs.
  if (vault.RepoInitTimestamp != 0) {
    auditOutcome audit = LockAudit(ctx, args, jip, repoEnv, sourceID, destID);
    if (skipRunning && AlreadyRunning(args, jip, cc, audit, sourceID, destID)) {
      // Leaves before any pre-command has run, so a skipped job has no setup that the
      // post-commands would have to undo.
      cc.WasSkipped = true;
      return cc;
    }
  }

  if (Cancelled(ctx, cc, jip)) return cc;
  cs::SetLinearProgress(5);
  // Both lists are copied now, from the profile as first read, so the later reads cannot change
  // which commands end the job. They nest: rule, item, vault before the backup, then vault, item,
  // rule after it.
  std::vector<std::string> pre, post;
  if (rule) Append(pre, rule->PreExec);
  Append(pre, item.PreExec);
  Append(pre, vault.PreExec);
  Append(post, vault.PostExec);
  Append(post, item.PostExec);
  if (rule) Append(post, rule->PostExec);
  if (!RunCommands(ctx, jip, cc, pre, 5)) return cc;
  cs::SetLinearProgress(10);

  if (vault.RepoInitTimestamp == 0) {
    jip.LogInfo(sz::Tr("Preparing Storage Vault for first use..."));
    CommandCompletion init =
        job::Message2_torvik_into(ctx, jip, sz::Tr("destination initializer"), repoEnv, {"engine", "init"});
    // The initialisation is judged by its own outcome: a vault that another device
    // initialised already is used as it is, and neither a warning of an earlier step
    // nor one of an initialisation that went through stands in the way of the first
    // use (the repository exists then, and must be recorded).
    if (init.InitPerformedAlready) {
      cc.InitPerformedAlready = true;
      cc.WasCancelled = cc.WasCancelled || init.WasCancelled;
      jip.LogInfo(sz::Tr("The Storage Vault was already initialized, continuing with backup..."));
    } else {
      cc.Update(init);
      if (init.Sev == Severity::Error) return jip.TaskError(cc, sz::Tr("Abandoning task."));
    }
    jip.LogInfo(sz::Tr("Persisting Storage Vault status..."));
    // Taken once, so that the initialisation time and both verification times below are equal.
    const int64_t now = libquarn::UnixNow(ctx.Clock());
    const std::string jobID = jip.JobID();
    // The change is made on the profile that MutateProfile passes in, not on the copy held here,
    // so the vault is looked up anew and may be gone by now.
    lib::Error err = job::MutateProfile(args, [&](libquarn::UserProfileConfig& p) -> lib::Error {
      if (!p.Destinations || !p.Destinations->contains(destID)) {
        return lib::errors::New(sz::Tr("Invalid Storage Vault selected."));
      }
      auto& d = p.Destinations->at(destID);
      d.RepoInitTimestamp = now;
      // A new vault counts as deeply verified by this job. The job ID stored here is what keeps
      // the test for an empty GUID further down from verifying a vault that was only just created.
      d.Statistics.LastSuccessfulDeepVerify_GUID = jobID;
      d.Statistics.LastSuccessfulDeepVerify_StartTime = now;
      d.Statistics.LastSuccessfulDeepVerify_EndTime = now;
      return nullptr;
    });
    if (err) return jip.TaskErrorF(cc, sz::Tr("Couldn't record that the Storage Vault has been initialized (%s)"), err.Text());
    // Read again so that the verification test below sees the values just stored. If this read
    // fails, the earlier profile stays in use.
    if (auto again = job::GetProfile(args)) profile = *again;
  }

  if (Cancelled(ctx, cc, jip)) return cc;
  cs::SetLinearProgress(15);
  cs::SetPartialProgressRange(15, 90);
  jip.LogInfo(sz::Tr("Starting backup..."));

  const PropertyMap props = item.EngineProps.value_or(PropertyMap{});
  auto type = dispatch(item.Engine, props);
  if (!type) return jip.TaskError(cc, type.error().Text());
  // The parameters carry the item's own properties and the options chosen above, while the
  // mandatory exclusions come from the account's policy, as an empty list when it sets none.
  backupParameters params{sourceID, destID, props, repoEnv,
                          profile->Policy.FileAndFolderMandatoryExclusions.value_or(
                              std::vector<libquarn::ExtraFileExclusion>{}),
                          options};
  // The elevated route ends in the same Exec, only called by the second process through
  // BackupElevatedCommonEntryPoint.
  cc.Update(type->ExecElevated ? backupElevatedOperation(ctx, args, jip, params) : type->Exec(ctx, args, jip, params));
  // Whatever the job's outcome, a snapshot it wrote must keep its data from clean-ups
  // that the vault's listing leaves in the dark.
  retention::RecordWritten(ctx, args, jip, destID, cc.SnapshotID, cc);

  // A step that already failed gets no second error line about missing files.
  if (cc.Stats.Files == 0 && cc.Sev != Severity::Error && !options.AllowZeroFilesSuccess) {
    jip.LogCC(sz::Tr("The backup job did not include any files."), Severity::Error, cc);
  }

  if (Cancelled(ctx, cc, jip)) return cc;
  cs::SetLinearProgress(90);

  // A backup step that gave up on a vault that stopped answering leaves the vault
  // alone for the rest of the job: each further step would wait out the same bound
  // again and say so again.
  if (cc.VaultSilent) {
    jip.LogInfo(sz::Tr("Skipping retention: the Storage Vault did not answer."));
  }
  // Looked up in the current profile and not in the vault copy, which still holds the values from
  // before a first use.
  const auto* current = Find(profile->Destinations, destID);
  if (!cc.VaultSilent && current && current->Statistics.LastSuccessfulDeepVerify_GUID.empty()) {
    cs::SetPartialProgressRange(90, 93);
    cc.Update(profile::TaskDeepVerify_Inner(ctx, args, jip, destID));
    if (auto again = job::GetProfile(args)) profile = *again;
  }

  // Tested again here because the deep verification just merged may itself have been cancelled or
  // found the vault silent.
  if (!cc.WasCancelled && !cc.VaultSilent) {
    // The snapshot just written is named to the clean-up: a store may not list it yet.
    std::vector<std::string> written;
    if (!cc.SnapshotID.empty()) written.push_back(cc.SnapshotID);
    cc.Update(retention::TaskApplyRetention_Inner(ctx, args, jip, destID, false, std::move(written)));
  }

  if (Cancelled(ctx, cc, jip)) return cc;
  cs::SetLinearProgress(95);
  if (!RunCommands(ctx, jip, cc, post, 95)) return cc;
  cs::SetLinearProgress(100);
  return cc;
}

// Builds the command line that EntryPoint_RunBackupInternal later reads. It announces the password
// with -PasswordOnStdin, so whoever starts the process must write the password to its standard
// input.
std::vector<std::string> elevatedArguments(const config::Session& session, std::string_view forwardedExtraData,
                                           const libquarn::BackupJobAdvancedOptions& options, std::string_view jobID,
                                           std::string_view sourceID, std::string_view destinationID) {
  std::vector<std::string> out = {"cmd",     "-Action",          "run-backup-internal", "-Username",
                                  session.Username, "-PasswordOnStdin", "-Server",      session.ServerURL,
                                  "-Source", std::string(sourceID), "-Destination", std::string(destinationID),
                                  "-Job",    std::string(jobID),    "-Elevate"};
  if (!forwardedExtraData.empty()) {
    out.push_back("-ExtraData");
    out.push_back(std::string(forwardedExtraData));
  }
  // The options travel as flags and are parsed back into the second process's own arguments, which
  // it then uses as its options. An option that ToFlags left out would be lost on the way.
  for (auto& f : options.ToFlags()) out.push_back(std::move(f));
  return out;
}

CommandCompletion backupElevatedOperation(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                          job::JobInProgress& jip, const backupParameters& p) {
  cs::StreamingProgress();
  // Stays empty on purpose of the split: p.RepoEnv is not passed on, and the second process builds
  // its engine environment from the profile.
  process::Environment env;
  auto proc = job::StreamModeProcess(env, elevatedArguments(args, args.ForwardedExtraData, p.Options, jip.JobID(), p.SourceID, p.DestinationID),
                                     args.Password + "\n");
  CommandCompletion cc = Fresh();
  cc.Update(job::RunNoStreamButCatch(ctx, proc, jip, "elevator"));
  return cc;
}

// The elevated process's share of the job: only the item type's step. Locks, custom commands,
// first use, verification and retention stay with the process that started it.
CommandCompletion BackupElevatedCommonEntryPoint(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                                 job::JobInProgress& jip, std::string_view sourceID,
                                                 std::string_view destinationID) {
  CommandCompletion cc = Fresh();
  auto prof = job::GetProfile(args);
  if (!prof) return jip.TaskErrorF(cc, sz::Tr("Couldn't look up account properties (%s)"), prof.error().Text());
  const auto& profile = **prof;
  // The elevated step's options are its own command line's, which the job wrote.
  engineParams built = buildEngine1ParamsForBackup(args, args, jip, sourceID, destinationID, profile);
  cc.Update(built.Result);
  if (built.Err) return jip.TaskError(cc, built.Err.Text());
  // Find cannot give null here, because buildEngine1ParamsForBackup has already returned an error
  // for an item the profile lacks.
  const auto& item = *Find(profile.Sources, std::string(sourceID));
  const PropertyMap props = item.EngineProps.value_or(PropertyMap{});
  auto type = dispatch(item.Engine, props);
  if (!type) return jip.TaskError(cc, type.error().Text());
  // Only a type that the job side would elevate is accepted, so this command cannot run an
  // ordinary item type with raised rights.
  if (!type->ExecElevated) {
    return jip.TaskErrorF(cc, sz::Tr("Unexpected elevation for Protected Item type '%s'"), item.Engine);
  }
  backupParameters params{std::string(sourceID), std::string(destinationID), props, std::move(built.Env),
                          profile.Policy.FileAndFolderMandatoryExclusions.value_or(
                              std::vector<libquarn::ExtraFileExclusion>{}),
                          args};
  cc.Update(type->Exec(ctx, args, jip, params));
  return cc;
}

lib::Error EntryPoint_RunBackupInternal(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  job::JobToJobInProgress(ctx, args, args.SelectedJob, [&](const lib::context::Context& c, job::JobInProgress& jip) {
    CommandCompletion cc = BackupElevatedCommonEntryPoint(c, args, jip, args.SelectedSource, args.SelectedDestination);
    // Hands the result to the starting process, which merges it into the job's own completion.
    cs::CommandCompletion(cc);
  });
  return nullptr;
}

}  // namespace quarnc::tasks::backup
