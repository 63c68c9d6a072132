/*
 * Checks the text conversions, the status wording and the number formats against fixed expected
 * values, with many of the cases set at the edges of a rule.
 */
#include "sablefin/winsys/winsys.h"

#include <gtest/gtest.h>

namespace sablefin::winsys {
namespace {

TEST(Utf, RoundTripsAndReplacesWhatIsNotText) {
  EXPECT_EQ(FromUtf8("Zo\xC3\xAB \xE6\x97\xA5\xF0\x9F\x98\x80"), u"Zo\u00EB \u65E5\U0001F600");
  EXPECT_EQ(ToUtf8(u"Zo\u00EB \u65E5\U0001F600"), "Zo\xC3\xAB \xE6\x97\xA5\xF0\x9F\x98\x80");
  struct {
    std::string in;
    std::u16string want;
  } bad[] = {
      {"a\xFF" "b", u"a\uFFFDb"},        // no lead byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},     // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xE6\x97", u"\uFFFD\uFFFD"},     // cut short
  };
  // A rejected sequence costs one mark per byte here, not one in all: ED A0 80 decodes to the
  // surrogate D800, so ED is replaced, and then A0 and 80, which can't start a sequence, are
  // replaced in turn.
  for (const auto& c : bad) EXPECT_EQ(FromUtf8(c.in), c.want) << c.in;
  // The lone surrogate is built from its number because a universal character name can't stand for
  // a surrogate.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(StatusText, SystemTextWithoutItsLineBreakElseTheFallbackForms) {
  BuiltInMessages m;
  struct {
    std::uint32_t status;
    std::u16string want;
  } cases[] = {
      {0x80004005, u"Unspecified error"},
      {0x80070005, u"Access is denied."},    // the Windows facility takes the error code's text
      {5, u"Access is denied."},
      {0x80040201, u"IDispatch error #1"},
      {0x8004FFFF, u"IDispatch error #65023"},
      {0x80040200, u"Unknown error 0x80040200"},  // the dispatch base itself
      {0x800401FF, u"Unknown error 0x800401FF"},
      {0x8077000E, u"Unknown error 0x8077000E"},
      {0x1234, u"Unknown error 0x1234"},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusText(m, Status(c.status)), c.want) << std::hex << c.status;
}

TEST(Hex, PadsAndCases) {
  EXPECT_EQ(Hex(0x8000FFFF, 8, false), u"8000ffff");
  EXPECT_EQ(Hex(5, 8, false), u"00000005");
  EXPECT_EQ(Hex(0xABC, 0, true), u"ABC");
  EXPECT_EQ(Decimal(Status(0x80004005)), u"-2147467259");
}

}  // namespace
}  // namespace sablefin::winsys
