// The child-process runner. A LaunchableProcess describes one child; every run starts a
// new one with an explicit environment, feeds its standard input, hands its output to
// two line callbacks, waits for it, and stops it when the caller's context ends: our
// own torvik children are asked through their cancel pipes and waited for, any other
// program is killed together with its process group (so that programs it started and
// that hold its output open cannot keep the run waiting). Children are always waited
// for, and they end with this process: each is sent SIGKILL when the thread that
// started it ends, which every run waits on its child (the Linux form of the job
// object that holds a job's processes), unless it is marked to outlive its parent.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace quarnc::process {

using lib::Error;
using lib::Result;
using lib::context::Context;

using Environment = std::map<std::string, std::string>;
using LineFunc = std::function<void(const std::string&)>;

// The raw command-line shell, as callers write it; it runs through /bin/sh -c.
inline constexpr const char* kCmdExe = "C:\\windows\\system32\\cmd.exe";

// Splits a child's output stream into lines as its bytes arrive, however the reads cut
// it. A line ends at a line feed, which it loses, and a carriage return before it; a
// UTF-16LE stream is split at the UTF-16 line feed instead, so that no character whose
// code holds the byte 10 breaks its line, and a line keeps its bytes but for that line
// feed. The bytes after the last line feed, if any, are the last line.
class LineSplitter {
 public:
  using Emit = std::function<void(std::string line)>;
  explicit LineSplitter(bool utf16 = false) : utf16_(utf16) {}
  void Feed(std::string_view bytes, const Emit& to);
  // The end of the stream.
  void Finish(const Emit& to);

 private:
  void deliver(std::string piece, const Emit& to);
  bool utf16_;
  std::string pending_;
  size_t scanned_ = 0;  // utf16: the bytes of pending_ already looked at, always even
};

struct LaunchableProcess {
  std::string Command;
  std::optional<Environment> Env;  // overrides of this process's environment
  std::vector<std::string> Args;
  std::shared_ptr<lib::io::Reader> StdinData;
  bool HasWinNativeArgs = false;
  std::string WinNativeArgs;  // the whole command line when HasWinNativeArgs
  // The program file started for a raw command line that is not the command
  // interpreter's; empty: the line's first argument.
  std::string NativeProgram;
  // Env is the child's whole environment (entries in its order), not overrides.
  bool ExactEnv = false;
  std::vector<std::pair<std::string, std::string>> EnvList;  // the entries when ExactEnv
  std::string Dir;  // working folder; empty: this process's
  // RunPassthrough only: the child reads this process's own standard input from where
  // it stands, and StdinData is not used. Nothing is read ahead on the child's behalf,
  // and a child that ends leaves no reader waiting on the input.
  bool InheritStdin = false;
  // The child runs on when this process ends, however it ends. Only for children that
  // report to the server on their own and are cancelled by their key, never by their
  // parent's end: the dispatcher's job processes.
  bool OutlivesParent = false;

  void SetStdinString(std::string_view text);
  void SetNativeArgs(std::string_view line);

  Error Run(const Context& ctx, const LineFunc& onStdout, const LineFunc& onStderr) const;
  struct WaitResult {
    std::string Stdout;  // the lines joined with no separator
    std::string Stderr;
    Error Err;
  };
  WaitResult RunWait(const Context& ctx) const;
  // For children that write UTF-16LE: lines end at the UTF-16 line feed and are
  // decoded (a trailing carriage return stays); a line that cannot be decoded is
  // skipped, and its error returned when the run itself succeeded.
  Error RunUTF16(const Context& ctx, const LineFunc& onStdout, const LineFunc& onStderr) const;
  // The child writes to this process's own standard output and error.
  Error RunPassthrough(const Context& ctx) const;
  // The child's standard output as a stream handed to consume, its standard error this
  // process's own, or its lines handed to onStderr (on a task of their own, all of them
  // before this returns); then the child is waited for. An error of consume is returned
  // once the child has been stopped (killed, unless it is one of ours) and collected.
  Error RunStreaming(const Context& ctx, const std::function<Error(lib::io::Reader& out)>& consume,
                     const LineFunc& onStderr = nullptr) const;
  // RunWait on a task of its own; the outcome is dropped.
  void RunIgnore() const;
  void RunIgnoreContext(const Context& ctx) const;

 private:
  // Run, the streams split into UTF-16LE lines when utf16.
  Error runLines(const Context& ctx, const LineFunc& onStdout, const LineFunc& onStderr, bool utf16) const;
};

LaunchableProcess NewLaunchableProcess(std::string command, std::optional<Environment> env,
                                       std::vector<std::string> args);
// Runs line through the command interpreter ("C:\windows\system32\cmd.exe /c " + line).
LaunchableProcess NewLaunchableProcess_Native(std::string_view line);

// How a child that did not end well ended: the error of a run ("exit status N", N
// being 128 plus the signal's number for a child that a signal ended).
class ExitError final : public lib::errors::ErrorBase {
 public:
  ExitError(int code, int signal) : code_(code), signal_(signal) {}
  std::string Text() const override;
  int Code() const { return code_; }
  // The signal that ended the child; 0 when it exited, or the run stopped it.
  int Signal() const { return signal_; }

 private:
  int code_;
  int signal_;
};

// Every start failure of Run, RunWait and RunUTF16: "Couldn't start process", but this
// one.
const Error& ErrCouldntStartProcess();

// A child is never started with an argument or environment entry that holds a NUL:
// the system would cut it short there, and the child would act on another value than
// the one it was given.
class NulInArgumentError final : public lib::errors::ErrorBase {
 public:
  NulInArgumentError(std::string program, size_t index) : program_(std::move(program)), index_(index) {}
  std::string Text() const override;
  // 0 for the program itself, then the arguments from 1; past them, the environment.
  size_t Index() const { return index_; }

 private:
  std::string program_;
  size_t index_;
};

// The child's environment: this process's, without its own "QUARN_TERMINATE", with the
// overrides put in. Entries are "NAME=value".
std::vector<std::string> ApplyProcessEnvironment(const std::optional<Environment>& overrides);

// Our children that listen on a cancel pipe: both "QUARN_SUBPROCESS" and
// "QUARN_TERMINATE" are among the overrides.
bool IsQuarnSubprocessWithTerminator(const std::optional<Environment>& overrides);

// The Linux file of a program name that the system uses in its Windows form:
// "torvik.exe" is "torvik", "dunmire.exe" is "dunmire" (any letter case); other names
// are unchanged.
std::string PlatformProgramName(std::string_view name);
// The program file that a command names: a name with a folder is used as it is, a bare
// name is looked for in the current folder and then along PATH.
Result<std::string> FindProgram(std::string_view command);

}  // namespace quarnc::process
