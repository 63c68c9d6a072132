// The README's road for a new user: scripts/demo.sh --keep-server leaves the test backup
// server running and prints the user's commands with the real port, CA file, password
// and snapshot ID; each of them runs as printed, in a shell of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "quarnc/sz/source_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::TorvikRun;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Stops the server the demo left running, however the test ends.
struct KilledAtEnd {
  int pid = -1;
  ~KilledAtEnd() {
    if (pid > 0) ::kill(pid, SIGTERM);
  }
};

TEST(ReadmeCommands, TheDemoLeavesItsServerAndTheCommandsRunAsPrinted) {
  tests::support::TempDir tmp("readme");
  const std::string source = QUARN_SOURCE_DIR;
  const std::map<std::string, std::string> env = {
      {"TMPDIR", tmp.Path()}, {"QUARN_BUILD_DIR", tests::support::BuildDir()}, {"HOME", tmp.Path()}};
  TorvikRun demo = tests::support::RunProgram("/bin/bash", {source + "/scripts/demo.sh", "--keep-server"}, env);
  std::smatch kill, file;
  KilledAtEnd server;
  if (std::regex_search(demo.out, kill, std::regex("\n    kill ([0-9]+)\n"))) server.pid = std::stoi(kill[1]);
  ASSERT_EQ(demo.code, 0) << demo.out << demo.err;
  ASSERT_GT(server.pid, 0) << demo.out;
  ASSERT_TRUE(std::regex_search(demo.out, file, std::regex(R"(\(also in (\S+/commands\.sh)\))"))) << demo.out;
  const std::string commands = Read(file[1]);

  // Each line as printed: the two exports and the "cd" first, then one command.
  std::vector<std::string> lines;
  std::istringstream in(commands);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 7u) << commands;
  EXPECT_NE(demo.out.find("    " + lines[6] + "\n"), std::string::npos) << "printed as stored";
  const std::string head = lines[0] + "\n" + lines[1] + "\n";
  auto run = [&](size_t i) { return tests::support::RunProgram("/bin/bash", {"-c", head + lines[i]}, env); };

  TorvikRun backup = run(2);
  EXPECT_EQ(backup.code, 0) << backup.out << backup.err;
  EXPECT_NE(backup.out.find("Operation completed successfully."), std::string::npos) << backup.out;
  TorvikRun restore = run(3);
  EXPECT_EQ(restore.code, 0) << restore.err;
  EXPECT_NE(restore.out.find("Restored 4 directories, 5 files in "), std::string::npos) << restore.out;
  TorvikRun listed = run(4);
  EXPECT_EQ(listed.code, 0) << listed.err;
  std::smatch snap;
  ASSERT_TRUE(std::regex_search(lines[5], snap, std::regex("([0-9a-f]{64})"))) << lines[5];
  const std::string snapshot = snap[1];
  EXPECT_NE(listed.out.find("\"" + snapshot + "\":{"), std::string::npos) << listed.out;
  TorvikRun found = run(5);
  EXPECT_EQ(found.code, 0) << found.err;
  EXPECT_EQ(found.out.rfind("{\"" + snapshot + "\":[{\"path\":\"sample/a.txt\",\"name\":\"a.txt\"", 0), 0u) << found.out;
  TorvikRun removed = run(6);
  EXPECT_EQ(removed.code, 0) << removed.err;
  EXPECT_NE(removed.out.find("Operation completed successfully."), std::string::npos) << removed.out;
  // The snapshot without the file takes a new ID: the old one is gone from the list
  // (it may still be named as the parent of a later one).
  TorvikRun after = run(4);
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(after.out.find("\"" + snapshot + "\":{"), std::string::npos) << after.out;

  // The README names this road.
  EXPECT_NE(Read(source + "/README.md").find("scripts/demo.sh --keep-server"), std::string::npos);
}

}  // namespace
