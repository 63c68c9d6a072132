// The backup step of Protected Items of type "engine1/exchangeedb" (Exchange databases):
// the databases chosen by the item's keys become components of Exchange's shadow-copy
// writer, whose files are backed up from a shadow copy.
#pragma once

#include <string>
#include <vector>

#include "quarnc/tasks/backup/types.h"
#include "quarnc/tasks/backup/vss.h"
#include "quarnc/tasks/edbbrowse/edbbrowse.h"

namespace quarnc::tasks::backup {

struct writerSelection {
  vssSnapshotTarget target;
  std::vector<std::string> extraExclusions;
};

// The shadow-copy target for the databases found and the item's keys. Lines go to log;
// warnings raise sev. A misconfiguration or an empty selection is the error.
lib::Result<writerSelection> exchangeEDBSelection(const edbbrowse::EdbList& found, const PropertyMap& props,
                                                  const VssLog& log, libquarn::Severity& sev);

job::CommandCompletion runBackupset_exchangeEDBType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                      const config::CommandLineArguments& args,
                                                                      job::JobInProgress& jip,
                                                                      const backupParameters& p);

}  // namespace quarnc::tasks::backup
