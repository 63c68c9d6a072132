// The one clock of the system, injected wherever there is a delay, a retry wait or a
// staleness rule. RealClock is the system's; FakeClock moves only when a test says so.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include "lib/sync/thread_safety.h"

namespace lib::clock {

using TimePoint = std::chrono::system_clock::time_point;
using Duration = std::chrono::nanoseconds;

// A pending call made by AfterFunc.
class Timer {
 public:
  virtual ~Timer() = default;
  // Stops the timer; true when it had not fired yet (the function will not run).
  virtual bool Stop() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
  // A reading of the monotonic clock, for durations: it never steps when the wall
  // clock is set. Only differences of two readings mean anything.
  virtual Duration Monotonic() const { return Now().time_since_epoch(); }
  // The time passed since an earlier Monotonic reading.
  Duration Elapsed(Duration since) const { return Monotonic() - since; }
  // Runs fn on another thread (RealClock) or in Advance (FakeClock) once d has passed.
  virtual std::shared_ptr<Timer> AfterFunc(Duration d, std::function<void()> fn) = 0;
  Duration Since(TimePoint t) const { return Now() - t; }
};

// The system clock; one timer thread serves every timer of the process.
class RealClock final : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::system_clock::now(); }
  Duration Monotonic() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
  std::shared_ptr<Timer> AfterFunc(Duration d, std::function<void()> fn) override;
};

// Shared instance of the real clock.
std::shared_ptr<Clock> Real();

class FakeClock final : public Clock, public std::enable_shared_from_this<FakeClock> {
 public:
  explicit FakeClock(TimePoint start = TimePoint(std::chrono::seconds(1700000000)));
  TimePoint Now() const override;
  Duration Monotonic() const override;
  std::shared_ptr<Timer> AfterFunc(Duration d, std::function<void()> fn) override;
  // Moves the time forward, wall and monotonic alike, running every timer that falls
  // due, in order of due time, on the calling thread (the clock's time is the timer's
  // due time while it runs).
  void Advance(Duration d);
  // The wall time t: forward by Advance, backward by a step of the wall clock alone.
  void Set(TimePoint t);
  // Steps the wall clock alone, as setting the system's time does: the monotonic
  // reading and the timers stay where they are.
  void Step(Duration d);
  // Number of timers not yet fired or stopped.
  size_t PendingTimers() const;
  // Blocks until at least n timers are pending (another thread has started a wait).
  void WaitForTimers(size_t n) const;
  // Advances to the earliest pending timer and fires it; false when none is pending.
  bool AdvanceToNext();

 private:
  struct Entry {
    uint64_t id;
    std::function<void()> fn;
  };
  class FakeTimer;
  bool StopTimer(TimePoint due, uint64_t id) EXCLUDES(mu_);
  mutable lib::sync::Mutex mu_;
  mutable std::condition_variable cv_;
  TimePoint now_ GUARDED_BY(mu_);  // the timers' timeline: the monotonic reading
  Duration wallOffset_ GUARDED_BY(mu_){0};  // wall time minus now_
  uint64_t next_ GUARDED_BY(mu_) = 1;
  std::multimap<TimePoint, Entry> timers_ GUARDED_BY(mu_);
};

}  // namespace lib::clock
