/*
 * Runs the zip reader and the check against the real database: entries read directly, zones loaded
 * through the zone library, and the refusal of a missing file. ZONEINFO belongs to the whole
 * process, so the tests that call Check first set or clear it.
 */
#include "quarnc/checktimezone/checktimezone.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#include <cctz/zone_info_source.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace quarnc::checktimezone {
namespace {

// The build puts the database where the working directory of the tests finds it.
TEST(CheckTimezone, TheBuildsZipHoldsTheZones) {
  auto src = OpenZoneFromZip(kDefaultZoneinfo, "Europe/Berlin");
  ASSERT_NE(src, nullptr);
  char magic[4];
  ASSERT_EQ(src->Read(magic, 4), 4u);
  EXPECT_EQ(std::string(magic, 4), "TZif");
  EXPECT_EQ(OpenZoneFromZip(kDefaultZoneinfo, "No/Such_Zone"), nullptr);
  EXPECT_EQ(OpenZoneFromZip(kDefaultZoneinfo, "../etc/passwd"), nullptr);
  EXPECT_EQ(OpenZoneFromZip("/nonexistent.zip", "Europe/Berlin"), nullptr);
}

TEST(CheckTimezone, DefaultPathPassesAndZonesComeFromTheZip) {
  ::unsetenv("ZONEINFO");
  ASSERT_FALSE(Check());
  EXPECT_STREQ(std::getenv("ZONEINFO"), kDefaultZoneinfo);
  // New York in summer 2020 is four hours behind UTC, in winter five.
  cctz::time_zone ny;
  ASSERT_TRUE(cctz::load_time_zone("America/New_York", &ny));
  auto summer = cctz::convert(cctz::civil_second(2020, 6, 15, 12, 0, 0), cctz::utc_time_zone());
  auto winter = cctz::convert(cctz::civil_second(2020, 1, 15, 12, 0, 0), cctz::utc_time_zone());
  // Noon UTC on 15 June is 08:00 in New York, an offset of -14,400 seconds; on 15 January it is
  // 07:00, or -18,000.
  EXPECT_EQ(ny.lookup(summer).offset, -4 * 3600);
  EXPECT_EQ(ny.lookup(winter).offset, -5 * 3600);
  EXPECT_EQ(ny.lookup(summer).abbr, std::string("EDT"));
}

TEST(CheckTimezone, MissingFileIsRefused) {
  ::setenv("ZONEINFO", "/nonexistent/zoneinfo.zip", 1);
  // Only the result is taken here; the variable is cleared before the assertions, so a failing one
  // cannot leave it set for later tests.
  lib::Error e = Check();
  ::unsetenv("ZONEINFO");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), kMissingMessage);
}

}  // namespace
}  // namespace quarnc::checktimezone
