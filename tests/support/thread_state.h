// Whether a thread of this process has come to block (in a read, a wait, a lock), for
// a test that must know another thread is waiting before it acts: the thread's state
// from /proc, instead of a sleep that only hopes it got there.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/eventually.h"

namespace tests::support {

// The calling thread's kernel ID.
inline pid_t ThisThread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// The thread's state letter ('R' running, 'S' asleep, ...), 0 when it is gone.
inline char ThreadState(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Waits until every other thread of this process is asleep, in two readings in a row:
// the process has nothing more to do until the test acts, so anything a fault would
// have done by then is done. For a check that something did not happen.
inline bool WaitOthersAsleep(std::chrono::milliseconds limit = kWaitLimit) {
  const pid_t self = ThisThread();
  auto allAsleep = [self] {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec)) {
      const pid_t tid = static_cast<pid_t>(std::stol(e.path().filename().string()));
      if (tid == self) continue;
      const char s = ThreadState(tid);
      if (s != 0 && s != 'S' && s != 'D') return false;
    }
    return !ec;
  };
  int inARow = 0;
  return Eventually([&] { return (inARow = allAsleep() ? inARow + 1 : 0) >= 2; }, limit);
}

// Runs fn when the calling thread ends, once its function has returned and so after
// everything its task did: a test can wait for a worker to be over without reading
// the kernel's view of it.
inline void OnThreadEnd(std::function<void()> fn) {
  struct Hooks {
    std::vector<std::function<void()>> fns;
    ~Hooks() {
      for (auto& f : fns) f();
    }
  };
  thread_local Hooks hooks;
  hooks.fns.push_back(std::move(fn));
}

// A thread that says where it is: it sets its ID before the blocking call, and the
// test waits until the thread sleeps there.
class BlockingThread {
 public:
  // Called by the thread itself, just before the call that blocks.
  void Entering() { tid_.store(ThisThread()); }
  // Waits until the thread has said so and is asleep; false after the limit.
  bool WaitBlocked(std::chrono::milliseconds limit = kWaitLimit) {
    return Eventually(
        [&] {
          const pid_t t = tid_.load();
          const char s = t ? ThreadState(t) : 0;
          return s == 'S' || s == 'D';
        },
        limit);
  }

 private:
  std::atomic<pid_t> tid_{0};
};

}  // namespace tests::support
