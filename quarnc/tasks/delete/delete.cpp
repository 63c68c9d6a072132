#include "quarnc/tasks/delete/delete.h"

#include <unistd.h>

#include "libquarn/jobs.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/job/recentsnapshots/recentsnapshots.h"
#include "quarnc/job/runners.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/retention/retention.h"

namespace quarnc::tasks::del {

using job::CommandCompletion;
using libquarn::Severity;
using sz::Tr;

std::vector<std::string> EngineArgs(const config::CommandLineArguments& args, const std::vector<std::string>& paths) {
  std::vector<std::string> out{"engine", "remove"};
  for (std::string& f : static_cast<const libquarn::DeleteOptions&>(args).ToFlags()) out.push_back(f);
  for (const std::string& p : paths) out.insert(out.end(), {"-filename", p});
  return out;
}

CommandCompletion runDeleteFrom(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                job::JobInProgress& jip, int fd) {
  CommandCompletion cc;
  cc.Sev = Severity::Info;
  auto prof = job::GetProfile(args);
  if (!prof) return jip.TaskErrorF(cc, Tr("Can't delete: failed to retrieve profile (%s)"), prof.error().Text());
  const libquarn::DestinationConfig* vault = (*prof)->FindDestination(args.SelectedDestination);
  if (!vault) return jip.TaskError(cc, Tr("Can't delete: An invalid Storage Vault was selected."));
  auto env = process::quarnprocess::BuildEngine1Params(args, *vault, jip.JobID());
  if (!env) return jip.TaskError(cc, env.error().Text());

  jip.LogInfo(Tr("Deleting..."));
  // Removing only part of what was asked and calling it done would leave files the
  // user meant to be gone: a line that cannot be read fails the whole request.
  auto paths = stdio::ReadInputLines(fd);
  if (!paths) return jip.TaskError(cc, paths.error().Text());
  if (paths->empty()) return jip.TaskError(cc, Tr("No file path provided for delete."));
  if (auto refused = stdio::RefuseRemovePaths(*paths)) return jip.TaskError(cc, *refused);
  // The engine prunes after saving the snapshot anew: snapshots that this account's
  // jobs wrote to the vault within the hour are named to it, as the vault's listing
  // may not show them yet.
  std::string written;
  for (const std::string& id :
       job::recentsnapshots::Recent(args, args.SelectedDestination, libquarn::UnixNow(ctx.Clock()))) {
    written += (written.empty() ? "" : " ") + id;
  }
  if (!written.empty()) (*env)["QUARN_ENGINE1_JUST_WRITTEN"] = written;
  CommandCompletion removed = job::Message2_torvik_into(ctx, jip, Tr("Delete"), std::move(*env), EngineArgs(args, *paths));
  cc.Update(removed);
  retention::RecordWritten(ctx, args, jip, args.SelectedDestination, removed.SnapshotID, cc);
  return cc;
}

CommandCompletion runDelete_internal(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                     job::JobInProgress& jip) {
  return runDeleteFrom(ctx, args, jip, STDIN_FILENO);
}

lib::Error RunDeleteTask(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  job::RunTaskFunc(ctx, args, args.SelectedSource, args.SelectedDestination, libquarn::JobClassification::Delete,
                   runDelete_internal);
  return nullptr;
}

}  // namespace quarnc::tasks::del
