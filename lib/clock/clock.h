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
  // Runs fn on another thread (RealClock) or in Advance (FakeClock) once d has passed.
  virtual std::shared_ptr<Timer> AfterFunc(Duration d, std::function<void()> fn) = 0;
  Duration Since(TimePoint t) const { return Now() - t; }
};

// The system clock; one timer thread serves every timer of the process.
class RealClock final : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::system_clock::now(); }
  std::shared_ptr<Timer> AfterFunc(Duration d, std::function<void()> fn) override;
};

// Shared instance of the real clock.
std::shared_ptr<Clock> Real();

class FakeClock final : public Clock, public std::enable_shared_from_this<FakeClock> {
 public:
  explicit FakeClock(TimePoint start = TimePoint(std::chrono::seconds(1700000000)));
  TimePoint Now() const override;
  std::shared_ptr<Timer> AfterFunc(Duration d, std::function<void()> fn) override;
  // Moves the time forward, running every timer that falls due, in order of due time,
  // on the calling thread (the clock's time is the timer's due time while it runs).
  void Advance(Duration d);
  void Set(TimePoint t);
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
  bool StopTimer(TimePoint due, uint64_t id);
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  TimePoint now_;
  uint64_t next_ = 1;
  std::multimap<TimePoint, Entry> timers_;
};

}  // namespace lib::clock
