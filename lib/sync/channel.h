// A bounded channel between tasks. Capacity 0 is a hand-over: Send waits until a
// receiver has taken the value. Close wakes every waiter; receivers drain what is
// buffered and then see the end. Every wait also wakes on its context's cancellation.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace lib::sync {

// "send on closed channel"
const lib::Error& ErrClosed();

namespace detail {
// Wakes a Select waiting on several channels.
struct Waker {
  std::mutex m;
  std::condition_variable cv;
  uint64_t gen = 0;
  void Wake() {
    std::lock_guard l(m);
    gen++;
    cv.notify_all();
  }
};
}  // namespace detail

template <typename T>
class Channel {
 public:
  explicit Channel(size_t capacity = 0) : cap_(capacity) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // Senders waiting for room are woken only once the buffer has drained to n values
  // (n below the capacity), and then all at once: a stage that keeps its queue full
  // would otherwise be woken, and run for one value, after every value its consumers
  // take. Only for a channel whose receivers never wait on what its senders do next,
  // since a receiver that stops taking above the mark leaves them asleep.
  void WakeSendersAt(size_t n) {
    std::lock_guard l(mu_);
    wakeMark_ = std::min(n, cap_ > 0 ? cap_ - 1 : 0);
  }

  // Null on success; ErrClosed() when closed; the context's error when cancelled.
  lib::Error Send(const lib::context::Context& ctx, T v) {
    // Most sends into a buffered channel find room: they neither wait nor need to hear
    // of the context's cancellation, so they register nothing with it.
    if (cap_ > 0) {
      std::lock_guard l(mu_);
      if (closed_) return ErrClosed();
      if (buf_.size() < cap_) {
        if (ctx.Done()) return ctx.Err();
        buf_.push_back(std::move(v));
        ++pushed_;
        NotifyPushLocked();
        return {};
      }
    }
    // Registered before the lock is taken and dropped after it is released: the
    // callback takes the lock itself, at once when the context is already cancelled,
    // and dropping it waits for a callback that another thread is running.
    auto h = ctx.OnCancel([this] { WakeAll(); });
    std::unique_lock l(mu_);
    // Room: below capacity, or for a hand-over an empty slot.
    senders_++;
    sendCv_.wait(l, [&] { return closed_ || buf_.size() < std::max<size_t>(cap_, 1) || ctx.Done(); });
    senders_--;
    if (closed_) return ErrClosed();
    if (auto e = ctx.Err()) {
      // Room we may have been woken for goes to the next sender.
      if (buf_.size() < std::max<size_t>(cap_, 1)) sendCv_.notify_one();
      return e;
    }
    buf_.push_back(std::move(v));
    uint64_t seq = ++pushed_;
    NotifyPushLocked();
    if (cap_ > 0) return {};
    // Hand-over: wait until this value has been taken.
    takenCv_.wait(l, [&] { return taken_ >= seq || closed_ || ctx.Done(); });
    if (taken_ >= seq) return {};
    // Not taken: the one slot still holds this value; withdraw it.
    buf_.pop_back();
    pushed_--;
    sendCv_.notify_one();
    if (closed_) return ErrClosed();
    return ctx.Err();
  }

  // Sends every value of values in order, as one Send each would, but takes the lock
  // and wakes receivers once per run that fits: a producer that hands over many
  // values at a time does not pay a wake-up for each. On an error the values not yet
  // sent are dropped.
  lib::Error SendMany(const lib::context::Context& ctx, std::vector<T>& values) {
    size_t i = 0;
    while (i < values.size()) {
      if (cap_ > 0) {
        std::lock_guard l(mu_);
        if (closed_) return ErrClosed();
        if (buf_.size() < cap_) {
          if (ctx.Done()) return ctx.Err();
          size_t k = std::min(cap_ - buf_.size(), values.size() - i);
          for (size_t j = 0; j < k; ++j) buf_.push_back(std::move(values[i + j]));
          pushed_ += k;
          i += k;
          if (k >= receivers_) {
            recvCv_.notify_all();
          } else {
            for (size_t j = 0; j < k; ++j) recvCv_.notify_one();
          }
          for (auto& w : wakers_) w->Wake();
          continue;
        }
      }
      // No room (or a hand-over): wait as a single send does.
      if (lib::Error e = Send(ctx, std::move(values[i]))) return e;
      ++i;
    }
    return {};
  }

  // Non-blocking send: false when it would have to wait (always, for capacity 0
  // without a waiting receiver).
  bool TrySend(T v) {
    std::lock_guard l(mu_);
    if (closed_) return false;
    if (cap_ == 0 ? (receivers_ == 0 || !buf_.empty()) : buf_.size() >= cap_) return false;
    buf_.push_back(std::move(v));
    ++pushed_;
    NotifyPushLocked();
    return true;
  }

  // A value; std::nullopt when closed and drained; the context's error when cancelled.
  lib::Result<std::optional<T>> Recv(const lib::context::Context& ctx) {
    {
      // A value that is already there is taken without registering with the context.
      std::lock_guard l(mu_);
      if (!buf_.empty()) return std::optional<T>(TakeLocked());
      if (closed_) return std::optional<T>();
    }
    auto h = ctx.OnCancel([this] { WakeAll(); });  // see Send
    std::unique_lock l(mu_);
    receivers_++;
    recvCv_.wait(l, [&] { return !buf_.empty() || closed_ || ctx.Done(); });
    receivers_--;
    if (!buf_.empty()) return std::optional<T>(TakeLocked());
    if (closed_) return std::optional<T>();
    return lib::Fail(ctx.Err());
  }

  // Waits as Recv does, then takes into out (cleared first) the first value and those
  // after it while fewer than max are taken and light(value) holds, leaving a share for
  // receivers that are waiting: many receivers that each take one value at a time
  // queue on this channel's lock. False when closed and drained; the context's error
  // when cancelled.
  template <typename Light>
  lib::Result<bool> RecvMany(const lib::context::Context& ctx, std::vector<T>& out, size_t max, Light light) {
    out.clear();
    // Declared before the lock, so that it goes after the lock is released: a
    // cancellation already calling WakeAll needs the lock, and the handle's end waits
    // for that call.
    lib::context::CallbackHandle h;
    std::unique_lock l(mu_);
    if (buf_.empty() && !closed_) {
      l.unlock();
      h = ctx.OnCancel([this] { WakeAll(); });  // see Send
      l.lock();
      receivers_++;
      recvCv_.wait(l, [&] { return !buf_.empty() || closed_ || ctx.Done(); });
      receivers_--;
      if (buf_.empty() && !closed_) return lib::Fail(ctx.Err());
    }
    if (buf_.empty()) return false;
    const size_t share = std::max<size_t>(1, std::min(max, (buf_.size() + receivers_) / (receivers_ + 1)));
    out.push_back(std::move(buf_.front()));
    buf_.pop_front();
    while (out.size() < share && !buf_.empty() && light(out.back()) && light(buf_.front())) {
      out.push_back(std::move(buf_.front()));
      buf_.pop_front();
    }
    NotifyTakenLocked(out.size());
    return true;
  }

  // Non-blocking receive.
  std::optional<T> TryRecv() {
    std::lock_guard l(mu_);
    if (buf_.empty()) return std::nullopt;
    return TakeLocked();
  }

  void Close() {
    std::lock_guard l(mu_);
    closed_ = true;
    NotifyAllLocked();
  }

  bool Closed() const {
    std::lock_guard l(mu_);
    return closed_;
  }
  size_t Size() const {
    std::lock_guard l(mu_);
    return buf_.size();
  }
  size_t Capacity() const { return cap_; }

  // Select support: true when Recv would not block.
  bool ReadyToRecv() const {
    std::lock_guard l(mu_);
    return !buf_.empty() || closed_;
  }
  void AddWaker(const std::shared_ptr<detail::Waker>& w) {
    std::lock_guard l(mu_);
    wakers_.push_back(w);
  }
  void RemoveWaker(const std::shared_ptr<detail::Waker>& w) {
    std::lock_guard l(mu_);
    std::erase(wakers_, w);
  }

 private:
  T TakeLocked() {
    T v = std::move(buf_.front());
    buf_.pop_front();
    NotifyTakenLocked(1);
    return v;
  }
  // After n values were taken from the front.
  void NotifyTakenLocked(size_t n) {
    taken_ += n;
    // Slots freed: as many senders may go on (or, past the wake mark, all of them); a
    // hand-over sender waits for its value.
    if (senders_ > 0) {
      if (!wakeMark_) {
        for (size_t i = 0; i < n; i++) sendCv_.notify_one();
      } else if (buf_.size() <= *wakeMark_) {
        sendCv_.notify_all();
      }
    }
    if (cap_ == 0) takenCv_.notify_all();
    // Values left over for other receivers (a receiver woken for one that was then
    // taken by TryRecv would otherwise keep others asleep).
    if (!buf_.empty()) recvCv_.notify_one();
  }
  void NotifyPushLocked() {
    recvCv_.notify_one();
    for (auto& w : wakers_) w->Wake();
  }
  void NotifyAllLocked() {
    recvCv_.notify_all();
    sendCv_.notify_all();
    takenCv_.notify_all();
    for (auto& w : wakers_) w->Wake();
  }
  void WakeAll() {
    std::lock_guard l(mu_);
    recvCv_.notify_all();
    sendCv_.notify_all();
    takenCv_.notify_all();
  }

  const size_t cap_;
  mutable std::mutex mu_;
  // Receivers wait on recvCv_, senders for room on sendCv_, hand-over senders for
  // their value to be taken on takenCv_: each change wakes only who it concerns.
  std::condition_variable recvCv_, sendCv_, takenCv_;
  std::deque<T> buf_;
  bool closed_ = false;
  size_t receivers_ = 0, senders_ = 0;
  std::optional<size_t> wakeMark_;
  uint64_t pushed_ = 0, taken_ = 0;
  std::vector<std::shared_ptr<detail::Waker>> wakers_;
};

// Collects values for one channel and sends them in runs of up to max (SendMany), so
// that a producer faster than its consumers does not wake one for every value. The
// producer flushes before it waits for anything else (its own input, a load), so that
// nothing it holds back can be what another task waits for, and when it ends.
template <typename T>
class Batcher {
 public:
  // Long enough that wake-ups are rare, short enough that a consumer soon has work.
  static constexpr size_t kRun = 64;

  explicit Batcher(Channel<T>& ch, size_t max = kRun) : ch_(ch), max_(max) { buf_.reserve(max); }
  Batcher(const Batcher&) = delete;
  Batcher& operator=(const Batcher&) = delete;

  // Errors of the channel show at the flush that meets them.
  lib::Error Send(const lib::context::Context& ctx, T v) {
    buf_.push_back(std::move(v));
    if (buf_.size() >= max_) return Flush(ctx);
    return {};
  }
  lib::Error Flush(const lib::context::Context& ctx) {
    if (buf_.empty()) return {};
    lib::Error e = ch_.SendMany(ctx, buf_);
    buf_.clear();
    return e;
  }
  size_t Held() const { return buf_.size(); }
  size_t Max() const { return max_; }

  // Flushes when r has nothing to receive: a Recv on it would wait.
  template <typename U>
  lib::Error FlushBeforeWaitingOn(const lib::context::Context& ctx, const Channel<U>& r) {
    if (buf_.empty() || r.ReadyToRecv()) return {};
    return Flush(ctx);
  }

 private:
  Channel<T>& ch_;
  size_t max_;
  std::vector<T> buf_;
};

// Waits until one of the channels has a value (or is closed) or the context is
// cancelled. Returns the index of a ready channel, or the context's error. The caller
// then takes the value with TryRecv (another receiver may have taken it first, in
// which case Select is called again).
template <typename... Ch>
lib::Result<size_t> Select(const lib::context::Context& ctx, Ch&... chans) {
  auto w = std::make_shared<detail::Waker>();
  (chans.AddWaker(w), ...);
  auto h = ctx.OnCancel([w] { w->Wake(); });
  lib::Result<size_t> res = lib::Fail(lib::Error());
  for (;;) {
    uint64_t gen;
    {
      std::lock_guard l(w->m);
      gen = w->gen;
    }
    size_t i = 0, found = SIZE_MAX;
    ((found == SIZE_MAX && chans.ReadyToRecv() ? (found = i, i++) : i++), ...);
    if (found != SIZE_MAX) {
      res = found;
      break;
    }
    if (auto e = ctx.Err()) {
      res = lib::Fail(e);
      break;
    }
    std::unique_lock l(w->m);
    w->cv.wait(l, [&] { return w->gen != gen; });
  }
  (chans.RemoveWaker(w), ...);
  return res;
}

}  // namespace lib::sync
