// How a job starts its children and turns their output into the job's log and its
// result: standard-output lines are parsed for CONTROL lines or logged, standard-error
// lines become warnings, directly repeated lines can be dropped, and a failed start or
// a failed exit becomes an error line of the job. A runner never returns an error.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "quarnc/job/completion.h"
#include "quarnc/job/jobinprogress.h"
#include "quarnc/process/process.h"

namespace quarnc::job {

using process::Environment;
using process::LaunchableProcess;

struct runStreamIntoOptions {
  std::string ShortDescription;  // names the child in failure messages
  bool ParseControlLines = false;
  bool DedupLogMessages = false;
  bool UseStdoutNotJip = false;  // the child's output goes to this process's own streams
  bool PrivateTempDir = false;   // the child gets a temporary folder of its own
};

// For a caller that knows what its child's failures mean: sees each standard-error line
// before it is logged, and gives the severity of the line that a failed exit logs (else
// Error), from the exit's error and the result so far.
struct ChildFailureJudge {
  std::function<void(const std::string& line)> OnStderr;
  std::function<libquarn::Severity(const lib::Error& exit, const CommandCompletion& cc)> ExitSeverity;
};

CommandCompletion runStreamIntoCommon(const lib::context::Context& ctx, LaunchableProcess proc, JobInProgress& jip,
                                      const runStreamIntoOptions& opts, const ChildFailureJudge* judge = nullptr);

// A process the caller prepared; its output goes to this process's own streams.
CommandCompletion RunNoStreamButCatch(const lib::context::Context& ctx, const LaunchableProcess& proc,
                                      JobInProgress& jip, std::string_view description);
// The program itself in stream mode, the arguments on its standard input.
CommandCompletion Message2_torvik_into(const lib::context::Context& ctx, JobInProgress& jip,
                                       std::string_view description, Environment env,
                                       const std::vector<std::string>& args);
// Message2_torvik_into with the child's failures judged by the caller.
CommandCompletion Message2_torvik_into_judged(const lib::context::Context& ctx, JobInProgress& jip,
                                              std::string_view description, Environment env,
                                              const std::vector<std::string>& args, const ChildFailureJudge& judge);
CommandCompletion Message2_torvik_into_stdin(const lib::context::Context& ctx, JobInProgress& jip,
                                             std::string_view description,
                                             const std::optional<std::string>& further, Environment env,
                                             const std::vector<std::string>& args);
// A command line through the command interpreter.
CommandCompletion RunStreamCustomCommand(const lib::context::Context& ctx, JobInProgress& jip,
                                         std::string_view commandLine);
// Another program, with the given input as its standard input when there is one.
CommandCompletion Message2_command_into_noControl_dedup(const lib::context::Context& ctx, JobInProgress& jip,
                                                        std::string_view description,
                                                        const std::optional<std::string>& input,
                                                        const Environment& env, const std::string& program,
                                                        const std::vector<std::string>& args);

// The standard input of a stream-mode child: base64 of the JSON list, then, when
// given, a line feed and the further input.
std::string StreamModeInput(const std::vector<std::string>& args, const std::optional<std::string>& further);
// The stream-mode child as Message2_torvik_into_stdin starts it.
LaunchableProcess StreamModeProcess(Environment& env, const std::vector<std::string>& args,
                                    const std::optional<std::string>& further);

}  // namespace quarnc::job
