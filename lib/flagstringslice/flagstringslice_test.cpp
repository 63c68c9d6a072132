/*
 * Checks that repeated flags collect their values through a real FlagSet, and that base64 text
 * which fails to decode leaves the list alone.
 */
#include "lib/flagstringslice/flagstringslice.h"

#include <gtest/gtest.h>

namespace lib::flagstringslice {
namespace {

TEST(FlagStringSlice, RepeatedFlagsAppend) {
  lib::flags::FlagSet fs("t");
  FlagStringSlice s;
  FlagB64Slice b;
  fs.Var(&s, "Include", "");
  fs.Var(&b, "B", "");
  EXPECT_EQ(s.String(), "[]");
  Error e = fs.Parse({"-Include", "C:\\a b", "-Include=x", "-B", "aGVsbG8gd29ybGQ=", "-B=", "tail"});
  ASSERT_FALSE(e) << e.Text();
  EXPECT_EQ(fs.Args(), std::vector<std::string>{"tail"});
  EXPECT_EQ(s.items, (std::vector<std::string>{"C:\\a b", "x"}));
  EXPECT_EQ(s.String(), "[C:\\a b x]");
  EXPECT_EQ(b.items, (std::vector<std::string>{"hello world", ""}));
  // The second item is empty, so its separator stands right before the bracket.
  EXPECT_EQ(b.String(), "[hello world ]");
}

TEST(FlagStringSlice, B64WithoutPaddingFailsAndAppendsNothing) {
  FlagB64Slice b;
  // Set returns an Error, so false is success and true a failure.
  EXPECT_FALSE(b.Set("aGk="));
  EXPECT_TRUE(b.Set("aGk"));
  EXPECT_TRUE(b.Set("!!!!"));
  EXPECT_EQ(b.items, std::vector<std::string>{"hi"});
}

}  // namespace
}  // namespace lib::flagstringslice
