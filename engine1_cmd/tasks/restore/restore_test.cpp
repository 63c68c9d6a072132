// The restore verb over an in-memory vault that stops answering part-way.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/lockmanager.h"
#include "engine1/repoaccess.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/config/repo.h"
#include "engine1_cmd/tasks/tasks.h"
#include "lib/clock/clock.h"
#include "tests/support/clock_driver.h"
#include "tests/support/memory_backend.h"

namespace engine1_cmd::tasks::restore {
namespace {

using lib::context::Context;
const Context kBg = Context::Background();

bool HasLockFile(tests::support::MemoryBackend& be) {
  for (const auto& p : be.Paths()) {
    if (p.rfind("locks/", 0) == 0) return true;
  }
  return false;
}

// A vault with one snapshot of a few files, whose storage fails every call from the
// first pack read on while `dead` is set, as a service that went away mid-restore.
struct DeadVault : ::testing::Test {
  std::shared_ptr<tests::support::MemoryBackend> be = std::make_shared<tests::support::MemoryBackend>();
  config::GlobalOptions global;
  std::string snapshot;
  std::atomic<bool> dying{false}, dead{false};

  void SetUp() override {
    global.Repo = R"({"DestinationType":1002,"LocalPath":"/vault"})";
    global.Password = "secret";
    global.IndexStorageType = std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>();
    config::SetBackendOpener([this](const Context&, const std::string&,
                                    const libquarn::storage::common::AccessLimitations&)
                                 -> lib::Result<std::shared_ptr<engine1::Backend>> { return be; });
    Store();
    be->Location().fail = [this](std::string_view, std::string_view path) -> lib::Error {
      if (dying && path.find("data/") != std::string_view::npos) dead = true;
      if (dead) return lib::errors::New("connection refused");
      return {};
    };
  }
  void TearDown() override {
    be->Location().fail = nullptr;
    config::SetBackendOpener(nullptr);
  }

  void Store() {
    engine1::repository::Repository repo(be, std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>());
    ASSERT_FALSE(repo.Init(kBg, "secret"));
    engine1::RepositoryAccess access(repo);
    engine1::Tree t;
    t.Nodes.emplace();
    for (int i = 0; i < 3; i++) {
      std::string data = "file " + std::to_string(i);
      auto blob = repo.SaveBlob_UnknownID(
          kBg, engine1::DataBlob, std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()), true);
      ASSERT_TRUE(blob);
      auto n = std::make_shared<engine1::Node>();
      n->Name = "f" + std::to_string(i);
      n->Type = "file";
      n->Mode = 0644;
      n->Size = data.size();
      n->Content = std::vector<engine1::ID>{*blob};
      ASSERT_FALSE(t.Insert(n));
    }
    auto tree = engine1::SaveTree(kBg, access, t);
    ASSERT_TRUE(tree);
    ASSERT_FALSE(repo.Flush(kBg));
    ASSERT_FALSE(repo.SaveIndex(kBg));
    engine1::Snapshot sn;
    sn.Tree = *tree;
    sn.SourceRef = "item";
    auto id = engine1::SaveSnapshot(kBg, access, sn);
    ASSERT_TRUE(id);
    snapshot = id->String();
    repo.Close().Ignore();
  }
};

// The verb's own release fails while the vault is away, so its lock is left to the
// engine's final release, which runs after the verb has closed its repository: the
// lock must still reach its storage then (it once called through a view freed with
// the verb), and removes its file once the vault answers again.
TEST_F(DeadVault, ALockTheRestoreCouldNotReleaseIsReleasedAtTheEndOnceTheVaultAnswers) {
  auto clock = std::make_shared<lib::clock::FakeClock>(lib::clock::Real()->Now());
  Context ctx = lib::context::WithClock(kBg, clock);
  lib::Error err;
  tests::support::DriveUntilDone(*clock, {[&] {
    auto made = Create("restore", &global, {"-RestoreType", "1", "--", snapshot});
    ASSERT_TRUE(made) << made.error().Text();
    dying = true;
    err = made->command->Execute(ctx, made->args);
  }});
  EXPECT_TRUE(err);
  EXPECT_TRUE(dead);
  EXPECT_TRUE(HasLockFile(*be));
  ASSERT_EQ(engine1::ProcessLockManager().Locks().size(), 1u);

  EXPECT_TRUE(config::UnlockAll(kBg));  // still away: the lock stays listed
  dead = false;
  dying = false;
  EXPECT_FALSE(config::UnlockAll(kBg));
  EXPECT_FALSE(HasLockFile(*be));
  EXPECT_TRUE(engine1::ProcessLockManager().Locks().empty());
}

}  // namespace
}  // namespace engine1_cmd::tasks::restore
