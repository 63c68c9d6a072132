// The Windows Server Backup items ("engine1/systemstate", "engine1/windowssystem"): wbadmin
// writes an image into a spool folder, the files item backs that folder up from a shadow
// copy, and the folder is removed again. The path rules and wbadmin's arguments are
// pure functions; the common step runs wbadmin (found by name on PATH) and cleans up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quarnc/tasks/backup/types.h"

namespace quarnc::tasks::backup {

inline constexpr const char* kWbAdminExe = "C:\\Windows\\System32\\wbadmin.exe";
// The program started for kWbAdminExe on this platform.
inline constexpr const char* kWbAdminProgram = "wbadmin";

// The spool path of a "TEMPVOLUME" value: "C:" for an empty one, a UNC path unchanged,
// else the first letter and a colon; any other first character is the error.
lib::Result<std::string> wbAdminSpoolPath(std::string_view tempVolume);
// Where wbadmin writes its image: spool + "\WindowsImageBackup".
std::string wbAdminImageFolder(std::string_view spool);
// wbadmin's arguments of the two items, without the target.
std::vector<std::string> systemStateArgs();
std::vector<std::string> windowsSystemArgs(const PropertyMap& props);
// Whether wbadmin is installed (the program is found).
bool wbAdminPresent();

job::CommandCompletion runBackupset_wbAdminCommon(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                                  job::JobInProgress& jip, const std::string& sourceID,
                                                  const process::Environment& env, const std::string& description,
                                                  std::string_view tempVolume, std::vector<std::string> wbArgs);

}  // namespace quarnc::tasks::backup
