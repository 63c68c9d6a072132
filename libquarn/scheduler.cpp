#include "libquarn/scheduler.h"

#include <cctz/civil_time.h>

#include <chrono>
#include <limits>

#include "libquarn/userprofile.h"

namespace libquarn {
namespace {

using Seconds = cctz::time_point<cctz::seconds>;

constexpr int64_t kSecondsPerDay = 86400;
// 400 Gregorian years: 146097 days. Calendar dates and weekdays repeat after it.
constexpr int64_t kSecondsPer400Years = 146097 * kSecondsPerDay;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

Seconds At(int64_t t) { return Seconds(cctz::seconds(t)); }
int64_t Unix(Seconds tp) { return tp.time_since_epoch().count(); }

std::optional<int64_t> Add(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}
std::optional<int64_t> Sub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return std::nullopt;
  return r;
}

int WeekdayFromSunday(cctz::weekday wd) {
  switch (wd) {
    case cctz::weekday::sunday: return 0;
    case cctz::weekday::monday: return 1;
    case cctz::weekday::tuesday: return 2;
    case cctz::weekday::wednesday: return 3;
    case cctz::weekday::thursday: return 4;
    case cctz::weekday::friday: return 5;
    case cctz::weekday::saturday: return 6;
  }
  return 0;
}

}  // namespace

ScheduleZone::ScheduleZone() : ScheduleZone(cctz::utc_time_zone()) {}

ScheduleZone::ScheduleZone(cctz::time_zone tz) : tz_(tz) {
  // The database lists a zone's transitions 400 years past its last explicit one when
  // the zone keeps changing by a rule; the last listed transition then lies centuries
  // ahead. Two months before it, a whole cycle back, is a window of listed rule
  // transitions into which any later local time folds.
  cctz::time_zone::civil_transition last;
  if (!tz_.prev_transition(Seconds::max(), &last)) return;
  int64_t end = transitionInstant(last);
  const int64_t year2300 = (cctz::civil_second(2300, 1, 1) - cctz::civil_second(1970, 1, 1));
  if (end < year2300) return;
  fold_ = true;
  foldEnd_ = end - 61 * kSecondsPerDay;
  foldStart_ = foldEnd_ - kSecondsPer400Years;
}

std::optional<ScheduleZone> ScheduleZone::Load(const std::string& name) {
  cctz::time_zone tz;
  if (!cctz::load_time_zone(name, &tz)) return std::nullopt;
  return ScheduleZone(tz);
}

ScheduleZone ScheduleZone::LoadOrLocal(const std::string& name) {
  if (auto z = Load(name)) return *z;
  return ScheduleZone(cctz::local_time_zone());
}

int64_t ScheduleZone::transitionInstant(const cctz::time_zone::civil_transition& tr) const {
  return Unix(tz_.lookup(tr.to).trans);
}

LocalTime ScheduleZone::View(int64_t t) const {
  cctz::civil_second cs = cctz::convert(At(t), tz_);
  LocalTime lt;
  lt.Year = cs.year();
  lt.Month = cs.month();
  lt.Day = cs.day();
  lt.Weekday = WeekdayFromSunday(cctz::get_weekday(cctz::civil_day(cs)));
  lt.Hour = cs.hour();
  lt.Minute = cs.minute();
  lt.Second = cs.second();
  return lt;
}

// The offset for a local clock time given as the instant it would be in UTC: the
// offset in force at that instant, unless the time less that offset lies outside the
// offset's period, in which case the offset of the neighbouring period on that side.
int64_t ScheduleZone::offsetForLocal(int64_t local) const {
  int64_t shifted = local;
  if (fold_ && local >= foldEnd_) {
    // Whole cycles only (local - foldStart_ cannot overflow: foldStart_ is positive).
    int64_t cycles = (local - foldStart_) / kSecondsPer400Years;
    shifted = local - cycles * kSecondsPer400Years;
  }
  int64_t offset = tz_.lookup(At(shifted)).offset;
  auto utc_or = Sub(shifted, offset);
  if (!utc_or) return offset;  // the construction overflows either way
  int64_t utc = *utc_or;
  cctz::time_zone::civil_transition tr;
  // The period's start is the latest transition at or before the instant.
  if (shifted < kMax && tz_.prev_transition(At(shifted + 1), &tr)) {
    int64_t start = transitionInstant(tr);
    if (utc < start) return tz_.lookup(At(start - 1)).offset;
  }
  if (tz_.next_transition(At(shifted), &tr)) {
    int64_t end = transitionInstant(tr);
    if (utc >= end) return tz_.lookup(At(end)).offset;
  }
  return offset;
}

std::optional<int64_t> ScheduleZone::Construct(int64_t year, int64_t month, int64_t day, int64_t hour,
                                               int64_t minute, int64_t second) const {
  // Normalising carries seconds up to days and days through the 400-year cycle into
  // the year; the year of any 64-bit instant fits easily.
  constexpr int64_t kYearLimit = int64_t(1) << 40;
  if (year > kYearLimit || year < -kYearLimit) return std::nullopt;
  cctz::civil_second cs(year, month, day, hour, minute, second);
  if (cs.year() > kYearLimit || cs.year() < -kYearLimit) return std::nullopt;
  int64_t days = cctz::civil_day(cs) - cctz::civil_day(1970, 1, 1);
  int64_t local;
  if (__builtin_mul_overflow(days, kSecondsPerDay, &local)) return std::nullopt;
  auto l = Add(local, int64_t(cs.hour()) * 3600 + cs.minute() * 60 + cs.second());
  if (!l) return std::nullopt;
  return Sub(*l, offsetForLocal(*l));
}

std::optional<int64_t> ScheduleZone::AddDate(int64_t t, int64_t months, int64_t days) const {
  LocalTime lt = View(t);
  auto m = Add(lt.Month, months);
  auto d = Add(lt.Day, days);
  if (!m || !d) return std::nullopt;
  return Construct(lt.Year, *m, *d, lt.Hour, lt.Minute, lt.Second);
}

namespace {

// Steps the candidate forward until it is after now. Every candidate starts at most
// one step before now, so this loops once or twice; a step that does not move ahead
// (or leaves the 64-bit range) ends the schedule.
template <typename Step>
int64_t FirstAfter(std::optional<int64_t> candidate, int64_t now, Step step) {
  while (candidate && *candidate <= now) {
    std::optional<int64_t> next = step(*candidate);
    if (next && *next <= *candidate) return 0;
    candidate = next;
  }
  return candidate ? *candidate : 0;
}

}  // namespace

int64_t GetNextScheduleRuntime(ScheduleFrequencyType frequencyType, uint64_t secondsPast, int64_t offset,
                               int64_t now, const ScheduleZone& zone) {
  if (frequencyType == FrequencyTypeOnce) {
    int64_t at = static_cast<int64_t>(secondsPast);
    return at > now ? at : 0;
  }
  // Every other kind adds SecondsPast to a time: a value beyond the signed range
  // (never stored by a repaired profile) has no run.
  if (secondsPast > static_cast<uint64_t>(kMax)) return 0;
  const int64_t past = static_cast<int64_t>(secondsPast);
  switch (frequencyType) {
    case FrequencyTypeDaily: {
      LocalTime lt = zone.View(now);
      return FirstAfter(zone.Construct(lt.Year, lt.Month, lt.Day, 0, 0, past), now,
                        [&](int64_t c) { return zone.AddDate(c, 0, 1); });
    }
    case FrequencyTypeHourly: {
      // The whole hour at or before now, also before 1970 (where division truncates up).
      const int64_t hour = now / 3600 * 3600 - (now % 3600 < 0 ? 3600 : 0);
      return FirstAfter(Add(hour, past), now, [](int64_t c) { return Add(c, 3600); });
    }
    case FrequencyTypeWeekly: {
      LocalTime lt = zone.View(now);
      return FirstAfter(zone.Construct(lt.Year, lt.Month, lt.Day - lt.Weekday, 0, 0, past), now,
                        [&](int64_t c) { return zone.AddDate(c, 0, 7); });
    }
    case FrequencyTypeMonthly: {
      LocalTime lt = zone.View(now);
      return FirstAfter(zone.Construct(lt.Year, lt.Month, 1, 0, 0, past), now,
                        [&](int64_t c) { return zone.AddDate(c, 1, 0); });
    }
    case FrequencyTypePeriodic: {
      if (past == 0) return 0;
      auto diff = Sub(now, offset);
      if (!diff) return 0;
      // Offset + k x period with k = diff / period truncated is now - diff % period,
      // within one period of now.
      return FirstAfter(Sub(now, *diff % past), now, [&](int64_t c) { return Add(c, past); });
    }
    default:
      return 0;
  }
}

std::vector<BackupJobRuntime> GetNextBackupJobRuntime(const UserProfileConfig& profile, std::string_view deviceID,
                                                      int64_t now, const ScheduleZone& zone) {
  std::vector<BackupJobRuntime> due;
  if (!profile.BackupRules || !profile.Sources) return due;
  for (const auto& [id, rule] : *profile.BackupRules) {
    auto source = profile.Sources->find(rule.Source);
    if (source == profile.Sources->end() || source->second.OwnerDevice != deviceID) continue;
    if (!rule.Schedules) continue;
    for (const ScheduleConfig& s : *rule.Schedules) {
      int64_t t = GetNextScheduleRuntime(s.FrequencyType, s.SecondsPast, s.Offset, now, zone);
      if (t <= 0 || t <= now) continue;
      if (due.empty() || t < due.front().Timestamp) {
        due.clear();
        due.push_back({id, t});
      } else if (t == due.front().Timestamp) {
        due.push_back({id, t});
      }
    }
  }
  return due;
}

}  // namespace libquarn
