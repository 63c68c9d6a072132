#include "torvik/torvik.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <thread>

#include "engine1_cmd/engine1_cmd.h"
#include "engine1_cmd/tasks/help.h"
#include "lib/flags/flags.h"
#include "lib/fmt/sprintf.h"
#include "lib/version/version.h"
#include "engine1/lock.h"
#include "quarnc/checktimezone/checktimezone.h"
#include "quarnc/quarnc.h"
#include "quarnc/tasks/checkprocess/checkprocess.h"
#include "quarnc/filteredlog/filteredlog.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/streamargs/streamargs.h"
#include "quarnc/sz/sz.h"
#include "quarnc/terminator/terminator.h"
#include "lib/protecttrace/protecttrace.h"
#include "torvik/profiling/profiling.h"

namespace torvik {

namespace {

Error WriteFd(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lib::errors::FromErrno(errno);
    done += static_cast<size_t>(n);
  }
  return nullptr;
}

void PrintErr(const std::string& text) {
  std::fflush(stdout);
  WriteFd(STDERR_FILENO, text).Ignore();
}

// The self-pipe through which the signal handler hands interrupts to the listener task.
int g_signal_pipe[2] = {-1, -1};

void OnSignal(int) {
  int saved = errno;
  char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signal_pipe[1], &c, 1);
  errno = saved;
}

}  // namespace

int usage() {
  PrintErr("Usage: torvik version\n");
  return 1;
}

std::string ModesText() {
  return "Usage: torvik MODE [ARGUMENTS...]\n"
         "\n"
         "Modes:\n"
         "  cmd -Action=NAME [FLAGS...]  an account, job or browsing action\n"
         "                               (docs/engine.md, \"Modes and actions\")\n"
         "  engine VERB [ARGUMENTS...]   one operation on the Storage Vault that the\n"
         "                               QUARN_ENGINE1_* variables name; \"torvik engine help\"\n"
         "                               lists the verbs (docs/engine.md, \"Engine verbs\")\n"
         "  stream                       the argument list as one base64 JSON line on\n"
         "                               standard input, for programs that start torvik\n"
         "  version                      prints the version\n"
         "  profiling-check              exit code 0 when profiling is built in\n"
         "  help                         this text\n";
}

void catchSignals(lib::context::CancelFunc cancel) {
  if (g_signal_pipe[0] < 0) {
    if (::pipe2(g_signal_pipe, O_CLOEXEC) != 0) return;
    ::fcntl(g_signal_pipe[1], F_SETFL, O_NONBLOCK);
  }
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  std::thread([cancel, fd = g_signal_pipe[0]] {
    for (;;) {
      char c;
      ssize_t n = ::read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      cancel();
    }
  }).detach();
}

void EnableFilteredLogger() { quarnc::filteredlog::EnableFilteredLogger(); }

lib::Result<std::vector<std::string>> DecodeStreamLine(std::string_view line) {
  return quarnc::streamargs::DecodeLine(line);
}

namespace {

// A person who asks gets the modes on standard output; one who gave none, or a word
// that is no mode, gets them on standard error with the failure's exit code.
bool IsHelpWord(std::string_view w) { return w == "help" || w == "-h" || w == "-help" || w == "--help"; }
bool IsMode(std::string_view w) {
  return w == "cmd" || w == "engine" || w == "stream" || w == "version" || w == "profiling-check";
}

int ModesOnError(std::string_view word) {
  std::string text;
  if (!word.empty()) text = lib::fmt::Sprintf("torvik: unknown mode %q\n\n", std::string(word));
  PrintErr(text + ModesText());
  return 1;
}

// Help is answered before any set-up: it runs nothing, and a person may ask anywhere,
// also outside the installation folder, whose time-zone data the set-up checks. What
// asks for no help (no mode, an unknown one) runs through the set-up as before.
std::optional<int> AnswerHelp() {
  const std::vector<std::string> args = lib::flags::ProcessArgs();
  if (args.size() < 2) return std::nullopt;
  if (IsHelpWord(args[1])) {
    WriteFd(STDOUT_FILENO, ModesText()).Ignore();
    return 0;
  }
  if (args[1] != "engine" || args.size() < 3) return std::nullopt;
  std::vector<std::string> rest{args[0]};
  rest.insert(rest.end(), args.begin() + 2, args.end());
  auto text = engine1_cmd::tasks::HelpRequested(rest);
  if (!text) return std::nullopt;
  WriteFd(STDOUT_FILENO, *text).Ignore();
  return 0;
}

int RunMode(const lib::context::Context& root) {
  std::vector<std::string> args = lib::flags::ProcessArgs();
  if (args.size() < 2) return ModesOnError("");
  // The engine alone, as a person tries it: the verbs, as for no mode at all. (A
  // stream's list without a verb is a program's, and gets the engine's own error.)
  if (args.size() == 2 && args[1] == "engine") {
    PrintErr(engine1_cmd::tasks::VerbsText());
    return 1;
  }
  if (args[1] == "stream") {
    auto line = quarnc::stdio::ReadBoundedLine(STDIN_FILENO, quarnc::stdio::kMaxStreamLine);
    auto list = line ? DecodeStreamLine(*line) : lib::Fail(line.error());
    if (!list) {
      PrintErr("torvik stream: " + list.error().Text() + "\n");
      return 1;
    }
    std::vector<std::string> replaced{args[0]};
    replaced.insert(replaced.end(), list->begin(), list->end());
    args = std::move(replaced);
    // A program's list names its mode; the stream carries no person's request for help.
    if (args.size() < 2) return usage();
    if (args[1] == "stream" || !IsMode(args[1])) return usage();
  }
  const std::string mode = args[1];
  args.erase(args.begin() + 1);
  lib::flags::SetProcessArgs(args);

  if (mode == "cmd") {
    Error e = quarnc::Quarnc_cmd_main(root);
    if (!e) return 0;
    PrintErr(e.Text() + "\n");
    return 1;
  }
  if (mode == "engine") {
    Error e = engine1_cmd::Engine1_cmd_main(root);
    if (!e) return 0;
    if (lib::errors::Is(e, lib::context::Canceled())) {
      PrintErr(quarnc::sz::Tr("The task did not complete.") + "\n" + e.Text() + "\n");
    } else {
      PrintErr(e.Text() + "\n");
    }
    return 1;
  }
  if (mode == "version") {
    std::printf("%s\n", lib::version::kVersion);
    std::fflush(stdout);
    return 0;
  }
  if (mode == "profiling-check") return profiling::Available() ? 0 : 1;
  return ModesOnError(mode);
}

}  // namespace

namespace {
int Start();
}  // namespace

int mainWithExitCode() {
  // The profiling hook runs last; the crash handler, inside it, first.
  struct Teardown {
    ~Teardown() { profiling::Teardown(); }
  } teardown;
  return lib::protecttrace::DeferHandler([] { return Start(); });
}

namespace {

int Start() {
  // Only one of the known codes, exactly as written, changes the language.
  if (const char* lang = std::getenv("QUARN_LANG"); lang && quarnc::sz::KnownLanguage(lang)) {
    quarnc::sz::GettextSetLanguage(lang);
  }

  // Lock holders on this device are judged by a process lookup, and the lock
  // conflict line is shown in the chosen language.
  quarnc::tasks::checkprocess::InstallAsLockProcessLookup();
  engine1::SetLockMessageTranslator([](std::string_view t) { return quarnc::sz::Tr(t); });

  // Writes to a reader that has gone fail with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  if (auto answered = AnswerHelp()) return *answered;

  // TLS 1.3 is on by default in the TLS library; nothing to switch.
  quarnc::checktimezone::Assert();

  auto [root, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  catchSignals(cancel);
  // The cancel pipe of the parent's key; its handlers run newest first, so this one,
  // registered first, runs after every later one has had its say.
  auto terminator = quarnc::terminator::NewTerminatorFromEnv();
  quarnc::terminator::SetProcessTerminator(terminator);
  terminator->RegisterSignalHandler([cancel = cancel] { cancel(); });

  EnableFilteredLogger();
  lib::flags::SetUsage([] { usage(); });

  // The process ends without destroying its process-wide objects: the cancel pipe's
  // socket and lock file would stay behind for every child that ever ran.
  struct StopPipe {
    quarnc::terminator::Terminator& t;
    ~StopPipe() { t.StopListening(); }
  } stopPipe{*terminator};
  return RunMode(root);
}

}  // namespace

}  // namespace torvik
