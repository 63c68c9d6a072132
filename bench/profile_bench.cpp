// Reading a large user profile: decode, repair and encode, against the JSON reader's
// own skip over the same bytes. The profile: 1,000 Protected Items, 200 spanned Storage
// Vaults (each spanning a local folder and a spanned pair), 1,000 rules with 6,000
// schedules in all, and an e-mail entry of 10,000 comma-separated addresses; the
// argument multiplies every count. Goals: decode + repair + encode within 3x of the
// skip; twice the profile within twice the time.
#include <benchmark/benchmark.h>

#include "lib/clock/clock.h"
#include "lib/json/reader.h"
#include "libquarn/userprofile.h"

namespace {

using namespace libquarn;

// Fills a config in memory and marshals it, so the text has the shape the library itself writes.
// Nothing in it is random: the same scale gives the same bytes. A failed marshal comes back as an
// empty string.
std::string SyntheticProfile(int scale) {
  UserProfileConfig p;
  p.Username = "bench.user";
  p.Emails.emplace();
  std::string many;
  for (int i = 0; i < 10000 * scale; i++) many += (i ? "," : "") + std::to_string(i) + "@example.com";
  p.Emails->push_back(many);
  p.Sources.emplace();
  p.Destinations.emplace();
  p.BackupRules.emplace();
  for (int v = 0; v < 200 * scale; v++) {
    DestinationConfig d;
    d.Description = "Vault " + std::to_string(v);
    d.CreateTime = 1500000000123;
    d.DestinationType = DestinationTypeSpanned;
    DestinationLocation local, pair, q;
    local.DestinationType = DestinationTypeLocal;
    local.LocalcopyPath = "/mnt/disk" + std::to_string(v);
    q.DestinationType = DestinationTypeQuarn;
    q.QuarnServer = "https://backup.example";
    q.QuarnBucket = "b" + std::to_string(v);
    // A spanned target inside a spanned vault, so that nesting is decoded too. Vault 3 holds
    // /mnt/disk3 and a pair made of bucket b3 and that same folder again.
    pair.DestinationType = DestinationTypeSpanned;
    pair.SpanTargets = std::vector<DestinationLocation>{q, local};
    d.SpanTargets = std::vector<DestinationLocation>{local, pair};
    d.DefaultRetention.Mode = RetentionModeKeepOnlyRanges;
    d.DefaultRetention.Ranges = std::vector<RetentionRange>{{900, 0, 30}, {903, 0, 0, 14}};
    (*p.Destinations)["v-" + std::to_string(v)] = d;
  }
  for (int i = 0; i < 1000 * scale; i++) {
    SourceConfig s;
    s.Engine = "engine1/file";
    s.Description = "Item " + std::to_string(i);
    s.OwnerDevice = "d-1";
    s.EngineProps = std::map<std::string, std::string>{{"INCLUDE", "/home/u" + std::to_string(i)},
                                                       {"EXCLUDE", "*.tmp\n*.bak"}};
    s.Statistics.LastBackupJob.GUID = "job-" + std::to_string(i);
    s.Statistics.LastBackupJob.TotalSize = 1000000 + i;
    std::string id = "s-" + std::to_string(i);
    (*p.Sources)[id] = s;
    BackupRuleConfig r;
    r.Description = "Rule " + std::to_string(i);
    r.Source = id;
    // The modulo keeps every rule pointing at a vault made above. At scale 1, rule 450 goes to
    // v-50, and each vault is named by five rules.
    r.Destination = "v-" + std::to_string(i % (200 * scale));
    r.Schedules.emplace();
    for (uint64_t k = 0; k < 6; k++) r.Schedules->push_back({8011 + (k % 5), 3600 * k + 60, static_cast<int64_t>(k)});
    (*p.BackupRules)["r-" + std::to_string(i)] = r;
  }
  auto text = lib::json::Marshal(p);
  return text ? *text : "";
}

// Builds the text for a scale on first use and keeps it, so the benchmarks at one scale read
// identical bytes. The returned reference stays valid when another scale is added, since std::map
// does not move its elements. An empty string counts as not built yet.
const std::string& Profile(int scale) {
  static std::map<int, std::string> cache;
  auto& s = cache[scale];
  if (s.empty()) s = SyntheticProfile(scale);
  return s;
}

void BM_ProfileDecodeRepairEncode(benchmark::State& state) {
  const std::string& text = Profile(static_cast<int>(state.range(0)));
  lib::clock::FakeClock clock;
  for (auto _ : state) {
    // A new config for each pass, so no pass decodes into fields left by the one before. Its
    // construction and destruction are part of the measured time.
    UserProfileConfig p;
    lib::Error e = p.InitFromJSON(text, clock);
    if (e) state.SkipWithError(e.Text().c_str());
    auto out = p.ToJSON();
    benchmark::DoNotOptimize(out->data());
  }
  // Counts input bytes, as BM_ReaderSkip does, so the two throughputs compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ReaderSkip(benchmark::State& state) {
  const std::string& text = Profile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A reader moves forward through its text, so each pass needs a new one. Using the offset
    // afterwards keeps the skip from being optimized away.
    lib::json::Reader r(text);
    r.Skip();
    if (!r.Ok()) state.SkipWithError("skip failed");
    benchmark::DoNotOptimize(r.Offset());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ProfileDecodeRepairEncode)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderSkip)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

