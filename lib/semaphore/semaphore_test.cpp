/*
 * Checks that the limit holds, that a cancelled wait takes no token and that the unlimited kind
 * never blocks. Where threads take part, the checks are arranged to hold whichever thread runs
 * first.
 */
#include "lib/semaphore/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lib/protecttrace/protecttrace.h"

namespace lib::semaphore {
namespace {

using lib::context::Context;

TEST(Semaphore, InvalidLimits) {
  for (int64_t n : {0, -1}) {
    auto s = New(n);
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().Text(), "Invalid limit");
  }
  // Must reports the bad limit by throwing a Fault, which the test can catch.
  try {
    Must(0);
    ADD_FAILURE() << "Must(0) returned";
  } catch (const lib::protecttrace::Fault& f) {
    EXPECT_EQ(f.Value(), "Invalid limit");
  }
}

TEST(Semaphore, SecondHolderWaitsForTheFirst) {
  auto s = Must(1);
  s->GetToken();
  std::atomic<bool> got{false};
  std::jthread t([&] {
    s->GetToken();
    got = true;
    s->ReleaseToken();
  });
  // The second holder cannot get in while the first holds the token.
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  // Cancelling first keeps the next call from blocking: with no token free, cancellation is the
  // only possible outcome.
  cancel();
  EXPECT_FALSE(s->MaybeGetToken(ctx));
  EXPECT_FALSE(got.load());
  s->ReleaseToken();
  t.join();
  EXPECT_TRUE(got.load());
}

TEST(Semaphore, MaybeGetTokenGivesUpOnCancelAndTakesNothing) {
  auto s = Must(2);
  s->GetToken();
  s->GetToken();
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  std::atomic<int> result{-1};
  std::jthread t([&, ctx = ctx] { result = s->MaybeGetToken(ctx) ? 1 : 0; });
  // This may come before or after the thread starts to wait; both tokens are held, so the result
  // is 0 either way.
  cancel();
  t.join();
  EXPECT_EQ(result.load(), 0);
  // Still exactly two held: one release lets exactly one more in.
  s->ReleaseToken();
  EXPECT_TRUE(s->MaybeGetToken(Context::Background()));
  // The limit is reached again, so the cancelled context can only give false.
  EXPECT_FALSE(s->MaybeGetToken(ctx));
}

TEST(Semaphore, LimitHoldsUnderContention) {
  auto s = Must(3);
  std::atomic<int> inside{0}, most{0};
  std::vector<std::jthread> ts;
  for (int i = 0; i < 12; i++) {
    ts.emplace_back([&] {
      for (int k = 0; k < 200; k++) {
        s->GetToken();
        int now = ++inside;
        int m = most.load();
        // Raises the maximum to now; a failed exchange reloads m, and the loop ends once another
        // thread has stored a value at least as high.
        while (now > m && !most.compare_exchange_weak(m, now)) {
        }
        // The count must drop before the release, or the next holder could be counted together
        // with this one and push the maximum to 4.
        --inside;
        s->ReleaseToken();
      }
    });
  }
  // Destroying the jthreads joins them, so the maximum is final when read.
  ts.clear();
  EXPECT_LE(most.load(), 3);
  EXPECT_GE(most.load(), 1);
}

TEST(Semaphore, InfiniteNeverBlocks) {
  auto s = Infinite();
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  cancel();
  for (int i = 0; i < 10000; i++) s->GetToken();
  EXPECT_TRUE(s->MaybeGetToken(ctx));
  s->ReleaseToken();
}

}  // namespace
}  // namespace lib::semaphore
