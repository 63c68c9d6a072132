// The backup step of Protected Items of type "engine1/mssql" (SQL Server databases):
// one run of the companion program "dunmire.exe" per database, each streaming a backup
// that the engine stores as NAME.bak, NAME.ibk or NAME.log.
#pragma once

#include <string>
#include <vector>

#include "engine1/archiver/multiStreamParams/multiStreamParams.h"
#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

// 1 full copy-only, 2 full base image, 3 differential, 4 log truncating, 5 log without
// truncation.
struct mssqlBackupMode {
  int value = 1;
  // The display name (translated); "Unknown (%d)" outside 1 to 5.
  std::string String() const;
  // "bak", "ibk" or "log"; "bak" outside 1 to 5.
  std::string Extension() const;
  bool operator==(const mssqlBackupMode&) const = default;
  auto operator<=>(const mssqlBackupMode&) const = default;
};

struct cmdArgsResult {
  engine1::archiver::multiStreamParams::StreamParam msp;
  mssqlBackupMode finalMode;
  std::string warnings;
};

struct mssqlEngineProps {
  std::string Username, Password;
  std::string Instance;  // empty for the default instance
  std::string AuthMode;  // "native" or "windows"
  mssqlBackupMode BackupMode;
  bool AllDatabases = false;
  std::vector<std::string> Include, Exclude;

  // The command of database d; "Invalid backup mode" for a mode outside 1 to 5.
  lib::Result<cmdArgsResult> GetCmdArgs(const std::string& d) const;
};

mssqlEngineProps parseMssqlEngineProps(const PropertyMap& props);

job::CommandCompletion runBackupset_mssqlType_callRequiresAdmin(const lib::context::Context& ctx,
                                                                const config::CommandLineArguments& args,
                                                                job::JobInProgress& jip, const backupParameters& p);

// Whether the step needs administrator rights: every login but the delegate service's
// own account with Windows authentication and no password does.
bool mssqlTypeRunsElevated(const PropertyMap& props);

}  // namespace quarnc::tasks::backup
