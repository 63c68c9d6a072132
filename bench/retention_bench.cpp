// Judging one Protected Item's snapshots against ranges 903 (first of each day, 30
// days), 905 (day 1 of each month, 24 months) and 906 (Sundays, 52 weeks), with 10,000
// and 20,000 snapshots made hourly (the argument). Goal: doubling the count costs at
// most 2.5 times as much, since each range picks its snapshots once per item.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <string>

#include "quarnc/tasks/retention/ranges/ranges.h"

namespace {

using namespace quarnc::tasks::retention::ranges;
using libquarn::RetentionRange;

// Without this the allocator hands the freed result back to the kernel after every
// round and faults it in again, which swamps the figures with page-fault noise.
[[maybe_unused]] const bool kSteadyHeap = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest it accepts
  return true;
}();

constexpr int64_t kNow = 1780272000;  // 2026-06-01T00:00:00Z
constexpr int32_t kOffset = 2 * 3600;

libquarn::Engine1SnapshotList Snapshots(int64_t count) {
  libquarn::Engine1SnapshotList list;
  for (int64_t i = 0; i < count; i++) {
    char id[65];
    std::snprintf(id, sizeof id, "%064llx", static_cast<unsigned long long>(i * 2654435761u));
    auto& s = list[id];
    s.Time = lib::json::Time::FromUnix(kNow - i * 3600 - 17, 0, kOffset).FormatRFC3339Nano().value();
    s.SourceRef = "item";
  }
  return list;
}

void BM_FindRemovableSnapshots(benchmark::State& state, RetentionRange range) {
  libquarn::UserProfileConfig p;
  p.Destinations.emplace();
  (*p.Destinations)["vault"].DefaultRetention =
      libquarn::RetentionPolicy{libquarn::RetentionModeKeepOnlyRanges, std::vector<RetentionRange>{range}};
  const auto list = Snapshots(state.range(0));
  const Now now{lib::json::Time::FromUnix(kNow), cctz::fixed_time_zone(cctz::seconds(kOffset))};
  size_t removable = 0;
  for (auto _ : state) {
    auto r = FindRemovableSnapshots(p, "vault", list, now);
    if (!r) {
      state.SkipWithError(r.error().Text().c_str());
      return;
    }
    removable = r->IDs.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["removable"] = static_cast<double>(removable);
  state.SetComplexityN(state.range(0));
}

BENCHMARK_CAPTURE(BM_FindRemovableSnapshots, days903, RetentionRange{.Type = 903, .Days = 30})
    ->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindRemovableSnapshots, months905, RetentionRange{.Type = 905, .Months = 24, .MonthOffset = 1})
    ->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindRemovableSnapshots, weeks906, RetentionRange{.Type = 906, .Weeks = 52, .WeekOffset = 0})
    ->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
