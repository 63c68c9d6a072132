// Large byte buffers kept for reuse across tasks: the blobs of a backup or a restore
// are megabytes each and pass from the task that made them to another that frees
// them, and a fresh block of that size is a mapping of the system's, whose pages are
// faulted in, zeroed and unmapped again per blob. A buffer given back is kept (within
// a bound on what the pool holds) and handed out again with its pages warm.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "lib/heapbound/heapbound.h"

namespace lib::bufferpool {

using Bytes = std::vector<uint8_t>;

// An allocator whose elements made without a value are left as the memory was: a
// vector of it grows without filling in what it grows by.
template <class T>
struct NoFill : std::allocator<T> {
  using value_type = T;
  NoFill() = default;
  template <class U>
  NoFill(const NoFill<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

// A byte vector that grows without clearing: its new bytes hold whatever the memory
// held, for a buffer whose bytes are written next (a blob read, decrypted or
// decompressed into it). A byte vector cut to each blob in turn was filled in again up
// to the next longer one: a pass over memory that nothing read.
using Buffer = std::vector<uint8_t, NoFill<uint8_t>>;

inline bool operator==(const Buffer& a, const Bytes& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

inline Buffer ToBuffer(std::span<const uint8_t> b) { return Buffer(b.begin(), b.end()); }

// Byte vectors below this capacity are not kept: the heap reuses small blocks itself,
// and such a vector is filled in anyway as it is made.
inline constexpr size_t kMinKept = 256 * 1024;
// Buffers are kept from a smaller capacity: a tree of small files restores one small
// blob after another, and a buffer kept warm costs neither the heap's work nor its
// first touch of the pages.
inline constexpr size_t kMinKeptBuffer = 16 * 1024;
// Capacity that the pool holds at most (unless raised, below), which is also the largest
// buffer it keeps, and buffers it holds at most.
inline constexpr size_t kMaxKeptBytes = 32u << 20;
inline constexpr size_t kMaxKeptBuffers = 128;

// A vector of size n. Its bytes are unspecified (whatever a former use left), except
// where a byte vector had to grow: a caller overwrites all of them. Prefers the kept
// one of the smallest capacity that holds n. When none is large enough, kept ones at
// least as large as the new one together are freed first: what the pool and its
// takers hold together then grows only with what the takers hold at once, not by what
// the pool keeps besides, so that a bound on the work in flight bounds the buffers
// too, however much the pool may keep.
Bytes Take(size_t n);
Buffer TakeBuffer(size_t n);

// Take or TakeBuffer, by the type of vector a caller holds its bytes in.
template <class V>
V TakeOf(size_t n) {
  if constexpr (std::is_same_v<V, Buffer>) {
    return TakeBuffer(n);
  } else {
    return Take(n);
  }
}

// The byte vectors' bytes in pooled buffers, the vectors given back: for a reader that
// can give only byte vectors where its caller wants buffers.
std::vector<Buffer> ToBuffers(std::vector<Bytes>&& all);

// Hands b back for reuse (or frees it, when it is small or the pool is full). b is
// left empty.
void Give(Bytes&& b);
void Give(Buffer&& b);

// Work that takes and gives back buffers faster than the default keeps raises what the
// pool keeps to bytes while it runs (the largest raise alive counts): a buffer the pool
// cannot keep is freed, and the next one taken is a new one whose pages are faulted in.
// Once the last raise ends, buffers given back are kept only within the default.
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
