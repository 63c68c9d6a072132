// Large byte buffers kept for reuse across tasks: the blobs of a backup or a restore
// are megabytes each and pass from the task that made them to another that frees
// them, and a fresh block of that size is a mapping of the system's, whose pages are
// faulted in, zeroed and unmapped again per blob. A buffer given back is kept (within
// a bound on what the pool holds) and handed out again with its pages warm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lib::bufferpool {

using Bytes = std::vector<uint8_t>;

// Buffers below this capacity are not kept: the heap reuses small blocks itself.
inline constexpr size_t kMinKept = 256 * 1024;
// Capacity that the pool holds at most, and buffers it holds at most. What the pool
// keeps comes on top of what the restore's read-ahead holds (its own bound, 32 MiB from a
// folder):
// with 128 MiB a large file's restore peaked at over 200 MB; at 32 MiB the pool still
// serves most of its blobs' buffers, and the heap keeps only a bounded amount of the
// pages of those it frees (torvik/heap).
inline constexpr size_t kMaxKeptBytes = 32u << 20;
inline constexpr size_t kMaxKeptBuffers = 32;

// A buffer of size n. Its bytes are unspecified (whatever a former use left), except
// where it had to grow: a caller overwrites all of them. Prefers a kept buffer that
// needs no growth, so that the vector fills nothing in.
Bytes Take(size_t n);

// Hands b back for reuse (or frees it, when it is small or the pool is full). b is
// left empty.
void Give(Bytes&& b);

// What the pool holds now: for tests and benchmarks.
struct Held {
  size_t buffers = 0;
  size_t bytes = 0;
};
Held Holding();
// Frees everything the pool holds.
void Drain();

}  // namespace lib::bufferpool
