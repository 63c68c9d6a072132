// The FTP client against pure-ftpd on loopback, plain and with explicit TLS: whole-file
// downloads and uploads of 64 MiB beside the curl command moving the same file from the
// same server, ranged reads (4 KiB and 1 MiB) per second, and 1 to 10 parallel
// operations through a pool of 5 connections. Needs root (pure-ftpd), as the tests do.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "libquarn/ferrant/ferrant.h"
#include "tests/support/ftp_servers.h"

namespace {

using libquarn::ferrant::Client;
using libquarn::ferrant::Config;
using tests::support::PureFtpd;

constexpr size_t kBig = 64 << 20;
const char* const kBigName = "big.bin";

struct Setup {
  std::unique_ptr<PureFtpd> server;
  std::string whyNot;
  std::string content = tests::support::PatternBytes(kBig);
  std::string localFile;  // the same bytes on disk, for curl's uploads
  std::unique_ptr<Client> clients[2];  // plain, TLS
  Setup() {
    server = PureFtpd::Start(whyNot);
    if (!server) return;
    localFile = server->Home() + "/../upload-source.bin";
    std::ofstream(localFile, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    for (int tls = 0; tls < 2; tls++) {
      auto c = libquarn::ferrant::DialConfig(MakeConfig(tls != 0), {server->HostPort()});
      if (!c) std::abort();
      clients[tls] = std::move(*c);
    }
    lib::io::BytesReader src(content);
    if (clients[0]->Store(kBigName, src)) std::abort();
  }
  Config MakeConfig(bool tls) const {
    Config cfg;
    cfg.User = PureFtpd::kUser;
    cfg.Password = PureFtpd::kPassword;
    cfg.Timeout = std::chrono::seconds(30);
    cfg.ConnectionsPerHost = 5;
    if (tls) {
      cfg.TLSConfig = libquarn::ferrant::TLSConfig{};
      cfg.TLSConfig->CAFile = server->CAFile();
    }
    return cfg;
  }
  std::string Curl(bool tls) const {
    std::string c = "curl -s --fail -u " + std::string(PureFtpd::kUser) + ":" + PureFtpd::kPassword;
    if (tls) c += " --ssl-reqd --cacert '" + server->CAFile() + "'";
    return c;
  }
};

Setup& S() {
  static Setup s;
  return s;
}

bool Ready(benchmark::State& state) {
  if (!S().server) {
    state.SkipWithError(("no pure-ftpd: " + S().whyNot).c_str());
    return false;
  }
  return true;
}

// Counts what a download delivers and drops it.
class CountingSink final : public lib::io::Writer {
 public:
  lib::Result<size_t> Write(std::span<const uint8_t> p) override {
    n += p.size();
    return p.size();
  }
  size_t n = 0;
};

void BM_Retrieve64MiB(benchmark::State& state) {
  if (!Ready(state)) return;
  bool tls = state.range(0) != 0;
  for (auto _ : state) {
    CountingSink sink;
    if (auto e = S().clients[tls]->Retrieve(kBigName, sink, 0); e || sink.n != kBig) {
      state.SkipWithError(e ? e.Text().c_str() : "short download");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
  state.SetLabel(tls ? "ferrant, explicit TLS" : "ferrant, plain");
}

// Runs the curl command once per iteration: the whole of what a user would wait for.
void TimeCurl(benchmark::State& state, const std::string& cmd, bool tls) {
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("curl failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
  state.SetLabel(tls ? "curl, --ssl-reqd" : "curl, plain");
}

void BM_CurlRetrieve64MiB(benchmark::State& state) {
  if (!Ready(state)) return;
  bool tls = state.range(0) != 0;
  TimeCurl(state, S().Curl(tls) + " -o /dev/null ftp://" + S().server->HostPort() + "/" + kBigName, tls);
}

void BM_Store64MiB(benchmark::State& state) {
  if (!Ready(state)) return;
  bool tls = state.range(0) != 0;
  for (auto _ : state) {
    lib::io::BytesReader src(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(S().content.data()), kBig));
    if (auto e = S().clients[tls]->Store("up-ferrant.bin", src)) {
      state.SkipWithError(e.Text().c_str());
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
  state.SetLabel(tls ? "ferrant, explicit TLS" : "ferrant, plain");
}

void BM_CurlStore64MiB(benchmark::State& state) {
  if (!Ready(state)) return;
  bool tls = state.range(0) != 0;
  TimeCurl(state, S().Curl(tls) + " -T '" + S().localFile + "' ftp://" + S().server->HostPort() + "/up-curl.bin", tls);
}

// Ranged reads at random offsets; each ends its control connection (the server's reply
// to the cut-off transfer is never read), so the next opens and logs in a new one.
void BM_RangedRead(benchmark::State& state) {
  if (!Ready(state)) return;
  bool tls = state.range(0) != 0;
  size_t len = static_cast<size_t>(state.range(1));
  std::mt19937_64 rng(42 + static_cast<uint64_t>(state.thread_index()));
  for (auto _ : state) {
    int64_t off = static_cast<int64_t>(rng() % (kBig - len));
    tests::support::LimitedSink sink(len);
    if (auto e = S().clients[tls]->Retrieve(kBigName, sink, off); e || sink.data.size() != len) {
      state.SkipWithError(e ? e.Text().c_str() : "short read");
      return;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * len));
  state.SetLabel(tls ? "explicit TLS" : "plain");
}

// Parallel whole-file downloads of 8 MiB each (no connection is discarded), through the
// shared pool of 5 connections.
void BM_ParallelRetrieve8MiB(benchmark::State& state) {
  if (!Ready(state)) return;
  bool tls = state.range(0) != 0;
  constexpr size_t kPart = 8 << 20;
  static std::once_flag once;
  std::call_once(once, [] {
    lib::io::BytesReader src(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(S().content.data()), kPart));
    if (S().clients[0]->Store("part.bin", src)) std::abort();
  });
  for (auto _ : state) {
    CountingSink sink;
    if (auto e = S().clients[tls]->Retrieve("part.bin", sink, 0); e || sink.n != kPart) {
      state.SkipWithError(e ? e.Text().c_str() : "short download");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPart));
  state.SetLabel(tls ? "explicit TLS" : "plain");
}

BENCHMARK(BM_Retrieve64MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CurlRetrieve64MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Store64MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CurlStore64MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_RangedRead)
    ->ArgsProduct({{0, 1}, {4096, 1 << 20}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_ParallelRetrieve8MiB)
    ->Arg(0)
    ->Arg(1)
    ->ThreadRange(1, 8)
    ->Threads(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
