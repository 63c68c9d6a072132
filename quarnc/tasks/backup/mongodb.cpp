#include "quarnc/tasks/backup/mongodb.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_mongodbType_call(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/mongodb");
}

}  // namespace quarnc::tasks::backup
