#include "lib/bufferpool/bufferpool.h"

#include <algorithm>
#include <mutex>

namespace lib::bufferpool {

namespace {

struct Pool {
  std::mutex mu;
  std::vector<Bytes> kept;
  size_t bytes = 0;
};

Pool& TheInstance() {
  // Never destroyed: tasks may give buffers back while the process ends.
  static Pool* p = new Pool;
  return *p;
}

}  // namespace

Bytes Take(size_t n) {
  if (n >= kMinKept) {
    Pool& p = TheInstance();
    std::unique_lock l(p.mu);
    // The smallest buffer that is already at least n long costs nothing to cut to n;
    // failing that, the largest one whose capacity holds n fills in only its growth.
    size_t best = p.kept.size();
    for (size_t i = 0; i < p.kept.size(); ++i) {
      const Bytes& b = p.kept[i];
      if (b.capacity() < n) continue;
      if (best == p.kept.size()) {
        best = i;
        continue;
      }
      const Bytes& c = p.kept[best];
      bool bLong = b.size() >= n, cLong = c.size() >= n;
      if (bLong != cLong ? bLong : (bLong ? b.size() < c.size() : b.size() > c.size())) best = i;
    }
    if (best < p.kept.size()) {
      Bytes b = std::move(p.kept[best]);
      p.kept[best] = std::move(p.kept.back());
      p.kept.pop_back();
      p.bytes -= b.capacity();
      l.unlock();
      b.resize(n);
      return b;
    }
  }
  return Bytes(n);
}

void Give(Bytes&& b) {
  Bytes mine = std::move(b);
  b.clear();
  if (mine.capacity() < kMinKept || mine.capacity() > kMaxKeptBytes) return;
  std::vector<Bytes> evicted;
  Pool& p = TheInstance();
  std::unique_lock l(p.mu);
  // When full, smaller buffers make room for a larger one: a large one serves any
  // request, a small one misses the large blobs, which then cost a fresh mapping each.
  while (!p.kept.empty() &&
         (p.kept.size() >= kMaxKeptBuffers || p.bytes + mine.capacity() > kMaxKeptBytes)) {
    auto smallest = std::min_element(p.kept.begin(), p.kept.end(),
                                     [](const Bytes& a, const Bytes& b) { return a.capacity() < b.capacity(); });
    if (smallest->capacity() >= mine.capacity()) break;
    p.bytes -= smallest->capacity();
    Bytes out = std::move(*smallest);
    *smallest = std::move(p.kept.back());
    p.kept.pop_back();
    evicted.push_back(std::move(out));
  }
  if (p.kept.size() < kMaxKeptBuffers && p.bytes + mine.capacity() <= kMaxKeptBytes) {
    p.bytes += mine.capacity();
    p.kept.push_back(std::move(mine));
  }
  l.unlock();
  // Freed outside the lock: unmapping a large block is a system call.
}

Held Holding() {
  Pool& p = TheInstance();
  std::lock_guard l(p.mu);
  return Held{p.kept.size(), p.bytes};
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
