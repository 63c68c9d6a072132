/*
 * Keeps the live raises in a sorted multiset and republishes their maximum in an atomic after each
 * change, so that readers take no lock.
 */
#include "lib/heapbound/heapbound.h"

#include <algorithm>

#include "lib/sync/thread_safety.h"

namespace lib::heapbound {

Raisable::Raise::Raise(Raisable& r, size_t bytes) : r_(r), bytes_(bytes) {
  lib::sync::MutexLock l(r_.mu_);
  r_.live_.insert(bytes_);
  r_.update();
}

Raisable::Raise::~Raise() {
  lib::sync::MutexLock l(r_.mu_);
  // Erasing by iterator drops one entry; erasing by value would also drop an equal raise still
  // alive.
  r_.live_.erase(r_.live_.find(bytes_));
  r_.update();
}

void Raisable::update() { bound_.store(live_.empty() ? default_ : std::max(default_, *live_.rbegin())); }

namespace {

Raisable& HeapBound() {
  static Raisable* b = new Raisable(kDefault);  // read by the heap's watcher until the end
  return *b;
}

}  // namespace

size_t KeptPages() { return HeapBound().Get(); }

Raise::Raise(size_t bytes) : r_(HeapBound(), bytes) {}

}  // namespace lib::heapbound
