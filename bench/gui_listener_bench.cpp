// The GUI's dispatcher listener reading the job lines of 50 running jobs: 100,000
// "DCONTROL JOBMSG" lines (engine progress lines and log texts) in chunks of random
// sizes, through the listener, the jobs' progress models and the main window's rows,
// beside cutting the same bytes into lines and doing nothing else (the baseline). Each chunk is one
// event of the GUI's event loop, so the longest chunk is the longest the loop is blocked.
// Counters: ratio = listener time / splitting time (each line a QByteArray of its own);
// ratio_in_place = the same against cutting without copying the lines; max_chunk_ms = the
// longest turn of the event loop.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <random>

#include "bench/gui_bench_main.h"
#include "pellory/core/commandworker.h"
#include "pellory/core/linebuffer.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/quarnqt.h"

namespace {

constexpr int kJobs = 50;
constexpr int kMessages = 100000;

QByteArray jobRef(int i) {
  return QByteArray("00000000-0000-4000-8000-") + QByteArray::number(100000000000LL + i);
}

// The jobs' start, before the measured lines: their rows belong to the main window.
QByteArray jobStarts() {
  QByteArray s;
  for (int j = 0; j < kJobs; ++j) s += "DCONTROL JOBSTART " + jobRef(j) + " S" + QByteArray::number(j) + "\n";
  for (int j = 0; j < kJobs; ++j) s += "DCONTROL JOBMSG " + jobRef(j) + " CONTROL RANGE 5 100\n";
  return s;
}

QByteArray makeStream() {
  QByteArray s;
  for (int i = 0; i < kMessages; ++i) {
    const int j = i % kJobs;
    const qint64 step = i / kJobs;
    s += "DCONTROL JOBMSG " + jobRef(j) + ' ';
    if (i % 5 == 4) {
      s += "Backing up /home/user/documents/report-" + QByteArray::number(step) + ".odt\n";
    } else {
      s += "CONTROL PROGRESS " + QByteArray::number(step) + "|" + QByteArray::number(step % 100) + "%|12.5 MB|" +
           QByteArray::number(step * 65536) + "|" + QByteArray::number(2000LL * 65536) + "|" + QByteArray::number(step) +
           "|2000|0|" + QByteArray::number(step * 30000) + "|" + QByteArray::number(step * 100) + "|00:0" +
           QByteArray::number(step % 10) + ":12\n";
    }
  }
  return s;
}

QList<QByteArray> randomChunks(const QByteArray& stream) {
  std::mt19937 rng(49);
  std::uniform_int_distribution<int> size(1, 16384);
  QList<QByteArray> chunks;
  for (qsizetype at = 0; at < stream.size();) {
    const qsizetype n = std::min<qsizetype>(size(rng), stream.size() - at);
    chunks.append(stream.mid(at, n));
    at += n;
  }
  return chunks;
}

pellory::QuarnQT::Hooks quietHooks() {
  pellory::QuarnQT::Hooks h;
  h.endProcess = [](int) {};
  h.startDetached = [](const QString&) { return QString(); };
  h.errorBox = [](const QString&, const QString&, QWidget*) {};
  h.readStdinLine = [] { return std::nullopt; };
  return h;
}

void BM_ListenerBesideSplitting(benchmark::State& state) {
  const QList<QByteArray> chunks = randomChunks(makeStream());
  double listenerMs = 0, splitMs = 0, inPlaceMs = 0, maxChunkMs = 0;
  qint64 lines = 0;
  for (auto _ : state) {
    pellory::QuarnQT app({"pellory"}, quietHooks());
    app.ensureMainWindow();
    app.onDispatcherStdout(jobStarts());
    QCoreApplication::processEvents();
    QElapsedTimer total;
    total.start();
    // Every chunk is one turn of the event loop, which also runs the timers that fell due.
    for (const QByteArray& c : chunks) {
      QElapsedTimer one;
      one.start();
      app.onDispatcherStdout(c);
      QCoreApplication::processEvents();
      maxChunkMs = std::max(maxChunkMs, one.nsecsElapsed() / 1e6);
    }
    QElapsedTimer last;
    last.start();
    app.flushJobOutput();
    maxChunkMs = std::max(maxChunkMs, last.nsecsElapsed() / 1e6);
    listenerMs += total.nsecsElapsed() / 1e6;
    if (app.jobs().relayedRefs().size() != kJobs || app.jobs().list().size() != kJobs) state.SkipWithError("jobs were lost");
    if (app.jobs().list().first()->statusText != QStringLiteral("Working...")) state.SkipWithError("lines were lost");

    QElapsedTimer split;
    split.start();
    pellory::LineBuffer buffer;
    for (const QByteArray& c : chunks) buffer.feed(c, [&](const QByteArray& l) { lines += l.size() > 0; });
    splitMs += split.nsecsElapsed() / 1e6;
    // The same cut without a copy of each line: what the listener itself does.
    QElapsedTimer inPlace;
    inPlace.start();
    pellory::LineBuffer buffer2;
    for (const QByteArray& c : chunks) buffer2.feedInPlace(c, [&](const QByteArray& l) { lines += l.size() > 0; });
    inPlaceMs += inPlace.nsecsElapsed() / 1e6;
    benchmark::DoNotOptimize(lines);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["listener_ms"] = listenerMs / n;
  state.counters["split_ms"] = splitMs / n;
  state.counters["split_in_place_ms"] = inPlaceMs / n;
  state.counters["ratio"] = listenerMs / splitMs;
  state.counters["ratio_in_place"] = listenerMs / inPlaceMs;
  state.counters["max_chunk_ms"] = maxChunkMs;
  state.counters["chunks"] = static_cast<double>(chunks.size());
}

BENCHMARK(BM_ListenerBesideSplitting)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return pellory::bench::runGuiBenchmarks(argc, argv); }
