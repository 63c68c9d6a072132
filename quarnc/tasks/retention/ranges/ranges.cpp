#include "quarnc/tasks/retention/ranges/ranges.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

#include <cctz/civil_time.h>

#include "libquarn/retentioncheck.h"
#include "libquarn/snapshotdate.h"

namespace quarnc::tasks::retention::ranges {

namespace {

using libquarn::RetentionPolicy;
using libquarn::RetentionRange;
using lib::json::Time;

constexpr int64_t kNanosPerSecond = 1'000'000'000;

// Nanoseconds from a to b; wide enough for any two times and any bound built from a
// repaired count.
__int128 NanosBetween(const Time& a, const Time& b) {
  return (static_cast<__int128>(b.Unix()) - a.Unix()) * kNanosPerSecond +
         (static_cast<int64_t>(b.Nanos()) - static_cast<int64_t>(a.Nanos()));
}

// Whether the event is at most `units` spans of `span_seconds` old (later events count).
bool AgeWithin(const Now& now, const Time& t, int64_t units, int64_t span_seconds) {
  return NanosBetween(t, now.Instant) <= static_cast<__int128>(units) * span_seconds * kNanosPerSecond;
}

// Days since 1970-01-01 of the event's date in its own offset.
int64_t LocalDayNumber(const Time& t) {
  lib::json::Civil c = t.ToCivil();
  return lib::json::DaysFromCivil(c.year, c.month, c.day);
}

// 0 Sunday .. 6 Saturday.
int WeekdayOf(int64_t day_number) {
  int64_t w = (day_number + 4) % 7;  // 1970-01-01 was a Thursday
  return static_cast<int>(w < 0 ? w + 7 : w);
}

// ISO-8601 year and week of a date: the week belongs to the year of its Thursday.
int64_t IsoWeekKey(int64_t day_number) {
  int monday_based = (WeekdayOf(day_number) + 6) % 7;
  int64_t thursday = day_number - monday_based + 3;
  int64_t y;
  unsigned m, d;
  lib::json::CivilFromDays(thursday, y, m, d);
  int64_t week = (thursday - lib::json::DaysFromCivil(y, 1, 1)) / 7 + 1;
  return y * 100 + week;
}

// Walks oldest to newest and records an event only in a bucket that has none yet.
template <typename Counts, typename KeyOf>
std::vector<std::string> FirstOfEachBucket(const Events& events, Counts counts, KeyOf key_of) {
  std::map<int64_t, const std::string*> first;
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (!counts(*it)) continue;
    first.try_emplace(key_of(*it), &it->ID);
  }
  std::vector<std::string> ids;
  ids.reserve(first.size());
  for (const auto& [key, id] : first) ids.push_back(*id);
  return ids;
}

// The instant "now" less the range's months, weeks and days, taken as one calendar step
// in the local zone; an overflowing day of month rolls into the next month.
Time AgeThreshold(const Now& now, const RetentionRange& r) {
  using namespace std::chrono;
  const auto tp = time_point<system_clock, cctz::seconds>(cctz::seconds(now.Instant.Unix()));
  const cctz::civil_second cs = cctz::convert(tp, now.Zone);
  // Counts that repair leaves unbounded below (negative ones) must not overflow; past
  // about 2^55 days the answer is the same anyway.
  constexpr __int128 kFar = __int128{1} << 55;
  const __int128 days = std::clamp<__int128>(__int128{7} * r.Weeks + r.Days, -kFar, kFar);
  const int64_t months = std::clamp<int64_t>(r.Months, -(int64_t{1} << 55), int64_t{1} << 55);
  const cctz::civil_second back(cs.year(), cs.month() - months, cs.day() - static_cast<int64_t>(days), cs.hour(),
                                cs.minute(), cs.second());
  const auto at = cctz::convert(back, now.Zone);
  return Time::FromUnix(at.time_since_epoch().count(), now.Instant.Nanos());
}

// The ranges of one policy judged over one sorted list. The bucket ranges select their
// snapshots once for the whole list, not again for every snapshot judged.
class Judge {
 public:
  Judge(const Events& events, const std::vector<RetentionRange>& ranges, const Now& now)
      : events_(events), ranges_(ranges), now_(now), kept_(ranges.size()) {}

  Result<bool> Keeps(size_t index) {
    for (size_t r = 0; r < ranges_.size(); ++r) {
      auto keep = KeepsByRange(index, r);
      if (!keep) return keep;
      if (*keep) return true;
    }
    return false;
  }

 private:
  Result<bool> KeepsByRange(size_t index, size_t r) {
    const RetentionRange& range = ranges_[r];
    const Event& ev = events_[index];
    switch (range.Type) {
      case libquarn::RetentionRangeMostRecentJobs:
        return static_cast<int64_t>(index) < range.Jobs;
      case libquarn::RetentionRangeNewerThan:
        return ev.Time.Unix() > range.Timestamp;
      case libquarn::RetentionRangeJobsSince: {
        if (!threshold_) threshold_.emplace();
        auto [it, fresh] = threshold_->try_emplace(r);
        if (fresh) it->second = AgeThreshold(now_, range);
        return it->second.Before(ev.Time);
      }
      case libquarn::RetentionRangeFirstJobForEachLastDays:
      case libquarn::RetentionRangeFirstJobForLastMonths:
      case libquarn::RetentionRangeFirstJobForLastWeeks:
        return Selected(r).contains(ev.ID);
      default:
        return Fail(lib::errors::Errorf("Malformed range type (%d)", range.Type));
    }
  }

  const std::unordered_set<std::string>& Selected(size_t r) {
    auto& slot = kept_[r];
    if (slot) return *slot;
    const RetentionRange& range = ranges_[r];
    std::vector<std::string> ids;
    if (range.Type == libquarn::RetentionRangeFirstJobForEachLastDays)
      ids = findSnapshotsMeetingFirstJobForEachLastXDays(now_, range.Days, events_);
    else if (range.Type == libquarn::RetentionRangeFirstJobForLastMonths)
      ids = findSnapshotsMeetingFirstJobForEachLastXMonths(now_, range.Months, range.MonthOffset, events_);
    else
      ids = findSnapshotsMeetingFirstJobForEachLastXWeeks(now_, range.Weeks, range.WeekOffset, events_);
    slot.emplace(std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end()));
    return *slot;
  }

  const Events& events_;
  const std::vector<RetentionRange>& ranges_;
  const Now& now_;
  std::vector<std::optional<std::unordered_set<std::string>>> kept_;
  std::optional<std::map<size_t, Time>> threshold_;
};

const RetentionPolicy* OverrideFor(const std::optional<libquarn::RetentionOverrides>& overrides,
                                   const std::string& vault_id) {
  if (!overrides) return nullptr;
  auto it = overrides->find(vault_id);
  return it == overrides->end() ? nullptr : &it->second;
}

}  // namespace

Now Now::Local() {
  return Now{Time::FromTimePoint(std::chrono::system_clock::now()), cctz::local_time_zone()};
}

void NewestFirst(Events& events) {
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return b.Time.Before(a.Time); });
}

std::vector<std::string> findSnapshotsMeetingFirstJobForEachLastXDays(const Now& now, int64_t days,
                                                                      const Events& events) {
  return FirstOfEachBucket(
      events, [&](const Event& e) { return AgeWithin(now, e.Time, days, 24 * 3600); },
      [](const Event& e) { return LocalDayNumber(e.Time); });
}

std::vector<std::string> findSnapshotsMeetingFirstJobForEachLastXWeeks(const Now& now, int64_t weeks,
                                                                       int64_t weekday, const Events& events) {
  return FirstOfEachBucket(
      events,
      [&](const Event& e) {
        return AgeWithin(now, e.Time, weeks, 168 * 3600) && WeekdayOf(LocalDayNumber(e.Time)) == weekday;
      },
      [](const Event& e) { return IsoWeekKey(LocalDayNumber(e.Time)); });
}

std::vector<std::string> findSnapshotsMeetingFirstJobForEachLastXMonths(const Now& now, int64_t months,
                                                                        int64_t day_of_month, const Events& events) {
  using namespace std::chrono;
  const auto tp = time_point<system_clock, cctz::seconds>(cctz::seconds(now.Instant.Unix()));
  const cctz::civil_second cs = cctz::convert(tp, now.Zone);
  const int64_t now_month = static_cast<int64_t>(cs.year()) * 12 + cs.month();
  auto month_of = [](const Event& e) {
    lib::json::Civil c = e.Time.ToCivil();
    return c.year * 12 + c.month;
  };
  return FirstOfEachBucket(
      events,
      [&](const Event& e) {
        return static_cast<__int128>(now_month) - month_of(e) <= months && e.Time.ToCivil().day == day_of_month;
      },
      month_of);
}

Result<std::vector<std::string>> GetRemovable(Events& events, const RetentionPolicy& policy, const Now& now) {
  std::vector<std::string> removable;
  if (policy.Mode == libquarn::RetentionModeKeepEverything) return removable;
  if (policy.Mode != libquarn::RetentionModeKeepOnlyRanges)
    return Fail(lib::errors::Errorf("Malformed retention policy mode (%d)", policy.Mode));
  // Read literally, a negative count or a weekday that does not exist keeps nothing.
  if (Error e = libquarn::CheckRetentionPolicy(policy))
    return Fail(lib::errors::Wrap(e, "The retention policy cannot be applied, and no backup job is removed"));
  // Without ranges the policy would delete every backup; no caller means that.
  if (!policy.Ranges || policy.Ranges->empty()) return removable;
  NewestFirst(events);
  // Snapshots dated ahead of now stay, and the ranges judge the rest as if they were
  // not there: counted as the newest or the first of a day, one snapshot from a clock
  // gone wrong would have every real one removed, job after job.
  const auto ahead = std::ranges::find_if(
      events, [&](const Event& e) { return !libquarn::DatedAhead(e.Time, now.Instant.Unix()); });
  const Events present(ahead, events.end());
  removable.reserve(present.size());
  Judge judge(present, *policy.Ranges, now);
  // The newest snapshot stays whatever the ranges say, so no policy empties the vault.
  for (size_t i = 1; i < present.size(); ++i) {
    auto keep = judge.Keeps(i);
    if (!keep) return Fail(lib::errors::Wrap(keep.error(), "Parsing retention policy"));
    if (!*keep) removable.push_back(present[i].ID);
  }
  return removable;
}

Result<RemovableSnapshots> FindRemovableSnapshots(const libquarn::UserProfileConfig& profile,
                                                  const std::string& vault_id,
                                                  const libquarn::Engine1SnapshotList& snapshots, const Now& now) {
  const libquarn::DestinationConfig* vault = profile.FindDestination(vault_id);
  if (!vault) return Fail(lib::errors::New("Invalid Storage Vault selected."));

  std::map<std::string, const RetentionPolicy*> overrides;
  if (profile.Sources)
    for (const auto& [id, source] : *profile.Sources)
      if (const RetentionPolicy* p = OverrideFor(source.OverrideDestinationRetention, vault_id)) overrides[id] = p;
  // A device's summary of an item is the newer word on its retention.
  if (profile.Devices)
    for (const auto& [device_id, device] : *profile.Devices)
      if (device.Sources)
        for (const auto& [id, info] : *device.Sources)
          if (const RetentionPolicy* p = OverrideFor(info.OverrideDestinationRetention, vault_id)) overrides[id] = p;

  RemovableSnapshots result;
  std::map<std::string, Events> groups;
  for (const auto& [id, snap] : snapshots) {
    auto t = Time::ParseRFC3339(snap.Time);
    // Ending the pass on it would end every pass for good.
    if (!t) {
      result.Warnings.push_back(lib::fmt::Sprintf(
          "Protected Item <%s>: snapshot %s has a time that does not read (%s): it is kept, and counts neither as "
          "the most recent nor in any range. Delete it by its ID if it is not wanted.",
          snap.SourceRef, id, t.error().Text()));
      continue;
    }
    if (libquarn::DatedAhead(*t, now.Instant.Unix()))
      result.Warnings.push_back(lib::fmt::Sprintf(
          "Protected Item <%s>: snapshot %s is dated %s, later than this computer's clock: it is kept, and counts "
          "neither as the most recent nor in any range. Delete it by its ID if it was taken while a clock was wrong.",
          snap.SourceRef, id, snap.Time));
    groups[snap.SourceRef].push_back(Event{id, *t});
  }

  for (auto& [ref, events] : groups) {
    auto o = overrides.find(ref);
    const RetentionPolicy& policy = o != overrides.end() ? *o->second : vault->DefaultRetention;
    auto removable = GetRemovable(events, policy, now);
    if (!removable) return Fail(lib::errors::Wrapf(removable.error(), "Protected Item <%s>", ref));
    if (policy.Mode == libquarn::RetentionModeKeepOnlyRanges && (!policy.Ranges || policy.Ranges->empty()))
      result.Warnings.push_back(lib::fmt::Sprintf(
          "Protected Item <%s>: the retention policy keeps only its ranges but has none; keeping every snapshot",
          ref));
    result.IDs.insert(std::make_move_iterator(removable->begin()), std::make_move_iterator(removable->end()));
  }
  return result;
}

Result<RemovableSnapshots> FindRemovableSnapshots(const libquarn::UserProfileConfig& profile,
                                                  const std::string& vault_id,
                                                  const libquarn::Engine1SnapshotList& snapshots) {
  return FindRemovableSnapshots(profile, vault_id, snapshots, Now::Local());
}

}  // namespace quarnc::tasks::retention::ranges
