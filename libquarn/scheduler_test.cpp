#include "libquarn/scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <set>

#include "lib/json/record.h"
#include "libquarn/userprofile.h"
#include "quarnc/checktimezone/checktimezone.h"

namespace libquarn {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr uint64_t k2p50 = uint64_t(1) << 50;

// UTC instants from the standard library's calendar, apart from the zone code.
int64_t Utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
  using namespace std::chrono;
  auto date = sys_days(year(y) / month(m) / day(d));
  return date.time_since_epoch().count() * 86400 + hh * 3600 + mm * 60 + ss;
}

// The zones come out of the zip that the build makes from the system's database.
const ScheduleZone& Zone(const std::string& name) {
  static bool once = (quarnc::checktimezone::UseZoneinfoZip(quarnc::checktimezone::kDefaultZoneinfo), true);
  (void)once;
  static std::map<std::string, ScheduleZone> zones;
  auto it = zones.find(name);
  if (it == zones.end()) {
    auto z = ScheduleZone::Load(name);
    EXPECT_TRUE(z) << name;
    it = zones.emplace(name, z ? *z : ScheduleZone()).first;
  }
  return it->second;
}

struct Case {
  const char* what;
  const char* zone;
  ScheduleFrequencyType type;
  uint64_t secondsPast;
  int64_t offset;
  int64_t now;
  int64_t want;
};

constexpr int64_t kDay = 86400;

TEST(Scheduler, NextRunTable) {
  const int64_t now = Utc(2024, 6, 5, 10, 14, 59);
  const Case cases[] = {
      // Daylight-saving days, computed at 00:00 local.
      {"New York spring day, 02:30 skipped", "America/New_York", FrequencyTypeDaily, 9000, 0,
       Utc(2024, 3, 10, 5, 0, 0), Utc(2024, 3, 10, 6, 30, 0)},
      {"New York autumn day, first 01:30", "America/New_York", FrequencyTypeDaily, 5400, 0,
       Utc(2024, 11, 3, 4, 0, 0), Utc(2024, 11, 3, 5, 30, 0)},
      {"New York spring day at 01:45 EST: next day keeps 01:30", "America/New_York", FrequencyTypeDaily, 9000, 0,
       Utc(2024, 3, 10, 6, 45, 0), Utc(2024, 3, 11, 5, 30, 0)},
      {"Berlin spring day, 02:30 skipped", "Europe/Berlin", FrequencyTypeDaily, 9000, 0,
       Utc(2024, 3, 30, 23, 0, 0), Utc(2024, 3, 31, 1, 30, 0)},
      {"Berlin autumn day, second 02:30", "Europe/Berlin", FrequencyTypeDaily, 9000, 0,
       Utc(2024, 10, 26, 22, 0, 0), Utc(2024, 10, 27, 1, 30, 0)},
      {"Berlin ordinary summer day", "Europe/Berlin", FrequencyTypeDaily, 9000, 0, Utc(2024, 7, 1, 0, 0, 0),
       Utc(2024, 7, 1, 0, 30, 0)},
      // SecondsPast past one cycle is not reduced.
      {"daily 25:00 at 00:30", "UTC", FrequencyTypeDaily, 90000, 0, Utc(2024, 6, 5, 0, 30, 0),
       Utc(2024, 6, 6, 1, 0, 0)},
      {"daily at its own instant moves a day", "UTC", FrequencyTypeDaily, 36000, 0, Utc(2024, 6, 5, 10, 0, 0),
       Utc(2024, 6, 6, 10, 0, 0)},
      // Hourly: whole UTC hours, whatever the zone.
      {"hourly :30 at 10:59:30", "UTC", FrequencyTypeHourly, 1800, 0, Utc(2024, 6, 5, 10, 59, 30),
       Utc(2024, 6, 5, 11, 30, 0)},
      {"hourly :30 at 10:30:00", "UTC", FrequencyTypeHourly, 1800, 0, Utc(2024, 6, 5, 10, 30, 0),
       Utc(2024, 6, 5, 11, 30, 0)},
      {"hourly :30 in Kolkata at 00:00 IST", "Asia/Kolkata", FrequencyTypeHourly, 1800, 0,
       Utc(2024, 4, 30, 18, 30, 0), Utc(2024, 4, 30, 19, 30, 0)},
      {"hourly :30 in Kolkata at 00:10 IST", "Asia/Kolkata", FrequencyTypeHourly, 1800, 0,
       Utc(2024, 4, 30, 18, 40, 0), Utc(2024, 4, 30, 19, 30, 0)},
      {"hourly 90 minutes at 10:10", "UTC", FrequencyTypeHourly, 5400, 0, Utc(2024, 6, 5, 10, 10, 0),
       Utc(2024, 6, 5, 11, 30, 0)},
      // Before 1970 the hour is still the one at or before now.
      {"hourly :15 before 1970", "UTC", FrequencyTypeHourly, 900, 0, -3000, -2700},
      // Weekly: from 00:00 of the Sunday that starts the week (2 June 2024 is a Sunday).
      {"weekly Sunday 10:00 at its instant", "UTC", FrequencyTypeWeekly, 36000, 0, Utc(2024, 6, 2, 10, 0, 0),
       Utc(2024, 6, 9, 10, 0, 0)},
      {"weekly Sunday 10:00 a second before", "UTC", FrequencyTypeWeekly, 36000, 0, Utc(2024, 6, 2, 9, 59, 59),
       Utc(2024, 6, 2, 10, 0, 0)},
      {"weekly Saturday noon, week begun in May", "UTC", FrequencyTypeWeekly, 6 * kDay + 43200, 0,
       Utc(2024, 6, 1, 8, 0, 0), Utc(2024, 6, 1, 12, 0, 0)},
      {"weekly Monday 09:00 on a Wednesday", "UTC", FrequencyTypeWeekly, kDay + 32400, 0, Utc(2024, 6, 5, 0, 0, 0),
       Utc(2024, 6, 10, 9, 0, 0)},
      {"weekly across the Berlin spring change", "Europe/Berlin", FrequencyTypeWeekly, 36000, 0,
       Utc(2024, 3, 24, 10, 0, 0), Utc(2024, 3, 31, 8, 0, 0)},
      // Monthly: from 00:00 of the 1st; missing days carry into the next month.
      {"monthly 31st in a 30-day month", "UTC", FrequencyTypeMonthly, 30 * kDay, 0, Utc(2024, 4, 10, 0, 0, 0),
       Utc(2024, 5, 1, 0, 0, 0)},
      {"monthly 31st after 31 January", "UTC", FrequencyTypeMonthly, 30 * kDay, 0, Utc(2023, 1, 31, 12, 0, 0),
       Utc(2023, 3, 3, 0, 0, 0)},
      {"monthly 31st after 31 January, leap year", "UTC", FrequencyTypeMonthly, 30 * kDay, 0,
       Utc(2024, 1, 31, 0, 0, 1), Utc(2024, 3, 2, 0, 0, 0)},
      {"monthly 15th 09:30", "UTC", FrequencyTypeMonthly, 14 * kDay + 34200, 0, Utc(2024, 6, 15, 9, 30, 0),
       Utc(2024, 7, 15, 9, 30, 0)},
      {"monthly 1st in Berlin summer", "Europe/Berlin", FrequencyTypeMonthly, 3600, 0, Utc(2024, 6, 5, 0, 0, 0),
       Utc(2024, 6, 30, 23, 0, 0)},
      // Periodic: Offset + k x SecondsPast, the first after now.
      {"periodic a second before", "UTC", FrequencyTypePeriodic, 3600, 900, now, Utc(2024, 6, 5, 10, 15, 0)},
      {"periodic at its instant", "UTC", FrequencyTypePeriodic, 3600, 900, now + 1, Utc(2024, 6, 5, 11, 15, 0)},
      {"periodic, Offset after now", "UTC", FrequencyTypePeriodic, 3600, now + 10000, now, now + 10000 - 7200},
      {"periodic, Offset a period ahead", "UTC", FrequencyTypePeriodic, 3600, now + 3600, now, now + 3600},
      {"periodic without a period", "UTC", FrequencyTypePeriodic, 0, 900, now, 0},
      // Once only.
      {"once a second ahead", "UTC", FrequencyTypeOnce, uint64_t(now + 1), 0, now, now + 1},
      {"once at now", "UTC", FrequencyTypeOnce, uint64_t(now), 0, now, 0},
      {"once past", "UTC", FrequencyTypeOnce, uint64_t(now - 5), 0, now, 0},
      {"once beyond the signed range", "UTC", FrequencyTypeOnce, ~uint64_t(0), 0, now, 0},
      // Unknown kinds.
      {"kind 0", "UTC", 0, 3600, 0, now, 0},
      {"kind 9000", "UTC", 9000, 3600, 0, now, 0},
      // What would wrap around 64 bits has no run.
      {"hourly SecondsPast at the signed maximum", "UTC", FrequencyTypeHourly, uint64_t(kMax), 0, now, 0},
      {"hourly SecondsPast beyond the signed range", "UTC", FrequencyTypeHourly, uint64_t(kMax) + 1, 0, now, 0},
      {"daily SecondsPast at the signed maximum", "Europe/Berlin", FrequencyTypeDaily, uint64_t(kMax), 0, now, 0},
      {"monthly SecondsPast beyond the signed range", "UTC", FrequencyTypeMonthly, ~uint64_t(0), 0, now, 0},
      {"periodic, now - Offset overflows", "UTC", FrequencyTypePeriodic, 3600, kMin, now, 0},
      {"periodic, next run past the end of time", "UTC", FrequencyTypePeriodic, 1000, 0, kMax - 10, 0},
      {"hourly at the end of time", "UTC", FrequencyTypeHourly, 0, 0, kMax - 10, 0},
      {"daily at the end of time", "America/New_York", FrequencyTypeDaily, 0, 0, kMax - 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetNextScheduleRuntime(c.type, c.secondsPast, c.offset, c.now, Zone(c.zone)), c.want) << c.what;
  }
}

// SecondsPast of 2^50 lands 35.7 million years ahead, where Berlin follows the rule
// of its zone file's footer (summer from the last Sunday of March 01:00 UTC to the
// last Sunday of October 01:00 UTC). The expected values were worked out by hand:
// day counts in the proleptic Gregorian calendar, then that rule.
TEST(Scheduler, SecondsPastOf2To50StaysExact) {
  const ScheduleZone& berlin = Zone("Europe/Berlin");
  const int64_t mondayNoon = Utc(2024, 1, 15, 12, 0, 0);  // 13:00 CET
  // 15 January 2024 + 2^50 s is 9 October 35680371, 18:57:04 local, summer time.
  EXPECT_EQ(GetNextScheduleRuntime(FrequencyTypeDaily, k2p50, 0, mondayNoon, berlin), 1125901612112224);
  // From Sunday 14 January.
  EXPECT_EQ(GetNextScheduleRuntime(FrequencyTypeWeekly, k2p50, 0, mondayNoon, berlin), 1125901612025824);
  // From 1 January.
  EXPECT_EQ(GetNextScheduleRuntime(FrequencyTypeMonthly, k2p50, 0, mondayNoon, berlin), 1125901610902624);
  // From 1 June: 24 February 35680372, winter time.
  EXPECT_EQ(GetNextScheduleRuntime(FrequencyTypeMonthly, k2p50, 0, Utc(2024, 6, 15, 12, 0, 0), berlin),
            1125901624039024);
  // 02:30 on the spring change day of 35680370 does not exist: 03:30 summer time,
  // 01:30 UTC. On the autumn day it comes twice: the second, 01:30 UTC.
  EXPECT_EQ(GetNextScheduleRuntime(FrequencyTypeDaily, 1125899858485800, 0, mondayNoon, berlin),
            1125901563759000);
  EXPECT_EQ(GetNextScheduleRuntime(FrequencyTypeDaily, 1125899876629800, 0, mondayNoon, berlin),
            1125901581903000);
  // In UTC the answer is plain addition.
  EXPECT_EQ(GetNextScheduleRuntime(FrequencyTypeDaily, k2p50, 0, mondayNoon, ScheduleZone()),
            Utc(2024, 1, 15) + int64_t(k2p50));
  EXPECT_EQ(GetNextScheduleRuntime(FrequencyTypeHourly, k2p50, 0, mondayNoon, berlin),
            mondayNoon + int64_t(k2p50));
}

// The calendar operations themselves, where the scheduler leans on them.
TEST(Scheduler, ZoneCalendarOperations) {
  const ScheduleZone& ny = Zone("America/New_York");
  LocalTime lt = ny.View(Utc(2024, 3, 10, 6, 45, 0));
  EXPECT_EQ(lt.Year, 2024);
  EXPECT_EQ(lt.Month, 3);
  EXPECT_EQ(lt.Day, 10);
  EXPECT_EQ(lt.Weekday, 0);
  EXPECT_EQ(lt.Hour, 1);
  EXPECT_EQ(lt.Minute, 45);
  // Day 0 of March is the last of February; day 31 of April the 1st of May.
  EXPECT_EQ(ny.Construct(2024, 3, 0, 12, 0, 0), Utc(2024, 2, 29, 17, 0, 0));
  EXPECT_EQ(ny.Construct(2024, 4, 31, 12, 0, 0), Utc(2024, 5, 1, 16, 0, 0));
  EXPECT_EQ(ny.Construct(2023, 14, 1, 0, 0, 0), Utc(2024, 2, 1, 5, 0, 0));
  // The instants of the changes themselves.
  EXPECT_EQ(ny.Construct(2024, 3, 10, 3, 0, 0), Utc(2024, 3, 10, 7, 0, 0));
  EXPECT_EQ(ny.Construct(2024, 3, 10, 1, 59, 59), Utc(2024, 3, 10, 6, 59, 59));
  EXPECT_EQ(ny.Construct(2024, 11, 3, 2, 0, 0), Utc(2024, 11, 3, 7, 0, 0));
  // One month after 31 January is 2 March in a leap year, the clock time kept.
  EXPECT_EQ(ny.AddDate(Utc(2024, 1, 31, 15, 0, 0), 1, 0), Utc(2024, 3, 2, 15, 0, 0));
  // A day after 12:00 EST on the spring change day is 12:00 EDT.
  EXPECT_EQ(ny.AddDate(Utc(2024, 3, 9, 17, 0, 0), 0, 1), Utc(2024, 3, 10, 16, 0, 0));
  EXPECT_FALSE(ny.Construct(int64_t(1) << 50, 1, 1, 0, 0, 0));
  EXPECT_FALSE(ScheduleZone::Load("No/Such_Zone"));
}

TEST(Scheduler, DueRuleSearch) {
  const int64_t now = Utc(2024, 6, 5, 12, 0, 0);  // a Wednesday
  UserProfileConfig p;
  p.Sources.emplace();
  p.BackupRules.emplace();
  auto item = [&](const std::string& id, const std::string& device) {
    SourceConfig s;
    s.OwnerDevice = device;
    (*p.Sources)[id] = s;
  };
  auto rule = [&](const std::string& id, const std::string& source, std::vector<ScheduleConfig> schedules) {
    BackupRuleConfig r;
    r.Source = source;
    r.Schedules = std::move(schedules);
    (*p.BackupRules)[id] = r;
  };
  const ScheduleZone utc;
  EXPECT_TRUE(GetNextBackupJobRuntime(p, "dev", now, utc).empty());

  item("mine", "dev");
  item("theirs", "other-dev");
  item("prefix", "dev ");  // byte for byte
  const ScheduleConfig at1300{FrequencyTypeDaily, 13 * 3600, 0};
  const ScheduleConfig at1230{FrequencyTypeDaily, 12 * 3600 + 1800, 0};
  rule("other device", "theirs", {at1230});
  rule("device with a space", "prefix", {at1230});
  rule("missing item", "gone", {at1230});
  rule("no schedules", "mine", {});
  EXPECT_TRUE(GetNextBackupJobRuntime(p, "dev", now, utc).empty());

  rule("later", "mine", {at1300, {FrequencyTypeOnce, uint64_t(now - 60), 0}});
  EXPECT_EQ(GetNextBackupJobRuntime(p, "dev", now, utc),
            (std::vector<BackupJobRuntime>{{"later", Utc(2024, 6, 5, 13, 0, 0)}}));

  rule("a", "mine", {at1300, at1230});
  rule("b", "mine", {{FrequencyTypePeriodic, 1800, 0}});
  // Wednesday 12:30 as a weekly entry coincides with the daily one.
  rule("twice", "mine", {at1230, {FrequencyTypeWeekly, 3 * kDay + 12 * 3600 + 1800, 0}});
  auto due = GetNextBackupJobRuntime(p, "dev", now, utc);
  std::multiset<std::string> ids;
  for (const auto& d : due) {
    EXPECT_EQ(d.Timestamp, Utc(2024, 6, 5, 12, 30, 0));
    ids.insert(d.BackupRule);
  }
  EXPECT_EQ(ids, (std::multiset<std::string>{"a", "b", "twice", "twice"}));

  // Passing the handled instant as the next now moves on.
  due = GetNextBackupJobRuntime(p, "dev", Utc(2024, 6, 5, 12, 30, 0), utc);
  ASSERT_FALSE(due.empty());
  EXPECT_EQ(due.front().Timestamp, Utc(2024, 6, 5, 13, 0, 0));
}

TEST(Scheduler, BackupJobRuntimeJSON) {
  BackupJobRuntime r{"rule-1", 1717588800};
  EXPECT_EQ(lib::json::Marshal(r).value(), R"({"BackupRule":"rule-1","Timestamp":1717588800})");
  BackupJobRuntime back;
  ASSERT_FALSE(lib::json::Unmarshal(R"({"Timestamp":-5,"BackupRule":"x"})", back));
  EXPECT_EQ(back, (BackupJobRuntime{"x", -5}));
  EXPECT_EQ(lib::json::Marshal(BackupJobRuntime{}).value(), R"({"BackupRule":"","Timestamp":0})");
}

}  // namespace
}  // namespace libquarn
