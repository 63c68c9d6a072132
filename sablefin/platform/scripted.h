// A scripted SQL Server machine: the providers' answers, the server's databases, the
// virtual-device set's answers and the commands and data blocks the server feeds the
// device. It keeps the order the server keeps: the set is configured only once the
// BACKUP statement naming it runs, the statement lasts until the server closes the set
// (or the client goes away), and every call is recorded. In-process tests build a
// Script; whole-program runs name a fixture file in QUARN_SQLSERVER_FILE.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sablefin/fixture/fixture.h"
#include "sablefin/platform/platform.h"

namespace sablefin::platform {

struct ProviderAnswer {
  enum Kind { kMissing, kOpen, kError } kind = kMissing;
  ComError error;  // kError
};

struct ScriptedCommand {
  std::uint32_t code = kVdcWrite;
  std::string data;        // a write's block
  std::uint32_t size = 0;  // a read's size
};

struct Script {
  Hresult coInitialize = 0;
  Hresult createConnection = 0;
  std::uint32_t logon = 0, impersonate = 0;
  std::vector<std::pair<std::u16string, ProviderAnswer>> providers;  // absent ones are not installed
  std::vector<std::u16string> databases;                             // as the server holds them, tempdb too
  std::optional<ComError> listingFails;
  std::optional<size_t> listingFailsAfter;  // rows, then listingFails on the next move
  Hresult createDeviceSet = 0, createEx = 0, configuration = 0, openDevice = 0;
  enum class Statement { kOk, kHang, kFails, kFailsLate, kFailsAfterClose } statement = Statement::kOk;
  ComError statementError{winsys::Status(0x80040E14), u"BACKUP DATABASE is terminating abnormally."};
  std::vector<ScriptedCommand> commands;
  std::optional<Hresult> abort;  // GetCommand's status after the commands, in place of the close
  size_t completeFailsAt = 0;    // 1-based; 0: none
  Hresult completeFailure = winsys::kFail;
  std::optional<Timeouts> timeouts;
  std::string recordPath;
};

using Recorder = fixture::Recorder;

// Parses a fixture's lines; a bad line gives nullopt and says why.
std::optional<Script> ParseScript(std::string_view text, std::string& why);

Platform ScriptedPlatform(Script s, std::shared_ptr<Recorder> recorder);

// The platform for a whole-program run: the script of QUARN_SQLSERVER_FILE, else
// LinuxPlatform. A fixture that cannot be read gives nullopt and says why.
std::optional<Platform> FromEnvironment(std::string& why);

}  // namespace sablefin::platform
