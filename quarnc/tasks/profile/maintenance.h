// The vault maintenance jobs of the "cmd" mode: a deep verify, an index rebuild and
// the removal of stale locks of one Storage Vault, each a job the server tracks, each
// one engine verb run in a child that reports into the job.
#pragma once

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"

namespace quarnc::tasks::profile {

// "run-deepverify", "run-reindex", "run-unlock": run the job of SelectedDestination.
lib::Error TaskDeepVerify(const lib::context::Context& ctx, const config::CommandLineArguments& args);
lib::Error TaskReindex(const lib::context::Context& ctx, const config::CommandLineArguments& args);
lib::Error TaskUnlock(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// The job bodies. A passed deep verify is recorded in the vault's statistics; it
// verifies the vault it is given (a backup job's own vault may come from its rule).
job::CommandCompletion TaskDeepVerify_Inner(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                            job::JobInProgress& jip, std::string_view vaultID);
job::CommandCompletion TaskReindex_Inner(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                         job::JobInProgress& jip);
job::CommandCompletion TaskUnlock_Inner(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                        job::JobInProgress& jip);

}  // namespace quarnc::tasks::profile
