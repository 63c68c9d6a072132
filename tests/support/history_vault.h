// A local-folder vault with two snapshots of one folder (a large file of several
// chunks, the largest data pack, and small ones; the second snapshot adds one small
// file), and what a test of damage and its heal needs around it: further backups that
// must succeed, restores of every snapshot compared with what was backed up, and the
// vault's files by size.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/engine_vault.h"

namespace tests::support {

class HistoryVault : public EngineVaultTest {
 public:
  void SetUp() override;

  // A backup of src that must succeed and add one snapshot; its standard error in err.
  void Backup(std::string* err = nullptr);
  // The regular files under dir by their path below the folder named "src".
  static std::map<std::string, std::string> Tree(const std::string& dir);
  // Every snapshot in snapshots restores what was backed up.
  void ExpectRestores();
  // The largest file under the vault's folder.
  std::string Largest(const std::string& folder);
  static void FlipBit(const std::string& path, size_t at);

  using EngineVaultTest::base;
  using EngineVaultTest::vault;
  std::string src;
  std::vector<std::string> snapshots;
  std::vector<std::map<std::string, std::string>> contents;
  int restores = 0;
};

}  // namespace tests::support
