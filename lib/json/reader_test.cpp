/*
 * Exercises the JSON reader, and through it the value parser and record decoding, by comparing
 * decoded values and exact error texts. Malformed input goes through Validate, typed reads run
 * against a Reader directly, and one test feeds the same documents whole and in small pieces and
 * expects identical errors. The last tests cover very long tokens and very deep nesting. Reads are
 * made in document order and errors stay in the reader, so a test can run a chain of reads and
 * check Ok or Err once at the end.
 */
#include "lib/json/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "lib/json/exacttext.h"
#include "lib/json/record.h"
#include "lib/json/value.h"

namespace lib::json {
namespace {

// An error of another type gives a marker text holding its message, so a failed comparison shows
// what really came back.
std::string Reason(const Error& e) {
  auto* p = errors::As<ParseError>(e);
  return p ? p->Reason() : "(not a parse error: " + e.Text() + ")";
}

TEST(ReaderTest, ValidatesSyntax) {
  for (const char* ok : {"{}", " [ ] ", "null", "0", "-0.5e+3", "\"a\\u00e9\\n\"", "{\"a\":[1,{\"b\":null}]}\n",
                         "[true,false]"}) {
    EXPECT_FALSE(Validate(ok)) << ok;
  }
  // Input that stops where more is required gives "Unexpected end of data", while a byte that
  // cannot stand there gives "syntax error". So "1." is cut short, but "[1.e5]" has an 'e' where a
  // digit must follow.
  struct Case {
    const char* in;
    const char* reason;
  } bad[] = {
      {"", "Unexpected end of data"},
      {"{", "Unexpected end of data"},
      {"{\"a\":1", "Unexpected end of data"},
      {"[1,]", "syntax error"},
      {"{\"a\":1,}", "syntax error"},
      {"{\"a\" 1}", "syntax error"},
      {"{a:1}", "syntax error"},
      {"[1 2]", "syntax error"},
      {"01", "syntax error"},
      {"1.", "Unexpected end of data"},
      {"[1.e5]", "syntax error"},
      {"tru", "Unexpected end of data"},
      {"nul!", "syntax error"},
      {"\"a\x01\"", "syntax error"},
      {"\"\\q\"", "syntax error"},
      {"\"\\u12g4\"", "syntax error"},
      {"[}", "syntax error"},
      {"{]", "syntax error"},
      {"{} x", "invalid character 'x' after top-level value"},
      {"{}{}", "invalid character '{' after top-level value"},
      {"1 2", "invalid character '2' after top-level value"},
  };
  for (const auto& c : bad) {
    Error e = Validate(c.in);
    ASSERT_TRUE(e) << c.in;
    EXPECT_EQ(Reason(e), c.reason) << c.in;
  }
  // Offsets are zero-based bytes: in "{} x" the braces are 0 and 1, the blank is 2 and the x is 3.
  EXPECT_EQ(Validate("{} x").Text(), "parse error: invalid character 'x' after top-level value near offset 3 of 'x'");
  EXPECT_EQ(Validate("{}\n\t ").Text(), "<nil>");
}

TEST(ReaderTest, TypedReadsAndTheirErrors) {
  // A token of the wrong kind is reported at the offset after it, so the three bytes of "5" with
  // its quotes give 3. A number that does not convert is reported at its start, here 0. For 256 as
  // uint8_t, the value is 25 when the digit 6 arrives, and 25 exceeds (255 - 6) / 10 = 24, so it
  // is out of range before anything wraps.
  struct Case {
    const char* in;
    std::function<void(Reader&)> read;
    // The excerpt shows ten characters and then "...": the ten digits of 2147483648 appear whole,
    // while 9223372036854775808 is cut.
    const char* text;
  } cases[] = {
      {"\"5\"", [](Reader& r) { r.Int64(); }, "parse error: expected number near offset 3 of '\"5\"'"},
      {"1.5", [](Reader& r) { r.Int64(); }, "parse error: strconv.ParseInt: parsing \"1.5\": invalid syntax near offset 0 of '1.5'"},
      {"1e3", [](Reader& r) { r.Int64(); }, "parse error: strconv.ParseInt: parsing \"1e3\": invalid syntax near offset 0 of '1e3'"},
      {"-1", [](Reader& r) { r.Uint64(); }, "parse error: strconv.ParseUint: parsing \"-1\": invalid syntax near offset 0 of '-1'"},
      {"9223372036854775808", [](Reader& r) { r.Int64(); },
       "parse error: strconv.ParseInt: parsing \"9223372036854775808\": value out of range near offset 0 of '9223372036...'"},
      {"2147483648", [](Reader& r) { r.Int32(); },
       "parse error: strconv.ParseInt: parsing \"2147483648\": value out of range near offset 0 of '2147483648'"},
      {"18446744073709551616", [](Reader& r) { r.Uint64(); },
       "parse error: strconv.ParseUint: parsing \"18446744073709551616\": value out of range near offset 0 of '1844674407...'"},
      {"256", [](Reader& r) { r.Int<uint8_t>(); },
       "parse error: strconv.ParseUint: parsing \"256\": value out of range near offset 0 of '256'"},
      {"1", [](Reader& r) { r.String(); }, "parse error: expected string near offset 1 of '1'"},
      {"\"true\"", [](Reader& r) { r.Bool(); }, "parse error: expected bool near offset 6 of '\"true\"'"},
      {"[]", [](Reader& r) { r.Delim('{'); }, "parse error: expected { near offset 1 of '['"},
      {"{}", [](Reader& r) { r.Delim('['); }, "parse error: expected [ near offset 1 of '{'"},
  };
  for (const auto& c : cases) {
    Reader r(c.in);
    c.read(r);
    EXPECT_EQ(r.Err().Text(), c.text) << c.in;
  }
  // The extremes of each width must pass. A negative number may reach one more than the positive
  // maximum, which is how INT64_MIN fits. The -0 is read as signed because the unsigned conversion
  // takes no sign at all.
  Reader r("[-9223372036854775808,18446744073709551615,-2147483648,0,-0]");
  r.Delim('[');
  EXPECT_EQ(r.Int64(), INT64_MIN);
  EXPECT_EQ(r.Uint64(), UINT64_MAX);
  EXPECT_EQ(r.Int32(), INT32_MIN);
  EXPECT_EQ(r.Uint32(), 0u);
  EXPECT_EQ(r.Int64(), 0);
  r.Delim(']');
  r.Consumed();
  EXPECT_TRUE(r.Ok()) << r.Err().Text();
}

TEST(ReaderTest, StringsDecodeEscapes) {
  // The raw literal leaves the backslashes for the reader to decode instead of the C++ compiler.
  Reader r(R"(["a\"\\\/\b\f\n\r\t","\u00e9\u4E2D","\ud83d\ude00","\ud800x","\udc00","raw é"])");
  r.Delim('[');
  EXPECT_EQ(r.String(), "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(r.String(), "\u00e9\u4e2d");
  // The surrogate pair joins into one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  EXPECT_EQ(r.String(), "\U0001F600");
  EXPECT_EQ(r.String(), "\xef\xbf\xbdx");  // a lone surrogate reads as U+FFFD
  EXPECT_EQ(r.String(), "\xef\xbf\xbd");
  EXPECT_EQ(r.String(), "raw \u00e9");
  r.Delim(']');
  EXPECT_TRUE(r.Ok());
}

TEST(ReaderTest, SkipAndRaw) {
  Reader r(R"({"deep":[{"a":[[{}],{"b":[1,2,{"c":null}]}]}],"next": {"x" : 1} })");
  r.Delim('{');
  EXPECT_EQ(r.Key(), "deep");
  r.Skip();
  EXPECT_EQ(r.Key(), "next");
  // Raw keeps the blanks inside the value but not the one between the colon and the value.
  EXPECT_EQ(r.Raw(), R"({"x" : 1})");
  EXPECT_TRUE(r.IsDelim('}'));
  r.Delim('}');
  r.Consumed();
  EXPECT_TRUE(r.Ok()) << r.Err().Text();

  // Running out of data inside Skip has a reason of its own, unlike the "Unexpected end of data"
  // that Validate gives for a cut-off object.
  Reader eof(R"({"a":[1,2)");
  eof.Delim('{');
  eof.Key();
  eof.Skip();
  EXPECT_EQ(Reason(eof.Err()), "EOF reached while skipping array/object or token");
}

TEST(ReaderTest, FirstErrorWinsAndLaterReadsDoNothing) {
  Reader r(R"(["x",1])");
  r.Delim('[');
  r.Int64();
  Error first = r.Err();
  EXPECT_EQ(r.Int64(), 0);
  EXPECT_EQ(r.String(), "");
  EXPECT_EQ(r.Peek(), Kind::kNone);
  r.AddError(errors::New("later"));
  EXPECT_EQ(r.Err(), first);
}

TEST(ValueTest, ParseKeepsOrderAndExactNumbers) {
  const char* doc = R"({"b":1,"a":[true,null,"x<"],"n":18446744073709551615,"m":-9223372036854775808,"f":1.5e300,"b":2})";
  auto v = Value::Parse(doc);
  ASSERT_TRUE(v) << v.error().Text();
  EXPECT_EQ(v->Encode(), R"({"b":1,"a":[true,null,"x\u003c"],"n":18446744073709551615,"m":-9223372036854775808,"f":1.5e300,"b":2})");
  EXPECT_EQ(*v->Find("n")->AsUint64(), UINT64_MAX);
  EXPECT_EQ(*v->Find("m")->AsInt64(), INT64_MIN);
  // The value of n is above INT64_MAX, so the signed read is refused rather than wrapped.
  EXPECT_FALSE(v->Find("n")->AsInt64());
  EXPECT_EQ(*v->Find("b")->AsInt64(), 2);  // the later member wins
  EXPECT_EQ(v->Find("missing"), nullptr);
  Value o;
  o.Set("k", Value::Int(-3));
  o.Set("s", Value::String("\xff"));
  // Setting k again replaces its value in its first position, so k still comes before s.
  o.Set("k", Value::Uint(7));
  EXPECT_EQ(o.Encode(), R"({"k":7,"s":"\ufffd"})");
  EXPECT_FALSE(Value::Parse("[1,]"));
  EXPECT_FALSE(Value::Parse("{} {}"));
}

// A document read from a source piece by piece reads as the same text in memory, with
// the same values and the same errors (offsets counting from the document's start),
// wherever the pieces end.
TEST(ReaderTest, FromASourceInPieces) {
  auto from = [](const std::string& doc, size_t piece) {
    // The position is shared because a std::function may be copied, and every copy must go on from
    // the same place. The text is captured by value, so the source outlives the caller's string.
    auto at = std::make_shared<size_t>(0);
    return Reader(
        [doc, at](std::span<char> buf) -> Result<size_t> {
          // Once the text is used up n is 0, which tells the reader that the document has ended.
          size_t n = std::min(buf.size(), doc.size() - *at);
          std::copy_n(doc.data() + *at, n, buf.data());
          *at += n;
          return n;
        },
        piece);
  };
  // The 300-character string is longer than every piece size used, so it always spans several
  // pieces. The short documents fail, or end, at points where a piece boundary could be mistaken
  // for the end of the data.
  const std::vector<std::string> docs = {
      "{\"a\":[1,{\"b\":null}],\"long\":\"" + std::string(300, 'x') + "\\n\\u00e9\",\"n\":-12.5e+3}\n",
      "", "{", "[1,]", "{\"a\" 1}", "01", "1.", "tru", "\"\\q\"", "{} x", "1 2", "[\"open", "{\"a\":1 }  ",
  };
  for (const auto& doc : docs) {
    Reader whole(doc);
    whole.Skip();
    whole.Consumed();
    // The reader over memory sets the expectation. Comparing texts covers reason, offset and
    // excerpt together, and a success too, since no error prints as "<nil>".
    const Error want = whole.Err();
    for (size_t piece : {1, 2, 3, 7, 64}) {
      Reader r = from(doc, piece);
      r.Skip();
      r.Consumed();
      EXPECT_EQ(r.Err().Text(), want.Text()) << doc << " in pieces of " << piece;
    }
  }
  // Pieces of 1 split every token and escape, while 1000 takes in the whole document at once.
  for (size_t piece : {1, 4, 1000}) {
    Reader r = from(" {\"key\" : \"v\\u00e9\", \"n\": [18446744073709551615, true], \"raw\": {\"x\": [1, 2]}} ", piece);
    r.Delim('{');
    EXPECT_EQ(r.Key(), "key");
    EXPECT_EQ(r.String(), "v\u00e9");
    EXPECT_EQ(r.Key(), "n");
    r.Delim('[');
    EXPECT_EQ(r.Uint64(), 18446744073709551615u);
    EXPECT_TRUE(r.Bool());
    r.Delim(']');
    EXPECT_EQ(r.Key(), "raw");
    EXPECT_EQ(r.Raw(), "{\"x\": [1, 2]}");
    r.Delim('}');
    r.Consumed();
    EXPECT_TRUE(r.Ok()) << r.Err().Text();
  }
  // A failing source is the reader's error.
  Reader broken([](std::span<char>) -> Result<size_t> { return lib::Fail(errors::New("disk gone")); });
  // Peek needs data, so it is what calls the source. The source's error is kept as it is, without
  // the "parse error" wording.
  EXPECT_EQ(broken.Peek(), Kind::kNone);
  EXPECT_EQ(broken.Err().Text(), "disk gone");
}

// A token far longer than a piece (a 32 MiB name, a number of 8 MiB digits) read in
// pieces of 1 KiB: each byte is looked at a bounded number of times, where a reader
// that looked for the token's end from its start after every piece read the string
// 32,768 times over, in minutes.
TEST(ReaderTest, LongTokensReadInOnePass) {
  std::string name(32 << 20, 'x');
  size_t escapes = 0;
  // The step 4099 is 4 * 1024 + 3, so each escape sits three bytes further along relative to the
  // 1024-byte boundaries, and some pairs are split by one. The bound i + 1 keeps the n inside the
  // name, so no backslash can escape the closing quote.
  for (size_t i = 1023; i + 1 < name.size(); i += 4099) name[i] = '\\', name[i + 1] = 'n', escapes++;
  const std::string digits(8 << 20, '7');
  const std::string doc = "[\"" + name + "\", " + digits + "]";
  size_t at = 0, pieces = 0;
  Reader r(
      [&](std::span<char> buf) -> Result<size_t> {
        pieces++;
        size_t n = std::min(buf.size(), doc.size() - at);
        std::copy_n(doc.data() + at, n, buf.data());
        at += n;
        return n;
      },
      1024);
  r.Delim('[');
  const std::string got = r.String();
  // Each two-byte escape decodes to one byte, so the result is shorter by the number of escapes.
  EXPECT_EQ(got.size(), name.size() - escapes);
  // The digits are compared as text because no integer type could hold them.
  EXPECT_EQ(r.Number(), digits);
  r.Delim(']');
  r.Consumed();
  EXPECT_TRUE(r.Ok()) << r.Err().Text();
  // Shows that the document really arrived in small pieces: larger requests to the source would
  // need fewer calls.
  EXPECT_GE(pieces, doc.size() / 1024);
}

// A document nested as deep as outside senders like: every way of reading it ends with
// one clear error, however deep it goes, and what is as deep as the bound reads whole.
struct Deep {
  // The two members take different routes: Args through a codec named for that member alone, Any
  // through the general Value reading.
  std::optional<std::vector<std::string>> Args;
  Value Any;
  static constexpr auto JsonMembers() {
    return Members(MemberWith<ExactTextListCodec>("Args", &Deep::Args), Member("Any", &Deep::Any));
  }
};

TEST(ReaderTest, NestingIsBoundedForEveryReader) {
  // Must equal the reader's own bound, since both the accepted depths and the expected reason
  // derive from it.
  constexpr size_t kMaxDepth = 1000;
  // levels containers, each of the kind that kind(level) picks, the innermost empty.
  auto nested = [](size_t levels, bool (*object)(size_t)) {
    // Closers are gathered in opening order and appended in reverse. Three levels alternating from
    // an array give [{"k":[]}], where the innermost pair closes itself.
    std::string d, closes;
    for (size_t i = 0; i < levels; i++) {
      const bool o = object(i);
      if (i + 1 == levels) {
        d += o ? "{}" : "[]";
      } else {
        d += o ? "{\"k\":" : "[";
        closes += o ? '}' : ']';
      }
    }
    d.append(closes.rbegin(), closes.rend());
    return d;
  };
  const std::string reason = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
  struct Shape {
    const char* name;
    bool (*object)(size_t);
  } shapes[] = {
      {"arrays", [](size_t) { return false; }},
      {"objects", [](size_t) { return true; }},
      {"arrays and objects", [](size_t i) { return i % 2 == 1; }},
  };
  for (const auto& shape : shapes) {
    // The depth 999 is there for the record case below, where the enclosing object adds a level.
    // The size_t on the last entry keeps the list to one type.
    for (size_t levels : {kMaxDepth - 1, kMaxDepth, kMaxDepth + 1, size_t{100000}}) {
      SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(levels) + " levels");
      const std::string doc = nested(levels, shape.object);
      const bool ok = levels <= kMaxDepth;
      auto v = Value::Parse(doc);
      EXPECT_EQ(v.has_value(), ok);
      if (!v) {
        EXPECT_EQ(Reason(v.error()), reason);
      }
      Error valid = Validate(doc);
      EXPECT_EQ(!valid, ok);
      if (valid) {
        EXPECT_EQ(Reason(valid), reason);
      }
      Reader skipping(doc);
      skipping.Skip();
      skipping.Consumed();
      EXPECT_EQ(skipping.Ok(), ok);
      // Read from a source, and as a member of a record (one level more).
      auto at = std::make_shared<size_t>(0);
      Reader streamed([&doc, at](std::span<char> buf) -> Result<size_t> {
        size_t n = std::min(buf.size(), doc.size() - *at);
        std::copy_n(doc.data() + *at, n, buf.data());
        *at += n;
        return n;
      });
      // The returned value is dropped because only the error left in the reader matters here.
      Value::Read(streamed);
      streamed.Consumed();
      EXPECT_EQ(streamed.Ok(), ok);
      if (!ok) {
        EXPECT_EQ(Reason(streamed.Err()), reason);
      }
      for (const char* member : {"Args", "Any"}) {
        Deep d;
        Error e = Unmarshal("{\"" + std::string(member) + "\":" + doc + "}", d);
        // The comparison is strict because the record's braces count as a level: 999 + 1 fits the
        // bound, while 1000 + 1 does not, although 1000 alone does.
        if (levels < kMaxDepth) {
          // Only Any has to succeed within the bound; for Args either outcome is accepted.
          EXPECT_FALSE(e && std::string(member) == "Any") << e.Text();
        } else {
          ASSERT_TRUE(e) << member;
          // Both members give the same reason because Unmarshal validates the whole document
          // before any member's codec runs.
          EXPECT_EQ(Reason(e), reason) << member;
        }
      }
    }
  }
}

}  // namespace
}  // namespace lib::json
