// Peak memory while the memory store loads one index file of 300,000 entries from
// disk, against the store's own size for them (goal: the peak grows by at most 1.5x
// what the store holds). The file is decoded as it is read, so its text (about 110
// bytes an entry) must not show in the peak.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine1/index/indexcommon/indexcommon.h"
#include "engine1/index/memoryidx/memoryidx.h"
#include "lib/fs/fs.h"

namespace {

using engine1::ID;
using engine1::PackedBlob;
using namespace engine1::index;

ID RandomID(std::mt19937_64& rng) {
  ID id;
  for (int i = 0; i < 4; i++) {
    uint64_t v = rng();
    std::memcpy(id.bytes.data() + 8 * i, &v, 8);
  }
  return id;
}

// One line's value of /proc/self/status, in bytes.
int64_t Status(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(f, line)) {
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::stoll(line.substr(n + 1)) * 1024;
  }
  return -1;
}

// Sets the process's peak resident size back to its current size.
bool ResetPeak() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  f.flush();
  return static_cast<bool>(f);
}

// An index file of n entries, about 100 blobs a pack as a vault of small files has.
std::string WriteIndexFile(size_t n) {
  char name[] = "/tmp/index-load-bench-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) std::abort();
  ::close(fd);
  memoryidx::Index idx(lib::clock::Real());
  std::mt19937_64 s(42);
  ID pack = RandomID(s);
  for (size_t i = 0; i < n; i++) {
    if (i % 100 == 0) pack = RandomID(s);
    PackedBlob pb{pack, RandomID(s), 1000 + i % 50000, (i % 100) * 60000,
                  i % 10 == 0 ? engine1::TreeBlob : engine1::DataBlob};
    if (idx.Store(pb)) std::abort();
  }
  auto f = lib::fs::Create(name);
  if (!f) std::abort();
  if (indexcommon::EncodeIndex(idx, {}, **f)) std::abort();
  if ((*f)->Close()) std::abort();
  return name;
}

void BM_LoadIndexFilePeakMemory(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::string path = WriteIndexFile(n);
  const auto fileSize = lib::fs::Stat(path);
  double held = 0, peak = 0;
  for (auto _ : state) {
    memoryidx::MemoryIndexFactory factory;
    auto f = lib::fs::Open(path);
    if (!f) std::abort();
    // Pages freed earlier (the store that wrote the file) go back to the system, so
    // that the load's own growth shows in the resident size.
    ::malloc_trim(0);
    if (!ResetPeak()) {
      state.SkipWithError("cannot reset the peak resident size");
      break;
    }
    const int64_t before = Status("VmRSS");
    auto idx = factory.NewDecode(std::move(*f));
    const int64_t top = Status("VmHWM");
    if (!idx) {
      state.SkipWithError(idx.error().Text().c_str());
      break;
    }
    auto* mem = dynamic_cast<memoryidx::Index*>(idx->get());
    if (!mem || *mem->Length() != n) {
      state.SkipWithError("wrong entry count");
      break;
    }
    held = static_cast<double>(mem->MemoryBytes());
    peak = static_cast<double>(top - before);
  }
  ::unlink(path.c_str());
  state.counters["entries"] = static_cast<double>(n);
  state.counters["file_MB"] = fileSize ? static_cast<double>((*fileSize)->Size()) / 1e6 : 0;
  state.counters["store_MB"] = held / 1e6;
  state.counters["peak_growth_MB"] = peak / 1e6;
  state.counters["peak_over_store"] = held > 0 ? peak / held : 0;
}
BENCHMARK(BM_LoadIndexFilePeakMemory)->Arg(300'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// For contrast: the same file read whole and then decoded from its text, as index
// files were loaded before.
void BM_LoadIndexTextPeakMemory(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::string path = WriteIndexFile(n);
  double held = 0, peak = 0;
  for (auto _ : state) {
    ::malloc_trim(0);
    if (!ResetPeak()) {
      state.SkipWithError("cannot reset the peak resident size");
      break;
    }
    const int64_t before = Status("VmRSS");
    memoryidx::Index idx(lib::clock::Real());
    {
      std::ifstream in(path, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      auto sup = indexcommon::DecodeJsonIndexText(text, [&](const ID& pack, const indexcommon::BlobJSON& b) {
        return idx.Store(PackedBlob{pack, b.ID, b.Length, b.Offset, b.Type});
      });
      if (!sup) std::abort();
    }
    peak = static_cast<double>(Status("VmHWM") - before);
    held = static_cast<double>(idx.MemoryBytes());
  }
  ::unlink(path.c_str());
  state.counters["store_MB"] = held / 1e6;
  state.counters["peak_growth_MB"] = peak / 1e6;
  state.counters["peak_over_store"] = held > 0 ? peak / held : 0;
}
BENCHMARK(BM_LoadIndexTextPeakMemory)->Arg(300'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
