// Texts that every window shows for sizes, durations, weekdays, ordinal days and dates,
// and the IDs of new records. The words are looked up in the translation context
// "utilFormat"; numbers take the decimal sign of the locale that the interface language
// chose (useLocaleOfLanguage).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace pellory {

// Paths, sizes with their unit, IDs and addresses read left to right inside a text that
// reads right to left: while the interface reads right to left the text comes wrapped in
// the left-to-right isolate marks (U+2066 ... U+2069) after a right-to-left mark
// (U+200F, so that a label holding only the figure still aligns to the right), all of
// which show nothing; otherwise it is returned unchanged.
QString leftToRight(const QString& text);

// "-" for a negative count, else the count in the largest unit of B, KB, MB, GB and TB
// (steps of 1024) that keeps it at or above 1, with two decimals unless they are zero,
// in the locale's decimal sign ("1.50 KB", "1,50 KB").
QString formatByteSize(qint64 bytes);
// A size or speed as the engine writes it ("105.469 KB", "512B", "1.25 MB/s") in the
// number form and unit words of the interface language ("105,469 KB"); any other text
// unchanged.
QString localSizeText(const QString& engineText);
// "mm:ss" up to an hour (3600 gives "60:00"), "hh:mm:ss" above it.
QString formatDuration(qint64 seconds);
// 0 is Sunday, 6 Saturday, 7 Sunday again; a negative remainder gives "???".
QString weekdayName(int day);
// 1st, 2nd, 3rd, 4th, 11th, 21st, ...
QString ordinalNumber(int n);
// The one form of a date and time in every list, report and default name: the user's
// locale's short date with the whole year and its clock time with seconds
// ("12/16/2026 9:52:56 PM", "16.12.2026 21:52:56"), in local time.
QString formatDateTime(const QDateTime& time);
QString formatUnixTime(quint32 unixTime);
// That form's pattern for the locale, for callers that format many times themselves.
QString dateTimePattern(const QLocale& locale);
// Makes the locale of the interface language the one every form above uses, unless the
// computer's own locale is of that language already (its country's forms are kept).
void useLocaleOfLanguage(const QString& languageCode);
// " at 3:05PM" today, "Yesterday", " on Mar 4" this year, " in Mar 2025" a year off,
// " in 2019" otherwise (the leading blank belongs to the English form); the day and
// month in the locale's order ("4. März").
QString relativeDateTime(quint32 unixTime);
QString relativeDateTime(quint32 unixTime, QDate today);
// "Today at 3:05 PM", "Yesterday at ...", "March 4", "March 4, 2019": the dates in the
// locale's long form without the weekday ("4. März 2019").
QString relativeDateTimeLong(quint32 unixTime);
QString relativeDateTimeLong(quint32 unixTime, QDate today);
// More than 75 UTF-16 units: the first 72 and "...".
QString elideLongText(const QString& text);
// The states of an output line that writes over itself: a child that shows its
// progress in place ends each state with a carriage return ("10%\r20%"), a terminal
// showing the next over it. Each non-empty piece between carriage returns, in order; a
// line without one is its one piece (an empty line none).
QStringList overwrittenStates(const QString& line);
// What follows the last ".", the whole name when there is none.
QString fileExtension(const QString& name);
// A random version-4 UUID: 36 characters, upper case, no braces.
QString newGuid();

}  // namespace pellory
