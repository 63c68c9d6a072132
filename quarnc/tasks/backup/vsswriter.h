// The backup step of Protected Items of type "engine1/vsswriter": whole writers or single
// components of any shadow-copy writer, backed up from a shadow copy with the writers'
// own file lists.
#pragma once

#include <functional>

#include "quarnc/tasks/backup/exchangeedb.h"
#include "quarnc/tasks/vssbrowse/vssbrowse.h"

namespace quarnc::tasks::backup {

// Lists one writer's components (GetVSSComponentsForSingleWriter in the step).
using writerComponentLister = std::function<vssbrowse::SingleWriterComponents(const shadowkit::GUID&)>;

// The target of the item's keys; each writer is listed once. Lines go to log.
lib::Result<vssSnapshotTarget> vssWriterSelection(const PropertyMap& props, const writerComponentLister& list,
                                                  const VssLog& log);

job::CommandCompletion runBackupset_VssAwareComponentType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                            const config::CommandLineArguments& args,
                                                                            job::JobInProgress& jip,
                                                                            const backupParameters& p);

}  // namespace quarnc::tasks::backup
