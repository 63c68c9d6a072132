// Bounds on memory kept for reuse, which work raises while it runs. The heap's: how
// many bytes of freed pages it keeps before it hands them back to the system at once
// (torvik's heap watcher reads it; without that watcher nothing does). Kept low, a
// large file's restore stays within its memory bound; work whose memory comes and goes
// in batches raises it while it runs, so that what one batch frees is still there,
// warm, for the next.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include "lib/sync/thread_safety.h"

namespace lib::heapbound {

// A bound that is the largest of the raises alive, or its default without one, whatever
// order they end in: raises of different tasks overlap without nesting.
class Raisable {
 public:
  explicit Raisable(size_t byDefault) : default_(byDefault), bound_(byDefault) {}
  Raisable(const Raisable&) = delete;
  Raisable& operator=(const Raisable&) = delete;

  size_t Get() const { return bound_.load(std::memory_order_relaxed); }

  // Raises the bound to at least bytes for its lifetime.
  class Raise {
   public:
    Raise(Raisable& r, size_t bytes);
    ~Raise();
    Raise(const Raise&) = delete;
    Raise& operator=(const Raise&) = delete;

   private:
    Raisable& r_;
    size_t bytes_;
  };

 private:
  void update() REQUIRES(mu_);

  const size_t default_;
  std::atomic<size_t> bound_;
  lib::sync::Mutex mu_;
  std::multiset<size_t> live_ GUARDED_BY(mu_);
};

inline constexpr size_t kDefault = 16u << 20;

size_t KeptPages();

// Raises the heap's bound to at least bytes for its lifetime.
class Raise {
 public:
  explicit Raise(size_t bytes);

 private:
  Raisable::Raise r_;
};

}  // namespace lib::heapbound
