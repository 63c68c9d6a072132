// torvik's entry as a program: modes, the stream argument line, the time-zone check and
// the exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lib/encoding/base64/base64.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using Outcome = tests::support::TorvikRun;
using tests::support::BuildDir;

Outcome Torvik(std::vector<std::string> args, std::map<std::string, std::string> env = {},
               std::string input = "") {
  return tests::support::RunTorvik(std::move(args), std::move(env), input);
}

std::string StreamLine(const std::string& json) { return lib::encoding::base64::EncodeToString(json); }

TEST(TorvikEntry, VersionAndUsage) {
  Outcome v = Torvik({"version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out, "20.2.0\n");
  EXPECT_EQ(v.err, "");

  for (auto args : std::vector<std::vector<std::string>>{{}, {"foo"}, {"Version"}, {"profiling"}}) {
    Outcome u = Torvik(args);
    EXPECT_EQ(u.code, 1);
    EXPECT_EQ(u.out, "");
    EXPECT_EQ(u.err, "Usage: torvik version\n");
  }

  Outcome p = Torvik({"profiling-check"});
  EXPECT_EQ(p.code, 1);
  EXPECT_EQ(p.out + p.err, "");
}

// Every child a GUI starts gets a cancel pipe; one that has ended leaves neither its
// socket nor its lock file in the pipe folder.
TEST(TorvikEntry, EndedChildrenLeaveNoCancelPipeBehind) {
  tests::support::TempDir pipes("qpipe");
  for (int i = 0; i < 50; i++) {
    char key[40];
    std::snprintf(key, sizeof key, "00000000-0000-4000-8000-%012d", i);
    Outcome v = Torvik({"version"}, {{"QUARN_PIPE_DIR", pipes.Path()}, {"QUARN_TERMINATE", key}});
    ASSERT_EQ(v.code, 0) << v.err;
    ASSERT_EQ(v.err, "");
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(pipes.Path())) {
    if (e.path().filename().string().find("quarn.process.") != std::string::npos) left.push_back(e.path().filename());
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST(TorvikEntry, StreamLineSelectsTheMode) {
  struct Case {
    std::string input;
    int code;
    std::string out, err;
  };
  const Case cases[] = {
      {StreamLine(R"(["version"])"), 0, "20.2.0\n", ""},
      {StreamLine(R"(["version"])") + "\r\n", 0, "20.2.0\n", ""},
      {StreamLine(R"(["version","extra"])") + "\nrest of input\n", 0, "20.2.0\n", ""},
      {StreamLine("[]"), 1, "", "Usage: torvik version\n"},
      {StreamLine("null"), 1, "", "Usage: torvik version\n"},
      {StreamLine(R"(["stream"])"), 1, "", "Usage: torvik version\n"},
      {StreamLine(R"(["foo"])"), 1, "", "Usage: torvik version\n"},
      {"", 1, "", "torvik stream: parse error: Unexpected end of data near offset 0 of ''\n"},
      {"%%%\n", 1, "", "torvik stream: illegal base64 data at input byte 0\n"},
      {"WyJ2ZXJzaW9uIl0\n", 1, "", "torvik stream: illegal base64 data at input byte 12\n"},
  };
  for (const auto& c : cases) {
    Outcome r = Torvik({"stream"}, {}, c.input);
    EXPECT_EQ(r.code, c.code) << c.input;
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.err, c.err) << c.input;
  }
  // A line that is base64 but not a list of strings.
  for (const char* json : {"[1]", "{}", "\"version\"", "[\"a\""}) {
    Outcome r = Torvik({"stream"}, {}, StreamLine(json));
    EXPECT_EQ(r.code, 1) << json;
    EXPECT_EQ(r.err.rfind("torvik stream: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // "stream" is a mode only as the first argument.
  Outcome r = Torvik({"version", "stream"});
  EXPECT_EQ(r.out, "20.2.0\n");

  // Long lines: a long argument reads whole, a line beyond any argument list's size is
  // refused once that much is read, and a line nested deeper than any list is refused.
  const std::string longArg(3 << 20, 'x');
  r = Torvik({"stream"}, {}, StreamLine(R"(["version",")" + longArg + R"("])") + "\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "20.2.0\n");
  r = Torvik({"stream"}, {}, std::string(size_t{17} << 20, 'A'));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "torvik stream: Line too long on standard input\n");
  r = Torvik({"stream"}, {}, StreamLine(std::string(23000, '[') + std::string(23000, ']')) + "\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("nested deeper than 1000 levels"), std::string::npos) << r.err;
}

TEST(TorvikEntry, TimeZoneDatabaseIsRequiredByEveryMode) {
  const std::string msg =
      "The environment variable ZONEINFO was set to a non-existent path. Please set ZONEINFO to "
      "vendor/tzdata/zoneinfo.zip and retry.\n";
  for (auto args : std::vector<std::vector<std::string>>{{"version"}, {}, {"engine", "init"}}) {
    Outcome r = Torvik(args, {{"ZONEINFO", "/nonexistent/zoneinfo.zip"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // One line behind the local date and time, "2020/06/15 13:45:07 ".
    ASSERT_GT(r.err.size(), 20u) << r.err;
    EXPECT_EQ(r.err.substr(20), msg);
    EXPECT_EQ(r.err[4], '/');
    EXPECT_EQ(r.err[13], ':');
  }
  // Without ZONEINFO, started outside its installation folder: it says where it must
  // run, not that a variable nobody set names a missing path.
  char elsewhere[] = "/tmp/torvik-elsewhere-XXXXXX";
  ASSERT_NE(::mkdtemp(elsewhere), nullptr);
  tests::support::TorvikRun away = tests::support::RunProgram(BuildDir() + "/torvik/torvik", {"version"}, {}, "", elsewhere);
  ::rmdir(elsewhere);
  EXPECT_EQ(away.code, 1);
  ASSERT_GT(away.err.size(), 20u) << away.err;
  EXPECT_EQ(away.err.substr(20), std::string("torvik runs in its installation folder, and its time-zone data was not found "
                                             "there: vendor/tzdata/zoneinfo.zip is missing in the working folder ") +
                                     elsewhere + ".\n");

  // A file that is there but holds no zones.
  char path[] = "/tmp/torvik-zoneinfo-XXXXXX";
  int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "not a zip", 9), 9);
  ::close(fd);
  Outcome r = Torvik({"version"}, {{"ZONEINFO", path}});
  ::unlink(path);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  ASSERT_GT(r.err.size(), 20u);
  EXPECT_EQ(r.err.substr(20), "Unable to load the timezone database.\n");
  // The default names the copy in the working directory; an absolute path works too.
  Outcome ok = Torvik({"version"}, {{"ZONEINFO", BuildDir() + "/torvik/vendor/tzdata/zoneinfo.zip"}});
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.out, "20.2.0\n");
}

TEST(TorvikEntry, EngineEntryErrors) {
  Outcome r = Torvik({"engine", "foo"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Missing device ID\n");
  EXPECT_EQ(r.out, "");

  r = Torvik({"engine"}, {{"QUARN_DEVICE_ID", "dev1"}});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Unrecognized action\n");

  r = Torvik({"engine", "Backup"}, {{"QUARN_DEVICE_ID", "dev1"}});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Unrecognized action 'Backup'\n");

  r = Torvik({"engine", "browse-oneshot"}, {{"QUARN_DEVICE_ID", "dev1"}});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Usage: browse-oneshot snapshotid [tree]\n");

  // Through the stream line, as a job starts its engine children.
  r = Torvik({"stream"}, {{"QUARN_DEVICE_ID", "dev1"}}, StreamLine(R"(["engine","nope"])") + "\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Unrecognized action 'nope'\n");
}

}  // namespace
