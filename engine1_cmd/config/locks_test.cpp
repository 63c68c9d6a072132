/*
 * Exercises the lock-taking rules against a scripted fake, then work under real locks of the
 * process's lock manager in a vault held in memory. In the first group Fake answers each attempt
 * from its script, records its time and collects the printed lines, while Drive moves a fake clock
 * so that minutes of waiting cost no real time. The second group deletes lock files without
 * telling the manager and follows the loss into the work's context, its writes and its result.
 */
#include "engine1_cmd/config/locks.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/lockmanager.h"
#include "engine1/repository/repository.h"
#include "lib/io/io.h"
#include "lib/retry/retry.h"
#include "tests/support/clock_driver.h"
#include "tests/support/memory_backend.h"
#include "tests/support/pipe_dir.h"

namespace engine1_cmd::config {
namespace {

// A fake lock table: each attempt answers from a script; the conflict error carries
// the blocking lock.
struct ConflictError : lib::errors::ErrorBase {
  explicit ConflictError(BlockingLock b) : other(b) {}
  std::string Text() const override { return "Cannot proceed - another task needs to finish using the Storage Vault first."; }
  BlockingLock other;
};

// Plays the lock table behind LockOps<int>. A granted lock is simply the number of the attempt
// that got it, so 4 means that three refusals came first. Shared and exclusive requests draw on
// the same script. The callbacks from Ops capture this, so the object must stay in place while
// they are in use.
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
    // Attempts past the end of the script are granted, so a test lists only the refusals it wants.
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
    // The lock's time is fixed when the conflict is made, as the fake clock's now less age. The
    // vault age stays empty, so the exclusive rule has to work out the age from the context's
    // clock.
    return lib::errors::Make<ConflictError>(BlockingLock{exclusive, s, clock->Now() - age, std::nullopt});
  }
  // Runs fn on a task and moves the clock through every wait until it returns.
  template <typename F>
  void Drive(F fn) {
    // The loop advances the clock only when a timer is pending; without one, the task is either
    // still running towards its next wait or finished. What fn writes may be read after Drive
    // returns, because the join comes first.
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
  // The delays grow by 15 s from zero: 0, 15 and 30. Four attempts therefore fall at 0, 0, 15 and
  // 45 seconds after the start.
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
  // Even a failure that ends the trying at once comes back wrapped by the retryer, with a count of
  // 0 in its text.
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
  // Clearing the expired lock leads to an ordinary retry, and the first retry has a delay of 0 s.
  // That is why this test can call the rule directly, without Drive.
  EXPECT_EQ(f.attempt_times[1], f.attempt_times[0]);
}

TEST(SharedLock, GivesUpAfterFifteenAttempts) {
  Fake f;
  // A stale lock is not cleared as an expired one is; it is waited out like a fresh one.
  for (int i = 0; i < 15; ++i) f.script.push_back(f.Conflict(true, BlockingLock::kStale));
  // Starts as a success, so the failure asserted below can only come from the call.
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
  // For an exclusive request an expired shared lock is cleared too, since that rule looks at
  // staleness before the kind of holder. When the clearing fails, the caller gets the original
  // conflict rather than the clean-up's error, and no second attempt is made.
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
  // Stepping aside is a success without a lock: the Result is good and the optional inside it is
  // empty, so a caller has to test both.
  EXPECT_FALSE(got->has_value());
  EXPECT_EQ(f.out,
            "Skipping cleanup (this Storage Vault is being cleaned up simultaneously)\n"
            "The other cleanup job is still active, as of 12m30s ago (below warning threshold).\n");

  struct Case {
    bool exclusive, skip;
    lib::clock::Duration age, threshold;
  };
  // Each row breaks one condition for stepping aside, and each must hand back the conflict with
  // nothing printed. In the last row an age of one minute is not below a threshold of zero.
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

// Work under a real lock of the process's manager, in a vault in memory.
class WorkUnderLock : public tests::support::PipeDirTest {
 protected:
  // Init has to come before LockView, which fails while the repository has no key. The view is
  // made before any WhileLocked adds its layer, so lock files go straight to be_.
  void SetUp() override {
    PipeDirTest::SetUp();
    ASSERT_FALSE(repo_.Init(ctx_, "secret"));
    auto view = LockView(repo_);
    ASSERT_TRUE(view);
    view_ = std::move(*view);
  }
  void TearDown() override {
    // The manager belongs to the process and outlives the fixture, so a lock still held is
    // released here. A test may already have deleted its file, so the outcome of the release is
    // ignored.
    if (lock_) UnlockRepo(ctx_, lock_).Ignore();
    PipeDirTest::TearDown();
  }
  void Take(bool exclusive) {
    lib::Result<EngineLock> l = lib::Fail(lib::Error());
    // The context carries a fake clock, on which a wait inside the attempt would not end unless
    // something else moved it.
    tests::support::DriveUntilDone(*clock_, {[&] { l = exclusive ? LockRepoExclusive(ctx_, view_) : LockRepo(ctx_, view_); }});
    ASSERT_TRUE(l) << l.error().Text();
    lock_ = *l;
  }
  // Deletes through be_ and not through the manager, which therefore still believes that the lock
  // is held until its next check. The handle takes only the part after the last slash: "locks/ab"
  // gives "ab".
  void RemoveLockFiles() {
    for (const std::string& p : be_->Paths()) {
      if (p.starts_with("locks/")) {
        ASSERT_FALSE(be_->Remove(ctx_, engine1::Handle{engine1::LockFile, p.substr(p.rfind('/') + 1)}));
      }
    }
  }
  size_t Files(std::string_view prefix) {
    size_t n = 0;
    for (const std::string& p : be_->Paths()) n += p.starts_with(prefix);
    return n;
  }
  // The order of these members matters: ctx_ is built from clock_ and repo_ from be_, and C++
  // initialises members in the order of their declaration.
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  lib::context::Context ctx_ = lib::context::WithClock(lib::context::Context::Background(), clock_);
  std::shared_ptr<tests::support::MemoryBackend> be_ = std::make_shared<tests::support::MemoryBackend>();
  engine1::repository::Repository repo_{be_, std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>()};
  LockViewPtr view_;
  EngineLock lock_;
};

// Has to equal the lock manager's text for a loss, because the tests compare it whole with the
// context's cause and with the result of Run.
const std::string kLost = "The Storage Vault was unlocked while this job was still running";

// Found lost while the work runs: its context ends with the loss, its later writes
// fail, and the loss is what the verb reports even when the work itself succeeded.
TEST_F(WorkUnderLock, ALostLockEndsTheWorkAndIsReported) {
  Take(true);
  WhileLocked held(ctx_, lock_, &repo_);
  size_t indexesBefore = 0;
  lib::Error got = held.Run([&](const lib::context::Context& ctx) -> lib::Error {
    EXPECT_FALSE(ctx.Done());
    // This write succeeds, which shows that the gate is open while the lock stands; the refusal
    // further down is thus due to the loss.
    EXPECT_TRUE(repo_.SaveUnpacked(ctx, engine1::IndexFile, lib::io::AsBytes("held")));
    indexesBefore = Files("index/");
    RemoveLockFiles();
    // True here means that the check returned an error. The loss is passed on before Check
    // returns, so the context has already ended on the next line.
    EXPECT_TRUE(engine1::ProcessLockManager().Check(ctx, lock_));
    EXPECT_TRUE(ctx.Done());
    EXPECT_EQ(ctx.Cause().Text(), kLost);
    // WithoutCancel takes the ended context out of play, so that the write can be refused only by
    // the revoked gate.
    auto after = repo_.SaveUnpacked(lib::context::WithoutCancel(ctx), engine1::IndexFile, lib::io::AsBytes("lost"));
    EXPECT_FALSE(after);
    if (!after) {
      EXPECT_NE(after.error().Text().find(kLost), std::string::npos) << after.error().Text();
    }
    return {};
  });
  EXPECT_EQ(got.Text(), kLost);
  EXPECT_EQ(Files("index/"), indexesBefore) << "nothing is written once the lock is lost";
}

// A snapshot file asks whether the lock still stands before it is written, so a loss
// between refreshes keeps it out; with the lock held the work's own result stands.
TEST_F(WorkUnderLock, ASnapshotIsWrittenOnlyUnderAStandingLock) {
  Take(false);
  {
    // The end of this block ends the context of held but not the lock, so the second WhileLocked
    // below can work under the same one.
    WhileLocked held(ctx_, lock_, &repo_);
    lib::Error mine = lib::errors::New("the work's own failure");
    EXPECT_EQ(held.Run([&](const lib::context::Context& ctx) -> lib::Error {
                EXPECT_TRUE(repo_.SaveUnpacked(ctx, engine1::SnapshotFile, lib::io::AsBytes("{}")));
                return mine;
              }),
              mine);
  }
  EXPECT_EQ(Files("snapshots/"), 1u);
  WhileLocked held(ctx_, lock_, &repo_);
  lib::Error got = held.Run([&](const lib::context::Context& ctx) -> lib::Error {
    // Unlike the test above, nothing here calls Check: the one that the gate makes before a
    // snapshot is written has to discover the loss.
    RemoveLockFiles();
    auto saved = repo_.SaveUnpacked(ctx, engine1::SnapshotFile, lib::io::AsBytes("{\"x\":1}"));
    EXPECT_FALSE(saved);
    return saved ? lib::Error() : saved.error();
  });
  EXPECT_EQ(got.Text(), kLost);
  // Still just the file saved in the first block.
  EXPECT_EQ(Files("snapshots/"), 1u);
}

}  // namespace
}  // namespace engine1_cmd::config
