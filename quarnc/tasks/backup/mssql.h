// The backup step of Protected Items of type "engine1/mssql" (SQL Server databases).
#pragma once

#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_mssqlType_callRequiresAdmin(const lib::context::Context& ctx, config::CommandLineArguments& args,
                           job::JobInProgress& jip, const backupParameters& p);

// Whether the step needs administrator rights: every login but the delegate service's
// own virtual account with Windows authentication does, and so does an item whose
// properties cannot be read (the elevated step then reports the reason).
bool mssqlTypeRunsElevated(const PropertyMap& props);

}  // namespace quarnc::tasks::backup
