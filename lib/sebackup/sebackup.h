// Turning the backup privilege on for the process. Once on, file reads for backup go
// through the backup-stream route first (lib/fs OpenForBackup).
#pragma once

#include <string_view>

#include "lib/errors/errors.h"

namespace lib::sebackup {

// The process's access token, as far as enabling a privilege goes.
class Token {
 public:
  virtual ~Token() = default;
  // Enables the named privilege; an account that does not hold it gives the Windows
  // error ERROR_NOT_ALL_ASSIGNED.
  virtual Error EnablePrivilege(std::string_view name) = 0;
};

// The token of this process. On Linux the backup privilege is held by root and by a
// process with CAP_DAC_READ_SEARCH in its effective set.
Token& ProcessToken();

// Enables "SeBackupPrivilege" and, on success, sets the process-wide flag.
Error EnableSEBackupPrivilege();
Error EnableSEBackupPrivilegeWith(Token& token);

// Whether the privilege has been turned on.
bool Enabled();
// Tests only: sets the flag directly (the system itself never clears it).
void SetEnabledForTesting(bool on);

}  // namespace lib::sebackup
