/*
 * Checks the time format, the order of the writes and the passing on of errors with a fake clock
 * and a recording writer, then the enabled log against the captured standard output.
 */
#include "quarnc/filteredlog/filteredlog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace quarnc::filteredlog {
namespace {

using namespace std::chrono_literals;

// Sets TZ for one scope. The old value is copied because setenv may invalidate the pointer from
// getenv, and had_ keeps an unset variable apart from an empty one. Each change needs tzset to
// take effect.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_) setenv("TZ", old_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

const lib::clock::TimePoint kT{std::chrono::seconds(1700000000)};  // 2023-11-14T22:13:20Z

TEST(FilteredLog, LocalTimeForms) {
  // In POSIX zone strings the sign counts westwards, so "EST5" is five hours behind UTC and
  // "IST-5:30" is ahead. The extra 999 ms must be cut off, not rounded up to second 21.
  struct { const char* tz; lib::clock::TimePoint t; const char* want; } cases[] = {
      {"UTC0", kT + 999ms, "2023-11-14T22:13:20Z"},
      {"EST5", kT, "2023-11-14T17:13:20-05:00"},
      {"IST-5:30", kT, "2023-11-15T03:43:20+05:30"},
  };
  for (const auto& c : cases) {
    ZoneGuard z(c.tz);
    EXPECT_EQ(LocalRFC3339(c.t), c.want) << c.tz;
  }
}

TEST(FilteredLog, PrefixInTwoWritesAndIdle408Dropped) {
  ZoneGuard z("UTC0");
  std::vector<std::string> writes;
  auto clock = std::make_shared<lib::clock::FakeClock>(kT);
  auto w = FilteredWriter([&](std::string_view s) { writes.emplace_back(s); return lib::Error(); }, clock);

  ASSERT_FALSE(w("hello\n"));
  ASSERT_EQ(writes, (std::vector<std::string>{"[2023-11-14T22:13:20Z] ", "hello\n"}));

  writes.clear();
  EXPECT_FALSE(w("Unsolicited response received on idle HTTP channel starting with \"HTTP/1.0 408 Request Time-out\"; err=<nil>\n"));
  EXPECT_TRUE(writes.empty());
  // Another status on an idle connection does not match the prefix, so it is still logged.
  EXPECT_FALSE(w("Unsolicited response received on idle HTTP channel starting with \"HTTP/1.1 200 OK\"\n"));
  EXPECT_EQ(writes.size(), 2u);
}

TEST(FilteredLog, FailedPrefixWriteIsTheLinesError) {
  int calls = 0;
  auto bad = lib::errors::New("disk full");
  auto w = FilteredWriter([&](std::string_view) { ++calls; return bad; }, std::make_shared<lib::clock::FakeClock>(kT));
  EXPECT_EQ(w("x\n"), bad);
  EXPECT_EQ(calls, 1);
}

TEST(FilteredLog, EnabledLogWritesPrefixedLinesToStandardOutput) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EnableFilteredLogger();
  lib::diaglog::Print("diagnostic line");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  // The log's settings are process-wide: they are put back before the assertions, since a failing
  // ASSERT leaves the test at once.
  lib::diaglog::SetOutput(lib::diaglog::WriteStderr);
  lib::diaglog::SetFlags(lib::diaglog::kStdFlags);
  EXPECT_EQ(err, "");
  ASSERT_GT(out.size(), 2u);
  EXPECT_EQ(out[0], '[');
  EXPECT_TRUE(out.ends_with("] diagnostic line\n")) << out;
}

}  // namespace
}  // namespace quarnc::filteredlog
