#include "quarnc/tasks/backup/windisk.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_windiskType_call(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/windisk");
}

}  // namespace quarnc::tasks::backup
