/*
 * Runs callbacks after a delay and tells the time, for a real clock and for a fake one moved by
 * hand. Real timers share one detached thread, which sleeps until the earliest due time and runs
 * callbacks one after another, so a slow callback delays those behind it. The fake clock has no
 * thread: its callbacks run inside the call that advances it, or at once when the delay is not
 * positive. Both release their lock around a callback, which may therefore add or stop timers
 * itself.
 */
#include "lib/clock/clock.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "quarn_testhooks.h"
#include "lib/sync/thread_safety.h"

namespace lib::clock {
namespace {

class TimerThread {
 public:
  struct Item {
    // Under the timer thread's mu_.
    std::function<void()> fn;
    bool stopped = false;
    bool fired = false;
  };
  // The queue holds its own reference to the item, so dropping this handle does not cancel the
  // callback; only Stop does.
  struct RealTimer final : Timer {
    std::shared_ptr<Item> item;
    TimerThread* owner;
    bool Stop() override { return owner->StopItem(item); }
  };

  static TimerThread& Get() {
    // Leaked on purpose: timers may still be pending while the process exits.
    static TimerThread* t = new TimerThread();
    return *t;
  }

  std::shared_ptr<Timer> Add(Duration d, std::function<void()> fn) {
    auto item = std::make_shared<Item>();
    item->fn = std::move(fn);
    auto due = std::chrono::steady_clock::now() + d;
    {
      lib::sync::MutexLock l(mu_);
      q_.emplace(due, item);
    }
    // The new item may be due before the one the thread sleeps for, so the thread is woken to look
    // at the front of the queue again.
    cv_.notify_one();
    auto t = std::make_shared<RealTimer>();
    t->item = item;
    t->owner = this;
    return t;
  }

  // False means the callback was already taken or the timer already stopped; a callback that was
  // taken may still be running.
  bool StopItem(const std::shared_ptr<Item>& item) {
    lib::sync::MutexLock l(mu_);
    if (item->fired || item->stopped) return false;
    item->stopped = true;
    // The item stays queued until its due time, so what the callback captured is released now
    // rather than then.
    item->fn = nullptr;
    return true;
  }

 private:
  TimerThread() : th_([this] { Run(); }) { th_.detach(); }

  void Run() {
    lib::sync::MutexLock l(mu_);
    for (;;) {
      if (q_.empty()) {
        l.Wait(cv_);
        continue;
      }
      auto it = q_.begin();
      auto now = std::chrono::steady_clock::now();
      if (it->first > now) {
        l.WaitUntil(cv_, it->first);
        continue;
      }
      auto item = it->second;
      q_.erase(it);
      if (item->stopped) continue;
      // Set before the lock is released, so that a Stop during the callback reports that it came
      // too late.
      item->fired = true;
      auto fn = std::move(item->fn);
      l.Unlock();
      if (fn) fn();
      l.Lock();
    }
  }

  lib::sync::Mutex mu_;
  std::condition_variable cv_;
  std::multimap<std::chrono::steady_clock::time_point, std::shared_ptr<Item>> q_ GUARDED_BY(mu_);
  // Declared last: Run uses the members above, which must be constructed before the thread starts.
  std::thread th_;
};

#if QUARN_TEST_HOOKS
// Multi-process tests cannot move a fake clock inside another process: test builds run
// the real clock QUARN_TEST_TIME_SCALE times faster instead. Every delay is divided by
// the scale and the time read from the clock runs that much faster from the moment the
// process first asked for it, so that waits and times stay consistent.
class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(double scale)
      : scale_(scale), wall0_(std::chrono::system_clock::now()), mono0_(std::chrono::steady_clock::now()) {}
  // At scale 10, two real seconds after construction read as twenty.
  TimePoint Now() const override {
    auto real = std::chrono::system_clock::now() - wall0_;
    return wall0_ + std::chrono::duration_cast<TimePoint::duration>(real * scale_);
  }
  Duration Monotonic() const override {
    auto real = std::chrono::steady_clock::now() - mono0_;
    return mono0_.time_since_epoch() + std::chrono::duration_cast<Duration>(real * scale_);
  }
  std::shared_ptr<Timer> AfterFunc(Duration d, std::function<void()> fn) override {
    // At scale 10, a delay of ten seconds is queued as one real second.
    return TimerThread::Get().Add(std::chrono::duration_cast<Duration>(d / scale_), std::move(fn));
  }

 private:
  double scale_;
  TimePoint wall0_;
  std::chrono::steady_clock::time_point mono0_;
};

// A test's second computer whose wall clock is set wrong: QUARN_TEST_CLOCK_OFFSET
// seconds (negative: behind) added to every time read, the delays and the monotonic
// clock untouched, as a computer whose time was set by hand.
class OffsetClock final : public Clock {
 public:
  explicit OffsetClock(std::chrono::seconds offset) : offset_(offset) {}
  TimePoint Now() const override { return std::chrono::system_clock::now() + offset_; }
  Duration Monotonic() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
  std::shared_ptr<Timer> AfterFunc(Duration d, std::function<void()> fn) override {
    return TimerThread::Get().Add(d, std::move(fn));
  }

 private:
  std::chrono::seconds offset_;
};

std::chrono::seconds TestClockOffset() {
  const char* v = std::getenv("QUARN_TEST_CLOCK_OFFSET");
  return std::chrono::seconds(v ? std::strtoll(v, nullptr, 10) : 0);
}

double TestTimeScale() {
  const char* v = std::getenv("QUARN_TEST_TIME_SCALE");
  double s = v ? std::strtod(v, nullptr) : 1;
  // Zero, negative and unparsable values fall back to normal speed, which also keeps the division
  // by the scale valid.
  return s > 0 ? s : 1;
}
#endif

}  // namespace

std::shared_ptr<Timer> RealClock::AfterFunc(Duration d, std::function<void()> fn) {
  return TimerThread::Get().Add(d, std::move(fn));
}

std::shared_ptr<Clock> Real() {
  static std::shared_ptr<Clock> c = []() -> std::shared_ptr<Clock> {
#if QUARN_TEST_HOOKS
    // Chosen once, at the first call; a scale other than 1 wins over an offset.
    if (double scale = TestTimeScale(); scale != 1) return std::make_shared<ScaledClock>(scale);
    if (auto offset = TestClockOffset(); offset.count() != 0) return std::make_shared<OffsetClock>(offset);
#endif
    return std::make_shared<RealClock>();
  }();
  return c;
}

// Holds the clock weakly: Stop returns false once the clock is gone.
class FakeClock::FakeTimer final : public Timer {
 public:
  FakeTimer(std::weak_ptr<FakeClock> c, TimePoint due, uint64_t id) : c_(std::move(c)), due_(due), id_(id) {}
  bool Stop() override {
    auto c = c_.lock();
    return c && c->StopTimer(due_, id_);
  }

 private:
  std::weak_ptr<FakeClock> c_;
  TimePoint due_;
  uint64_t id_;
};

FakeClock::FakeClock(TimePoint start) : now_(start) {}

TimePoint FakeClock::Now() const {
  lib::sync::MutexLock l(mu_);
  return now_ + std::chrono::duration_cast<TimePoint::duration>(wallOffset_);
}

Duration FakeClock::Monotonic() const {
  lib::sync::MutexLock l(mu_);
  return now_.time_since_epoch();
}

// Moves only the wall time. Due times are measured on now_, so no timer fires or shifts.
void FakeClock::Step(Duration d) {
  lib::sync::MutexLock l(mu_);
  wallOffset_ += d;
}

std::shared_ptr<Timer> FakeClock::AfterFunc(Duration d, std::function<void()> fn) {
  lib::sync::MutexLock l(mu_);
  if (d <= Duration::zero()) {
    l.Unlock();
    fn();
    return std::make_shared<FakeTimer>(std::weak_ptr<FakeClock>(), TimePoint(), 0);
  }
  uint64_t id = next_++;
  TimePoint due = now_ + std::chrono::duration_cast<TimePoint::duration>(d);
  timers_.emplace(due, Entry{id, std::move(fn)});
  cv_.notify_all();
  return std::make_shared<FakeTimer>(weak_from_this(), due, id);
}

bool FakeClock::StopTimer(TimePoint due, uint64_t id) {
  lib::sync::MutexLock l(mu_);
  // Timers may share a due time; the id tells them apart.
  auto [b, e] = timers_.equal_range(due);
  for (auto it = b; it != e; ++it) {
    if (it->second.id == id) {
      timers_.erase(it);
      cv_.notify_all();
      return true;
    }
  }
  return false;
}

// With timers due at 3 and 5, advancing from 0 by 10 runs them with the clock at 3 and 5, then
// ends at 10. A timer added by a callback also runs if due by 10.
void FakeClock::Advance(Duration d) {
  lib::sync::MutexLock l(mu_);
  TimePoint target = now_ + std::chrono::duration_cast<TimePoint::duration>(d);
  for (;;) {
    auto it = timers_.begin();
    if (it == timers_.end() || it->first > target) break;
    now_ = std::max(now_, it->first);
    auto fn = std::move(it->second.fn);
    timers_.erase(it);
    cv_.notify_all();
    l.Unlock();
    fn();
    l.Lock();
  }
  // A callback or another thread may have advanced further while the lock was released; time must
  // not go back.
  now_ = std::max(now_, target);
}

// Going forward fires timers, going back only shifts the wall time.
void FakeClock::Set(TimePoint t) {
  TimePoint now = Now();
  if (t > now) Advance(t - now);
  else Step(t - now);
}

bool FakeClock::AdvanceToNext() {
  Duration d;
  {
    lib::sync::MutexLock l(mu_);
    if (timers_.empty()) return false;
    d = timers_.begin()->first - now_;
  }
  Advance(std::max(d, Duration::zero()));
  return true;
}

size_t FakeClock::PendingTimers() const {
  lib::sync::MutexLock l(mu_);
  return timers_.size();
}

void FakeClock::WaitForTimers(size_t n) const {
  lib::sync::MutexLock l(mu_);
  while (timers_.size() < n) l.Wait(cv_);
}

}  // namespace lib::clock
