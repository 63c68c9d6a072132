// The backup step of Protected Items of type "engine1/stdout" (the output of a command).
#pragma once

#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_streamType_call(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                           job::JobInProgress& jip, const backupParameters& p);

}  // namespace quarnc::tasks::backup
