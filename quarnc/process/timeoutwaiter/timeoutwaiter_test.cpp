/*
 * Runs real sleep processes to check that a child ending early is collected promptly and one that
 * outlasts the limit is killed.
 */
#include "quarnc/process/timeoutwaiter/timeoutwaiter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace {

using quarnc::process::timeoutwaiter::WaitWithTimeout;

pid_t Sleeper(const char* seconds) {
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sleep", "sleep", seconds, static_cast<char*>(nullptr));
    // _exit skips the exit handlers and buffered output the child inherited from the test process.
    _exit(127);
  }
  return pid;
}

TEST(WaitWithTimeout, ReturnsWhenTheChildEndsAndKillsItAtTheLimit) {
  auto start = std::chrono::steady_clock::now();
  pid_t quick = Sleeper("0.05");
  WaitWithTimeout(quick, std::chrono::seconds(20));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(waitpid(quick, nullptr, WNOHANG), -1);  // collected

  start = std::chrono::steady_clock::now();
  pid_t slow = Sleeper("60");
  WaitWithTimeout(slow, std::chrono::milliseconds(200));
  auto took = std::chrono::steady_clock::now() - start;
  // The wait truncates the time left to whole milliseconds, so the kill may come slightly before
  // 200.
  EXPECT_GE(took, std::chrono::milliseconds(190));
  EXPECT_LT(took, std::chrono::seconds(10));
  // Signal 0 only probes; an uncollected child would still answer with 0.
  EXPECT_EQ(kill(slow, 0), -1);  // killed and collected
}

}  // namespace
