/*
 * Pins the exact bytes that the JSON writer and its free functions put out. Each check of a value
 * drives a fresh Writer and compares Buffer() with a literal, or looks at Ok() where the value has
 * no JSON form; a Writer keeps its text and comma state, so a shared one would join the values.
 * QuoteString, Compact and Indent are judged by what they return.
 */
#include "lib/json/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lib::json {
namespace {

TEST(WriterTest, StringEscapes) {
  struct Case {
    // Held as std::string so that a zero byte counts as content: the case with \0 passes its
    // length, 5, where a plain literal would end early.
    std::string in, want;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a<b&c>d", R"("a\u003cb\u0026c\u003ed")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"l\nr\rt\t", R"("l\nr\rt\t")"},
      {std::string("\b\f\x01\x1f\0", 5), R"("\u0008\u000c\u0001\u001f\u0000")"},
      {"a/b", R"("a/b")"},
      {"\x7f", "\"\x7f\""},
      {"\u00e9\u4e2d\U0001F600", "\"\u00e9\u4e2d\U0001F600\""},
      {"x\u2028y\u2029", R"("x\u2028y\u2029")"},
      {"\xff", R"("\ufffd")"},
      // A truncated sequence is judged byte by byte.
      {"\xe2\x82", R"("\ufffd\ufffd")"},
      // Overlong form, encoded surrogate, above U+10FFFF.
      {"\xc0\xaf", R"("\ufffd\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      // A real replacement character stays as it is.
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteString(c.in), c.want) << c.in;
  EXPECT_EQ(QuoteString("a<b", false), R"("a<b")");
}

TEST(WriterTest, NumberForms) {
  Writer w;
  w.BeginArray();
  w.Int(0);
  w.Int(-1);
  w.Int(std::numeric_limits<int64_t>::min());
  w.Int(std::numeric_limits<int64_t>::max());
  w.Uint(std::numeric_limits<uint64_t>::max());
  w.Uint(1125899906842624);
  w.EndArray();
  EXPECT_EQ(w.Buffer(), "[0,-1,-9223372036854775808,9223372036854775807,18446744073709551615,1125899906842624]");

  // The values sit on both sides of the exponent limits: 1e20 is written in 21 digits but 1e21 as
  // 1e+21, and 0.000001 stays decimal while 1e-7 does not.
  struct Case {
    double in;
    const char* want;
  } floats[] = {{0, "0"}, {1.5, "1.5"}, {-0.25, "-0.25"}, {1e20, "100000000000000000000"},
                {1e21, "1e+21"}, {1e-7, "1e-7"}, {0.000001, "0.000001"}, {123456789.125, "123456789.125"}};
  for (const auto& c : floats) {
    Writer f;
    f.Double(c.in);
    EXPECT_EQ(f.Buffer(), c.want);
  }
  Writer f;
  // Widened to double, 0.1f would need 0.10000000149011612 to read back; as a float its shortest
  // form is 0.1.
  f.Float(0.1f);
  EXPECT_EQ(f.Buffer(), "0.1");
  Writer nan;
  nan.Double(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(nan.Ok());
}

TEST(WriterTest, CommasAndNesting) {
  Writer w;
  w.BeginObject();
  w.Key("a");
  // An empty array adds no element, yet the key after it needs a comma, so closing a container
  // must count as a written value.
  w.BeginArray();
  w.EndArray();
  w.Key("b");
  w.BeginObject();
  w.EndObject();
  w.Key("c");
  w.BeginArray();
  w.Null();
  w.Bool(true);
  w.BeginObject();
  w.Key("d");
  w.String("<");
  w.EndObject();
  w.EndArray();
  w.Key("e");
  w.Raw("");
  w.EndObject();
  EXPECT_EQ(w.Buffer(), R"({"a":[],"b":{},"c":[null,true,{"d":"\u003c"}],"e":null})");
}

TEST(WriterTest, Base64ByteStrings) {
  // RFC 4648 section 10.
  Writer w;
  w.BeginArray();
  // Lengths 0, 1, 2 and 6 give no output, two padding signs, one and none.
  for (std::string_view s : {"", "f", "fo", "foobar"}) w.Base64(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  w.EndArray();
  EXPECT_EQ(w.Buffer(), R"(["","Zg==","Zm8=","Zm9vYmFy"])");
}

TEST(WriterTest, TimesAndTheirLimits) {
  Writer w;
  // 120000000 ns prints as .12, without trailing zeros, and 3600 s as +01:00; the civil fields are
  // the clock at that offset, so the hour stays 10.
  w.Time(Time::FromCivil({2020, 3, 4, 10, 11, 12}, 120000000, 3600));
  EXPECT_EQ(w.Buffer(), R"("2020-03-04T10:11:12.12+01:00")");
  Writer z;
  z.Time(Time());
  EXPECT_EQ(z.Buffer(), R"("0001-01-01T00:00:00Z")");
  Writer bad;
  bad.Time(Time::FromCivil({10000, 1, 1, 0, 0, 0}, 0, 0));
  EXPECT_FALSE(bad.Ok());
  EXPECT_EQ(bad.Err().Text(), "Time.MarshalJSON: year outside of range [0,9999]");
}

TEST(WriterTest, CompactRemovesBlanksAndEscapes) {
  // The blank inside "x <y>" stays while those outside strings go; the raw bytes e2 80 a8 are
  // U+2028 and come out escaped.
  auto c = Compact(" { \"a\" : [ 1 , \"x <y>\" ] ,\n\"b\":\"\xe2\x80\xa8\" } ");
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, R"({"a":[1,"x \u003cy\u003e"],"b":"\u2028"})");
  EXPECT_FALSE(Compact("{"));
}

}  // namespace
}  // namespace lib::json

TEST(WriterTest, IndentLaysOutOneMemberPerLine) {
  // Hand-written from the layout rule: two blanks a level, ": " after keys, empty
  // containers kept closed, strings (with their escapes and structural characters)
  // untouched.
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {R"({"a":1,"b":[true,null],"c":{},"d":[]})",
       "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    null\n  ],\n  \"c\": {},\n  \"d\": []\n}"},
      {R"({"s":"x:{,}\"\u003c"})", "{\n  \"s\": \"x:{,}\\\"\\u003c\"\n}"},
      {R"([{"k":"v"}])", "[\n  {\n    \"k\": \"v\"\n  }\n]"},
      {"7", "7"},
  };
  for (const Case& c : cases) {
    auto got = lib::json::Indent(c.in);
    ASSERT_TRUE(got) << c.in;
    EXPECT_EQ(*got, c.want) << c.in;
  }
  EXPECT_FALSE(lib::json::Indent("{\"a\":"));
}
