// Validate's quick pass must never accept what the reader refuses.
#include <gtest/gtest.h>

#include "lib/json/reader.h"

namespace lib::json {
namespace {

// The token-by-token judgement (its error texts differ slightly from Validate's).
Error ReaderJudgement(std::string_view d) {
  // Takes the same steps as Value::Parse, one value and then Consumed, and looks at the error
  // last, so a failure in either step counts.
  Reader r(d);
  r.Skip();
  r.Consumed();
  return r.Err();
}

TEST(ValidateTest, AgreesWithTheReader) {
  // The list has accepted documents first, including one with bytes that are not UTF-8 inside a
  // string.
  const char* docs[] = {
      "{}", "[]", " {\"a\":1} \n", "{\"a\":[1,2,{\"b\":null}],\"c\":\"x\\u00e9\\n\"}", "0", "-0", "-0.5e+3", "1E5",
      "\"\"", "true", "false", "null", "[[[[]]]]", "{\"a\":{\"b\":{\"c\":[]}}}", "\"\xff\xfe\"",
      // refused
      "", " ", "{", "}", "[", "]", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "[1,]", "[,1]", "{,}", "01", "1.", ".5",
      "-", "1e", "1e+", "+1", "1 2", "{} {}", "{}x", "tru", "truex", "nul", "[1 2]", "{\"a\" 1}", "{1:2}",
      "\"a", "\"\\x\"", "\"\\u12\"", "\"\\u12g4\"", "\"a\tb\"", "[1]]", "[1}", "{\"a\":1]", "[\"a\":1]",
      "{\"a\":1 \"b\":2}", "[true false]", "1x", "-a", "[-]", "{\"a\":tru}", "\"\\", "[1,2", "{\"a\":[}",
  };
  for (const char* d : docs) {
    Error want = ReaderJudgement(d);
    Error got = Validate(d);
    // Only acceptance is compared, not the error text; the reader's verdict is the measure for
    // each document.
    EXPECT_EQ(static_cast<bool>(got), static_cast<bool>(want)) << "document: " << d;
    if (got) {
      // A refusal by Validate must carry this prefix, whatever text follows it.
      EXPECT_TRUE(got.Text().starts_with("parse error: ")) << got.Text();
    }
  }
}

}  // namespace
}  // namespace lib::json
