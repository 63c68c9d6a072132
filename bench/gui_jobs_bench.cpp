// The job windows on large inputs, shown on the offscreen platform: a history of 5,000
// jobs (the "list-jobs" output read, sorted, filtered and painted), a job log of 100,000
// lines (read, modelled and painted in the report's log view) and one snapshot folder of
// 100,000 entries (the infoserver reply decoded and turned into tree items). Goals:
// history under 1 s, log under 2 s, folder under 2 s, peak memory under 200 MB (the
// "peak_rss_mb" counter).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "bench/gui_bench_main.h"
#include "pellory/core/commandworker.h"
#include "pellory/mainwindow/jobhistory.h"
#include "pellory/mainwindow/joblog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/vaults/snapshottree.h"

namespace {

double peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

QByteArray jobList(int n) {
  QJsonArray jobs;
  for (int i = 0; i < n; ++i) {
    jobs.append(QJsonObject{{"GUID", QStringLiteral("job-%1").arg(i)},
                            {"Username", "bench"},
                            {"Classification", 4001 + i % 10},
                            {"Status", i % 7 == 0 ? 7002 : 5000},
                            {"StartTime", 1700000000 + (i * 7919) % n * 60},
                            {"EndTime", 1700000000 + (i * 7919) % n * 60 + 300},
                            {"SourceGUID", QStringLiteral("I%1").arg(i % 20)},
                            {"DestinationGUID", QStringLiteral("V%1").arg(i % 5)},
                            {"DeviceID", "dev"},
                            {"ClientVersion", "20.2.0"},
                            {"TotalFiles", i * 3},
                            {"TotalDirectories", i},
                            {"TotalSize", double(i) * 1048576},
                            {"UploadSize", double(i) * 1024}});
  }
  return QJsonDocument(jobs).toJson(QJsonDocument::Compact);
}

void BM_HistoryOf5000Jobs(benchmark::State& state) {
  pellory::CommandOutput out;
  out.stdoutBytes = jobList(5000);
  for (auto _ : state) {
    pellory::mainwindow::LogBrowserFrame frame;
    frame.resize(1200, 700);
    frame.show();
    frame.gotJobList(out);
    QApplication::processEvents();
    frame.jobList()->viewport()->repaint();
    benchmark::DoNotOptimize(frame.historyModel()->rowCount());
  }
  state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_HistoryOf5000Jobs)->Unit(benchmark::kMillisecond)->Iterations(3);

// A job's log of 100,000 lines; with wrapping, every hundredth line is long enough to wrap.
QByteArray jobLog(bool wrapping) {
  QByteArray log;
  for (int i = 0; i < 100000; ++i) {
    const char severity = i % 50 == 0 ? 'E' : i % 10 == 0 ? 'W' : 'I';
    log += QByteArray::number(1700000000 + i) + '|' + severity + "|Backed up /home/user/documents/project-" +
           QByteArray::number(i % 977) + "/file-" + QByteArray::number(i) + ".txt (" + QByteArray::number(i * 13) +
           " bytes)" + (wrapping && i % 100 == 0 ? QByteArray(" and a long note: ").append(QByteArray(300, 'w')) : "") +
           "\n";
  }
  return log;
}

void BM_JobLogOf100000Lines(benchmark::State& state) {
  const QByteArray log = jobLog(false);
  for (auto _ : state) {
    pellory::mainwindow::QTreeViewWithRowCopy view;
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(800, 600);
    view.show();
    pellory::mainwindow::installJobLog(&view, log);
    QApplication::processEvents();
    view.viewport()->repaint();
    benchmark::DoNotOptimize(view.model()->rowCount());
    pellory::mainwindow::removeJobLog(&view, true);
  }
  state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_JobLogOf100000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One step of a column drag (Arg 0) or of a window resize (Arg 1) on a shown log of
// 100,000 lines, until the view has laid out and painted again: the CPU time it takes
// is how long the window stops answering. Goal: under 100 ms.
void BM_JobLogDragOf100000Lines(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  const QByteArray log = jobLog(true);
  pellory::mainwindow::QTreeViewWithRowCopy view;
  view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view.resize(800, 600);
  view.show();
  pellory::mainwindow::installJobLog(&view, log);
  QApplication::processEvents();
  view.viewport()->repaint();
  // Somewhere in the middle, as after reading for a while.
  view.scrollTo(view.model()->index(50000, 0), QAbstractItemView::PositionAtTop);
  QApplication::processEvents();
  int step = 0;
  double worst = 0;
  for (auto _ : state) {
    const int delta = ++step % 2 ? 40 : -40;
    const double start = cpuSeconds();
    if (window) {
      view.resize(view.width() + delta, view.height());
    } else {
      // A drag moves the section edge several times before the event loop turns.
      for (int i = 1; i <= 4; ++i) view.header()->resizeSection(0, view.columnWidth(0) + delta / 4);
    }
    QApplication::processEvents();
    view.viewport()->repaint();
    const double took = cpuSeconds() - start;
    worst = std::max(worst, took);
    state.SetIterationTime(took);
  }
  state.counters["worst_cpu_ms"] = worst * 1000;
  pellory::mainwindow::removeJobLog(&view, true);
}
BENCHMARK(BM_JobLogDragOf100000Lines)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

QByteArray replyLine(const QString& request, const QJsonValue& response) {
  return QJsonDocument(QJsonObject{{"Request", request}, {"Response", response}}).toJson(QJsonDocument::Compact).toBase64() +
         "\n";
}

void BM_SnapshotFolderOf100000Entries(benchmark::State& state) {
  // An engine that keeps its input open and answers nothing: the replies are fed here.
  QTemporaryDir dir;
  QFile engine(dir.filePath(QStringLiteral("torvik")));
  engine.open(QIODevice::WriteOnly);
  engine.write("#!/bin/sh\ncat >/dev/null\n");
  engine.close();
  engine.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir.path());

  QJsonArray entries;
  for (int i = 0; i < 100000; ++i) {
    QJsonObject e{{"name", QStringLiteral("file-%1.%2").arg(i).arg(i % 3 ? "txt" : "jpg")},
                  {"type", i % 20 == 0 ? "dir" : "file"},
                  {"size", i * 17},
                  {"mtime", 1700000000 + i}};
    if (i % 20 == 0) e["subtree"] = QStringLiteral("%1").arg(i, 64, 16, QChar('0'));
    entries.append(e);
  }
  const QByteArray listing = replyLine(QStringLiteral("T root"), entries);
  const QByteArray snapshot = replyLine(QStringLiteral("S snap"), QJsonObject{{"tree", "root"}});
  for (auto _ : state) {
    state.PauseTiming();
    pellory::vaults::SnapshotTreeWidget tree;
    tree.resize(800, 600);
    tree.show();
    tree.loadSnapshot(QStringLiteral("V"), QStringLiteral("snap"));
    tree.infoServerMessage(snapshot);
    state.ResumeTiming();
    tree.infoServerMessage(listing);
    QApplication::processEvents();
    tree.viewport()->repaint();
    benchmark::DoNotOptimize(tree.topLevelItemCount());
    state.PauseTiming();
    tree.resetTree();
    state.ResumeTiming();
  }
  QDir::setCurrent(previous);
  state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_SnapshotFolderOf100000Entries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return pellory::bench::runGuiBenchmarks(argc, argv, [] {
    pellory::ProfileManager::instance()->credentials =
        pellory::SessionCredentials{"bench", "pw", "https://127.0.0.1:1/", false, "en_US"};
  });
}
