// The retention pass that follows a backup, over SelectedDestination.
#pragma once

#include "lib/context/context.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"

namespace quarnc::tasks::backup {

job::CommandCompletion retentionAfterBackup(const lib::context::Context& ctx, config::CommandLineArguments& args,
                                            job::JobInProgress& jip);

}  // namespace quarnc::tasks::backup
