// What the database item types (SQL Server, MySQL, MongoDB) share: which databases an
// item chooses, and the engine run that stores one dump program's output per database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine1/archiver/multiStreamParams/multiStreamParams.h"
#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

// The values of every key that begins with prefix, in the map's order.
std::vector<std::string> ValuesWithPrefix(const PropertyMap& props, std::string_view prefix);

// The databases an item backs up: with all, every listed name that equals no excluded
// one, in listing order; otherwise the included names as they stand.
std::vector<std::string> ChosenDatabases(bool all, const std::vector<std::string>& listed,
                                         const std::vector<std::string>& include,
                                         const std::vector<std::string>& exclude);

// The completion of a step that ends before the engine: one error line in the job log.
job::CommandCompletion DatabaseStepError(job::JobInProgress& jip, std::string_view message);

// Runs "engine backup --save-stdin-multi -c SOURCE" with the request on its standard
// input, or ends through an error line when the request is empty ("No database items
// were selected for backup.") or cannot be encoded. The engine's completion is merged
// into cc.
job::CommandCompletion RunDatabaseDumps(const lib::context::Context& ctx, job::JobInProgress& jip,
                                        job::CommandCompletion cc,
                                        const engine1::archiver::multiStreamParams::MultiStreamParams& req,
                                        const backupParameters& p);

}  // namespace quarnc::tasks::backup
