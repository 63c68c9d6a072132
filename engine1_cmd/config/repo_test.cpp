// Pre-loading snapshot trees for a verb: once per snapshot in a process, and never an
// error for a vault that cannot cache.
#include "engine1_cmd/config/repo.h"

#include <gtest/gtest.h>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1/tree.h"
#include "tests/support/memory_backend.h"

namespace engine1_cmd::config {
namespace {

using tests::support::MemoryBackend;
using tests::support::Op;

class BuildCache : public ::testing::Test {
 protected:
  void SetUp() override {
    be = std::make_shared<MemoryBackend>();
    repo = std::make_unique<engine1::repository::Repository>(
        be, std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>());
    ASSERT_FALSE(repo->Init(Bg(), "pw"));
    access = std::make_unique<engine1::RepositoryAccess>(*repo);
  }
  static lib::context::Context Bg() { return lib::context::Context::Background(); }
  // A new snapshot of an empty tree; every call gives another ID.
  engine1::ID NewSnapshot() {
    auto tree = engine1::SaveTree(Bg(), *access, engine1::Tree());
    EXPECT_TRUE(tree);
    EXPECT_FALSE(repo->Flush(Bg()));
    engine1::Snapshot sn;
    sn.Tree = *tree;
    sn.SourceRef = "item " + std::to_string(++made);
    auto id = engine1::SaveSnapshot(Bg(), *access, sn);
    EXPECT_TRUE(id) << id.error().Text();
    return *id;
  }

  std::shared_ptr<MemoryBackend> be;
  std::unique_ptr<engine1::repository::Repository> repo;
  std::unique_ptr<engine1::RepoAccess> access;
  int made = 0;
  int notices = 0;
  std::function<void()> notice = [this] { notices++; };
};

TEST_F(BuildCache, OncePerSnapshot) {
  be->SetCachingAvailable(true);
  CachedSnapshotSet cached;
  const engine1::ID first = NewSnapshot(), second = NewSnapshot();

  ASSERT_FALSE(MaybeBuildCache(Bg(), cached, *access, {}, notice));
  EXPECT_EQ(be->Calls(Op::MaybeEnableCaching), 0);

  ASSERT_FALSE(MaybeBuildCache(Bg(), cached, *access, {first}, notice));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(be->Calls(Op::MaybeEnableCaching), 1);
  EXPECT_FALSE(be->NewCachedWrites());
  ASSERT_FALSE(MaybeBuildCache(Bg(), cached, *access, {first}, notice));
  // A list that meets a cached snapshot builds nothing, though its new IDs before it
  // are recorded.
  ASSERT_FALSE(MaybeBuildCache(Bg(), cached, *access, {second, first}, notice));
  ASSERT_FALSE(MaybeBuildCache(Bg(), cached, *access, {second}, notice));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(be->Calls(Op::MaybeEnableCaching), 1);
}

TEST_F(BuildCache, FolderVaultSucceedsWithoutCachingAndOtherFailuresComeBack) {
  const engine1::ID id = NewSnapshot();
  // The process's own set, through the repository object.
  ASSERT_FALSE(MaybeBuildCache(Bg(), GlobalOptions{}, *repo, {id}, notice));
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(be->Calls(Op::MaybeEnableCaching), 1);
  ASSERT_FALSE(MaybeBuildCache(Bg(), GlobalOptions{}, *repo, {id}, notice));
  EXPECT_EQ(be->Calls(Op::MaybeEnableCaching), 1);

  be->SetCachingAvailable(true);
  CachedSnapshotSet cached;
  engine1::ID missing;
  missing.bytes.fill(0x5a);
  lib::Error e = MaybeBuildCache(Bg(), cached, *access, {missing}, notice);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e.Text().starts_with("Snapshot")) << e.Text();
}

}  // namespace
}  // namespace engine1_cmd::config
