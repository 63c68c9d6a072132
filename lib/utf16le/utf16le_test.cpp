#include "lib/utf16le/utf16le.h"

#include <gtest/gtest.h>

namespace lib::utf16le {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(UTF16LE, DecodeUnitByUnit) {
  auto odd = UTF16LEBytesToString(Bytes{0x41, 0x00, 0x42});
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error().Text(), "Must have even length byte slice");

  auto empty = UTF16LEBytesToString(Bytes{});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, "");

  Bytes aNul{0x41, 0x00, 0x00, 0x00};
  EXPECT_EQ(*UTF16LEBytesToString(aNul), std::string("A\0", 2));
  EXPECT_EQ(*UTF16LEBytesToString_SkipTrailingNulls(aNul), "A");
  EXPECT_FALSE(UTF16LEBytesToString_SkipTrailingNulls(Bytes{1}));

  // U+00E9 and U+20AC, then U+1F600 as the pair D83D DE00: each half on its own.
  Bytes mixed{0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE};
  EXPECT_EQ(*UTF16LEBytesToString(mixed), "\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD");
  // As text the pair is its one character; a lone half (here D800) is U+FFFD.
  EXPECT_EQ(*UTF16LEBytesToText(mixed), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(*UTF16LEBytesToText(Bytes{0x00, 0xD8, 0x41, 0x00}), "\xEF\xBF\xBD" "A");
  EXPECT_FALSE(UTF16LEBytesToText(Bytes{0x41}));
}

TEST(UTF16LE, Encode) {
  EXPECT_EQ(StringToUTF16LEBytes("A", false), (Bytes{0x41, 0x00}));
  EXPECT_EQ(StringToUTF16LEBytes("A", true), (Bytes{0x41, 0x00, 0x00, 0x00}));
  EXPECT_EQ(StringToUTF16LEBytes("", true), (Bytes{0x00, 0x00}));
  // U+1F600 (F0 9F 98 80) becomes the surrogate pair D83D DE00.
  EXPECT_EQ(StringToUTF16LEBytes("\xF0\x9F\x98\x80", false), (Bytes{0x3D, 0xD8, 0x00, 0xDE}));
  // An invalid byte becomes U+FFFD; the valid bytes around it stay.
  EXPECT_EQ(StringToUTF16LEBytes("a\xFF" "b", false), (Bytes{0x61, 0x00, 0xFD, 0xFF, 0x62, 0x00}));
  // A truncated sequence and an encoded surrogate are invalid too.
  EXPECT_EQ(StringToUTF16LEBytes("\xE2\x82", false), (Bytes{0xFD, 0xFF, 0xFD, 0xFF}));
  EXPECT_EQ(StringToUTF16LEBytes("\xED\xA0\x80", false), (Bytes{0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF}));
}

TEST(UTF16LE, MultiString) {
  struct Case {
    std::vector<uint16_t> units;
    std::vector<std::string> want;
  };
  std::vector<Case> cases = {
      {{'C', ':', '\\', 0, 'D', 0, 0}, {"C:\\", "D"}},
      {{0}, {}},
      {{}, {}},
      {{'a', 0, 0, 'b', 0}, {"a"}},             // the empty text ends the list
      {{'a', 0, 'b'}, {"a", "b"}},              // a last piece without its zero
      {{0xD83D, 0xDE00, 0}, {"\xF0\x9F\x98\x80"}},  // pairs are combined
      {{0xDE00, 0}, {"\xEF\xBF\xBD"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MultiUint16StringToStringSlice(c.units), c.want);
}

}  // namespace
}  // namespace lib::utf16le
