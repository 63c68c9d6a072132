/*
 * Checks, through the recorder's list of flag values, that a request is made, held and withdrawn
 * along with its context. The list carries over from one test to the next, so each test clears it
 * first.
 */
#include "lib/nosleep/nosleep.h"

#include <gtest/gtest.h>

#include <thread>

namespace lib::nosleep {
namespace {

using lib::context::Context;

TEST(NoSleep, RequestHeldUntilTheContextEnds) {
  ClearRecordedCalls();
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  ASSERT_FALSE(PreventSleep(ctx));
  // 0x80000041 is the continuous flag 0x80000000 joined with 0x40 and 0x1; the later 0x80000000
  // alone drops both.
  EXPECT_EQ(RecordedCalls(), std::vector<uint32_t>{0x80000041});
  cancel();
  // The withdrawal runs on the request's own thread.
  while (RecordedCalls().size() < 2) std::this_thread::yield();
  EXPECT_EQ(RecordedCalls(), (std::vector<uint32_t>{0x80000041, 0x80000000}));
}

TEST(NoSleep, EndedContextAsksNothing) {
  ClearRecordedCalls();
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  cancel();
  EXPECT_EQ(PreventSleep(ctx), lib::context::Canceled());
  EXPECT_TRUE(RecordedCalls().empty());
}

TEST(NoSleep, FailedRequest) {
  ClearRecordedCalls();
  SetExecutionStateForTest([](uint32_t) { return 0u; });
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  Error e = PreventSleep(ctx);
  SetExecutionStateForTest(nullptr);
  EXPECT_EQ(e.Text(), "SetThreadExecutionState failure");
  cancel();
  // A failed request leaves nothing to withdraw, so cancel adds no second call.
  EXPECT_EQ(RecordedCalls().size(), 1u);
}

}  // namespace
}  // namespace lib::nosleep
