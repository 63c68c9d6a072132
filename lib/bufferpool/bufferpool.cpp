#include "lib/bufferpool/bufferpool.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <variant>

#include "lib/sync/thread_safety.h"

namespace lib::bufferpool {

namespace {

// Byte vectors (for callers that need that type) and buffers, kept side by side under
// one bound.
using Kept = std::variant<Bytes, Buffer>;

size_t CapacityOf(const Kept& k) {
  return std::visit([](const auto& b) { return b.capacity(); }, k);
}

struct Pool {
  lib::sync::Mutex mu;
  std::vector<Kept> kept GUARDED_BY(mu);
  size_t bytes GUARDED_BY(mu) = 0;
  size_t made GUARDED_BY(mu) = 0;
};

Pool& TheInstance() {
  // Never destroyed: tasks may give buffers back while the process ends.
  static Pool* p = new Pool;
  return *p;
}

heapbound::Raisable& KeptBound() {
  static heapbound::Raisable* b = new heapbound::Raisable(kMaxKeptBytes);
  return *b;
}

// The capacity of a new buffer for n bytes: n rounded up to a quarter of the power of
// two below it. The heap hands out blocks of those sizes anyway, and a buffer that says
// so serves the somewhat longer blobs that come later, where one of exactly n misses.
size_t Rounded(size_t n) {
  const size_t step = std::max<size_t>(std::bit_floor(n) / 4, 4096);
  return (n + step - 1) / step * step;
}

// Takes kept buffers out of p, the smallest first, until their capacity comes to at
// least n or none is left; p.mu held.
void TakeOutLocked(Pool& p, size_t n, std::vector<Kept>& out) REQUIRES(p.mu) {
  std::sort(p.kept.begin(), p.kept.end(),
            [](const Kept& a, const Kept& b) { return CapacityOf(a) > CapacityOf(b); });
  size_t freed = 0;
  while (freed < n && !p.kept.empty()) {
    freed += CapacityOf(p.kept.back());
    p.bytes -= CapacityOf(p.kept.back());
    out.push_back(std::move(p.kept.back()));
    p.kept.pop_back();
  }
}

template <class V>
constexpr size_t MinKept() {
  return std::is_same_v<V, Buffer> ? kMinKeptBuffer : kMinKept;
}

// A kept vector of type V for n bytes, or a new one.
template <class V>
V TakeFor(size_t n) {
  if (n < MinKept<V>()) return V(n);
  std::vector<Kept> room;
  {
    Pool& p = TheInstance();
    lib::sync::MutexLock l(p.mu);
    // The buffer of the smallest capacity that holds n: a larger one would hold a
    // small blob's place in a bound on the work in flight at its own size, and be
    // missing when a blob that needs it comes. Among byte vectors of that capacity,
    // the longest fills in the least.
    size_t best = p.kept.size();
    for (size_t i = 0; i < p.kept.size(); ++i) {
      const V* b = std::get_if<V>(&p.kept[i]);
      if (!b || b->capacity() < n) continue;
      if (best == p.kept.size()) {
        best = i;
        continue;
      }
      const V& c = std::get<V>(p.kept[best]);
      if (b->capacity() != c.capacity() ? b->capacity() < c.capacity() : b->size() > c.size()) best = i;
    }
    if (best < p.kept.size()) {
      V b = std::get<V>(std::move(p.kept[best]));
      p.kept[best] = std::move(p.kept.back());
      p.kept.pop_back();
      p.bytes -= b.capacity();
      l.Unlock();
      b.resize(n);
      return b;
    }
    TakeOutLocked(p, Rounded(n), room);
    p.made++;
  }
  // Freed before the new one is made (and outside the lock), so that the heap can make
  // it of their pages.
  room.clear();
  V b;
  b.reserve(Rounded(n));
  b.resize(n);
  return b;
}

template <class V>
void GiveBack(V&& b) {
  V mine = std::move(b);
  b.clear();
  // A raise keeps more buffers, not larger ones: one beyond the default bound (the seal
  // of a vast folder's tree) is rare, and kept for the rest of a backup it held 56 MB.
  const size_t bound = KeptBound().Get();
  if (mine.capacity() < MinKept<V>() || mine.capacity() > kMaxKeptBytes) return;
  std::vector<Kept> evicted;
  Pool& p = TheInstance();
  lib::sync::MutexLock l(p.mu);
  // When full, smaller buffers make room for a larger one: a large one serves any
  // request, a small one misses the large blobs, which then cost a fresh mapping each.
  while (!p.kept.empty() && (p.kept.size() >= kMaxKeptBuffers || p.bytes + mine.capacity() > bound)) {
    auto smallest = std::min_element(p.kept.begin(), p.kept.end(),
                                     [](const Kept& a, const Kept& b) { return CapacityOf(a) < CapacityOf(b); });
    if (CapacityOf(*smallest) >= mine.capacity()) break;
    p.bytes -= CapacityOf(*smallest);
    Kept out = std::move(*smallest);
    *smallest = std::move(p.kept.back());
    p.kept.pop_back();
    evicted.push_back(std::move(out));
  }
  if (p.kept.size() < kMaxKeptBuffers && p.bytes + mine.capacity() <= bound) {
    p.bytes += mine.capacity();
    p.kept.emplace_back(std::move(mine));
  }
  l.Unlock();
  // Freed outside the lock: unmapping a large block is a system call.
}

}  // namespace

Raise::Raise(size_t bytes) { r_.emplace(KeptBound(), bytes); }

Raise::~Raise() {
  r_.reset();
  // What the pool holds beyond the bound left goes now, not only as buffers come back.
  Pool& p = TheInstance();
  std::vector<Kept> over;
  lib::sync::MutexLock l(p.mu);
  const size_t bound = KeptBound().Get();
  if (p.bytes > bound) TakeOutLocked(p, p.bytes - bound, over);
}

Bytes Take(size_t n) { return TakeFor<Bytes>(n); }

Buffer TakeBuffer(size_t n) { return TakeFor<Buffer>(n); }

std::vector<Buffer> ToBuffers(std::vector<Bytes>&& all) {
  std::vector<Buffer> out;
  out.reserve(all.size());
  for (Bytes& b : all) {
    Buffer c = TakeBuffer(b.size());
    std::copy(b.begin(), b.end(), c.begin());
    Give(std::move(b));
    out.push_back(std::move(c));
  }
  all.clear();
  return out;
}

void Give(Bytes&& b) { GiveBack(std::move(b)); }

void Give(Buffer&& b) { GiveBack(std::move(b)); }

Held Holding() {
  Pool& p = TheInstance();
  lib::sync::MutexLock l(p.mu);
  return Held{p.kept.size(), p.bytes, p.made};
}

void Drain() {
  std::vector<Kept> all;
  Pool& p = TheInstance();
  {
    lib::sync::MutexLock l(p.mu);
    all.swap(p.kept);
    p.bytes = 0;
  }
}

}  // namespace lib::bufferpool
