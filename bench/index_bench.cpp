// Master-index lookups per second over one store of 1 and 10 million entries, memory
// and on-disk; memory per entry of the memory store (goal: at most 80 bytes); and the
// on-disk store's memory while it takes a million entries one transaction each.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine1/index/boltidx/boltidx.h"
#include "engine1/index/master_index.h"
#include "engine1/index/memoryidx/memoryidx.h"

namespace {

using engine1::ID;
using engine1::PackedBlob;
using namespace engine1::index;

uint64_t SplitMix(uint64_t& s) {
  uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

ID NthID(uint64_t n) {
  ID id;
  uint64_t s = n * 4 + 12345;
  for (int i = 0; i < 4; i++) {
    uint64_t v = SplitMix(s);
    std::memcpy(id.bytes.data() + 8 * i, &v, 8);
  }
  return id;
}

PackedBlob NthEntry(uint64_t n) {
  // About 1000 blobs per pack, as a repository of 1 MiB chunks in 1 GiB packs would have.
  return PackedBlob{NthID(n / 1000 + (uint64_t{1} << 40)), NthID(n), 1 << 20, (n % 1000) << 20, engine1::DataBlob};
}

// RssAnon of the process, in bytes.
int64_t AnonRss() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stoll(line.substr(8)) * 1024;
  }
  return -1;
}

struct Fixture {
  std::unique_ptr<MasterIndex> mi;
  size_t n = 0;
};

// One master index per (kind, size), built once and kept for the repetitions.
Fixture& Get(bool onDisk, size_t n) {
  static std::map<std::pair<bool, size_t>, Fixture> cache;
  auto& f = cache[{onDisk, n}];
  if (f.mi) return f;
  // Drop the other size of this kind first: only one big store is held at a time.
  for (auto& [k, v] : cache) {
    if (v.mi && k != std::make_pair(onDisk, n)) {
      v.mi->Close().Ignore();
      v.mi.reset();
    }
  }
  std::shared_ptr<IndexFactory> factory;
  if (onDisk) {
    factory = std::make_shared<boltidx::BoltIndexFactory>();
  } else {
    factory = std::make_shared<memoryidx::MemoryIndexFactory>();
  }
  f.mi = std::make_unique<MasterIndex>(factory);
  f.n = n;
  auto store = *factory->NewEmpty();
  if (onDisk) {
    auto* bolt = static_cast<boltidx::BoltIndex*>(store.get());
    std::vector<PackedBlob> batch;
    for (size_t i = 0; i < n; i++) {
      batch.push_back(NthEntry(i));
      if (batch.size() == 100000 || i + 1 == n) {
        if (bolt->StoreMany(batch)) std::abort();
        batch.clear();
      }
    }
  } else {
    for (size_t i = 0; i < n; i++) {
      if (store->Store(NthEntry(i))) std::abort();
    }
  }
  f.mi->Insert(store);
  return f;
}

void BM_Lookup(benchmark::State& state, bool onDisk) {
  const size_t n = static_cast<size_t>(state.range(0));
  Fixture& f = Get(onDisk, n);
  uint64_t s = 99;
  size_t misses = 0;
  for (auto _ : state) {
    uint64_t i = SplitMix(s) % n;
    auto r = f.mi->LookupAny(NthID(i), engine1::DataBlob);
    if (!r) misses++;
    benchmark::DoNotOptimize(r);
  }
  if (misses) state.SkipWithError("lookup missed");
  state.SetItemsProcessed(state.iterations());
}

void BM_MemoryLookup(benchmark::State& state) { BM_Lookup(state, false); }
void BM_OnDiskLookup(benchmark::State& state) { BM_Lookup(state, true); }
BENCHMARK(BM_MemoryLookup)->Arg(1'000'000)->Arg(10'000'000)->MinTime(1)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_OnDiskLookup)->Arg(1'000'000)->Arg(10'000'000)->MinTime(1)->Unit(benchmark::kNanosecond);

// Memory of the memory store per entry: its own count of what it holds, and the
// growth of the process's anonymous memory while it filled.
void BM_MemoryStoreBytesPerEntry(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  double held = 0, rss = 0;
  for (auto _ : state) {
    const int64_t before = AnonRss();
    memoryidx::Index idx(lib::clock::Real());
    for (size_t i = 0; i < n; i++) {
      if (idx.Store(NthEntry(i))) std::abort();
    }
    rss = static_cast<double>(AnonRss() - before) / static_cast<double>(n);
    held = static_cast<double>(idx.MemoryBytes()) / static_cast<double>(n);
  }
  state.counters["bytes_per_entry"] = held;
  state.counters["rss_bytes_per_entry"] = rss;
}
BENCHMARK(BM_MemoryStoreBytesPerEntry)->Arg(1'000'000)->Arg(10'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The on-disk store taking a million entries, each in its own transaction as the
// master index stores them: the process's memory stays where it was.
void BM_OnDiskStoreMillionEntriesMemory(benchmark::State& state) {
  const size_t n = 1'000'000;
  double growth = 0;
  for (auto _ : state) {
    auto idx = *boltidx::newBoltIndex();
    const int64_t before = AnonRss();
    for (size_t i = 0; i < n; i++) {
      if (idx->Store(NthEntry(i))) std::abort();
    }
    growth = static_cast<double>(AnonRss() - before);
    if (*idx->Length() != n) std::abort();
    idx->Close().Ignore();
  }
  state.counters["anon_rss_growth_bytes"] = growth;
  state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_OnDiskStoreMillionEntriesMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
