// The README's road for a new user: scripts/demo.sh --keep-server leaves the test backup
// server running and prints the user's commands with the real port, CA file, password
// and snapshot ID; each of them runs as printed, in a shell of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// The indented block that follows the first line holding after, one command a line
// (lines continued with a backslash joined), without its indent.
std::vector<std::string> ReadmeBlock(const std::string& readme, const std::string& after) {
  std::vector<std::string> out;
  size_t at = readme.find(after);
  if (at == std::string::npos) return out;
  std::istringstream in(readme.substr(readme.find('\n', at) + 1));
  bool inBlock = false, continued = false;
  for (std::string l; std::getline(in, l);) {
    if (!l.starts_with("    ")) {
      if (inBlock && !l.empty()) break;
      if (inBlock && l.empty()) break;
      continue;
    }
    inBlock = true;
    std::string text = l.substr(4);
    if (continued) {
      out.back() += " " + text.substr(text.find_first_not_of(' '));
    } else {
      out.push_back(text);
    }
    continued = !out.back().empty() && out.back().back() == '\\';
    if (continued) {
      out.back().pop_back();
      while (!out.back().empty() && out.back().back() == ' ') out.back().pop_back();
    }
  }
  return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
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
      {"TMPDIR", tmp.Path()}, {"QUARN_BUILD_DIR", tests::support::BuildDir()}, {"QUARN_DEMO_BUILT", "1"},
      {"HOME", tmp.Path()}};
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

  // The README shows these commands as the demo prints them, but for the values that
  // are this run's own.
  const std::string readme = Read(source + "/README.md");
  EXPECT_NE(readme.find("scripts/demo.sh --keep-server"), std::string::npos);
  std::smatch port;
  ASSERT_TRUE(std::regex_search(lines[2], port, std::regex("https://127\\.0\\.0\\.1:([0-9]+)/"))) << lines[2];
  const std::string demoDir = file[1].str().substr(0, file[1].str().rfind('/'));
  std::vector<std::string> general;
  for (std::string l : lines) {
    l = Replaced(l, tests::support::BuildDir() + "/torvik", "build/torvik");
    l = Replaced(l, demoDir, "DEMO");
    l = Replaced(l, "127.0.0.1:" + port[1].str() + "/", "127.0.0.1:PORT/");
    l = Replaced(l, snapshot, "SNAPSHOT_ID");
    general.push_back(l);
  }
  EXPECT_EQ(ReadmeBlock(readme, "Run the `cd` and the `export` line first"), general);
}

// The set-up a newcomer reads is two commands: the main job, which installs and builds
// first, and the whole suite, which CI runs as written there. Each does its own set-up.
TEST(ReadmeCommands, TheSetUpIsTwoCommandsAndTheCIRunsTheSecond) {
  const std::string source = QUARN_SOURCE_DIR;
  const std::string readme = Read(source + "/README.md");
  const auto setUp = ReadmeBlock(
      readme, "<!-- The test ReadmeCommands.TheSetUpIsTwoCommandsAndTheCIRunsTheSecond reads the next block. -->");
  ASSERT_EQ(setUp, (std::vector<std::string>{"scripts/demo.sh", "scripts/test.sh"}));
  std::vector<std::string> ci;
  std::istringstream in(Read(source + "/.ci/run"));
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && !l.starts_with("#") && !l.starts_with("set ") && !l.starts_with("cd ")) ci.push_back(l);
  }
  EXPECT_EQ(ci, std::vector<std::string>{"exec " + setUp[1]});
  // Both scripts make the build they need before they use it.
  const std::string demo = Read(source + "/scripts/demo.sh"), test = Read(source + "/scripts/test.sh");
  for (const auto& [name, text] : {std::pair{"demo.sh", demo}, std::pair{"test.sh", test}}) {
    const size_t install = text.find("/scripts/install.sh\""), build = text.find("/scripts/build.sh\" \"$build\"");
    EXPECT_NE(install, std::string::npos) << name;
    EXPECT_NE(build, std::string::npos) << name;
    EXPECT_LT(install, build) << name;
  }
  EXPECT_LT(demo.find("/scripts/build.sh"), demo.find("test_backup_server"));
}

// The README's engine road, pasted into a fresh shell of an account with nothing but a
// home folder, from the top folder of a checkout whose build is this one.
TEST(ReadmeCommands, TheEngineRoadRunsAsWrittenInAFreshShell) {
  tests::support::TempDir tmp("readme-engine");
  const std::string top = tmp.Path() + "/checkout", home = tmp.Path() + "/home";
  std::filesystem::create_directories(top);
  std::filesystem::create_directories(home);
  std::filesystem::create_directory_symlink(tests::support::BuildDir(), top + "/build");
  const std::vector<std::string> block = ReadmeBlock(
      Read(std::string(QUARN_SOURCE_DIR) + "/README.md"),
      "<!-- The test ReadmeCommands.TheEngineRoadRunsAsWrittenInAFreshShell runs the next block. -->");
  ASSERT_FALSE(block.empty());
  std::string script = "set -e\n";
  for (const auto& l : block) script += l + "\n";
  TorvikRun r = tests::support::RunProgram("/bin/bash", {"-c", script}, {{"HOME", home}, {"TMPDIR", tmp.Path()}}, "",
                                           top);
  ASSERT_EQ(r.code, 0) << script << r.out << r.err;
  EXPECT_TRUE(r.out.ends_with("\nidentical\n")) << r.out;
  EXPECT_NE(r.out.find("\nCONTROL SNAPSHOTID "), std::string::npos) << r.out;
  EXPECT_EQ(Read(home + "/quarn-demo/restored/sample/a.txt"), "hello\n");
}

}  // namespace
