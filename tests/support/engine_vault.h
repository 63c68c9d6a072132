// A local-folder Storage Vault made by torvik's "init" in a temporary folder, with the
// environment of an engine process for it and a pipe folder of its own (local sockets
// of the test and of its engine processes meet there).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine1_cmd/config/config.h"
#include "tests/support/engine_output.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/torvik_run.h"

namespace tests::support {

class EngineVaultTest : public PipeDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // torvik's engine mode with the vault's environment.
  TorvikRun Engine(std::vector<std::string> args, const std::string& input = "", OutputSeen* seen = nullptr);
  // The options an engine process of the vault has, for opening it within the test.
  engine1_cmd::config::GlobalOptions Options();
  // Seals the lock record's JSON under the vault's master key as a lock file; its ID.
  std::string PlantLock(const std::string& json);
  // The text of a snapshot file, decrypted with the vault's key; empty when it fails.
  std::string SnapshotText(const std::string& id);
  // Seals the text under the vault's key as a snapshot file, as anyone who may write
  // to the storage with that key can; its ID.
  std::string PlantSnapshot(const std::string& text);
  // Makes every pack of the vault look written two hours ago, past the age below which
  // a cleanup keeps a pack that nothing names.
  void AgePacks();
  // The same for every file of the vault but its locks: a store whose listing shows a
  // file only a while after it was written lists all of them.
  void AgeFiles();
  // A deep verification that finds nothing to say or mend.
  void ExpectASilentDeepVerify();
  // A process that answers the lock's socket as a live holder does (killed at the end
  // of the test); its PID.
  int StartLockHolder(const std::string& id);

  // The names of the vault's files in one of its folders ("snapshots", "data/ab"),
  // as the storage names them.
  virtual std::set<std::string> Stored(const std::string& folder) const;

  std::string base;  // the temporary folder, removed at the end
  // The vault's storage location, the engine's repository setting: a local folder,
  // base + "/vault", unless a fixture sets it before SetUp. Such a fixture sets vault
  // too, to the folder where the storage keeps the vault's files, and Stored.
  std::string location;
  std::string vault;
  std::map<std::string, std::string> env;

 private:
  std::vector<int> holders_;
};

// The names of the regular files under the folder (sub-folders included); none when
// it does not exist.
std::set<std::string> FileNames(const std::string& dir);

}  // namespace tests::support
