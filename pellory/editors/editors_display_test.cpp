// Pictures of every editor on a real display, filled as a user meets them, saved for
// review under build/screenshots.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QTranslator>
#include <QRadioButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "pellory/core/format.h"
#include "pellory/editors/advancedoptions.h"
#include "pellory/editors/backupruleeditor.h"
#include "pellory/editors/commandeditor.h"
#include "pellory/editors/retentioneditor.h"
#include "pellory/editors/scheduleeditor.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/profile_state.h"

namespace pellory {
namespace {

using testing::widget;

// One dialog with one rule serves all three pictures; just the current tab changes between them.
// The profile manager is a shared instance, so the test copies its profile first and puts the copy
// back at the end; otherwise the names set here would reach later tests.
TEST(DisplayEditors, BackupRuleEditorTabs) {
  ProfileManager* m = ProfileManager::instance();
  const UserProfileConfig saved = m->profile();
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Destinations["V1"].Description = "Office NAS"; }, m);
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Destinations["V1"].location.DestinationType = kStorageLocal; }, m);
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Destinations["V2"].Description = "Cloud vault"; }, m);
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Sources["P1"].Description = "Documents and spreadsheets"; }, m);
  // Created after the profile changes, so the names of V1, V2 and P1 are in place whenever the
  // dialog reads them.
  BackupRuleEditorDialog d;
  BackupRuleConfig rule;
  rule.Description = "Weekday evenings";
  rule.Source = "P1";
  rule.Destination = "V1";
  // 5400 seconds are an hour and a half, and 1572864 below is 1.5 times 1048576, so neither limit
  // is a whole number of its larger unit.
  rule.Options.StopAfter = 5400;
  rule.Options.LimitVaultSpeedBps = 1572864;
  rule.PreExec = QStringList{"net use X: \\\\server\\share"};
  rule.PostExec = QStringList{"echo done >> C:\\backup.log"};
  ScheduleConfig weekly, daily, periodic;
  weekly.FrequencyType = kScheduleWeekly;
  // One full day and 19 hours, 154800 seconds in all. The copy made below adds four more days,
  // which gives 500400: five full days and the same 19 hours.
  weekly.SecondsPast = 86400 + 19 * 3600;
  daily.FrequencyType = kScheduleDaily;
  // 9000 seconds, which is 02:30 counted from midnight.
  daily.SecondsPast = 2 * 3600 + 30 * 60;
  periodic.FrequencyType = kSchedulePeriodic;
  // The period is two hours and the offset a quarter of an hour, both in seconds.
  periodic.SecondsPast = 7200;
  periodic.Offset = 900;
  ScheduleConfig friday = weekly;
  friday.SecondsPast += 4 * 86400;
  rule.Schedules = {weekly, friday, daily, periodic};
  rule.EventTriggers.OnPCBootIfLastJobMissed = true;
  d.setRule(rule);
  pellory::testing::showAndSaveScreenshot(&d, "BackupRuleEditorDialog-General");
  widget<QTabWidget>(&d, "tabWidget")->setCurrentIndex(1);
  pellory::testing::showAndSaveScreenshot(&d, "BackupRuleEditorDialog-Time");
  widget<QTabWidget>(&d, "tabWidget")->setCurrentIndex(2);
  pellory::testing::showAndSaveScreenshot(&d, "BackupRuleEditorDialog-Command");
  testing::serverProfile(saved, m);
}

// A new rule as "Add..." opens it: the default name from its start, a monthly schedule's
// text whole, in English and German.
TEST(DisplayEditors, NewBackupRuleWithAMonthlySchedule) {
  ProfileManager* m = ProfileManager::instance();
  const UserProfileConfig saved = m->profile();
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Destinations["V1"].Description = "Office NAS"; }, m);
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Sources["P1"].Description = "Documents and spreadsheets"; }, m);
  // The dialog is built inside the callback, so its texts are looked up under the language of that
  // run and not carried over from the one before.
  pellory::testing::inEnglishAndGerman([&](const QString& language) {
  BackupRuleEditorDialog d;
  BackupRuleConfig rule;
  // A fixed date and time instead of the current one keeps the default name the same in each run
  // of the test.
  rule.Description = QCoreApplication::translate("utilQuarn", "New Schedule (%1)")
                           .arg(formatDateTime(QDateTime(QDate(2026, 12, 16), QTime(16, 5, 36))));
  rule.Source = "P1";
  rule.Destination = "V1";
  ScheduleConfig monthly;
  monthly.FrequencyType = kScheduleMonthly;
  // 27 full days and one hour, 2336400 seconds. Counted from the start of a month that is the 28th
  // at 01:00, a day that February has too.
  monthly.SecondsPast = 27 * 86400 + 3600;
  rule.Schedules = {monthly};
  d.setRule(rule);
  // The language is part of the file name, so the second run does not overwrite the first run's
  // picture.
  pellory::testing::showAndSaveScreenshot(&d, QStringLiteral("BackupRuleEditorDialog-New-General-%1").arg(language));
  widget<QTabWidget>(&d, "tabWidget")->setCurrentIndex(1);
  pellory::testing::showAndSaveScreenshot(&d, QStringLiteral("BackupRuleEditorDialog-New-Time-%1").arg(language));
  });
  testing::serverProfile(saved, m);
}

// The names must follow the order of the entries in frequencyOpt, because the loop index picks
// both the entry and the file name. A new kind needs a name here and a higher loop bound. Each
// pass has a fresh dialog and fills the fields of all kinds, so the passes differ just in the
// chosen frequency.
TEST(DisplayEditors, ScheduleEditorOfEachKind) {
  const char* names[] = {"Hourly", "Daily", "Weekly", "Monthly", "OnceOnly", "Periodic"};
  for (int i = 0; i < 6; ++i) {
    ScheduleEditorDialog d;
    widget<QComboBox>(&d, "frequencyOpt")->setCurrentIndex(i);
    widget<QSpinBox>(&d, "hourly_Minute")->setValue(15);
    widget<QSpinBox>(&d, "daily_Hour")->setValue(21);
    widget<QCheckBox>(&d, "dowMon")->setChecked(true);
    widget<QCheckBox>(&d, "dowWed")->setChecked(true);
    widget<QCheckBox>(&d, "dowFri")->setChecked(true);
    widget<QSpinBox>(&d, "weekly_Hour")->setValue(9);
    widget<QSpinBox>(&d, "dayOfMonthOpt")->setValue(22);
    widget<QSpinBox>(&d, "monthly_Hour")->setValue(7);
    widget<QSpinBox>(&d, "monthly_Minute")->setValue(5);
    // Taken from today's date so that the single run lies three days ahead whenever the test runs;
    // this picture therefore changes from day to day.
    widget<QDateEdit>(&d, "dateOnceOnlyOpt")->setDate(QDate::currentDate().addDays(3));
    widget<QSpinBox>(&d, "onceonly_Hour")->setValue(18);
    widget<QSpinBox>(&d, "periodicFrequency")->setValue(120);
    widget<QSpinBox>(&d, "periodicOffset")->setValue(30);
    pellory::testing::showAndSaveScreenshot(&d, QStringLiteral("ScheduleEditorDialog-%1").arg(names[i]));
  }
}

// Each range sets its Type and the fields used with it here: Jobs for the first, a count and an
// offset for the weeks and the months. The weeks range is shown twice, as a row of the policy and
// alone in the range editor, so the two pictures can be compared.
TEST(DisplayEditors, RetentionEditors) {
  RetentionPolicyEditor p;
  RetentionPolicy policy;
  policy.Mode = 802;
  RetentionRange last, weeks, months;
  last.Type = 900;
  last.Jobs = 30;
  weeks.Type = 906;
  weeks.Weeks = 8;
  weeks.WeekOffset = 1;
  months.Type = 905;
  months.Months = 12;
  months.MonthOffset = 1;
  policy.Ranges = {last, weeks, months};
  p.setPolicy(policy);
  pellory::testing::showAndSaveScreenshot(&p, "RetentionPolicyEditor");

  RetentionRangeEditor r;
  r.setRange(weeks);
  pellory::testing::showAndSaveScreenshot(&r, "RetentionRangeEditor");
}

TEST(DisplayEditors, CommandDialogAndAdvancedOptions) {
  // Declared before the dialog that takes its address, so it is destroyed after the dialog.
  CommandEditor editor;
  PrePostCommandEditorDialog c(&editor);
  widget<QRadioButton>(&c, "checkAfter")->setChecked(true);
  widget<QLineEdit>(&c, "commandText")->setText("C:\\scripts\\notify.cmd --job finished");
  pellory::testing::showAndSaveScreenshot(&c, "PrePostCommandEditorDialog");

  BackupJobAdvancedOptionsWidget w;
  BackupJobAdvancedOptions o;
  o.SkipAlreadyRunning = true;
  // Eight hours are 28800 seconds, and the speed limit below comes to 5242880; both are whole
  // numbers of their larger units, unlike those in the rule editor's test.
  o.StopAfter = 8 * 3600;
  o.LimitVaultSpeedBps = 5 * 1048576;
  o.UseOnDiskIndexes = true;
  w.setOptions(o, false, 0);
  pellory::testing::showAndSaveScreenshot(&w, "BackupJobAdvancedOptionsWidget");
}

}  // namespace
}  // namespace pellory
