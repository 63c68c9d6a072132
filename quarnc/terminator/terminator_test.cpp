/*
 * Checks that one process can cancel another through a local socket named after the other's key.
 * The usual path sets the key in the environment, builds a terminator, registers recording
 * handlers and calls TerminateOther, whose Error is false on success. The key has to be set before
 * the terminator is built, because it is read at that point. The retry tests run TerminateOther on
 * a second thread while the test thread moves a fake clock.
 */
#include "quarnc/terminator/terminator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "lib/clock/clock.h"
#include "lib/localsocket/localsocket.h"
#include "tests/support/pipe_dir.h"

namespace quarnc::terminator {
namespace {

using namespace std::chrono_literals;

class TerminatorTest : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    unsetenv(kEnvKey);
  }
  void TearDown() override {
    unsetenv(kEnvKey);
    PipeDirTest::TearDown();
  }
};

// Records the handlers' calls and lets a test wait for a count of them.
struct Recorder {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> calls;
  // The closure copies the name but keeps a plain pointer to this Recorder, so the Recorder has to
  // outlive each call of it.
  std::function<void()> Handler(std::string name) {
    return [this, name] {
      std::lock_guard l(mu);
      calls.push_back(name);
      cv.notify_all();
    };
  }
  // Returns a copy of the calls once n are in or 10 s have passed; a timeout gives the shorter
  // list, so the caller's comparison fails instead of hanging.
  std::vector<std::string> WaitFor(size_t n) {
    std::unique_lock l(mu);
    cv.wait_for(l, 10s, [&] { return calls.size() >= n; });
    return calls;
  }
};

TEST_F(TerminatorTest, HandlersRunNewestFirstOnTheFirstConnection) {
  setenv(kEnvKey, "key-1", 1);
  auto t = NewTerminatorFromEnv();
  EXPECT_EQ(t->Guid, "key-1");
  Recorder rec;
  EXPECT_EQ(t->RegisterSignalHandler(rec.Handler("A")), 0);
  EXPECT_EQ(t->RegisterSignalHandler(rec.Handler("B")), 1);
  EXPECT_EQ(t->RegisterSignalHandler(rec.Handler("C")), 2);
  EXPECT_EQ(t->RegisterSignalHandler(rec.Handler("D")), 3);
  // The handlers got ids 0 to 3 in order, so this removes B; -1 and 99 belong to no handler and
  // must leave the rest alone, which gives D, C, A below.
  t->UnregisterSignalHandler(1);
  t->UnregisterSignalHandler(-1);
  t->UnregisterSignalHandler(99);

  ASSERT_FALSE(TerminateOther("key-1"));
  EXPECT_EQ(rec.WaitFor(3), (std::vector<std::string>{"D", "C", "A"}));
  EXPECT_TRUE(t->Cancelled());

  // Late registration runs at once.
  EXPECT_EQ(t->RegisterSignalHandler(rec.Handler("late")), -1);
  EXPECT_EQ(rec.WaitFor(4).back(), "late");
  // The pipe is gone once the process is cancelled.
  EXPECT_FALSE(lib::localsocket::NewClient("quarn.process.key-1"));
}

TEST_F(TerminatorTest, WithoutKeyNothingListens) {
  auto t = NewTerminatorFromEnv();
  EXPECT_EQ(t->Guid, "");
  Recorder rec;
  t->RegisterSignalHandler(rec.Handler("A"));
  EXPECT_FALSE(lib::localsocket::NewClient("quarn.process."));
  EXPECT_FALSE(t->Cancelled());
  EXPECT_FALSE(TerminateOther("")) << "an empty key is done at once";
}

// Two terminators share one key but only the first gets the pipe, so the cancel reaches its
// handler and the second stays uncancelled.
TEST_F(TerminatorTest, SecondHolderOfAKeyCannotListen) {
  setenv(kEnvKey, "shared", 1);
  auto first = NewTerminatorFromEnv();
  auto second = NewTerminatorFromEnv();
  Recorder a, b;
  first->RegisterSignalHandler(a.Handler("first"));
  second->RegisterSignalHandler(b.Handler("second"));
  ASSERT_FALSE(TerminateOther("shared"));
  EXPECT_EQ(a.WaitFor(1), std::vector<std::string>{"first"});
  EXPECT_FALSE(second->Cancelled());
}

TEST_F(TerminatorTest, UnreachableKeyFailsAfterTheRetryWindow) {
  auto fake = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(lib::context::Context::Background(), fake);
  auto fut = std::async(std::launch::async, [&] { return TerminateOther(ctx, "gone"); });
  int waits = 0;
  // The clock moves only while a timer is pending; an advance between timers would shift the
  // attempts and spoil the count of waits.
  while (fut.wait_for(1ms) != std::future_status::ready) {
    if (fake->PendingTimers() == 0) continue;
    fake->Advance(250ms);
    waits++;
  }
  Error err = fut.get();
  ASSERT_TRUE(err);
  // Attempts at 0, 0.25, ... 10.25 s: the first check past 10 s gives up.
  EXPECT_EQ(waits, 41);
  // The 42 tries are the one at 0 s plus one after each of the 41 waits, and the 10.25 s spent are
  // printed as 0:10.
  EXPECT_EQ(err.Text(), "Retried 42 times over 0:10: open " + dir_ +
                            "/quarn.process.gone: No such file or directory");
}

TEST_F(TerminatorTest, ReachesAListenerThatComesUpLate) {
  auto fake = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(lib::context::Context::Background(), fake);
  auto fut = std::async(std::launch::async, [&] { return TerminateOther(ctx, "late"); });
  // Waiting for an armed timer before each step makes sure that the tries at 0 and 0.25 s have
  // failed before the listener starts; the one at 0.5 s finds it.
  fake->WaitForTimers(1);
  fake->Advance(250ms);
  fake->WaitForTimers(1);
  setenv(kEnvKey, "late", 1);
  auto t = NewTerminatorFromEnv();
  Recorder rec;
  t->RegisterSignalHandler(rec.Handler("x"));
  fake->Advance(250ms);
  EXPECT_FALSE(fut.get());
  EXPECT_EQ(rec.WaitFor(1).size(), 1u);
}

// A child that ends without closing its cancel pipe (killed, or ended at once) leaves
// its socket and lock file; the next child's start removes them, and a live job's pipe
// stays and still cancels it.
TEST_F(TerminatorTest, TheNextStartRemovesADeadChildsPipeOnly) {
  // _exit skips destructors, so the child's terminator never removes its socket and lock file; the
  // exit status tells the parent whether the pipe was really served.
  const pid_t pid = fork();
  if (pid == 0) {
    setenv(kEnvKey, "dead-child", 1);
    auto t = NewTerminatorFromEnv();
    _exit(lib::localsocket::IsServed("quarn.process.dead-child") ? 0 : 1);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  const std::string dead = dir_ + "/quarn.process.dead-child";
  ASSERT_TRUE(std::filesystem::exists(dead));
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/.lock-quarn.process.dead-child"));

  setenv(kEnvKey, "live-job", 1);
  auto live = NewTerminatorFromEnv();
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/.lock-quarn.process.dead-child"));

  setenv(kEnvKey, "next-job", 1);
  auto next = NewTerminatorFromEnv();
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/quarn.process.live-job"));
  Recorder rec;
  live->RegisterSignalHandler(rec.Handler("live"));
  ASSERT_FALSE(TerminateOther("live-job"));
  EXPECT_EQ(rec.WaitFor(1), std::vector<std::string>{"live"});

  // A process that ends its pipe before it ends leaves nothing.
  next->StopListening();
  // The live job's pipe went when it was cancelled and the other when it stopped listening. Lock
  // files carry the same text in their names, so this search covers them too.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    EXPECT_FALSE(e.path().filename().string().find("quarn.process.") != std::string::npos) << e.path();
  }
}

}  // namespace
}  // namespace quarnc::terminator
