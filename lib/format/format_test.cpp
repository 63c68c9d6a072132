/*
 * Checks the texts at the points where their form changes: unit limits, the first full hour, zero
 * totals and zero or negative times. A last test covers the minimum and maximum helpers of
 * lib::mathx, which the formatting calls here do not use.
 */
#include "lib/format/format.h"

#include <gtest/gtest.h>

#include "lib/mathx/mathx.h"

namespace lib::format {
namespace {

using namespace std::chrono_literals;

TEST(Format, Bytes) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0B"},
      {1024, "1024B"},
      {1025, "1.001 KB"},
      {1048576, "1024.000 KB"},
      {1048577, "1.000 MB"},
      {1073741824, "1024.000 MB"},
      {1073741825, "1.000 GB"},
      {1099511627776ULL, "1024.000 GB"},
      {1099511627776ULL * 1536, "1536.000 TB"},
  };
  for (auto& [n, want] : cases) EXPECT_EQ(Bytes(n), want) << n;
}

TEST(Format, SecondsAndDuration) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"}, {90061, "25:01:01"},
  };
  for (auto& [s, want] : cases) EXPECT_EQ(Seconds(s), want) << s;
  EXPECT_EQ(Duration(1900ms), "0:01");
  EXPECT_EQ(Duration(999ms), "0:00");
  EXPECT_EQ(Duration(3723s), "1:02:03");
  EXPECT_EQ(Duration(-5s), "0:00");
}

TEST(Format, PercentAndRate) {
  EXPECT_EQ(Percent(5, 0), "");
  EXPECT_EQ(Percent(1, 3), "33.33%");
  // 7 of 5 is 140 percent, which the cap brings down to 100.
  EXPECT_EQ(Percent(7, 5), "100.00%");
  EXPECT_EQ(Percent(0, 5), "0.00%");
  EXPECT_EQ(Rate(1048576, 2s), "0.50 MB/s");
  EXPECT_EQ(Rate(10 * 1048576, 500ms), "20.00 MB/s");
  EXPECT_EQ(Rate(123, 0s), "0.00 MB/s");
}

TEST(Mathx, UnsignedComparesAsUnsigned) {
  // With the top bit set, this value would be negative as an int64_t, so a signed comparison would
  // wrongly pick 1 as the larger.
  const uint64_t big = 1ULL << 63;
  EXPECT_EQ(lib::mathx::MaxUint64(1, big), big);
  EXPECT_EQ(lib::mathx::MinUint64(1, big), 1u);
  EXPECT_EQ(lib::mathx::MaxInt64(-3, 2), 2);
  EXPECT_EQ(lib::mathx::MinInt64(-3, 2), -3);
  EXPECT_EQ(lib::mathx::MinInt(7, -7), -7);
}

}  // namespace
}  // namespace lib::format
