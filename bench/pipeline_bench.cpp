// The backup pipeline's own limit: what saving file content cannot avoid, on every
// core. Each file is cut into content-defined chunks (a file below the smallest chunk
// size is one chunk), and each chunk is hashed with SHA-256, compressed with zstd at
// level 5 and sealed with AES-256-CTR and Poly1305, as the repository seals a data
// blob. The mix follows bench/backup_e2e.sh's tree: many small files of 100 to 8000
// bytes holding about a fifth of the bytes, the rest in large files; half of every
// kind compressible. Reading the files (the page cache) and writing packs are left out.
//
// Argument: threads (1 and one per core).
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "bench/corpus.h"
#include "engine1/chunker/chunker.h"
#include "engine1/crypto/crypto.h"
#include "engine1/id.h"
#include "lib/io/io.h"

namespace {

namespace crypto = engine1::crypto;
using bench::Bytes;

constexpr size_t kLargeFile = 16 << 20;
constexpr int kLargeFiles = 8;     // 128 MiB
constexpr int kSmallFiles = 8000;  // about 32 MB
const engine1::chunker::Pol kPol(0x3b5441a6a91311);

struct Corpus {
  crypto::Key key = crypto::NewRandomKey();
  std::vector<Bytes> files;
  uint64_t bytes = 0;
  Corpus() {
    bench::Mix(11, kLargeFiles, kLargeFile, kSmallFiles, [&](Bytes content, bool) {
      bytes += content.size();
      files.push_back(std::move(content));
    });
  }
};

const Corpus& TheCorpus() {
  static const Corpus c;
  return c;
}

bool SaveChunk(const crypto::Key& key, std::span<const uint8_t> chunk) {
  engine1::ID id = engine1::Hash(chunk);
  benchmark::DoNotOptimize(id);
  auto sealed = crypto::Encrypt(key, chunk, true);
  benchmark::DoNotOptimize(sealed);
  return sealed.has_value();
}

void BM_ChunkHashCompressSeal(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const Corpus& c = TheCorpus();
  size_t chunks = 0;
  for (auto _ : state) {
    std::atomic<size_t> next{0}, made{0};
    std::atomic<int> failures{0};
    {
      std::vector<std::jthread> ts;
      for (int t = 0; t < threads; ++t) {
        ts.emplace_back([&] {
          Bytes buf;
          buf.reserve(engine1::chunker::kMaxSize);
          for (size_t i = next++; i < c.files.size(); i = next++) {
            const Bytes& f = c.files[i];
            if (f.size() < engine1::chunker::kMinSize) {
              if (!SaveChunk(c.key, f)) failures++;
              made++;
              continue;
            }
            lib::io::BytesReader rd(std::span<const uint8_t>(f.data(), f.size()));
            engine1::chunker::Chunker ch(rd, kPol);
            for (;;) {
              auto chunk = ch.Next(std::move(buf));
              if (!chunk) break;
              if (!SaveChunk(c.key, chunk->Data)) failures++;
              made++;
              buf = std::move(chunk->Data);
            }
          }
        });
      }
    }
    if (failures > 0) state.SkipWithError("a chunk did not seal");
    chunks = made;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
  state.counters["chunks"] = benchmark::Counter(static_cast<double>(chunks));
}

}  // namespace

BENCHMARK(BM_ChunkHashCompressSeal)
    ->Arg(1)
    ->Arg(static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency())))
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
