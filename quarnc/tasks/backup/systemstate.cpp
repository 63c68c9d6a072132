/*
 * Runs a System State backup through the shared wbadmin step, unless the machine is known to lack
 * the System Writer.
 */
#include "quarnc/tasks/backup/systemstate.h"

#include "quarnc/shadowkit/shadowkit.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/wbadmin.h"

namespace quarnc::tasks::backup {

job::CommandCompletion runBackupset_systemStateType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                      const config::CommandLineArguments& args,
                                                                      job::JobInProgress& jip, const backupParameters& p) {
  // An unreadable writer list is no proof that the writer is missing: go on without.
  if (auto writers = shadowkit::ListVSSWriters(ctx); writers && !writers->ContainsWriter(shadowkit::SystemWriter())) {
    // Reached only when the writer list was read and lacks the entry, so the job log names the
    // cause before the wbadmin step begins.
    job::CommandCompletion cc;
    cc.Sev = libquarn::Severity::Info;
    return jip.TaskError(cc, sz::Tr("The 'System Writer' is missing. System State backups cannot be performed."));
  }
  // TEMPVOLUME is optional: when absent, the shared step receives empty text in its place.
  auto tempVolume = p.EngineProps.find("TEMPVOLUME");
  return runBackupset_wbAdminCommon(ctx, args, jip, p.SourceID, p.RepoEnv, sz::Tr("System State"),
                                    tempVolume == p.EngineProps.end() ? "" : tempVolume->second, systemStateArgs());
}

}  // namespace quarnc::tasks::backup
