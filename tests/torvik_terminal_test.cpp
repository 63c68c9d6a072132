// The engine as a person at a terminal runs it: a backup and a restore under a
// pseudo-terminal show one progress line rewritten in place, and the same runs through
// pipes write the lines their parents read, as before.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lib/encoding/base64/base64.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::BuildDir;
using tests::support::TorvikRun;

// torvik's engine with standard output and standard error on a new pseudo-terminal,
// in its installation folder; everything the terminal showed, until the program ended.
TorvikRun EngineOnTerminal(std::vector<std::string> args, const std::map<std::string, std::string>& env) {
  int master = -1;
  struct winsize ws = {};
  ws.ws_row = 24;
  ws.ws_col = 200;
  const std::string dir = BuildDir() + "/torvik";
  const std::string bin = dir + "/torvik";
  args.insert(args.begin(), "engine");
  std::vector<std::string> envs{"PATH=/usr/bin:/bin"};
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return {};
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(bin.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(bin.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  TorvikRun r;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // The terminal's far end reads EIO once the program and its children closed it.
    if (n <= 0) break;
    r.out.append(buf, static_cast<size_t>(n));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// A folder of 3 files in 2 folders below the top one: 1 MiB, 200,000 and 5 bytes.
void MakeTree(const std::string& src) {
  std::filesystem::create_directories(src + "/a/b");
  std::string mib(1 << 20, '\0');
  for (size_t i = 0; i < mib.size(); i++) mib[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::ofstream(src + "/a/big.bin", std::ios::binary) << mib;
  std::ofstream(src + "/a/b/mid.txt", std::ios::binary) << std::string(200000, 'm');
  std::ofstream(src + "/top.txt", std::ios::binary) << "hello";
}

// The status texts drawn on the terminal: what follows each "\r" and line blanking.
std::vector<std::string> StatusTexts(const std::string& shown) {
  std::vector<std::string> out;
  const std::string clear = "\r\x1b[K";
  for (size_t at = shown.find(clear); at != std::string::npos; at = shown.find(clear, at + 1)) {
    size_t from = at + clear.size();
    size_t end = shown.find_first_of("\r\n", from);
    out.push_back(shown.substr(from, end == std::string::npos ? std::string::npos : end - from));
  }
  return out;
}

class TerminalRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = std::make_unique<tests::support::LocalVault>(dir_.Path());
    ASSERT_EQ(vault_->init.code, 0) << vault_->init.err;
    src_ = dir_.Path() + "/src";
    MakeTree(src_);
  }
  std::vector<std::string> BackupArgs() const {
    return {"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src_)};
  }

  tests::support::TempDir dir_{"qterm"};
  std::unique_ptr<tests::support::LocalVault> vault_;
  std::string src_;
};

// Where the restore put the tree: the folder that holds its top file.
std::string RestoredTree(const std::string& dst) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(dst)) {
    if (e.path().filename() == "top.txt") return e.path().parent_path();
  }
  return "";
}

// The last progress record's items done and expected, as a parent reads them.
std::string LastRecordItems(const std::string& out) {
  std::string items;
  const std::regex record(R"(CONTROL INFO CONTROL PROGRESS [^|]*\|[^|]*\|[^|]*\|\d+\|\d+\|(\d+)\|(\d+)\|.*)");
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, record)) items = m[1].str() + " of " + m[2].str() + " items";
  }
  return items;
}

// The tree holds 1,248,581 bytes (1.191 MB); its items are counted as the piped record
// of the same backup counts them.
TEST_F(TerminalRuns, BackupAndRestoreShowOneProgressLine) {
  tests::support::LocalVault piped(dir_.Path() + "/piped");
  ASSERT_EQ(piped.init.code, 0) << piped.init.err;
  TorvikRun p = tests::support::RunEngine(BackupArgs(), piped.env);
  ASSERT_EQ(p.code, 0) << p.err;
  const std::string items = LastRecordItems(p.out);
  ASSERT_FALSE(items.empty()) << p.out;

  TorvikRun b = EngineOnTerminal(BackupArgs(), vault_->env);
  ASSERT_EQ(b.code, 0) << b.out;
  EXPECT_EQ(b.out.find("CONTROL INFO"), std::string::npos) << b.out;
  EXPECT_EQ(b.out.find("CONTROL PROGRESS"), std::string::npos) << b.out;
  // The lines a person reads besides it are as they were, each on a line of its own.
  std::smatch id;
  ASSERT_TRUE(std::regex_search(b.out, id, std::regex("\r\nCONTROL SNAPSHOTID ([0-9a-f]{64})\r\n"))) << b.out;
  EXPECT_NE(b.out.find("\r\nDuration: "), std::string::npos) << b.out;
  std::vector<std::string> shown = StatusTexts(b.out);
  ASSERT_GE(shown.size(), 2u) << b.out;
  // The scan, then the transfer, ending where the whole tree is done; it stays in view.
  EXPECT_TRUE(shown.front().starts_with("Found 3 files (1.191 MB) in ")) << shown.front();
  const std::regex done("1\\.191 MB of 1\\.191 MB \\(100\\.0%\\), " + items + ", [0-9.]+ [kMG]?B/s, 0:00 left");
  EXPECT_TRUE(std::regex_match(shown.back(), done)) << shown.back() << " / " << items;
  EXPECT_NE(b.out.find(shown.back() + "\r\n"), std::string::npos) << b.out;

  const std::string dst = dir_.Path() + "/restored";
  TorvikRun r = EngineOnTerminal({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "-file-count", "3",
                                  "-dir-count", "3", "-byte-count", "1248581", "--", id[1].str()},
                                 vault_->env);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("CONTROL INFO"), std::string::npos) << r.out;
  shown = StatusTexts(r.out);
  ASSERT_FALSE(shown.empty()) << r.out;
  const std::regex restored(R"(1\.191 MB of 1\.191 MB \(100\.0%\), \d+ of 6 items, [0-9.]+ [kMG]?B/s, 0:00 left)");
  EXPECT_TRUE(std::regex_match(shown.back(), restored)) << shown.back();
  EXPECT_NE(r.out.find(shown.back() + "\r\nRestored "), std::string::npos) << r.out;
  const std::string tree = RestoredTree(dst);
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(std::system(("diff -r '" + src_ + "' '" + tree + "'").c_str()), 0);
}

// Through pipes, as every parent runs it: the progress record lines and no terminal
// control at all, and the next run on the terminal still finds what the piped one saved.
TEST_F(TerminalRuns, PipedRunsWriteTheLinesParentsRead) {
  TorvikRun b = tests::support::RunEngine(BackupArgs(), vault_->env);
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.out.find_first_of("\r\x1b"), std::string::npos) << b.out;
  const std::regex record(
      R"(CONTROL INFO CONTROL PROGRESS [0-9]+\.[0-9]{2}\|100\.00%\|[0-9.]+ [kMG]?B\|1248581\|1248581\|[0-9]+\|[0-9]+\|0\|[0-9]+\|[0-9]+\|0:00)");
  bool lastRecord = false;
  std::istringstream lines(b.out);
  std::vector<std::string> forms;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, record)) lastRecord = true;
    if (line.starts_with("CONTROL ")) forms.push_back(line.substr(0, line.find_first_of(" ", 8)));
  }
  EXPECT_TRUE(lastRecord) << b.out;
  EXPECT_NE(b.out.find("\nCONTROL INFO Found 3 files"), std::string::npos) << b.out;
  for (const char* form : {"CONTROL TOTALDIRS", "CONTROL TOTALFILES", "CONTROL TOTALSIZE", "CONTROL SNAPSHOTID"}) {
    EXPECT_NE(std::find(forms.begin(), forms.end(), form), forms.end()) << form << "\n" << b.out;
  }
  std::smatch id;
  ASSERT_TRUE(std::regex_search(b.out, id, std::regex("\nCONTROL SNAPSHOTID ([0-9a-f]{64})\n"))) << b.out;

  TorvikRun r = vault_->Restore(id[1].str(), dir_.Path() + "/restored");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string tree = RestoredTree(dir_.Path() + "/restored");
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(std::system(("diff -r '" + src_ + "' '" + tree + "'").c_str()), 0);
  EXPECT_EQ(r.out.find_first_of("\r\x1b"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CONTROL INFO CONTROL PROGRESS "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nRestored 3 directories, 3 files in "), std::string::npos) << r.out;

  TorvikRun again = EngineOnTerminal(BackupArgs(), vault_->env);
  ASSERT_EQ(again.code, 0) << again.out;
  EXPECT_EQ(vault_->Snapshots(), 2u);
}

}  // namespace
