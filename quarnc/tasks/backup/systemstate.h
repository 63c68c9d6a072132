// The backup step of Protected Items of type "engine1/systemstate" (the Windows system state).
#pragma once

#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_systemStateType_callRequiresAdmin(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                           job::JobInProgress& jip, const backupParameters& p);

}  // namespace quarnc::tasks::backup
