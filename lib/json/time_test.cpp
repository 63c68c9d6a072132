/*
 * Checks the time type against fixed instants and texts, and its local offsets against the C
 * library. The first tests cover formatting, parsing with a round trip, and the conversions to and
 * from time points and dates. The last one changes the TZ variable of the whole process, compares
 * Local with a direct library call around zone changes, and puts the old setting back at its end.
 */
#include "lib/json/time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace lib::json {
namespace {

// The cases cover each form of the text: no fraction, a cut or full fraction, both offset signs, a
// leap day and the first and last years allowed. At -05:30 the epoch reads 18:30 on the day
// before.
TEST(TimeTest, FormatDropsTrailingZerosAndKeepsOffset) {
  struct Case {
    Time t;
    const char* want;
  } cases[] = {
      {Time::FromUnix(0), "1970-01-01T00:00:00Z"},
      {Time::FromUnix(0, 1), "1970-01-01T00:00:00.000000001Z"},
      {Time::FromUnix(0, 500000000, -5 * 3600 - 30 * 60), "1969-12-31T18:30:00.5-05:30"},
      // 2001-09-09T01:46:40Z is Unix time 1000000000.
      {Time::FromUnix(1000000000, 123456789, 0), "2001-09-09T01:46:40.123456789Z"},
      {Time::FromUnix(1000000000, 0, 2 * 3600), "2001-09-09T03:46:40+02:00"},
      {Time::FromCivil({0, 1, 1, 0, 0, 0}, 0, 0), "0000-01-01T00:00:00Z"},
      {Time::FromCivil({9999, 12, 31, 23, 59, 59}, 999999999, 0), "9999-12-31T23:59:59.999999999Z"},
      {Time::FromCivil({2024, 2, 29, 12, 0, 0}, 0, 0), "2024-02-29T12:00:00Z"},
  };
  for (const auto& c : cases) {
    auto s = c.t.FormatRFC3339Nano();
    // Stops the test here on failure, since the next line reads the result.
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, c.want);
  }
  // Year -1 can be held as a time but has no four-digit form.
  EXPECT_FALSE(Time::FromCivil({-1, 12, 31, 0, 0, 0}, 0, 0).FormatRFC3339Nano());
}

TEST(TimeTest, ParseKeepsOffsetAndRoundTrips) {
  for (const char* text : {"2020-03-04T10:11:12.12+01:00", "1970-01-01T00:00:00Z", "0001-01-01T00:00:00Z",
                           "2001-09-09T01:46:40.123456789-11:45"}) {
    auto t = Time::ParseRFC3339(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(*t->FormatRFC3339Nano(), text);
  }
  // The tenth fraction digit must be dropped without rounding, and 03:46:40 at +02:00 must come
  // out as 01:46:40Z, second 1000000000.
  auto t = Time::ParseRFC3339("2001-09-09T03:46:40.1234567891+02:00");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Unix(), 1000000000);
  EXPECT_EQ(t->Nanos(), 123456789u);
  EXPECT_EQ(t->Offset(), 7200);
  EXPECT_TRUE(Time::ParseRFC3339("0001-01-01T00:00:00Z")->IsZero());
  // Each text breaks one rule, among them a missing offset, month 13, a leap day in 2021, hour 24,
  // a point without digits, an offset without its colon and trailing text.
  for (const char* bad : {"", "2020-03-04", "2020-03-04T10:11:12", "2020-13-04T10:11:12Z", "2021-02-29T10:11:12Z",
                          "2020-03-04T24:00:00Z", "2020-03-04T10:11:12.Z", "2020-03-04T10:11:12+0100",
                          "2020-03-04T10:11:12Zx", "2020-03-04 10:11:12Z"}) {
    EXPECT_FALSE(Time::ParseRFC3339(bad)) << bad;
  }
}

TEST(TimeTest, TimePointAndCivil) {
  auto tp = std::chrono::system_clock::time_point(std::chrono::seconds(1000000000)) + std::chrono::microseconds(5);
  Time t = Time::FromTimePoint(tp, 3600);
  EXPECT_EQ(t.Nanos(), 5000u);
  EXPECT_EQ(t.ToTimePoint(), tp);
  Civil c = t.ToCivil();
  EXPECT_EQ(c.year, 2001);
  EXPECT_EQ(c.hour, 2);
  // This is 0.75 s before the epoch, which must be held as second -1 plus 250 ms; rounding toward
  // zero would leave a negative fraction.
  Time before = Time::FromTimePoint(std::chrono::system_clock::time_point(std::chrono::seconds(-1)) +
                                    std::chrono::milliseconds(250));
  EXPECT_EQ(*before.FormatRFC3339Nano(), "1969-12-31T23:59:59.25Z");
  // In changes only the offset, so Equal holds while == fails.
  EXPECT_TRUE(t.Equal(t.In(0)));
  EXPECT_FALSE(t == t.In(0));
}

}  // namespace
}  // namespace lib::json

namespace lib::json {
namespace {

// The offset the C library gives, asked directly.
int32_t LibcOffset(int64_t unix_seconds) {
  time_t tt = static_cast<time_t>(unix_seconds);
  struct tm tmv {};
  // Falls back to 0 as Local does, so both sides agree on that case too.
  return localtime_r(&tt, &tmv) ? static_cast<int32_t>(tmv.tm_gmtoff) : 0;
}

TEST(TimeTest, LocalOffsetsMatchTheCLibraryAcrossTransitionsAndZoneChanges) {
  const char* old = std::getenv("TZ");
  // The text is copied because setenv may overwrite or release what getenv returned; afterwards
  // old only tells whether TZ was set.
  const std::string saved = old ? old : "";
  // Zones whose changes fall inside an hour (at :30 and :45 past in UTC) as well as on
  // it: every second around each change has the library's own offset.
  struct Zone {
    const char* tz;
    int64_t change;  // a transition of the zone, in 2021
  };
  const Zone zones[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1616893200},          // 2021-03-28T01:00:00Z
      {"XST-5:30XDT-6:30,M3.5.0/2,M10.5.0/3", 1616877000},  // 2021-03-27T20:30:00Z
      {"NPT-5:45NPD-6:45,M3.5.0/2,M10.5.0/3", 1616876100},  // 2021-03-27T20:15:00Z
      {"UTC0", 1616893200},
  };
  for (int round = 0; round < 2; round++) {  // a second round meets what the first cached
    for (const Zone& z : zones) {
      SCOPED_TRACE(z.tz);
      ::setenv("TZ", z.tz, 1);
      ::tzset();
      // Ninety minutes each way take in whole hours before and after the change as well as the
      // hour that holds it.
      for (int64_t t = z.change - 5400; t <= z.change + 5400; t += 7) {
        auto tp = std::chrono::system_clock::time_point(std::chrono::seconds(t));
        ASSERT_EQ(Time::Local(tp).Offset(), LibcOffset(t)) << t;
      }
      // Steps of 7 from -5400 miss the change itself, as 5400 is not a multiple of 7, so the
      // seconds next to it are asked separately.
      for (int64_t t : {z.change - 1, z.change, z.change + 1}) {
        auto tp = std::chrono::system_clock::time_point(std::chrono::seconds(t));
        ASSERT_EQ(Time::Local(tp).Offset(), LibcOffset(t)) << t;
      }
    }
  }
  if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace lib::json
