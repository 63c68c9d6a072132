// sablefin's command line and its password line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sablefin/console/console.h"
#include "sablefin/platform/platform.h"

namespace sablefin::options {

enum class AuthMode : std::int32_t { kWindows = 0, kNative = 1 };

// 0 full copy-only, 1 full, 2 differential, 3 log, 4 log without truncation.
enum class BackupMode : std::int32_t { kFullCopyOnly = 0, kFull = 1, kDifferential = 2, kLog = 3, kLogNoTruncate = 4 };

struct DumpOptions {
  std::u16string database;
  std::u16string instance;  // empty: the default instance
  AuthMode authMode = AuthMode::kWindows;
  std::u16string username;
  std::u16string password;
  // The logon under another account; the statement thread impersonates it too.
  std::optional<platform::Token> logonToken;
  BackupMode backupMode = BackupMode::kFullCopyOnly;
  std::u16string deviceSetName;
  std::u16string backupStatement;
};

enum class RunMode { kBackup, kList };

struct CommandLine {
  DumpOptions options;
  RunMode mode = RunMode::kBackup;
  bool authModeGiven = false;
  bool usernameGiven = false;
};

// Parses the arguments after the program name. "--list" switches the console to UTF-16
// as it is met, so that later messages are UTF-16 too. A bad argument prints its line
// on standard error and gives nullopt (exit code 255).
std::optional<CommandLine> Parse(const std::vector<std::u16string>& args, console::Console& console);

// The password line: the bytes up to the first line feed (read one at a time, so that
// nothing after it is taken), without a carriage return right before it, as UTF-8.
std::u16string ReadPasswordLine(platform::ByteStream& in);

}  // namespace sablefin::options
