#include "engine1_cmd/config/locks.h"

#include <gtest/gtest.h>

#include <thread>

#include "lib/retry/retry.h"

namespace engine1_cmd::config {
namespace {

// A fake lock table: each attempt answers from a script; the conflict error carries
// the blocking lock.
struct ConflictError : lib::errors::ErrorBase {
  explicit ConflictError(BlockingLock b) : other(b) {}
  std::string Text() const override { return "Cannot proceed - another task needs to finish using the Storage Vault first."; }
  BlockingLock other;
};

struct Fake {
  std::shared_ptr<lib::clock::FakeClock> clock = std::make_shared<lib::clock::FakeClock>();
  lib::context::Context ctx = lib::context::WithClock(lib::context::Context::Background(), clock);
  std::vector<lib::Error> script;  // one per attempt; null = granted
  size_t attempts = 0;
  std::vector<lib::clock::TimePoint> attempt_times;
  lib::Error remove_err;
  int removals = 0;
  std::string out;

  lib::Result<int> Take(const lib::context::Context&) {
    attempt_times.push_back(clock->Now());
    lib::Error e = attempts < script.size() ? script[attempts] : lib::Error();
    ++attempts;
    if (e) return Fail(e);
    return static_cast<int>(attempts);
  }
  LockOps<int> Ops() {
    LockOps<int> o;
    o.shared = [this](const lib::context::Context& c) { return Take(c); };
    o.exclusive = [this](const lib::context::Context& c) { return Take(c); };
    o.conflict = [](const lib::Error& e) -> std::optional<BlockingLock> {
      if (auto* c = lib::errors::As<ConflictError>(e)) return c->other;
      return std::nullopt;
    };
    o.remove_expired = [this](const lib::context::Context&) {
      ++removals;
      return remove_err;
    };
    o.out = [this](const std::string& l) { out += l; };
    return o;
  }
  lib::Error Conflict(bool exclusive, BlockingLock::Staleness s, lib::clock::Duration age = {}) {
    return lib::errors::Make<ConflictError>(BlockingLock{exclusive, s, clock->Now() - age});
  }
  // Runs fn on a task and moves the clock through every wait until it returns.
  template <typename F>
  void Drive(F fn) {
    std::atomic<bool> done = false;
    std::thread t([&] {
      fn();
      done = true;
    });
    while (!done) {
      if (clock->PendingTimers() > 0) clock->AdvanceToNext();
      std::this_thread::yield();
    }
    t.join();
  }
};

TEST(SharedLock, WaitsOutAnExclusiveHolderWithGrowingDelays) {
  Fake f;
  for (int i = 0; i < 3; ++i) f.script.push_back(f.Conflict(true, BlockingLock::kFresh));
  lib::Result<int> got = Fail(lib::errors::New("unset"));
  auto start = f.clock->Now();
  f.Drive([&] { got = LockRepo_RetryIfExclusive(f.ctx, f.Ops()); });
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 4);
  ASSERT_EQ(f.attempt_times.size(), 4u);
  using std::chrono::seconds;
  EXPECT_EQ(f.attempt_times[1] - start, seconds(0));
  EXPECT_EQ(f.attempt_times[2] - start, seconds(15));
  EXPECT_EQ(f.attempt_times[3] - start, seconds(45));
  EXPECT_EQ(f.out, "");
}

TEST(SharedLock, OtherFailuresEndAtOnce) {
  Fake f;
  f.script = {lib::errors::New("listing failed")};
  auto got = LockRepo_RetryIfExclusive(f.ctx, f.Ops());
  ASSERT_FALSE(got);
  EXPECT_EQ(f.attempts, 1u);
  EXPECT_NE(lib::errors::As<lib::retry::RetriedError>(got.error()), nullptr);
  EXPECT_EQ(got.error().Text(), "Retried 0 times over 0:00: listing failed");
  // A shared holder is no reason to wait either.
  Fake g;
  g.script = {g.Conflict(false, BlockingLock::kFresh)};
  EXPECT_FALSE(LockRepo_RetryIfExclusive(g.ctx, g.Ops()));
  EXPECT_EQ(g.attempts, 1u);
}

TEST(SharedLock, ExpiredExclusiveLockIsClearedAndRetriedWithoutWait) {
  Fake f;
  f.script = {f.Conflict(true, BlockingLock::kExpired)};
  auto got = LockRepo_RetryIfExclusive(f.ctx, f.Ops());
  ASSERT_TRUE(got);
  EXPECT_EQ(f.removals, 1);
  EXPECT_EQ(f.out, "Removed expired locks from the Storage Vault.\n");
  EXPECT_EQ(f.attempt_times[1], f.attempt_times[0]);
}

TEST(SharedLock, GivesUpAfterFifteenAttempts) {
  Fake f;
  for (int i = 0; i < 15; ++i) f.script.push_back(f.Conflict(true, BlockingLock::kStale));
  lib::Result<int> got = 0;
  auto start = f.clock->Now();
  lib::clock::TimePoint end;
  f.Drive([&] {
    got = LockRepo_RetryIfExclusive(f.ctx, f.Ops());
    end = f.clock->Now();
  });
  ASSERT_FALSE(got);
  EXPECT_EQ(f.attempts, 15u);
  EXPECT_EQ(got.error().Text().rfind("Retried 15 times: Cannot proceed", 0), 0u) << got.error().Text();
  // 0 + 15 + ... + 195 between the attempts, and 210 after the last.
  EXPECT_EQ(end - start, std::chrono::seconds(15 * (14 * 13 / 2) + 210));
}

TEST(ExclusiveLock, ClearsExpiredLocksAndTriesOnceMore) {
  Fake f;
  f.script = {f.Conflict(true, BlockingLock::kExpired)};
  auto got = LockRepoExclusive_WithAutoUnlock(f.ctx, f.Ops(), false, {});
  ASSERT_TRUE(got);
  ASSERT_TRUE(got->has_value());
  EXPECT_EQ(f.out, "Removed expired locks from the Storage Vault.\n");

  Fake g;
  g.script = {g.Conflict(false, BlockingLock::kExpired)};
  g.remove_err = lib::errors::New("permission denied");
  auto failed = LockRepoExclusive_WithAutoUnlock(g.ctx, g.Ops(), false, {});
  ASSERT_FALSE(failed);
  EXPECT_NE(lib::errors::As<ConflictError>(failed.error()), nullptr);
  EXPECT_EQ(g.out, "Couldn't clean up expired locks (permission denied)\n");
  EXPECT_EQ(g.attempts, 1u);
}

TEST(ExclusiveLock, StepsAsideForARecentExclusiveHolder) {
  using namespace std::chrono;
  Fake f;
  f.script = {f.Conflict(true, BlockingLock::kFresh, minutes(12) + seconds(30))};
  auto got = LockRepoExclusive_WithAutoUnlock(f.ctx, f.Ops(), true, minutes(30));
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->has_value());
  EXPECT_EQ(f.out,
            "Skipping cleanup (this Storage Vault is being cleaned up simultaneously)\n"
            "The other cleanup job is still active, as of 12m30s ago (below warning threshold).\n");

  struct Case {
    bool exclusive, skip;
    lib::clock::Duration age, threshold;
  };
  const Case conflicts[] = {
      {true, true, minutes(40), minutes(30)},  // too old
      {false, true, minutes(1), minutes(30)},  // a shared holder
      {true, false, minutes(1), minutes(30)},  // no skipping asked
      {true, true, minutes(1), {}},            // a threshold of 0 never skips
  };
  for (const auto& c : conflicts) {
    Fake g;
    g.script = {g.Conflict(c.exclusive, BlockingLock::kFresh, c.age)};
    auto r = LockRepoExclusive_WithAutoUnlock(g.ctx, g.Ops(), c.skip, c.threshold);
    ASSERT_FALSE(r);
    EXPECT_NE(lib::errors::As<ConflictError>(r.error()), nullptr);
    EXPECT_EQ(g.out, "");
  }
}

}  // namespace
}  // namespace engine1_cmd::config
