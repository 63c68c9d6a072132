/*
 * Pins the exact escaped text of names, since stored names depend on it. A table fixes the output
 * of EscapeName, a second test passes it through the JSON string writer, and the last checks that
 * UnescapeName inverts it and refuses malformed input.
 */
#include "lib/json/name.h"

#include <gtest/gtest.h>

#include "lib/json/writer.h"

namespace lib::json {
namespace {

TEST(NameTest, EscapeTable) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"x<y", "x<y"},
      {"a\tb", "a\\tb"},
      {"\a\b\f\n\r\v", "\\a\\b\\f\\n\\r\\v"},
      {std::string("\x01\x1f\0", 3), "\\x01\\x1f\\x00"},
      {"q\"b\\", "q\\\"b\\\\"},
      {"\x7f", "\\u007f"},
      {"\u00a0", "\\u00a0"},
      {"\u00ad", "\\u00ad"},
      {"\u2028", "\\u2028"},
      {"\xff", "\\xff"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\u00e9\u4e2d", "\u00e9\u4e2d"},
      // U+1F92A was assigned in Unicode 10.0, U+1F94D only in 11.0.
      {"\U0001F92A", "\U0001F92A"},
      {"\U0001F94D", "\\U0001f94d"},
      // Private use and unassigned.
      {"\U000F0000", "\\U000f0000"},
      {"\uE000", "\\ue000"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeName(c.in), c.want) << c.in;
}

TEST(NameTest, NodeNameIsWrittenEscapedTwice) {
  // The name escape's backslash is doubled by the JSON string rules.
  EXPECT_EQ(QuoteString(EscapeName("a\tb")), R"("a\\tb")");
  EXPECT_EQ(QuoteString(EscapeName("l\nf")), R"("l\\nf")");
  EXPECT_EQ(QuoteString(EscapeName("\xff")), R"("\\xff")");
  EXPECT_EQ(QuoteString(EscapeName("x<y")), R"("x\u003cy")");
}

TEST(NameTest, UnescapeInvertsAndRejects) {
  // The length 7 takes in the zero byte that ends the literal, so a NUL inside a name is tried
  // too.
  for (std::string s : {std::string("a\tb"), std::string("\xff\xfe"), std::string("\x7f\u00a0\U0001F94D"),
                        std::string("q\"b\\\a\v", 7), std::string("\x00", 1), std::string("\u4e2d")}) {
    auto u = UnescapeName(EscapeName(s));
    ASSERT_TRUE(u) << s;
    EXPECT_EQ(*u, s);
  }
  // Octal escapes are accepted though EscapeName writes none: 101 is 65, the letter A, and 377 is
  // the byte 255.
  EXPECT_EQ(*UnescapeName("\\101\\377"), "A\xff");
  EXPECT_EQ(*UnescapeName("'"), "'");
  for (const char* bad : {"\\q", "\\'", "a\\", "\"", "a\nb", "\\400", "\\x1", "\\u12", "\\U00110000", "\\ud800"}) {
    auto u = UnescapeName(bad);
    ASSERT_FALSE(u) << bad;
    EXPECT_EQ(u.error().Text(), "invalid syntax");
  }
}

}  // namespace
}  // namespace lib::json
