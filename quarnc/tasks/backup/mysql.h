// The backup step of Protected Items of type "engine1/mysql" (MySQL databases): one
// mysqldump per database, each stored as the file NAME.sql of the snapshot.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine1/archiver/multiStreamParams/multiStreamParams.h"
#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

// The item's settings, checked: everything the dump commands need.
struct mysqlEngineProps {
  std::string Username, Password, Host;
  std::string Port;  // the PORT text, "3306" when absent or empty
  int64_t PortNumber = 3306;
  std::string Mysqldump;  // the dump program's path
  std::vector<std::string> FixedArgs;  // "-u" … the isolation flag and EXTRA_PARAMS
  bool AllDatabases = false;
  std::vector<std::string> Include, Exclude;

  // The command that dumps database d into d + ".sql".
  engine1::archiver::multiStreamParams::StreamParam Command(const std::string& d) const;
};

// Reads the properties; the error texts are the job log's: "Invalid port '%s'",
// "Couldn't find mysqldump binary (%s)", "Unknown MySQL isolation mode".
lib::Result<mysqlEngineProps> parseMysqlEngineProps(const PropertyMap& props);

job::CommandCompletion runBackupset_mysqlType_call(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                                   job::JobInProgress& jip, const backupParameters& p);

}  // namespace quarnc::tasks::backup
