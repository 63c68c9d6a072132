// Large byte buffers kept for reuse across tasks: the blobs of a backup or a restore
// are megabytes each and pass from the task that made them to another that frees
// them, and a fresh block of that size is a mapping of the system's, whose pages are
// faulted in, zeroed and unmapped again per blob. A buffer given back is kept (within
// a bound on what the pool holds) and handed out again with its pages warm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "lib/heapbound/heapbound.h"

namespace lib::bufferpool {

using Bytes = std::vector<uint8_t>;

// Buffers below this capacity are not kept: the heap reuses small blocks itself.
inline constexpr size_t kMinKept = 256 * 1024;
// Capacity that the pool holds at most (unless raised, below), which is also the largest
// buffer it keeps, and buffers it holds at most.
inline constexpr size_t kMaxKeptBytes = 32u << 20;
inline constexpr size_t kMaxKeptBuffers = 128;

// A buffer of size n. Its bytes are unspecified (whatever a former use left), except
// where it had to grow: a caller overwrites all of them. Prefers a kept buffer that
// needs no growth, so that the vector fills nothing in. When no kept buffer is long
// enough, kept ones at least as large as the new one together are freed first: what
// the pool and its takers hold together then grows only with what the takers hold at
// once, not by what the pool keeps besides, so that a bound on the work in flight
// bounds the buffers too, however much the pool may keep.
Bytes Take(size_t n);
// Take for a caller that uses the first n bytes of a buffer that may be longer: a kept
// buffer is not cut, so that it goes back at its length and the next longer blob that
// takes it needs no filling-in either (the vector fills in whatever a buffer grows by,
// and a buffer cut to each blob in turn grew again for the next longer one: 720 MB
// filled in per 2 GiB restore).
Bytes TakeAtLeast(size_t n);

// Hands b back for reuse (or frees it, when it is small or the pool is full). b is
// left empty.
void Give(Bytes&& b);

// Work that takes and gives back buffers faster than the default keeps raises what the
// pool keeps to bytes while it runs (the largest raise alive counts): a buffer the pool
// cannot keep is freed, and the next one taken is a new one whose pages are faulted in
// and zero-filled. Once the last raise ends, buffers given back are kept only within
// the default.
class Raise {
 public:
  explicit Raise(size_t bytes);
  ~Raise();
  Raise(const Raise&) = delete;
  Raise& operator=(const Raise&) = delete;

 private:
  std::optional<heapbound::Raisable::Raise> r_;
};

// What the pool holds now: for tests and benchmarks.
struct Held {
  size_t buffers = 0;
  size_t bytes = 0;
  // Buffers Take has made anew (not served from the pool) since the process started.
  size_t made = 0;
};
Held Holding();
// Frees everything the pool holds.
void Drain();

}  // namespace lib::bufferpool
