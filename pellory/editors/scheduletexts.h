// The GUI's own view of backup-rule schedules: the rows the editors show (one weekly row
// may stand for several weekdays), the two texts of a row, and the next run of a
// schedule in this computer's local time. The runs themselves are the background
// service's; these answers are for display only. Free functions, no state.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <array>

#include "pellory/core/profilerecords.h"

namespace pellory {

// A schedule as the editors edit it: the stored fields and, for a weekly row, one flag
// per weekday (Sunday first). A weekly row's SecondsPast is the time of day alone.
// `entries` are the stored entries the row stands for, kept so that an edit changes
// them in place: members this GUI does not know (a newer client's) stay as stored. Two
// rows are equal when they show the same schedule, whatever entries they came from.
struct EditableSchedule {
  qint64 FrequencyType = 0;
  qint64 SecondsPast = 0;
  qint64 Offset = 0;
  std::array<bool, 7> Weekdays{};
  QList<ScheduleConfig> entries;
  bool operator==(const EditableSchedule& o) const {
    return FrequencyType == o.FrequencyType && SecondsPast == o.SecondsPast && Offset == o.Offset &&
           Weekdays == o.Weekdays;
  }
};

// The first run strictly after `after` (Unix seconds), or 0 when there is none. Every
// kind is computed in 64-bit time; a run past the unsigned 32-bit range of the
// profile's times counts as none rather than wrapping to an earlier date.
qint64 nextScheduleTrigger(const ScheduleConfig& schedule, qint64 after);

// The runs at the earliest next time among the profile's backup rules (ascending rule
// ID), only the rules of `sourceId` unless it is empty; a rule is listed once per
// schedule that gives that time.
QList<QPair<QString, qint64>> upcomingBackupRuns(const UserProfileConfig& profile, qint64 after,
                                                 const QString& sourceId);

// upcomingBackupRuns of every Protected Item at once, by item ID (items without a run
// are missing or have an empty list): one pass over the rules for a whole list.
QHash<QString, QList<QPair<QString, qint64>>> upcomingBackupRunsBySource(const UserProfileConfig& profile,
                                                                         qint64 after);

QList<ScheduleConfig> expandWeeklySchedule(const EditableSchedule& row);
QList<ScheduleConfig> expandWeeklySchedules(const QList<EditableSchedule>& rows);
// Weekly entries with the same time of day become one row, placed where the first of
// them stood; every other entry is a row of its own.
QList<EditableSchedule> mergeWeeklySchedules(const QList<ScheduleConfig>& schedules);

// The "Type" and "Description" columns of a row.
QString scheduleTypeText(const EditableSchedule& row);
QString scheduleDescriptionText(const EditableSchedule& row);

}  // namespace pellory
