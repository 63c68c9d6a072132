// A local-folder vault as an account's stored profile describes it: its engine
// environment with the key the profile holds, and what a restore of one of its
// snapshots gives.
#pragma once

#include <map>
#include <string>

#include "tests/support/backup_server.h"

namespace tests::support {

// The engine environment of vault destID (a type 1002 vault in folder) with the key
// that the account's stored profile holds for it, opened with the account password.
std::map<std::string, std::string> ProfileVaultEnv(const BackupServer& srv, const std::string& user,
                                                   const std::string& password, const std::string& destID,
                                                   const std::string& folder);

// Restores snapshot with the engine into dst and gives the restored files' contents by
// file name (empty when nothing was restored).
std::map<std::string, std::string> RestoreFilesByName(const std::map<std::string, std::string>& env,
                                                      const std::string& snapshot, const std::string& dst);

}  // namespace tests::support
