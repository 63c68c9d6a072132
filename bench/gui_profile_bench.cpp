// The GUI's profile records against Qt's JSON alone, on a large account: 2,000 Protected
// Items, 500 Storage Vaults and 5,000 backup rules. The records' reading and writing
// (fromJson plus toJson of the parsed object) is meant to cost at most three times
// what parsing and serialising the same text costs.
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "pellory/core/profilerecords.h"

namespace {

// The three maps have to agree: a rule names its item and vault by id, so the prefix and the
// six-digit padding must be the same where an id is made and where a rule refers to it.
QByteArray largeProfile() {
  QJsonObject vaults, items, rules;
  for (int v = 0; v < 500; ++v) {
    QJsonObject vault{{"Description", QStringLiteral("Vault %1").arg(v)},
                      {"DestinationType", 1000 + v % 9},
                      {"S3Server", "s3.example.com"},
                      {"S3BucketName", QStringLiteral("bucket-%1").arg(v)},
                      {"EncryptionKeyEncryptionMethod", 2002},
                      {"EncryptedEncryptionKey", QString(120, QChar('k'))},
                      {"CreateTime", 1700000000 + v},
                      {"DefaultRetention", QJsonObject{{"Mode", 802},
                                                       {"Ranges", QJsonArray{QJsonObject{{"Type", 900}, {"Jobs", 30}}}}}}};
    vaults.insert(QStringLiteral("VAULT-%1").arg(v, 6, 10, QChar('0')), vault);
  }
  for (int i = 0; i < 2000; ++i) {
    QJsonObject props;
    // Six properties for each item make 12,000 short strings in small nested objects, besides the
    // fixed fields.
    for (int p = 0; p < 6; ++p) props.insert(QStringLiteral("INCLUDE-%1").arg(p), QStringLiteral("/data/%1/%2").arg(i).arg(p));
    QJsonObject item{{"Engine", "engine1/file"},
                     {"Description", QStringLiteral("Item %1").arg(i)},
                     {"OwnerDevice", QString(40, QChar('d'))},
                     {"CreateTime", 1700000000 + i},
                     {"EngineProps", props},
                     {"Statistics", QJsonObject{{"LastBackupJob", QJsonObject{{"GUID", QStringLiteral("job-%1").arg(i)},
                                                                              {"Status", 5000},
                                                                              {"TotalSize", 123456789}}}}}};
    items.insert(QStringLiteral("ITEM-%1").arg(i, 6, 10, QChar('0')), item);
  }
  for (int r = 0; r < 5000; ++r) {
    // The remainders keep each reference within the ids made above: rule 4321 names ITEM-000321
    // and VAULT-000321. With 5,000 rules over 2,000 items, the first 1,000 items get three rules
    // and the others two, while each vault gets ten.
    QJsonObject rule{{"Description", QStringLiteral("Rule %1").arg(r)},
                     {"Source", QStringLiteral("ITEM-%1").arg(r % 2000, 6, 10, QChar('0'))},
                     {"Destination", QStringLiteral("VAULT-%1").arg(r % 500, 6, 10, QChar('0'))},
                     {"Schedules", QJsonArray{QJsonObject{{"FrequencyType", 8011}, {"SecondsPast", 9000}},
                                              QJsonObject{{"FrequencyType", 8013}, {"SecondsPast", 181800}}}}};
    rules.insert(QStringLiteral("RULE-%1").arg(r, 6, 10, QChar('0')), rule);
  }
  const QJsonObject root{{"Username", "bench"}, {"Destinations", vaults}, {"Sources", items}, {"BackupRules", rules}};
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The text is built at the first call and kept until the program ends, so all the benchmarks here
// work on the same bytes and their times can be compared.
const QByteArray& text() {
  static const QByteArray t = largeProfile();
  return t;
}

// The baseline: the text goes through Qt's document and back without touching the records. The
// goal of three times is measured against this time.
void BM_QtParseAndSerialise(benchmark::State& state) {
  for (auto _ : state) {
    QJsonDocument d = QJsonDocument::fromJson(text());
    benchmark::DoNotOptimize(d.toJson(QJsonDocument::Compact));
  }
  // The text is counted once for each pass, although a pass both reads and writes it.
  state.SetBytesProcessed(int64_t(state.iterations()) * text().size());
}
BENCHMARK(BM_QtParseAndSerialise)->Unit(benchmark::kMillisecond);

// Parsing happens once, before the loop, so the measured time holds just the two conversions
// between JSON object and records. Divided by the baseline's time it gives the ratio that is meant
// to stay at or under three.
void BM_RecordsFromJsonAndToJson(benchmark::State& state) {
  const QJsonObject parsed = QJsonDocument::fromJson(text()).object();
  for (auto _ : state) {
    // A new record for each pass keeps values read in an earlier pass out of this one. Creating
    // and destroying it is part of the cost.
    pellory::UserProfileConfig p;
    p.fromJson(parsed);
    benchmark::DoNotOptimize(pellory::toJson(p));
  }
}
BENCHMARK(BM_RecordsFromJsonAndToJson)->Unit(benchmark::kMillisecond);

// What a refresh and a save cost together: parse, read, write, serialise.
void BM_WholeRefreshAndSave(benchmark::State& state) {
  for (auto _ : state) {
    pellory::UserProfileConfig p;
    // Text, object, records, object, text: the steps of the two benchmarks above in one chain, so
    // the time should come near their sum.
    p.fromJson(QJsonDocument::fromJson(text()).object());
    benchmark::DoNotOptimize(QJsonDocument(pellory::toJson(p)).toJson(QJsonDocument::Compact));
  }
}
BENCHMARK(BM_WholeRefreshAndSave)->Unit(benchmark::kMillisecond);

}  // namespace
