// The child-process runner, cancel pipes and local sockets across real processes.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "lib/localsocket/localsocket.h"
#include "quarnc/process/process.h"
#include "quarnc/terminator/terminator.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/proc_tree.h"
#include "tests/support/program_child.h"

namespace {

using namespace std::chrono_literals;
using quarnc::process::Environment;
using quarnc::process::LaunchableProcess;
using quarnc::process::NewLaunchableProcess;

std::string Helper() {
  const char* d = std::getenv("QUARN_TEST_BIN_DIR");
  return std::string(d ? d : "build") + "/tests/helpers/proc_helper";
}

class ProcRunnerTest : public tests::support::PipeDirTest {};

struct Outcome {
  std::vector<std::string> out;
  lib::Error err;
};

// Runs p; onReady is called (on the runner's delivery task) at the line "ready".
Outcome RunUntilDone(const LaunchableProcess& p, const lib::context::Context& ctx,
                     const std::function<void()>& onReady) {
  Outcome o;
  o.err = p.Run(
      ctx,
      [&](const std::string& l) {
        o.out.push_back(l);
        if (l == "ready") onReady();
      },
      [](const std::string&) {});
  return o;
}

TEST_F(ProcRunnerTest, AProcessCancelsAnotherByItsKey) {
  auto p = NewLaunchableProcess(Helper(), Environment{{"QUARN_SUBPROCESS", "1"}, {"QUARN_TERMINATE", "k-direct"}},
                                {"cancellable"});
  auto o = RunUntilDone(p, lib::context::Context::Background(),
                        [] { ASSERT_FALSE(quarnc::terminator::TerminateOther("k-direct")); });
  EXPECT_EQ(o.out, (std::vector<std::string>{"ready", "handler C", "handler B", "handler A", "cancelled"}));
  ASSERT_TRUE(o.err);
  EXPECT_EQ(o.err.Text(), "exit status 7");
}

TEST_F(ProcRunnerTest, CancellingStopsOurOwnChildThroughItsCancelPipe) {
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  auto p = NewLaunchableProcess(Helper(), Environment{{"QUARN_SUBPROCESS", "1"}, {"QUARN_TERMINATE", "k-own"}},
                                {"cancellable"});
  auto o = RunUntilDone(p, ctx, [c = cancel] { c(); });
  // Asked, not killed: the child ran its handlers and chose its own exit code.
  EXPECT_EQ(o.out, (std::vector<std::string>{"ready", "handler C", "handler B", "handler A", "cancelled"}));
  ASSERT_TRUE(o.err);
  EXPECT_EQ(o.err.Text(), "exit status 7");
}

TEST_F(ProcRunnerTest, CancellingKillsOtherProgramsWithTheirGroup) {
  // A key without the child marker is passed on, but the child is killed.
  {
    auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
    auto p = NewLaunchableProcess(Helper(), Environment{{"QUARN_TERMINATE", "k-notours"}}, {"cancellable"});
    auto o = RunUntilDone(p, ctx, [c = cancel] { c(); });
    EXPECT_EQ(o.out, std::vector<std::string>{"ready"});
    ASSERT_TRUE(o.err);
    EXPECT_EQ(o.err.Text(), "exit status 1");
  }
  // A grandchild that holds the output open does not keep the run waiting.
  {
    auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
    auto p = NewLaunchableProcess(Helper(), std::nullopt, {"hold-output"});
    auto fut = std::async(std::launch::async, [&, c = cancel] { return RunUntilDone(p, ctx, [c] { c(); }); });
    ASSERT_EQ(fut.wait_for(20s), std::future_status::ready) << "the run waited for the grandchild";
    auto o = fut.get();
    ASSERT_TRUE(o.err);
    EXPECT_EQ(o.err.Text(), "exit status 1");
  }
}

// A parent killed with SIGKILL runs no code of its own to stop its children: they end
// with it all the same, unless they were started to outlive it.
TEST_F(ProcRunnerTest, ChildrenEndWithTheirKilledParentUnlessMadeToOutliveIt) {
  for (const bool outlive : {false, true}) {
    SCOPED_TRACE(outlive ? "outlives" : "ends with it");
    tests::support::ProgramChild parent(Helper(), {"spawn-sleeper", outlive ? "outlive" : ""}, {}, "", ".");
    auto id = [&](const std::string& prefix) -> pid_t {
      std::string l = parent.WaitLine([&](const std::string& s) { return s.starts_with(prefix); });
      return l.empty() ? -1 : static_cast<pid_t>(std::atoi(l.c_str() + prefix.size()));
    };
    ASSERT_EQ(id("parent "), parent.Pid());
    const pid_t child = id("child ");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(tests::support::Runs(child));
    ::kill(parent.Pid(), SIGKILL);
    ASSERT_EQ(parent.WaitExit(), 128 + SIGKILL);
    // The parent is gone: whatever it sent its child is on the way already.
    if (outlive) {
      EXPECT_TRUE(tests::support::Runs(child));
      ::kill(child, SIGKILL);
    } else {
      EXPECT_TRUE(tests::support::WaitGone({child}));
    }
  }
}

TEST_F(ProcRunnerTest, ManyLinesWithSlowCallbacksArriveInOrder) {
  constexpr int kLines = 10000;
  auto p = NewLaunchableProcess(Helper(), std::nullopt, {"lines", std::to_string(kLines)});
  std::vector<std::string> out, err;
  auto e = p.Run(
      lib::context::Context::Background(),
      [&](const std::string& l) {
        // not a wait: the slow callback this test is about
        if (out.size() % 500 == 0) std::this_thread::sleep_for(2ms);
        out.push_back(l);
      },
      [&](const std::string& l) {
        // not a wait: the slow callback this test is about
        if (err.size() % 500 == 0) std::this_thread::sleep_for(2ms);
        err.push_back(l);
      });
  ASSERT_FALSE(e) << e.Text();
  ASSERT_EQ(out.size(), static_cast<size_t>(kLines));
  ASSERT_EQ(err.size(), static_cast<size_t>(kLines));
  for (int i = 0; i < kLines; i++) {
    ASSERT_EQ(out[i], "out " + std::to_string(i));
    ASSERT_EQ(err[i], "err " + std::to_string(i));
  }
}

TEST_F(ProcRunnerTest, ChildrenGetAnExplicitEnvironment) {
  setenv("QUARN_TERMINATE", "parent-key", 1);
  auto env = [](std::optional<Environment> o, const char* name) {
    return NewLaunchableProcess(Helper(), std::move(o), {"env", name}).RunWait(lib::context::Context::Background()).Stdout;
  };
  EXPECT_EQ(env(std::nullopt, "QUARN_TERMINATE"), "<unset>");
  EXPECT_EQ(env(Environment{{"QUARN_TERMINATE", "child-key"}}, "QUARN_TERMINATE"), "child-key");
  EXPECT_EQ(env(std::nullopt, "QUARN_PIPE_DIR"), dir_);
  unsetenv("QUARN_TERMINATE");
  auto args = NewLaunchableProcess(Helper(), std::nullopt, {"args", "", "a b", "q\"x"}).RunWait(lib::context::Context::Background());
  EXPECT_EQ(args.Stdout, "[][a b][q\"x]");
}

TEST_F(ProcRunnerTest, NameServedByAnotherProcessUntilItDies) {
  std::promise<void> ready;
  pid_t helperPid = 0;
  auto p = NewLaunchableProcess(Helper(), std::nullopt, {"serve", "quarnc.test.v1"});
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  auto fut = std::async(std::launch::async, [&, c = ctx] {
    return p.Run(c, [&](const std::string& l) { if (l == "ready") ready.set_value(); }, [](const std::string&) {});
  });
  ASSERT_EQ(ready.get_future().wait_for(20s), std::future_status::ready);
  auto second = lib::localsocket::NewServer("quarnc.test.v1");
  EXPECT_FALSE(second);
  // The client sees who serves the name.
  auto c = lib::localsocket::NewClient("quarnc.test.v1");
  ASSERT_TRUE(c);
  helperPid = (*c)->Peer().pid;
  EXPECT_NE(helperPid, getpid());
  (*c)->Close();
  // A server that dies leaves its socket file; the name can be served again.
  cancel();
  EXPECT_TRUE(fut.get());
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/quarnc.test.v1"));
  auto again = lib::localsocket::NewServer("quarnc.test.v1");
  EXPECT_TRUE(again) << again.error().Text();
}

}  // namespace
