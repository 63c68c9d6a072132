/*
 * Exercises the spanned layer over in-memory targets whose free space and failures the tests
 * control. The free-space tests check the checker's choice, its interval and the combined figures.
 * The backend test runs one sequence on three targets, in which later steps rely on objects and
 * failures set up by earlier ones. Contexts with a fake clock keep the checker's pauses off real
 * time.
 */
#include "libquarn/storage/spanned/spanned.h"

#include <gtest/gtest.h>

#include "lib/clock/clock.h"
#include "lib/io/io.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "tests/support/memory_location.h"

namespace {

using libquarn::storage::spanned::FreeSpaceChecker;
using libquarn::storage::spanned::SpannedBackend;
constexpr uint64_t GiB = 1ULL << 30;

// A target whose free space the test sets.
class Target final : public tests::support::MemoryLocation {
 public:
  // Called from the checker's thread as well as from the test's, so the mutex covers both the
  // record and the counter.
  std::shared_ptr<lib::freespace::Information> FreeSpace() override {
    std::lock_guard l(m);
    asked++;
    return fs;
  }
  void Set(std::shared_ptr<lib::freespace::Information> f) {
    std::lock_guard l(m);
    fs = std::move(f);
  }
  int Asked() {
    std::lock_guard l(m);
    return asked;
  }
  std::mutex m;
  // The default of 50 GiB free lies above the 10 GiB limit, so targets left untouched lead to the
  // random strategy.
  std::shared_ptr<lib::freespace::Information> fs = std::make_shared<lib::freespace::Fixed>(100 * GiB, 50 * GiB);
  int asked = 0;
};

// No test advances this clock, so a recalculation beyond the worker's first comes from a direct
// call.
lib::context::Context FakeCtx() {
  return lib::context::WithClock(lib::context::Context(), std::make_shared<lib::clock::FakeClock>());
}

std::vector<std::shared_ptr<Target>> Targets(size_t n) {
  std::vector<std::shared_ptr<Target>> out;
  for (size_t i = 0; i < n; i++) out.push_back(std::make_shared<Target>());
  return out;
}

// Copies the pointers into the base type, so the test can still reach the same Target objects
// after handing them over.
std::vector<std::shared_ptr<libquarn::storage::common::StorageLocation>> Locs(
    const std::vector<std::shared_ptr<Target>>& t) {
  return {t.begin(), t.end()};
}

// Each case lists total and available bytes per target. In the fourth, the second target has the
// lower usage, 0.5 against 0.75, but exactly 1 GiB free does not pass the strict limit, so index 0
// wins. In the fifth, nothing is above 1 GiB; indexes 1 and 2 tie at 1 GiB and the earlier one
// stays.
TEST(SpannedFreeSpace, StrategyTable) {
  struct Case {
    std::string name;
    std::vector<std::pair<uint64_t, uint64_t>> totalAvail;
    int32_t strategy;
    size_t index;
    int seconds;
  } cases[] = {
      {"all above 10 GiB: random", {{100 * GiB, 50 * GiB}, {40 * GiB, 20 * GiB}}, 800, 0, 180},
      {"one at 5 GiB: lowest usage above 1 GiB", {{100 * GiB, 50 * GiB}, {10 * GiB, 5 * GiB}, {100 * GiB, 80 * GiB}}, 801, 2, 30},
      {"equal usage keeps the earlier", {{100 * GiB, 5 * GiB}, {100 * GiB, 5 * GiB}}, 801, 0, 30},
      {"lower usage at 1 GiB exactly does not count", {{8 * GiB, 2 * GiB}, {2 * GiB, 1 * GiB}}, 801, 0, 30},
      {"none above 1 GiB: most free", {{4 * GiB, GiB / 2}, {2 * GiB, GiB}, {3 * GiB, GiB}}, 801, 1, 3},
  };
  for (const auto& c : cases) {
    auto t = Targets(c.totalAvail.size());
    for (size_t i = 0; i < t.size(); i++)
      t[i]->Set(std::make_shared<lib::freespace::Fixed>(c.totalAvail[i].first, c.totalAvail[i].second));
    // The worker starts here and may recalculate alongside the direct call below. Both see the
    // same fixed figures, so it does not matter which of them stores last.
    FreeSpaceChecker fsc(FakeCtx(), Locs(t));
    EXPECT_EQ(fsc.recalculateNow(), std::chrono::seconds(c.seconds)) << c.name;
    EXPECT_EQ(fsc.Strategy(), c.strategy) << c.name;
    if (c.strategy == 801) {
      for (int k = 0; k < 20; k++) EXPECT_EQ(fsc.GetLSDForWrite(), c.index) << c.name;
    }
    if (c.strategy == 800) {
      std::set<size_t> seen;
      // With two targets, 200 draws miss one of them with a probability of 2 to the power of -199,
      // so the check does not depend on luck in practice.
      for (int k = 0; k < 200; k++) seen.insert(fsc.GetLSDForWrite());
      EXPECT_EQ(seen.size(), t.size()) << c.name;
    }
    fsc.Stop();
    // Read after Stop() has joined the worker, so the count must be final.
    int asked = t[0]->Asked();
    // not a wait: a moment for a late request to show; nothing is waited for
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(t[0]->Asked(), asked) << "asked after Stop: " << c.name;
  }
}

// The limited pair gives 50 + 10 = 60 bytes and 1 - 60 / 200 = 0.7. Adding an unlimited target
// replaces the totals, yet the limited one keeps its own 50 bytes in Targets.
TEST(SpannedFreeSpace, CombinedRecord) {
  auto r = libquarn::storage::spanned::Combine({std::make_shared<lib::freespace::Fixed>(100, 50),
                                                std::make_shared<lib::freespace::Fixed>(100, 10)});
  EXPECT_FALSE(r.Unlimited);
  EXPECT_EQ(r.AvailableBytes, 60u);
  EXPECT_NEAR(r.UsedPercent, 0.7, 1e-5);
  ASSERT_EQ(r.Targets.size(), 2u);
  EXPECT_NEAR(r.Targets[1].UsedPercent, 0.9, 1e-5);
  auto u = libquarn::storage::spanned::Combine(
      {std::make_shared<lib::freespace::Fixed>(100, 50), std::make_shared<lib::freespace::Unlimited>()});
  EXPECT_TRUE(u.Unlimited);
  EXPECT_EQ(u.AvailableBytes, 109951162777600u);
  EXPECT_NEAR(u.UsedPercent, 0.01, 1e-6);
  ASSERT_EQ(u.Targets.size(), 2u);
  EXPECT_EQ(u.Targets[0].AvailableBytes, 50u);
}

// The members' order matters: qb is built from bytes, so bytes has to be declared, and thus
// constructed, first.
struct Buffer {
  explicit Buffer(const std::string& s)
      : bytes(std::vector<uint8_t>(s.begin(), s.end())),
        qb(lib::quantumbuffer::FromFile_KnownLength(bytes, static_cast<int64_t>(s.size()))) {}
  lib::io::BytesReader bytes;
  std::unique_ptr<lib::quantumbuffer::FileBackedQBKnownLen> qb;
};

// An Error converts to true when it holds a failure, so ASSERT_FALSE around Save, Remove or Close
// expects success.
TEST(SpannedBackendTest, LookupSaveRemoveAndOneTargetDown) {
  const lib::context::Context ctx;
  auto t = Targets(3);
  t[1]->Put("data/x", "old");
  auto opened = libquarn::storage::spanned::Open(FakeCtx(), Locs(t));
  ASSERT_TRUE(opened);
  auto& s = **opened;

  Buffer again("new");
  // The path already lies on the second target, so the save must replace it there and leave the
  // other two without a copy.
  ASSERT_FALSE(s.Save(ctx, "data/x", *again.qb, "tmp"));
  EXPECT_EQ(t[1]->Get("data/x"), "new");
  EXPECT_FALSE(t[0]->Has("data/x") || t[2]->Has("data/x"));
  auto full = s.LoadFull(ctx, "data/x");
  ASSERT_TRUE(full);
  EXPECT_EQ(std::string(full->begin(), full->end()), "new");

  Buffer fresh("fresh");
  ASSERT_FALSE(s.Save(ctx, "data/y", *fresh.qb, "tmp"));
  // All targets have ample space, so the choice is random; the test can only require that exactly
  // one of them got the object.
  EXPECT_EQ(t[0]->Has("data/y") + t[1]->Has("data/y") + t[2]->Has("data/y"), 1);

  auto absent = s.Test(ctx, "data/none");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
  EXPECT_FALSE(s.Remove(ctx, "data/none"));
  auto missing = s.LoadFull(ctx, "data/none");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(), "Couldn't find target handle over spanned backend");

  // Fails just these two operations and returns an empty Error for others, which is why Close() at
  // the end still succeeds.
  t[2]->fail = [](std::string_view op, std::string_view) -> lib::Error {
    return op == "Test" || op == "AssertDirExists" ? lib::errors::New("target 3 down") : lib::Error();
  };
  // The other two targets deny the path, but the third cannot answer, so the result must be an
  // error rather than false.
  auto down = s.Test(ctx, "data/none");
  ASSERT_FALSE(down);
  EXPECT_EQ(down.error().Text(), "1 error: target 3 down");
  lib::Error rm = s.Remove(ctx, "data/none");
  ASSERT_TRUE(rm);
  EXPECT_EQ(rm.Text(), "1 error: target 3 down");
  // A path that another target holds is still found.
  auto there = s.Test(ctx, "data/x");
  ASSERT_TRUE(there);
  EXPECT_TRUE(*there);

  // The first and third targets now fail while the second succeeds; the combined text counts two
  // errors, so the empty entry is left out.
  t[0]->fail = t[2]->fail;
  lib::Error ad = s.AssertDirExists(ctx, "data");
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad.Text(), "2 errors: target 3 down; target 3 down");
  EXPECT_FALSE(s.Close());
}

TEST(SpannedBackendTest, OpenWithOneOrNoTarget) {
  auto t = Targets(1);
  auto one = libquarn::storage::spanned::Open(FakeCtx(), Locs(t));
  ASSERT_TRUE(one);
  // Compares addresses to prove that no spanned layer was put around the single target.
  EXPECT_EQ(one->get(), t[0].get());
  auto none = libquarn::storage::spanned::Open(FakeCtx(), {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Text(), "Spanning zero targets");
}

}  // namespace
