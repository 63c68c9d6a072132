// The process's diagnostic log: one shared logger that the program and its libraries
// write diagnostic lines to. By default each line goes to standard error prefixed with
// the local date and time ("2020/06/15 13:45:07 "); torvik's start-up replaces the
// output (the lines then go to standard output with a time stamp of its own) and
// removes the prefix. Distinct from lib/log, whose lines never carry a prefix.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/fmt/sprintf.h"

namespace lib::diaglog {

// Prefix flags.
inline constexpr int kDate = 1;                  // 2009/01/23
inline constexpr int kTime = 2;                  // 01:23:23
inline constexpr int kStdFlags = kDate | kTime;  // the default

// Receives one whole line (prefix, message, line feed) per call.
using Writer = std::function<lib::errors::Error(std::string_view)>;

void SetOutput(Writer w);
// Standard error, the default output.
lib::errors::Error WriteStderr(std::string_view line);
void SetFlags(int flags);
int Flags();

// Writes the message as one line: a line feed is added unless it ends with one.
lib::errors::Error Output(std::string_view message);
inline void Print(std::string_view message) { Output(message).Ignore(); }
template <typename... Args>
void Printf(std::string_view format, const Args&... args) {
  Output(lib::fmt::Sprintf(format, args...)).Ignore();
}

// The prefix that the flags give for the current local time.
std::string Prefix(int flags);

}  // namespace lib::diaglog
