#include "quarnc/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <expected>
#include <mutex>
#include <thread>

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/sync/channel.h"
#include "lib/sync/scope_guard.h"
#include "lib/utf16le/utf16le.h"
#include "quarnc/process/cmdline.h"
#include "quarnc/sz/sz.h"
#include "quarnc/terminator/terminator.h"
#include "lib/sync/thread_safety.h"

extern char** environ;

namespace quarnc::process {

namespace errors = lib::errors;
using lib::sync::Channel;

namespace {

constexpr size_t kQueueLines = 2048;
constexpr size_t kReadBuffer = 4096;

bool EqualFold(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Writes to a child that has gone must fail with an error, not end this process.
void IgnoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
}

struct Pipe {
  int r = -1, w = -1;
  Error Open() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errors::Wrap(errors::FromErrno(errno), "pipe");
    r = fds[0];
    w = fds[1];
    return {};
  }
  void CloseR() {
    if (r >= 0) close(r);
    r = -1;
  }
  void CloseW() {
    if (w >= 0) close(w);
    w = -1;
  }
  ~Pipe() {
    CloseR();
    CloseW();
  }
};

// What a run executes: the program file and its argument vector.
struct ExecPlan {
  std::string file;
  std::vector<std::string> argv;
};

Result<ExecPlan> PlanExec(const LaunchableProcess& p) {
  std::optional<std::string> shellText;
  std::vector<std::string> argv;
  if (p.HasWinNativeArgs) {
    shellText = CommandInterpreterText(p.WinNativeArgs);
    if (!shellText) {
      argv = SplitCommandLine(p.WinNativeArgs);
      if (argv.empty()) return Fail(errors::New("exec: empty command line"));
    }
  } else {
    // "cmd.exe /c" with its command as arguments runs the same way.
    auto slash = p.Command.find_last_of("\\/");
    std::string_view base = slash == std::string::npos ? std::string_view(p.Command)
                                                       : std::string_view(p.Command).substr(slash + 1);
    if ((EqualFold(base, "cmd.exe") || EqualFold(base, "cmd")) && !p.Args.empty() &&
        EqualFold(p.Args[0], "/c")) {
      std::string text;
      for (size_t i = 1; i < p.Args.size(); i++) text += (i > 1 ? " " : "") + p.Args[i];
      shellText = text;
    } else {
      argv.push_back(p.Command);
      argv.insert(argv.end(), p.Args.begin(), p.Args.end());
    }
  }
  if (shellText) return ExecPlan{"/bin/sh", {"/bin/sh", "-c", *shellText}};
  auto file = FindProgram(p.HasWinNativeArgs && !p.NativeProgram.empty() ? p.NativeProgram : argv[0]);
  if (!file) return Fail(file.error());
  return ExecPlan{*file, std::move(argv)};
}

std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// One started child and how it is stopped when the run's context ends.
struct Child {
  pid_t pid = -1;
  bool own = false;       // asked through its cancel pipe, never killed
  std::string key;        // its cancel key
  lib::sync::Mutex mu;
  bool reaped GUARDED_BY(mu) = false;
  bool killed GUARDED_BY(mu) = false;    // ended by us through the context

  void OnContextEnd() {
    lib::sync::MutexLock l(mu);
    if (reaped) return;
    if (own) {
      // Asking may take many seconds of retries; the run goes on waiting meanwhile.
      std::thread([key = key] { terminator::TerminateOther(key).Ignore(); }).detach();
      return;
    }
    // The child leads its own process group; until the run has collected it, neither
    // its ID nor its group's can have been reused.
    killed = true;
    kill(-pid, SIGKILL);
  }

  // Waits for the exit; the run's result for it.
  Error Wait() {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    lib::sync::MutexLock l(mu);
    reaped = true;
    if (r < 0) return errors::Wrap(errors::FromErrno(errno), "wait");
    int code, sig = 0;
    if (killed) {
      code = 1;  // a child ended through the context reports exit code 1
    } else if (WIFEXITED(status)) {
      code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      sig = WTERMSIG(status);
      code = 128 + sig;
    } else {
      code = 1;
    }
    if (code == 0) return {};
    return errors::Make<ExitError>(code, sig);
  }
};

// What the new process does between fork and exec, all of it prepared beforehand:
// the child may only make system calls, as the other threads' locks stay held in it.
struct SpawnRequest {
  const char* file = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  int fds[3] = {-1, -1, -1};  // standard input, output and error; -1: this process's own
  const char* dir = nullptr;  // working folder; null: this process's
  bool newGroup = false;      // leads a process group of its own
  bool dieWithParent = true;
};

[[noreturn]] void ExecChild(const SpawnRequest& r, pid_t parent, int report) {
  auto fail = [report] [[noreturn]] (int e) {
    [[maybe_unused]] ssize_t w = ::write(report, &e, sizeof e);
    ::_exit(127);
  };
  if (r.dieWithParent) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail(errno);
    // A parent that ended before the call above sends nothing: this process would run
    // on as init's child.
    if (::getppid() != parent) ::_exit(127);
  }
  if (r.newGroup && ::setpgid(0, 0) != 0) fail(errno);
  // No handler of the parent's may run here: every signal stays blocked until each
  // caught one, and each of these ignored ones, is back at its default.
  for (int sig = 1; sig < NSIG; sig++) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    struct sigaction cur{};
    if (::sigaction(sig, nullptr, &cur) != 0) continue;
    if (cur.sa_handler == SIG_DFL) continue;
    const bool reset = cur.sa_handler != SIG_IGN || sig == SIGPIPE || sig == SIGINT || sig == SIGTERM ||
                       sig == SIGHUP || sig == SIGQUIT || sig == SIGCHLD;
    if (!reset) continue;
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
  }
  for (int target = 0; target < 3; target++) {
    const int fd = r.fds[target];
    if (fd < 0) continue;
    if (fd == target) {
      // dup2 onto itself would leave close-on-exec set.
      if (::fcntl(fd, F_SETFD, 0) != 0) fail(errno);
    } else if (::dup2(fd, target) < 0) {
      fail(errno);
    }
  }
  if (r.dir && ::chdir(r.dir) != 0) fail(errno);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(r.file, r.argv, r.envp);
  fail(errno);
}

// Starts the process; its ID, or the errno of what failed before its program ran.
std::expected<pid_t, int> Spawn(const SpawnRequest& r) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(errno);
  const pid_t parent = ::getpid();
  sigset_t all, saved;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &saved);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    ExecChild(r, parent, report[1]);
  }
  const int forkErr = errno;
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return std::unexpected(forkErr);
  }
  // The report's pipe closes at the exec; before it, the child writes why it failed.
  int childErr = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &childErr, sizeof childErr);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n != static_cast<ssize_t>(sizeof childErr)) return pid;
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return std::unexpected(childErr);
}

enum class Output { Pipes, Inherit };

struct Started {
  std::shared_ptr<Child> child;
  lib::context::CallbackHandle watch;
};

// Starts the child with the given standard streams (-1: inherit).
Result<Started> Start(const LaunchableProcess& p, const Context& runCtx, int in, int out, int err) {
  auto plan = PlanExec(p);
  if (!plan) return Fail(plan.error());
  // The spawn's own failure would name the program, not the folder.
  if (!p.Dir.empty()) {
    struct stat st{};
    if (stat(p.Dir.c_str(), &st) != 0) return Fail(errors::PathError("chdir", p.Dir, errno));
    if (!S_ISDIR(st.st_mode)) return Fail(errors::PathError("chdir", p.Dir, ENOTDIR));
  }
  bool own = IsQuarnSubprocessWithTerminator(p.Env);
  if (!own && runCtx.Done()) return Fail(errors::Wrap(runCtx.Err(), "exec"));
  std::vector<std::string> env;
  if (p.ExactEnv) {
    for (const auto& [k, v] : p.EnvList) env.push_back(k + "=" + v);
  } else {
    env = ApplyProcessEnvironment(p.Env);
  }

  for (size_t i = 0; i < plan->argv.size() + env.size(); i++) {
    const std::string& s = i < plan->argv.size() ? plan->argv[i] : env[i - plan->argv.size()];
    if (s.find('\0') != std::string::npos) return Fail(errors::Make<NulInArgumentError>(plan->file, i));
  }
  if (plan->file.find('\0') != std::string::npos) return Fail(errors::Make<NulInArgumentError>(plan->file, 0));

  auto argv = CStrings(plan->argv);
  auto envp = CStrings(env);
  auto child = std::make_shared<Child>();
  child->own = own;
  if (own) child->key = p.Env->at(terminator::kEnvKey);
  SpawnRequest req;
  req.file = plan->file.c_str();
  req.argv = argv.data();
  req.envp = envp.data();
  req.fds[0] = in;
  req.fds[1] = out;
  req.fds[2] = err;
  req.dir = p.Dir.empty() ? nullptr : p.Dir.c_str();
  // Programs not our own are stopped with their whole group (see Child).
  req.newGroup = !own;
  req.dieWithParent = !p.OutlivesParent;
  auto pid = Spawn(req);
  if (!pid) return Fail(errors::PathError("exec", plan->file, pid.error()));
  child->pid = *pid;
  Started s;
  s.child = child;
  s.watch = runCtx.OnCancel([child] { child->OnContextEnd(); });
  return s;
}

// Copies the standard-input data into the child until it is all written, the child
// stops reading, or the run tells it to give up.
class StdinFeeder {
 public:
  StdinFeeder(std::shared_ptr<lib::io::Reader> data, int fd) : fd_(fd) {
    abort_ = eventfd(0, EFD_CLOEXEC);
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this, data = std::move(data)] { Feed(data.get()); });
  }
  ~StdinFeeder() {
    uint64_t one = 1;
    if (write(abort_, &one, sizeof(one)) < 0) {
    }
    thread_.join();
    close(abort_);
  }

 private:
  void Feed(lib::io::Reader* data) {
    lib::sync::ScopeGuard closeFd([this] { close(fd_); });
    if (!data) return;
    std::vector<uint8_t> buf(32 * 1024);
    for (;;) {
      auto n = data->Read(buf);
      if (!n || *n == 0) return;
      std::span<const uint8_t> rest(buf.data(), *n);
      while (!rest.empty()) {
        pollfd p[2] = {{fd_, POLLOUT, 0}, {abort_, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
          if (errno == EINTR) continue;
          return;
        }
        if (p[1].revents) return;
        ssize_t w = write(fd_, rest.data(), rest.size());
        if (w < 0) {
          if (errno == EINTR || errno == EAGAIN) continue;
          return;  // the child closed its input: what is left is dropped
        }
        rest = rest.subspan(static_cast<size_t>(w));
      }
    }
  }
  int fd_;
  int abort_;
  std::thread thread_;
};

// Queues the lines of one output stream.
// Each line of the stream on fd to emit, until the stream ends.
void SplitLines(int fd, bool utf16, const LineSplitter::Emit& emit) {
  LineSplitter lines(utf16);
  char buf[kReadBuffer];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lines.Feed(std::string_view(buf, static_cast<size_t>(n)), emit);
  }
  lines.Finish(emit);
}

void ReadLines(int fd, Channel<std::string>& q, bool utf16) {
  auto bg = Context::Background();
  SplitLines(fd, utf16, [&](std::string line) { q.Send(bg, std::move(line)).Ignore(); });
  q.Close();
}

// Delivers the queued lines, one call at a time, until both queues are closed.
void Dispatch(Channel<std::string>& out, Channel<std::string>& err, const LineFunc& onOut,
              const LineFunc& onErr) {
  auto bg = Context::Background();
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    if (outOpen && errOpen) {
      auto i = lib::sync::Select(bg, out, err);
      if (!i) return;
      auto& q = *i == 0 ? out : err;
      if (auto v = q.TryRecv()) {
        (*i == 0 ? onOut : onErr)(*v);
      } else if (q.Closed() && q.Size() == 0) {
        (*i == 0 ? outOpen : errOpen) = false;
      }
      continue;
    }
    auto& q = outOpen ? out : err;
    auto v = q.Recv(bg);
    if (!v || !*v) {
      (outOpen ? outOpen : errOpen) = false;
      continue;
    }
    (outOpen ? onOut : onErr)(**v);
  }
}

}  // namespace

std::string ExitError::Text() const { return lib::fmt::Sprintf("exit status %d", code_); }

std::string NulInArgumentError::Text() const {
  std::string program = program_.substr(0, program_.find('\0'));
  return lib::fmt::Sprintf(quarnc::sz::Tr("%s was not started: a value passed to it holds a NUL character."),
                           program);
}

const Error& ErrCouldntStartProcess() {
  // Translated at its first use.
  static const Error e = errors::New(quarnc::sz::Tr("Couldn't start process"));
  return e;
}

std::vector<std::string> ApplyProcessEnvironment(const std::optional<Environment>& overrides) {
  Environment env;
  for (char** e = environ; e && *e; e++) {
    std::string_view entry(*e);
    auto eq = entry.find('=');
    std::string name(entry.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : std::string(entry.substr(eq + 1));
    env[name] = value;
  }
  // A process never passes its own cancel key on.
  env.erase(terminator::kEnvKey);
  if (overrides) {
    for (const auto& [k, v] : *overrides) env[k] = v;
  }
  std::vector<std::string> out;
  out.reserve(env.size());
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

bool IsQuarnSubprocessWithTerminator(const std::optional<Environment>& overrides) {
  return overrides && overrides->contains("QUARN_SUBPROCESS") && overrides->contains(terminator::kEnvKey);
}

std::string PlatformProgramName(std::string_view name) {
  for (std::string_view own : {"torvik", "dunmire"}) {
    if (EqualFold(name, std::string(own) + ".exe")) return std::string(own);
  }
  return std::string(name);
}

Result<std::string> FindProgram(std::string_view command) {
  std::string name = PlatformProgramName(command);
  if (name.empty()) return Fail(errors::New("exec: no program given"));
  auto runnable = [](const std::string& f) {
    struct stat st{};
    return stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(f.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string::npos) {
    if (runnable(name)) return name;
    return Fail(errors::PathError("exec", name, ENOENT));
  }
  // The working folder first, as the system looks for its own programs there.
  std::vector<std::string> dirs{"."};
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (path) {
    auto colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    dirs.push_back(dir.empty() ? "." : dir);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  for (const auto& d : dirs) {
    std::string f = d + "/" + name;
    if (runnable(f)) return f;
  }
  return Fail(errors::Errorf("exec: %q: executable file not found in $PATH", name));
}

LaunchableProcess NewLaunchableProcess(std::string command, std::optional<Environment> env,
                                       std::vector<std::string> args) {
  LaunchableProcess p;
  p.Command = std::move(command);
  p.Env = std::move(env);
  p.Args = std::move(args);
  return p;
}

LaunchableProcess NewLaunchableProcess_Native(std::string_view line) {
  LaunchableProcess p;
  p.SetNativeArgs(line);
  return p;
}

void LaunchableProcess::SetStdinString(std::string_view text) {
  StdinData = std::make_shared<lib::io::BytesReader>(std::string(text));
}

void LaunchableProcess::SetNativeArgs(std::string_view line) {
  Command = kCmdExe;
  Args.clear();
  HasWinNativeArgs = true;
  WinNativeArgs = std::string(kCmdExe) + " /c " + std::string(line);
}

Error LaunchableProcess::Run(const Context& ctx, const LineFunc& onStdout, const LineFunc& onStderr) const {
  return runLines(ctx, onStdout, onStderr, false);
}

void LineSplitter::deliver(std::string piece, const Emit& to) {
  if (piece.empty()) return;
  if (utf16_) {
    if (piece.size() >= 2 && piece[piece.size() - 2] == '\n' && piece.back() == '\0') piece.resize(piece.size() - 2);
  } else {
    if (piece.back() == '\n') piece.pop_back();
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
  }
  to(std::move(piece));
}

void LineSplitter::Feed(std::string_view bytes, const Emit& to) {
  if (utf16_) {
    pending_.append(bytes);
    size_t start = 0;
    for (; scanned_ + 1 < pending_.size(); scanned_ += 2) {
      if (pending_[scanned_] != '\n' || pending_[scanned_ + 1] != '\0') continue;
      deliver(pending_.substr(start, scanned_ + 2 - start), to);
      start = scanned_ + 2;
    }
    pending_.erase(0, start);
    scanned_ -= start;
    return;
  }
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); i++) {
    if (bytes[i] != '\n') continue;
    pending_.append(bytes.substr(start, i + 1 - start));
    deliver(std::move(pending_), to);
    pending_.clear();
    start = i + 1;
  }
  pending_.append(bytes.substr(start));
}

void LineSplitter::Finish(const Emit& to) {
  deliver(std::move(pending_), to);
  pending_.clear();
  scanned_ = 0;
}

Error LaunchableProcess::runLines(const Context& ctx, const LineFunc& onStdout, const LineFunc& onStderr,
                                  bool utf16) const {
  IgnoreSigpipe();
  auto [runCtx, cancel] = lib::context::WithCancel(ctx);
  lib::sync::ScopeGuard cancelOnReturn([c = cancel] { c(); });

  Pipe out, err, in;
  if (auto e = out.Open()) return e;
  if (auto e = err.Open()) return e;
  if (auto e = in.Open()) return e;

  auto started = Start(*this, runCtx, in.r, out.w, err.w);
  if (!started) {
    if (errors::As<NulInArgumentError>(started.error())) return started.error();
    return ErrCouldntStartProcess();
  }
  // Only the child keeps these ends: the streams end when the child's copies close.
  in.CloseR();
  out.CloseW();
  err.CloseW();

  Error result;
  {
    StdinFeeder feeder(StdinData, std::exchange(in.w, -1));
    Channel<std::string> outQ(kQueueLines), errQ(kQueueLines);
    std::thread outReader([&] { ReadLines(out.r, outQ, utf16); });
    std::thread errReader([&] { ReadLines(err.r, errQ, utf16); });
    Dispatch(outQ, errQ, onStdout, onStderr);
    outReader.join();
    errReader.join();
    result = started->child->Wait();
  }
  // Stop watching before the context is cancelled on the way out.
  started->watch.Reset();
  return result;
}

LaunchableProcess::WaitResult LaunchableProcess::RunWait(const Context& ctx) const {
  WaitResult r;
  r.Err = Run(ctx, [&](const std::string& l) { r.Stdout += l; }, [&](const std::string& l) { r.Stderr += l; });
  return r;
}

Error LaunchableProcess::RunUTF16(const Context& ctx, const LineFunc& onStdout, const LineFunc& onStderr) const {
  Error decodeErr;
  auto conv = [&](const LineFunc& next) {
    return [&decodeErr, &next](const std::string& line) {
      // Names that a program prints (a database's, for one) may hold characters
      // beyond the BMP.
      auto text = lib::utf16le::UTF16LEBytesToText({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
      if (!text) {
        decodeErr = text.error();
        return;
      }
      next(*text);
    };
  };
  Error e = runLines(ctx, conv(onStdout), conv(onStderr), true);
  if (e) return e;
  return decodeErr;
}

Error LaunchableProcess::RunPassthrough(const Context& ctx) const {
  IgnoreSigpipe();
  auto [runCtx, cancel] = lib::context::WithCancel(ctx);
  lib::sync::ScopeGuard cancelOnReturn([c = cancel] { c(); });
  Pipe in;
  if (!InheritStdin) {
    if (auto e = in.Open()) return e;
  }
  auto started = Start(*this, runCtx, InheritStdin ? -1 : in.r, -1, -1);
  if (!started) return started.error();
  Error result;
  if (InheritStdin) {
    result = started->child->Wait();
  } else {
    in.CloseR();
    StdinFeeder feeder(StdinData, std::exchange(in.w, -1));
    result = started->child->Wait();
  }
  started->watch.Reset();
  return result;
}

Error LaunchableProcess::RunStreaming(const Context& ctx, const std::function<Error(lib::io::Reader& out)>& consume,
                                      const LineFunc& onStderr) const {
  IgnoreSigpipe();
  auto [runCtx, cancel] = lib::context::WithCancel(ctx);
  lib::sync::ScopeGuard cancelOnReturn([c = cancel] { c(); });
  Pipe in, out, err;
  if (auto e = in.Open()) return e;
  if (auto e = out.Open()) return e;
  if (onStderr) {
    if (auto e = err.Open()) return e;
  }
  auto started = Start(*this, runCtx, in.r, out.w, onStderr ? err.w : -1);
  if (!started) return started.error();
  in.CloseR();
  out.CloseW();
  if (onStderr) err.CloseW();
  Error result;
  {
    StdinFeeder feeder(StdinData, std::exchange(in.w, -1));
    std::jthread errReader;
    if (onStderr) {
      errReader = std::jthread(
          [&, fd = err.r] { SplitLines(fd, false, [&](std::string line) { onStderr(line); }); });
    }
    lib::fs::File stream(std::exchange(out.r, -1), "|1");
    Error consumed = consume(stream);
    // A consumer that gave up leaves a child that may block on its full pipe.
    if (consumed) cancel();
    stream.Close().Ignore();
    Error waited = started->child->Wait();
    if (errReader.joinable()) errReader.join();
    result = consumed ? consumed : waited;
  }
  started->watch.Reset();
  return result;
}

void LaunchableProcess::RunIgnore() const { RunIgnoreContext(Context::Background()); }

void LaunchableProcess::RunIgnoreContext(const Context& ctx) const {
  std::thread([p = *this, ctx] { p.RunWait(ctx); }).detach();
}

}  // namespace quarnc::process
