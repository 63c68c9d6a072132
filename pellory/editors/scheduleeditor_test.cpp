// The schedule editor's controls to a row and back, its preview line, and once-only
// moments around clock changes (Berlin: 29 March 2026 02:00 -> 03:00, 25 October 2026
// 03:00 -> 02:00).
#include "pellory/editors/scheduleeditor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTranslator>

#include "pellory/editors/editortesting.h"
#include "pellory/core/format.h"
#include "pellory/testing/by_name.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::LocalZone;
using pellory::testing::utc;

constexpr qint64 kHour = 3600, kDay = 86400;

// Five of the pages are filled before the kind is switched, so a value that leaked from another
// page into the row would show in the comparisons.
TEST(ScheduleEditor, ControlsGiveTheRowOfTheChosenKindOnly) {
  ScheduleEditorDialog d;
  EXPECT_EQ(widget<QComboBox>(&d, "frequencyOpt")->currentIndex(), 0);
  EXPECT_EQ(widget<QStackedWidget>(&d, "parameterArea")->currentWidget()->objectName(), "pageHourly");
  widget<QSpinBox>(&d, "hourly_Minute")->setValue(7);
  widget<QSpinBox>(&d, "daily_Hour")->setValue(99);  // typed past the bound: the box holds 23
  widget<QSpinBox>(&d, "daily_Minute")->setValue(5);
  widget<QCheckBox>(&d, "dowSun")->setChecked(true);
  widget<QCheckBox>(&d, "dowSat")->setChecked(true);
  widget<QSpinBox>(&d, "weekly_Hour")->setValue(9);
  widget<QSpinBox>(&d, "dayOfMonthOpt")->setValue(31);
  widget<QSpinBox>(&d, "monthly_Hour")->setValue(23);
  widget<QSpinBox>(&d, "monthly_Minute")->setValue(59);
  // Past the box's maximum, so 8640000 minutes are expected in the table below.
  widget<QSpinBox>(&d, "periodicFrequency")->setValue(9000000);
  widget<QSpinBox>(&d, "periodicOffset")->setValue(90);
  struct Want {
    const char* page;
    qint64 type, past, offset;
  } want[] = {
      {"pageHourly", kScheduleHourly, 7 * 60, 0},
      {"pageDaily", kScheduleDaily, 23 * kHour + 5 * 60, 0},
      {"pageWeekly", kScheduleWeekly, 9 * kHour, 0},
      {"pageMonthly", kScheduleMonthly, 30 * kDay + 23 * kHour + 59 * 60, 0},
      {"pageOnceOnly", kScheduleOnce, -1, 0},
      {"pagePeriodic", kSchedulePeriodic, 8640000LL * 60, 90 * 60},
  };
  // i is both the frequency index and the table row, so the table keeps the order of the box.
  for (int i = 0; i < 6; ++i) {
    widget<QComboBox>(&d, "frequencyOpt")->setCurrentIndex(i);
    EXPECT_EQ(widget<QStackedWidget>(&d, "parameterArea")->currentWidget()->objectName(), want[i].page);
    const EditableSchedule s = d.scheduleFromControls();
    EXPECT_EQ(s.FrequencyType, want[i].type);
    // The once-only moment depends on the machine's time zone, so its row has -1 and is not
    // compared.
    if (want[i].past >= 0) {
      EXPECT_EQ(s.SecondsPast, want[i].past) << want[i].page;
    }
    EXPECT_EQ(s.Offset, want[i].offset) << want[i].page;
    const bool weekly = want[i].type == kScheduleWeekly;
    // Sunday and Saturday were ticked, the first and last of the seven; the other kinds must give
    // no days at all.
    EXPECT_EQ(s.Weekdays, (std::array<bool, 7>{weekly, false, false, false, false, false, weekly}));
  }
  widget<QComboBox>(&d, "frequencyOpt")->setCurrentIndex(-1);
  // No row was preset, so there are no stored entries to carry over and the result equals a
  // default row.
  EXPECT_EQ(d.scheduleFromControls(), EditableSchedule{});
  EXPECT_EQ(widget<QLabel>(&d, "nextRuntime")->text(), "");
  d.commitControls();
  EXPECT_EQ(d.schedule(), EditableSchedule{});
}

// row goes in and back is what a commit makes of it. The daily case puts in 90061 seconds: the
// whole day falls away, 01:01:01 is left, and the boxes hold 01:01, so 3660 comes back. In the
// last case 90 and 30 seconds round down to 1 and 0 minutes.
TEST(ScheduleEditor, APresetRowComesBackAsTheDialogWritesIt) {
  struct Case {
    EditableSchedule row, back;
  } cases[] = {
      {{kScheduleDaily, kDay + kHour + 61, 0, {}}, {kScheduleDaily, kHour + 60, 0, {}}},
      {{kScheduleHourly, 45 * 60, 0, {}}, {kScheduleHourly, 45 * 60, 0, {}}},
      {{kScheduleWeekly, 8 * kHour + 30 * 60, 0, {false, true, false, false, false, true, false}},
       {kScheduleWeekly, 8 * kHour + 30 * 60, 0, {false, true, false, false, false, true, false}}},
      {{kScheduleMonthly, 21 * kDay + 7 * kHour + 5 * 60, 0, {}}, {kScheduleMonthly, 21 * kDay + 7 * kHour + 5 * 60, 0, {}}},
      {{kSchedulePeriodic, 7200, 600, {}}, {kSchedulePeriodic, 7200, 600, {}}},
      {{kSchedulePeriodic, 90, 30, {}}, {kSchedulePeriodic, 60, 0, {}}},
  };
  for (const Case& c : cases) {
    ScheduleEditorDialog d;
    d.setSchedule(c.row);
    // Before a commit the row is still the one given, including the parts the controls cannot
    // show.
    EXPECT_EQ(d.schedule(), c.row);
    d.commitControls();
    EXPECT_EQ(d.schedule(), c.back) << c.row.FrequencyType << " " << c.row.SecondsPast;
  }
  // An unknown kind leaves the controls as built.
  ScheduleEditorDialog d;
  d.setSchedule({8016, 5, 0, {}});
  EXPECT_EQ(widget<QComboBox>(&d, "frequencyOpt")->currentIndex(), 0);
  EXPECT_EQ(d.scheduleFromControls().FrequencyType, kScheduleHourly);
}

TEST(ScheduleEditor, PreviewShowsTheEarliestRunOrNone) {
  ScheduleEditorDialog d;
  widget<QComboBox>(&d, "frequencyOpt")->setCurrentIndex(2);
  EXPECT_EQ(widget<QLabel>(&d, "nextRuntime")->text(), "Next: none") << "a weekly row without days never runs";
  widget<QCheckBox>(&d, "dowThu")->setChecked(true);
  widget<QCheckBox>(&d, "dowMon")->setChecked(true);
  widget<QSpinBox>(&d, "weekly_Hour")->setValue(6);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  ScheduleConfig mon, thu;
  mon.FrequencyType = thu.FrequencyType = kScheduleWeekly;
  // A single weekly entry counts its seconds from the start of Sunday: Monday 06:00 is 108000 and
  // Thursday 06:00 is 367200.
  mon.SecondsPast = kDay + 6 * kHour;
  thu.SecondsPast = 4 * kDay + 6 * kHour;
  // Which of the two comes first depends on the day the test runs, so both are computed and the
  // smaller is taken.
  const qint64 earliest = std::min(nextScheduleTrigger(mon, now), nextScheduleTrigger(thu, now));
  EXPECT_EQ(widget<QLabel>(&d, "nextRuntime")->text(), "Next: " + formatUnixTime(quint32(earliest)));

  widget<QComboBox>(&d, "frequencyOpt")->setCurrentIndex(4);  // the untouched date, 1 January 2000, is past
  EXPECT_EQ(widget<QLabel>(&d, "nextRuntime")->text(), "Next: none");
  widget<QComboBox>(&d, "frequencyOpt")->setCurrentIndex(5);
  EXPECT_EQ(widget<QLabel>(&d, "nextRuntime")->text(), "Next: none") << "a period of 0 never runs";
  widget<QSpinBox>(&d, "periodicFrequency")->setValue(60);
  // The exact time depends on the clock, so the test asks only that some run is shown.
  EXPECT_NE(widget<QLabel>(&d, "nextRuntime")->text(), "Next: none");
}

TEST(ScheduleEditor, OnceOnlyKeepsItsMomentAcrossClockChanges) {
  // The zone has to be set before the dialogs convert anything, since they go by local time.
  LocalZone zone("Europe/Berlin");
  struct Case {
    const char* what;
    QDate date;
    int hour, minute;
    // Berlin is at UTC+1 in winter and UTC+2 in summer: 02:30 on 25 October comes first at 00:30
    // UTC and again at 01:30 UTC, so that case lists two.
    QList<qint64> moments;  // the instants that read as that wall time
  } cases[] = {
      {"03:00 on the spring-forward day", QDate(2026, 3, 29), 3, 0, {utc(2026, 3, 29, 1, 0)}},
      {"02:30 on the fall-back day", QDate(2026, 10, 25), 2, 30, {utc(2026, 10, 25, 0, 30), utc(2026, 10, 25, 1, 30)}},
      {"an ordinary day", QDate(2026, 1, 14), 9, 15, {utc(2026, 1, 14, 8, 15)}},
  };
  for (const Case& c : cases) {
    ScheduleEditorDialog typed;
    widget<QComboBox>(&typed, "frequencyOpt")->setCurrentIndex(4);
    widget<QDateEdit>(&typed, "dateOnceOnlyOpt")->setDate(c.date);
    widget<QSpinBox>(&typed, "onceonly_Hour")->setValue(c.hour);
    widget<QSpinBox>(&typed, "onceonly_Minute")->setValue(c.minute);
    typed.commitControls();
    // For a repeated time, typed controls cannot tell which of the two moments is meant, so either
    // one passes.
    EXPECT_TRUE(c.moments.contains(typed.schedule().SecondsPast)) << c.what << ": " << typed.schedule().SecondsPast;

    // Every moment of that wall time, opened and accepted unchanged, stays itself.
    for (qint64 moment : c.moments) {
      ScheduleEditorDialog opened;
      opened.setSchedule({kScheduleOnce, moment, 0, {}});
      EXPECT_EQ(widget<QComboBox>(&opened, "frequencyOpt")->currentIndex(), 4);
      EXPECT_EQ(widget<QDateEdit>(&opened, "dateOnceOnlyOpt")->date(), c.date) << c.what;
      EXPECT_EQ(widget<QSpinBox>(&opened, "onceonly_Hour")->value(), c.hour) << c.what;
      EXPECT_EQ(widget<QSpinBox>(&opened, "onceonly_Minute")->value(), c.minute) << c.what;
      opened.commitControls();
      // Rebuilding from the controls would give the same moment for both October cases, so this
      // passes only because an unchanged row keeps its stored moment.
      EXPECT_EQ(opened.schedule().SecondsPast, moment) << c.what;
    }
  }
  // A wall time the clock skips is the moment the clock shows an hour later.
  ScheduleEditorDialog skipped;
  widget<QComboBox>(&skipped, "frequencyOpt")->setCurrentIndex(4);
  widget<QDateEdit>(&skipped, "dateOnceOnlyOpt")->setDate(QDate(2026, 3, 29));
  widget<QSpinBox>(&skipped, "onceonly_Hour")->setValue(2);
  widget<QSpinBox>(&skipped, "onceonly_Minute")->setValue(30);
  skipped.commitControls();
  EXPECT_EQ(skipped.schedule().SecondsPast, utc(2026, 3, 29, 1, 30));
  // A changed time is built again from the controls.
  ScheduleEditorDialog d;
  d.setSchedule({kScheduleOnce, utc(2026, 1, 14, 8, 15), 0, {}});
  // The new minute no longer matches the opened row, so the moment is worked out anew: 09:45 in
  // Berlin is 08:45 UTC.
  widget<QSpinBox>(&d, "onceonly_Minute")->setValue(45);
  d.commitControls();
  EXPECT_EQ(d.schedule().SecondsPast, utc(2026, 1, 14, 8, 45));
  // Dates the stored 32-bit time cannot hold are not offered.
  widget<QDateEdit>(&d, "dateOnceOnlyOpt")->setDate(QDate(1960, 1, 1));
  // The date range set on the box pulls a date outside it to the nearer end.
  EXPECT_EQ(widget<QDateEdit>(&d, "dateOnceOnlyOpt")->date(), QDate(1970, 1, 2));
  widget<QDateEdit>(&d, "dateOnceOnlyOpt")->setDate(QDate(2200, 1, 1));
  EXPECT_EQ(widget<QDateEdit>(&d, "dateOnceOnlyOpt")->date(), QDate(2106, 2, 6));
}

TEST(ScheduleEditor, TextsFollowTheInterfaceLanguage) {
  QTranslator german;
  ASSERT_TRUE(german.load(QStringLiteral(":/locale/de_DE/LC_MESSAGES/quarnqt")));
  // Installed before the dialog is built, because its constructor fetches the control texts once
  // and keeps them.
  QCoreApplication::installTranslator(&german);
  ScheduleEditorDialog d;
  widget<QComboBox>(&d, "frequencyOpt")->setCurrentIndex(2);
  const QString preview = widget<QLabel>(&d, "nextRuntime")->text();
  const QString type = scheduleTypeText({kScheduleWeekly, 0, 0, {}});
  // The two listed days are Sunday and Monday; the other five default to false.
  const QString description = scheduleDescriptionText({kScheduleWeekly, 9 * kHour, 0, {false, true}});
  // The catalogue's earlier texts of the same context are still found beside these.
  const QString older = QCoreApplication::translate("utilQuarn", "New Storage Vault (%1)");
  // The German texts are already in strings and in the box items, so the checks can run after the
  // translator is gone from the application.
  QCoreApplication::removeTranslator(&german);
  EXPECT_EQ(preview, "Nächste: keine");
  EXPECT_EQ(type, "Wöchentlich");
  EXPECT_EQ(description, "Jeden Montag um 09:00");
  EXPECT_EQ(older, "Neuer Speichertresor (%1)");
  EXPECT_EQ(widget<QComboBox>(&d, "frequencyOpt")->itemText(4), "Einmalig");
}

}  // namespace
}  // namespace pellory
