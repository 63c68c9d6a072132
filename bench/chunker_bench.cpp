// Chunker throughput on random data, one core. Goal: at least 1 GB/s, so that the
// rolling hash is never what limits a backup.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "engine1/chunker/chunker.h"

namespace {

using engine1::chunker::Chunker;
using engine1::chunker::Pol;

// Measures how fast a Chunker cuts one fixed 256 MiB buffer of random bytes into chunks. The
// buffer is filled from a constant seed on first use and fetched before the timed loop, so
// generating it costs the result nothing.
const std::vector<uint8_t>& RandomData() {
  static const auto* d = [] {
    auto* v = new std::vector<uint8_t>(256 * 1024 * 1024);
    std::mt19937_64 rng(1);
    // The size is a multiple of 8, so the last 8-byte copy ends exactly at the buffer's end.
    for (size_t i = 0; i < v->size(); i += 8) {
      uint64_t x = rng();
      std::memcpy(v->data() + i, &x, 8);
    }
    return v;
  }();
  return *d;
}

void BM_ChunkRandom(benchmark::State& state) {
  const auto& data = RandomData();
  const Pol pol(0x3b5441a6a91311);
  std::vector<uint8_t> buf;
  buf.reserve(engine1::chunker::kMaxSize);
  size_t chunks = 0;
  for (auto _ : state) {
    lib::io::BytesReader rd(std::span<const uint8_t>(data.data(), data.size()));
    Chunker c(rd, pol);
    for (;;) {
      auto ch = c.Next(std::move(buf));
      if (!ch) break;
      chunks++;
      // Takes the chunk's storage back, so that the next call is handed a buffer it can reuse.
      buf = std::move(ch->Data);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["chunks"] = benchmark::Counter(static_cast<double>(chunks) / state.iterations());
}
BENCHMARK(BM_ChunkRandom)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
