#include "pellory/core/format.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <QVariant>

#include <iterator>

namespace pellory {
namespace {

QString tr(const char* text) { return QCoreApplication::translate("utilFormat", text); }

QString twoDigits(quint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

const char* const kUnits[] = {QT_TRANSLATE_NOOP("utilFormat", "B"), QT_TRANSLATE_NOOP("utilFormat", "KB"),
                              QT_TRANSLATE_NOOP("utilFormat", "MB"), QT_TRANSLATE_NOOP("utilFormat", "GB"),
                              QT_TRANSLATE_NOOP("utilFormat", "TB")};

QString minutesAndSeconds(quint64 seconds) {
  return QStringLiteral("%1:%2").arg(twoDigits(seconds / 60), twoDigits(seconds % 60));
}

}  // namespace

QString leftToRight(const QString& text) {
  if (text.isEmpty()) return text;
  // The windows' layout direction, read through the application's property: the core
  // links no Qt Gui. A program without windows lays out left to right.
  const QCoreApplication* app = QCoreApplication::instance();
  const QVariant direction = app ? app->property("layoutDirection") : QVariant();
  if (!direction.isValid() || direction.toInt() != Qt::RightToLeft) return text;
  // The right-to-left mark first: a label or row that holds only such a text still
  // reads, and so aligns, right to left; the isolate inside it left to right.
  return QChar(0x200F) + (QChar(0x2066) + text + QChar(0x2069));
}

QString formatByteSize(qint64 bytes) {
  if (bytes < 0) return QStringLiteral("-");
  const auto& units = kUnits;
  if (bytes < 1024) return leftToRight(QStringLiteral("%1 %2").arg(bytes).arg(tr(units[0])));
  double value = double(bytes) / 1024;
  size_t unit = 1;
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  QLocale local;
  local.setNumberOptions(QLocale::OmitGroupSeparator);
  QString number = local.toString(value, 'f', 2);
  if (number.endsWith(QString(local.decimalPoint()) + QLatin1String("00"))) number.chop(3);
  return leftToRight(QStringLiteral("%1 %2").arg(number, tr(units[unit])));
}

QString localSizeText(const QString& engineText) {
  static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)(?:\\.(\\d+))?\\s*(B|KB|MB|GB|TB)(/s)?\\s*$"));
  const QRegularExpressionMatch m = form.match(engineText);
  if (!m.hasMatch()) return engineText;
  QLocale local;
  local.setNumberOptions(QLocale::OmitGroupSeparator);
  QString number = local.toString(m.captured(1).toULongLong());
  if (m.capturedLength(2) > 0) number += local.decimalPoint() + m.captured(2);
  QString unit = m.captured(3);
  for (const char* u : kUnits) {
    if (unit == QLatin1String(u)) unit = tr(u);
  }
  const QString size = QStringLiteral("%1 %2").arg(number, unit);
  // "Per second" is a word of the language too ("КБ/с").
  return m.capturedLength(4) > 0 ? tr(QT_TRANSLATE_NOOP("utilFormat", "%1/s")).arg(size) : size;
}

QString formatDuration(qint64 seconds) {
  // Durations are not expected to be negative; if one is, it keeps its sign in front.
  const bool negative = seconds < 0;
  const quint64 n = negative ? quint64(0) - quint64(seconds) : quint64(seconds);
  QString text = n <= 3600 ? minutesAndSeconds(n)
                           : QStringLiteral("%1:%2").arg(twoDigits(n / 3600), minutesAndSeconds(n % 3600));
  return negative ? QLatin1Char('-') + text : text;
}

QString weekdayName(int day) {
  static const char* const names[] = {
      QT_TRANSLATE_NOOP("utilFormat", "Sunday"),   QT_TRANSLATE_NOOP("utilFormat", "Monday"),
      QT_TRANSLATE_NOOP("utilFormat", "Tuesday"),  QT_TRANSLATE_NOOP("utilFormat", "Wednesday"),
      QT_TRANSLATE_NOOP("utilFormat", "Thursday"), QT_TRANSLATE_NOOP("utilFormat", "Friday"),
      QT_TRANSLATE_NOOP("utilFormat", "Saturday")};
  const int r = day % 7;
  if (r < 0) return QStringLiteral("???");
  return tr(names[r]);
}

QString ordinalNumber(int n) {
  const int lastTwo = n % 100, last = n % 10;
  const char* pattern = QT_TRANSLATE_NOOP("utilFormat", "%1th");
  if (last == 1 && lastTwo != 11) {
    pattern = QT_TRANSLATE_NOOP("utilFormat", "%1st");
  } else if (last == 2 && lastTwo != 12) {
    pattern = QT_TRANSLATE_NOOP("utilFormat", "%1nd");
  } else if (last == 3 && lastTwo != 13) {
    pattern = QT_TRANSLATE_NOOP("utilFormat", "%1rd");
  }
  return tr(pattern).arg(n);
}

namespace {

// The locale's long date without its weekday: "MMMM d, yyyy", "d. MMMM yyyy".
QString longDatePattern(const QLocale& locale) {
  static const QRegularExpression weekday(QStringLiteral("\\bdddd\\b[,\\s]*|[,\\s]*\\bdddd\\b"));
  return locale.dateFormat(QLocale::LongFormat).remove(weekday).trimmed();
}

// That date without its year, with the separators and words that belong to the year
// ("MMMM d", "d. MMMM", "d 'de' MMMM").
QString dayAndMonthPattern(const QLocale& locale) {
  static const QRegularExpression year(QStringLiteral("[,\\s]*('[^']*'\\s*)?y+(\\s*'[^']*')?\\.?"));
  return longDatePattern(locale).remove(year).trimmed();
}

// The locale's clock time with seconds and without the zone.
QString clockPatternWithSeconds(const QLocale& locale) {
  static const QRegularExpression zone(QStringLiteral("\\s*\\(?\\bt\\b\\)?"));
  return locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

}  // namespace

QString dateTimePattern(const QLocale& locale) {
  // A two-digit year says too little in a list of jobs that spans decades.
  static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
  QString date = locale.dateFormat(QLocale::ShortFormat);
  date.replace(shortYear, QStringLiteral("yyyy"));
  return date + QLatin1Char(' ') + clockPatternWithSeconds(locale);
}

QString formatDateTime(const QDateTime& time) {
  const QLocale local;
  return local.toString(time.toLocalTime(), dateTimePattern(local));
}

QString formatUnixTime(quint32 unixTime) { return formatDateTime(QDateTime::fromSecsSinceEpoch(unixTime)); }

void useLocaleOfLanguage(const QString& languageCode) {
  if (languageCode.isEmpty()) return;
  const QLocale wanted(languageCode);
  QLocale::setDefault(QLocale::system().language() == wanted.language() ? QLocale::system() : wanted);
}

QString relativeDateTime(quint32 unixTime) { return relativeDateTime(unixTime, QDate::currentDate()); }

// The clock time in the one form every list and the dashboard share: the user's
// locale's short time ("3:05 PM", "15:05").
static QString localClockTime(const QLocale& locale, const QTime& time) {
  return locale.toString(time, QLocale::ShortFormat);
}

QString relativeDateTime(quint32 unixTime, QDate today) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(unixTime);
  const QDate d = t.date();
  const QLocale local;
  if (d == today) return tr("%1 at %2").arg(QString(), localClockTime(local, t.time()));
  if (d == today.addDays(-1)) return tr("Yesterday");
  if (d.year() == today.year()) {
    // The short month names of the long date ("Mar 4", "4. März").
    QString pattern = dayAndMonthPattern(local);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return tr("%1 on %2").arg(QString(), local.toString(d, pattern));
  }
  if (d.year() == today.year() - 1 || d.year() == today.year() + 1) {
    return tr("%1 in %2").arg(QString(), local.toString(d, QStringLiteral("MMM yyyy")));
  }
  return tr("%1 in %2").arg(QString(), local.toString(d, QStringLiteral("yyyy")));
}

QString relativeDateTimeLong(quint32 unixTime) { return relativeDateTimeLong(unixTime, QDate::currentDate()); }

QString relativeDateTimeLong(quint32 unixTime, QDate today) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(unixTime);
  const QDate d = t.date();
  const QLocale local;
  if (d == today) return tr("Today at %1").arg(localClockTime(local, t.time()));
  if (d == today.addDays(-1)) return tr("Yesterday at %1").arg(localClockTime(local, t.time()));
  if (d.year() == today.year()) return local.toString(d, dayAndMonthPattern(local));
  return local.toString(d, longDatePattern(local));
}

QString elideLongText(const QString& text) {
  if (text.size() <= 75) return text;
  return text.left(72) + QStringLiteral("...");
}

QStringList overwrittenStates(const QString& line) {
  if (!line.contains(QLatin1Char('\r'))) return line.isEmpty() ? QStringList() : QStringList{line};
  return line.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
}

QString fileExtension(const QString& name) {
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.mid(dot + 1);
}

QString newGuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

}  // namespace pellory
