// "find": searches chosen snapshots of a Storage Vault for files and folders by name
// through the engine's find verb, and prints the hits as one JSON line. No server job.
// The snapshot IDs come from standard input.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/engine1records.h"
#include "quarnc/config/config.h"
#include "quarnc/tasks/search/hits.h"

namespace quarnc::tasks::search {

// The handler: the result on standard output, or the error. The engine's warnings of a
// search that succeeded (a folder it could not read, so the hits may be incomplete)
// follow on standard error, line by line as the engine wrote them.
lib::Error RunSearchingTask(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// Runs the engine's find and writes its hits to out as they come, in the engine's form:
// one JSON object of the lists of hits by snapshot ID, with no line feed. Memory stays
// that of one hit, however many there are. When warnings is given, it receives the
// engine's standard error of a search that succeeded (lines joined by line feeds; empty
// when it wrote none). A failure after some of the text was written leaves it unended.
lib::Error SearchFileInSnapshots(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                 const HitsOutput& out, std::string* warnings = nullptr);
// The same with the snapshot IDs read from fd.
lib::Error SearchFileInSnapshotsFrom(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                     int fd, const HitsOutput& out, std::string* warnings = nullptr);

// The engine's argument list for these snapshots.
std::vector<std::string> EngineArgs(const config::CommandLineArguments& args,
                                    const std::vector<std::string>& snapshots);

}  // namespace quarnc::tasks::search
