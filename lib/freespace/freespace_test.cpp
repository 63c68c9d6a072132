/*
 * Checks the three kinds of Information: fixed figures, the unlimited target and a real disk. The
 * disk test compares Measure with a direct statvfs call on the root path, so it needs a live file
 * system.
 */
#include "lib/freespace/freespace.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

namespace lib::freespace {
namespace {

TEST(FreeSpace, FixedAndUnlimited) {
  Fixed f(1000, 250);
  EXPECT_EQ(f.Available(), 250u);
  EXPECT_FALSE(f.IsUnlimited());
  EXPECT_FLOAT_EQ(f.Usage(), 0.75f);
  EXPECT_FLOAT_EQ(Fixed(0, 0).Usage(), 1.0f);
  Unlimited u;
  EXPECT_EQ(u.Available(), 109951162777600ULL);
  EXPECT_TRUE(u.IsUnlimited());
  EXPECT_FLOAT_EQ(u.Usage(), 0.01f);
}

TEST(FreeSpace, MeasureAgreesWithTheSystem) {
  Measurement m = Measure("/");
  struct statvfs st {};
  ASSERT_EQ(::statvfs("/", &st), 0);
  // Only the size is compared exactly with the second call, since free space may change between
  // the two.
  EXPECT_EQ(m.Size(), static_cast<uint64_t>(st.f_blocks) * st.f_frsize);
  EXPECT_GT(m.Size(), 0u);
  EXPECT_GE(m.Available(), m.Free());  // free in all counts reserved blocks too
  EXPECT_EQ(m.Used(), m.Size() - m.Free());
  EXPECT_GE(m.Usage(), 0.0f);
  EXPECT_LE(m.Usage(), 1.0f);
}

TEST(FreeSpace, MissingPathMeasuresZero) {
  Measurement m = Measure("/no/such/drive/anywhere");
  EXPECT_EQ(m.Available(), 0u);
  EXPECT_EQ(m.Size(), 0u);
  EXPECT_EQ(m.Free(), 0u);
}

}  // namespace
}  // namespace lib::freespace
