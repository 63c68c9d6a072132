// A local-folder vault that lost a pack, or holds it damaged: the engine says so at
// once. A folder that lacks a file now will not have it later, nor give other bytes
// for it, so nothing is retried for it (a service that does not answer now, or answered
// badly, may answer well, and keeps its retries).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1_cmd/config/repo.h"
#include "lib/encoding/base64/base64.h"
#include "tests/support/engine_output.h"
#include "tests/support/engine_vault.h"
#include "tests/support/program_child.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class MissingPack : public tests::support::EngineVaultTest {
 protected:
  // The pack that holds the snapshot's top tree.
  std::string TreePack(const std::string& snapshot) {
    lib::context::Context ctx;
    auto repo = engine1_cmd::config::OpenRepository(ctx, Options());
    EXPECT_TRUE(repo) << repo.error().Text();
    if (!repo) return "";
    EXPECT_FALSE((*repo)->LoadIndex(ctx));
    engine1::RepositoryAccess access(**repo);
    auto sn = engine1::LoadSnapshot(ctx, access, *engine1::ParseID(snapshot));
    EXPECT_TRUE(sn && (*sn)->Tree);
    auto pb = (*repo)->IndexLookupAny(*(*sn)->Tree, engine1::TreeBlob);
    EXPECT_TRUE(pb);
    (*repo)->Close().Ignore();
    return pb ? pb->PackID.String() : "";
  }
};

TEST_F(MissingPack, ARestoreFromAFolderThatLostOrDamagedTheTreePackFailsAtOnceAndNamesIt) {
  const std::string src = base + "/src";
  fs::create_directories(src);
  for (int i = 0; i < 30; i++) std::ofstream(src + "/file" + std::to_string(i) + ".txt") << "content " << i;
  auto backup = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)});
  ASSERT_EQ(backup.code, 0) << backup.err;
  const std::string snapshot = tests::support::SnapshotID(backup.out);
  ASSERT_FALSE(snapshot.empty()) << backup.out;
  const std::string pack = TreePack(snapshot);
  ASSERT_FALSE(pack.empty());
  const std::string path = vault + "/data/" + pack.substr(0, 2) + "/" + pack;
  const std::string kept = tests::support::ReadWhole(path);
  // A restore takes what it cannot read out of the index: each case starts from the
  // index the backup wrote.
  const fs::path saved = base + "/saved";
  fs::create_directories(vault + "/packindex");
  for (const char* folder : {"index", "packindex"}) {
    fs::create_directories(saved / folder);
    fs::copy(vault + "/" + folder, saved / folder, fs::copy_options::recursive);
  }

  struct Case {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"deleted", [&] { ASSERT_TRUE(fs::remove(path)); }},
      // Inside the first blob, not the header: the pack still lists its trees.
      {"one bit flipped",
       [&] {
         std::string b = kept;
         b[0] = static_cast<char>(b[0] ^ 0x01);
         tests::support::WriteFile(path, b);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    // Each attempt says "checking for alternates" once; the retries it used to make for
    // a tree took seven and a half minutes of growing waits.
    tests::support::ProgramChild restore(tests::support::BuildDir() + "/torvik/torvik",
                                         {"engine", "restore", "-RestoreDestPath", base + "/out", "--", snapshot}, env,
                                         "", tests::support::BuildDir() + "/torvik");
    ASSERT_EQ(restore.WaitExit(120s), 1) << "still running after two minutes: " << restore.Err();
    const std::string err = restore.Err();
    EXPECT_NE(err.find("from <data/" + pack.substr(0, 8)), std::string::npos) << err;
    size_t attempts = 0;
    for (size_t at = err.find("checking for alternates"); at != std::string::npos;
         at = err.find("checking for alternates", at + 1)) {
      attempts++;
    }
    EXPECT_EQ(attempts, 1u) << err;
    EXPECT_FALSE(fs::exists(base + "/out/file0.txt"));
    tests::support::WriteFile(path, kept);
    for (const char* folder : {"index", "packindex"}) {
      fs::remove_all(vault + "/" + folder);
      fs::copy(saved / folder, vault + "/" + folder, fs::copy_options::recursive);
    }
  }
}

}  // namespace
