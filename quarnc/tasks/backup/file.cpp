#include "quarnc/tasks/backup/file.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_fileType_call(const lib::context::Context&, config::CommandLineArguments&,
                           job::JobInProgress& jip, const backupParameters&) {
  return NotAvailableInThisBuild(jip, "engine1/file");
}

}  // namespace quarnc::tasks::backup
