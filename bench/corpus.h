// File contents shaped like bench/backup_e2e.sh's tree, for the benchmarks that
// measure a pipeline's own limit: half of every kind of file compressible (words of
// text), half random.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

inline Bytes Content(size_t n, bool compressible, std::mt19937_64& rng) {
  Bytes b(n);
  if (!compressible) {
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    return b;
  }
  static const char* words[] = {"alpha", "vault", "index", "restore", "the", "of", "snapshot", "pack", "blob", "tree"};
  size_t i = 0;
  while (i < n) {
    const char* w = words[rng() % 10];
    for (const char* p = w; *p && i < n; ++p) b[i++] = static_cast<uint8_t>(*p);
    if (i < n) b[i++] = ' ';
  }
  return b;
}

// Calls add(content, large) for large pieces of largeSize bytes, then for small ones
// of 100 to 8000 bytes (the tree's small files), every second one compressible. The
// large ones come first: work handed out in order then ends with the small ones,
// which share out the tail evenly.
template <typename Add>
void Mix(uint64_t seed, int large, size_t largeSize, int small, Add&& add) {
  std::mt19937_64 rng(seed);
  for (int i = 0; i < large; ++i) add(Content(largeSize, i % 2 == 1, rng), true);
  std::uniform_int_distribution<size_t> smallSize(100, 8000);
  for (int i = 0; i < small; ++i) add(Content(smallSize(rng), i % 2 == 1, rng), false);
}

}  // namespace bench
