#include "quarnc/tasks/backup/mssql.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_mssqlType_callRequiresAdmin(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/mssql");
}

bool mssqlTypeRunsElevated(const PropertyMap&) { return true; }

}  // namespace quarnc::tasks::backup
