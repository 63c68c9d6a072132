// The standard streams of a torvik process. Every reader of standard input continues
// exactly where the previous one stopped: the stream argument line, the password line,
// then what an action or engine verb reads. The line reader therefore never reads ahead.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace quarnc::stdio {

// One line of standard input, read without taking any byte after its line feed. The
// line feed is consumed and not returned; carriage returns are dropped wherever they
// are; end of input or a read error ends the line. Empty at the end of input.
std::string GetLineFromStdin();
// The same on any file descriptor.
std::string GetLineFromFd(int fd);

// The longest argument line of "stream" and the longest password line, each with its
// line feed: far beyond what the system's own writers send, and a bound on what an
// endless line would make a reader hold.
inline constexpr size_t kMaxStreamLine = size_t{16} << 20;
inline constexpr size_t kMaxPasswordLine = 65536;

// GetLineFromFd of a line that with its line feed fills at most max bytes; a longer
// one fails with "Line too long on standard input" (translated), read up to that point.
lib::Result<std::string> ReadBoundedLine(int fd, size_t max);

// The password line of "-PasswordOnStdin", read like GetLineFromFd but for the carriage
// returns: one just before the line feed is dropped, and any other fails the reading,
// since dropped it would make another password, which the server would refuse with no
// word of why. A line longer than kMaxPasswordLine fails with "The password line is
// too long." (translated).
lib::Result<std::string> ReadPasswordLine(int fd);

// The longest input line an action takes: the line with its line feed fills at most
// this many bytes.
inline constexpr size_t kMaxInputLine = 65536;

// One input line of an action (paths, snapshot IDs), read like GetLineFromFd: none at the end of input, so that an empty line is told from the end;
// only a carriage return just before the line feed is dropped. A line longer than
// kMaxInputLine allows fails with "Line too long on standard input" (translated), read
// up to the point where it became too long; a failed read fails too.
lib::Result<std::optional<std::string>> ReadInputLine(int fd);
// Every line that is not empty up to the end of input, in order. The first failure of
// ReadInputLine ends the reading and is returned: a caller never acts on part of what
// was asked.
lib::Result<std::vector<std::string>> ReadInputLines(int fd);

// True when the text holds a line feed or a carriage return. Paths, snapshot IDs and
// the password travel one per line of standard input, so such a text would arrive as
// several lines or changed: every writer of that input refuses it before a child
// starts, and the restore and remove actions refuse a line that still holds a
// carriage return.
bool HoldsLineBreak(std::string_view text);
// The one line that refuses such a path of a restore or of a removal, and such a
// password (translated; the path quoted with its line breaks escaped).
std::string RestorePathLineBreak(std::string_view path);
std::string RemovePathLineBreak(std::string_view path);
std::string PasswordLineBreak();
// The first of the paths that holds a line break, as its refusal; nothing when none.
std::optional<std::string> RefuseRestorePaths(const std::vector<std::string>& paths);
std::optional<std::string> RefuseRemovePaths(const std::vector<std::string>& paths);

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
