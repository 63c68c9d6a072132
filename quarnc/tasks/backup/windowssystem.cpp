#include "quarnc/tasks/backup/windowssystem.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_windowsSystemType_callRequiresAdmin(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/windowssystem");
}

}  // namespace quarnc::tasks::backup
