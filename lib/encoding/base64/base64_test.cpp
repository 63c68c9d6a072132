/*
 * Checks encoding and decoding against known pairs, the offsets reported for bad input, and the
 * skipping of line breaks. The free functions exercise the padded standard alphabet, while the
 * other encodings are called by name.
 */
#include "lib/encoding/base64/base64.h"

#include <gtest/gtest.h>

namespace lib::encoding::base64 {
namespace {

// RFC 4648 section 10, and binary bytes encoded by the base64 command line tool.
TEST(Base64, KnownVectorsBothWays) {
  struct Case {
    std::string plain, encoded;
  };
  // The binary case gives its length explicitly, because its zero byte would otherwise end the
  // string early.
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"any carnal pleas", "YW55IGNhcm5hbCBwbGVhcw=="},
      {std::string("\xff\xfe\x00\x01\x80", 5), "//4AAYA="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeToString(c.plain), c.encoded);
    auto d = DecodeString(c.encoded);
    // Must stop here on failure, since the value is read below.
    ASSERT_TRUE(d) << c.encoded << ": " << d.error().Text();
    EXPECT_EQ(*d, c.plain);
  }
  EXPECT_EQ(URLEncoding().EncodeToString(std::string("\xff\xfe\x00\x01\x80", 5)), "__4AAYA=");
  EXPECT_EQ(RawStdEncoding().EncodeToString("fo"), "Zm8");
  EXPECT_EQ(*RawURLEncoding().DecodeString("__4AAYA"), std::string("\xff\xfe\x00\x01\x80", 5));
}

TEST(Base64, CorruptInputReportsTheOffset) {
  struct Case {
    std::string text;
    int64_t offset;
  };
  // "AA=" lacks its second pad and reports the input's length, 3. "AAAAA" reports 4, where the
  // lone fifth symbol stands, and the space in "Zm 9v" is refused at 2 because only line breaks
  // are skipped.
  const Case cases[] = {
      {"A", 0},   {"AA", 0},   {"AAA", 0},      {"A=", 1},      {"A==", 1},
      {"AA=", 3}, {"AAAAA", 4}, {"AAA=AAAA", 4}, {"Zm9v!", 4},    {"Zm8", 0},
      {"Zg", 0},  {"=", 0},    {"Zm9vYg=", 7},  {"Zm9vYg=x", 6}, {"Zm 9v", 2},
  };
  for (const auto& c : cases) {
    auto d = DecodeString(c.text);
    ASSERT_FALSE(d) << c.text;
    auto* ce = lib::errors::As<CorruptInputError>(d.error());
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(ce->Offset(), c.offset) << c.text;
    EXPECT_EQ(d.error().Text(), "illegal base64 data at input byte " + std::to_string(c.offset));
  }
  // The unpadded alphabet refuses padding.
  EXPECT_FALSE(RawStdEncoding().DecodeString("Zm8="));
}

TEST(Base64, LineBreaksAreSkipped) {
  EXPECT_EQ(*DecodeString("Zm9v\r\nYmFy\n"), "foobar");
  // The break falls between the third symbol and its pad, where the decoder is still filling the
  // group.
  EXPECT_EQ(*DecodeString("Zm8\n="), "fo");
}

}  // namespace
}  // namespace lib::encoding::base64
