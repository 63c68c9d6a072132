#include "pellory/editors/scheduletexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <limits>

#include "pellory/format.h"

namespace pellory {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("utilQuarn", text); }

constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kLastTime = std::numeric_limits<quint32>::max();

QString twoDigits(quint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
quint64 hourOf(qint64 secondsPast) { return (quint64(secondsPast) % 86400) / 3600; }
quint64 minuteOf(qint64 secondsPast) { return (quint64(secondsPast) % 3600) / 60; }

qint64 localMidnight(const QDate& date) {
  return QDateTime(date, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
}

// The first of a local calendar series after `after`: the candidate `first` and then
// the same local clock time `step` calendar units later, each from the one before.
template <typename Step>
qint64 firstCalendarRunAfter(qint64 first, qint64 after, Step step) {
  qint64 t = first;
  // The first candidate lies at most a month before `after`, so this takes a few steps;
  // a step that does not move on (a date the toolkit cannot represent) ends the series.
  while (t <= after && t <= kLastTime) {
    const qint64 next = step(QDateTime::fromSecsSinceEpoch(t)).toSecsSinceEpoch();
    if (next <= t) return 0;
    t = next;
  }
  return t > kLastTime ? 0 : t;
}

}  // namespace

qint64 nextScheduleTrigger(const ScheduleConfig& s, qint64 after) {
  // No run of any kind lies beyond the last unsigned 32-bit second.
  if (after >= kLastTime) return 0;
  if (s.FrequencyType == kScheduleOnce) {
    return s.SecondsPast >= 0 && s.SecondsPast > after && s.SecondsPast <= kLastTime ? s.SecondsPast : 0;
  }
  // The background service reads SecondsPast as unsigned: a negative one never runs
  // there, so it is shown as never running here either. Beyond the 32-bit range every
  // candidate is past the last second.
  if (s.SecondsPast < 0) return 0;
  if (s.SecondsPast > kLastTime) return 0;
  // The calendar kinds count from a local date near `after`; so early a start needs no
  // exact ancient calendar, and every run after it is after `after` as well.
  const qint64 from = std::max(after, qint64(-(qint64(1) << 35)));
  switch (s.FrequencyType) {
    case kScheduleDaily: {
      const QDate day = QDateTime::fromSecsSinceEpoch(from).date();
      return firstCalendarRunAfter(localMidnight(day) + s.SecondsPast, after,
                                   [](const QDateTime& t) { return t.addDays(1); });
    }
    case kScheduleWeekly: {
      const QDate day = QDateTime::fromSecsSinceEpoch(from).date();
      const QDate sunday = day.addDays(-(day.dayOfWeek() % 7));
      return firstCalendarRunAfter(localMidnight(sunday) + s.SecondsPast, after,
                                   [](const QDateTime& t) { return t.addDays(7); });
    }
    case kScheduleMonthly: {
      const QDate day = QDateTime::fromSecsSinceEpoch(from).date();
      const QDate first(day.year(), day.month(), 1);
      // addMonths keeps the day of month, limited to the last day of a shorter month.
      return firstCalendarRunAfter(localMidnight(first) + s.SecondsPast, after,
                                   [](const QDateTime& t) { return t.addMonths(1); });
    }
    case kScheduleHourly: {
      // Whole hours of Unix time, floored also before 1970.
      const __int128 hour = (after >= 0 ? after / 3600 : -((-(__int128)after + 3599) / 3600)) * 3600;
      __int128 t = hour + s.SecondsPast;
      if (t <= after) t += ((__int128)after - t) / 3600 * 3600 + 3600;
      return t > kLastTime ? 0 : qint64(t);
    }
    case kSchedulePeriodic: {
      const qint64 period = s.SecondsPast;
      if (period <= 0) return 0;
      const __int128 diff = (__int128)after - s.Offset;
      __int128 t = s.Offset + diff / period * period;
      while (t <= after) t += period;
      return t > kLastTime ? 0 : qint64(t);
    }
    default:
      return 0;
  }
}

QList<QPair<QString, qint64>> upcomingBackupRuns(const UserProfileConfig& profile, qint64 after,
                                                 const QString& sourceId) {
  QList<QPair<QString, qint64>> due;
  for (auto it = profile.BackupRules.cbegin(); it != profile.BackupRules.cend(); ++it) {
    if (!sourceId.isEmpty() && it.value().Source != sourceId) continue;
    for (const ScheduleConfig& s : it.value().Schedules) {
      const qint64 t = nextScheduleTrigger(s, after);
      if (t <= after || t <= 0) continue;
      if (due.isEmpty() || t < due.first().second) {
        due = {{it.key(), t}};
      } else if (t == due.first().second) {
        due.append({it.key(), t});
      }
    }
  }
  return due;
}

QList<ScheduleConfig> expandWeeklySchedule(const EditableSchedule& row) {
  QList<ScheduleConfig> out;
  if (row.FrequencyType != kScheduleWeekly) {
    ScheduleConfig s;
    s.FrequencyType = row.FrequencyType;
    s.SecondsPast = row.SecondsPast;
    s.Offset = row.Offset;
    out.append(s);
    return out;
  }
  for (int day = 0; day < 7; ++day) {
    if (!row.Weekdays[day]) continue;
    ScheduleConfig s;
    s.FrequencyType = kScheduleWeekly;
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
      rows.append(EditableSchedule{s.FrequencyType, s.SecondsPast, s.Offset, {}});
      continue;
    }
    const qint64 timeOfDay = s.SecondsPast % kDaySeconds;
    const qint64 day = (s.SecondsPast - timeOfDay) / kDaySeconds;
    auto found = rowOfTime.constFind(timeOfDay);
    int index;
    if (found == rowOfTime.cend()) {
      index = rows.size();
      rows.append(EditableSchedule{kScheduleWeekly, timeOfDay, 0, {}});
      rowOfTime.insert(timeOfDay, index);
    } else {
      index = found.value();
    }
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
      return QDateTime::fromSecsSinceEpoch(quint32(past)).toString(Qt::RFC2822Date);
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
