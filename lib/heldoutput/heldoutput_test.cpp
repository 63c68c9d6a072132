#include "lib/heldoutput/heldoutput.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace lib::heldoutput {
namespace {

std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof(buf))) > 0;) s.append(buf, static_cast<size_t>(n));
  return s;
}

void RawLine(int fd, const std::string& s) {
  StreamLock l(fd);
  if (::write(fd, s.data(), s.size()) < 0) _exit(9);
}

// The holding is of the process's own descriptors, so it runs in a child whose
// outputs are pipes.
TEST(HeldOutput, DroppedOrWrittenOutAheadOfWhatFollows) {
  int out[2], err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    {
      Hold dropped;
      if (!dropped.Ok()) _exit(3);
      std::printf("dropped\n");
      std::fflush(stdout);
      RawLine(2, "dropped too\n");
      dropped.Release(false);
    }
    std::printf("before\n");
    std::fflush(stdout);
    Hold kept;
    if (!kept.Ok()) _exit(4);
    // Writers on other threads, through stdio and past it, while the descriptors swap.
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
      writers.emplace_back([t] {
        for (int i = 0; i < 200; ++i) {
          std::fprintf(stdout, "o%d.%d\n", t, i);
          std::fflush(stdout);
          RawLine(2, "e" + std::to_string(t) + "." + std::to_string(i) + "\n");
        }
      });
    }
    // not a wait: lets the writers get going, to race the release
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kept.Release(true);
    for (auto& w : writers) w.join();
    std::printf("after\n");
    std::fflush(stdout);
    _exit(0);
  }
  ::close(out[1]);
  ::close(err[1]);
  std::string o, e;
  std::thread readErr([&] { e = ReadAll(err[0]); });
  o = ReadAll(out[0]);
  readErr.join();
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(o.find("dropped"), std::string::npos);
  EXPECT_EQ(e.find("dropped"), std::string::npos);
  EXPECT_EQ(o.rfind("before\n", 0), 0u);
  EXPECT_TRUE(o.ends_with("after\n"));
  // Every line of every writer, once and whole, in each writer's order.
  for (auto [text, tag] : {std::pair{o, 'o'}, std::pair{e, 'e'}}) {
    for (int t = 0; t < 4; ++t) {
      size_t at = 0;
      for (int i = 0; i < 200; ++i) {
        std::string line = "\n" + std::string(1, tag) + std::to_string(t) + "." + std::to_string(i) + "\n";
        size_t found = ("\n" + text).find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + 1;
      }
    }
  }
  ::close(out[0]);
  ::close(err[0]);
}

}  // namespace
}  // namespace lib::heldoutput
