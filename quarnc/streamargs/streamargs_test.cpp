/*
 * Checks the pair EncodeLine and DecodeLine from three sides. Fixed and generated lists make the
 * round trip through both; the exact JSON under the base64 is compared for each form of argument;
 * and hand-written JSON, wrapped in base64, must fail in DecodeLine with the exact message.
 */
#include "quarnc/streamargs/streamargs.h"

#include <gtest/gtest.h>

#include <random>

#include "lib/encoding/base64/base64.h"

namespace quarnc::streamargs {
namespace {

using lib::encoding::base64::DecodeString;
using lib::encoding::base64::EncodeToString;

// Whatever bytes an argument holds (but a NUL), the child reads back exactly them.
TEST(StreamArgs, ArbitraryBytesComeBackExactly) {
  // The third list sets a genuine U+FFFD beside a lone 0xff, which a replacing writer would make
  // equal, then a cut sequence, a surrogate, a value above U+10FFFF and an overlong form.
  std::vector<std::vector<std::string>> lists = {
      {},
      {"engine", "restore", "--include", "data/q\xff", "-RestoreDestPath=/tmp/dest\xff"},
      {"q\xef\xbf\xbd", "q\xff", "\xc3", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf", ""},
      {"a\nb\r\n", "\"\\<>&\u2028", "\x01\x7f"},
  };
  // The fixed seed gives the same lists on each run, so a failure can be repeated.
  std::mt19937 rnd(80);
  for (int i = 0; i < 300; ++i) {
    std::vector<std::string> list(rnd() % 5);
    for (auto& a : list) {
      a.resize(rnd() % 12);
      // The range is 1 to 255: a zero byte would make DecodeLine refuse the list.
      for (auto& c : a) c = static_cast<char>(1 + rnd() % 255);
    }
    lists.push_back(list);
  }
  for (const auto& list : lists) {
    auto back = DecodeLine(EncodeLine(list));
    ASSERT_TRUE(back) << back.error().Text();
    EXPECT_EQ(*back, list);
  }
}

// Arguments in UTF-8 keep the plain form every earlier parent wrote; only the others
// are written as bytes.
TEST(StreamArgs, TextStaysTextAndOnlyOtherBytesAreWrittenAsBytes) {
  EXPECT_EQ(*DecodeString(EncodeLine({"engine", "snapshots"})), R"(["engine","snapshots"])");
  EXPECT_EQ(*DecodeString(EncodeLine({"a", "q\xff"})), R"(["a",{"base64":")" + EncodeToString("q\xff") + R"("}])");
}

TEST(StreamArgs, RefusesElementsOfNeitherFormAndArgumentsWithANul) {
  struct Case {
    std::string json, error;
  };
  // Valid elements before a bad one still count, hence argument 3 in the first case; an extra key
  // beside "base64" is refused too.
  const Case cases[] = {
      {R"(["a",{"base64":"cQ=="},{"bytes":"cQ=="}])", "argument 3 is neither a text nor bytes"},
      {R"([{"base64":"cQ==","x":1}])", "argument 1 is neither a text nor bytes"},
      {R"([{"base64":1}])", "argument 1 is neither a text nor bytes"},
      {R"([{"base64":"cQ"}])", "argument 1: illegal base64 data at input byte 0"},
      {R"(["a","b\u0000c"])", "argument 2 holds a NUL"},
      {R"([{"base64":")" + EncodeToString(std::string("\xff\0x", 3)) + R"("}])", "argument 1 holds a NUL"},
      {R"({"a":"b"})", "the argument line is not a list"},
  };
  for (const auto& c : cases) {
    auto r = DecodeLine(EncodeToString(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error().Text(), c.error) << c.json;
  }
}

}  // namespace
}  // namespace quarnc::streamargs
