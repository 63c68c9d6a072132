// Logging the process in to a Windows network share for the life of the login session.
// On Linux the connection call is a stand-in: it records each attempt and succeeds
// only for a share path (\\server\share) that is reachable as a path here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace lib::winsmb {

// The server-and-share part (\\server\share) of a UNC path, slashes made backslashes;
// the path exactly as given when it is not of that form.
std::string NormaliseUNCPath(std::string_view path);

// Connects to the share of path with the user name and password, not remembered
// across logons.
Error NetUseTemporary(const lib::context::Context& ctx, std::string_view path, std::string_view username,
                      std::string_view password);

// The universal (UNC) name of a path on a drive that is mapped to a network share:
// "X:\rest" on a drive mapped to \\server\share gives "\\server\share\rest" (either
// separator accepted, backslashes out). Stand-in for the system's mapped-drive table:
// drive X is mapped when the drives folder holds a file "X.unc" whose first line is the
// share's UNC path. A path on no mapped drive fails with ERROR_NOT_CONNECTED, a name
// that does not fit the 1024-byte result buffer of the Windows call with ERROR_MORE_DATA.
Result<std::string> UniversalNameIn(std::string_view drivesDir, std::string_view path);
// UniversalNameIn with the drives folder of the setting QUARN_DRIVES_DIR.
Result<std::string> UniversalName(std::string_view path);

// The share paths (after NormaliseUNCPath) and user names of the connection attempts
// so far, for tests; the password is never kept.
struct Attempt {
  std::string remote;
  std::string username;
};
std::vector<Attempt> RecordedAttempts();
void ClearRecordedAttempts();

}  // namespace lib::winsmb
