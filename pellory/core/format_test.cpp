/*
 * Checks the texts for sizes, durations, weekdays, ordinals and dates against literal results,
 * mostly through tables of inputs and edge values. Words follow the installed translator while
 * number and date forms follow the default QLocale, and the tests vary the two separately or
 * together. Both belong to the whole process, as does the layout direction, so a test that changes
 * one resets it before the next runs. Relative dates are measured from a fixed day passed in,
 * which keeps the results the same on whatever day the tests run.
 */
#include "pellory/core/format.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

namespace pellory {
namespace {

// 1048575 bytes are 1023.999 KB, still below 1024, so the unit stays KB and rounding to two
// decimals gives "1024 KB". TB is the last unit, so 2^50 bytes stay at "1024 TB". 1536 bytes are
// 1.5 KB and keep both decimals.
TEST(Format, ByteSizes) {
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {
      {-1, "-"},           {0, "0 B"},       {1023, "1023 B"},          {1024, "1 KB"},
      {1536, "1.50 KB"},   {1048575, "1024 KB"}, {1048576, "1 MB"},    {1073741824, "1 GB"},
      {1099511627776, "1 TB"}, {qint64(1) << 50, "1024 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatByteSize(c.bytes).toStdString(), c.text) << c.bytes;
}

// Sizes and the engine's speeds in the number form of the interface language's locale:
// a decimal comma in German and French, the point in English; the unit after the number.
TEST(Format, SizesAndSpeedsTakeTheLocalesDecimalSign) {
  // A default-constructed QLocale is a copy of the current default, kept here to be put back at
  // the end.
  const QLocale saved;
  const struct {
    const char* locale;
    const char* size;   // 1536 bytes
    const char* big;    // 1.25 GB
    const char* speed;  // the engine's "105.469 KB" per second
  } cases[] = {
      {"en_US", "1.50 KB", "1.25 GB", "105.469 KB/s"},
      {"de_DE", "1,50 KB", "1,25 GB", "105,469 KB/s"},
      {"fr_FR", "1,50 KB", "1,25 GB", "105,469 KB/s"},
      {"he_IL", "1.50 KB", "1.25 GB", "105.469 KB/s"},
  };
  for (const auto& c : cases) {
    QLocale::setDefault(QLocale(QLatin1String(c.locale)));
    EXPECT_EQ(formatByteSize(1536).toStdString(), c.size) << c.locale;
    EXPECT_EQ(formatByteSize(qint64(1342177280)).toStdString(), c.big) << c.locale;
    // Zero decimals are cut together with the locale's own sign, so "1,00" must shorten just as
    // "1.00" does.
    EXPECT_EQ(formatByteSize(1048576).toStdString(), "1 MB") << c.locale;
    EXPECT_EQ(localSizeText("105.469 KB/s").toStdString(), c.speed) << c.locale;
  }
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  EXPECT_EQ(localSizeText("512B/s"), "512 B/s");
  // Unlike formatByteSize, this keeps the engine's decimals as written, zeros included; only the
  // sign changes.
  EXPECT_EQ(localSizeText("2.000 MB"), "2,000 MB");
  EXPECT_EQ(localSizeText("1234.5 TB"), "1234,5 TB");  // no group sign in a short figure
  // None of these fits the form of number, unit and optional "/s": there is no digit, a second
  // point or an unknown unit. They come back untouched.
  for (const char* other : {"", "-", "fast", "1.2.3 KB", "12 XB/s"}) EXPECT_EQ(localSizeText(other), other);
  QLocale::setDefault(saved);
}

// Figures stay left to right inside a right-to-left window: the direction the windows
// lay out in reaches the core, which links no Qt Gui, through the application.
TEST(Format, FiguresAreIsolatedLeftToRightInARightToLeftLayout) {
  // The direction is read from the "layoutDirection" property, which QGuiApplication has and
  // QCoreApplication lacks. With the plain one the text would stay unwrapped and the test would
  // say nothing about the marks.
  ASSERT_TRUE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  const QString rtl = formatByteSize(1536);
  // Set back at once, so that the second call to formatByteSize below shows the same figure
  // without marks.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  EXPECT_EQ(rtl, QChar(0x200F) + (QChar(0x2066) + QStringLiteral("1.50 KB") + QChar(0x2069)));
  EXPECT_EQ(formatByteSize(1536), QStringLiteral("1.50 KB"));
  EXPECT_EQ(leftToRight(QString()), QString());
}

// The hour form starts above 3600: that value gives "60:00", and 3601 splits into 1 hour and 1
// second, "01:00:01". Two digits are a minimum, so 360000 seconds show 100 hours in full. For -5
// the size is formatted first and the sign put in front.
TEST(Format, Durations) {
  const struct {
    qint64 seconds;
    const char* text;
  } cases[] = {
      {0, "00:00"},       {59, "00:59"},       {61, "01:01"},          {3599, "59:59"},
      {3600, "60:00"},    {3601, "01:00:01"},  {86399, "23:59:59"},    {360000, "100:00:00"},
      {-5, "-00:05"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDuration(c.seconds).toStdString(), c.text) << c.seconds;
}

TEST(Format, WeekdaysAndOrdinals) {
  EXPECT_EQ(weekdayName(0), "Sunday");
  EXPECT_EQ(weekdayName(6), "Saturday");
  EXPECT_EQ(weekdayName(7), "Sunday");
  // The remainder takes the sign of the dividend in C++: -1 % 7 is -1, which is no index into the
  // names.
  EXPECT_EQ(weekdayName(-1), "???");
  // The last two digits overrule the last one: 111 ends in 11 and takes "th", while 101 ends in 01
  // and takes "st".
  const struct {
    int n;
    const char* text;
  } cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"},   {12, "12th"},
               {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111th"}};
  for (const auto& c : cases) EXPECT_EQ(ordinalNumber(c.n).toStdString(), c.text) << c.n;
}

TEST(Format, ElisionAndExtensions) {
  const QString exact(75, QLatin1Char('a'));
  EXPECT_EQ(elideLongText(exact), exact);
  // 76 characters, one over the limit of 75: the first 72 stay and the dots bring the result back
  // to exactly 75.
  const QString longer = QString(72, QLatin1Char('b')) + QStringLiteral("cccc");
  EXPECT_EQ(elideLongText(longer), QString(72, QLatin1Char('b')) + QStringLiteral("..."));
  EXPECT_EQ(fileExtension(QStringLiteral("archive.tar.gz")), "gz");
  EXPECT_EQ(fileExtension(QStringLiteral("report")), "report");
  // A name ending in a point has an empty extension, unlike "report", which has no point and comes
  // back whole.
  EXPECT_EQ(fileExtension(QStringLiteral("name.")), "");
}

TEST(Format, GuidsAreUpperCaseVersion4AndNew) {
  // The fixed 4 is the UUID version, and the 8, 9, A or B that starts the fourth group is the
  // variant.
  const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
  QSet<QString> seen;
  for (int i = 0; i < 100; ++i) {
    const QString id = newGuid();
    EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100);
}

// Takes the clock time in the computer's own zone, the zone in which the tested functions turn the
// seconds back into a date. The expected texts so hold in whatever zone the tests run.
quint32 localTime(QDate d, int h, int m) { return quint32(QDateTime(d, QTime(h, m)).toSecsSinceEpoch()); }

// The lists and the dashboard write a clock time in one form, the user's locale's.
class RelativeDates : public ::testing::Test {
 protected:
  // The expected forms are American ("3:05 PM", "Mar 4"), so the computer's own locale must not
  // decide. Tests may set another default themselves: TearDown runs after a failed assertion too.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Calendar days and years decide, not elapsed time: 23:59 of the day before is already
// "Yesterday", and 31 December 2026, though ahead, is in the same year and gets "on". Years one
// away on either side name the month, others the year alone.
TEST_F(RelativeDates, AgainstToday) {
  const QDate today(2026, 6, 17);
  EXPECT_EQ(relativeDateTime(localTime(today, 15, 5), today), " at 3:05 PM");
  EXPECT_EQ(relativeDateTime(localTime(today, 0, 7), today), " at 12:07 AM");
  EXPECT_EQ(relativeDateTime(localTime(today.addDays(-1), 23, 59), today), "Yesterday");
  EXPECT_EQ(relativeDateTime(localTime(QDate(2026, 3, 4), 9, 0), today), " on Mar 4");
  EXPECT_EQ(relativeDateTime(localTime(QDate(2026, 12, 31), 9, 0), today), " on Dec 31");
  EXPECT_EQ(relativeDateTime(localTime(QDate(2025, 3, 4), 9, 0), today), " in Mar 2025");
  EXPECT_EQ(relativeDateTime(localTime(QDate(2027, 1, 2), 9, 0), today), " in Jan 2027");
  EXPECT_EQ(relativeDateTime(localTime(QDate(2019, 3, 4), 9, 0), today), " in 2019");

  EXPECT_EQ(relativeDateTimeLong(localTime(today, 15, 5), today), "Today at 3:05 PM");
  EXPECT_EQ(relativeDateTimeLong(localTime(today.addDays(-1), 8, 30), today), "Yesterday at 8:30 AM");
  EXPECT_EQ(relativeDateTimeLong(localTime(QDate(2026, 3, 4), 9, 0), today), "March 4");
  EXPECT_EQ(relativeDateTimeLong(localTime(QDate(2019, 3, 4), 9, 0), today), "March 4, 2019");
  // The current day, through the overload the windows call.
  EXPECT_TRUE(relativeDateTime(quint32(QDateTime::currentSecsSinceEpoch())).startsWith(" at "));
}

TEST_F(RelativeDates, TheListsAndTheDashboardShareTheLocalesClockTime) {
  const QDate today(2026, 6, 17);
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
    QLocale::setDefault(locale);
    const quint32 t = localTime(today, 15, 5);
    // The expected clock comes from the locale itself, so the test asks for agreement with it and
    // not for one spelling; the German literal at the end fixes one case.
    const QString clock = locale.toString(QTime(15, 5), QLocale::ShortFormat);
    EXPECT_EQ(relativeDateTime(t, today), " at " + clock) << locale.name().toStdString();
    EXPECT_EQ(relativeDateTimeLong(t, today), "Today at " + clock) << locale.name().toStdString();
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(relativeDateTimeLong(localTime(today, 15, 5), today), "Today at 15:05");
}

// Dates and times in the locale's words and order; a date and time with the whole year
// and seconds, as every list, report and default name writes it.
TEST_F(RelativeDates, DatesAndTimesInTheLocalesForm) {
  const QDate today(2026, 6, 17);
  // localTime takes hours and minutes only; the 56 seconds are added to give 21:52:56.
  const quint32 t = localTime(QDate(2026, 12, 16), 21, 52) + 56;
  // No translator is installed, so " on " stays English and only the date follows the locale.
  // Words that belong to the year go with it: Spanish "4 de marzo de 2019" shortens to "4 de
  // marzo", without a trailing "de".
  const struct {
    QLocale locale;
    const char *thisYear, *longThisYear, *longOtherYear, *full;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), " on Mar 4", "March 4", "March 4, 2019", "12/16/2026 9:52:56 PM"},
      {QLocale(QLocale::German, QLocale::Germany), " on 4. März", "4. März", "4. März 2019", "16.12.2026 21:52:56"},
      {QLocale(QLocale::French, QLocale::France), " on 4 mars", "4 mars", "4 mars 2019", "16/12/2026 21:52:56"},
      {QLocale(QLocale::Spanish, QLocale::Spain), " on 4 de mar", "4 de marzo", "4 de marzo de 2019", "16/12/2026 21:52:56"},
      {QLocale(QLocale::Russian, QLocale::Russia), " on 4 мар.", "4 марта", "4 марта 2019 г.", "16.12.2026 21:52:56"},
  };
  for (const auto& c : cases) {
    QLocale::setDefault(c.locale);
    const std::string name = c.locale.name().toStdString();
    EXPECT_EQ(relativeDateTime(localTime(QDate(2026, 3, 4), 9, 0), today).toStdString(), c.thisYear) << name;
    EXPECT_EQ(relativeDateTimeLong(localTime(QDate(2026, 3, 4), 9, 0), today).toStdString(), c.longThisYear) << name;
    EXPECT_EQ(relativeDateTimeLong(localTime(QDate(2019, 3, 4), 9, 0), today).toStdString(), c.longOtherYear) << name;
    EXPECT_EQ(formatUnixTime(t).toStdString(), c.full) << name;
  }
}

// The locale follows the interface language unless the computer's is of that language.
TEST_F(RelativeDates, TheLocaleFollowsTheLanguage) {
  useLocaleOfLanguage(QStringLiteral("fr_FR"));
  EXPECT_EQ(QLocale().language(), QLocale::French);
  // On a French computer its own locale is kept, which may be that of another country, so the
  // expected name is worked out from the system instead of being fixed.
  EXPECT_EQ(QLocale().name(), QLocale::system().language() == QLocale::French ? QLocale::system().name() : "fr_FR");
}

// Every catalogue is compiled into the program; the words change with it, the number
// forms do not.
TEST(Format, CataloguesTranslateTheWords) {
  const struct {
    const char* lang;
    const char* sunday;
    const char* yesterday;
  } cases[] = {
      {"de_DE", "Sonntag", "Gestern"},       {"es_ES", "Domingo", "Ayer"},   {"fr_FR", "Dimanche", "Hier"},
      {"he_IL", "יום ראשון", "אתמול"},     {"hr_HR", "Nedjelja", "Jučer"}, {"it_IT", "Domenica", "Ieri"},
      {"nl_NL", "Zondag", "Gisteren"},       {"pt_BR", "Domingo", "Ontem"},  {"pt_PT", "Domingo", "Ontem"},
      {"ru_RU", "Воскресенье", "Вчера"},
  };
  const QDate today(2026, 6, 17);
  for (const auto& c : cases) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(QLatin1String(c.lang))))
        << c.lang;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(weekdayName(0).toStdString(), c.sunday) << c.lang;
    // "Yesterday" is used because it holds no clock or date, so the catalogue alone decides the
    // result.
    EXPECT_EQ(relativeDateTime(localTime(today.addDays(-1), 9, 0), today).toStdString(), c.yesterday) << c.lang;
    // The default locale is not touched, so the point stays even for languages that write a comma;
    // only the unit may change.
    EXPECT_TRUE(formatByteSize(1536).startsWith("1.50 ")) << c.lang;
    QCoreApplication::removeTranslator(&translator);
  }
  EXPECT_EQ(weekdayName(0), "Sunday");
}

// A size or speed reads whole in the language: its unit and the "per second" too, in
// the language's own letters (Russian "КБ/с", "Б"), its figure in the locale's form.
TEST(Format, UnitsAndSpeedsComeFromTheCatalogue) {
  const QLocale saved;
  const struct {
    const char* lang;
    const char* speed;  // the engine's "66.406 KB" per second
    const char* bytes;  // 896 bytes
  } cases[] = {
      {"ru_RU", "66,406 \u041a\u0411/\u0441", "896 \u0411"},
      {"de_DE", "66,406 KB/s", "896 B"},
      {"en_US", "66.406 KB/s", "896 B"},
  };
  for (const auto& c : cases) {
    QTranslator translator;
    // English is the language of the source texts, so nothing is loaded and the translator is
    // never installed.
    if (QLatin1String(c.lang) != QLatin1String("en_US")) {
      ASSERT_TRUE(translator.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(QLatin1String(c.lang))));
      QCoreApplication::installTranslator(&translator);
    }
    // The locale brings the decimal sign and the catalogue the letters. For Russian, "66.406 KB/s"
    // is split into figure, unit and "/s", and each is converted on its own.
    QLocale::setDefault(QLocale(QLatin1String(c.lang)));
    EXPECT_EQ(localSizeText("66.406 KB/s").toStdString(), c.speed) << c.lang;
    EXPECT_EQ(formatByteSize(896).toStdString(), c.bytes) << c.lang;
    // The engine's text without a blank must read the same as the program's own figure for 896
    // bytes.
    EXPECT_EQ(localSizeText("896B").toStdString(), c.bytes) << c.lang;
    QCoreApplication::removeTranslator(&translator);
  }
  QLocale::setDefault(saved);
}

}  // namespace
}  // namespace pellory
