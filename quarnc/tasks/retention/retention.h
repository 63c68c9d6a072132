// The retention pass over one Storage Vault and the removal of one chosen snapshot,
// both through the engine's clean-up verb run as a child of the job. A pass lists the
// vault's snapshots, asks the retention ranges which of them may go, and lets the
// engine remove them, prune unreferenced data and measure the vault. A pass after a
// backup may defer while there is little to remove and the vault was measured lately.
#pragma once

#include <cstdint>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"

namespace quarnc::tasks::retention {

// "run-retention": a job of its own (Cleanup) running a forced pass over
// SelectedDestination. The outcome is the job's; the handler itself always succeeds.
lib::Error ApplyRetention(const lib::context::Context& ctx, config::CommandLineArguments& args);

// "delete-snapshot": a job (Delete) removing SelectedSnapshot from SelectedDestination.
lib::Error TaskDeleteSingleSnapshot(const lib::context::Context& ctx, config::CommandLineArguments& args);

// One retention pass over SelectedDestination, logging into jip. explicitPass is set
// for "run-retention" (always cleans up, fails on a locked vault) and clear for the
// pass after a backup (may defer, see PassSettings).
job::CommandCompletion TaskApplyRetention_Inner(const lib::context::Context& ctx, config::CommandLineArguments& args,
                                                job::JobInProgress& jip, bool explicitPass);

job::CommandCompletion TaskDeleteSingleSnapshot_Inner(const lib::context::Context& ctx,
                                                      config::CommandLineArguments& args, job::JobInProgress& jip);

}  // namespace quarnc::tasks::retention
