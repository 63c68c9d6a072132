#include "quarnc/process/timeoutwaiter/timeoutwaiter.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace quarnc::process::timeoutwaiter {

namespace {

// True when the child has ended (collected now, or not ours to collect).
bool Reap(pid_t pid) {
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno == EINTR) continue;
    return r < 0;  // ECHILD: nothing left to wait for
  }
}

}  // namespace

void WaitWithTimeout(pid_t pid, std::chrono::milliseconds limit) {
  if (pid <= 0) return;
  auto deadline = std::chrono::steady_clock::now() + limit;
  // A pid file descriptor wakes the wait the moment the child ends; without one (old
  // kernels), the child is looked at every few milliseconds.
  int pfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    if (Reap(pid)) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    if (pfd >= 0) {
      pollfd p{pfd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
    }
  }
  if (pfd >= 0) close(pfd);
}

}  // namespace quarnc::process::timeoutwaiter
