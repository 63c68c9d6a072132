#include "quarnc/tasks/backup/exchangeedb.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_exchangeEDBType_callRequiresAdmin(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/exchangeedb");
}

}  // namespace quarnc::tasks::backup
