#include "engine1/multiloader/multiloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine1/index/master_index.h"
#include "lib/clock/clock.h"
#include "lib/fs/fs.h"
#include "lib/vaultwatch/vaultwatch.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_repo.h"
#include "tests/support/thread_state.h"

namespace engine1::multiloader {
namespace {

using lib::context::Context;
using tests::support::Fault;
using tests::support::FakeRepo;
using tests::support::Op;

std::vector<ID> SaveBlobs(FakeRepo& repo, int n) {
  std::vector<ID> ids;
  for (int i = 0; i < n; i++) {
    std::string s = "blob " + std::to_string(i);
    ids.push_back(*repo.SaveBlob_UnknownID(Context::Background(), DataBlob,
                                           std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()), false));
  }
  repo.Flush();
  return ids;
}

TEST(MultiLoader, SingleRequestAndManyConcurrentOnes) {
  FakeRepo repo;
  auto ids = SaveBlobs(repo, 60);
  auto ctx = Context::Background();
  MultiLoader ml(ctx, repo);
  auto one = ml.LoadBlob(ctx, DataBlob, ids[0]);
  ASSERT_TRUE(one);
  EXPECT_EQ(std::string(one->begin(), one->end()), "blob 0");
  EXPECT_EQ(repo.MultiCalls(), 1);
  EXPECT_EQ(repo.LargestBatch(), 1u);

  // Slow storage keeps every worker busy, so waiting requests are batched.
  repo.Mem().AddFault(Fault{.op = Op::LoadMulti, .nth = 0, .delay = std::chrono::milliseconds(20)});
  std::atomic<int> good{0};
  {
    std::vector<std::jthread> callers;
    for (int i = 0; i < 60; i++) {
      callers.emplace_back([&, i] {
        auto b = ml.LoadBlob(ctx, DataBlob, ids[i]);
        if (b && std::string(b->begin(), b->end()) == "blob " + std::to_string(i)) good++;
      });
    }
  }
  EXPECT_EQ(good.load(), 60);
  EXPECT_LE(repo.LargestBatch(), kMaxPerRequest);
  EXPECT_LT(repo.MultiCalls(), 61);
}

TEST(MultiLoader, ABadBlobFailsOnlyItsOwnRequest) {
  FakeRepo repo;
  auto ids = SaveBlobs(repo, 8);
  ID missing;
  missing.bytes.fill(9);
  auto pb = *repo.IndexLookupAny(ids[1], DataBlob);
  repo.Damage(pb);
  auto ctx = Context::Background();
  MultiLoader ml(ctx, repo);
  repo.Mem().AddFault(Fault{.op = Op::LoadMulti, .nth = 0, .delay = std::chrono::milliseconds(20)});
  std::vector<Result<lib::bufferpool::Buffer>> got(10, lib::Fail(lib::errors::New("unset")));
  {
    std::vector<std::jthread> callers;
    for (int i = 0; i < 8; i++) callers.emplace_back([&, i] { got[i] = ml.LoadBlob(ctx, DataBlob, ids[i]); });
    callers.emplace_back([&] { got[8] = ml.LoadBlob(ctx, DataBlob, missing); });
  }
  for (int i = 0; i < 8; i++) {
    if (i == 1) {
      ASSERT_FALSE(got[i]);
      EXPECT_NE(got[i].error().Text().find("hash mismatch"), std::string::npos) << got[i].error().Text();
    } else {
      EXPECT_TRUE(got[i]) << i << ": " << got[i].error().Text();
    }
  }
  ASSERT_FALSE(got[8]);
  EXPECT_TRUE(lib::errors::As<index::ErrBlobNotFoundInAnyIndex>(got[8].error()));
}

// An empty tree, stored and indexed.
ID SaveEmptyTree(FakeRepo& repo) {
  Tree t;
  t.Nodes.emplace();
  auto blob = *EncodeTreeBlob(t);
  ID tid = *repo.SaveBlob_UnknownID(Context::Background(), TreeBlob,
                                    std::span(reinterpret_cast<const uint8_t*>(blob.data()), blob.size()), true);
  repo.Flush();
  return tid;
}

TEST(MultiLoader, TreesAndCancellation) {
  FakeRepo repo;
  Tree t;
  t.Nodes.emplace();
  auto blob = *EncodeTreeBlob(t);
  const ID tid = SaveEmptyTree(repo);
  auto ctx = Context::Background();
  MultiLoader ml(ctx, repo);
  auto tree = ml.LoadTree(ctx, tid);
  ASSERT_TRUE(tree) << tree.error().Text();
  EXPECT_TRUE(tree->get()->Nodes);

  // An unknown tree is not retried.
  int before = repo.MultiCalls();
  ID unknown;
  unknown.bytes.fill(3);
  auto nf = ml.LoadTree(ctx, unknown);
  ASSERT_FALSE(nf);
  EXPECT_TRUE(lib::errors::As<index::ErrBlobNotFoundInAnyIndex>(nf.error()));
  EXPECT_EQ(repo.MultiCalls(), before + 1);

  // A storage failure is retried (the first retry follows at once).
  before = repo.MultiCalls();
  repo.Mem().AddFault(Fault{.op = Op::LoadMulti, .nth = 1, .err = lib::errors::New("storage down")});
  repo.Mem().AddFault(Fault{.op = Op::Load, .nth = 1, .err = lib::errors::New("storage down")});
  repo.Mem().ResetCalls();
  auto retried = ml.LoadTree(ctx, tid);
  ASSERT_TRUE(retried) << retried.error().Text();
  EXPECT_EQ(repo.MultiCalls(), before + 2);

  // A pack that is not there: a folder will not have it later, a service may. The
  // folder's answer is final at once; the service is asked again (at once, the first
  // time), and has it by then.
  for (const bool service : {false, true}) {
    SCOPED_TRACE(service ? "service" : "folder");
    repo.Mem().SetRoundTrips(service);
    const lib::Error gone = lib::errors::PathError("open", "data/xx", ENOENT);
    repo.Mem().AddFault(Fault{.op = Op::LoadMulti, .nth = 1, .err = gone});
    repo.Mem().AddFault(Fault{.op = Op::Load, .nth = 1, .err = gone});
    repo.Mem().ResetCalls();
    before = repo.MultiCalls();
    auto missing = ml.LoadTree(ctx, tid);
    EXPECT_EQ(repo.MultiCalls(), before + (service ? 2 : 1));
    if (service) {
      EXPECT_TRUE(missing) << missing.error().Text();
    } else {
      ASSERT_FALSE(missing);
      EXPECT_TRUE(lib::fs::IsNotExist(missing.error())) << missing.error().Text();
    }
    repo.Mem().ClearFaults();
  }
  repo.Mem().SetRoundTrips(false);

  // A tree whose stored bytes fail their check: a folder gives the same bytes again,
  // so the first answer is final; a service is asked again.
  for (const bool service : {false, true}) {
    SCOPED_TRACE(service ? "service" : "folder");
    FakeRepo damaged;
    damaged.Mem().SetRoundTrips(service);
    ID id = *damaged.SaveBlob_UnknownID(ctx, TreeBlob, std::span(reinterpret_cast<const uint8_t*>(blob.data()), blob.size()),
                                        true);
    damaged.Flush();
    damaged.Damage(*damaged.IndexLookupAny(id, TreeBlob));
    // Without retries on a folder the load ends at once; a service's retries run on the
    // clock, which this context cuts short after the first.
    auto [c, cancel] = lib::context::WithCancel(ctx);
    MultiLoader dl(c, damaged);
    std::atomic<bool> stopped{false};
    std::jthread stopper([&, cancel = cancel] {
      tests::support::Eventually([&] { return stopped || damaged.MultiCalls() >= 2; });
      cancel();
    });
    auto got = dl.LoadTree(c, id);
    stopped = true;
    ASSERT_FALSE(got);
    if (service) {
      EXPECT_GE(damaged.MultiCalls(), 2);
    } else {
      EXPECT_EQ(damaged.MultiCalls(), 1);
      EXPECT_TRUE(IsDamaged(got.error())) << got.error().Text();
    }
  }

  // A caller whose context ends stops waiting at once.
  repo.Mem().AddFault(Fault{.op = Op::LoadMulti, .nth = 0, .delay = std::chrono::seconds(30)});
  auto [c, cancel] = lib::context::WithCancel(ctx);
  tests::support::BlockingThread caller;
  std::jthread canceller([&, cancel = cancel] {
    EXPECT_TRUE(caller.WaitBlocked());
    cancel();
  });
  caller.Entering();
  auto r = ml.LoadBlob(c, TreeBlob, tid);
  ASSERT_FALSE(r);
  EXPECT_TRUE(lib::errors::Is(r.error(), lib::context::Canceled()));
}

// A tree asked of a service that does not answer (down, or refusing at once) is waited
// for through the pauses between its attempts too, so that the watch over the vault
// sees a wait without an answer and ends the job by its bound. A folder is no service
// and is not watched.
TEST(MultiLoader, ATreeIsWaitedForThroughThePausesBetweenItsAttempts) {
  for (const bool service : {true, false}) {
    SCOPED_TRACE(service ? "service" : "folder");
    FakeRepo repo;
    const ID tid = SaveEmptyTree(repo);
    repo.Mem().SetRoundTrips(service);
    const lib::Error down = lib::errors::New("connection refused");
    repo.Mem().AddFault(Fault{.op = Op::LoadMulti, .nth = 0, .err = down});
    repo.Mem().AddFault(Fault{.op = Op::Load, .nth = 0, .err = down});

    auto clock = std::make_shared<lib::clock::FakeClock>();
    auto [ctx, cancel] = lib::context::WithCancel(lib::context::WithClock(Context::Background(), clock));
    MultiLoader ml(ctx, repo);
    std::jthread loader([&, ctx = ctx] { EXPECT_FALSE(ml.LoadTree(ctx, tid)); });
    // The first pause is none; the second waits on the clock.
    clock->WaitForTimers(1);
    EXPECT_EQ(lib::vaultwatch::WaitingCount(), service ? 1 : 0);
    cancel();
    loader.join();
    EXPECT_EQ(lib::vaultwatch::WaitingCount(), 0);
  }
}

}  // namespace
}  // namespace engine1::multiloader
