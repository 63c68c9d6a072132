#include "quarnc/tasks/backup/systemstate.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_systemStateType_callRequiresAdmin(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/systemstate");
}

}  // namespace quarnc::tasks::backup
