#include "lib/heapbound/heapbound.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace lib::heapbound {

namespace {

std::atomic<size_t> bound{kDefault};

// The sizes of the raises alive; the bound follows its largest.
std::mutex mu;
std::multiset<size_t>& Live() {
  static std::multiset<size_t> live;
  return live;
}

void Update() { bound.store(Live().empty() ? kDefault : std::max(kDefault, *Live().rbegin())); }

}  // namespace

size_t KeptPages() { return bound.load(std::memory_order_relaxed); }

Raise::Raise(size_t bytes) : bytes_(bytes) {
  std::lock_guard l(mu);
  Live().insert(bytes_);
  Update();
}

Raise::~Raise() {
  std::lock_guard l(mu);
  Live().erase(Live().find(bytes_));
  Update();
}

}  // namespace lib::heapbound
