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
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "bench/corpus.h"
#include "engine1/chunker/chunker.h"
#include "engine1/crypto/crypto.h"
#include "engine1/id.h"
#include "engine1/repository/repository.h"
#include "lib/bufferpool/bufferpool.h"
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
  explicit Corpus(int smallFiles) {
    bench::Mix(11, kLargeFiles, kLargeFile, smallFiles, [&](Bytes content, bool) {
      bytes += content.size();
      files.push_back(std::move(content));
    });
  }
};

const Corpus& TheCorpus() {
  static const Corpus c(kSmallFiles);
  return c;
}

// Large files alone, half of them compressible: the limit of a backup of one large
// half-compressible file.
const Corpus& LargeFilesOnly() {
  static const Corpus c(0);
  return c;
}

bool SaveChunk(const crypto::Key& key, std::span<const uint8_t> chunk) {
  engine1::ID id = engine1::Hash(chunk);
  benchmark::DoNotOptimize(id);
  // Sealed as a save seals: into a pooled buffer as long as the object can be.
  std::vector<uint8_t> sealed = lib::bufferpool::Take(crypto::SealedBound(chunk.size(), true));
  lib::Error err = crypto::EncryptInto(key, chunk, true, sealed);
  benchmark::DoNotOptimize(sealed);
  lib::bufferpool::Give(std::move(sealed));
  return !err;
}

// The work on all cores, shared out as the archiver shares it: a file is cut by one
// thread (content-defined chunking runs from the start of the file), and its chunks
// are sealed by whichever threads are free, so one large file does not leave the
// others idle at the end. Chunks waiting to be sealed go before the next file.
class Work {
 public:
  explicit Work(const Corpus& c) : c_(c) {}

  void Run() {
    Bytes buf;
    buf.reserve(engine1::chunker::kMaxSize);
    std::unique_lock lk(mu_);
    for (;;) {
      if (!ready_.empty()) {
        Bytes chunk = std::move(ready_.front());
        ready_.pop_front();
        lk.unlock();
        Seal(chunk);
        lk.lock();
        continue;
      }
      if (next_ < c_.files.size()) {
        const Bytes& f = c_.files[next_++];
        ++cutting_;
        lk.unlock();
        Cut(f, buf);
        lk.lock();
        if (--cutting_ == 0) cv_.notify_all();
        continue;
      }
      if (cutting_ == 0) return;
      cv_.wait(lk);
    }
  }

  size_t Chunks() const { return chunks_; }
  bool Failed() const { return failures_ > 0; }

 private:
  void Seal(std::span<const uint8_t> chunk) {
    if (!SaveChunk(c_.key, chunk)) failures_++;
    chunks_++;
  }

  void Cut(const Bytes& f, Bytes& buf) {
    if (f.size() < engine1::chunker::kMinSize) {
      Seal(f);
      return;
    }
    lib::io::BytesReader rd(std::span<const uint8_t>(f.data(), f.size()));
    engine1::chunker::Chunker ch(rd, kPol);
    for (;;) {
      auto chunk = ch.Next(std::move(buf));
      if (!chunk) break;
      {
        std::lock_guard g(mu_);
        ready_.emplace_back(chunk->Data.begin(), chunk->Data.end());
      }
      cv_.notify_one();
      buf = std::move(chunk->Data);
    }
  }

  const Corpus& c_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Bytes> ready_;
  size_t next_ = 0;
  int cutting_ = 0;
  std::atomic<size_t> chunks_{0};
  std::atomic<int> failures_{0};
};

void RunLimit(benchmark::State& state, const Corpus& c) {
  const int threads = static_cast<int>(state.range(0));
  // The heap settings of the real backup, so that this limit is one it can reach.
  engine1::repository::LimitHeapRetention();
  size_t chunks = 0;
  for (auto _ : state) {
    Work w(c);
    {
      std::vector<std::jthread> ts;
      for (int t = 0; t < threads; ++t) ts.emplace_back([&] { w.Run(); });
    }
    if (w.Failed()) state.SkipWithError("a chunk did not seal");
    chunks = w.Chunks();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
  state.counters["chunks"] = benchmark::Counter(static_cast<double>(chunks));
}

void BM_ChunkHashCompressSeal(benchmark::State& state) { RunLimit(state, TheCorpus()); }
void BM_ChunkHashCompressSeal_LargeFiles(benchmark::State& state) { RunLimit(state, LargeFilesOnly()); }

}  // namespace

BENCHMARK(BM_ChunkHashCompressSeal)
->Apply(bench::PipelineLimitRuns);
BENCHMARK(BM_ChunkHashCompressSeal_LargeFiles)
->Apply(bench::PipelineLimitRuns);
