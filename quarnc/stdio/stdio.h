// The standard streams of a torvik process. Every reader of standard input continues
// exactly where the previous one stopped: the stream argument line, the password line,
// then what an action or engine verb reads. The line reader therefore never reads ahead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace quarnc::stdio {

// One line of standard input, read a byte at a time. The line feed is consumed and not
// returned; carriage returns are dropped wherever they are; end of input or a read
// error ends the line. Empty at the end of input.
std::string GetLineFromStdin();
// The same on any file descriptor.
std::string GetLineFromFd(int fd);

// Everything that remains of standard input. A read error ends the reading; what was
// read until then is returned.
std::string GetStdin();
std::string GetAllFromFd(int fd);
// Everything that remains on fd up to its end; a read error is returned.
lib::Result<std::string> ReadAllFromFd(int fd);

// The text on standard output, written whole past any buffer; false when that fails
// (the reader is gone).
bool WriteStdout(std::string_view text);

// The text and a line feed on standard output, flushed at once.
void PrintLine(std::string_view text);

// The standard-output heartbeat: every 15 seconds (first 15 seconds after the call,
// then 15 seconds after each print) prints the line and a line feed on standard output;
// when that fails, the reader is gone and the process ends at once with exit_code,
// running no clean-up. Returns when the context is cancelled.
void DieIfStdoutClosed(const lib::context::Context& ctx, const std::string& line, int exit_code);

// The heartbeat with its print and its ending supplied (false from write = failed).
void Heartbeat(const lib::context::Context& ctx, const std::string& line,
               const std::function<bool(std::string_view)>& write, const std::function<void()>& die);

}  // namespace quarnc::stdio
