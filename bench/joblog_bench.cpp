// The job log: 100,000 lines logged into a job whose server answers at once, and one
// whose server takes 1 s over every batch. Only the Log calls are timed; the drain
// (WaitClose) runs outside the measurement. Goal: Log costs at most 1.5x more with the
// slow server, since it never waits for the network.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "quarnc/job/api.h"
#include "quarnc/job/jobinprogress.h"
#include "tests/support/backup_server.h"

namespace {

void BM_JobLog(benchmark::State& state) {
  const bool slow = state.range(0) != 0;
  tests::support::BackupServer srv;
  srv.AddAccount("bench01", "secret", R"({"Username":"bench01"})");
  if (srv.Start()) {
    state.SkipWithError("server did not start");
    return;
  }
  if (slow) srv.Script("api/v1/job/update-batch", tests::support::Fault::Delayed(std::chrono::seconds(1), 1000000));
  quarnc::config::CommandLineArguments args;
  args.Username = "bench01";
  args.Password = "secret";
  args.ServerURL = srv.URL();
  args.CurrentDeviceID = "dev1";
  auto id = quarnc::job::job_create(args, libquarn::JobClassification::Backup, "src", "dst");
  if (!id) {
    state.SkipWithError("no job");
    return;
  }
  // The lines go to standard output too: away from the terminal.
  std::fflush(stdout);
  const int saved = dup(1);
  const int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, 1);
  for (auto _ : state) {
    quarnc::job::JobInProgress jip(lib::context::Context::Background(), args, *id);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100000; i++) jip.LogInfo("Backing up file number " + std::to_string(i));
    auto took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    jip.WaitClose();
  }
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(devnull);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_JobLog)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
