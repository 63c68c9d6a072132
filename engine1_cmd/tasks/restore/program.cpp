/*
 * Runs a shell command as a child process and feeds its standard input through one end of a socket
 * pair. Start forks the child and keeps the parent's end, Write sends bytes into it, and Wait
 * collects the exit result. Writing and waiting can run on different threads, so the descriptor is
 * guarded by a mutex. An object destroyed before a successful Wait kills and reaps its child.
 */
#include "engine1_cmd/tasks/restore/program.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "lib/sync/thread_safety.h"

extern char** environ;

namespace engine1_cmd::tasks::restore {

std::vector<std::string> ProgramEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("QUARN_")) continue;
    out.emplace_back(v);
  }
  return out;
}

lib::Result<std::unique_ptr<Program>> Program::Start(std::string_view command) {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return Fail(lib::errors::FromErrno(errno));
  // Everything the child needs is prepared before fork: only async-signal-safe calls
  // follow it.
  std::vector<std::string> env = ProgramEnvironment();
  // These pointers refer into the strings of env, which must stay unchanged until the fork.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string cmd(command);
  const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = ::fork();
  if (pid < 0) {
    // Saved first, since close may overwrite errno.
    int err = errno;
    ::close(sv[0]);
    ::close(sv[1]);
    return Fail(lib::errors::FromErrno(err));
  }
  if (pid == 0) {
    ::shutdown(sv[1], SHUT_WR);
    ::dup2(sv[1], STDIN_FILENO);
    ::execve("/bin/sh", const_cast<char* const*>(argv), envp.data());
    ::_exit(127);
  }
  ::close(sv[1]);
  ::shutdown(sv[0], SHUT_RD);
  return std::unique_ptr<Program>(new Program(pid, sv[0]));
}

Program::~Program() {
  CloseInput();
  if (!waited_) {
    ::kill(pid_, SIGKILL);
    int st;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  }
}

lib::Result<size_t> Program::Write(std::span<const uint8_t> p) {
  size_t done = 0;
  while (done < p.size()) {
    int fd;
    {
      // Held only to copy the descriptor: a send that blocks under the lock would keep AbortInput
      // from ending it.
      lib::sync::MutexLock l(fdMu_);
      fd = fd_;
    }
    if (fd < 0) return Fail(lib::errors::New("program input closed"));
    // A send may take only part: of 10 bytes, if 4 go out, the next round offers 6 from offset 4.
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could end the
    // engine.
    ssize_t n = ::send(fd, p.data() + done, p.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      refused_ = true;
      return Fail(lib::errors::FromErrno(errno));
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

void Program::CloseInput() {
  lib::sync::MutexLock l(fdMu_);
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void Program::AbortInput() {
  lib::sync::MutexLock l(fdMu_);
  // The descriptor stays open, so its number cannot be reused while a Write still holds a copy.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

lib::Error Program::Wait(const lib::context::Context& ctx) {
  int st = 0;
  {
    // The kill may only run while the program is not yet reaped: after that its ID
    // could name another process.
    std::optional<lib::context::CallbackHandle> h;
    h.emplace(ctx.OnCancel([pid = pid_] { ::kill(pid, SIGKILL); }));
    siginfo_t info{};
    // WNOWAIT leaves the ended child unreaped, which keeps its ID reserved until the waitpid
    // below.
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0) {
      if (errno != EINTR) return lib::errors::FromErrno(errno);
    }
    h.reset();
  }
  while (::waitpid(pid_, &st, 0) < 0) {
    if (errno != EINTR) return lib::errors::FromErrno(errno);
  }
  waited_ = true;
  // Cancellation takes precedence over the status, which may merely show the SIGKILL it caused.
  if (ctx.Err()) return ctx.Err();
  if (WIFEXITED(st)) {
    if (WEXITSTATUS(st) == 0) return nullptr;
    return lib::errors::Errorf("exit status %d", WEXITSTATUS(st));
  }
  if (WIFSIGNALED(st)) return lib::errors::Errorf("signal: %s", ::strsignal(WTERMSIG(st)));
  return lib::errors::New("program ended abnormally");
}

}  // namespace engine1_cmd::tasks::restore
