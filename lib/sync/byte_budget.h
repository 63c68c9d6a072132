// A bound on the bytes that tasks working side by side hold at once: each takes what
// its piece of work will hold before it starts and gives it back when done.
#pragma once

#include <condition_variable>
#include <cstdint>

#include "lib/context/context.h"
#include "lib/sync/thread_safety.h"

namespace lib::sync {

class ByteBudget {
 public:
  explicit ByteBudget(uint64_t bound) : bound_(bound) {}
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  // Waits until n bytes fit beside what is held, or until nothing is held when n alone
  // is above the bound (a piece larger than the bound is taken alone rather than never);
  // false when the context ended first.
  bool Take(const lib::context::Context& ctx, uint64_t n) {
    auto h = ctx.OnCancel([this] {
      MutexLock l(mu_);
      cv_.notify_all();
    });
    MutexLock l(mu_);
    while (!ctx.Done() && held_ != 0 && held_ + n > bound_) l.Wait(cv_);
    if (ctx.Done()) return false;
    held_ += n;
    return true;
  }
  void Give(uint64_t n) {
    MutexLock l(mu_);
    held_ -= n;
    cv_.notify_all();
  }
  uint64_t Held() const {
    MutexLock l(mu_);
    return held_;
  }

 private:
  const uint64_t bound_;
  mutable Mutex mu_;
  std::condition_variable cv_;
  uint64_t held_ GUARDED_BY(mu_) = 0;
};

}  // namespace lib::sync
