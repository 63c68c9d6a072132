// How many bytes of freed pages the heap keeps for reuse before it hands them back to
// the system at once (torvik's heap watcher reads it; without that watcher nothing
// does). Kept low, a large file's restore stays within its memory bound; work whose
// memory comes and goes in batches raises it while it runs, so that what one batch
// frees is still there, warm, for the next.
#pragma once

#include <cstddef>

namespace lib::heapbound {

inline constexpr size_t kDefault = 16u << 20;

size_t KeptPages();

// Raises the bound to at least bytes for its lifetime. The bound is the largest of the
// raises alive (or the default without one), whatever order they end in: raises of
// different tasks overlap without nesting.
class Raise {
 public:
  explicit Raise(size_t bytes);
  ~Raise();
  Raise(const Raise&) = delete;
  Raise& operator=(const Raise&) = delete;

 private:
  size_t bytes_;
};

}  // namespace lib::heapbound
