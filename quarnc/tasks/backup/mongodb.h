// The backup step of Protected Items of type "engine1/mongodb" (MongoDB databases): one
// mongodump archive stream per database, each stored as the file NAME.bson of the
// snapshot, through an SSH tunnel when the settings ask for one.
#pragma once

#include <string>
#include <vector>

#include "engine1/archiver/multiStreamParams/multiStreamParams.h"
#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

// The command that dumps database d, given mongodump's path and the arguments before
// "--db" (the tool arguments, "--archive" and the read preference).
engine1::archiver::multiStreamParams::StreamParam mongodumpCommand(const std::string& mongodump,
                                                                   const std::vector<std::string>& args,
                                                                   const std::string& d);

job::CommandCompletion runBackupset_mongodbType_call(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                                     job::JobInProgress& jip, const backupParameters& p);

}  // namespace quarnc::tasks::backup
