#include "lib/bufferpool/bufferpool.h"

#include <algorithm>
#include <bit>
#include <mutex>

namespace lib::bufferpool {

namespace {

struct Pool {
  std::mutex mu;
  std::vector<Bytes> kept;
  size_t bytes = 0;
  size_t made = 0;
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
void TakeOutLocked(Pool& p, size_t n, std::vector<Bytes>& out) {
  std::sort(p.kept.begin(), p.kept.end(), [](const Bytes& a, const Bytes& b) { return a.capacity() > b.capacity(); });
  size_t freed = 0;
  while (freed < n && !p.kept.empty()) {
    freed += p.kept.back().capacity();
    p.bytes -= p.kept.back().capacity();
    out.push_back(std::move(p.kept.back()));
    p.kept.pop_back();
  }
}

}  // namespace

Raise::Raise(size_t bytes) { r_.emplace(KeptBound(), bytes); }

Raise::~Raise() {
  r_.reset();
  // What the pool holds beyond the bound left goes now, not only as buffers come back.
  Pool& p = TheInstance();
  std::vector<Bytes> over;
  std::lock_guard l(p.mu);
  const size_t bound = KeptBound().Get();
  if (p.bytes > bound) TakeOutLocked(p, p.bytes - bound, over);
}

namespace {

// A kept buffer for n bytes, or a new one; exact cuts a longer one to n.
Bytes TakeFor(size_t n, bool exact) {
  if (n < kMinKept) return Bytes(n);
  std::vector<Bytes> room;
  {
    Pool& p = TheInstance();
    std::unique_lock l(p.mu);
    // The buffer of the smallest capacity that holds n: a larger one would hold a
    // small blob's place in a bound on the work in flight at its own size, and be
    // missing when a blob that needs it comes. Among those of that capacity, one
    // already at least n long costs nothing to cut to n; failing that, the longest
    // fills in only its growth.
    size_t best = p.kept.size();
    for (size_t i = 0; i < p.kept.size(); ++i) {
      const Bytes& b = p.kept[i];
      if (b.capacity() < n) continue;
      if (best == p.kept.size()) {
        best = i;
        continue;
      }
      const Bytes& c = p.kept[best];
      if (b.capacity() != c.capacity()) {
        if (b.capacity() < c.capacity()) best = i;
        continue;
      }
      bool bLong = b.size() >= n, cLong = c.size() >= n;
      if (bLong != cLong ? bLong : (bLong ? b.size() < c.size() : b.size() > c.size())) best = i;
    }
    if (best < p.kept.size()) {
      Bytes b = std::move(p.kept[best]);
      p.kept[best] = std::move(p.kept.back());
      p.kept.pop_back();
      p.bytes -= b.capacity();
      l.unlock();
      if (exact || b.size() < n) b.resize(n);
      return b;
    }
    TakeOutLocked(p, Rounded(n), room);
    p.made++;
  }
  // Freed before the new one is made (and outside the lock), so that the heap can make
  // it of their pages.
  room.clear();
  Bytes b;
  b.reserve(Rounded(n));
  b.resize(n);
  return b;
}

}  // namespace

Bytes Take(size_t n) { return TakeFor(n, true); }

Bytes TakeAtLeast(size_t n) { return TakeFor(n, false); }

void Give(Bytes&& b) {
  Bytes mine = std::move(b);
  b.clear();
  // A raise keeps more buffers, not larger ones: one beyond the default bound (the seal
  // of a vast folder's tree) is rare, and kept for the rest of a backup it held 56 MB.
  const size_t bound = KeptBound().Get();
  if (mine.capacity() < kMinKept || mine.capacity() > kMaxKeptBytes) return;
  std::vector<Bytes> evicted;
  Pool& p = TheInstance();
  std::unique_lock l(p.mu);
  // When full, smaller buffers make room for a larger one: a large one serves any
  // request, a small one misses the large blobs, which then cost a fresh mapping each.
  while (!p.kept.empty() && (p.kept.size() >= kMaxKeptBuffers || p.bytes + mine.capacity() > bound)) {
    auto smallest = std::min_element(p.kept.begin(), p.kept.end(),
                                     [](const Bytes& a, const Bytes& b) { return a.capacity() < b.capacity(); });
    if (smallest->capacity() >= mine.capacity()) break;
    p.bytes -= smallest->capacity();
    Bytes out = std::move(*smallest);
    *smallest = std::move(p.kept.back());
    p.kept.pop_back();
    evicted.push_back(std::move(out));
  }
  if (p.kept.size() < kMaxKeptBuffers && p.bytes + mine.capacity() <= bound) {
    p.bytes += mine.capacity();
    p.kept.push_back(std::move(mine));
  }
  l.unlock();
  // Freed outside the lock: unmapping a large block is a system call.
}

Held Holding() {
  Pool& p = TheInstance();
  std::lock_guard l(p.mu);
  return Held{p.kept.size(), p.bytes, p.made};
}

void Drain() {
  std::vector<Bytes> all;
  Pool& p = TheInstance();
  {
    std::lock_guard l(p.mu);
    all.swap(p.kept);
    p.bytes = 0;
  }
}

}  // namespace lib::bufferpool
