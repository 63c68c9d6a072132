// The restore wizard's listings at size, on the offscreen platform: a vault's snapshot
// list of 5,000 snapshots across 50 Protected Items read, grouped and painted (meant to
// stay under one second), and a search result of 100,000 hits read, filtered by size
// and listed (meant to stay under two seconds).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "bench/gui_bench_main.h"
#include "pellory/core/commandworker.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/profile_state.h"
#include "pellory/vaults/restorewizard.h"
#include "pellory/vaults/searchresult.h"

namespace {

// The wizard's own listing goes to an engine that answers nothing: the benchmark hands
// the wizard the output itself.
struct QuietEngine {
  // Puts an executable script into a temporary folder and makes that folder the working directory,
  // which holds for the whole process. An instance must therefore exist before the wizard is built
  // and outlive it, as the declaration order in the benchmarks ensures.
  QuietEngine() {
    QFile f(dir.filePath(QStringLiteral("torvik")));
    f.open(QIODevice::WriteOnly);
    // With exec the sleep takes the shell's place, so ending the started process ends the sleep
    // too and leaves no child behind.
    f.write("#!/bin/sh\nexec sleep 60\n");
    // Closing writes out the buffered text; Linux also refuses to execute a file that is still
    // open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
  }
  // The destructor's body runs before the members are destroyed, so the process has left the
  // folder by the time QTemporaryDir removes it.
  ~QuietEngine() { QDir::setCurrent(previous); }
  QTemporaryDir dir;
  QString previous;
};

// The ids ITEM-0 to ITEM-49 are unpadded and must match the "comment" values in snapshotList().
// The vault id must be the one given to the wizard.
void useProfile() {
  pellory::UserProfileConfig p;
  for (int i = 0; i < 50; ++i) p.Sources[QStringLiteral("ITEM-%1").arg(i)].Description = QStringLiteral("Item %1").arg(i);
  p.Destinations["V1"].Description = "Vault";
  p.Destinations["V1"].RepoInitTimestamp = 1700000000;
  pellory::testing::serverProfile(p);
}

QByteArray snapshotList(int count) {
  QJsonObject list;
  for (int s = 0; s < count; ++s) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1700000000 + qint64(s) * 3607);
    // The unsigned product wraps at 32 bits and scatters the ids: snapshot 1 begins with 9e3779b1,
    // snapshot 2 with 3c6ef362. As the object sorts by key, the listing isn't in time order. The
    // appended number keeps each id tied to its snapshot.
    list.insert(QStringLiteral("%1").arg(s * 2654435761u, 8, 16, QChar('0')) + QStringLiteral("%1").arg(s),
                QJsonObject{{"time", t.toString("yyyy-MM-ddThh:mm:ss") + ".123456+01:00"},
                            {"tree", "tree"},
                            {"paths", QJsonArray{"C:/Users/someone/Documents"}},
                            {"comment", QStringLiteral("ITEM-%1").arg(s % 50)},
                            {"hostname", "host"},
                            {"username", "someone"}});
  }
  return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void BM_SnapshotListOf5000(benchmark::State& state) {
  QuietEngine engine;
  useProfile();
  const QByteArray listing = snapshotList(5000);
  pellory::vaults::RestoreWizard w(nullptr, "V1");
  w.show();
  w.next();
  for (auto _ : state) {
    w.gotSnapshotListOutput(pellory::CommandOutput{0, listing, {}});
    const QImage painted = w.grab().toImage();
    benchmark::DoNotOptimize(painted.constBits());
  }
  state.counters["groups"] = w.findChild<QTreeWidget*>("snapshotPicker")->topLevelItemCount();
}
BENCHMARK(BM_SnapshotListOf5000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Deals the hits out in turn: with 20 snapshots, snapshot 3 gets hits 3, 23, 43 and so on, 5,000
// of 100,000. The size is computed in int, so h * 7919 must stay below 2^31, which holds for h up
// to 271,181.
QByteArray searchResult(int hits, int snapshots) {
  QJsonObject out;
  for (int s = 0; s < snapshots; ++s) {
    QJsonArray list;
    for (int h = s; h < hits; h += snapshots) {
      list.append(QJsonObject{{"path", QStringLiteral("Documents/folder %1/report %2.txt").arg(h % 97).arg(h)},
                              {"name", QStringLiteral("report %1.txt").arg(h)},
                              {"type", h % 10 ? "file" : "dir"},
                              {"mtime", "2024-05-01 10:00:00.000 +0100"},
                              {"size", (h * 7919) % 100000}});
    }
    out.insert(QStringLiteral("%1").arg(s), list);
  }
  return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

void BM_SearchResultOf100000(benchmark::State& state) {
  QuietEngine engine;
  useProfile();
  const QByteArray listing = snapshotList(20);
  const QByteArray hits = searchResult(100000, 20);
  pellory::vaults::RestoreWizard w(nullptr, "V1");
  w.show();
  w.next();
  w.gotSnapshotListOutput(pellory::CommandOutput{0, listing, {}});
  for (auto _ : state) {
    // Each pass gets a new dialog, so no rows of an earlier search are left in it. Building and
    // showing it isn't timed.
    state.PauseTiming();
    auto d = std::make_unique<pellory::vaults::SearchResult>(&w);
    pellory::vaults::HitFilter bounds;
    bounds.active = true;
    bounds.kind = 0;
    // The sizes of the 100,000 hits take each value from 0 to 99,999 once, so exactly 1,000 of
    // them lie below this bound.
    bounds.minSize = 1000;
    bounds.maxSize = -1;
    d->setHitFilter(bounds);
    d->show();
    state.ResumeTiming();
    d->gotSearchOutput(pellory::CommandOutput{0, hits, {}});
    const QImage painted = d->grab().toImage();
    benchmark::DoNotOptimize(painted.constBits());
    state.PauseTiming();
    int listed = 0;
    // From here to the end of the pass the name means the tree, no longer the search output. Hits
    // are counted as children of the top-level rows.
    const QTreeWidget* hits = d->findChild<QTreeWidget*>("searchTreeWidget");
    for (int i = 0; i < hits->topLevelItemCount(); ++i) listed += hits->topLevelItem(i)->childCount();
    state.counters["listed"] = listed;
    // Deleting the dialog with its many rows happens while the clock is paused, and before its
    // parent, the wizard, goes.
    d.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SearchResultOf100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return pellory::bench::runGuiBenchmarks(argc, argv); }
