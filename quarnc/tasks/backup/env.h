// What every engine a backup job starts needs to find: the vault, its key, the item,
// the job's limits and what is left of the account's quota; and the key upkeep that
// gives every Storage Vault an encrypted key before its first backup.
#pragma once

#include <string_view>

#include "lib/errors/errors.h"
#include "libquarn/userprofile.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"
#include "quarnc/process/process.h"

namespace quarnc::tasks::backup {

struct engineParams {
  process::Environment Env;
  // Severity I, or E with the error; QuotaFailure when the quota is used up. The job
  // merges it whether or not Err is set.
  job::CommandCompletion Result;
  lib::Error Err;
};

engineParams buildEngine1ParamsForBackup(const config::CommandLineArguments& args,
                                         const libquarn::BackupJobAdvancedOptions& options, job::JobInProgress& jip,
                                         std::string_view sourceID, std::string_view destinationID,
                                         const libquarn::UserProfileConfig& profile);

// Seals every vault key that is still stored in the clear under the account password
// (format 2002), keeping the key itself, and gives a new random key to every vault
// that has none and was never initialised. Stores the profile only when a vault
// changed.
lib::Error encryptAllUnencryptedKeys(const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::backup
