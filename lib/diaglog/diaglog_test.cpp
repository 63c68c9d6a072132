/*
 * Collects the log's lines in memory and checks their prefix and line feed. The writer and flags
 * are process-wide, so a Capture lives for the length of a test and its destructor puts the
 * defaults back.
 */
#include "lib/diaglog/diaglog.h"

#include <gtest/gtest.h>

#include <regex>

namespace lib::diaglog {
namespace {

struct Capture {
  Capture() {
    SetOutput([this](std::string_view s) {
      // Copies the text, because the view points into a string local to Output.
      lines.emplace_back(s);
      return lib::errors::Error();
    });
  }
  ~Capture() {
    SetOutput(WriteStderr);
    SetFlags(kStdFlags);
  }
  std::vector<std::string> lines;
};

TEST(DiagLog, DefaultPrefixIsLocalDateAndTime) {
  Capture c;
  Printf("Unable to load the %s.", "timezone database");
  ASSERT_EQ(c.lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(c.lines[0], std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d Unable to load the timezone database\.\n)")))
      << c.lines[0];
}

TEST(DiagLog, NoPrefixAndOneLineFeed) {
  Capture c;
  SetFlags(0);
  Print("a\n");
  Print("b");
  Print("");
  EXPECT_EQ(c.lines, (std::vector<std::string>{"a\n", "b\n", "\n"}));
}

}  // namespace
}  // namespace lib::diaglog
