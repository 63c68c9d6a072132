#include "quarnc/tasks/backup/retention_pass.h"

namespace quarnc::tasks::backup {

// This build has no retention pass yet: the backup keeps every snapshot.
job::CommandCompletion retentionAfterBackup(const lib::context::Context&, config::CommandLineArguments&,
                                            job::JobInProgress&) {
  job::CommandCompletion cc;
  cc.Sev = libquarn::Severity::Info;
  return cc;
}

}  // namespace quarnc::tasks::backup
