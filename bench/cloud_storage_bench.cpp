// The Azure Blob backend against the blob emulator and the B2 backend against the
// B2 double, on loopback. Azure saves of 4 MiB (one request) and 64 MiB (4 MiB
// blocks, two uploaders, one commit): "requests" is what reached the service, and
// "peak_MiB_above_data" how far the process's peak resident memory rose above what it
// held with the data in memory (the goal is at most 20). B2: a listing of 2,500 files,
// "requests" the listing calls it took (the goal: one per 1,000).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "lib/bufferpool/bufferpool.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/storage/azureblob/azureblob.h"
#include "libquarn/storage/b2/b2.h"
#include "tests/support/azurite.h"
#include "tests/support/b2_double.h"
#include "tests/support/engine_output.h"

namespace {

namespace az = libquarn::storage::azureblob;
using lib::context::Context;

// Resident and peak resident memory in KiB.
int64_t StatusKiB(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::string(key).size()));
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct AzureSetup {
  std::string why;
  std::unique_ptr<tests::support::Azurite> emu = tests::support::Azurite::Start(why);
  std::unique_ptr<tests::support::BlobProxy> proxy;
  // Through the counting proxy, and straight to the emulator (the proxy holds whole
  // requests in this process's memory, which the peak must not include).
  std::shared_ptr<az::AzureBlobBackend> b, direct;
  AzureSetup() {
    if (!emu) return;
    proxy = std::make_unique<tests::support::BlobProxy>(emu->Port());
    if (proxy->Start()) return;
    libquarn::AzureDestinationLocation l;
    l.AZBAccountName = tests::support::Azurite::kAccount;
    l.AZBAccountKey = tests::support::Azurite::kKey;
    l.AZBContainer = "bench";
    l.AZBRealm = proxy->Realm();
    auto o = az::Open(Context::Background(), l, nullptr, nullptr, false);
    if (o) b = *o;
    l.AZBRealm = emu->Realm();
    auto d = az::Open(Context::Background(), l, nullptr, nullptr, false);
    if (d) direct = *d;
  }
};

AzureSetup& Azure() {
  static AzureSetup s;
  return s;
}

void BM_AzureSave(benchmark::State& state) {
  auto& s = Azure();
  if (!s.b || !s.direct) {
    state.SkipWithError(("no blob emulator: " + s.why).c_str());
    return;
  }
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  std::string data = tests::support::RandomBytes(size, 9);
  double peak = 0, requests = 0;
  for (auto _ : state) {
    auto qb = lib::quantumbuffer::FromSpan(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    // Blocks come from the shared buffer pool: start it empty, so that what the save
    // takes from it counts.
    lib::bufferpool::Drain();
    const int64_t before = StatusKiB("VmRSS:");
    ResetPeak();
    if (lib::Error e = s.direct->Save(Context::Background(), "data/obj", *qb, "tmp")) {
      state.SkipWithError(e.Text().c_str());
      return;
    }
    peak = std::max(peak, static_cast<double>(StatusKiB("VmHWM:") - before) / 1024.0);
    state.PauseTiming();
    s.proxy->Server().ClearLog();
    if (lib::Error e = s.b->Save(Context::Background(), "data/obj", *qb, "tmp")) {
      state.SkipWithError(e.Text().c_str());
      return;
    }
    requests = static_cast<double>(s.proxy->Server().Requests().size());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  state.counters["peak_MiB_above_data"] = peak;
  state.counters["requests"] = requests;
}
BENCHMARK(BM_AzureSave)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_B2List(benchmark::State& state) {
  tests::support::B2Double srv;
  srv.AddBucket("bench-bucket");
  if (srv.Start()) {
    state.SkipWithError("double did not start");
    return;
  }
  for (int i = 0; i < 2500; i++) srv.Put("bench-bucket", "data/" + std::to_string(100000 + i), "x");
  libquarn::storage::b2::OpenSettings os;
  os.AccountID = tests::support::B2Double::kAccountID;
  os.ApplicationKey = tests::support::B2Double::kKey;
  os.Bucket = "bench-bucket";
  os.APIURL = srv.APIURL();
  auto b = libquarn::storage::b2::Open(Context::Background(), os, nullptr, nullptr, false);
  if (!b) {
    state.SkipWithError(b.error().Text().c_str());
    return;
  }
  double requests = 0;
  for (auto _ : state) {
    srv.ClearLog();
    int n = 0;
    (*b)->List(Context::Background(), "data", true, [&](const std::string&) {
      n++;
      return lib::Error();
    }).Ignore();
    requests = static_cast<double>(srv.Requests("b2api/v2/b2_list_file_names").size());
    benchmark::DoNotOptimize(n);
  }
  state.counters["requests"] = requests;
  state.counters["files"] = 2500;
}
BENCHMARK(BM_B2List)->Unit(benchmark::kMillisecond);

}  // namespace
