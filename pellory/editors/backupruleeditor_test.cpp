// The backup rule editor on a profile with two vaults, driven through its buttons and
// the schedule, command and vault dialogs it opens, as the item editor drives it.
#include "pellory/core/format.h"
#include "pellory/editors/backupruleeditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTranslator>

#include "pellory/testing/by_name.h"
#include "pellory/vaults/creationflows.h"
#include "pellory/vaults/requestdestination.h"
#include "pellory/editors/advancedoptions.h"
#include "pellory/editors/commandeditor.h"
#include "pellory/editors/editortesting.h"
#include "pellory/editors/scheduleeditor.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/profile_state.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::openedDialog;
using vaults::RequestDestinationDialog;

// Both are in seconds. In a weekly schedule day 0 is Sunday, so kDay + 9 * kHour, 118800, means
// Monday at 09:00.
constexpr qint64 kHour = 3600, kDay = 86400;

// Sets only the type and the offset. The other fields keep what a fresh ScheduleConfig holds.
ScheduleConfig sched(qint64 type, qint64 past) {
  ScheduleConfig s;
  s.FrequencyType = type;
  s.SecondsPast = past;
  return s;
}

// Folds each schedule into one number, in stored order, so a single comparison checks types,
// offsets and sequence together. Type 8013 at 118800 seconds becomes 8013118800. A weekly offset
// stays below 604800, so it cannot run into the type's digits.
QList<qint64> pasts(const QList<ScheduleConfig>& list) {
  QList<qint64> out;
  for (const ScheduleConfig& s : list) out << s.FrequencyType * 1000000 + s.SecondsPast;
  return out;
}
// Must use the same factor as pasts(), or the two sides stop matching. The 64-bit argument
// matters: 8013 * 1000000 does not fit in 32 bits.
qint64 code(qint64 type, qint64 past) { return type * 1000000 + past; }

class BackupRuleEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProfileManager* m = ProfileManager::instance();
    // Copied before the test profile replaces it, because the manager is one instance shared by
    // all tests and TearDown has to put this back.
    saved = m->profile();
    UserProfileConfig p;
    // Beta goes in before Alpha, so the order of insertion and the order by name differ.
    p.Destinations["V2"].Description = "Beta vault";
    p.Destinations["V1"].Description = "Alpha vault";
    p.Sources["P1"].Description = "Documents";
    testing::serverProfile(p, m);
  }
  void TearDown() override {
    ProfileManager* m = ProfileManager::instance();
    // A save the vault flow started ends before the next test changes the profile.
    EXPECT_TRUE(QTest::qWaitFor([m] { return m->saveState == ProfileManager::SaveIdle; }, 60000));
    testing::serverProfile(saved, m);
  }

  // Opens the rule as the item editor does.
  void open(BackupRuleEditorDialog& d, const BackupRuleConfig& rule) {
    // The dialog lives in the calling test, and show() returns at once, so the test goes on
    // clicking in it with no modal loop to escape from.
    d.setRule(rule);
    d.show();
  }
  ScheduleEditorDialog* scheduleDialog(BackupRuleEditorDialog& d) { return openedDialog<ScheduleEditorDialog>(&d); }
  // Closes the dialog through its own button rather than by calling accept(). The dialog needs a
  // box named "buttonBox" with an OK button, as neither pointer is checked.
  void ok(QDialog* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }
  // The old selection is cleared first, so exactly this row is selected even if the list allows
  // several. The row must exist: topLevelItem() gives null outside the range.
  void selectRow(BackupRuleEditorDialog& d, int row) {
    widget<QTreeWidget>(&d, "scheduleList")->clearSelection();
    widget<QTreeWidget>(&d, "scheduleList")->topLevelItem(row)->setSelected(true);
  }
  // Joins both columns of each row with " | ", so a test compares the list as the user reads it,
  // from top to bottom.
  QStringList rows(BackupRuleEditorDialog& d) {
    QStringList out;
    for (int i = 0; i < widget<QTreeWidget>(&d, "scheduleList")->topLevelItemCount(); ++i) {
      out << widget<QTreeWidget>(&d, "scheduleList")->topLevelItem(i)->text(0) + " | " +
                 widget<QTreeWidget>(&d, "scheduleList")->topLevelItem(i)->text(1);
    }
    return out;
  }

  pellory::testing::InstallFolder folder;
  UserProfileConfig saved;
};

// Takes one row through adding, editing, cancelling and emptying. After a step the test looks at
// the stored schedules, the visible rows or both, since one row can stand for several schedules.
TEST_F(BackupRuleEditorTest, WeeklyRowForTwoDaysIsAddedEditedAndEmptied) {
  BackupRuleEditorDialog d;
  BackupRuleConfig rule;
  rule.Source = "P1";
  open(d, rule);
  EXPECT_EQ(widget<ElidedLabel>(&d, "sourceName")->text(), "Documents");
  EXPECT_EQ(widget<QComboBox>(&d, "destinationBox")->currentText(), "Alpha vault")
      << "a new rule takes the first vault by name";
  EXPECT_FALSE(widget<QToolButton>(&d, "editSchedule")->isEnabled());

  QTest::mouseClick(widget<QToolButton>(&d, "addSchedule"), Qt::LeftButton);
  ScheduleEditorDialog* s = scheduleDialog(d);
  ASSERT_NE(s, nullptr);
  // Index 2 is the weekly choice, as the row text further down confirms. The day boxes and the
  // hour set next belong to that choice.
  widget<QComboBox>(s, "frequencyOpt")->setCurrentIndex(2);
  widget<QCheckBox>(s, "dowMon")->click();
  widget<QCheckBox>(s, "dowFri")->click();
  widget<QSpinBox>(s, "weekly_Hour")->setValue(9);
  // The exact time depends on the clock of the test run, so only the prefix is fixed and "none" is
  // ruled out.
  EXPECT_TRUE(widget<QLabel>(s, "nextRuntime")->text().startsWith("Next: "));
  EXPECT_NE(widget<QLabel>(s, "nextRuntime")->text(), "Next: none");
  ok(s);
  EXPECT_EQ(rows(d), (QStringList{"Weekly | Every Monday, Friday at 09:00"}));
  // The single row is stored as one schedule for each day: Monday is 86400 + 32400 = 118800 and
  // Friday 432000 + 32400 = 464400.
  EXPECT_EQ(pasts(d.rule().Schedules), (QList<qint64>{code(8013, kDay + 9 * kHour), code(8013, 5 * kDay + 9 * kHour)}));
  EXPECT_EQ(d.rule().Destination, "V1");

  // One row for both days: a new time moves both.
  selectRow(d, 0);
  // Selecting the row is what turns the button on; it was off while the list was empty.
  EXPECT_TRUE(widget<QToolButton>(&d, "editSchedule")->isEnabled());
  QTest::mouseClick(widget<QToolButton>(&d, "editSchedule"), Qt::LeftButton);
  s = scheduleDialog(d);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(widget<QCheckBox>(s, "dowMon")->isChecked());
  EXPECT_TRUE(widget<QCheckBox>(s, "dowFri")->isChecked());
  EXPECT_EQ(widget<QSpinBox>(s, "weekly_Hour")->value(), 9);
  widget<QSpinBox>(s, "weekly_Hour")->setValue(10);
  ok(s);
  // Both offsets move by one hour, to 122400 and 468000. Had the dialog edited one stored entry
  // alone, the row would have split in two.
  EXPECT_EQ(pasts(d.rule().Schedules), (QList<qint64>{code(8013, kDay + 10 * kHour), code(8013, 5 * kDay + 10 * kHour)}));

  // Cancelling changes nothing.
  selectRow(d, 0);
  QTest::mouseClick(widget<QToolButton>(&d, "editSchedule"), Qt::LeftButton);
  s = scheduleDialog(d);
  widget<QSpinBox>(s, "weekly_Hour")->setValue(3);
  s->reject();
  EXPECT_EQ(rows(d), (QStringList{"Weekly | Every Monday, Friday at 10:00"}));

  // No day left: the row is stored as nothing and vanishes.
  selectRow(d, 0);
  QTest::mouseClick(widget<QToolButton>(&d, "editSchedule"), Qt::LeftButton);
  s = scheduleDialog(d);
  widget<QCheckBox>(s, "dowMon")->click();
  widget<QCheckBox>(s, "dowFri")->click();
  ok(s);
  EXPECT_TRUE(d.rule().Schedules.isEmpty());
  EXPECT_EQ(widget<QTreeWidget>(&d, "scheduleList")->topLevelItemCount(), 0);
}

// Shows the two ways the stored list changes. Adding leaves the existing entries where they are
// and puts the new one last; deleting writes the list again from the rows, which sorts the days
// inside a weekly row.
TEST_F(BackupRuleEditorTest, AddAppendsWhileEditAndDeleteRewriteSundayFirst) {
  BackupRuleEditorDialog d;
  BackupRuleConfig rule;
  rule.Source = "P1";
  rule.Destination = "V2";
  // Friday comes first and Monday last, with the daily entry between them. The two weekly ones
  // share 09:00, so they still appear as one row, listed before the daily one.
  rule.Schedules = {sched(8013, 5 * kDay + 9 * kHour), sched(8011, 7 * kHour), sched(8013, kDay + 9 * kHour)};
  open(d, rule);
  EXPECT_EQ(widget<QComboBox>(&d, "destinationBox")->currentText(), "Beta vault");
  EXPECT_EQ(rows(d), (QStringList{"Weekly | Every Monday, Friday at 09:00", "Daily | 07:00"}));

  // Typed text survives every reload.
  QTest::keyClicks(widget<QLineEdit>(&d, "descriptionText"), "Nightly");
  EXPECT_EQ(d.windowTitle(), "Nightly | Schedule");
  QTest::mouseClick(widget<QToolButton>(&d, "addSchedule"), Qt::LeftButton);
  ScheduleEditorDialog* s = scheduleDialog(d);
  // The type is left alone: a new schedule starts as hourly. Five minutes past the hour is stored
  // as 300 seconds under type 8012.
  widget<QSpinBox>(s, "hourly_Minute")->setValue(5);
  ok(s);
  EXPECT_EQ(pasts(d.rule().Schedules), (QList<qint64>{code(8013, 5 * kDay + 9 * kHour), code(8011, 7 * kHour),
                                                    code(8013, kDay + 9 * kHour), code(8012, 300)}));
  EXPECT_EQ(widget<QLineEdit>(&d, "descriptionText")->text(), "Nightly");

  // Row 1 is the daily entry. Once it is gone Monday, 118800, stands before Friday, 464400,
  // although Friday was stored first until now.
  selectRow(d, 1);
  QTest::mouseClick(widget<QToolButton>(&d, "delSchedule"), Qt::LeftButton);
  EXPECT_EQ(pasts(d.rule().Schedules),
            (QList<qint64>{code(8013, kDay + 9 * kHour), code(8013, 5 * kDay + 9 * kHour), code(8012, 300)}));
  EXPECT_EQ(rows(d), (QStringList{"Weekly | Every Monday, Friday at 09:00", "Hourly | 5 minute(s) past the hour"}));
  EXPECT_EQ(d.rule().Description, "Nightly");
  // The rule came without a creation time, so it receives the same moment as the modification
  // time. The next test covers a rule that already has one.
  EXPECT_GT(d.rule().ModifyTime, 0);
  EXPECT_EQ(d.rule().CreateTime, d.rule().ModifyTime);

  // Deleting with nothing selected changes nothing.
  widget<QTreeWidget>(&d, "scheduleList")->clearSelection();
  QTest::mouseClick(widget<QToolButton>(&d, "delSchedule"), Qt::LeftButton);
  // Monday, Friday and the hourly entry are still there.
  EXPECT_EQ(d.rule().Schedules.size(), 3);

  // Without a description the title loses the separator too and is just the plain word.
  widget<QLineEdit>(&d, "descriptionText")->clear();
  EXPECT_EQ(d.windowTitle(), "Schedule");
}

// Changes a command, a time limit and a trigger in their separate parts of the dialog, then saves
// and checks that all of them arrive in one rule while its source and creation time stay.
TEST_F(BackupRuleEditorTest, CommandAndOptionsReachTheAcceptedRule) {
  BackupRuleEditorDialog d;
  BackupRuleConfig rule;
  rule.Source = "P1";
  rule.Destination = "V1";
  rule.CreateTime = 1700000000;
  rule.EventTriggers.OnPCBootIfLastJobMissed = true;
  open(d, rule);
  EXPECT_TRUE(widget<QCheckBox>(&d, "triggerPCBootIfMissed")->isChecked());
  // The page with the command editor is brought to the front first, so the simulated click lands
  // on a visible button.
  widget<QTabWidget>(&d, "tabWidget")->setCurrentIndex(2);
  QTest::mouseClick(widget<QToolButton>(widget<CommandEditor>(&d, "commandEditor"), "addCommandBtn"), Qt::LeftButton);
  auto* c = openedDialog<PrePostCommandEditorDialog>(widget<CommandEditor>(&d, "commandEditor"));
  ASSERT_NE(c, nullptr);
  // "Before" is already chosen and the test leaves it so, which is why the command ends up in
  // PreExec and PostExec stays empty.
  EXPECT_TRUE(widget<QRadioButton>(c, "checkBefore")->isChecked());
  QTest::keyClicks(widget<QLineEdit>(c, "commandText"), "echo hi");
  ok(c);
  widget<QTabWidget>(&d, "tabWidget")->setCurrentIndex(0);
  widget<QCheckBox>(widget<BackupJobAdvancedOptionsWidget>(&d, "advancedOptions"), "stopAfter")->click();
  widget<QSpinBox>(widget<BackupJobAdvancedOptionsWidget>(&d, "advancedOptions"), "stopAfterHours")->setValue(1);
  widget<QSpinBox>(widget<BackupJobAdvancedOptionsWidget>(&d, "advancedOptions"), "stopAfterMinutes")->setValue(30);
  widget<QCheckBox>(&d, "triggerPCBoot")->click();

  // The value -1 is neither Accepted nor Rejected, so a dialog that never finished fails the check
  // below as well.
  int result = -1;
  QObject::connect(&d, &QDialog::finished, [&result](int r) { result = r; });
  QTest::mouseClick(widget<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  ASSERT_EQ(result, QDialog::Accepted);
  // Called by the test itself after the dialog has closed, before the rule is read.
  d.saveToRule();
  // One hour and thirty minutes: 3600 + 1800 seconds.
  EXPECT_EQ(d.rule().Options.StopAfter, 5400);
  EXPECT_EQ(d.rule().PreExec, QStringList{"echo hi"});
  EXPECT_TRUE(d.rule().PostExec.isEmpty());
  EXPECT_TRUE(d.rule().EventTriggers.OnPCBoot);
  // A creation time that was already set is kept, not replaced by the time of saving.
  EXPECT_EQ(d.rule().CreateTime, 1700000000);
  EXPECT_EQ(d.rule().Source, "P1");
}

TEST_F(BackupRuleEditorTest, AnAddedVaultIsSelectedAndTypedTextStays) {
  // The request dialog lists the providers as soon as it opens: none are offered. The
  // server adds the vault a request asks for: the profile fetched afterwards holds it.
  UserProfileConfig served = ProfileManager::instance()->profile();
  // Changes a copy. The manager's own profile has no V9 until the dialog's flow fetches the
  // profile from the script below.
  served.Destinations["V9"].Description = "Gamma vault";
  pellory::testing::InstallFolder engine;
  // The shell tries the patterns in order against all arguments joined: "hash" first, then
  // "get-profile", which prints the prepared profile, and an empty object for the rest. The JSON
  // sits inside single quotes, so no name in the profile may contain one.
  engine.installScript("case \"$*\" in *hash*) echo '{}' ;; *get-profile*) echo '" +
                       QJsonDocument(toJson(served)).toJson(QJsonDocument::Compact) + "' ;; *) echo '{}' ;; esac\n");
  BackupRuleEditorDialog d;
  BackupRuleConfig rule;
  rule.Source = "P1";
  rule.Destination = "V2";
  open(d, rule);
  // As the item editors hand it over.
  d.setNewVaultFlow(&vaults::newStorageVault);
  QTest::keyClicks(widget<QLineEdit>(&d, "descriptionText"), "Typed first");

  // The request is cancelled: nothing changes.
  QTest::mouseClick(widget<QToolButton>(&d, "destinationAddButton"), Qt::LeftButton);
  auto* request = openedDialog<RequestDestinationDialog>(&d);
  ASSERT_NE(request, nullptr);
  request->reject();
  EXPECT_EQ(widget<QComboBox>(&d, "destinationBox")->currentData().toString(), "V2");

  QTest::mouseClick(widget<QToolButton>(&d, "destinationAddButton"), Qt::LeftButton);
  request = openedDialog<RequestDestinationDialog>(&d);
  ASSERT_NE(request, nullptr);
  widget<QDialogButtonBox>(request, "buttonBox")->button(QDialogButtonBox::Ok)->click();
  // The click returns before the new profile has arrived, so the test waits for the third entry,
  // V9 beside V1 and V2.
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QComboBox>(&d, "destinationBox")->count() == 3; }, testing::kWaitMs));
  EXPECT_EQ(widget<QComboBox>(&d, "destinationBox")->currentData().toString(), "V9");
  EXPECT_EQ(widget<QComboBox>(&d, "destinationBox")->currentText(), "Gamma vault");
  EXPECT_EQ(widget<QLineEdit>(&d, "descriptionText")->text(), "Typed first");
  d.saveToRule();
  EXPECT_EQ(d.rule().Destination, "V9");
}

// Covers the add button under the two policy flags, the names shown for an item the profile lacks,
// and a rule that has no vault to choose from.
TEST_F(BackupRuleEditorTest, ItemNamePolicyAndAProfileWithoutVaults) {
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.PreventRequestStorageVault = true; }, ProfileManager::instance());
  {
    BackupRuleEditorDialog d;
    // Preventing requests alone leaves the button there. isHidden() is used because the dialog is
    // not shown yet, and isVisible() would be false for any child of it.
    EXPECT_FALSE(widget<QToolButton>(&d, "destinationAddButton")->isHidden());
    BackupRuleConfig rule;
    // No source has this id, so the name falls back to a placeholder. The id itself must survive
    // saving, as checked below.
    rule.Source = "gone";
    open(d, rule);
    EXPECT_EQ(widget<ElidedLabel>(&d, "sourceName")->text(), "{unknown}");
    // Loads the same rule again with a name handed in, which wins over the lookup in the profile.
    d.setRule(d.rule(), QStringLiteral("Not saved yet"));
    EXPECT_EQ(widget<ElidedLabel>(&d, "sourceName")->text(), "Not saved yet");
    d.saveToRule();
    EXPECT_EQ(d.rule().Source, "gone");
  }
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.PreventAddCustomStorageVault = true; }, ProfileManager::instance());
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Destinations.clear(); }, ProfileManager::instance());
  BackupRuleEditorDialog d;
  EXPECT_TRUE(widget<QToolButton>(&d, "destinationAddButton")->isHidden());
  open(d, BackupRuleConfig{});
  // With no vault in the box there is nothing to store to, so saving is switched off. saveToRule()
  // can still be called and leaves the destination empty.
  EXPECT_FALSE(widget<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Save)->isEnabled());
  d.saveToRule();
  EXPECT_EQ(d.rule().Destination, "");
}

// A new rule's default name is shown from "New ", and a monthly schedule's text whole,
// in English and in the longer German.
TEST_F(BackupRuleEditorTest, TheDefaultNameAndTheScheduleTextsAreShownWhole) {
  // The empty string stands for the built-in English texts: no translator is loaded for it.
  for (const char* language : {"", "de_DE"}) {
    // Made anew for each language. If a check ends the test early, the destructor of QTranslator
    // takes it out of the application.
    QTranslator translator;
    if (*language) {
      ASSERT_TRUE(translator.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(language)));
      QCoreApplication::installTranslator(&translator);
    }
    BackupRuleEditorDialog d;
    BackupRuleConfig rule;
    // Translated here, after the translator is installed, so the name has the length it has in
    // that language.
    rule.Description = QCoreApplication::translate("utilQuarn", "New Schedule (%1)")
                           .arg(formatDateTime(QDateTime(QDate(2026, 12, 16), QTime(16, 5, 36))));
    rule.Schedules = {sched(kScheduleMonthly, 27 * kDay + 1 * kHour), sched(kScheduleDaily, 9 * kHour)};
    // Monday to Friday at one time fold into a single row, which gives a long text listing five
    // days.
    for (int day = 1; day <= 5; ++day) rule.Schedules << sched(kScheduleWeekly, day * kDay + 19 * kHour);
    open(d, rule);
    // Column widths are worth measuring only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // With the cursor at the start the field shows the beginning of a name too long for it, not
    // the end.
    EXPECT_EQ(widget<QLineEdit>(&d, "descriptionText")->cursorPosition(), 0) << language;
    widget<QTabWidget>(&d, "tabWidget")->setCurrentIndex(1);
    // Lets the page just brought forward finish its layout before it is measured.
    QApplication::processEvents();
    QTreeWidget* list = widget<QTreeWidget>(&d, "scheduleList");
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      for (int c = 0; c < 2; ++c) {
        const QString text = list->topLevelItem(r)->text(c);
        // A column narrower than its text would cut it short with an ellipsis. The 4 pixels are
        // added as a margin.
        EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(text) + 4) << language << " " << text.toStdString();
      }
    }
    // Both columns together also have to fit the visible area, so nothing needs scrolling
    // sideways.
    EXPECT_GE(list->viewport()->width(), list->columnWidth(0) + list->columnWidth(1)) << language;
    if (*language) QCoreApplication::removeTranslator(&translator);
  }
}

TEST_F(BackupRuleEditorTest, TextsFollowTheInterfaceLanguage) {
  QTranslator german;
  ASSERT_TRUE(german.load(QStringLiteral(":/locale/de_DE/LC_MESSAGES/quarnqt")));
  // Installed before the dialog is built, since the texts are looked up while it is made and
  // filled.
  QCoreApplication::installTranslator(&german);
  BackupRuleEditorDialog d;
  open(d, BackupRuleConfig{});
  // The texts are already set by now, so the checks below still find them in German, and the
  // following tests run without the translator.
  QCoreApplication::removeTranslator(&german);
  EXPECT_EQ(widget<QTabWidget>(&d, "tabWidget")->tabText(1), "Zeit");
  EXPECT_EQ(d.windowTitle(), "Zeitplan");
  EXPECT_EQ(widget<ElidedLabel>(&d, "sourceName")->text(), "{unbekannt}");
  EXPECT_EQ(
      widget<QCheckBox>(widget<BackupJobAdvancedOptionsWidget>(&d, "advancedOptions"), "skipAlreadyRunning")->text(),
      "Überspringen, wenn bereits aktiv");
  EXPECT_EQ(widget<QTreeWidget>(widget<CommandEditor>(&d, "commandEditor"), "commandList")->headerItem()->text(1),
            "Befehl");
}

}  // namespace
}  // namespace pellory
