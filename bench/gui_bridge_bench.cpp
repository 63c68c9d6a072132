// The GUI's engine bridge reading a child that prints 200 MB, beside the same child read
// by a plain QProcess loop: the worker's collecting of standard output must cost little
// more time and no more than the output's size in memory (no quadratic copying).
// Counters: peak_rss_over_output is the rise of the process's peak resident size during
// one run, divided by the output's size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <string>

#include "pellory/core/commandworker.h"

namespace {

constexpr qint64 kOutput = 200LL * 1024 * 1024;

// The kernel's peak resident size of this process, in bytes; resettable.
long long residentPeak(const char* field = "VmHWM:") {
  std::ifstream status("/proc/self/status");
  std::string key;
  long long kb = 0;
  while (status >> key) {
    if (key == field) {
      status >> kb;
      return kb * 1024;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// An installation folder whose engine prints kOutput bytes.
struct Install {
  Install() {
    QFile f(dir.filePath(QStringLiteral("torvik")));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("#!/bin/sh\nexec head -c ") + QByteArray::number(kOutput) + " /dev/zero\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir::setCurrent(dir.path());
  }
  QTemporaryDir dir;
};

// Runs one read of the child per iteration; readOnce returns the bytes it collected.
template <typename ReadOnce>
void measure(benchmark::State& state, ReadOnce readOnce) {
  Install install;
  double peak = 0;
  qint64 got = 0;
  for (auto _ : state) {
    resetPeak();
    const long long before = residentPeak("VmRSS:");
    got = readOnce();
    peak = std::max(peak, double(residentPeak() - before));
  }
  state.counters["peak_rss_over_output"] = peak / double(kOutput);
  state.SetBytesProcessed(state.iterations() * kOutput);
  if (got != kOutput) state.SkipWithError("short output");
}

void BM_CommandWorker(benchmark::State& state) {
  measure(state, [] {
    pellory::CommandWorker worker;
    QEventLoop loop;
    qint64 got = 0;
    QObject::connect(&worker, &pellory::CommandWorker::gotCommandCompleted, &loop,
                     [&](const pellory::CommandOutput& out) {
                       got = out.stdoutBytes.size();
                       loop.quit();
                     });
    pellory::CommandInput in;
    in.args = QStringList{QStringLiteral("cmd")};
    worker.runCommand(in);
    loop.exec();
    return got;
  });
}

void BM_PlainQProcess(benchmark::State& state) {
  measure(state, [] {
    QProcess proc;
    QByteArray all;
    QEventLoop loop;
    QObject::connect(&proc, &QProcess::readyReadStandardOutput, [&] { all.append(proc.readAllStandardOutput()); });
    QObject::connect(&proc, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, [&] {
      all.append(proc.readAllStandardOutput());
      loop.quit();
    });
    proc.start(QDir::current().filePath(QStringLiteral("torvik")), {QStringLiteral("cmd")});
    proc.closeWriteChannel();
    loop.exec();
    return qint64(all.size());
  });
}

BENCHMARK(BM_CommandWorker)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainQProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  pellory::initCore();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
