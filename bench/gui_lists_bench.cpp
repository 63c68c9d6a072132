// The main window's list rebuild and the GUI's next-run computation, on the offscreen
// platform under a zone with clock changes (Europe/Berlin). The rebuild runs on a
// profile of 2,000 Protected Items (each with a backup rule of three schedules), 200
// Storage Vaults, 100 devices and 20 running-job rows, and is meant to stay under
// 200 ms; next runs of 10,000 schedules of every kind under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>

#include <cstdlib>
#include <ctime>

#include "bench/gui_bench_main.h"
#include "pellory/core/commandworker.h"
#include "pellory/editors/scheduletexts.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/profile_state.h"

namespace {

using pellory::ScheduleConfig;

ScheduleConfig schedule(int n) {
  ScheduleConfig s;
  s.FrequencyType = pellory::kScheduleOnce + n % 6;
  switch (s.FrequencyType) {
    case pellory::kScheduleOnce: s.SecondsPast = 1900000000 + n; break;
    case pellory::kScheduleDaily: s.SecondsPast = (n * 60) % 86400; break;
    case pellory::kScheduleHourly: s.SecondsPast = (n % 60) * 60; break;
    case pellory::kScheduleWeekly: s.SecondsPast = (n * 97) % (7 * 86400); break;
    case pellory::kScheduleMonthly: s.SecondsPast = (n % 31) * 86400 + 9 * 3600; break;
    default: s.SecondsPast = 600 + n % 5000, s.Offset = n; break;
  }
  return s;
}

pellory::UserProfileConfig bigProfile() {
  pellory::UserProfileConfig p;
  p.Username = "bench";
  p.LanguageCode = "en_US";
  for (int i = 0; i < 2000; ++i) {
    const QString id = QStringLiteral("ITEM-%1").arg(i, 4, 10, QChar('0'));
    pellory::SourceConfig s;
    s.Description = QStringLiteral("Item %1").arg((i * 7919) % 2000);
    s.Engine = i % 3 ? "engine1/file" : "engine1/mysql";
    s.Statistics.LastBackupJob.Status = i % 7 ? 5000 : 7002;
    s.Statistics.LastBackupJob.StartTime = i % 11 ? 1700000000 + i : 0;
    s.Statistics.LastBackupJob.TotalSize = 123456789;
    p.Sources.insert(id, s);
    pellory::BackupRuleConfig r;
    r.Source = id;
    r.Destination = QStringLiteral("VAULT-%1").arg(i % 200);
    if (i % 5) r.Schedules = {schedule(i), schedule(i + 1), schedule(i + 2)};
    p.BackupRules.insert(QStringLiteral("RULE-%1").arg(i, 4, 10, QChar('0')), r);
  }
  for (int v = 0; v < 200; ++v) {
    pellory::DestinationConfig d;
    d.Description = QStringLiteral("Vault %1").arg(v);
    d.RepoInitTimestamp = v % 4 ? 1700000000 : 0;
    d.StorageLimitEnabled = v % 5 == 0;
    d.StorageLimitBytes = 1LL << 40;
    d.Statistics.ClientProvidedSize.Size = 1LL << 38;
    p.Destinations.insert(QStringLiteral("VAULT-%1").arg(v), d);
  }
  for (int d = 0; d < 100; ++d) {
    pellory::DeviceConfig dev;
    dev.FriendlyName = QStringLiteral("PC %1").arg(d);
    for (int s = 0; s < 5; ++s) dev.Sources[QStringLiteral("X%1").arg(s)].Size = 1LL << 30;
    p.Devices.insert(QStringLiteral("DEV-%1").arg(d), dev);
  }
  p.AllProtectedItemsQuotaEnabled = true;
  p.AllProtectedItemsQuotaBytes = 1LL << 42;
  p.MaximumDevices = 200;
  return p;
}

// Arg 0: the profile as it was (a save of an edit elsewhere); 1: every item's last job
// changed (every second line new); 2: one item added and one removed each time.
void BM_ListRebuild(benchmark::State& state) {
  pellory::testing::serverProfile(bigProfile());
  int round = 0;
  pellory::MainWindow w(nullptr);
  w.dashboard()->countNewsAsAsked();
  w.resize(1000, 700);
  w.show();
  // Twenty running jobs: under items, under vaults and under the account list.
  for (int j = 0; j < 20; ++j) {
    const QString item = j % 3 == 2 ? QString() : QStringLiteral("ITEM-%1").arg(j * 97, 4, 10, QChar('0'));
    w.jobs().add(item, QStringLiteral("VAULT-%1").arg(j), false);
  }
  const QTreeWidget* sources = w.findChild<QTreeWidget*>("sourcesTree");
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    if (state.range(0) == 1) {
      pellory::testing::changeServerProfile([](pellory::UserProfileConfig& p) {
        for (pellory::SourceConfig& s : p.Sources) s.Statistics.LastBackupJob.StartTime += 86400 * 40;
      });
    } else if (state.range(0) == 2) {
      pellory::SourceConfig s;
      s.Description = QStringLiteral("Added %1").arg(round);
      pellory::testing::changeServerProfile([&](pellory::UserProfileConfig& p) {
        p.Sources.insert(QStringLiteral("ADDED-%1").arg(round), s);
        p.Sources.remove(QStringLiteral("ITEM-%1").arg(round * 13, 4, 10, QChar('0')));
      });
    }
    state.ResumeTiming();
    w.gotSaveCalled();
    benchmark::DoNotOptimize(sources->topLevelItemCount());
  }
  state.counters["rows"] = sources->topLevelItemCount() +
                           w.findChild<QTreeWidget*>("destinationTree")->topLevelItemCount() +
                           w.findChild<QTreeWidget*>("devicesTree")->topLevelItemCount();
}
BENCHMARK(BM_ListRebuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first fill, when the window is built after the sign-in.
void BM_FirstFill(benchmark::State& state) {
  pellory::testing::serverProfile(bigProfile());
  for (auto _ : state) {
    pellory::MainWindow w(nullptr);
    benchmark::DoNotOptimize(w.findChild<QTreeWidget*>("sourcesTree")->topLevelItemCount());
  }
}
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NextScheduleTrigger10k(benchmark::State& state) {
  QList<ScheduleConfig> all;
  for (int n = 0; n < 10000; ++n) all.append(schedule(n));
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  for (auto _ : state) {
    qint64 sum = 0;
    for (const ScheduleConfig& s : all) sum += pellory::nextScheduleTrigger(s, now);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_NextScheduleTrigger10k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  return pellory::bench::runGuiBenchmarks(argc, argv);
}
