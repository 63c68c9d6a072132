// "find": searches chosen snapshots of a Storage Vault for files and folders by name
// through the engine's find verb, and prints the hits as one JSON line. No server job.
// The snapshot IDs come from standard input.
#pragma once

#include <string>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/engine1records.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks::search {

// The handler: the result on standard output, or the error. The engine's warnings of a
// search that succeeded (a folder it could not read, so the hits may be incomplete)
// follow on standard error, line by line as the engine wrote them.
lib::Error RunSearchingTask(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// When warnings is given, it receives the engine's standard error of a search that
// succeeded (lines joined by line feeds; empty when it wrote none).
lib::Result<libquarn::Engine1SearchList> SearchFileInSnapshots(const lib::context::Context& ctx,
                                                               const config::CommandLineArguments& args,
                                                               std::string* warnings = nullptr);
// The same with the snapshot IDs read from fd.
lib::Result<libquarn::Engine1SearchList> SearchFileInSnapshotsFrom(const lib::context::Context& ctx,
                                                                   const config::CommandLineArguments& args, int fd,
                                                                   std::string* warnings = nullptr);

// The engine's argument list for these snapshots.
std::vector<std::string> EngineArgs(const config::CommandLineArguments& args,
                                    const std::vector<std::string>& snapshots);

}  // namespace quarnc::tasks::search
