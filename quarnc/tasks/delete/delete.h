// "remove": a server-tracked job (Delete) that removes chosen files and folders from one
// snapshot of a Storage Vault through the engine's remove verb, which saves the
// snapshot anew without them. The paths come from standard input.
#pragma once

#include <string>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"

namespace quarnc::tasks::del {

// The handler: runs the job and succeeds whatever the job's status.
lib::Error RunDeleteTask(const lib::context::Context& ctx, const config::CommandLineArguments& args);

job::CommandCompletion runDelete_internal(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                          job::JobInProgress& jip);
// The same with the paths read from fd.
job::CommandCompletion runDeleteFrom(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                     job::JobInProgress& jip, int fd);

// The engine's argument list; the snapshot ID is passed even when empty.
std::vector<std::string> EngineArgs(const config::CommandLineArguments& args, const std::vector<std::string>& paths);

}  // namespace quarnc::tasks::del
