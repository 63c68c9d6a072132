// What the searches for database programs (mysqldump, mongodump, the MongoDB shell)
// share: the folders of installed servers, ranked by the version number in their
// names, under Windows folders that reach the Linux tree through the drive map.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"

namespace quarnc::process::programsearch {

// The Linux file of a program that the system names in its Windows form
// ("mysqldump.exe" is "mysqldump").
std::string ProgramFile(std::string_view windowsName);

// The text read as a decimal number at 32-bit floating-point precision, the whole text
// and nothing else; none otherwise.
std::optional<float> VersionNumber(std::string_view text);

// The Linux folder of a Windows path such as "C:\\Program Files" through the drive
// map; empty when the drive has no folder here.
std::string WindowsFolder(std::string_view windowsPath);

// The names of the sub-folders of a folder; none when it cannot be read.
std::vector<std::string> SubFolders(const std::string& dir);

// Whether a regular file exists at the path; the existence check's error otherwise.
lib::Error CheckExists(const std::string& path);

// The platform's not-found error: "file does not exist".
lib::Error ErrNotExist();

// The program file found along PATH (after the working directory), as the last step
// of every search; ErrNotExist when there is none.
lib::Result<std::string> OnPath(std::string_view windowsName);

}  // namespace quarnc::process::programsearch
