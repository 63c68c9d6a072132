/*
 * Checks how cancellation, deadlines and values travel through trees of contexts. Deadline and
 * sleep tests put a fake clock at the base, so children inherit it and time moves only by Advance.
 * Tests with a second thread first wait for a visible sign, such as a pending timer or a flag,
 * where the order of events matters. Results written by a thread are read after it is joined.
 */
#include "lib/context/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lib::context {
namespace {

using namespace std::chrono_literals;
using lib::clock::FakeClock;

TEST(Context, BackgroundIsNeverCancelled) {
  Context bg = Context::Background();
  EXPECT_FALSE(bg.Err());
  EXPECT_FALSE(bg.Deadline().has_value());
  bool ran = false;
  auto h = bg.OnCancel([&] { ran = true; });
  // There is no cancellable node to register with, so the handle is empty and Reset has nothing to
  // remove.
  EXPECT_FALSE(h.Reset());
  EXPECT_FALSE(ran);
}

TEST(Context, CancellationFlowsFromParentToChildrenOnly) {
  auto [parent, cancelParent] = WithCancel(Context::Background());
  auto [child, cancelChild] = WithCancel(parent);
  auto [grandchild, cancelGrandchild] = WithCancel(child);
  auto [sibling, cancelSibling] = WithCancel(parent);
  // A value node has no cancellation state of its own; its Err is read from grandchild.
  Context valued = WithValue(grandchild, "k", 1);

  cancelChild(lib::errors::New("child done"));
  EXPECT_FALSE(parent.Err());
  EXPECT_FALSE(sibling.Err());
  EXPECT_EQ(child.Err(), Canceled());
  EXPECT_EQ(child.Cause().Text(), "child done");
  EXPECT_EQ(grandchild.Err(), Canceled());
  EXPECT_EQ(grandchild.Cause().Text(), "child done");
  EXPECT_EQ(valued.Err(), Canceled());

  Error why = lib::errors::New("shutdown");
  cancelParent(why);
  cancelParent(lib::errors::New("later"));  // later calls do nothing
  EXPECT_EQ(parent.Cause(), why);
  EXPECT_EQ(sibling.Err(), Canceled());
  EXPECT_EQ(sibling.Cause(), why);
  // The parent's cancellation also reaches child's node, which keeps its first error and cause.
  EXPECT_EQ(child.Cause().Text(), "child done");  // the first cancellation stays

  // A child made from a cancelled parent is cancelled at once.
  auto [late, cancelLate] = WithCancel(parent);
  EXPECT_EQ(late.Err(), Canceled());
  EXPECT_EQ(late.Cause(), why);
}

TEST(Context, DeadlinesUnderTheFakeClock) {
  auto clock = std::make_shared<FakeClock>();
  Context base = WithClock(Context::Background(), clock);
  auto [ctx, cancel] = WithTimeout(base, 5s);
  ASSERT_TRUE(ctx.Deadline().has_value());
  EXPECT_EQ(*ctx.Deadline(), clock->Now() + 5s);
  // A later deadline of a child keeps the parent's; an earlier one is its own.
  auto [later, c2] = WithTimeout(ctx, 10s);
  auto [earlier, c3] = WithTimeout(ctx, 2s);
  EXPECT_EQ(*later.Deadline(), *ctx.Deadline());
  EXPECT_EQ(*earlier.Deadline(), clock->Now() + 2s);

  clock->Advance(2s);
  EXPECT_EQ(earlier.Err(), DeadlineExceeded());
  EXPECT_FALSE(ctx.Err());
  // 2s and 2999ms make 4.999s, one millisecond short of the 5s deadline, which shows that it does
  // not fire early.
  clock->Advance(2999ms);
  EXPECT_FALSE(ctx.Err());
  clock->Advance(1ms);
  EXPECT_EQ(ctx.Err(), DeadlineExceeded());
  // This context has no timer of its own; it gets the error from ctx through the link.
  EXPECT_EQ(later.Err(), DeadlineExceeded());

  // A deadline in the past cancels at once; cancelling first stops the timer.
  auto [past, c4] = WithDeadline(base, clock->Now() - 1s);
  EXPECT_EQ(past.Err(), DeadlineExceeded());
  size_t before = clock->PendingTimers();
  auto [stopped, c5] = WithTimeout(base, 1h);
  EXPECT_EQ(clock->PendingTimers(), before + 1);
  c5();
  EXPECT_EQ(clock->PendingTimers(), before);
  EXPECT_EQ(stopped.Err(), Canceled());
}

TEST(Context, OnCancelHandles) {
  auto [ctx, cancel] = WithCancel(Context::Background());
  int a = 0, b = 0, c = 0;
  auto ha = ctx.OnCancel([&] { a++; });
  auto hb = ctx.OnCancel([&] { b++; });
  EXPECT_TRUE(hb.Reset());  // removed before it ran
  {
    auto hc = ctx.OnCancel([&] { c++; });
  }  // dropping a handle unregisters too
  std::vector<std::jthread> ts;
  for (int i = 0; i < 8; i++) ts.emplace_back([cancel = cancel] { cancel(); });
  // Clearing the vector joins all eight threads, so the one that won the race has finished its
  // callbacks before the counts are read.
  ts.clear();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  EXPECT_FALSE(ha.Reset());  // it had run
  // Registered after cancellation: runs at once, on this thread.
  int d = 0;
  auto hd = ctx.OnCancel([&] { d++; });
  EXPECT_EQ(d, 1);
}

// The callback is held open by release, so Reset is called while it runs and has to block until
// finished is set.
TEST(Context, ResetWaitsForARunningCallback) {
  auto [ctx, cancel] = WithCancel(Context::Background());
  std::atomic<bool> entered{false}, release{false}, finished{false};
  auto h = ctx.OnCancel([&] {
    entered = true;
    while (!release) std::this_thread::yield();
    finished = true;
  });
  std::jthread canceller([cancel = cancel] { cancel(); });
  while (!entered) std::this_thread::yield();
  std::atomic<bool> resetDone{false};
  std::jthread resetter([&] {
    EXPECT_FALSE(h.Reset());
    EXPECT_TRUE(finished.load());  // after Reset the callback is not running
    resetDone = true;
  });
  // The yields give a Reset that fails to wait the chance to return early and be caught by the
  // next check.
  for (int i = 0; i < 1000; i++) std::this_thread::yield();
  EXPECT_FALSE(resetDone.load());
  // Must come before the scope ends: the jthread destructors join there, and both threads are
  // waiting for this flag.
  release = true;
}

TEST(Context, SleepEndsOnTimeOrOnCancel) {
  auto clock = std::make_shared<FakeClock>();
  auto [ctx, cancel] = WithCancel(WithClock(Context::Background(), clock));
  Error slept = lib::errors::New("unset");
  std::jthread t([&, ctx = ctx] { slept = Sleep(ctx, 1h); });
  // Without this wait the clock could move before Sleep sets its timer, which would then fall due
  // an hour after the new time and leave join blocked.
  clock->WaitForTimers(1);
  clock->Advance(1h);
  t.join();
  EXPECT_FALSE(slept);

  std::jthread t2([&, ctx = ctx] { slept = Sleep(ctx, 24h); });
  clock->WaitForTimers(1);
  // Works whether or not Sleep has registered its callback yet, because OnCancel runs the callback
  // at once on a cancelled context.
  cancel();
  t2.join();
  EXPECT_EQ(slept, Canceled());
  EXPECT_EQ(clock->PendingTimers(), 0u);  // the timer was stopped
  EXPECT_EQ(Sleep(ctx, 0s), Canceled());
  EXPECT_FALSE(Sleep(Context::Background(), 0s));
}

TEST(Context, WaitWakesOnCancel) {
  auto [ctx, cancel] = WithCancel(Context::Background());
  std::jthread t([ctx = ctx] { ctx.Wait(); });
  // May run before or after the thread enters Wait; both orders have to end it.
  cancel();
  t.join();
  SUCCEED();
}

TEST(Context, ValuesAndWithoutCancel) {
  auto [ctx, cancel] = WithCancel(Context::Background());
  Context v1 = WithValue(ctx, "job", std::string("J1"));
  Context v2 = WithValue(v1, "device", 7);
  // Hides the job value of v1 for this context alone; v2 still finds J1.
  Context shadow = WithValue(v2, "job", std::string("J2"));
  EXPECT_EQ(std::any_cast<std::string>(*v2.Value("job")), "J1");
  EXPECT_EQ(std::any_cast<int>(*v2.Value("device")), 7);
  EXPECT_EQ(std::any_cast<std::string>(*shadow.Value("job")), "J2");
  EXPECT_EQ(v2.Value("missing"), nullptr);

  auto clock = std::make_shared<FakeClock>();
  // The detached node keeps the values and the fake clock but ends the search for a cancellation,
  // so cancelling ctx reaches v2 and neither detached nor inner.
  Context detached = WithoutCancel(WithClock(v2, clock));
  auto [inner, cancelInner] = WithCancel(detached);
  cancel();
  EXPECT_TRUE(v2.Done());
  EXPECT_FALSE(detached.Err());
  EXPECT_FALSE(inner.Err());
  EXPECT_EQ(&detached.Clock(), clock.get());
  EXPECT_EQ(std::any_cast<int>(*inner.Value("device")), 7);
  cancelInner();
  EXPECT_EQ(inner.Err(), Canceled());
  EXPECT_FALSE(detached.Err());
}

}  // namespace
}  // namespace lib::context
