// Runs a PowerShell script as a child and hands back what it printed. The script goes
// to PowerShell in encoded form (UTF-16LE, base64), so no quoting of it ever arises;
// the scripts are fixed texts of the program and never hold outside input.
//
// JSONBytes adds a small output protocol on top: the script may print anything, then
// the marker line, then its result as JSON; the caller gets only what follows the
// marker.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace quarnc::process::powershell {

using lib::Error;
using lib::Result;

inline constexpr const char* kProgram = "powershell.exe";
inline constexpr const char* kBlockEnv = "QUARN_BLOCK_POWERSHELL";
inline constexpr std::string_view kOutputMarker = "###JSON_CONTENT_OUTPUT###";

// The text PowerShell receives for a script: the preamble that stops at the first
// error of any command, then the script.
std::string FullScript(std::string_view script);
// The four arguments for a script: "-NoProfile", "-NonInteractive", "-EncodedCommand"
// and the full text as UTF-16LE (no byte-order mark, no terminating zero) in standard
// base64.
std::vector<std::string> Arguments(std::string_view script);

struct CommandResult {
  std::string Stdout;  // the lines joined with nothing between them
  std::string Stderr;
  Error Err;
};
// Runs one script; both texts are returned also when the run failed. With
// QUARN_BLOCK_POWERSHELL non-empty nothing is started: "Powershell access disabled".
CommandResult RunCommand(const lib::context::Context& ctx, std::string_view script);

// Runs a script that prints the marker and then JSON, with a stand-in ConvertTo-JSON
// for PowerShell versions without one; returns the bytes after the first marker.
Result<std::string> JSONBytes(const lib::context::Context& ctx, std::string_view script);
// What JSONBytes makes of a finished run (pure).
Result<std::string> JSONBytesOf(const CommandResult& run);

// A bare object becomes a list of one; anything else is returned unchanged.
std::string ExpectArray(std::string_view bytes);
// The messages of the error elements in PowerShell's serialised error stream, each
// without the encoded line end at its end.
std::vector<std::string> GetCLIXMLErrors(std::string_view text);

}  // namespace quarnc::process::powershell
