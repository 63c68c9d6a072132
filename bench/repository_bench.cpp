// Blob-save throughput of the repository object: distinct 1 MiB blobs (compressible,
// text-like) saved from 1, 4 and 8 threads into the in-memory backend, then flushed,
// with and without 20 ms of injected latency on every storage save. The baseline is
// what a save cannot avoid: zstd at level 5 plus SHA-256 of the same blobs on the same
// number of threads.
//
// Arguments: threads, then the injected latency in milliseconds.
#include <benchmark/benchmark.h>
#include <openssl/sha.h>
#include <stdlib.h>
#include <zstd.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "engine1/index/memoryidx/memoryidx.h"
#include "engine1/repository/repository.h"
#include "tests/support/memory_backend.h"

namespace {

using engine1::repository::Bytes;
using engine1::repository::Repository;

constexpr size_t kBlobSize = 1 << 20;
constexpr int kBlobsPerIteration = 48;

// Compressible content: lines of a log-like text drawn from a small set of fields, so
// that zstd at level 5 gains about three to four times, as on ordinary files.
Bytes Text(size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  static const char* fields[] = {"INFO", "WARN", "user=", "path=/home/", "size=", "ok", "retry", "vault"};
  std::string s;
  s.reserve(n + 64);
  while (s.size() < n) {
    s += fields[rng() % 8];
    s += std::to_string(rng() % 1000);
    s += (rng() % 6 == 0) ? '\n' : ' ';
  }
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

// One source blob per thread; each saved blob gets a unique counter in front, so that
// nothing deduplicates.
struct Sources {
  std::vector<Bytes> perThread;
  explicit Sources(int threads) {
    for (int t = 0; t < threads; ++t) perThread.push_back(Text(kBlobSize, 1000 + t));
  }
};

void RunThreads(int threads, const std::function<void(int t, int i)>& fn) {
  std::atomic<int> next{0};
  std::vector<std::jthread> ts;
  for (int t = 0; t < threads; ++t) {
    ts.emplace_back([&, t] {
      for (int i = next++; i < kBlobsPerIteration; i = next++) fn(t, i);
    });
  }
}

void BM_SaveBlob(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const int latencyMs = static_cast<int>(state.range(1));
  auto ctx = lib::context::Context::Background();
  Sources src(threads);
  std::atomic<uint64_t> counter{0};
  for (auto _ : state) {
    state.PauseTiming();
    auto be = std::make_shared<tests::support::MemoryBackend>();
    Repository repo(be, std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>());
    if (lib::Error err = repo.Init(ctx, "bench")) {
      state.SkipWithError(err.Text().c_str());
      return;
    }
    if (latencyMs > 0) {
      be->AddFault(tests::support::Fault{.op = tests::support::Op::Save,
                                         .nth = 0,
                                         .delay = std::chrono::milliseconds(latencyMs)});
    }
    std::vector<Bytes> work(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) work[static_cast<size_t>(t)] = src.perThread[static_cast<size_t>(t)];
    std::atomic<int> failures{0};
    state.ResumeTiming();
    RunThreads(threads, [&](int t, int) {
      Bytes& b = work[static_cast<size_t>(t)];
      uint64_t n = counter++;
      std::memcpy(b.data(), &n, sizeof n);
      if (!repo.SaveBlob_UnknownID(ctx, engine1::DataBlob, b, true)) failures++;
    });
    if (repo.Flush(ctx)) failures++;
    state.PauseTiming();
    if (failures > 0) state.SkipWithError("save failed");
    repo.Close().Ignore();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlobsPerIteration * kBlobSize);
}

void BM_ZstdSha256(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  Sources src(threads);
  std::atomic<uint64_t> counter{0};
  for (auto _ : state) {
    std::vector<Bytes> work(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) work[static_cast<size_t>(t)] = src.perThread[static_cast<size_t>(t)];
    RunThreads(threads, [&](int t, int) {
      thread_local ZSTD_CCtx* cctx = ZSTD_createCCtx();
      thread_local Bytes out(ZSTD_compressBound(kBlobSize));
      Bytes& b = work[static_cast<size_t>(t)];
      uint64_t n = counter++;
      std::memcpy(b.data(), &n, sizeof n);
      uint8_t d[SHA256_DIGEST_LENGTH];
      SHA256(b.data(), b.size(), d);
      size_t z = ZSTD_compressCCtx(cctx, out.data(), out.size(), b.data(), b.size(), 5);
      benchmark::DoNotOptimize(z);
      benchmark::DoNotOptimize(d);
    });
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlobsPerIteration * kBlobSize);
}

}  // namespace

BENCHMARK(BM_SaveBlob)
    ->ArgsProduct({{1, 4, 8}, {0, 20}})
    ->ArgNames({"threads", "latency_ms"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(BM_ZstdSha256)->Arg(1)->Arg(4)->Arg(8)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
