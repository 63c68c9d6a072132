// torvik's entry: the set-up every torvik process performs (language, time-zone check,
// root cancellation context with its triggers, diagnostic log), the selection of the
// mode by the first argument, and the exit code of each outcome.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace torvik {

using lib::Error;

// The whole entry; the process exits with its result. Reads the argument list from
// lib::flags::ProcessArgs().
int mainWithExitCode();

// Prints "Usage: torvik version" on standard error; gives 1.
int usage();

// The modes and where each is described: what "torvik help" prints.
std::string ModesText();

// Starts the task that cancels the root context on every console interrupt (SIGINT,
// SIGTERM, SIGHUP). The process does not end on its own.
void catchSignals(lib::context::CancelFunc cancel);

// Routes the diagnostic log to standard output behind the local time, without a
// prefix of its own (lines of the idle-connection 408 notice are dropped).
void EnableFilteredLogger();

// The argument line of "stream" mode (quarnc/streamargs).
lib::Result<std::vector<std::string>> DecodeStreamLine(std::string_view line);

}  // namespace torvik
