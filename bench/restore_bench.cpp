// The restore pipeline's own limit: what restoring a blob cannot avoid, on every core.
// Sealed blobs (sealed as the repository seals them) are opened (MAC check,
// decryption, zstd decompression), checked against their SHA-256 and their plaintext
// written to files: each small blob into a file of its own (create, write, close), the
// 1 MiB blobs one after another into larger files. The mix follows
// bench/backup_e2e.sh's tree: many small files of 100 to 8000 bytes holding about a
// fifth of the bytes, the rest in large files; half of every kind compressible.
// Reading the packs is left out: on a local vault it comes from the page cache.
//
// Argument: threads (1 and one per core).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "bench/corpus.h"
#include "engine1/crypto/crypto.h"
#include "engine1/id.h"
#include "engine1/repository/repository.h"
#include "lib/bufferpool/bufferpool.h"

namespace {

namespace crypto = engine1::crypto;
using bench::Bytes;

constexpr size_t kLargeBlob = 1 << 20;
constexpr int kSmallBlobs = 2000;  // about 8 MB
constexpr int kLargeBlobs = 32;    // 32 MiB
constexpr int kLargePerFile = 8;
// Small files spread over folders, as in a real tree (one folder would make its lock
// the limit).
constexpr int kFolders = 64;

struct Sealed {
  Bytes object;
  engine1::ID id;
  size_t plainSize = 0;
  bool large = false;
};

struct Corpus {
  crypto::Key key = crypto::NewRandomKey();
  std::vector<Sealed> blobs;
  uint64_t plainBytes = 0;
  Corpus() {
    bench::Mix(7, kLargeBlobs, kLargeBlob, kSmallBlobs, [&](Bytes plain, bool large) {
      auto obj = crypto::Encrypt(key, plain, true);
      if (!obj) std::abort();
      plainBytes += plain.size();
      blobs.push_back(Sealed{std::move(*obj), engine1::Hash(plain), plain.size(), large});
    });
  }
};

const Corpus& TheCorpus() {
  static const Corpus c;
  return c;
}

bool WriteAll(int fd, std::span<const uint8_t> b, off_t off) {
  size_t done = 0;
  while (done < b.size()) {
    ssize_t n = ::pwrite(fd, b.data() + done, b.size() - done, off + static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void BM_OpenSealedAndWrite(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  // The heap settings and buffer reuse of the real restore, so that this limit is
  // one the restore can reach.
  engine1::repository::LimitHeapRetention();
  const Corpus& c = TheCorpus();
  std::string dir = std::filesystem::temp_directory_path() / ("restore_bench." + std::to_string(::getpid()));
  for (int d = 0; d < kFolders; ++d) std::filesystem::create_directories(dir + "/d" + std::to_string(d));
  int largeFiles = (kLargeBlobs + kLargePerFile - 1) / kLargePerFile;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<int> fds;
    for (int f = 0; f < largeFiles; ++f) {
      fds.push_back(::open((dir + "/large" + std::to_string(f)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    }
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    state.ResumeTiming();
    {
      std::vector<std::jthread> ts;
      for (int t = 0; t < threads; ++t) {
        ts.emplace_back([&] {
          for (size_t i = next++; i < c.blobs.size(); i = next++) {
            const Sealed& s = c.blobs[i];
            auto plain = crypto::DecryptToBuffer(c.key, s.object);
            if (!plain || plain->size() != s.plainSize || engine1::Hash(*plain) != s.id) {
              failures++;
              continue;
            }
            if (s.large) {
              int fd = fds[i / kLargePerFile];
              if (!WriteAll(fd, *plain, static_cast<off_t>((i % kLargePerFile) * kLargeBlob))) failures++;
            } else {
              std::string name = dir + "/d" + std::to_string(i % kFolders) + "/s" + std::to_string(i);
              int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
              if (fd < 0 || !WriteAll(fd, *plain, 0)) failures++;
              if (fd >= 0) ::close(fd);
            }
            lib::bufferpool::Give(std::move(*plain));
          }
        });
      }
    }
    state.PauseTiming();
    for (int fd : fds) ::close(fd);
    if (failures > 0) state.SkipWithError("a blob did not open or write");
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
      if (e.is_regular_file(ec)) std::filesystem::remove(e.path(), ec);
    }
    state.ResumeTiming();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plainBytes));
  state.counters["files"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * (kSmallBlobs + largeFiles),
                         benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_OpenSealedAndWrite)
->Apply(bench::PipelineLimitRuns);
