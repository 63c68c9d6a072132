/*
 * Starts the system backup item through the shared wbadmin runner, giving it the arguments that
 * windowsSystemArgs builds from the item's engine properties.
 */
#include "quarnc/tasks/backup/windowssystem.h"

#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/wbadmin.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_windowsSystemType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                        const config::CommandLineArguments& args,
                                                                        job::JobInProgress& jip,
                                                                        const backupParameters& p) {
  // A missing TEMPVOLUME reaches the runner as empty text, just like one that is set but empty.
  // The map is const, so operator[] could not be used here.
  auto tempVolume = p.EngineProps.find("TEMPVOLUME");
  return runBackupset_wbAdminCommon(ctx, args, jip, p.SourceID, p.RepoEnv, sz::Tr("System Backup"),
                                    tempVolume == p.EngineProps.end() ? "" : tempVolume->second,
                                    windowsSystemArgs(p.EngineProps));
}

}  // namespace quarnc::tasks::backup
