// The server storage backend against the test storage server on loopback: Save and
// Load of 4 MiB objects with 1, 4 and 10 workers, the curl command fetching the same
// objects with the same parallelism beside it, and one batched read of 32 ranges
// against 32 single reads. "conns" is the TCP connections that the run opened; it
// should equal the workers, not the requests.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "lib/httpclient/httpclient.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"
#include "libquarn/storage/quarnbackend/quarnbackend.h"
#include "tests/support/storage_server.h"
#include "tests/support/temp_dir.h"

namespace {

namespace qb = libquarn::storage::quarnbackend;
using lib::context::Context;

constexpr size_t kObject = 4 << 20;
constexpr int kPerWorker = 6;
// The highest worker count the setup has objects for: 10 workers times 6 gives obj/0 to obj/59,
// 240 MiB in all. A larger Arg on Load or CurlLoad would ask for objects that do not exist.
constexpr int kMaxWorkers = 10;

// The storage server and the objects it serves. The directory is declared before the server, so
// the server is destroyed first, while its files are still there.
struct Setup {
  tests::support::TempDir dir{"quarnbench"};
  std::unique_ptr<tests::support::StorageServer> srv;
  Setup() {
    srv = std::make_unique<tests::support::StorageServer>(
        tests::support::StorageServer::Settings{dir.Path(), "b", "k", {}});
    if (srv->Start()) std::abort();
    // The fixed seed gives every run the same object contents.
    std::mt19937_64 gen(1);
    std::string data(kObject, '\0');
    std::filesystem::create_directories(srv->BucketDir("b") + "/obj");
    for (int i = 0; i < kPerWorker * kMaxWorkers; i++) {
      for (auto& c : data) c = static_cast<char>(gen());
      // Written straight into the bucket's directory, not through the server. The file's place
      // there must match Name(i), which the benchmarks send as the object's path.
      std::ofstream(Path(i), std::ios::binary) << data;
    }
  }
  std::string Path(int i) const { return srv->BucketDir("b") + "/" + Name(i); }
  static std::string Name(int i) { return "obj/" + std::to_string(i); }
};

// Starts the server and writes the objects on the first call; later calls share them. The
// benchmarks reach it while preparing, before their first timed pass, so this cost stays out of
// the results.
Setup& S() {
  static Setup s;
  return s;
}

// Opens a backend whose semaphore is sized to the worker count. It is handed a pointer to the
// caller's client, so callers declare the client before the backend, which makes the backend go
// first on destruction.
std::shared_ptr<qb::QuarnBackend> Open(lib::httpclient::Client& c, int workers) {
  auto b = qb::Open(Context::Background(), S().srv->URL(), {{"X-Quarn-Bucket", "b"}, {"X-Quarn-BucketKey", "k"}},
                    std::make_shared<lib::throttled::Domain>(), lib::semaphore::Must(workers), false, &c);
  if (!b) std::abort();
  return *b;
}

// Wall time in seconds from before the first thread starts until the last one is joined, so the
// slowest worker decides it. The callable is shared by all threads and must keep their data apart
// by w, which is captured by value because the loop changes it.
template <typename F>
double Timed(int workers, F&& perWorker) {
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> ts;
  for (int w = 0; w < workers; w++) ts.emplace_back([&, w] { perWorker(w); });
  for (auto& t : ts) t.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Load(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  lib::httpclient::Client client;
  auto b = Open(client, workers);
  // Read after Open, so a connection made while opening is not counted. The client outlives the
  // iterations, which lets connections be reused: with 4 workers and 3 iterations there are 72
  // requests, but "conns" should stay at 4.
  const int64_t before = client.ConnectionsOpened();
  for (auto _ : state) {
    state.SetIterationTime(Timed(workers, [&](int w) {
      std::vector<uint8_t> buf(kObject);
      for (int i = 0; i < kPerWorker; i++) {
        // Worker w reads its own run of objects; worker 2 takes obj/12 to obj/17. A failed load
        // aborts, since its time would mean nothing.
        if (b->Load(Context::Background(), Setup::Name(w * kPerWorker + i), buf, 0).err) std::abort();
      }
    }));
  }
  state.SetBytesProcessed(state.iterations() * workers * kPerWorker * static_cast<int64_t>(kObject));
  state.counters["conns"] = static_cast<double>(client.ConnectionsOpened() - before);
  state.counters["requests"] = static_cast<double>(state.iterations() * workers * kPerWorker);
}

// The curl command, one process per worker fetching its objects over one connection.
void CurlLoad(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  std::vector<std::string> cmds;
  for (int w = 0; w < workers; w++) {
    std::string c = "curl -s";
    for (int i = 0; i < kPerWorker; i++) {
      // Options after --next belong to a new request, so the method, headers and output are
      // repeated for each object, while one process still fetches them all.
      if (i) c += " --next";
      // The path is appended to URL() as it stands, so that must end with a slash.
      c += " -X POST -H 'User-Agent: QuarnBackup/20.2.0' -H 'X-Quarn-Bucket: b' -H 'X-Quarn-BucketKey: k'"
           " -H 'X-Quarn-Path: " + Setup::Name(w * kPerWorker + i) + "' -H 'X-Quarn-Offset: 0'"
           " -H 'X-Quarn-Length: " + std::to_string(kObject) + "' -o /dev/null " + S().srv->URL() + "api/v1/bucket/get";
    }
    cmds.push_back(c);
  }
  // Counted at the server, since curl opens its own sockets and the client's counter cannot see
  // them. Each iteration starts new processes, so connections do not carry over between iterations
  // as they do in Load.
  const int64_t before = S().srv->ConnectionsAccepted();
  for (auto _ : state) {
    state.SetIterationTime(Timed(workers, [&](int w) {
      if (std::system(cmds[w].c_str()) != 0) std::abort();
    }));
  }
  state.SetBytesProcessed(state.iterations() * workers * kPerWorker * static_cast<int64_t>(kObject));
  state.counters["conns"] = static_cast<double>(S().srv->ConnectionsAccepted() - before);
}

void Save(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  lib::httpclient::Client client;
  auto b = Open(client, workers);
  const int64_t before = client.ConnectionsOpened();
  std::string data(kObject, 'x');
  for (auto _ : state) {
    std::vector<std::unique_ptr<lib::quantumbuffer::QuantumBuffer>> bufs;
    // One buffer per object, made anew for each iteration and outside the manually timed part.
    for (int i = 0; i < workers * kPerWorker; i++) bufs.push_back(lib::quantumbuffer::FromString(data));
    state.SetIterationTime(Timed(workers, [&](int w) {
      for (int i = 0; i < kPerWorker; i++) {
        // Gives each thread its own buffers and object names: worker 3 at i = 2 saves number 20.
        // The saved/ prefix keeps these apart from the objects that Load reads.
        int n = w * kPerWorker + i;
        if (b->Save(Context::Background(), "saved/" + std::to_string(n), *bufs[n], "tmp")) std::abort();
      }
    }));
  }
  state.SetBytesProcessed(state.iterations() * workers * kPerWorker * static_cast<int64_t>(kObject));
  state.counters["conns"] = static_cast<double>(client.ConnectionsOpened() - before);
}

// 32 ranges of 64 KiB spread over the objects: one batched read against 32 loads.
std::vector<libquarn::storage::common::LoadMultiParams> Ranges() {
  std::vector<libquarn::storage::common::LoadMultiParams> r;
  // Four ranges fall in each of the first 8 objects, 800 KiB apart. The last, i = 31, starts at
  // byte 3,174,400 of obj/7 and ends at 3,239,936, inside the 4 MiB object.
  for (int i = 0; i < 32; i++) r.push_back({Setup::Name(i % 8), 64 << 10, static_cast<uint64_t>(i) * (100 << 10)});
  return r;
}

void LoadMulti32(benchmark::State& state) {
  lib::httpclient::Client client;
  auto b = Open(client, 1);
  auto ranges = Ranges();
  for (auto _ : state) {
    auto got = b->LoadMulti(Context::Background(), ranges);
    if (!got) std::abort();
    benchmark::DoNotOptimize(got->data());
  }
  state.SetBytesProcessed(state.iterations() * 32 * (64 << 10));
}

void Load32(benchmark::State& state) {
  lib::httpclient::Client client;
  auto b = Open(client, 1);
  auto ranges = Ranges();
  // Load gets no length from the range, only this buffer, so its size must equal the length set in
  // Ranges. The byte counts of both benchmarks repeat that figure as well.
  std::vector<uint8_t> buf(64 << 10);
  for (auto _ : state) {
    for (const auto& r : ranges) {
      if (b->Load(Context::Background(), r.FilePath, buf, static_cast<int64_t>(r.Offset)).err) std::abort();
    }
  }
  state.SetBytesProcessed(state.iterations() * 32 * (64 << 10));
}

// With manual time the reported figure is what Timed returned, which leaves out preparation inside
// the loop such as Save's buffers.
BENCHMARK(Load)->Arg(1)->Arg(4)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CurlLoad)->Arg(1)->Arg(4)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(1)->Arg(4)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadMulti32)->Unit(benchmark::kMillisecond);
BENCHMARK(Load32)->Unit(benchmark::kMillisecond);

}  // namespace
