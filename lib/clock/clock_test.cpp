/*
 * Exercises timers and time readings, mostly on a fake clock that the test moves by hand, so hours
 * pass without sleeping and results are exact. Each test sets timers, moves the clock, then checks
 * which functions ran and what time they saw. The last test runs against the real clock, where
 * timers fire on another thread, so it uses atomics.
 */
#include "lib/clock/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lib::clock {
namespace {

using namespace std::chrono_literals;

// The timers are created in the order 3, 1, 2, so firing by creation order would fail. Each
// records 1s or 3s, its own due time, and not the 5s that Advance ends on.
TEST(FakeClock, TimersFireInDueOrderAtTheirDueTime) {
  auto c = std::make_shared<FakeClock>();
  auto t0 = c->Now();
  std::vector<std::pair<int, Duration>> fired;
  auto t3 = c->AfterFunc(3s, [&] { fired.push_back({3, c->Now() - t0}); });
  auto t1 = c->AfterFunc(1s, [&] { fired.push_back({1, c->Now() - t0}); });
  auto t2 = c->AfterFunc(2s, [&] { fired.push_back({2, c->Now() - t0}); });
  EXPECT_EQ(c->PendingTimers(), 3u);
  EXPECT_TRUE(t2->Stop());
  EXPECT_FALSE(t2->Stop());
  c->Advance(5s);
  EXPECT_EQ(fired, (std::vector<std::pair<int, Duration>>{{1, 1s}, {3, 3s}}));
  EXPECT_EQ(c->Now() - t0, 5s);
  EXPECT_FALSE(t1->Stop());  // already fired
  EXPECT_EQ(c->PendingTimers(), 0u);
}

// A step of the wall clock moves Now alone; the monotonic reading and the timers follow
// Advance only.
TEST(FakeClock, WallStepsLeaveTheMonotonicReading) {
  auto c = std::make_shared<FakeClock>();
  const auto wall = c->Now();
  const auto mono = c->Monotonic();
  bool fired = false;
  auto t = c->AfterFunc(2s, [&] { fired = true; });
  c->Step(-1h);
  EXPECT_EQ(c->Now(), wall - 1h);
  EXPECT_EQ(c->Elapsed(mono), 0s);
  c->Set(wall - 2h);  // backward: a step
  EXPECT_EQ(c->Elapsed(mono), 0s);
  c->Advance(1s);
  EXPECT_FALSE(fired);
  // Step and Set left the wall at minus 2h and the timers' timeline at 0s, so 1s of the 2s wait
  // still remains for AdvanceToNext.
  EXPECT_EQ(c->Now(), wall - 2h + 1s);
  EXPECT_TRUE(c->AdvanceToNext());
  EXPECT_TRUE(fired);
  EXPECT_EQ(c->Elapsed(mono), 2s);
  const auto real = Real();
  const auto r0 = real->Monotonic();
  EXPECT_GE(real->Elapsed(r0), 0s);
}

TEST(FakeClock, TimerSetFromATimerAndAdvanceToNext) {
  auto c = std::make_shared<FakeClock>();
  auto t0 = c->Now();
  std::vector<Duration> at;
  std::shared_ptr<Timer> again;
  auto first = c->AfterFunc(1s, [&] {
    at.push_back(c->Now() - t0);
    again = c->AfterFunc(1s, [&] { at.push_back(c->Now() - t0); });
  });
  c->Advance(10s);  // the chained timer falls inside the same advance
  EXPECT_EQ(at, (std::vector<Duration>{1s, 2s}));
  EXPECT_FALSE(c->AdvanceToNext());
  auto late = c->AfterFunc(1h, [&] { at.push_back(c->Now() - t0); });
  EXPECT_TRUE(c->AdvanceToNext());
  EXPECT_EQ(at.back(), 10s + 1h);
  // A zero wait runs at once.
  bool now = false;
  auto z = c->AfterFunc(0s, [&] { now = true; });
  EXPECT_TRUE(now);
}

TEST(FakeClock, WaitForTimersSeesAnotherThreadsTimer) {
  auto c = std::make_shared<FakeClock>();
  std::atomic<bool> fired{false};
  // The handle tm dies with the lambda, yet the timer must still fire: dropping a handle does not
  // stop it.
  std::jthread t([&] { auto tm = c->AfterFunc(1s, [&] { fired = true; }); });
  c->WaitForTimers(1);
  t.join();
  c->Advance(1s);
  EXPECT_TRUE(fired.load());
}

TEST(RealClock, ImmediateTimerFiresAndLongOneStops) {
  auto c = Real();
  std::atomic<bool> fired{false}, never{false};
  auto soon = c->AfterFunc(0s, [&] { fired = true; });
  auto later = c->AfterFunc(1h, [&] { never = true; });
  while (!fired) std::this_thread::yield();
  EXPECT_TRUE(later->Stop());
  EXPECT_FALSE(soon->Stop());
  EXPECT_FALSE(never.load());
}

}  // namespace
}  // namespace lib::clock
