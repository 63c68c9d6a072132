#include "pellory/editors/scheduletexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <limits>

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <optional>

#include "libquarn/scheduler.h"
#include "pellory/core/format.h"

namespace pellory {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("utilQuarn", text); }

constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kLastTime = std::numeric_limits<quint32>::max();

QString twoDigits(quint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
quint64 hourOf(qint64 secondsPast) { return (quint64(secondsPast) % 86400) / 3600; }
quint64 minuteOf(qint64 secondsPast) { return (quint64(secondsPast) % 3600) / 60; }

// This computer's zone from the system's zone database (TZ when set, else the
// system's own setting).
libquarn::ScheduleZone localScheduleZone() { return libquarn::ScheduleZone(cctz::local_time_zone()); }

// The first of a local calendar series after `after`: the candidate `first` and then
// each `step` from the one before. The first candidate lies at most a month before
// `after`, so this takes a few steps; a step that does not move on ends the series.
template <typename Step>
qint64 firstCalendarRunAfter(std::optional<int64_t> first, qint64 after, Step step) {
  std::optional<int64_t> t = first;
  while (t && *t <= after && *t <= kLastTime) {
    const std::optional<int64_t> next = step(*t);
    if (!next || *next <= *t) return 0;
    t = next;
  }
  return !t || *t > kLastTime ? 0 : *t;
}

std::optional<int64_t> plus(std::optional<int64_t> t, qint64 seconds) {
  int64_t r;
  if (!t || __builtin_add_overflow(*t, seconds, &r)) return std::nullopt;
  return r;
}

// One calendar month later at the same local clock time, the day of month limited to
// the last day of a shorter month (31 January gives the last of February).
std::optional<int64_t> nextMonthClamped(const libquarn::ScheduleZone& zone, int64_t t) {
  const libquarn::LocalTime lt = zone.View(t);
  const cctz::civil_month month = cctz::civil_month(lt.Year, lt.Month) + 1;
  const int64_t days = cctz::civil_day(month + 1) - cctz::civil_day(month);
  return zone.Construct(month.year(), month.month(), std::min<int64_t>(lt.Day, days), lt.Hour, lt.Minute, lt.Second);
}

qint64 nextRun(const ScheduleConfig& s, qint64 after, const libquarn::ScheduleZone& zone) {
  // No run of any kind lies beyond the last unsigned 32-bit second.
  if (after >= kLastTime) return 0;
  if (s.FrequencyType < kScheduleOnce || s.FrequencyType > kSchedulePeriodic) return 0;
  // The background service reads SecondsPast as unsigned: a negative one never runs
  // there, so it is shown as never running here either.
  if (s.SecondsPast < 0) return 0;
  switch (s.FrequencyType) {
    case kScheduleOnce:
    case kScheduleHourly:
    case kSchedulePeriodic: {
      // These count Unix time alone, as the background service does: its answer, kept
      // to the profile's 32-bit range.
      const int64_t t = libquarn::GetNextScheduleRuntime(libquarn::ScheduleFrequencyType(s.FrequencyType),
                                                         uint64_t(s.SecondsPast), s.Offset, after, zone);
      return t <= after || t > kLastTime ? 0 : t;
    }
    default: break;
  }
  if (s.SecondsPast > kLastTime) return 0;
  // The calendar kinds add the elapsed seconds to a local midnight (so a clock change
  // before the run moves its clock time, which the later runs keep) and step by local
  // calendar days or months from there.
  const libquarn::LocalTime ref = zone.View(after);
  switch (s.FrequencyType) {
    case kScheduleDaily:
      return firstCalendarRunAfter(plus(zone.Construct(ref.Year, ref.Month, ref.Day, 0, 0, 0), s.SecondsPast), after,
                                   [&](int64_t t) { return zone.AddDate(t, 0, 1); });
    case kScheduleWeekly:
      return firstCalendarRunAfter(
          plus(zone.Construct(ref.Year, ref.Month, ref.Day - ref.Weekday, 0, 0, 0), s.SecondsPast), after,
          [&](int64_t t) { return zone.AddDate(t, 0, 7); });
    case kScheduleMonthly:
      return firstCalendarRunAfter(plus(zone.Construct(ref.Year, ref.Month, 1, 0, 0, 0), s.SecondsPast), after,
                                   [&](int64_t t) { return nextMonthClamped(zone, t); });
    default:
      return 0;
  }
}

}  // namespace

qint64 nextScheduleTrigger(const ScheduleConfig& s, qint64 after) { return nextRun(s, after, localScheduleZone()); }

namespace {

// Keeps the runs at the earliest time: an earlier run replaces them, a tie joins them.
void considerRun(QList<QPair<QString, qint64>>& due, const QString& ruleId, qint64 t, qint64 after) {
  if (t <= after || t <= 0) return;
  if (due.isEmpty() || t < due.first().second) {
    due = {{ruleId, t}};
  } else if (t == due.first().second) {
    due.append({ruleId, t});
  }
}

}  // namespace

QList<QPair<QString, qint64>> upcomingBackupRuns(const UserProfileConfig& profile, qint64 after,
                                                 const QString& sourceId) {
  QList<QPair<QString, qint64>> due;
  const libquarn::ScheduleZone zone = localScheduleZone();
  for (auto it = profile.BackupRules.cbegin(); it != profile.BackupRules.cend(); ++it) {
    if (!sourceId.isEmpty() && it.value().Source != sourceId) continue;
    for (const ScheduleConfig& s : it.value().Schedules) considerRun(due, it.key(), nextRun(s, after, zone), after);
  }
  return due;
}

QHash<QString, QList<QPair<QString, qint64>>> upcomingBackupRunsBySource(const UserProfileConfig& profile,
                                                                         qint64 after) {
  QHash<QString, QList<QPair<QString, qint64>>> bySource;
  const libquarn::ScheduleZone zone = localScheduleZone();
  for (auto it = profile.BackupRules.cbegin(); it != profile.BackupRules.cend(); ++it) {
    QList<QPair<QString, qint64>>& due = bySource[it.value().Source];
    for (const ScheduleConfig& s : it.value().Schedules) considerRun(due, it.key(), nextRun(s, after, zone), after);
  }
  return bySource;
}

QList<ScheduleConfig> expandWeeklySchedule(const EditableSchedule& row) {
  QList<ScheduleConfig> out;
  // Each entry is the stored one it was, its known members set from the row; a weekday
  // newly ticked takes the row's first entry as its model.
  const ScheduleConfig model = row.entries.value(0);
  if (row.FrequencyType != kScheduleWeekly) {
    ScheduleConfig s = model;
    s.FrequencyType = row.FrequencyType;
    s.SecondsPast = row.SecondsPast;
    s.Offset = row.Offset;
    out.append(s);
    return out;
  }
  for (int day = 0; day < 7; ++day) {
    if (!row.Weekdays[day]) continue;
    const auto stored = std::find_if(row.entries.cbegin(), row.entries.cend(), [day](const ScheduleConfig& e) {
      return e.FrequencyType == kScheduleWeekly && e.SecondsPast / kDaySeconds == day;
    });
    ScheduleConfig s = stored != row.entries.cend() ? *stored : model;
    s.FrequencyType = kScheduleWeekly;
    s.Offset = 0;
    s.SecondsPast = row.SecondsPast + day * kDaySeconds;
    out.append(s);
  }
  return out;
}

QList<ScheduleConfig> expandWeeklySchedules(const QList<EditableSchedule>& rows) {
  QList<ScheduleConfig> out;
  for (const EditableSchedule& row : rows) out += expandWeeklySchedule(row);
  return out;
}

QList<EditableSchedule> mergeWeeklySchedules(const QList<ScheduleConfig>& schedules) {
  QList<EditableSchedule> rows;
  QHash<qint64, int> rowOfTime;
  for (const ScheduleConfig& s : schedules) {
    if (s.FrequencyType != kScheduleWeekly) {
      rows.append(EditableSchedule{s.FrequencyType, s.SecondsPast, s.Offset, {}, {s}});
      continue;
    }
    const qint64 timeOfDay = s.SecondsPast % kDaySeconds;
    const qint64 day = (s.SecondsPast - timeOfDay) / kDaySeconds;
    auto found = rowOfTime.constFind(timeOfDay);
    int index;
    if (found == rowOfTime.cend()) {
      index = rows.size();
      rows.append(EditableSchedule{kScheduleWeekly, timeOfDay, 0, {}, {}});
      rowOfTime.insert(timeOfDay, index);
    } else {
      index = found.value();
    }
    rows[index].entries.append(s);
    if (day >= 0 && day <= 6) rows[index].Weekdays[day] = true;
  }
  return rows;
}

QString scheduleTypeText(const EditableSchedule& row) {
  switch (row.FrequencyType) {
    case kScheduleOnce: return tr("Once only");
    case kScheduleDaily: return tr("Daily");
    case kScheduleHourly: return tr("Hourly");
    case kScheduleWeekly: return tr("Weekly");
    case kScheduleMonthly: return tr("Monthly");
    case kSchedulePeriodic: return tr("Periodic");
    default: return QStringLiteral("??? (%1)").arg(row.FrequencyType);
  }
}

QString scheduleDescriptionText(const EditableSchedule& row) {
  const qint64 past = row.SecondsPast;
  switch (row.FrequencyType) {
    case kScheduleOnce:
      return formatUnixTime(quint32(past));
    case kScheduleDaily:
      return QStringLiteral("%1:%2").arg(twoDigits(hourOf(past)), twoDigits(minuteOf(past)));
    case kScheduleHourly:
      return tr("%1 minute(s) past the hour").arg(minuteOf(past));
    case kScheduleWeekly: {
      QStringList days;
      for (int day = 0; day < 7; ++day) {
        if (row.Weekdays[day]) days << weekdayName(day);
      }
      return tr("Every %1 at %2:%3").arg(days.join(QStringLiteral(", ")), twoDigits(hourOf(past)),
                                         twoDigits(minuteOf(past)));
    }
    case kScheduleMonthly:
      return tr("Every month, on the %1 at %2:%3")
          .arg(ordinalNumber(int(quint64(past) / 86400 + 1)), twoDigits(hourOf(past)), twoDigits(minuteOf(past)));
    case kSchedulePeriodic: {
      QString text = tr("Every %1").arg(formatDuration(past));
      if (row.Offset != 0) text += QStringLiteral(" (") + tr("offset by %1").arg(formatDuration(row.Offset)) + ')';
      return text;
    }
    default: return QStringLiteral("???");
  }
}

}  // namespace pellory
