// The backup step of Protected Items of type "engine1/hyperv" (Hyper-V virtual machines):
// the machines chosen by the item's keys become components of the Hyper-V writer, whose
// files are backed up from a shadow copy, always as a copy backup.
#pragma once

#include <vector>

#include "quarnc/tasks/backup/exchangeedb.h"
#include "quarnc/tasks/hvbrowse/hvbrowse.h"

namespace quarnc::tasks::backup {

lib::Result<writerSelection> hypervSelection(const std::vector<hvbrowse::HVMachineInfo>& found,
                                             const PropertyMap& props, const VssLog& log, libquarn::Severity& sev);

job::CommandCompletion runBackupset_hypervType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                 const config::CommandLineArguments& args,
                                                                 job::JobInProgress& jip, const backupParameters& p);

}  // namespace quarnc::tasks::backup
