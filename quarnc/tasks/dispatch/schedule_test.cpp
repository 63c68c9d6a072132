/*
 * Runs RunScheduleTimer on a thread over a fake clock, so that hours of schedule pass without
 * waiting. A test moves the clock or queues a recalculation and then waits for one more search:
 * when Due is called again, the round before it has finished its starts and set lastRunTime. What
 * the thread records is read under a mutex.
 */
#include "quarnc/tasks/dispatch/schedule.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quarnc::tasks::dispatch {
namespace {

using namespace std::chrono_literals;
using libquarn::BackupJobRuntime;

constexpr int64_t kStart = 1700000000;

// The timer over a fixed list of (rule, time) entries, on a fake clock that starts at
// kStart; records each search's start and each rule it starts.
class Timer {
 public:
  explicit Timer(std::vector<BackupJobRuntime> entries) : entries_(std::move(entries)) {
    auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
    cancel_ = cancel;
    ctx_ = lib::context::WithClock(ctx, clock_);
    ScheduleTimer t;
    // Finds the earliest group in one pass: an entry later than the group is passed over, an
    // earlier one empties the group and begins a new one, and an equal one joins it.
    t.Due = [this](int64_t after) {
      std::vector<BackupJobRuntime> due;
      for (const auto& e : entries_) {
        if (e.Timestamp <= after) continue;
        if (!due.empty() && e.Timestamp > due.front().Timestamp) continue;
        if (!due.empty() && e.Timestamp < due.front().Timestamp) due.clear();
        due.push_back(e);
      }
      std::lock_guard l(mu_);
      searches_.push_back(after);
      cv_.notify_all();
      return due;
    };
    t.Start = [this](const std::string& rule) {
      std::lock_guard l(mu_);
      started_.push_back(rule);
    };
    th_ = std::thread([this, t] { RunScheduleTimer(ctx_, recalc_, last_, t); });
    // When the constructor returns, the first search, from kStart, is already recorded.
    WaitSearches(1);
  }
  ~Timer() {
    // The loop ends only when its context is done, so the cancel has to come before the join.
    cancel_();
    th_.join();
  }
  void WaitSearches(size_t n) {
    std::unique_lock l(mu_);
    ASSERT_TRUE(cv_.wait_for(l, 10s, [&] { return searches_.size() >= n; }));
  }
  // Moves the wall clock alone by step, then runs the pending timer.
  void FireLate(std::chrono::seconds step) {
    // A search is recorded before its timer is armed. Stepping the clock in between would change
    // the wait computed for the timer, so this waits until the timer exists.
    clock_->WaitForTimers(1);
    size_t n = Searches().size();
    clock_->Step(step);
    clock_->AdvanceToNext();
    WaitSearches(n + 1);
  }
  void Recalculate(std::chrono::seconds after) {
    // Counted before the value is sent, so that the search it causes cannot be missed. The clock
    // moves first as well, because the new search starts from the time at which the value is
    // handled.
    size_t n = Searches().size();
    clock_->Step(after);
    ASSERT_FALSE(recalc_.Send(lib::context::Context::Background(), true));
    WaitSearches(n + 1);
  }
  std::vector<int64_t> Searches() {
    std::lock_guard l(mu_);
    return searches_;
  }
  std::vector<std::string> Started() {
    std::lock_guard l(mu_);
    return started_;
  }
  std::shared_ptr<lib::clock::FakeClock> clock_ =
      std::make_shared<lib::clock::FakeClock>(lib::clock::TimePoint(std::chrono::seconds(kStart)));

 private:
  std::vector<BackupJobRuntime> entries_;
  lib::context::Context ctx_;
  lib::context::CancelFunc cancel_;
  lib::sync::Channel<bool> recalc_{16};
  std::atomic<int64_t> last_{kStart};
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<int64_t> searches_;
  std::vector<std::string> started_;
  std::thread th_;
};

TEST(ScheduleTimer, StartsEveryEntryDueAtOneTimeOnceAndSearchesOnFromThere) {
  // B is listed twice for the same time and is started twice: entries are not merged by rule.
  Timer t({{"A", kStart + 60}, {"B", kStart + 60}, {"B", kStart + 60}, {"C", kStart + 120}});
  t.FireLate(0s);
  EXPECT_EQ(t.Started(), (std::vector<std::string>{"A", "B", "B"}));
  EXPECT_EQ(t.Searches().back(), kStart + 60);
  t.FireLate(0s);
  EXPECT_EQ(t.Started(), (std::vector<std::string>{"A", "B", "B", "C"}));
  EXPECT_EQ(t.Searches(), (std::vector<int64_t>{kStart, kStart + 60, kStart + 120}));
}

// A is due at kStart + 60. At 299 s late the window still holds it, and the search goes on from
// kStart + 60. At 300 s late the lower bound equals the due time, so A is skipped and the search
// goes on from kStart + 360.
TEST(ScheduleTimer, AWakeUpTooLateSkipsTheRunsAndSearchesFromTheWakeUp) {
  struct Case {
    std::chrono::seconds late;
    bool starts;
  } cases[] = {{299s, true}, {300s, false}, {3600s, false}};
  for (const auto& c : cases) {
    // B, due between the wake-up of the last case and the search after it, is never
    // made up.
    Timer t({{"A", kStart + 60}, {"B", kStart + 1000}});
    t.FireLate(c.late);
    EXPECT_EQ(t.Started(), c.starts ? std::vector<std::string>{"A"} : std::vector<std::string>{}) << c.late.count();
    EXPECT_EQ(t.Searches().back(), c.starts ? kStart + 60 : kStart + 60 + c.late.count()) << c.late.count();
  }
}

TEST(ScheduleTimer, ARunDueFarAheadOfTheClockIsSkippedToo) {
  // The clock was set back after the timer was armed: the run lies beyond the window.
  Timer t({{"A", kStart + 60}});
  // The timer fires with the clock at kStart - 340, so the window ends at kStart - 40, well before
  // the due time of kStart + 60.
  t.FireLate(-400s);
  EXPECT_TRUE(t.Started().empty());
  EXPECT_EQ(t.Searches().back(), kStart + 60 - 400);
}

TEST(ScheduleTimer, ARecalculationSearchesAgainFromItsMoment) {
  Timer t({{"A", kStart + 60}});
  t.Recalculate(10s);
  EXPECT_EQ(t.Searches().back(), kStart + 10);
  EXPECT_TRUE(t.Started().empty());
  // A was not lost by the recalculation: the search from kStart + 10 found it again and armed a
  // new timer.
  t.FireLate(0s);
  EXPECT_EQ(t.Started(), std::vector<std::string>{"A"});
}

TEST(ScheduleTimer, WithNothingScheduledOnlyRecalculationsWakeIt) {
  Timer t({});
  EXPECT_EQ(t.clock_->PendingTimers(), 0u);
  t.Recalculate(5s);
  EXPECT_EQ(t.Searches(), (std::vector<int64_t>{kStart, kStart + 5}));
}

}  // namespace
}  // namespace quarnc::tasks::dispatch
