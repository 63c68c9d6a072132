// The job options between the record's seconds and bytes per second and the controls'
// hours, minutes and megabytes (2^20 bytes) per second.
#include "pellory/editors/advancedoptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTest>

#include "pellory/testing/by_name.h"

namespace pellory {
namespace {

using testing::widget;

// A record with just the time limit set and the rest at its defaults.
BackupJobAdvancedOptions withStop(qint64 s) {
  BackupJobAdvancedOptions o;
  o.StopAfter = s;
  return o;
}
BackupJobAdvancedOptions withLimit(qint64 bps) {
  BackupJobAdvancedOptions o;
  o.LimitVaultSpeedBps = bps;
  return o;
}

// Each case stores a number of seconds, checks what the controls show, and reads the record back.
// In the last case 2^40 seconds leave 2176 after whole hours, so the minutes show 36 while the
// hours stop at 2400; 8642160 seconds come back.
TEST(AdvancedOptions, TimeLimitInHoursAndMinutes) {
  struct Case {
    qint64 stored;
    int hours, minutes;
    bool checked;
    qint64 back;
  } cases[] = {
      {5400, 1, 30, true, 5400},
      {5430, 1, 30, true, 5400},  // leftover seconds are not shown
      {0, 0, 0, false, 0},
      {-5, 0, 0, false, 0},
      {2401LL * 3600 + 120, 2400, 2, true, 2400LL * 3600 + 120},  // the hours box stops at 2400
      {qint64(1) << 40, 2400, int(((qint64(1) << 40) % 3600) / 60), true,
       2400LL * 3600 + ((qint64(1) << 40) % 3600) / 60 * 60},
  };
  // One widget serves all the cases, so each also proves that setOptions overwrites what the one
  // before left: the stored 0 has to clear the 1:30 of 5430.
  BackupJobAdvancedOptionsWidget w;
  for (const Case& c : cases) {
    w.setOptions(withStop(c.stored), false, 0);
    EXPECT_EQ(widget<QSpinBox>(&w, "stopAfterHours")->value(), c.hours) << c.stored;
    EXPECT_EQ(widget<QSpinBox>(&w, "stopAfterMinutes")->value(), c.minutes) << c.stored;
    EXPECT_EQ(widget<QCheckBox>(&w, "stopAfter")->isChecked(), c.checked) << c.stored;
    EXPECT_EQ(widget<QSpinBox>(&w, "stopAfterHours")->isEnabled(), c.checked) << c.stored;
    EXPECT_EQ(w.options().StopAfter, c.back) << c.stored;
  }
  // Ticked at 0:00 is no limit.
  w.setOptions({}, false, 0);
  // A real click on the box that setOptions has just unticked. It goes through the signal and the
  // connection by name, which setOptions bypasses with its direct call.
  QTest::mouseClick(widget<QCheckBox>(&w, "stopAfter"), Qt::LeftButton);
  EXPECT_TRUE(widget<QSpinBox>(&w, "stopAfterHours")->isEnabled());
  EXPECT_EQ(w.options().StopAfter, 0);
  // Typing beyond the bounds stops at them.
  widget<QSpinBox>(&w, "stopAfterHours")->setValue(99999);
  widget<QSpinBox>(&w, "stopAfterMinutes")->setValue(75);
  // The boxes clamp to 2400 and 59, which gives 8640000 + 3540 = 8643540 seconds.
  EXPECT_EQ(w.options().StopAfter, 2400LL * 3600 + 59 * 60);
}

TEST(AdvancedOptions, SpeedLimitInMegabytesOf2To20Bytes) {
  struct Case {
    qint64 stored;
    double shown;
    bool checked;
    qint64 back;
  } cases[] = {
      {1048576, 1.0, true, 1048576},
      {1572864, 1.5, true, 1572864},
      {1000000, 0.954, true, 1000341},  // three decimals, truncated to whole bytes
      {200LL * 1048576, 100.0, true, 104857600},  // the box stops at 100 MB/s
      {0, 0.0, false, 0},
  };
  BackupJobAdvancedOptionsWidget w;
  for (const Case& c : cases) {
    // setOptions leaves the field alone when there is no limit, so without this reset the stored 0
    // would still show the 100.0 of the case before.
    widget<QDoubleSpinBox>(&w, "limitVaultSpeedMBs")->setValue(0);
    w.setOptions(withLimit(c.stored), false, 0);
    // The field rounds to its three decimals: 1000000 / 1048576 is 0.9537 and shows as 0.954.
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>(&w, "limitVaultSpeedMBs")->value(), c.shown) << c.stored;
    EXPECT_EQ(widget<QCheckBox>(&w, "limitVaultSpeed")->isChecked(), c.checked) << c.stored;
    EXPECT_EQ(widget<QDoubleSpinBox>(&w, "limitVaultSpeedMBs")->isEnabled(), c.checked) << c.stored;
    EXPECT_EQ(w.options().LimitVaultSpeedBps, c.back) << c.stored;
  }
  // Ticked at 0.000 MB/s is no limit.
  QTest::mouseClick(widget<QCheckBox>(&w, "limitVaultSpeed"), Qt::LeftButton);
  EXPECT_EQ(w.options().LimitVaultSpeedBps, 0);
}

// Covers the two effects of the policy apart from each other. The tick depends on the stored
// value, or on modes 1 and 3 when the default applies; the lock depends on the mode alone. So a
// stored false in mode 3 without the default is unticked and locked, and a stored true in mode 4
// stays ticked and locked.
TEST(AdvancedOptions, SkipPolicyModes) {
  struct Case {
    bool stored, applyDefault;
    int mode;
    bool checked, enabled;
  } cases[] = {
      {false, true, 0, false, true}, {false, true, 1, true, true},   {false, true, 2, false, true},
      {false, true, 3, true, false}, {false, true, 4, false, false}, {false, false, 1, false, true},
      {false, false, 3, false, false}, {true, false, 4, true, false}, {true, false, 2, true, true},
  };
  BackupJobAdvancedOptionsWidget w;
  for (const Case& c : cases) {
    BackupJobAdvancedOptions o;
    o.SkipAlreadyRunning = c.stored;
    w.setOptions(o, c.applyDefault, c.mode);
    EXPECT_EQ(widget<QCheckBox>(&w, "skipAlreadyRunning")->isChecked(), c.checked) << c.mode << c.applyDefault;
    EXPECT_EQ(widget<QCheckBox>(&w, "skipAlreadyRunning")->isEnabled(), c.enabled) << c.mode;
    // A locked box still counts: options() reads the tick and not whether the user could change
    // it.
    EXPECT_EQ(w.options().SkipAlreadyRunning, c.checked);
  }
}

TEST(AdvancedOptions, FlagsRoundTripAndTheDefaults) {
  BackupJobAdvancedOptionsWidget w;
  // Compares the whole record, so a control that starts away from its default shows up here.
  EXPECT_EQ(w.options(), BackupJobAdvancedOptions{});
  EXPECT_FALSE(widget<QSpinBox>(&w, "stopAfterHours")->isEnabled());
  EXPECT_FALSE(widget<QDoubleSpinBox>(&w, "limitVaultSpeedMBs")->isEnabled());
  BackupJobAdvancedOptions o;
  o.ReduceDiskConcurrency = true;
  o.AllowZeroFilesSuccess = true;
  w.setOptions(o, false, 0);
  EXPECT_EQ(w.options(), o);
  // Swaps the disk thread and index flags against the first round, so two boxes wired to each
  // other's field would be caught.
  o.ReduceDiskConcurrency = false;
  o.UseOnDiskIndexes = true;
  w.setOptions(o, false, 0);
  EXPECT_EQ(w.options(), o);
}

}  // namespace
}  // namespace pellory
