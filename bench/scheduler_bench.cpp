// The due-rule search over 10,000 rules in Europe/Berlin, one schedule each of every
// kind in turn, with SecondsPast from 3600 to 2^50 (the argument). Goals: under 5 µs
// per schedule, and as fast for 2^50 as for 3600.
#include <benchmark/benchmark.h>

#include "libquarn/scheduler.h"
#include "libquarn/userprofile.h"
#include "quarnc/checktimezone/checktimezone.h"

namespace {

using namespace libquarn;

constexpr int kRules = 10000;

UserProfileConfig Rules(uint64_t secondsPast) {
  UserProfileConfig p;
  p.Sources.emplace();
  p.BackupRules.emplace();
  SourceConfig s;
  s.OwnerDevice = "dev";
  (*p.Sources)["item"] = s;
  const ScheduleFrequencyType kinds[] = {FrequencyTypeDaily, FrequencyTypeWeekly, FrequencyTypeMonthly,
                                         FrequencyTypeHourly, FrequencyTypePeriodic};
  for (int i = 0; i < kRules; i++) {
    BackupRuleConfig r;
    r.Source = "item";
    r.Schedules = std::vector<ScheduleConfig>{{kinds[i % 5], secondsPast + uint64_t(i), int64_t(i)}};
    (*p.BackupRules)["rule-" + std::to_string(i)] = r;
  }
  return p;
}

void BM_DueRules(benchmark::State& state) {
  quarnc::checktimezone::UseZoneinfoZip(quarnc::checktimezone::kDefaultZoneinfo);
  auto zone = ScheduleZone::Load("Europe/Berlin");
  if (!zone) {
    state.SkipWithError("Europe/Berlin does not load (run from the build folder)");
    return;
  }
  UserProfileConfig p = Rules(uint64_t(state.range(0)));
  int64_t now = 1711839600;  // 2024-03-30 23:00 UTC, the night of the spring change
  for (auto _ : state) {
    auto due = GetNextBackupJobRuntime(p, "dev", now, *zone);
    benchmark::DoNotOptimize(due);
  }
  state.SetItemsProcessed(state.iterations() * kRules);
  state.counters["ns_per_schedule"] =
      benchmark::Counter(double(kRules) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DueRules)->Arg(3600)->Arg(86400 * 20)->Arg(int64_t(1) << 40)->Arg(int64_t(1) << 50)
    ->Unit(benchmark::kMillisecond);

}  // namespace
