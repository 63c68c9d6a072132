#include "quarnc/tasks/backup/hyperv.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_hypervType_callRequiresAdmin(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/hyperv");
}

}  // namespace quarnc::tasks::backup
