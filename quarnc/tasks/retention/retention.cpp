/*
 * Decides whether a vault gets cleaned and how strictly, then hands the work to a child engine
 * process through RunCleanup, where both kinds of removal meet. A retention pass turns the vault's
 * statistics into thresholds with SettingsFor, has the ranges pick removable snapshots from the
 * listing, and lets PlanFor weigh their count against the thresholds. The removal of one snapshot
 * skips the thresholds and relies on its own checks. A CommandCompletion that starts at Info
 * travels through the steps and carries the outcome. RecordWritten stores the notes that
 * RunCleanup later reads back for the same vault.
 */
#include "quarnc/tasks/retention/retention.h"

#include <algorithm>
#include <string_view>

#include <chrono>

#include <cctz/time_zone.h>

#include "engine1_cmd/tasks/cleanup/cleanup.h"
#include "libquarn/jobs.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "lib/json/time.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/job/recentsnapshots/recentsnapshots.h"
#include "quarnc/job/runners.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/retention/ranges/ranges.h"
#include "quarnc/tasks/snapshots/snapshots.h"

namespace quarnc::tasks::retention {

using job::CommandCompletion;
using libquarn::Severity;
using sz::Tr;

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;

CommandCompletion Started() {
  CommandCompletion cc;
  cc.Sev = Severity::Info;
  return cc;
}

// The engine's clean-up of the vault for this job: removes the listed snapshots, prunes
// what no snapshot references and measures the vault. Beside the snapshots the caller
// just wrote, it names those that this account's jobs wrote to the vault within the
// hour: the vault's listing may not show them yet.
CommandCompletion RunCleanup(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                             job::JobInProgress& jip, const std::string& vaultID,
                             const libquarn::DestinationConfig& vault, std::vector<std::string> snapshots,
                             bool errorIfLocked, CommandCompletion cc, std::vector<std::string> justWritten = {}) {
  auto env = process::quarnprocess::BuildEngine1Params(args, vault, jip.JobID());
  if (!env) return jip.TaskError(cc, env.error().Text());
  // The caller's IDs stay in front and each recent one is added only if absent: {a} from the
  // caller and {a, b} from the notes give {a, b}. Without the check, a snapshot that its own job
  // both noted and passed in would be named twice.
  for (std::string& id : job::recentsnapshots::Recent(args, vaultID, libquarn::UnixNow(ctx.Clock()))) {
    if (std::ranges::find(justWritten, id) == justWritten.end()) justWritten.push_back(std::move(id));
  }
  engine1_cmd::tasks::cleanup::CmdCleanupConfiguration request;
  request.ReallyDelete = true;
  request.DeleteSnapshots = std::move(snapshots);
  request.ErrorIfLocked = errorIfLocked;
  request.JustWritten = std::move(justWritten);
  auto body = lib::json::Marshal(request);
  if (!body) return jip.TaskError(cc, body.error().Text());
  // The child's result goes through Update instead of an assignment because cc may already carry
  // warnings that the pass logged against it.
  cc.Update(job::Message2_torvik_into_stdin(ctx, jip, "retention", *body, std::move(*env), {"engine", "cleanup"}));
  return cc;
}

}  // namespace

// Zero in a statistic means that no such time is recorded, so the next older kind of evidence
// stands in for it. The age that results drives all three settings: at 2 hours they are 50, 3 and
// not forced; at 15 days 10, 0 and not forced; at 22 days 0, 0 and forced.
PassSettings SettingsFor(const libquarn::DestinationConfig& vault, int64_t nowUnix, bool explicitPass) {
  const auto& stats = vault.Statistics;
  int64_t last = stats.ClientProvidedContent.MeasureCompleted;
  if (last == 0) last = stats.LastSuccessfulDeepVerify_EndTime;
  if (last == 0) last = vault.CreateTime;
  // Wide enough for any pair of stored times.
  const __int128 age = static_cast<__int128>(nowUnix) - last;
  PassSettings s;
  // A time ahead of the clock gives a negative age, which falls on the "measured lately" side of
  // both comparisons: threshold 50, minimum 3.
  s.LockThreshold = age >= kDay ? 10 : 50;
  s.MinimumRemovable = age <= 14 * kDay ? 3 : 0;
  s.Forced = explicitPass || age > 21 * kDay;
  // This must come after the age-based values, as it overrides them: with a minimum of 0 any
  // count, even none, runs the clean-up, and a threshold of 0 makes a locked vault an error.
  if (s.Forced) {
    s.LockThreshold = 0;
    s.MinimumRemovable = 0;
  }
  return s;
}

// With a minimum of 3 and a threshold of 10, 2 removable snapshots defer, 5 run but give way to a
// lock, and 12 run and fail on one. ErrorIfLocked is worked out even when Run is false; the caller
// reads it only after Run has passed.
CleanupPlan PlanFor(const PassSettings& settings, size_t removable) {
  CleanupPlan p;
  p.Run = removable >= settings.MinimumRemovable;
  p.ErrorIfLocked = settings.LockThreshold == 0 || removable >= settings.LockThreshold;
  return p;
}

CommandCompletion TaskApplyRetention_Inner(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                           job::JobInProgress& jip, const std::string& vaultID, bool explicitPass,
                                           std::vector<std::string> justWritten) {
  CommandCompletion cc = Started();
  auto prof = job::GetProfile(args);
  if (!prof) return jip.TaskError(cc, prof.error().Text());
  // vault is a bare pointer obtained from the profile, so prof stays in scope for as long as vault
  // is used.
  const libquarn::DestinationConfig* vault = (*prof)->FindDestination(vaultID);
  if (!vault) return jip.TaskError(cc, Tr("Invalid Storage Vault selected."));

  // One reading of the clock for the timing and the ranges.
  const lib::clock::TimePoint now = ctx.Clock().Now();
  const int64_t nowUnix = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
  const PassSettings settings = SettingsFor(*vault, nowUnix, explicitPass);

  jip.LogInfo(Tr("Finding backup job(s) in Storage Vault..."));
  auto list = snapshots::FindAllSnapshots(ctx, args, vaultID);
  if (!list) return jip.TaskError(cc, list.error().Text());
  if (list->empty()) {
    jip.LogInfo(Tr("There are no backup jobs in this Storage Vault!"));
    // A forced pass goes on with an empty list, so that the engine still prunes and measures the
    // vault. An unforced one ends here even past 14 days, when its minimum of 0 would otherwise
    // let it run.
    if (!settings.Forced) return cc;
  }

  jip.LogInfo(Tr("Filtering by retention policy..."));
  const ranges::Now judgedAt{lib::json::Time::FromTimePoint(now), cctz::local_time_zone()};
  auto removable = ranges::FindRemovableSnapshots(**prof, vaultID, *list, judgedAt);
  if (!removable) return jip.TaskError(cc, removable.error().Text());
  // Warnings of the ranges are logged against cc but do not stop the pass: the snapshots found
  // removable still go on to the plan.
  for (const std::string& w : removable->Warnings) jip.LogCC(w, Severity::Warning, cc);
  const size_t count = removable->IDs.size();
  jip.LogInfoF(Tr("Found %d backup job(s) eligible for removal."), count);

  const CleanupPlan plan = PlanFor(settings, count);
  // With a count of 0 the line logged above already says that nothing was found, so the deferral
  // is mentioned only when snapshots are really waiting.
  if (!plan.Run) {
    if (count > 0) jip.LogInfo(Tr("Deferring job removal until there's more work to do."));
    return cc;
  }
  return RunCleanup(ctx, args, jip, vaultID, *vault, {removable->IDs.begin(), removable->IDs.end()},
                    plan.ErrorIfLocked, cc, std::move(justWritten));
}

bool IsSnapshotID(std::string_view id) {
  // Only lowercase hexadecimal digits pass, so "AB…" is refused even at the right length. The
  // length test also keeps out the empty string, for which all_of alone would be true.
  return id.size() == 64 && std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

CommandCompletion TaskDeleteSingleSnapshot_Inner(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                                 job::JobInProgress& jip) {
  CommandCompletion cc = Started();
  auto prof = job::GetProfile(args);
  if (!prof) return jip.TaskError(cc, prof.error().Text());
  // The policy is checked before the vault and the snapshot ID, so a forbidden request gets the
  // policy's answer whatever else is wrong with it.
  if ((*prof)->Policy.PreventDeleteSingleSnapshots) return jip.TaskError(cc, Tr("Action prevented by policy."));
  const libquarn::DestinationConfig* vault = (*prof)->FindDestination(args.SelectedDestination);
  if (!vault) return jip.TaskError(cc, Tr("Invalid Storage Vault selected."));
  // A snapshot is named by its full ID: anything else would match nothing, and the
  // clean-up would still run and report a success.
  if (!IsSnapshotID(args.SelectedSnapshot)) return jip.TaskError(cc, Tr("Invalid snapshot selected"));
  // Removing nothing because the vault is busy is no success for the user who asked
  // for this one snapshot to go.
  return RunCleanup(ctx, args, jip, args.SelectedDestination, *vault, {args.SelectedSnapshot}, true, cc);
}

void RecordWritten(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                   job::JobInProgress& jip, const std::string& vaultID, const std::string& snapshotID,
                   CommandCompletion& cc) {
  if (snapshotID.empty()) return;
  lib::Error e = job::recentsnapshots::Record(args, vaultID, snapshotID, libquarn::UnixNow(ctx.Clock()));
  // A null error means the note was written. A failure becomes a warning on cc and no more, since
  // the snapshot itself is already in the vault.
  if (!e) return;
  jip.LogCC(lib::fmt::Sprintf(Tr("Couldn't note the new backup job on this computer (%s): a clean-up started here "
                                 "within the hour may not know of it while the Storage Vault does not list it yet."),
                              e.Text()),
            Severity::Warning, cc);
}

lib::Error ApplyRetention(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  // Passing true forces the pass whatever the vault's age. No justWritten is given because this
  // job writes no snapshots; notes left by other jobs still come in through RunCleanup.
  job::RunTaskFunc(ctx, args, "", args.SelectedDestination, libquarn::JobClassification::Cleanup,
                   [](const lib::context::Context& c, const config::CommandLineArguments& a, job::JobInProgress& jip) {
                     return TaskApplyRetention_Inner(c, a, jip, a.SelectedDestination, true);
                   });
  return nullptr;
}

// Returns null even when the policy or the ID check refuses the request: the refusal is found in
// the job's completion, not in this result.
lib::Error TaskDeleteSingleSnapshot(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  job::RunTaskFunc(ctx, args, "", args.SelectedDestination, libquarn::JobClassification::Delete,
                   TaskDeleteSingleSnapshot_Inner);
  return nullptr;
}

}  // namespace quarnc::tasks::retention
