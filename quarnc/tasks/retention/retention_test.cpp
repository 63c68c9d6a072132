#include "quarnc/tasks/retention/retention.h"

#include <gtest/gtest.h>

namespace quarnc::tasks::retention {
namespace {

constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kHour = 3600, kDay = 24 * kHour;

libquarn::DestinationConfig Measured(int64_t measured, int64_t verified = 0, int64_t created = 0) {
  libquarn::DestinationConfig v;
  v.Statistics.ClientProvidedContent.MeasureCompleted = measured;
  v.Statistics.LastSuccessfulDeepVerify_EndTime = verified;
  v.CreateTime = created;
  return v;
}

// The pass after a backup at each boundary of its timing table: at exactly 24 hours the
// lock threshold is 10, up to exactly 14 days the minimum is 3, up to exactly 21 days
// the pass is not forced.
TEST(RetentionPassSettings, AfterABackup) {
  struct Case {
    int64_t age;
    PassSettings want;
  } cases[] = {
      {-kHour, {false, 3, 50}},              // measured "in the future"
      {0, {false, 3, 50}},
      {kDay - 1, {false, 3, 50}},
      {kDay, {false, 3, 10}},
      {3 * kDay, {false, 3, 10}},
      {14 * kDay, {false, 3, 10}},
      {14 * kDay + 1, {false, 0, 10}},
      {21 * kDay, {false, 0, 10}},
      {21 * kDay + 1, {true, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    EXPECT_EQ(SettingsFor(Measured(kNow - c.age), kNow, false), c.want);
  }
}

TEST(RetentionPassSettings, ExplicitPassIsAlwaysForced) {
  for (int64_t age : {int64_t{0}, 2 * kHour, 15 * kDay, 30 * kDay})
    EXPECT_EQ(SettingsFor(Measured(kNow - age), kNow, true), (PassSettings{true, 0, 0})) << age;
}

// The last measurement falls back to the last deep verify, then to the vault's
// creation; a vault with none of the three counts from 1970 and is always forced.
TEST(RetentionPassSettings, LastMeasurementFallbacks) {
  EXPECT_EQ(SettingsFor(Measured(0, kNow - 2 * kHour, kNow - 40 * kDay), kNow, false), (PassSettings{false, 3, 50}));
  EXPECT_EQ(SettingsFor(Measured(0, 0, kNow - 2 * kHour), kNow, false), (PassSettings{false, 3, 50}));
  EXPECT_EQ(SettingsFor(Measured(0, 0, kNow - 15 * kDay), kNow, false), (PassSettings{false, 0, 10}));
  // The measurement wins over an older verify.
  EXPECT_EQ(SettingsFor(Measured(kNow - 2 * kHour, kNow - 30 * kDay), kNow, false), (PassSettings{false, 3, 50}));
  EXPECT_EQ(SettingsFor(Measured(0), kNow, false), (PassSettings{true, 0, 0}));
}

// After a backup: a few removable snapshots wait for more; enough of them, or a vault
// not measured for long, run the clean-up, which fails on a locked vault only when
// there is much to remove (fewer while the vault was measured lately).
TEST(RetentionPassSettings, CleanupPlan) {
  struct Case {
    int64_t age;
    size_t removable;
    CleanupPlan want;
  } cases[] = {
      {3 * kDay, 0, {false, false}},      {3 * kDay, 2, {false, false}},      {3 * kDay, 3, {true, false}},
      {3 * kDay, 5, {true, false}},       {3 * kDay, 10, {true, true}},       {3 * kDay, 12, {true, true}},
      {2 * kHour, 12, {true, false}},     {2 * kHour, 50, {true, true}},      {15 * kDay, 0, {true, false}},
      {15 * kDay, 10, {true, true}},      {22 * kDay, 0, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.age << " " << c.removable);
    EXPECT_EQ(PlanFor(SettingsFor(Measured(kNow - c.age), kNow, false), c.removable), c.want);
  }
  // An explicit pass always cleans up and fails on a locked vault.
  EXPECT_EQ(PlanFor(SettingsFor(Measured(kNow), kNow, true), 0), (CleanupPlan{true, true}));
}

}  // namespace
}  // namespace quarnc::tasks::retention
