/*
 * Runs one engine verb against a Storage Vault as a job. Each public task passes a job body to
 * job::RunTaskFunc, and the body calls RunEngineVerb, which resolves the vault from the profile,
 * builds the engine environment and starts the verb. The outcome travels in the
 * CommandCompletion's severity; the public tasks return nullptr whatever it is. Deep verify alone
 * acts on that severity afterwards.
 */
#include "quarnc/tasks/profile/maintenance.h"

#include "lib/fmt/sprintf.h"
#include "quarnc/job/controlstatements/controlstatements.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/job/runners.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::profile {

using job::CommandCompletion;
using libquarn::Severity;

namespace {

// The completion for a failure ahead of the engine run. It carries no text, so RunEngineVerb logs
// the cause before returning it.
CommandCompletion Failed() {
  CommandCompletion cc;
  cc.Sev = Severity::Error;
  return cc;
}

// Runs the engine verb against the vault.
CommandCompletion RunEngineVerb(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                job::JobInProgress& jip, std::string_view vaultID, const char* verb,
                                const char* description) {
  auto prof = job::GetProfile(args);
  if (!prof) {
    jip.Log(prof.error().Text(), Severity::Error);
    return Failed();
  }
  // dest is a pointer obtained from the profile, so prof has to stay in scope until
  // BuildEngine1Params has used it.
  const libquarn::DestinationConfig* dest = (*prof)->FindDestination(std::string(vaultID));
  if (!dest) {
    jip.Log(sz::Tr("Invalid Storage Vault selected"), Severity::Error);
    return Failed();
  }
  auto env = process::quarnprocess::BuildEngine1Params(args, *dest, jip.JobID());
  if (!env) {
    jip.Log(env.error().Text(), Severity::Error);
    return Failed();
  }
  // verb goes to the engine and description is the text to translate; they may differ, as
  // "rebuild-index" and "reindex" do. env is moved from here and must not be read afterwards.
  return job::Message2_torvik_into(ctx, jip, sz::Tr(description), std::move(*env), {"engine", verb});
}

}  // namespace

// Only a completion of severity Info counts as a pass and is recorded. Anything else takes the
// failure branch, including the Error that RunEngineVerb returns when the vault cannot be found.
CommandCompletion TaskDeepVerify_Inner(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                       job::JobInProgress& jip, std::string_view vaultID) {
  const int64_t start = libquarn::UnixNow(ctx.Clock());
  CommandCompletion cc = RunEngineVerb(ctx, args, jip, vaultID, "deepverify", "verify");
  // Taken before the profile is changed, so the recorded span covers the engine run and not the
  // time needed to save it.
  const int64_t end = libquarn::UnixNow(ctx.Clock());
  if (cc.Sev == Severity::Info) {
    const std::string vault(vaultID);
    const std::string jobID = jip.JobID();
    lib::Error err = job::MutateProfile(args, [&](libquarn::UserProfileConfig& p) -> lib::Error {
      // A vault removed while it was verified is not brought back.
      if (!p.Destinations || !p.Destinations->contains(vault)) {
        return lib::errors::New("Storage Vault " + vault + " is no longer in the profile");
      }
      auto& stats = p.Destinations->at(vault).Statistics;
      stats.LastSuccessfulDeepVerify_GUID = jobID;
      stats.LastSuccessfulDeepVerify_StartTime = start;
      stats.LastSuccessfulDeepVerify_EndTime = end;
      return nullptr;
    });
    // The verification itself passed, so failing to record it is logged as a Warning rather than
    // an Error.
    if (err) jip.LogCC("Failed to notify server of completed deep verify pass: " + err.Text(), Severity::Warning, cc);
  } else {
    // A warning during a verification is a failed verification.
    jip.LogCC("Storage Vault failed verification. " + sz::Tr("Please contact your support agent for more information."),
              Severity::Error, cc);
  }
  return cc;
}

// Takes the vault from SelectedDestination, unlike TaskDeepVerify_Inner, whose caller names it.
// The engine's completion is returned unchanged.
CommandCompletion TaskReindex_Inner(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                    job::JobInProgress& jip) {
  return RunEngineVerb(ctx, args, jip, args.SelectedDestination, "rebuild-index", "reindex");
}

CommandCompletion TaskUnlock_Inner(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                   job::JobInProgress& jip) {
  return RunEngineVerb(ctx, args, jip, args.SelectedDestination, "unlock", "unlock");
}

lib::Error TaskDeepVerify(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  job::controlstatements::SetPartialProgressRange(0, 100);
  job::RunTaskFunc(ctx, args, "", args.SelectedDestination, libquarn::JobClassification::Verify,
                   [](const lib::context::Context& c, const config::CommandLineArguments& a, job::JobInProgress& jip) {
                     // The lambda fits the body to the three parameters RunTaskFunc calls it with,
                     // filling in the vault ID as the fourth.
                     return TaskDeepVerify_Inner(c, a, jip, a.SelectedDestination);
                   });
  return nullptr;
}

lib::Error TaskReindex(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  job::RunTaskFunc(ctx, args, "", args.SelectedDestination, libquarn::JobClassification::Reindex,
                   TaskReindex_Inner);
  return nullptr;
}

// Like TaskReindex, hands its body over directly, since it already has the expected parameters,
// and sets no progress range.
lib::Error TaskUnlock(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  job::RunTaskFunc(ctx, args, "", args.SelectedDestination, libquarn::JobClassification::Unlock,
                   TaskUnlock_Inner);
  return nullptr;
}

}  // namespace quarnc::tasks::profile
