// Schedule rows, their texts and next runs in a zone with clock changes (Berlin: +1,
// +2 from 29 March 2026 01:00 UTC to 25 October 2026 01:00 UTC) and one whose offset is
// not whole hours (Kolkata, +05:30). Expected instants come from UTC fields and the
// zones' known offsets, not from the toolkit's conversion.
#include "pellory/editors/scheduletexts.h"
#include "pellory/core/format.h"

#include <gtest/gtest.h>

#include <cctz/time_zone.h>

#include "libquarn/scheduler.h"

#include "pellory/editors/editortesting.h"

namespace pellory {
namespace {

using pellory::testing::LocalZone;
using pellory::testing::utc;

constexpr qint64 kHour = 3600, kDay = 86400;

ScheduleConfig sched(qint64 type, qint64 past, qint64 offset = 0) {
  ScheduleConfig s;
  s.FrequencyType = type;
  s.SecondsPast = past;
  s.Offset = offset;
  return s;
}

EditableSchedule weekly(qint64 timeOfDay, std::initializer_list<int> days) {
  EditableSchedule r{kScheduleWeekly, timeOfDay, 0, {}};
  for (int d : days) r.Weekdays[d] = true;
  return r;
}

TEST(ScheduleNextRun, CalendarKindsInAZoneWithClockChanges) {
  LocalZone zone("Europe/Berlin");
  const qint64 nine = 9 * kHour;
  struct Case {
    const char* what;
    ScheduleConfig s;
    qint64 after, want;
  } cases[] = {
      {"daily 09:00 one minute before", sched(kScheduleDaily, nine), utc(2026, 1, 14, 7, 59), utc(2026, 1, 14, 8, 0)},
      {"daily 09:00 at 09:00 exactly", sched(kScheduleDaily, nine), utc(2026, 1, 14, 8, 0), utc(2026, 1, 15, 8, 0)},
      {"daily 09:00 later that day", sched(kScheduleDaily, nine), utc(2026, 1, 14, 20, 0), utc(2026, 1, 15, 8, 0)},
      // Midnight plus three hours of elapsed time is 04:00 once the clock has moved on.
      {"daily 03:00 on the spring-forward day", sched(kScheduleDaily, 3 * kHour), utc(2026, 3, 28, 23, 0),
       utc(2026, 3, 29, 2, 0)},
      {"daily keeps the clock time across the change", sched(kScheduleDaily, nine), utc(2026, 3, 28, 8, 0),
       utc(2026, 3, 29, 7, 0)},
      {"weekly Wednesday 10:00 from a Friday", sched(kScheduleWeekly, 3 * kDay + 10 * kHour),
       utc(2026, 1, 16, 12, 0), utc(2026, 1, 21, 9, 0)},
      {"weekly Sunday 00:30 on that Sunday", sched(kScheduleWeekly, 1800), utc(2026, 1, 18, 0, 0),
       utc(2026, 1, 24, 23, 30)},
      {"monthly 31st from 10 April", sched(kScheduleMonthly, 30 * kDay + nine), utc(2026, 4, 10), utc(2026, 5, 1, 7)},
      {"monthly 31st from 10 February", sched(kScheduleMonthly, 30 * kDay + nine), utc(2026, 2, 10),
       utc(2026, 3, 3, 8)},
      {"monthly 31st after its January run", sched(kScheduleMonthly, 30 * kDay + nine), utc(2026, 1, 31, 12),
       utc(2026, 2, 28, 8)},
      {"monthly 31st after January of a leap year", sched(kScheduleMonthly, 30 * kDay + nine), utc(2028, 1, 31, 12),
       utc(2028, 2, 29, 8)},
      {"once only ahead", sched(kScheduleOnce, utc(2026, 6, 1)), utc(2026, 1, 1), utc(2026, 6, 1)},
      {"once only past", sched(kScheduleOnce, utc(2025, 6, 1)), utc(2026, 1, 1), 0},
      {"once only at that second", sched(kScheduleOnce, utc(2026, 6, 1)), utc(2026, 6, 1), 0},
      {"unknown kind", sched(8016, 60), utc(2026, 1, 1), 0},
      {"no kind", sched(0, 60), utc(2026, 1, 1), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(nextScheduleTrigger(c.s, c.after), c.want) << c.what;
}

// The background service computes the runs that really happen; the GUI shows them. The
// two agree except where the GUI's rules differ on purpose: the first candidate of a
// calendar kind is a local midnight plus elapsed seconds (a clock change before the run
// moves its clock time), a monthly run on a day the month lacks falls on the month's
// last day, and the GUI shows no run past the profile's 32-bit times.
TEST(ScheduleNextRun, AgreesWithTheBackgroundServiceExceptWhereItsRulesDiffer) {
  LocalZone zone("Europe/Berlin");
  const libquarn::ScheduleZone service(cctz::local_time_zone());
  const qint64 nine = 9 * kHour, last = 0xFFFFFFFFLL;
  struct Case {
    const char* what;
    ScheduleConfig s;
    qint64 after, gui, torvik;  // torvik -1: the same as the GUI
  } cases[] = {
      {"daily 09:00 before", sched(kScheduleDaily, nine), utc(2026, 1, 14, 7, 59), utc(2026, 1, 14, 8, 0), -1},
      {"daily 09:00 across the change", sched(kScheduleDaily, nine), utc(2026, 3, 28, 8, 0), utc(2026, 3, 29, 7, 0), -1},
      {"weekly Wednesday 10:00", sched(kScheduleWeekly, 3 * kDay + 10 * kHour), utc(2026, 1, 16, 12, 0),
       utc(2026, 1, 21, 9, 0), -1},
      {"monthly 22nd 07:05", sched(kScheduleMonthly, 21 * kDay + 7 * kHour + 300), utc(2026, 6, 30),
       utc(2026, 7, 22, 5, 5), -1},
      {"monthly 31st from 10 April", sched(kScheduleMonthly, 30 * kDay + nine), utc(2026, 4, 10), utc(2026, 5, 1, 7),
       -1},
      {"hourly :15", sched(kScheduleHourly, 900), utc(2026, 1, 14, 10, 20), utc(2026, 1, 14, 11, 15), -1},
      {"periodic 60 min offset 15", sched(kSchedulePeriodic, 3600, 900), utc(2026, 1, 14, 10, 20),
       utc(2026, 1, 14, 11, 15), -1},
      {"once ahead", sched(kScheduleOnce, utc(2026, 6, 1)), utc(2026, 1, 1), utc(2026, 6, 1), -1},
      {"unknown kind", sched(8016, 60), utc(2026, 1, 1), 0, -1},
      // Where they differ.
      {"daily 03:00 on the spring-forward day", sched(kScheduleDaily, 3 * kHour), utc(2026, 3, 28, 23, 0),
       utc(2026, 3, 29, 2, 0), utc(2026, 3, 29, 1, 0)},
      {"monthly 31st after its January run", sched(kScheduleMonthly, 30 * kDay + nine), utc(2026, 1, 31, 12),
       utc(2026, 2, 28, 8), utc(2026, 3, 3, 8)},
      {"daily past the 32-bit range", sched(kScheduleDaily, 23 * kHour), last - kHour, 0, utc(2106, 2, 7, 22, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nextScheduleTrigger(c.s, c.after), c.gui) << c.what;
    const int64_t torvik = libquarn::GetNextScheduleRuntime(libquarn::ScheduleFrequencyType(c.s.FrequencyType),
                                                            uint64_t(c.s.SecondsPast), c.s.Offset, c.after, service);
    EXPECT_EQ(torvik, c.torvik < 0 ? c.gui : c.torvik) << c.what;
  }
}

TEST(ScheduleNextRun, HourlyAndPeriodicCountUnixTime) {
  LocalZone zone("Asia/Kolkata");
  // 15 minutes past a Unix hour is 45 minutes past the local hour at +05:30.
  const qint64 t = nextScheduleTrigger(sched(kScheduleHourly, 15 * 60), utc(2026, 1, 14, 10, 20));
  EXPECT_EQ(t, utc(2026, 1, 14, 11, 15));
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(t).time().minute(), 45);
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleHourly, 15 * 60), utc(2026, 1, 14, 10, 15)), utc(2026, 1, 14, 11, 15));
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleHourly, 15 * 60), utc(2026, 1, 14, 10, 14)), utc(2026, 1, 14, 10, 15));

  const ScheduleConfig everyHour = sched(kSchedulePeriodic, 60 * 60, 15 * 60);
  EXPECT_EQ(nextScheduleTrigger(everyHour, utc(2026, 1, 14, 10, 20)), utc(2026, 1, 14, 11, 15));
  EXPECT_EQ(nextScheduleTrigger(everyHour, utc(2026, 1, 14, 11, 15)), utc(2026, 1, 14, 12, 15));
  // An offset past `after` still finds the run just after it, not the offset itself.
  EXPECT_EQ(nextScheduleTrigger(sched(kSchedulePeriodic, 600, utc(2026, 1, 14, 12, 33)), utc(2026, 1, 14, 11, 55)),
            utc(2026, 1, 14, 12, 3));
  EXPECT_EQ(nextScheduleTrigger(sched(kSchedulePeriodic, 0), utc(2026, 1, 1)), 0);
  EXPECT_EQ(nextScheduleTrigger(sched(kSchedulePeriodic, -60), utc(2026, 1, 1)), 0);
}

TEST(ScheduleNextRun, NoRunPastTheLast32BitSecondAndNoneForNegativeTimes) {
  LocalZone zone("UTC");
  const qint64 last = 0xFFFFFFFFLL;
  // A day before the end: tomorrow's run would lie past it and must not wrap to 1970.
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleDaily, 23 * kHour + 59 * 60), last - kHour), 0);
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleHourly, 59 * 60), last - 60), 0);
  EXPECT_EQ(nextScheduleTrigger(sched(kSchedulePeriodic, kDay), last - 60), 0);
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleOnce, last + 1), 0), 0);
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleOnce, last), 0), last);
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleMonthly, last - 10 * kDay), utc(1970, 2, 10)), 0);
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleDaily, kHour), last), 0);
  // The background service reads these as never running.
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleDaily, -kHour), utc(2026, 1, 1)), 0);
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleOnce, -5), -10), 0);
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleWeekly, std::numeric_limits<qint64>::min()), 0), 0);
  // Long before 1970 the series is still found.
  EXPECT_EQ(nextScheduleTrigger(sched(kScheduleDaily, kHour), utc(1960, 5, 5, 12)), utc(1960, 5, 6, 1));
}

TEST(ScheduleRows, WeeklyRowsExpandSundayFirstAndMergeByTimeOfDay) {
  const qint64 ten = 10 * kHour;
  const QList<ScheduleConfig> stored = expandWeeklySchedule(weekly(ten, {3, 0}));
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[0].SecondsPast, ten);
  EXPECT_EQ(stored[1].SecondsPast, ten + 3 * kDay);
  EXPECT_TRUE(expandWeeklySchedule(weekly(ten, {})).isEmpty());

  const QList<EditableSchedule> rows = mergeWeeklySchedules(stored);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0], weekly(ten, {0, 3}));
  EXPECT_EQ(scheduleDescriptionText(rows[0]), "Every Sunday, Wednesday at 10:00");

  // 08:00 Monday, 12:00 Tuesday, 08:00 Friday, then a daily entry: the weekly rows stand
  // where their first entry stood and the other kinds keep their places.
  const QList<ScheduleConfig> mixed = {sched(kScheduleWeekly, kDay + 8 * kHour),
                                       sched(kScheduleWeekly, 2 * kDay + 12 * kHour),
                                       sched(kScheduleDaily, 7 * kHour),
                                       sched(kScheduleWeekly, 5 * kDay + 8 * kHour),
                                       sched(kScheduleWeekly, 9 * kDay)};
  const QList<EditableSchedule> merged = mergeWeeklySchedules(mixed);
  ASSERT_EQ(merged.size(), 4);
  EXPECT_EQ(merged[0], weekly(8 * kHour, {1, 5}));
  EXPECT_EQ(merged[1], weekly(12 * kHour, {2}));
  EXPECT_EQ(merged[2].FrequencyType, kScheduleDaily);
  // Day 9 sets no flag: a weekly row without days, which stores as nothing.
  EXPECT_EQ(merged[3], weekly(0, {}));
  const QList<ScheduleConfig> again = expandWeeklySchedules(merged);
  ASSERT_EQ(again.size(), 4);
  EXPECT_EQ(again[0].SecondsPast, kDay + 8 * kHour);
  EXPECT_EQ(again[1].SecondsPast, 5 * kDay + 8 * kHour);
  EXPECT_EQ(again[2].SecondsPast, 2 * kDay + 12 * kHour);
  EXPECT_EQ(again[3].FrequencyType, kScheduleDaily);
}

TEST(ScheduleRows, TypeAndDescriptionTexts) {
  LocalZone zone("Europe/Berlin");
  struct Case {
    EditableSchedule row;
    const char* type;
    QString description;
  } cases[] = {
      // A moment in the one form of dates and times.
      {{kScheduleOnce, utc(2026, 7, 1, 7, 5, 9), 0, {}}, "Once only", formatUnixTime(quint32(utc(2026, 7, 1, 7, 5, 9)))},
      {{kScheduleDaily, 9 * kHour + 5 * 60, 0, {}}, "Daily", "09:05"},
      {{kScheduleHourly, 7 * 60, 0, {}}, "Hourly", "7 minute(s) past the hour"},
      {weekly(9 * kHour, {1, 5}), "Weekly", "Every Monday, Friday at 09:00"},
      {{kScheduleMonthly, 21 * kDay + 7 * kHour + 5 * 60, 0, {}}, "Monthly", "Every month, on the 22nd at 07:05"},
      {{kSchedulePeriodic, 60 * 60, 15 * 60, {}}, "Periodic", "Every 60:00 (offset by 15:00)"},
      {{kSchedulePeriodic, 120 * 60, 0, {}}, "Periodic", "Every 02:00:00"},
      {{8016, 0, 0, {}}, "??? (8016)", "???"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scheduleTypeText(c.row), c.type);
    EXPECT_EQ(scheduleDescriptionText(c.row), c.description) << c.type;
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(scheduleDescriptionText(cases[0].row), "01.07.2026 09:05:09");
  QLocale::setDefault(QLocale::system());
}

TEST(ScheduleRows, UpcomingRunsKeepEveryTieAndOnlyTheItemsRules) {
  LocalZone zone("UTC");
  UserProfileConfig p;
  auto rule = [](const char* source, QList<ScheduleConfig> schedules) {
    BackupRuleConfig r;
    r.Source = source;
    r.Schedules = schedules;
    return r;
  };
  p.BackupRules["R3"] = rule("P1", {sched(kScheduleDaily, 9 * kHour), sched(kScheduleHourly, 0)});
  p.BackupRules["R1"] = rule("P1", {sched(kScheduleDaily, 9 * kHour)});
  p.BackupRules["R2"] = rule("P2", {sched(kScheduleHourly, 30 * 60)});
  p.BackupRules["R4"] = rule("P1", {sched(kScheduleOnce, utc(2020, 1, 1)), sched(8016, 0)});
  const qint64 after = utc(2026, 1, 14, 8, 10);
  using Runs = QList<QPair<QString, qint64>>;
  EXPECT_EQ(upcomingBackupRuns(p, after, "P2"), (Runs{{"R2", utc(2026, 1, 14, 8, 30)}}));
  EXPECT_EQ(upcomingBackupRuns(p, after, ""), (Runs{{"R2", utc(2026, 1, 14, 8, 30)}}));
  // 09:00 daily and the hourly run at 09:00 tie: R1 once, R3 once for each schedule.
  EXPECT_EQ(upcomingBackupRuns(p, after, "P1"),
            (Runs{{"R1", utc(2026, 1, 14, 9)}, {"R3", utc(2026, 1, 14, 9)}, {"R3", utc(2026, 1, 14, 9)}}));
  EXPECT_TRUE(upcomingBackupRuns(p, after, "P9").isEmpty());
}

}  // namespace
}  // namespace pellory
