// The main window from the sign-in's profile reply to its first paint, on the offscreen
// platform: the reply of an account with 500 Protected Items and 50 Storage Vaults read
// into the profile manager, the window built (every list and the dashboard filled), 200
// news entries shown, and the window painted once. Meant to stay under one second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include "bench/gui_bench_main.h"
#include "pellory/core/commandworker.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/profile_state.h"

namespace {

// QJsonObject keeps its keys sorted, so the zero-padded ids come out in numeric order: VAULT-0009
// stands before VAULT-0010.
QByteArray profileReply() {
  QJsonObject vaults, items, devices;
  for (int v = 0; v < 50; ++v) {
    // The remainders vary the rows: DestinationType runs through nine values, and every fifth
    // vault, 10 of the 50, has its limit enabled. The used size, 1 << 38, is a quarter of the
    // limit.
    vaults.insert(QStringLiteral("VAULT-%1").arg(v, 4, 10, QChar('0')),
                  QJsonObject{{"Description", QStringLiteral("Vault %1").arg(v)},
                              {"DestinationType", 1000 + v % 9},
                              {"S3Server", "s3.example.com"},
                              {"RepoInitTimestamp", 1700000000},
                              {"StorageLimitEnabled", v % 5 == 0},
                              {"StorageLimitBytes", 1LL << 40},
                              {"Statistics", QJsonObject{{"ClientProvidedSize", QJsonObject{{"Size", 1LL << 38}}}}}});
  }
  for (int i = 0; i < 500; ++i) {
    // Every third item, from 0 on, has the mysql engine and every seventh the other status. The
    // two steps share no factor, so the combinations mix: item 0 and item 21 have both.
    items.insert(QStringLiteral("ITEM-%1").arg(i, 4, 10, QChar('0')),
                 QJsonObject{{"Engine", i % 3 ? "engine1/file" : "engine1/mysql"},
                             {"Description", QStringLiteral("Item %1").arg(i)},
                             {"Statistics", QJsonObject{{"LastBackupJob", QJsonObject{{"Status", i % 7 ? 5000 : 7002},
                                                                                      {"StartTime", 1700000000 + i},
                                                                                      {"TotalSize", 123456789}}}}}});
  }
  for (int d = 0; d < 10; ++d) devices.insert(QStringLiteral("DEV-%1").arg(d), QJsonObject{{"FriendlyName", QStringLiteral("PC %1").arg(d)}});
  const QJsonObject root{{"Username", "bench"},      {"Destinations", vaults},
                         {"Sources", items},         {"Devices", devices},
                         {"AllProtectedItemsQuotaEnabled", true}, {"AllProtectedItemsQuotaBytes", 1LL << 42},
                         {"MaximumDevices", 20},     {"LocalTimezone", "Etc/UTC"}};
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray newsReply() {
  QJsonObject news;
  for (int n = 0; n < 200; ++n) {
    // Entries lie one day (86400 s) apart, but the unpadded keys sort as text, n10 before n2, so
    // the reply isn't in date order. The one arg(n) fills both %1 places.
    news.insert(QStringLiteral("n%1").arg(n),
                QJsonObject{{"DateTime", 1600000000 + n * 86400},
                            {"TextContent", QStringLiteral("News entry %1 with <markup> and a link https://news.example/%1\n"
                                                           "and a second line.")
                                                .arg(n)}});
  }
  return QJsonDocument(news).toJson(QJsonDocument::Compact);
}

// Both replies are made before the loop, so building the test data isn't timed, while parsing the
// profile reply is, in each pass.
void BM_SignInReplyToFirstPaint(benchmark::State& state) {
  const QByteArray reply = profileReply();
  pellory::CommandOutput news;
  news.stdoutBytes = newsReply();
  pellory::ProfileManager* pm = pellory::ProfileManager::instance();
  for (auto _ : state) {
    pellory::UserProfileConfig p;
    p.fromJson(QJsonDocument::fromJson(reply).object());
    // The profile has to be in the manager before the window is constructed, because the window
    // fills its lists while it is being built.
    pellory::testing::serverProfile(p, pm);
    pellory::MainWindow w(nullptr);
    w.dashboard()->countNewsAsAsked();  // the news below stand in for the server's
    w.dashboard()->gotNewsUpdate(news);
    w.show();
    // show() alone leaves the painting to a later turn of the event loop, and none runs here.
    // grab() renders the window at once, which puts the first paint inside the measured time.
    const QImage painted = w.grab().toImage();
    benchmark::DoNotOptimize(painted.constBits());
    // Hiding the window is no part of the sign-in, so the clock stands still for it.
    state.PauseTiming();
    w.hide();
    state.ResumeTiming();
  }
}
// A fixed count keeps the library from choosing the number of passes itself.
BENCHMARK(BM_SignInReplyToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return pellory::bench::runGuiBenchmarks(argc, argv); }
