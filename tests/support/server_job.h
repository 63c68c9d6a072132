// A backup job on the test backup server, for tests whose code logs into a job: the
// account, the arguments that reach it and the job's ID.
#pragma once

#include <string>
#include <vector>

#include "quarnc/config/config.h"
#include "tests/support/backup_server.h"

namespace tests::support {

// Adds the account (its profile holds only the user name), starts srv, fills args to log
// in from device "dev1" and creates a backup job of item src into vault dst. Returns the
// job's ID; a failure is recorded as a test failure and gives "".
std::string StartWithBackupJob(BackupServer& srv, quarnc::config::CommandLineArguments& args,
                               const std::string& user, const std::string& password, const std::string& src,
                               const std::string& dst);

// The messages of the job's log as the server holds them, in order.
std::vector<std::string> UploadedMessages(const BackupServer& srv, const std::string& jobID);

}  // namespace tests::support
