/*
 * Runs a child process for a job and folds its output and its ending into one CommandCompletion.
 * The runners differ in the process they pass and the options they choose; runStreamIntoCommon
 * does the work for them all, and the stream-mode ones reach it through streamModeInto. It builds
 * one line handler per output stream, wrapping filters around a sink, then runs the child. The
 * handlers and the failure branch share the same completion, which is returned once the run is
 * over.
 */
#include "quarnc/job/runners.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "quarnc/job/controlstatements/controlstatements.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/streamargs/streamargs.h"
#include "quarnc/sz/sz.h"

namespace quarnc::job {

using libquarn::Severity;

namespace {

// Drops a line equal to the one before it.
process::LineFunc makeMessageDeduper(process::LineFunc next) {
  // The start value is a lone NUL rather than an empty string, so that an empty first line still
  // gets through. Only direct repeats go: A, A, B, A comes out as A, B, A. Each call makes a
  // filter with its own memory, so the two streams never suppress each other's lines.
  return [next = std::move(next), last = std::string(1, '\0')](const std::string& line) mutable {
    if (line == last) return;
    last = line;
    next(line);
  };
}

void PrintStderrLine(const std::string& line) {
  std::string s = line + "\n";
  // The text and its line feed go out in one call, so another thread's stdio output cannot land
  // between them.
  std::fwrite(s.data(), 1, s.size(), stderr);
  std::fflush(stderr);
}

// A folder of its own under the system's temporary folder, removed with everything in
// it when the run ends.
class PrivateTemp {
 public:
  PrivateTemp() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec) base = "/tmp";
    std::string tmpl = base + "/backup-XXXXXX";
    // mkdtemp fills in the X's in place, so tmpl holds the real name afterwards. On failure path_
    // stays empty, which callers must check and which leaves the destructor nothing to remove.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~PrivateTemp() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

CommandCompletion runStreamIntoCommon(const lib::context::Context& ctx, LaunchableProcess proc, JobInProgress& jip,
                                      const runStreamIntoOptions& opts, const ChildFailureJudge* judge) {
  // Lives at function scope so that the folder outlasts the child. If it could not be created, the
  // child still runs, with its environment left as it was.
  std::optional<PrivateTemp> temp;
  if (opts.PrivateTempDir) {
    temp.emplace();
    if (!temp->Path().empty()) {
      if (!proc.Env) proc.Env.emplace();
      for (const char* name : {"TMP", "TEMP", "TMPDIR"}) (*proc.Env)[name] = temp->Path();
    }
  }
  CommandCompletion cc;
  cc.Sev = Severity::Info;

  process::LineFunc onStdout = [&](const std::string& line) {
    if (opts.UseStdoutNotJip) {
      controlstatements::PrintLine(line);
    } else {
      jip.LogInfo(line);
    }
  };
  if (opts.DedupLogMessages) onStdout = makeMessageDeduper(std::move(onStdout));
  if (opts.ParseControlLines) {
    // Wrapped last, so control lines are taken out before the deduper sees them: repeated control
    // lines are each parsed, and A, control line, A logs A once.
    onStdout = [&cc, next = std::move(onStdout)](const std::string& line) {
      if (!cc.tryParseControlLine(line)) next(line);
    };
  }
  process::LineFunc onStderr = [&](const std::string& line) {
    // This sits inside the deduper, so with DedupLogMessages set the judge gets a directly
    // repeated line once.
    if (judge && judge->OnStderr) judge->OnStderr(line);
    if (opts.UseStdoutNotJip) {
      PrintStderrLine(line);
    } else {
      jip.LogCC(line, Severity::Warning, cc);
    }
  };
  if (opts.DedupLogMessages) onStderr = makeMessageDeduper(std::move(onStderr));

  if (lib::Error err = proc.Run(ctx, onStdout, onStderr)) {
    std::string text;
    if (lib::errors::Is(err, process::ErrCouldntStartProcess())) {
      text = lib::fmt::Sprintf(sz::Tr("Couldn't launch %s"), opts.ShortDescription);
    } else {
      text = lib::fmt::Sprintf(sz::Tr("The %s encountered a problem (%s)"), opts.ShortDescription, err.Text());
    }
    Severity sev = Severity::Error;
    // Asked after a failed start as well as a failed exit, and before the failure itself is
    // logged, so cc holds only what the output led to. The failure goes to jip even when the
    // output did not.
    if (judge && judge->ExitSeverity) sev = judge->ExitSeverity(err, cc);
    jip.LogCC(text, sev, cc);
  }
  return cc;
}

CommandCompletion RunNoStreamButCatch(const lib::context::Context& ctx, const LaunchableProcess& proc,
                                      JobInProgress& jip, std::string_view description) {
  // Flags in order: control lines parsed, repeats kept, own streams used, no private folder.
  return runStreamIntoCommon(ctx, proc, jip, {std::string(description), true, false, true, false});
}

std::string StreamModeInput(const std::vector<std::string>& args, const std::optional<std::string>& further) {
  std::string in = streamargs::EncodeLine(args);
  // Further input that is present but empty still adds the line feed; only nullopt leaves it out.
  if (further) in += "\n" + *further;
  return in;
}

LaunchableProcess StreamModeProcess(Environment& env, const std::vector<std::string>& args,
                                    const std::optional<std::string>& further) {
  LaunchableProcess p = process::quarnprocess::New(&env, {"stream"});
  p.SetStdinString(StreamModeInput(args, further));
  return p;
}

namespace {
CommandCompletion streamModeInto(const lib::context::Context& ctx, JobInProgress& jip, std::string_view description,
                                 const std::optional<std::string>& further, Environment& env,
                                 const std::vector<std::string>& args, const ChildFailureJudge* judge) {
  // env refers to the by-value parameter of the calling runner, which lives until the run is over,
  // so changes made to it never reach that runner's caller.
  return runStreamIntoCommon(ctx, StreamModeProcess(env, args, further), jip,
                             {std::string(description), true, true, false, true}, judge);
}
}  // namespace

CommandCompletion Message2_torvik_into_stdin(const lib::context::Context& ctx, JobInProgress& jip,
                                             std::string_view description,
                                             const std::optional<std::string>& further, Environment env,
                                             const std::vector<std::string>& args) {
  return streamModeInto(ctx, jip, description, further, env, args, nullptr);
}

CommandCompletion Message2_torvik_into_judged(const lib::context::Context& ctx, JobInProgress& jip,
                                              std::string_view description, Environment env,
                                              const std::vector<std::string>& args, const ChildFailureJudge& judge) {
  return streamModeInto(ctx, jip, description, std::nullopt, env, args, &judge);
}

CommandCompletion Message2_torvik_into(const lib::context::Context& ctx, JobInProgress& jip,
                                       std::string_view description, Environment env,
                                       const std::vector<std::string>& args) {
  return Message2_torvik_into_stdin(ctx, jip, description, std::nullopt, std::move(env), args);
}

CommandCompletion RunStreamCustomCommand(const lib::context::Context& ctx, JobInProgress& jip,
                                         std::string_view commandLine) {
  // With every flag off, a line that looks like a control line is logged as plain text and cannot
  // alter the result.
  return runStreamIntoCommon(ctx, process::NewLaunchableProcess_Native(commandLine), jip,
                             {sz::Tr("custom command"), false, false, false, false});
}

CommandCompletion Message2_command_into_noControl_dedup(const lib::context::Context& ctx, JobInProgress& jip,
                                                        std::string_view description,
                                                        const std::optional<std::string>& input,
                                                        const Environment& env, const std::string& program,
                                                        const std::vector<std::string>& args) {
  LaunchableProcess p = process::NewLaunchableProcess(program, env, args);
  // An empty string still sets the standard input; only nullopt skips the call.
  if (input) p.SetStdinString(*input);
  return runStreamIntoCommon(ctx, std::move(p), jip, {std::string(description), false, true, false, false});
}

}  // namespace quarnc::job
