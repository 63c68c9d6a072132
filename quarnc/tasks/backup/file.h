// The backup step of Protected Items of type "engine1/file" (files and folders): the
// item's paths and exclusions, the account policy's mandatory exclusions, logins to the
// network shares it names, and the engine's "backup" verb for the job, optionally
// reading the paths from shadow copies of their volumes.
#pragma once

#include <string>
#include <vector>

#include "engine1/filter/rewrite/rewrite.h"
#include "libquarn/destinationlocation.h"
#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

struct fileTypeEngineProps {
  std::vector<std::string> include;  // sorted
  std::vector<std::string> exclude;
  std::vector<std::string> regexclude;
  engine1::filter::rewrite::RewriteRootPathSet rewrites;
  bool useWinVSS = false;
  bool confirmEFS = false;
  std::vector<libquarn::WinSMBAuth> smbAuth;  // passwords in the clear, format 0
  bool rescanUnchanged = false;
};

// The item's properties as the step uses them; the account password comes from args.
lib::Result<fileTypeEngineProps> fileTypeEnginePropsParse(const config::CommandLineArguments& args,
                                                          const std::vector<libquarn::ExtraFileExclusion>& mandatory,
                                                          const PropertyMap& props);

// The engine's arguments for the properties as they stand.
std::vector<std::string> fileTypeEngineArgs(const std::string& sourceID, const fileTypeEngineProps& props);

job::CommandCompletion runBackupset_fileType_call(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                                  job::JobInProgress& jip, const backupParameters& p);

// Runs the engine for the properties as they stand.
job::CommandCompletion runBackupset_fileType_exec(const lib::context::Context& ctx, job::JobInProgress& jip,
                                                  const std::string& sourceID, const process::Environment& env,
                                                  const fileTypeEngineProps& props);
// The same with every local volume of the paths read from a shadow copy.
job::CommandCompletion runBackupset_fileType_interiorVSS(const lib::context::Context& ctx, job::JobInProgress& jip,
                                                         const std::string& sourceID,
                                                         const process::Environment& env, fileTypeEngineProps props);

}  // namespace quarnc::tasks::backup
