#include "engine1_cmd/tasks/repair/repair.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/repository/repository.h"
#include "tests/support/eventually.h"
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
    // not a wait: widens the window in which readers would overlap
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

// How many packs are read at once: a folder's readers are one per core the process may
// run on, a service's ten or more whatever the cores, as each mostly waits for its
// answers. Each read here waits until as many are under way as the store should see
// (or the last pack is read), so the most seen at once is the readers' number.
TEST_F(AllPacksTest, ReadersFollowTheCoresAndTheStoresKind) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  int first = 0;
  while (!CPU_ISSET(first, &mine)) first++;
  const int cores = CPU_COUNT(&mine);
  struct Case {
    bool service;
    bool oneCore;
    int readers;
  };
  for (Case c : {Case{false, true, 1}, Case{true, true, 10}, Case{false, false, std::min(cores, kPacks)}}) {
    SCOPED_TRACE(std::string(c.service ? "service" : "folder") + (c.oneCore ? " on one core" : " on every core"));
    std::mutex mu;
    std::condition_variable cv;
    int inside = 0, most = 0, done = 0;
    bool reached = false;
    be_->ClearFaults();
    be_->SetRoundTrips(c.service);
    be_->AddFault(Fault{.op = Op::Load, .type = engine1::DataFile, .nth = 0, .mutate = [&](std::vector<uint8_t>&) {
                          std::unique_lock l(mu);
                          inside++;
                          most = std::max(most, inside);
                          if (inside >= c.readers) reached = true;
                          cv.notify_all();
                          // Fewer readers than wanted: the first to give up lets the rest go.
                          if (!cv.wait_for(l, tests::support::kWaitLimit, [&] { return reached || done == kPacks; })) {
                            reached = true;
                            cv.notify_all();
                          }
                          inside--;
                        }});
    std::thread([&] {
      if (c.oneCore) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
      }
      Error e = AllPacks(ctx_, *repo_, [&](const Result& r) -> Error {
        EXPECT_FALSE(r.Err) << r.Err.Text();
        std::lock_guard l(mu);
        done++;
        cv.notify_all();
        return {};
      });
      EXPECT_FALSE(e) << e.Text();
    }).join();
    EXPECT_EQ(done, kPacks);
    EXPECT_EQ(most, c.readers);
  }
  be_->ClearFaults();
}

// A chain of folders, each with a damaged file before and after the folder below it, a
// folder that leads to no damage, and at the bottom a damaged folder and a file that
// holds the damaged blob twice: the paths come depth first in the order of the entries,
// and only one loaded tree is alive at any time.
TEST(NameUsesTest, DepthFirstInEntryOrderHoldingOneTreeAtATime) {
  constexpr int kDepth = 6;
  const engine1::ID bad = engine1::Hash(std::string_view("damaged data"));
  const engine1::ID good = engine1::Hash(std::string_view("sound data"));
  const engine1::ID goneTree = engine1::Hash(std::string_view("damaged tree"));
  const engine1::ID sound = engine1::Hash(std::string_view("sound tree"));
  auto file = [](std::string name, std::vector<engine1::ID> content) {
    auto n = std::make_shared<engine1::Node>();
    n->Name = std::move(name);
    n->Type = "file";
    n->Content = std::move(content);
    return n;
  };
  auto dir = [](std::string name, const engine1::ID& sub) {
    auto n = std::make_shared<engine1::Node>();
    n->Name = std::move(name);
    n->Type = "dir";
    n->Subtree = sub;
    return n;
  };
  std::map<engine1::ID, engine1::Tree> trees;
  std::vector<engine1::ID> chain;
  for (int i = 0; i <= kDepth; i++) chain.push_back(engine1::Hash(std::string_view("level " + std::to_string(i))));
  for (int i = 0; i <= kDepth; i++) {
    engine1::Tree& t = trees[chain[i]];
    t.Nodes.emplace();
    t.Nodes->push_back(file("a", {good, bad}));
    if (i < kDepth) {
      t.Nodes->push_back(dir("d", chain[i + 1]));
    } else {
      t.Nodes->push_back(dir("gone", goneTree));
      t.Nodes->push_back(file("twice", {bad, good, bad}));
    }
    t.Nodes->push_back(dir("n", sound));
    t.Nodes->push_back(file("z", {bad}));
  }
  trees[sound].Nodes.emplace();

  int alive = 0, most = 0, loads = 0;
  auto load = [&](const engine1::ID& id) -> lib::Result<engine1::TreePtr> {
    loads++;
    auto it = trees.find(id);
    if (it == trees.end()) return lib::Fail(lib::errors::New("no such tree"));
    most = std::max(most, ++alive);
    return engine1::TreePtr(new engine1::Tree(it->second), [&alive](engine1::Tree* t) {
      alive--;
      delete t;
    });
  };
  auto named = [&](const engine1::BlobHandle& h) { return h.ID == bad || h.ID == goneTree; };
  auto leads = [&](const engine1::ID& id) { return id != sound; };

  const engine1::ID snapshot = engine1::Hash(std::string_view("snapshot"));
  Uses uses;
  NameUses(lib::context::Context::Background(), snapshot, chain[0], load, named, leads, uses);

  std::vector<std::string> want;
  std::string at;
  for (int i = 0; i <= kDepth; i++, at += "/d") want.push_back(at + "/a");
  at.resize(at.size() - 2);
  want.push_back(at + "/twice");
  for (int i = kDepth; i >= 0; i--, at.resize(at.size() >= 2 ? at.size() - 2 : 0)) want.push_back(at + "/z");
  std::vector<std::string> got;
  for (const Use& u : uses[engine1::BlobHandle{bad, engine1::DataBlob}]) {
    EXPECT_EQ(u.snapshot, snapshot);
    got.push_back(u.path);
  }
  EXPECT_EQ(got, want);
  std::string deepest;
  for (int i = 0; i < kDepth; i++) deepest += "/d";
  const auto& gone = uses[engine1::BlobHandle{goneTree, engine1::TreeBlob}];
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].path, deepest + "/gone");
  EXPECT_EQ(uses.size(), 2u);

  EXPECT_EQ(loads, kDepth + 1) << "only the trees that lead to damage are read";
  EXPECT_EQ(most, 1);
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace engine1_cmd::tasks::repair
