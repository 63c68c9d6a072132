/*
 * Drives Progress on a fake clock and checks what its callbacks receive, then checks Stat's text
 * and the progress line's way through String and back through Parse. A test reports counts, lets a
 * tick fire by advancing the clock, and waits for the reporter's next timer to know that the
 * delivery is over. The callback fills updates without a lock, so the tests look at it only after
 * Done.
 */
#include "engine1/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/format/format.h"

namespace engine1 {
namespace {

using namespace std::chrono_literals;

struct Call {
  Stat s;
  bool ticker;
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.Clock = clock;
    p.Interval = 250ms;
    p.OnUpdate = [this](const Stat& s, std::chrono::nanoseconds, bool t) { updates.push_back({s, t}); };
  }
  // Lets one tick fire once the reporter waits on the clock.
  void Tick() {
    // An Advance made before the reporter has set its timer would find nothing to fire, and the
    // tick would be lost.
    clock->WaitForTimers(1);
    clock->Advance(250ms);
  }
  std::shared_ptr<lib::clock::FakeClock> clock = std::make_shared<lib::clock::FakeClock>();
  Progress p;
  std::vector<Call> updates;
};

TEST_F(ProgressTest, OverageHandlerFiresOnceAtTheTickAfterTheLimit) {
  int fired = 0;
  p.SetOverageProperties([&] { fired++; }, 1000);
  p.Start();
  EXPECT_FALSE(p.HasCalledOverageHandler());
  p.Report(Stat{.Bytes = 600});
  Tick();
  clock->WaitForTimers(1);  // the first tick has been delivered
  EXPECT_EQ(fired, 0);
  p.Report(Stat{.Bytes = 600});
  // The count is now 600 + 600 = 1200, past the limit of 1000, but Report only adds: the handler
  // waits for the next delivery.
  EXPECT_EQ(fired, 0);
  Tick();
  clock->WaitForTimers(1);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(p.HasCalledOverageHandler());
  // The count still lies over the limit at this tick, so a handler that could run twice would show
  // here.
  Tick();
  clock->WaitForTimers(1);
  p.Done();
  EXPECT_EQ(fired, 1);
  // Three ticks and the end that Done delivers make at least four.
  ASSERT_GE(updates.size(), 4u);
  EXPECT_TRUE(updates[0].ticker);
  EXPECT_EQ(updates[1].s.Bytes, 1200u);
  EXPECT_FALSE(updates.back().ticker);
}

// Five bytes pass the limit of 1, yet without OnUpdate the tick neither runs the handler nor marks
// it as called.
TEST_F(ProgressTest, NoUpdateCallbackMeansNoOverage) {
  p.OnUpdate = nullptr;
  int fired = 0;
  p.SetOverageProperties([&] { fired++; }, 1);
  p.Start();
  p.Report(Stat{.Bytes = 5});
  Tick();
  clock->WaitForTimers(1);
  p.Done();
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(p.HasCalledOverageHandler());
}

TEST_F(ProgressTest, LifecycleAndEnd) {
  p.Done();  // without Start: nothing
  EXPECT_TRUE(updates.empty());
  Done(nullptr);
  Report(nullptr, Stat{});

  int started = 0, done = 0;
  p.OnStart = [&] { started++; };
  p.OnDone = [&](const Stat& s, std::chrono::nanoseconds, bool t) {
    done++;
    EXPECT_FALSE(t);
    EXPECT_EQ(s.Files, 3u);
  };
  p.Start();
  p.Start();  // already running: nothing
  p.Report(Stat{.Files = 1});
  p.Report(Stat{.Files = 2, .EFSFiles = 1});
  EXPECT_EQ(p.GetStatistics().Files, 3u);
  p.Done();
  p.Done();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(done, 1);
  // The end is delivered through OnUpdate, and once more beside OnDone.
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_FALSE(updates[0].ticker);
  p.Report(Stat{.Files = 10});  // after Done: ignored
  EXPECT_EQ(p.GetStatistics().Files, 3u);

  // Started again: the counters begin at zero.
  p.OnDone = nullptr;
  p.Start();
  EXPECT_EQ(p.GetStatistics().Files, 0u);
  p.Report(Stat{.Dirs = 4});
  p.Reset();
  EXPECT_EQ(p.GetStatistics().Dirs, 0u);
  p.Done();
}

TEST(StatTest, AddAndText) {
  Stat a{1, 2, 3, 4, 5, 6, 7};
  a.Add(Stat{1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(a, (Stat{2, 3, 4, 5, 6, 7, 8}));
  Stat b{.Files = 1, .Dirs = 2, .Bytes = 2048, .Trees = 3, .Blobs = 4, .Errors = 5};
  EXPECT_EQ(b.String(), "Stat(1 files, 2 dirs, 3 trees, 4 blobs, 5 errors, " + lib::format::Bytes(2048) + ")");
}

TEST(ProgressLine, FormatAndParse) {
  ProgressInfoLine l;
  l.Elapsed = std::chrono::nanoseconds(12345678900);
  l.Bps = "1.00 MB/s";
  l.BytesDone = 1;
  l.BytesTotal = 4;
  l.ItemsDone = 5;
  l.ItemsTotal = 6;
  l.ErrorsTotal = 7;
  l.Uploaded = -8;
  l.Downloaded = 9;
  l.ETA = "1:02";
  EXPECT_EQ(l.String(), "12.35|" + lib::format::Percent(1, 4) + "|1.00 MB/s|1|4|5|6|7|-8|9|1:02");
  auto back = ProgressInfoLine::Parse(l.String());
  ASSERT_TRUE(back);
  // 12.3456789 s is written as 12.35, so the time comes back rounded; want takes it over so that
  // the other fields can be compared exactly.
  EXPECT_EQ(back->Elapsed, std::chrono::nanoseconds(12350000000));
  ProgressInfoLine want = l;
  want.Elapsed = back->Elapsed;
  EXPECT_EQ(*back, want);

  ProgressInfoLine zero;
  EXPECT_EQ(zero.String(), "0.00|||0|0|0|0|0|0|0|");

  // Ten fields, twelve fields, and an empty text.
  for (auto bad : {"1|2|3|4|5|6|7|8|9|10", "1|2|3|4|5|6|7|8|9|10|11|12", ""}) {
    auto r = ProgressInfoLine::Parse(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_TRUE(lib::errors::Is(r.error(), ErrMalformedProgressLine()));
    EXPECT_EQ(r.error().Text(), "Malformed progress line");
  }
  // Eleven fields, so the line parses: abc and the run of nines, too large for int64_t, become 0,
  // while 1.5 reads as 1500 ms.
  auto letters = ProgressInfoLine::Parse("1.5||x|abc|2|3|4|5|-6|99999999999999999999|e");
  ASSERT_TRUE(letters);
  EXPECT_EQ(letters->BytesDone, 0u);
  EXPECT_EQ(letters->BytesTotal, 2u);
  EXPECT_EQ(letters->Uploaded, -6);
  EXPECT_EQ(letters->Downloaded, 0);
  EXPECT_EQ(letters->Elapsed, std::chrono::milliseconds(1500));
}

}  // namespace
}  // namespace engine1
