#include "quarnc/tasks/backup/mysql.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_mysqlType_call(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/mysql");
}

}  // namespace quarnc::tasks::backup
