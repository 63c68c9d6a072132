/*
 * Checks Marshal and Unmarshal on records that list their fields in a static JsonMembers table,
 * comparing results with exact JSON text so that member order, omission and escaping are pinned
 * down. Encoding mostly goes through Enc, which also reports a failed Marshal, while decoding
 * calls Unmarshal directly. Unmarshal returns an Error that tests true on failure, so ASSERT_FALSE
 * means the document was accepted. Decoding writes over the object it is given, and several tests
 * reuse one object, so there each step starts from the state the previous one left.
 */
#include "lib/json/record.h"

#include <gtest/gtest.h>

#include <array>

namespace lib::json {
namespace {

struct Inner {
  std::string X;
  int64_t N = 0;
  static constexpr auto JsonMembers() {
    // X is written even when empty, while N disappears at 0, so Inner{"a", 0} encodes as
    // {"X":"a"}.
    return Members(Member("X", &Inner::X), Member("N", &Inner::N, kOmitEmpty));
  }
  bool operator==(const Inner&) const = default;
};

// Mixes optional fields without kOmitEmpty, which encode as null when absent, with plain fields
// that have it and are dropped when empty. Zero and Count differ only in that flag.
struct Profile {
  std::string Username;
  std::optional<std::vector<std::string>> Emails;
  std::optional<std::map<std::string, Inner>> Destinations;
  Inner Nested;
  std::optional<Inner> Maybe;
  int64_t Count = 0;
  int64_t Zero = 0;
  uint64_t Big = 0;
  int32_t Small = 0;
  bool Flag = false;
  std::vector<Inner> List;
  static constexpr auto JsonMembers() {
    return Members(Member("Username", &Profile::Username), Member("Emails", &Profile::Emails),
                   Member("Destinations", &Profile::Destinations), Member("Nested", &Profile::Nested, kOmitEmpty),
                   Member("Maybe", &Profile::Maybe), Member("Count", &Profile::Count, kOmitEmpty),
                   Member("Zero", &Profile::Zero), Member("Big", &Profile::Big), Member("Small", &Profile::Small),
                   Member("Flag", &Profile::Flag, kOmitEmpty), Member("List", &Profile::List, kOmitEmpty));
  }
};

// A failed Marshal is recorded without ending the test, and the empty string returned then makes
// the caller's comparison fail too.
std::string Enc(const auto& v) {
  auto s = Marshal(v);
  EXPECT_TRUE(s) << s.error().Text();
  return s ? *s : "";
}

TEST(RecordTest, EncodesInTableOrderWithOmissions) {
  Profile p;
  // Nested carries kOmitEmpty and still appears as {"X":""}: a record is written even when its
  // members hold their defaults. Count, Flag and List are left out.
  EXPECT_EQ(Enc(p),
            R"({"Username":"","Emails":null,"Destinations":null,"Nested":{"X":""},"Maybe":null,"Zero":0,"Big":0,"Small":0})");
  p.Username = "a<b&c>d";
  p.Emails.emplace();
  p.Destinations.emplace();
  (*p.Destinations)["v1"] = Inner{"x\ny", -5};
  p.Maybe = Inner{};
  // 2^50 needs more than 32 bits, and UINT64_MAX below does not fit a signed 64-bit integer or a
  // double exactly, so a detour through either type would change the digits.
  p.Count = 1125899906842624;
  p.Big = UINT64_MAX;
  p.Small = INT32_MIN;
  p.Flag = true;
  p.List = {Inner{"a", 0}, Inner{"b", 2}};
  EXPECT_EQ(Enc(p),
            R"({"Username":"a\u003cb\u0026c\u003ed","Emails":[],"Destinations":{"v1":{"X":"x\ny","N":-5}},)"
            R"("Nested":{"X":""},"Maybe":{"X":""},"Count":1125899906842624,"Zero":0,"Big":18446744073709551615,)"
            R"("Small":-2147483648,"Flag":true,"List":[{"X":"a"},{"X":"b","N":2}]})");
  // Encoding must leave the record unchanged and give the same bytes each time.
  EXPECT_EQ(Enc(p), Enc(p));
}

struct E1 {
  std::string x;
  static constexpr auto JsonMembers() { return Members(Member("x", &E1::x)); }
};
struct E2 {
  std::string y;
  E1 deeper;
  static constexpr auto JsonMembers() { return Members(Member("y", &E2::y), Embed(&E2::deeper)); }
};
struct WithEmbedded {
  std::string A;
  E1 e1;
  std::string B;
  E2 e2;
  static constexpr auto JsonMembers() {
    return Members(Member("A", &WithEmbedded::A), Embed(&WithEmbedded::e1), Member("B", &WithEmbedded::B),
                   Embed(&WithEmbedded::e2));
  }
};

TEST(RecordTest, EmbeddedRecordsFollowOwnMembersLastDeclaredFirst) {
  WithEmbedded w{"a", {"x1"}, "b", {"y2", {"x3"}}};
  // A and B come first, then e2 with its own y before its embedded x, and e1 last. The key x is
  // therefore written twice, as no duplicate is removed.
  EXPECT_EQ(Enc(w), R"({"A":"a","B":"b","y":"y2","x":"x3","x":"x1"})");
  WithEmbedded r;
  ASSERT_FALSE(Unmarshal(R"({"y":"Y","x":"X","A":"a"})", r));
  EXPECT_EQ(r.A, "a");
  EXPECT_EQ(r.e2.y, "Y");
  // The first embedded record that has the key takes it.
  EXPECT_EQ(r.e1.x, "X");
  // Reading tries e1 before e2, the reverse of the writing order. While e1 has an x, the one in
  // e2.deeper cannot be reached by key.
  EXPECT_EQ(r.e2.deeper.x, "");
}

TEST(RecordTest, DecodingRules) {
  Profile p;
  p.Username = "keep";
  p.Count = 7;
  p.Emails = std::vector<std::string>{"old"};
  // Keys differ in case: skipped. Null: the field keeps its value. Unknown deep value:
  // skipped, and what follows is still read.
  ASSERT_FALSE(Unmarshal(R"({"username":"no","Username":null,"Unknown":[{"a":[[],{"b":{}}]},1,"s"],"Count":9})", p));
  EXPECT_EQ(p.Username, "keep");
  EXPECT_EQ(p.Count, 9);
  ASSERT_TRUE(p.Emails);
  // The document has no Emails member, so the old one-element list stays.
  EXPECT_EQ(p.Emails->size(), 1u);

  // A list is replaced; [] is present and empty.
  ASSERT_FALSE(Unmarshal(R"({"Emails":[]})", p));
  ASSERT_TRUE(p.Emails);
  EXPECT_TRUE(p.Emails->empty());
  // An empty object makes a map absent; members replace the whole map.
  p.Destinations = std::map<std::string, Inner>{{"old", {}}};
  ASSERT_FALSE(Unmarshal(R"({"Destinations":{}})", p));
  EXPECT_FALSE(p.Destinations);
  // The second "a" starts from a fresh Inner instead of the {"1", 0} stored by the first, so its X
  // ends up empty. Nested below behaves differently.
  ASSERT_FALSE(Unmarshal(R"({"Destinations":{"a":{"X":"1"},"b":{},"a":{"N":3}}})", p));
  ASSERT_TRUE(p.Destinations);
  EXPECT_EQ(p.Destinations->size(), 2u);
  EXPECT_EQ(p.Destinations->at("a"), (Inner{"", 3}));  // a repeated key: the later member wins
  // A nested record is decoded over its values; a repeated key applies both objects.
  p.Nested = Inner{"x", 1};
  // The first object turns {"x", 1} into {"x", 2}, and the second changes only X, giving {"y", 2}.
  ASSERT_FALSE(Unmarshal(R"({"Nested":{"N":2},"Nested":{"X":"y"}})", p));
  EXPECT_EQ(p.Nested, (Inner{"y", 2}));
  // An absent optional record is created, then decoded.
  ASSERT_FALSE(Unmarshal(R"({"Maybe":{"N":4}})", p));
  ASSERT_TRUE(p.Maybe);
  EXPECT_EQ(p.Maybe->N, 4);
  // Top-level null changes nothing; white space around the value is fine.
  ASSERT_FALSE(Unmarshal(" null ", p));
  ASSERT_FALSE(Unmarshal("\t{\"Zero\":1}\r\n", p));
  EXPECT_EQ(p.Zero, 1);
}

TEST(RecordTest, DecodingErrors) {
  // Offsets count bytes in two ways. A token of the wrong kind is counted through its end: in
  // {"Count":"5"} the string ends at byte 12. A number that fails to parse is counted up to its
  // start: 1.5 follows 9 bytes. The range check uses the field's width, so 2147483648 is refused
  // for the 32-bit Small.
  struct Case {
    const char* doc;
    const char* text;
  } cases[] = {
      {R"({"Count":"5"})", "parse error: expected number near offset 12 of '\"5\"'"},
      {R"({"Count":1.5})", "parse error: strconv.ParseInt: parsing \"1.5\": invalid syntax near offset 9 of '1.5'"},
      {R"({"Count":1e3})", "parse error: strconv.ParseInt: parsing \"1e3\": invalid syntax near offset 9 of '1e3'"},
      {R"({"Big":-1})", "parse error: strconv.ParseUint: parsing \"-1\": invalid syntax near offset 7 of '-1'"},
      {R"({"Small":2147483648})",
       "parse error: strconv.ParseInt: parsing \"2147483648\": value out of range near offset 9 of '2147483648'"},
      {R"({"Username":5})", "parse error: expected string near offset 13 of '5'"},
      {R"({"Flag":"true"})", "parse error: expected bool near offset 14 of '\"true\"'"},
      {R"({"Emails":{}})", "parse error: expected [ near offset 11 of '{'"},
      {R"({"Nested":[]})", "parse error: expected { near offset 11 of '['"},
      {R"({"Destinations":[]})", "parse error: expected { near offset 17 of '['"},
      {R"([])", "parse error: expected { near offset 1 of '['"},
      {R"({"Zero":1} {})", "parse error: invalid character '{' after top-level value near offset 11 of '{'"},
      {R"({"Zero":1}x)", "parse error: invalid character 'x' after top-level value near offset 10 of 'x'"},
      {R"({"Zero":1)", "parse error: Unexpected end of data near offset 9 of ''"},
      {R"({"Zero":1,})", "parse error: syntax error near offset 10 of '}'"},
  };
  for (const auto& c : cases) {
    Profile p;
    Error e = Unmarshal(c.doc, p);
    ASSERT_TRUE(e) << c.doc;
    EXPECT_EQ(e.Text(), c.text) << c.doc;
  }
  // The first error ends decoding: later members are not read.
  Profile p;
  // The document is well formed, so the mistyped Count is found only after Zero has been stored. A
  // failed call can thus leave the record partly changed.
  ASSERT_TRUE(Unmarshal(R"({"Zero":1,"Count":"x","Small":3})", p));
  EXPECT_EQ(p.Zero, 1);
  EXPECT_EQ(p.Small, 0);
  // A malformed document is refused before anything is changed.
  Profile q;
  ASSERT_TRUE(Unmarshal(R"({"Zero":1,"Small":3,)", q));
  EXPECT_EQ(q.Zero, 0);
}

TEST(RecordTest, RoundTripKeepsAbsentAndEmptyApart) {
  Profile p;
  p.Emails.emplace();
  // Enc(p) finishes before decoding starts, and its temporary string lives until the end of the
  // full expression, so source and target can be the same record.
  ASSERT_FALSE(Unmarshal(Enc(p), p));
  EXPECT_TRUE(p.Emails && p.Emails->empty());
  Profile q;
  ASSERT_FALSE(Unmarshal(Enc(q), q));
  EXPECT_FALSE(q.Emails);
  EXPECT_EQ(Enc(q), Enc(Profile{}));
}

// A type of its own with a codec: a 4-byte identifier written as hex.
struct Tag {
  // The braces zero the bytes, so a default Tag equals Tag{}, the value IsEmpty compares with.
  std::array<uint8_t, 4> b{};
  bool operator==(const Tag&) const = default;
};
}  // namespace

// The specialization has to sit in lib::json itself, since an unnamed namespace does not enclose
// the primary template. It must also come before the first use of Codec<Tag>, hence the break
// between the two unnamed namespaces.
template <>
struct Codec<Tag> {
  static void Write(Writer& w, const Tag& t) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t x : t.b) {
      // High nibble first: 0xde gives "de".
      s += kHex[x >> 4];
      s += kHex[x & 15];
    }
    w.String(s);
  }
  static void Read(Reader& r, Tag& t) {
    std::string s(r.StringView());
    // Without this return, a value that could not be read as a string would go on to the length
    // check.
    if (!r.Ok()) return;
    // Four bytes take two digits each. A wrong length is reported before t is touched, and the
    // loop can rely on every two-character slice being there.
    if (s.size() != 8) return r.AddError(errors::New("bad tag"));
    for (size_t i = 0; i < 4; i++) t.b[i] = static_cast<uint8_t>(std::stoi(s.substr(2 * i, 2), nullptr, 16));
  }
  // Decides whether a kOmitEmpty member of this type is dropped, as happens to Node's Id when it
  // is all zeros.
  static bool IsEmpty(const Tag& t) { return t == Tag{}; }
};

namespace {

// Encoded as its underlying number, so kRanges appears as 802.
enum class Mode : int64_t { kKeepAll = 801, kRanges = 802 };

struct Node {
  std::string Name;
  Mode M = Mode::kKeepAll;
  Time MTime;
  std::optional<std::vector<Tag>> Content;
  std::optional<Tag> Subtree;
  Tag Id;
  int64_t Quoted = 0;
  bool QuotedFlag = false;
  std::vector<uint8_t> Salt;
  Raw Extra;
  std::optional<std::map<std::string, Value>> Set;
  static constexpr auto JsonMembers() {
    return Members(Member("name", &Node::Name, kNameEscape), Member("m", &Node::M), Member("mtime", &Node::MTime),
                   Member("content", &Node::Content), Member("subtree", &Node::Subtree, kOmitEmpty),
                   Member("id", &Node::Id, kOmitEmpty), Member("q", &Node::Quoted, kAsString),
                   Member("qf", &Node::QuotedFlag, kAsString | kOmitEmpty), Member("salt", &Node::Salt),
                   Member("extra", &Node::Extra, kOmitEmpty), Member("set", &Node::Set, kKeepEmptyMap));
  }
};
struct Tree {
  std::optional<std::vector<std::unique_ptr<Node>>> Nodes;
  static constexpr auto JsonMembers() { return Members(Member("nodes", &Tree::Nodes)); }
};

TEST(RecordTest, CustomCodecsTimesBytesRawAndOptions) {
  Node n;
  n.Name = "a\tb<";
  n.M = Mode::kRanges;
  n.MTime = Time::FromCivil({2020, 3, 4, 10, 11, 12}, 120000000, 3600);
  n.Content.emplace();
  n.Subtree = Tag{{0xde, 0xad, 0xbe, 0xef}};
  n.Quoted = -42;
  n.Salt = {'f', 'o', 'o', 'b'};
  n.Extra.text = R"({"k":[1,2]})";
  n.Set.emplace();
  // kNameEscape first turns the tab into a backslash and a t, then JSON escaping doubles the
  // backslash, giving a\\tb. The fraction .12 is 120000000 ns without trailing zeros, and 3600 s
  // becomes +01:00. Salt is base64, Extra is copied as it stands, and id and qf are omitted as
  // empty.
  const char* want =
      R"({"name":"a\\tb\u003c","m":802,"mtime":"2020-03-04T10:11:12.12+01:00","content":[],"subtree":"deadbeef",)"
      R"("q":"-42","salt":"Zm9vYg==","extra":{"k":[1,2]},"set":{}})";
  EXPECT_EQ(Enc(n), want);
  Node back;
  ASSERT_FALSE(Unmarshal(want, back));
  EXPECT_EQ(back.Name, n.Name);
  EXPECT_EQ(back.M, Mode::kRanges);
  EXPECT_EQ(back.MTime, n.MTime);
  EXPECT_TRUE(back.Content && back.Content->empty());
  EXPECT_EQ(back.Subtree, n.Subtree);
  EXPECT_EQ(back.Quoted, -42);
  EXPECT_EQ(back.Salt, n.Salt);
  EXPECT_EQ(back.Extra.text, R"({"k":[1,2]})");
  EXPECT_TRUE(back.Set && back.Set->empty());  // kKeepEmptyMap
  EXPECT_EQ(Enc(back), want);

  Node bad;
  // JSON decoding succeeds and yields \q, which the name unescaping then rejects, so this message
  // has no offset.
  EXPECT_EQ(Unmarshal(R"({"name":"\\q"})", bad).Text(), "invalid syntax");
  EXPECT_TRUE(Unmarshal(R"({"subtree":"dead"})", bad));
  // kAsString requires the number to be quoted, so a bare 42 is an error.
  EXPECT_TRUE(Unmarshal(R"({"q":42})", bad));
  EXPECT_TRUE(Unmarshal(R"({"mtime":"yesterday"})", bad));
  EXPECT_TRUE(Unmarshal(R"({"salt":"!!"})", bad));
  Node far;
  far.MTime = Time::FromCivil({10000, 1, 1, 0, 0, 0}, 0, 0);
  // A year past 9999 does not fit the four-digit year of the time format. Marshal is called
  // directly because Enc would record the expected failure as a test failure.
  EXPECT_FALSE(Marshal(far));
}

TEST(RecordTest, ListsOfReferencesKeepNullEntries) {
  Tree t;
  EXPECT_EQ(Enc(t), R"({"nodes":null})");
  t.Nodes.emplace();
  EXPECT_EQ(Enc(t), R"({"nodes":[]})");
  Tree r;
  ASSERT_FALSE(Unmarshal(R"({"nodes":[null,{"name":"x","m":801,"mtime":"0001-01-01T00:00:00Z","content":null}]})", r));
  ASSERT_TRUE(r.Nodes);
  ASSERT_EQ(r.Nodes->size(), 2u);
  // A null entry becomes a null pointer and keeps its place, so the following node stays at index
  // 1.
  EXPECT_EQ((*r.Nodes)[0], nullptr);
  EXPECT_EQ((*r.Nodes)[1]->Name, "x");
  // The output gains q, salt and set, which the input lacked, because those members have no
  // kOmitEmpty.
  EXPECT_EQ(Enc(r), R"({"nodes":[null,{"name":"x","m":801,"mtime":"0001-01-01T00:00:00Z","content":null,"q":"0","salt":"","set":null}]})");
}


// Two keys differ only in case, so an exact match can be told apart from a folded one.
struct TwoCases {
  std::string Exact, exact;
  std::string Path;
  Inner Nested;
  static constexpr auto JsonMembers() {
    return Members(Member("Exact", &TwoCases::Exact), Member("exact", &TwoCases::exact),
                   Member("Path", &TwoCases::Path), Member("Nested", &TwoCases::Nested));
  }
};

TEST(RecordTest, CaseInsensitiveKeysAreAnOptionOfTheReader) {
  const std::string doc = R"({"PATH":"/x","EXACT":"a","exact":"b","nested":{"x":"in","n":3}})";
  // By default PATH, EXACT and nested count as unknown keys and are skipped without an error.
  TwoCases strict;
  ASSERT_FALSE(Unmarshal(doc, strict));
  EXPECT_EQ(strict.Path, "");
  EXPECT_EQ(strict.exact, "b");
  EXPECT_EQ(strict.Nested.X, "");

  TwoCases folded;
  ASSERT_FALSE(Unmarshal(doc, folded, ReaderOptions{.case_insensitive_keys = true}));
  EXPECT_EQ(folded.Path, "/x");
  // "EXACT" matches no key exactly, so it goes to the first member that it folds to;
  // "exact" matches its own member exactly and does not touch "Exact" again.
  EXPECT_EQ(folded.Exact, "a");
  EXPECT_EQ(folded.exact, "b");
  // Nested records are read with the same option.
  EXPECT_EQ(folded.Nested.X, "in");
  EXPECT_EQ(folded.Nested.N, 3);
  // Only ASCII letters fold.
  TwoCases other;
  ASSERT_FALSE(Unmarshal(R"({"Pa\u0074h":"y","P\u00c1TH":"z"})", other, ReaderOptions{.case_insensitive_keys = true}));
  EXPECT_EQ(other.Path, "y");
}

}  // namespace
}  // namespace lib::json
