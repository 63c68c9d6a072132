// The fake torvik that tests of parent programs start in place of the real one: what it
// records of a call, how its script picks a section, and its cancel key.
#include <gtest/gtest.h>

#include <fstream>

#include "quarnc/process/process.h"
#include "quarnc/terminator/terminator.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using quarnc::process::Environment;
using tests::support::ReadFakeTorvikCalls;

// Runs the fake_torvik helper as a child through quarnc::process and checks it from both sides:
// the lines and exit error the parent sees, and the calls the child wrote to its record file. Each
// test writes a script, passes the script and record paths in the environment from FakeTorvikEnv,
// runs the child to its end and only then reads the record. Both files lie in the fixture's own
// tmp_.
class FakeTorvikTest : public tests::support::PipeDirTest {
 protected:
  std::string Fake() const { return tests::support::BuildDir() + "/tests/helpers/fake_torvik"; }
  // The stream is a temporary, so the file is flushed and closed before the path is returned and a
  // child can open it. A second call replaces the script.
  std::string Script(const std::string& text) {
    std::ofstream(tmp_ / "script") << text;
    return tmp_ / "script";
  }
  tests::support::TempDir tmp_{"fake-torvik"};
};

TEST_F(FakeTorvikTest, RecordsTheCallAndPlaysTheSectionThatFitsItsArguments) {
  // Lines ahead of the first "when" serve calls that fit no section: get-profile below gets
  // "default" and a zero exit.
  const std::string script = Script(
      "out default\n"
      "when -Action restore\n"
      "out restoring\n"
      "when -Action run-backup\n"
      "out backing up\n"
      "err a warning\n"
      "exit 3\n");
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
    std::string code;
  } cases[] = {
      {{"cmd", "-Action", "run-backup", "-PasswordOnStdin"}, "backing up", "a warning", "exit status 3"},
      {{"cmd", "-Action", "restore"}, "restoring", "", ""},
      {{"cmd", "-Action", "get-profile"}, "default", "", ""},
  };
  Environment env = tests::support::FakeTorvikEnv(tmp_ / "record", script);
  env["QUARN_SUBPROCESS"] = "1";
  // Set only to show that the record leaves such a variable out, while QUARN_SUBPROCESS is kept.
  env["NOT_OURS"] = "x";
  for (const auto& c : cases) {
    auto p = quarnc::process::NewLaunchableProcess(Fake(), env, c.args);
    p.SetStdinString("secret\na\n");
    auto r = p.RunWait(lib::context::Context::Background());
    EXPECT_EQ(r.Stdout, c.out) << c.args[2];
    EXPECT_EQ(r.Stderr, c.err) << c.args[2];
    // A zero exit gives no error, which the table writes as an empty code.
    EXPECT_EQ(r.Err ? r.Err.Text() : "", c.code) << c.args[2];
  }
  auto calls = ReadFakeTorvikCalls(tmp_ / "record");
  // The three runs append to one record in the order they were made, so calls[0] belongs to
  // cases[0].
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args, cases[0].args);
  EXPECT_EQ(calls[0].stdinData, "secret\na\n");
  EXPECT_EQ(calls[0].env.count("QUARN_SUBPROCESS"), 1u);
  EXPECT_EQ(calls[0].env.count("NOT_OURS"), 0u);
  EXPECT_FALSE(calls[0].cancelled);
}

TEST_F(FakeTorvikTest, ServesItsCancelKeyAsARealChild) {
  // "ready" is printed before the wait, so the parent has a moment to cancel at which the child is
  // known to be running.
  const std::string script = Script("stdin none\non-cancel 5\nout ready\nwait\n");
  Environment env = tests::support::FakeTorvikEnv(tmp_ / "record", script);
  env["QUARN_SUBPROCESS"] = "1";
  env["QUARN_TERMINATE"] = "fake-key-1";
  auto p = quarnc::process::NewLaunchableProcess(Fake(), env, {"cmd"});
  std::vector<std::string> out;
  lib::Error err = p.Run(
      lib::context::Context::Background(),
      [&](const std::string& l) {
        out.push_back(l);
        if (l == "ready") {
          // Called from inside the output callback, while Run is still reading the child; a false
          // result means no error. Without this cancel nothing here would end the child's wait.
          EXPECT_FALSE(quarnc::terminator::TerminateOther("fake-key-1"));
        }
      },
      [](const std::string&) {});
  EXPECT_EQ(out, std::vector<std::string>{"ready"});
  ASSERT_TRUE(err);
  // The 5 comes from the script's on-cancel line, which tells this ending from an ordinary
  // failure.
  EXPECT_EQ(err.Text(), "exit status 5");
  auto calls = ReadFakeTorvikCalls(tmp_ / "record");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].cancelled);
  EXPECT_EQ(calls[0].env.at("QUARN_TERMINATE"), "fake-key-1");
}

}  // namespace
