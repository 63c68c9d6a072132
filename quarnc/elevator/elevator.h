// The elevator link. Steps that need administrator rights are forwarded to the elevator,
// a torvik process with those rights that serves the local socket "quarnc.elevator.v1":
// the forwarding process sends one command, relays the output lines of the elevated run
// as its own and ends with the run's result.
//
// Every message is one line: the record's JSON, in base64 (standard alphabet, padded),
// and a line feed. The client writes one ElevatorCommand; the server answers with
// ElevatorProcessUpdate lines, the last one of type 13003, and closes the connection.
//
// Before anything is sent, the client checks who serves the name: root or this
// account, running this very program file. Anyone else never sees the command (nor
// the password that its standard input starts with).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/exacttext.h"
#include "lib/json/record.h"
#include "lib/localsocket/localsocket.h"

namespace quarnc::elevator {

using lib::Error;
using lib::Result;

inline constexpr const char* kPipeName = "quarnc.elevator.v1";
// The longest line either side reads, line feed not counted.
inline constexpr size_t kMaxLineBytes = 65535;

enum ElevatorCommandCommandType : int {
  kCommandRun = 12001,   // run a torvik command
  kCommandPing = 12002,
};

enum ElevatorProcessCommandType : int {
  kUpdateStdout = 13001,  // one line of the child's standard output
  kUpdateStderr = 13002,  // one line of its standard error, or a message of the elevator
  kUpdateExit = 13003,    // the run has ended; Num is 0 for success, 1 for failure
  kUpdateBusy = 13004,    // nothing was run: the elevator has no slot for it now (Str says so)
};

struct ElevatorCommand {
  int CommandType = 0;
  // Null when absent; decoding makes a null or missing list or map empty.
  std::optional<std::vector<std::string>> Args;
  std::optional<std::map<std::string, std::string>> Env;
  std::string Stdin;

  // The line without its line feed.
  Result<std::string> Serialize() const;

  // Connects, checks the server (CheckElevatorPeer), writes the command and hands each
  // update to callback in order until the server closes the connection. A line that
  // does not decode is "Bad elevator protocol message (%s)"; a line longer than
  // kMaxLineBytes ends the reading with an error as well.
  Error TrySubmitCommand(const std::function<void(int type, const std::string& line, int64_t num)>& callback) const;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    // Arguments and input name files as the user gave them, in bytes that need not be
    // UTF-8.
    return Members(Member("CommandType", &ElevatorCommand::CommandType),
                   MemberWith<ExactTextListCodec>("Args", &ElevatorCommand::Args), Member("Env", &ElevatorCommand::Env),
                   MemberWith<ExactTextCodec>("Stdin", &ElevatorCommand::Stdin));
  }
};

struct ElevatorProcessUpdate {
  int CommandType = 0;
  std::string Str;
  int64_t Num = 0;

  Result<std::string> Serialize() const;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("CommandType", &ElevatorProcessUpdate::CommandType),
                   MemberWith<ExactTextCodec>("Str", &ElevatorProcessUpdate::Str, kOmitEmpty),
                   Member("Num", &ElevatorProcessUpdate::Num, kOmitEmpty));
  }
};

// Reads the lines of one side of a connection: each without its line feed (and a
// carriage return before it). A line longer than kMaxLineBytes is an error.
class LineReader {
 public:
  explicit LineReader(lib::localsocket::Conn& conn);
  // The next line; nullopt at the end of the stream.
  Result<std::optional<std::string>> Next();

 private:
  static std::unexpected<Error> TooLong();

  lib::localsocket::Conn& conn_;
  std::string buf_;
  size_t scanned_ = 0;
  bool eof_ = false;
};

Result<ElevatorCommand> NewElevatorCommand(std::string_view line);
Result<ElevatorProcessUpdate> NewElevatorProcessUpdate(std::string_view line);

// Whether the flag of this name (without dashes or value) takes the next argument as
// its value, as the front end's flag set declares it.
using TakesValue = std::function<bool(std::string_view name)>;

// The arguments forwarded for a "cmd" invocation: "cmd", then every argument after
// the mode word except the flags "-Elevate" and "-ElevatorReadStdin" (one or two
// dashes, with or without "=value"). Other arguments are kept, flag values included
// even when they read like those flags ("-Username -Elevate"), and so is everything
// after the flags end.
std::vector<std::string> ForwardedArgs(const std::vector<std::string>& argsAfterMode, const TakesValue& takesValue);

// Whether process pid runs this process's own program file (the same file, however it
// was reached). Fails when that process's program file cannot be looked at.
Result<bool> RunsThisProgram(pid_t pid);

// Whether the process at the other end of a connection may act as the elevator: it
// runs as root or as this process's account, and runs the same program file as this
// process. A root process whose program file this account may not inspect is judged
// by its process name instead.
Error CheckElevatorPeer(const lib::localsocket::PeerCred& peer);

// Where a forwarded invocation reads and writes.
struct ElevatedIO {
  // The rest of standard input, read to its end; null forwards no input.
  std::function<std::string()> ReadStdin;
  // Each relayed line with its line feed, and the forwarding process's own warning and
  // error lines.
  std::function<void(std::string_view)> Stdout;
  std::function<void(std::string_view)> Stderr;
};

// This process's own streams; readStdin is the value of "-ElevatorReadStdin".
ElevatedIO StandardIO(bool readStdin);

// Forwards one "cmd" invocation to the elevator and relays its run. argsAfterMode are
// the arguments after the mode word "cmd", as given. Returns the exit code for the
// process to end with: the elevated run's ("Num" of its exit update), or 1 with a
// warning when the elevator cannot be reached, is not to be trusted, breaks the
// protocol or ends without an exit update. While it waits, a cancel request that
// reaches this process is passed on to the elevated run.
// takesValue tells the flags that take a value (none when null).
int RunElevated(const std::vector<std::string>& argsAfterMode, const ElevatedIO& io,
                const TakesValue& takesValue = {});

}  // namespace quarnc::elevator
