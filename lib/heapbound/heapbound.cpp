#include "lib/heapbound/heapbound.h"

#include <algorithm>
#include <atomic>

namespace lib::heapbound {

namespace {
std::atomic<size_t> bound{kDefault};
}  // namespace

size_t KeptPages() { return bound.load(std::memory_order_relaxed); }

Raise::Raise(size_t bytes) : before_(bound.load()) { bound.store(std::max(before_, bytes)); }

Raise::~Raise() { bound.store(before_); }

}  // namespace lib::heapbound
