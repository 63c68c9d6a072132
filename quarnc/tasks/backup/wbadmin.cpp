/*
 * Runs wbadmin to write a system image into a spool folder, backs that folder up as ordinary
 * files, then deletes it. Small helpers work out the spool path and the arguments, and the common
 * step appends the target and drives the sequence. The image folder must not exist beforehand,
 * because whatever is there at the end is removed, also after a failed run. A cancel during the
 * wbadmin phase is passed on through a terminator handler that lives only as long as that phase.
 */
#include "quarnc/tasks/backup/wbadmin.h"

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "quarnc/job/runners.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/backup/file.h"
#include "quarnc/tasks/backup/keys.h"
#include "quarnc/terminator/terminator.h"

namespace quarnc::tasks::backup {

namespace errors = lib::errors;
using libquarn::Severity;

namespace {

// The local folder of a Windows folder; empty when the path has none here (no drives
// folder, or a network path).
std::string LocalFolder(std::string_view windowsPath) { return lib::fs::DrivePath(windowsPath).value_or(""); }

// An empty path and a failed Stat both count as no folder.
bool IsFolder(const std::string& local) {
  if (local.empty()) return false;
  auto st = lib::fs::Stat(local);
  return st && (*st)->IsDir();
}

}  // namespace

lib::Result<std::string> wbAdminSpoolPath(std::string_view tempVolume) {
  if (tempVolume.empty()) return std::string("C:");
  // UNC is tested before the letter rule, which keeps just one character: "D:\Spool" gives "D:",
  // dropping the folder.
  if (tempVolume.starts_with("\\\\")) return std::string(tempVolume);
  char c = tempVolume[0];
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return std::string(1, c) + ":";
  return lib::Fail(errors::Errorf(sz::Tr("Invalid spool path '%s' (expected drive letter or UNC path)"),
                                  std::string(tempVolume)));
}

std::string wbAdminImageFolder(std::string_view spool) { return std::string(spool) + "\\WindowsImageBackup"; }

std::vector<std::string> systemStateArgs() { return {"start", "systemstatebackup", "-quiet"}; }

// The presence of ALL_CRITICAL is enough, its value is not read. With that key and volumes "D:"
// and "E:" the result is start, backup, -allCritical, -include:D:,E:, -quiet.
std::vector<std::string> windowsSystemArgs(const PropertyMap& props) {
  std::vector<std::string> out = {"start", "backup"};
  std::vector<std::string> volumes;
  for (const auto& [key, value] : props) {
    if (HasKeyPrefix(key, "VOLUME-")) {
      volumes.push_back(value);
    } else if (key == "ALL_CRITICAL") {
      out.push_back("-allCritical");
    }
  }
  if (!volumes.empty()) {
    std::string include = "-include:";
    // The comma goes before the second and later volumes, keeping the list one argument.
    for (size_t i = 0; i < volumes.size(); ++i) include += (i ? "," : "") + volumes[i];
    out.push_back(include);
  }
  out.push_back("-quiet");
  return out;
}

bool wbAdminPresent() { return process::FindProgram(kWbAdminProgram).has_value(); }

job::CommandCompletion runBackupset_wbAdminCommon(const lib::context::Context& ctx, const config::CommandLineArguments&,
                                                  job::JobInProgress& jip, const std::string& sourceID,
                                                  const process::Environment& env, const std::string& description,
                                                  std::string_view tempVolume, std::vector<std::string> wbArgs) {
  job::CommandCompletion cc;
  cc.Sev = Severity::Info;
  auto spool = wbAdminSpoolPath(tempVolume);
  if (!spool) return jip.TaskError(cc, spool.error().Text());
  wbArgs.push_back("-backupTarget:" + *spool);
  const std::string imageFolder = wbAdminImageFolder(*spool);
  const std::string local = LocalFolder(imageFolder);
  // An existing folder may hold somebody's earlier image, and the cleanup below would delete it. A
  // spool path without a local folder passes here but fails after the run, when no image can be
  // found.
  if (IsFolder(local)) {
    return jip.TaskErrorF(cc, sz::Tr("The target path '%s' already exists - please safely remove this directory and retry the backup."),
                          imageFolder);
  }
  if (!wbAdminPresent()) return jip.TaskError(cc, sz::Tr("The 'Windows Server Backup' role is not present on this server."));
  jip.LogInfoF(sz::Tr("Starting %s snapshot (using '%s' as the spool path)"), description, imageFolder);

  // wbadmin runs its job in the background of the system: stopping our child would leave
  // it writing, so a cancel asks wbadmin itself to stop the job.
  auto term = terminator::ProcessTerminator();
  int handler = -1;
  if (term) {
    // The stop command must still run when ctx is already cancelled, so it gets a context without
    // that cancellation. The "y" on its input answers wbadmin's confirmation prompt.
    auto clockOnly = lib::context::WithoutCancel(ctx);
    handler = term->RegisterSignalHandler([clockOnly, &jip] {
      job::Message2_command_into_noControl_dedup(clockOnly, jip, "cancellation", std::string("y\n"), {},
                                                 kWbAdminProgram, {"stop", "job"});
    });
  }

  // Wrapped in a lambda so that its early returns still reach the cleanup below.
  auto body = [&]() -> job::CommandCompletion {
    auto run = job::Message2_command_into_noControl_dedup(ctx, jip, description, std::nullopt, {}, kWbAdminProgram,
                                                          wbArgs);
    cc.Update(run);
    // Once wbadmin has ended there is no job to stop, so a cancel during the file backup must not
    // trigger the handler.
    if (term) term->UnregisterSignalHandler(handler);
    // A warning is enough to stop here; only a clean Info result lets the image be backed up.
    if (run.Sev != Severity::Info) return jip.TaskError(cc, sz::Tr("Too many warnings, stopping backup."));
    if (!IsFolder(local)) return jip.TaskErrorF(cc, sz::Tr("Couldn't find the generated %s snapshot."), description);
    fileTypeEngineProps props;
    props.include = {local};
    props.useWinVSS = true;
    cc.Update(runBackupset_fileType_interiorVSS(ctx, jip, sourceID, env, props));
    return cc;
  };
  job::CommandCompletion out = body();

  // The folder was absent before wbadmin started, so what is found now, even a partial image,
  // comes from this run.
  if (IsFolder(local)) {
    jip.LogInfoF(sz::Tr("Cleaning up %s snapshot..."), description);
    // The warning goes into out, since body returned a copy and later changes to cc would be lost.
    if (auto err = lib::fs::RemoveAll(local)) {
      // A folder left behind blocks every later run, so the result says so too.
      jip.LogCC(lib::fmt::Sprintf(sz::Tr("Couldn't clean up %s snapshot (%s)."), description, err.Text()),
                Severity::Warning, out);
    }
  }
  return out;
}

}  // namespace quarnc::tasks::backup
