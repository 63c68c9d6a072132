// The backup step of Protected Items of type "engine1/mongodb" (MongoDB databases).
#pragma once

#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_mongodbType_call(const lib::context::Context& ctx, config::CommandLineArguments& args,
                           job::JobInProgress& jip, const backupParameters& p);

}  // namespace quarnc::tasks::backup
