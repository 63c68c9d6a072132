#include "quarnc/tasks/backup/vsswriter.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_VssAwareComponentType_callRequiresAdmin(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/vsswriter");
}

}  // namespace quarnc::tasks::backup
