/*
 * Drives both retry policies on a fake clock and checks when attempts run, how much fake time
 * passes and what shape the final error has. Most tests build a Fixture, whose scripted attempts
 * record their times while the clock is driven until the call returns. The cancellation tests
 * instead call Perform on a context they cancel themselves, either during a wait or from inside an
 * attempt.
 */
#include "lib/retry/retry.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/clock_driver.h"

namespace lib::retry {
namespace {

using namespace std::chrono_literals;
using lib::clock::FakeClock;

// A fake clock, a context on it, and a record of when each attempt ran.
struct Fixture {
  // Members are initialized in this order, and both start and ctx need the clock to exist already.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  lib::clock::TimePoint start = clock->Now();
  Context ctx = lib::context::WithClock(Context::Background(), clock);
  std::mutex mu;
  std::vector<Duration> at;  // attempt times since start

  // An attempt that fails (retryably unless told) until the n-th call, which succeeds.
  RunFunc FailUntil(int successAt, Error err, bool retry = true) {
    return [this, successAt, err, retry](const Context&) {
      std::lock_guard l(mu);
      // Recording comes before the comparison, so the size is the number of the current call,
      // counted from 1. A successAt of -1 therefore never matches and the attempt fails forever.
      at.push_back(clock->Now() - start);
      if (static_cast<int>(at.size()) == successAt) return Outcome{};
      return Outcome{err, retry};
    };
  }
  Error Run(const Retryer& r, const RunFunc& f) {
    Error out;
    // Perform sleeps on the fake clock, so something must move that clock while it runs.
    tests::support::DriveUntilDone(*clock, {[&] { out = r.Perform(ctx, f); }});
    return out;
  }
  Error RunCall(const RunFunc& f) {
    Error out;
    tests::support::DriveUntilDone(*clock, {[&] { out = Call(ctx, f); }});
    return out;
  }
};

TEST(Retry, CallRetriesWithIncreasingWaitsUntilSuccess) {
  Fixture fx;
  Error e = fx.RunCall(fx.FailUntil(4, lib::errors::New("T")));
  EXPECT_FALSE(e) << e.Text();
  // The waits are 0, 10 and 20 s, which puts the four attempts at 0, 0, 10 and 30 s.
  EXPECT_EQ(fx.at, (std::vector<Duration>{0s, 0s, 10s, 30s}));
}

TEST(Retry, IncreasingDelayResults) {
  Error t = lib::errors::New("T");
  struct Case {
    const char* name;
    int64_t max;
    bool retry;
    std::string text;
    int64_t attempts;     // attempts run
    Duration elapsed;     // fake time taken
    int64_t retriedCount; // -1: not a RetriedError
  };
  // Exhaustion after three attempts takes 0 + 1 + 2 = 3 s, since the last wait is included. The
  // case that may not be retried reports 0 although one attempt ran, because the count leaves out
  // the failing attempt. A single attempt is followed only by the zero wait.
  const Case cases[] = {
      {"exhausted", 3, true, "Retried 3 times: T", 3, 3s, -1},
      {"not retryable", 3, false, "Retried 0 times over 0:00: T", 1, 0s, 0},
      {"single attempt", 1, true, "Retried 1 times: T", 1, 0s, -1},
  };
  for (const auto& c : cases) {
    Fixture fx;
    IncreasingDelayRetryer r(c.max, 1s);
    Error e = fx.Run(r, fx.FailUntil(-1, t, c.retry));
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e.Text(), c.text) << c.name;
    // The original error must be reachable through RetriedError and through the plain wrapper
    // alike.
    EXPECT_TRUE(lib::errors::Is(e, t)) << c.name;
    EXPECT_EQ(static_cast<int64_t>(fx.at.size()), c.attempts) << c.name;
    EXPECT_EQ(fx.clock->Now() - fx.start, c.elapsed) << c.name;
    auto* re = lib::errors::As<RetriedError>(e);
    EXPECT_EQ(re ? re->TotalAttempts() : -1, c.retriedCount) << c.name;
  }
}

TEST(Retry, CallNotRetryableAtOnce) {
  Fixture fx;
  Error inner = lib::errors::New("denied");
  Error e = fx.RunCall(fx.FailUntil(-1, inner, false));
  auto* re = lib::errors::As<RetriedError>(e);
  ASSERT_NE(re, nullptr);
  EXPECT_EQ(re->TotalAttempts(), 0);
  // Unwrap must give back the very error the attempt returned.
  EXPECT_EQ(e.Unwrap(), inner);
  EXPECT_EQ(e.Text(), "Retried 0 times over 0:00: denied");
}

TEST(Retry, CallExhaustedTakesEveryWait) {
  Fixture fx;
  Error e = fx.RunCall(AnyErrorIsRetryable([&](const Context&) { return lib::errors::New("down"); }));
  EXPECT_EQ(e.Text(), "Retried 10 times: down");
  // Ten waits of 0, 10, ... 90 s add up to 450 s, the 90 s after the last attempt included.
  EXPECT_EQ(fx.clock->Now() - fx.start, 450s);
}

TEST(Retry, TimeBoundStopsOnlyPastBothLimits) {
  Fixture fx;
  Error t = lib::errors::New("T");
  TimeBoundRetryer r(10, 10s, 250ms);
  Error e = fx.Run(r, fx.FailUntil(-1, t));
  auto* re = lib::errors::As<RetriedError>(e);
  ASSERT_NE(re, nullptr) << e.Text();
  // Attempts at 0, 0.25, ..., 10.0 s, then one at 10.25 s after which the limit is
  // strictly passed; no wait follows it.
  EXPECT_EQ(re->TotalAttempts(), 42);
  EXPECT_EQ(static_cast<int64_t>(fx.at.size()), 42);
  EXPECT_EQ(fx.at.back(), 10250ms);
  EXPECT_EQ(re->TotalDuration(), 10250ms);
  EXPECT_EQ(fx.clock->Now() - fx.start, 10250ms);
  // The text shows whole seconds only, so 10.25 s reads 0:10.
  EXPECT_EQ(e.Text(), "Retried 42 times over 0:10: T");

  // The minimum count holds even when the time is long past.
  Fixture slow;
  // The limit of 1 s is already passed at the second attempt, at 2 s, but the loop goes on until
  // the fifth, at 8 s.
  TimeBoundRetryer r2(5, 1s, 2s);
  Error e2 = slow.Run(r2, slow.FailUntil(-1, t));
  ASSERT_NE(lib::errors::As<RetriedError>(e2), nullptr);
  EXPECT_EQ(lib::errors::As<RetriedError>(e2)->TotalAttempts(), 5);
}

// The time limit counts on the monotonic clock: the wall clock set an hour back (or
// ahead) between attempts neither stretches nor skips it.
TEST(Retry, TimeLimitsIgnoreStepsOfTheWallClock) {
  for (auto step : {-1h, 1h}) {
    Fixture fx;
    Error t = lib::errors::New("T");
    TimeBoundRetryer r(1, 10s, 1s);
    bool stepped = false;
    Error e = fx.Run(r, [&](const Context&) {
      // The step happens once, in the middle of the run; the stepped check below proves that it
      // took place.
      if (!stepped && fx.clock->Monotonic() >= std::chrono::seconds(1700000003)) {
        fx.clock->Step(step);
        stepped = true;
      }
      return Outcome{t, true};
    });
    auto* re = lib::errors::As<RetriedError>(e);
    ASSERT_NE(re, nullptr) << e.Text();
    EXPECT_TRUE(stepped);
    // At exactly 10 s the limit is not yet passed, so one more attempt runs at 11 s. Attempts at
    // 0, 1, ... 11 s make 12.
    EXPECT_EQ(re->TotalDuration(), 11s) << "stepped by " << step.count() << " h";
    EXPECT_EQ(re->TotalAttempts(), 12);
  }
  // Waits of 0 s and 1 s, then an attempt that is not retried: 1 s in all.
  Fixture fx;
  IncreasingDelayRetryer inc(5, 1s);
  int n = 0;
  Error e = fx.Run(inc, [&](const Context&) {
    fx.clock->Step(-10min);
    // The first two failures may be retried and the third may not, while each attempt sets the
    // wall clock back ten minutes.
    return Outcome{lib::errors::New("T"), ++n < 3};
  });
  ASSERT_NE(lib::errors::As<RetriedError>(e), nullptr) << e.Text();
  EXPECT_EQ(lib::errors::As<RetriedError>(e)->TotalDuration(), 1s);
}

TEST(Retry, TimeBoundReturnsNonRetryableAndSuccessBare) {
  Fixture fx;
  Error t = lib::errors::New("T");
  TimeBoundRetryer r(10, 10s, 250ms);
  // The first failure ends the run and comes back as the same error, not wrapped in RetriedError.
  EXPECT_EQ(fx.Run(r, fx.FailUntil(3, t, false)), t);
  Fixture ok;
  EXPECT_FALSE(ok.Run(r, ok.FailUntil(3, t)));
  EXPECT_EQ(ok.at, (std::vector<Duration>{0ms, 250ms, 500ms}));
}

TEST(Retry, CancelDuringWait) {
  for (bool timeBound : {false, true}) {
    auto clock = std::make_shared<FakeClock>();
    auto [ctx, cancel] = lib::context::WithCancel(lib::context::WithClock(Context::Background(), clock));
    IncreasingDelayRetryer inc(5, 1s);
    TimeBoundRetryer tb(10, 10s, 1s);
    const Retryer& r = timeBound ? static_cast<const Retryer&>(tb) : inc;
    int calls = 0;
    Error out;
    std::jthread th([&] {
      out = r.Perform(ctx, [&](const Context&) {
        calls++;
        return Outcome{lib::errors::New("T"), true};
      });
    });
    // Both policies are waiting (inc: after its second attempt; the first wait is 0).
    clock->WaitForTimers(1);
    // The fake time is never advanced here, so only the cancellation can end the wait.
    cancel();
    // The join must come before out and calls are read, as the thread writes both without a lock.
    th.join();
    EXPECT_TRUE(lib::errors::Is(out, lib::context::Canceled())) << timeBound;
    if (timeBound) {
      EXPECT_EQ(out, lib::context::Canceled());
      EXPECT_EQ(calls, 1);
    } else {
      auto* re = lib::errors::As<RetriedError>(out);
      ASSERT_NE(re, nullptr);
      // Two attempts ran, but the count leaves out the one whose wait was cut short.
      EXPECT_EQ(re->TotalAttempts(), 1);
      EXPECT_EQ(calls, 2);
    }
  }
}

TEST(Retry, CancelledWhileAttemptFails) {
  Fixture fx;
  auto [ctx, cancel] = lib::context::WithCancel(fx.ctx);
  RunFunc f = [&, cancel = cancel](const Context&) {
    cancel();
    return Outcome{lib::errors::New("T"), true};
  };
  // The attempt cancels its own context, so no wait is reached and the clock needs no driving.
  Error a = IncreasingDelayRetryer(5, 1s).Perform(ctx, f);
  EXPECT_EQ(a.Unwrap(), lib::context::Canceled());
  EXPECT_NE(lib::errors::As<RetriedError>(a), nullptr);
  // The context is already cancelled here, yet the attempt still runs once, since the loop looks
  // at the context only after an attempt. This policy returns the cancellation unwrapped.
  EXPECT_EQ(TimeBoundRetryer(5, 1s, 1s).Perform(ctx, f), lib::context::Canceled());
}

TEST(Retry, ZeroAttemptsFailsWithoutRunning) {
  Fixture fx;
  int calls = 0;
  Error e = IncreasingDelayRetryer(0, 1s).Perform(fx.ctx, [&](const Context&) {
    calls++;
    return Outcome{};
  });
  EXPECT_TRUE(e);
  // The attempt would succeed if run, so both checks together show that it was not called.
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace lib::retry
