/*
 * Builds a vault with two snapshots of a folder that gains a file in between, and checks that each
 * snapshot restores the files it was taken from. Backup appends to snapshots and contents
 * together, so equal indexes belong together, and ExpectRestores relies on that.
 */
#include "tests/support/history_vault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "lib/encoding/base64/base64.h"

namespace tests::support {

namespace fs = std::filesystem;

void HistoryVault::SetUp() {
  ASSERT_NO_FATAL_FAILURE(EngineVaultTest::SetUp());
  src = base + "/src";
  WriteFile(src + "/big.bin", RandomBytes(5 << 20, 7));
  WriteFile(src + "/sub/c.txt", "hello\n");
  WriteFile(src + "/sub/d.txt", RandomBytes(3000, 8));
  ASSERT_NO_FATAL_FAILURE(Backup());
  WriteFile(src + "/e.txt", "added later\n");
  ASSERT_NO_FATAL_FAILURE(Backup());
}

void HistoryVault::Backup(std::string* err) {
  // The new snapshot is found by listing the store before and after; exactly one name must be new.
  std::set<std::string> before = Stored("snapshots");
  TorvikRun r = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  if (err) *err = r.err;
  size_t n = 0;
  for (const std::string& f : Stored("snapshots")) {
    if (!before.count(f)) {
      snapshots.push_back(f);
      n++;
    }
  }
  ASSERT_EQ(n, 1u) << r.out;
  contents.push_back(Tree(src));
}

std::map<std::string, std::string> HistoryVault::Tree(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    const std::string path = e.path().string();
    // Keeps what follows the last "/src/", so <base>/src/sub/c.txt and its restored copy both
    // become sub/c.txt. No deeper folder may be called src.
    out[path.substr(path.rfind("/src/") + 5)] = ReadWhole(e.path());
  }
  return out;
}

void HistoryVault::ExpectRestores() {
  for (size_t i = 0; i < snapshots.size(); i++) {
    SCOPED_TRACE("snapshot " + snapshots[i].substr(0, 8));
    // The running number gives each restore a folder of its own, so files of an earlier one cannot
    // hide a missing file.
    std::string dst = base + "/restore-" + std::to_string(restores++);
    TorvikRun r = Engine({"restore", "-RestoreDestPath", dst, "--", snapshots[i]});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::map<std::string, std::string> got = Tree(dst);
    ASSERT_EQ(got.size(), contents[i].size());
    for (const auto& [path, data] : contents[i]) EXPECT_TRUE(got[path] == data) << path;
  }
}

std::string HistoryVault::Largest(const std::string& folder) {
  std::string best;
  uintmax_t size = 0;
  for (const auto& e : fs::recursive_directory_iterator(vault + "/" + folder)) {
    // Empty files never win, and the result is "" when there is nothing larger.
    if (e.is_regular_file() && e.file_size() > size) {
      size = e.file_size();
      best = e.path();
    }
  }
  return best;
}

void HistoryVault::FlipBit(const std::string& path, size_t at) {
  std::string b = ReadWhole(path);
  // at must lie inside the file. Flipping the same bit again restores it.
  b[at] = static_cast<char>(b[at] ^ 0x10);
  WriteFile(path, b);
}

}  // namespace tests::support
