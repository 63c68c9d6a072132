// The retention policy editor and the range editor it opens: the keep options, the
// range list's buttons, the type table, and stored values that come back unchanged.
#include "pellory/editors/retentioneditor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/editors/editortesting.h"
#include "pellory/testing/by_name.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::LocalZone;
using pellory::testing::openedDialog;
using pellory::testing::utc;

// Builds a range from its type and counts; offsets and timestamp keep the defaults of
// RetentionRange unless a test sets them.
RetentionRange range(qint64 type, qint64 jobs = 0, qint64 days = 0, qint64 weeks = 0, qint64 months = 0) {
  RetentionRange r;
  r.Type = type;
  r.Jobs = jobs;
  r.Days = days;
  r.Weeks = weeks;
  r.Months = months;
  return r;
}

// Clicks the real OK button instead of calling accept(), so the button box wiring and the
// overridden accept() are tested together.
void ok(QDialog* dialog) {
  auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Spells the types out again on purpose: a reordered table would otherwise agree with itself,
// while stored types would select the wrong entry.
TEST(RetentionRangeEditor, TypeTableBothWays) {
  const qint64 types[] = {900, 902, 901, 903, 906, 905};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rangeTypeTable[i], types[i]);
    EXPECT_EQ(rangeTypeIndex(types[i]), i);
    RetentionRangeEditor e;
    widget<QComboBox>(&e, "rangeType")->setCurrentIndex(i);
    EXPECT_EQ(e.rangeFromControls().Type, types[i]);
  }
  RetentionRangeEditor e;
  // 904 has no entry, so it opens at the last position and is read back as 905, the type found
  // there.
  e.setRange(range(904, 0, 0, 0, 4));
  EXPECT_EQ(widget<QComboBox>(&e, "rangeType")->currentIndex(), 5);
  EXPECT_EQ(e.rangeFromControls().Type, 905);
  e.setRange(range(77));
  EXPECT_EQ(widget<QComboBox>(&e, "rangeType")->currentIndex(), 5);
}

// No setRange is called here, so the values come from the constructor and not from a preset.
TEST(RetentionRangeEditor, DefaultsAndZeroCounts) {
  // The default date is local midnight, so the zone is fixed. Berlin is one hour ahead of UTC in
  // winter, which puts the expected timestamp at 23:00 on the day before.
  LocalZone zone("Europe/Berlin");
  RetentionRangeEditor e;
  RetentionRange r = e.rangeFromControls();
  EXPECT_EQ(r.Type, 900);
  EXPECT_EQ(r.Jobs, 3);
  EXPECT_EQ(r.Days + r.Weeks + r.Months + r.WeekOffset, 0);
  EXPECT_EQ(r.MonthOffset, 1);
  EXPECT_EQ(r.Timestamp, utc(1999, 12, 31, 23)) << "1 January 2000 00:00 local";
  struct Case {
    int index;
    qint64 days, weeks, months;
  } cases[] = {{3, 1, 0, 0}, {4, 0, 1, 0}, {5, 0, 0, 1}, {1, 0, 0, 0}};
  // One editor serves all cases: raising 0 to 1 changes the returned range and not the spin box,
  // so the day added for index 3 is gone again at index 4. Index 1 keeps its three zeros, because
  // that type is refused in accept() and not corrected here.
  for (const Case& c : cases) {
    widget<QComboBox>(&e, "rangeType")->setCurrentIndex(c.index);
    r = e.rangeFromControls();
    EXPECT_EQ(r.Days, c.days) << c.index;
    EXPECT_EQ(r.Weeks, c.weeks) << c.index;
    EXPECT_EQ(r.Months, c.months) << c.index;
  }
}

TEST(RetentionRangeEditor, FieldsFollowTheTypeAndDisabledOnesStillReturn) {
  RetentionRangeEditor e;
  widget<QSpinBox>(&e, "numBackups")->setValue(7);
  EXPECT_TRUE(widget<QSpinBox>(&e, "numBackups")->isEnabled());
  EXPECT_FALSE(widget<QDateTimeEdit>(&e, "pickDate")->isEnabled());
  // Position 2 is the specific date, which turns the backup count off and the date on, each with
  // its label.
  widget<QComboBox>(&e, "rangeType")->setCurrentIndex(2);
  EXPECT_FALSE(widget<QSpinBox>(&e, "numBackups")->isEnabled());
  EXPECT_FALSE(widget<QLabel>(&e, "numBackupsLabel")->isEnabled());
  EXPECT_TRUE(widget<QDateTimeEdit>(&e, "pickDate")->isEnabled());
  EXPECT_TRUE(widget<QLabel>(&e, "pickDateLabel")->isEnabled());
  // The disabled box still delivers its 7, so trying another type does not lose what was typed.
  EXPECT_EQ(e.rangeFromControls().Jobs, 7);
  // Position 4 is the weekly type: the weekday belongs to it, while the day of the month and the
  // number of days do not.
  widget<QComboBox>(&e, "rangeType")->setCurrentIndex(4);
  EXPECT_TRUE(widget<QComboBox>(&e, "weekOffset")->isEnabled());
  EXPECT_TRUE(widget<QLabel>(&e, "weekOffsetLabel")->isEnabled());
  EXPECT_FALSE(widget<QSpinBox>(&e, "monthOffset")->isEnabled());
  EXPECT_FALSE(widget<QLabel>(&e, "numDaysLabel")->isEnabled());
}

// Several values lie beyond their controls: weekday 9 selects nothing, day 40 shows as 31, and
// 5000000000 months shows as 2147483647. The full comparison passes only if untouched controls
// give back the stored values.
TEST(RetentionRangeEditor, StoredValuesComeBackUnchanged) {
  LocalZone zone("Europe/Berlin");
  RetentionRange stored = range(900, 200, 12000, 3, 5000000000LL);
  stored.WeekOffset = 9;
  stored.MonthOffset = 40;
  stored.Timestamp = utc(2026, 10, 25, 0, 30, 17);  // the first of two 02:30s, with seconds
  stored.source = QJsonObject{{"Extra", "kept"}};
  RetentionRangeEditor e;
  e.setRange(stored);
  EXPECT_EQ(widget<QSpinBox>(&e, "numBackups")->value(), 200) << "a keep-last-200 range opens as 200";
  EXPECT_EQ(e.rangeFromControls(), stored);
  // What the user changes is taken from the control.
  widget<QSpinBox>(&e, "numBackups")->setValue(250);
  // Moves the box from the 31 it shows for 40 down to 3, so this field now counts as edited.
  // Months is untouched and must still return its stored value, however far that is from the one
  // displayed.
  widget<QSpinBox>(&e, "monthOffset")->setValue(3);
  const RetentionRange changed = e.rangeFromControls();
  EXPECT_EQ(changed.Jobs, 250);
  EXPECT_EQ(changed.MonthOffset, 3);
  EXPECT_EQ(changed.Months, 5000000000LL);
  EXPECT_EQ(changed.source.value("Extra").toString(), "kept");
}

// Ranges must survive switching the mode both ways, because they are greyed out under keep-all and
// not dropped.
TEST(RetentionPolicyEditor, KeepAllKeepsTheRangesAndOnlyKeepEnablesThem) {
  RetentionPolicyEditor p;
  RetentionPolicy policy;
  policy.Mode = 801;
  policy.Ranges = {range(900, 5), range(903, 0, 7)};
  p.setPolicy(policy);
  EXPECT_TRUE(widget<QRadioButton>(&p, "chkKeepAll")->isChecked());
  EXPECT_EQ(widget<QTreeWidget>(&p, "treeWidget")->topLevelItemCount(), 2);
  EXPECT_FALSE(widget<QTreeWidget>(&p, "treeWidget")->isEnabled());
  EXPECT_FALSE(widget<QToolButton>(&p, "addRange")->isEnabled());
  // A click toggles the radio buttons and so runs the slots that update the tree and its buttons.
  widget<QRadioButton>(&p, "chkOnlyKeep")->click();
  EXPECT_TRUE(widget<QTreeWidget>(&p, "treeWidget")->isEnabled());
  EXPECT_TRUE(widget<QToolButton>(&p, "addRange")->isEnabled());
  // Delete stays off although the list is now enabled, since no row is selected.
  EXPECT_FALSE(widget<QToolButton>(&p, "delRange")->isEnabled());
  EXPECT_EQ(p.policy().Mode, 802);
  EXPECT_EQ(p.policy().Ranges, policy.Ranges);
  widget<QRadioButton>(&p, "chkKeepAll")->click();
  EXPECT_EQ(p.policy().Mode, 801);
  EXPECT_EQ(p.policy().Ranges, policy.Ranges);

  RetentionPolicy other;
  // 0 is neither 801 nor 802. It is shown as keep-all and read back as 801, so the unknown mode is
  // not preserved.
  other.Mode = 0;
  // The dialog is reused with a policy without ranges; the two from the first policy must not
  // remain, as the last check confirms.
  p.setPolicy(other);
  EXPECT_TRUE(widget<QRadioButton>(&p, "chkKeepAll")->isChecked());
  EXPECT_EQ(p.policy().Mode, 801);
  widget<QRadioButton>(&p, "chkOnlyKeep")->click();
  EXPECT_EQ(p.policy().Mode, 802);
  EXPECT_TRUE(p.policy().Ranges.isEmpty());
}

// The steps build on one another: the list grows from one range to three, goes back to two, and
// ends empty.
TEST(RetentionPolicyEditor, AddEditDeleteThroughTheRangeEditor) {
  RetentionPolicyEditor p;
  RetentionPolicy policy;
  policy.Mode = 802;
  policy.Ranges = {range(900, 200)};
  p.setPolicy(policy);
  p.show();

  // "One backup each week..." with 0 weeks comes back as 1 week.
  QTest::mouseClick(widget<QToolButton>(&p, "addRange"), Qt::LeftButton);
  auto* e = openedDialog<RetentionRangeEditor>(&p);
  ASSERT_NE(e, nullptr);
  // Position 4 is type 906, whose zero weeks rangeFromControls raises to one; accept() lets it
  // pass.
  widget<QComboBox>(e, "rangeType")->setCurrentIndex(4);
  widget<QSpinBox>(e, "numWeeks")->setValue(0);
  ok(e);
  ASSERT_EQ(p.policy().Ranges.size(), 2);
  EXPECT_EQ(p.policy().Ranges[1].Type, 906);
  EXPECT_EQ(p.policy().Ranges[1].Weeks, 1);

  // "All backups in the last" 0 days, weeks and months keeps nothing: OK stays in the
  // dialog and says so; one day more is taken.
  QTest::mouseClick(widget<QToolButton>(&p, "addRange"), Qt::LeftButton);
  e = openedDialog<RetentionRangeEditor>(&p);
  ASSERT_NE(e, nullptr);
  // A new editor starts with zero days, weeks and months, so choosing type 902 is enough to have
  // OK refused.
  widget<QComboBox>(e, "rangeType")->setCurrentIndex(1);
  ok(e);
  EXPECT_TRUE(e->isVisible());
  EXPECT_TRUE(widget<QLabel>(e, "rangeError")->isVisible());
  EXPECT_EQ(widget<QLabel>(e, "rangeError")->text(), "Choose at least one day, week or month.");
  EXPECT_EQ(p.policy().Ranges.size(), 2);
  // The refused editor is still open, so the same object is corrected and accepted; the new range
  // arrives at index 2.
  widget<QSpinBox>(e, "numMonths")->setValue(1);
  ok(e);
  ASSERT_EQ(p.policy().Ranges.size(), 3);
  EXPECT_EQ(p.policy().Ranges[2].Type, 902);
  EXPECT_EQ(p.policy().Ranges[2].Months, 1);
  EXPECT_EQ(widget<QTreeWidget>(&p, "treeWidget")->topLevelItem(2)->text(0), "1 month(s)");
  // Clearing first makes sure the deletion hits row 2 and nothing else.
  widget<QTreeWidget>(&p, "treeWidget")->clearSelection();
  widget<QTreeWidget>(&p, "treeWidget")->topLevelItem(2)->setSelected(true);
  QTest::mouseClick(widget<QToolButton>(&p, "delRange"), Qt::LeftButton);
  ASSERT_EQ(p.policy().Ranges.size(), 2);

  // A cancelled add changes nothing.
  QTest::mouseClick(widget<QToolButton>(&p, "addRange"), Qt::LeftButton);
  // Rejecting also emits finished, but with a result for which the handler appends nothing.
  openedDialog<RetentionRangeEditor>(&p)->reject();
  EXPECT_EQ(p.policy().Ranges.size(), 2);

  // Editing the first range unchanged keeps its 200.
  widget<QTreeWidget>(&p, "treeWidget")->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(widget<QToolButton>(&p, "editRange")->isEnabled());
  QTest::mouseClick(widget<QToolButton>(&p, "editRange"), Qt::LeftButton);
  e = openedDialog<RetentionRangeEditor>(&p);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(widget<QSpinBox>(e, "numBackups")->value(), 200);
  // Nothing was changed in the editor, so the range is replaced by an equal one and the row text
  // stays the same.
  ok(e);
  EXPECT_EQ(p.policy().Ranges[0].Jobs, 200);
  EXPECT_EQ(widget<QTreeWidget>(&p, "treeWidget")->topLevelItem(0)->text(0), "200 backup job(s)");

  // Two selected: delete removes both, edit is off.
  widget<QTreeWidget>(&p, "treeWidget")->topLevelItem(0)->setSelected(true);
  widget<QTreeWidget>(&p, "treeWidget")->topLevelItem(1)->setSelected(true);
  EXPECT_FALSE(widget<QToolButton>(&p, "editRange")->isEnabled());
  EXPECT_TRUE(widget<QToolButton>(&p, "delRange")->isEnabled());
  QTest::mouseClick(widget<QToolButton>(&p, "delRange"), Qt::LeftButton);
  // Both ranges must go in one click, which tests that removing one row does not make the loop
  // miss the other.
  EXPECT_TRUE(p.policy().Ranges.isEmpty());
  EXPECT_EQ(widget<QTreeWidget>(&p, "treeWidget")->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace pellory
