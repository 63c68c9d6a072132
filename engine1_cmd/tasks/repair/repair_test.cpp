#include "engine1_cmd/tasks/repair/repair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/repository/repository.h"
#include "tests/support/memory_backend.h"

namespace engine1_cmd::tasks::repair {
namespace {

using engine1::repository::Repository;
using tests::support::Fault;
using tests::support::MemoryBackend;
using tests::support::Op;

// A repository in memory with kPacks data packs of one blob each (more packs than
// readers).
class AllPacksTest : public ::testing::Test {
 protected:
  static constexpr int kPacks = 25;
  void SetUp() override {
    be_ = std::make_shared<MemoryBackend>();
    repo_ = std::make_unique<Repository>(be_, std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>());
    ASSERT_FALSE(repo_->Init(ctx_, "secret"));
    for (int i = 0; i < kPacks; i++) {
      std::string text = "blob " + std::to_string(i);
      auto id = repo_->SaveBlob_UnknownID(ctx_, engine1::DataBlob,
                                          {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, false);
      ASSERT_TRUE(id);
      ASSERT_FALSE(repo_->Flush(ctx_));
      blobs_[*id] = text.size();
    }
  }
  void TearDown() override { repo_->Close().Ignore(); }

  lib::context::Context ctx_ = lib::context::Context::Background();
  std::shared_ptr<MemoryBackend> be_;
  std::unique_ptr<Repository> repo_;
  std::map<engine1::ID, size_t> blobs_;
};

TEST_F(AllPacksTest, EveryPackOnceAndOneCallAtATime) {
  std::atomic<int> inside{0};
  bool overlapped = false;
  std::map<engine1::ID, int> seen;
  std::map<engine1::ID, size_t> entries;
  Error e = AllPacks(ctx_, *repo_, [&](const Result& r) -> Error {
    if (inside.fetch_add(1) != 0) overlapped = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(r.Err) << r.Err.Text();
    EXPECT_GT(r.Size, 0);
    seen[r.PackID]++;
    for (const engine1::Blob& b : r.Entries) entries[b.ID] = b.Length;
    inside.fetch_sub(1);
    return {};
  });
  EXPECT_FALSE(e) << e.Text();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kPacks));
  for (const auto& [id, n] : seen) EXPECT_EQ(n, 1);
  ASSERT_EQ(entries.size(), blobs_.size());
  for (const auto& [id, len] : blobs_) EXPECT_GT(entries[id], len) << "sealed length covers the plaintext";
}

TEST_F(AllPacksTest, AnUnreadableHeaderIsAResultNotAnEnd) {
  be_->AddFault(Fault{.op = Op::Load, .type = engine1::DataFile, .nth = 3, .err = lib::errors::New("read failed")});
  int failed = 0, ok = 0;
  Error e = AllPacks(ctx_, *repo_, [&](const Result& r) -> Error {
    (r.Err ? failed : ok)++;
    return {};
  });
  EXPECT_FALSE(e) << e.Text();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(ok, kPacks - 1);
}

TEST_F(AllPacksTest, TheCallbacksErrorStopsTheReading) {
  int calls = 0;
  Error e = AllPacks(ctx_, *repo_, [&](const Result&) -> Error {
    calls++;
    return lib::errors::New("store failed");
  });
  ASSERT_TRUE(e);
  // The listing still handing out IDs ends with the cancellation, which comes first.
  EXPECT_TRUE(e.Text() == "store failed" || lib::errors::Is(e, lib::context::Canceled())) << e.Text();
  EXPECT_EQ(calls, 1);

  be_->AddFault(Fault{.op = Op::List, .type = engine1::DataFile, .err = lib::errors::New("listing failed")});
  e = AllPacks(ctx_, *repo_, [&](const Result&) -> Error { return {}; });
  EXPECT_EQ(e.Text(), "listing failed");
}

}  // namespace
}  // namespace engine1_cmd::tasks::repair
