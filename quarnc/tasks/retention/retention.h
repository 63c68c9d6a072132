// The retention pass over one Storage Vault and the removal of one chosen snapshot,
// both through the engine's clean-up verb run as a child of the job. A pass lists the
// vault's snapshots, asks the retention ranges which of them may go, and lets the
// engine remove them, prune unreferenced data and measure the vault. A pass after a
// backup may defer while there is little to remove and the vault was measured lately.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/destinationconfig.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"

namespace quarnc::tasks::retention {

// How a pass treats the vault, from the age of its last content measurement (else its
// last deep verify, else its creation).
struct PassSettings {
  bool Forced = false;           // clean up even with nothing to remove
  size_t MinimumRemovable = 0;   // fewer removable snapshots defer the clean-up
  size_t LockThreshold = 0;      // from this many on, a locked vault fails the pass; 0: always
  bool operator==(const PassSettings&) const = default;
};
PassSettings SettingsFor(const libquarn::DestinationConfig& vault, int64_t nowUnix, bool explicitPass);

// Whether a pass with that many removable snapshots runs the clean-up, and whether a
// locked vault then fails it (else the engine steps aside).
struct CleanupPlan {
  bool Run = false;
  bool ErrorIfLocked = false;
  bool operator==(const CleanupPlan&) const = default;
};
CleanupPlan PlanFor(const PassSettings& settings, size_t removable);

// "run-retention": a job of its own (Cleanup) running a forced pass over
// SelectedDestination. The outcome is the job's; the handler itself always succeeds.
lib::Error ApplyRetention(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// "delete-snapshot": a job (Delete) removing SelectedSnapshot from SelectedDestination.
lib::Error TaskDeleteSingleSnapshot(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// One retention pass over the vault, logging into jip. explicitPass is set for
// "run-retention" (always cleans up, fails on a locked vault) and clear for the pass
// after a backup (may defer, see SettingsFor), whose vault may come from its rule.
// justWritten: the snapshots that job wrote, named to the clean-up, as the vault's
// listing may not show them yet and they must keep what they use.
job::CommandCompletion TaskApplyRetention_Inner(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                                job::JobInProgress& jip, const std::string& vaultID, bool explicitPass,
                                                std::vector<std::string> justWritten = {});

// Notes on this computer that the job wrote the snapshot (none when empty) to the
// vault, so that every clean-up a job starts within the hour names it to the engine
// (see quarnc/job/recentsnapshots); a note that cannot be written is a warning of the job.
void RecordWritten(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                   job::JobInProgress& jip, const std::string& vaultID, const std::string& snapshotID,
                   job::CommandCompletion& cc);

job::CommandCompletion TaskDeleteSingleSnapshot_Inner(const lib::context::Context& ctx,
                                                      const config::CommandLineArguments& args, job::JobInProgress& jip);

}  // namespace quarnc::tasks::retention
