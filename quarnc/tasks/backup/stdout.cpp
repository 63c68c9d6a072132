/*
 * Backs up the output of one command as a single file of the snapshot. The item's settings become
 * a request with one entry, whose text form goes to the engine's standard input through
 * Message2_torvik_into_stdin.
 */
#include "quarnc/tasks/backup/stdout.h"

#include "engine1/archiver/multiStreamParams/multiStreamParams.h"
#include "quarnc/job/runners.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::backup {

namespace {

// Reads a missing key as empty text, so an absent and an empty SAVEAS both get the default name
// below.
std::string Prop(const PropertyMap& props, const char* key) {
  auto it = props.find(key);
  return it == props.end() ? std::string() : it->second;
}

}  // namespace

job::CommandCompletion runBackupset_streamType_call(const lib::context::Context& ctx, const config::CommandLineArguments&,
                                                    job::JobInProgress& jip, const backupParameters& p) {
  std::string command = Prop(p.EngineProps, "COMMAND");
  std::string workdir = Prop(p.EngineProps, "WORKDIR");
  std::string saveas = Prop(p.EngineProps, "SAVEAS");
  if (saveas.empty()) saveas = "output.dat";

  // The command's raw line goes to the interpreter untouched, so its own quoting holds.
  auto launch = process::NewLaunchableProcess_Native(command);
  engine1::archiver::multiStreamParams::MultiStreamParams req;
  req.Add(launch.Command, std::nullopt, true, launch.WinNativeArgs, std::nullopt, true, "", workdir, saveas);
  auto text = req.SaveAs();
  if (!text) {
    // A completion is built only for this failure; otherwise the runner's own is returned.
    job::CommandCompletion cc;
    cc.Sev = libquarn::Severity::Info;
    return jip.TaskError(cc, text.error().Text());
  }
  // The request travels by standard input, so the arguments name only the mode and the source ID.
  return job::Message2_torvik_into_stdin(ctx, jip, sz::Tr("backup engine"), *text, p.RepoEnv,
                                         {"engine", "backup", "--save-stdin-multi", "-c", p.SourceID});
}

}  // namespace quarnc::tasks::backup
