// "restore": a server-tracked job (Restore) that restores one snapshot of a Storage
// Vault, the one named by SelectedSnapshot or else the newest of SelectedSource, through
// the engine's restore verb, everything or the paths given on standard input.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/engine1records.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"

namespace quarnc::tasks::restore {

// The handler: runs the job. Whatever the job's status, the handler succeeds (the
// outcome is the job's, on the server).
lib::Error RunRestoreTask(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// The job's body; the paths come from standard input.
job::CommandCompletion runRestore_internal(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                           job::JobInProgress& jip);
// The same with the paths read from fd.
job::CommandCompletion runRestoreFrom(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                      job::JobInProgress& jip, int fd);

// The newest snapshot of the Protected Item: of those whose time reads and is later than
// 1970-01-01T00:00:00Z, the one with the latest time, the first in the list's order
// among equal times. Each snapshot of the item whose time does not read is passed to
// unreadable and skipped; each dated ahead of nowUnix (see DatedAhead) is passed to
// ahead and skipped.
std::optional<std::string> LatestSnapshotOf(const libquarn::Engine1SnapshotList& list, std::string_view sourceID,
                                            int64_t nowUnix,
                                            const std::function<void(const std::string& id)>& unreadable,
                                            const std::function<void(const std::string& id)>& ahead = {});

// The engine's argument list for the snapshot; no paths restores everything.
std::vector<std::string> EngineArgs(const config::CommandLineArguments& args, const std::vector<std::string>& paths,
                                    std::string_view snapshot);

// The count of items that could not be restored when a line of the engine's standard
// error is its count line ("Encountered %d error(s).", in the process's language).
std::optional<uint64_t> ItemErrorCount(std::string_view line);
inline bool IsItemErrorCount(std::string_view line) { return ItemErrorCount(line).has_value(); }

}  // namespace quarnc::tasks::restore
