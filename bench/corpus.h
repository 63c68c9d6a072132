// What the benchmarks that measure a pipeline's own limit share: file contents shaped
// like bench/backup_e2e.sh's tree (half of every kind of file compressible, words of
// text, half random), and how they are run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

// The compressible kind is text over a vocabulary of 5000 random words of 2 to 9
// letters, as in the tree the script generates: zstd's speed depends on how
// repetitive the text is, so a smaller vocabulary would overstate the limit.
inline const std::vector<std::string>& Vocabulary() {
  static const std::vector<std::string> words = [] {
    std::mt19937_64 rng(5000);
    std::uniform_int_distribution<int> len(2, 9), letter('a', 'z');
    std::vector<std::string> w(5000);
    for (auto& s : w) {
      s.resize(static_cast<size_t>(len(rng)));
      for (auto& c : s) c = static_cast<char>(letter(rng));
    }
    return w;
  }();
  return words;
}

inline Bytes Content(size_t n, bool compressible, std::mt19937_64& rng) {
  Bytes b(n);
  if (!compressible) {
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    return b;
  }
  const auto& words = Vocabulary();
  size_t i = 0;
  while (i < n) {
    const std::string& w = words[rng() % words.size()];
    for (size_t k = 0; k < w.size() && i < n; ++k) b[i++] = static_cast<uint8_t>(w[k]);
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

// On one thread and on every core (the argument "threads"), in wall-clock time, for
// several seconds each: one short run on a shared machine is mostly noise.
inline void PipelineLimitRuns(benchmark::internal::Benchmark* b) {
  b->Arg(1)
      ->Arg(static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency())))
      ->ArgName("threads")
      ->UseRealTime()
      ->MinTime(3.0)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
