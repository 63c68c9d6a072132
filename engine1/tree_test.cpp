/*
 * Pins the JSON form of tree nodes and trees, the IDs computed from it, and the order and lookup
 * rules of a tree's node list. Fixed nodes are inserted, encoded and compared byte for byte with a
 * literal text and its hash, then decoded and encoded again to show that nothing drifts. Further
 * tests feed awkward names, odd times and malformed documents through the same marshal and
 * unmarshal calls. A changed byte in the encoding changes the tree's ID, so a failure in the
 * golden test means that stored trees would get other IDs.
 */
#include "engine1/tree.h"

#include <gtest/gtest.h>

namespace engine1 {
namespace {

using lib::json::Civil;

// Bytes 1, 2, 3 and so on, each different, so that a swapped or dropped byte shows in the hex
// text, which runs from 01 to 20 (32 in decimal).
ID Seq() {
  ID id;
  for (size_t i = 0; i < kIDSize; i++) id.bytes[i] = static_cast<uint8_t>(i + 1);
  return id;
}
ID Fill(uint8_t b) {
  ID id;
  id.bytes.fill(b);
  return id;
}

NodePtr GoldenFile() {
  auto n = std::make_shared<Node>();
  n->Name = "a\tb";
  n->Type = "file";
  n->Mode = 0644;
  // The nanoseconds lose their trailing zeros in the text: 120000000 is written as .12, and the
  // offset of 3600 seconds as +01:00.
  n->ModTime = Time::FromCivil(Civil{2020, 3, 4, 10, 11, 12}, 120000000, 3600);
  // One nanosecond needs all nine digits (.000000001); the offset of -19800 seconds covers a
  // negative zone with a half hour, written -05:30.
  n->AccessTime = Time::FromCivil(Civil{2021, 12, 31, 23, 59, 59}, 1, -(5 * 3600 + 30 * 60));
  n->ChangeTime = Time::FromCivil(Civil{2019, 1, 2, 3, 4, 5}, 0, 0);
  n->Size = 5;
  n->Content = std::vector<ID>{Seq()};
  n->ContentOffsets = {0};
  // Set only to show that it stays out of the encoding: the golden text has no such key, and the
  // decoded node's Path is empty.
  n->Path = "/never/stored";
  return n;
}

NodePtr GoldenDir() {
  auto n = std::make_shared<Node>();
  n->Name = "d";
  n->Type = "dir";
  // The top bit plus 0755: 2147483648 + 493 gives the 2147484141 of the golden text, a value that
  // would not fit a signed 32-bit integer.
  n->Mode = 0x800001ED;
  n->ModTime = Time::FromCivil(Civil{2020, 3, 4, 10, 11, 12}, 0, 3600);
  n->Subtree = Fill(0x20);
  // With the flag set, the golden text carries "r" and the three counts as "b", "f" and "d"; the
  // file node, which leaves it unset, has none of these keys.
  n->DirRecursiveCountKnown = true;
  n->DirRecursiveBytes = 10;
  n->DirRecursiveFiles = 2;
  n->DirRecursiveDirectories = 1;
  return n;
}

// Written out by hand from the member table; the ID from `openssl dgst -sha256` of
// these bytes.
constexpr std::string_view kGoldenTree =
    R"({"nodes":[{"name":"a\\tb","type":"file","mode":420,"mtime":"2020-03-04T10:11:12.12+01:00",)"
    R"("atime":"2021-12-31T23:59:59.000000001-05:30","ctime":"2019-01-02T03:04:05Z","uid":0,"gid":0,"size":5,)"
    R"("content":["0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20"],"cofft":[0]},)"
    R"({"name":"d","type":"dir","mode":2147484141,"mtime":"2020-03-04T10:11:12+01:00",)"
    R"("atime":"0001-01-01T00:00:00Z","ctime":"0001-01-01T00:00:00Z","uid":0,"gid":0,"content":null,)"
    R"("subtree":"2020202020202020202020202020202020202020202020202020202020202020","r":true,"b":10,"f":2,"d":1}]})"
    "\n";
// The hash covers the closing newline too, so any edit of the golden text needs a new value here.
constexpr std::string_view kGoldenTreeID = "ffe59bf305b68d840b8c64cce4eb1d4abb5b68c26410029adfca5b4240d8da29";

TEST(TreeEncoding, GoldenBytesAndID) {
  Tree t;
  // The directory "d" goes in before the file "a", yet the golden text lists "a" first: Insert
  // sorts by name, whatever the order of the calls. It returns an error, hence ASSERT_FALSE for
  // success.
  ASSERT_FALSE(t.Insert(GoldenDir()));
  ASSERT_FALSE(t.Insert(GoldenFile()));
  auto blob = EncodeTreeBlob(t);
  ASSERT_TRUE(blob) << blob.error().Text();
  EXPECT_EQ(*blob, kGoldenTree);
  auto id = TreeID(t);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->String(), kGoldenTreeID);

  // Decoding and encoding again gives the same bytes, offsets included.
  auto back = DecodeTreeBlob(*blob);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_TRUE(back->get()->Equals(t));
  // Index 0 is the file, by name order. The offset has to survive decoding, since the same instant
  // written in another zone would be other bytes and so another ID.
  EXPECT_EQ((*back->get()->Nodes)[0]->AccessTime.Offset(), -(5 * 3600 + 30 * 60));
  EXPECT_EQ((*back->get()->Nodes)[0]->Path, "");
  EXPECT_EQ(*EncodeTreeBlob(**back), kGoldenTree);
  EXPECT_EQ(TreeID(**back)->String(), kGoldenTreeID);
}

TEST(TreeEncoding, AbsentAndEmptyListsDiffer) {
  Tree absent, empty;
  // An engaged but empty list, as opposed to the unset one of absent. The two encode as [] and
  // null and therefore have different IDs, so code must not turn one into the other.
  empty.Nodes.emplace();
  EXPECT_EQ(*EncodeTreeBlob(absent), "{\"nodes\":null}\n");
  EXPECT_EQ(*EncodeTreeBlob(empty), "{\"nodes\":[]}\n");
  EXPECT_EQ(TreeID(absent)->String(), "bfc2fdb527b0c9f66bbb8d4ff1c44023cc2414efcc7f0831c10debab06bb4388");
  EXPECT_EQ(TreeID(empty)->String(), "ac08ce34ba4f8123618661bef2425f7028ffb9ac740578a3ee88684d2523fee8");

  Node n;
  n.Name = "x";
  n.Type = "file";
  EXPECT_NE(n.MarshalJSON()->find(R"("content":null)"), std::string::npos);
  n.Content.emplace();
  EXPECT_NE(n.MarshalJSON()->find(R"("content":[])"), std::string::npos);
  Node m = n;
  // Equality keeps the same distinction: unset content is not equal to empty content.
  m.Content.reset();
  EXPECT_FALSE(n.Equals(m));
}

// Each name's JSON string, derived by hand: the name escape first (printable
// characters of Unicode 10 stay, the rest become \a..\v, \xHH, \uHHHH or \UHHHHHHHH),
// then the string rules (which double the backslashes and escape < > &).
TEST(TreeEncoding, AwkwardNames) {
  struct Case {
    // A std::string and not a char pointer, because one name holds a NUL byte and needs its
    // explicit length of 3.
    std::string name;
    std::string json;
  } cases[] = {
      {"a\tb", R"("a\\tb")"},
      {"x\ny", R"("x\\ny")"},
      {"\r\x07\x08\x0b\x0c", R"("\\r\\a\\b\\v\\f")"},
      {std::string("n\0l", 3), R"("n\\x00l")"},
      {"\x1b", R"("\\x1b")"},
      {"\xff", R"("\\xff")"},
      {"a\xc0\xafz", R"("a\\xc0\\xafz")"},          // overlong form: two bad bytes
      {"x<y", R"("x\u003cy")"},                       // printable, then the string rule
      {"&>", R"("\u0026\u003e")"},
      {"q\"b\\s", R"("q\\\"b\\\\s")"},
      {"\x7f", R"("\\u007f")"},
      {"\xc2\xa0", R"("\\u00a0")"},                   // no-break space: Zs, not printable
      {"\xe2\x80\xa8", R"("\\u2028")"},               // U+2028 line separator
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},   // U+1F600, outside the BMP, printable
      {"\xf0\x9f\xa5\xb0", R"("\\U0001f970")"},       // U+1F970: added after Unicode 10
      {"\xd5\xa0", R"("\\u0560")"},                   // U+0560: added after Unicode 10
      {"caf\xc3\xa9 \xe6\x97\xa5", "\"caf\xc3\xa9 \xe6\x97\xa5\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node n;
    n.Name = c.name;
    n.Type = "file";
    auto text = n.MarshalJSON();
    ASSERT_TRUE(text) << text.error().Text();
    // Mode and size are zero here and their keys are left out, while the times, uid, gid and
    // content are written even when unset.
    std::string want = "{\"name\":" + c.json +
                       R"(,"type":"file","mtime":"0001-01-01T00:00:00Z","atime":"0001-01-01T00:00:00Z",)"
                       R"("ctime":"0001-01-01T00:00:00Z","uid":0,"gid":0,"content":null})";
    EXPECT_EQ(*text, want);
    Node back;
    ASSERT_FALSE(back.UnmarshalJSON(*text));
    // Even names that are not valid UTF-8 come back byte for byte, which plain JSON strings could
    // not do; the name escape carries them.
    EXPECT_EQ(back.Name, c.name);
    EXPECT_EQ(*back.MarshalJSON(), *text);
  }
}

TEST(TreeEncoding, OtherStringsAndTimes) {
  Node n;
  n.Name = "n";
  n.Type = "a<b";
  // Only the name gets the extra escape. Elsewhere a bad byte is replaced by U+FFFD, so the
  // original byte is lost.
  n.Error = "bad \xff byte";
  n.ModTime = Time::FromCivil(Civil{2020, 3, 4, 10, 11, 12}, 120000000, 3600);
  auto text = n.MarshalJSON();
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("type":"a\u003cb")"), std::string::npos) << *text;
  EXPECT_NE(text->find(R"("mtime":"2020-03-04T10:11:12.12+01:00")"), std::string::npos) << *text;
  EXPECT_NE(text->find(R"("error":"bad \ufffd byte")"), std::string::npos) << *text;

  // A year of five digits does not fit the four-digit year of the time format, so encoding fails
  // instead of writing a text that could not be read back.
  n.ModTime = Time::FromCivil(Civil{10000, 1, 1, 0, 0, 0}, 0, 0);
  EXPECT_FALSE(n.MarshalJSON());
  Tree t;
  // Insert accepts the node; the bad time only surfaces when the tree is encoded, which passes the
  // node's failure on.
  ASSERT_FALSE(t.Insert(std::make_shared<Node>(n)));
  EXPECT_FALSE(EncodeTreeBlob(t));
}

TEST(TreeDecoding, Rules) {
  // Any order, unknown keys skipped, null keeps the field, a later key wins.
  Node n;
  ASSERT_FALSE(n.UnmarshalJSON(
      R"({"size":3,"extra":{"a":[1,2]},"name":"a","type":"file","size":7,"user":null,"mtime":"2020-01-01T00:00:00.5-02:00","content":[]})"));
  EXPECT_EQ(n.Name, "a");
  // The second "size" replaced the 3 read first.
  EXPECT_EQ(n.Size, 7u);
  ASSERT_TRUE(n.Content);
  EXPECT_TRUE(n.Content->empty());
  EXPECT_EQ(n.ModTime.Offset(), -7200);
  EXPECT_EQ(n.ModTime.Nanos(), 500000000u);

  struct Bad {
    const char* doc;
    const char* want;  // part of the error text
  } bad[] = {
      {R"({"name":"\\q"})", "invalid syntax"},
      {R"({"name":"\\"})", "invalid syntax"},
      {R"({"mode":4294967296})", "out of range"},
      {R"({"uid":-1})", "invalid syntax"},
      {R"({"subtree":"zz"})", "hex"},
      {R"({"mtime":"yesterday"})", ""},
      {R"({"r":1})", "expected bool"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.doc);
    // A new node for each document, so that no field carries over from the case before.
    Node x;
    Error e = x.UnmarshalJSON(b.doc);
    ASSERT_TRUE(e);
    // An empty want is found in any text, so the "yesterday" case checks only that there is an
    // error. The mode case is 2^32, one more than 32 bits hold.
    EXPECT_NE(e.Text().find(b.want), std::string::npos) << e.Text();
  }
  // Octal and \U escapes of the name are read too.
  ASSERT_FALSE(n.UnmarshalJSON(R"({"name":"\\101\\U0001f600"})"));
  // After JSON decoding the name reader sees \101, which is 64 + 1 = 65, the letter A. The emoji
  // comes out as its four UTF-8 bytes.
  EXPECT_EQ(n.Name, "A\xf0\x9f\x98\x80");

  // Trees: null entries are kept, a top-level null changes nothing, the whole blob
  // must be one JSON value.
  auto t = DecodeTreeBlob(" {\"nodes\":[null,{\"name\":\"z\",\"type\":\"dir\"}],\"other\":1}\n");
  ASSERT_TRUE(t) << t.error().Text();
  ASSERT_EQ(t->get()->Nodes->size(), 2u);
  EXPECT_EQ((*t->get()->Nodes)[0], nullptr);
  // Neither entry counts: one is null, the other a directory without a subtree. Callers that loop
  // over Nodes themselves must check for null.
  EXPECT_TRUE(t->get()->Subtrees().empty());
  EXPECT_EQ(*EncodeTreeBlob(**t),
            "{\"nodes\":[null,{\"name\":\"z\",\"type\":\"dir\",\"mtime\":\"0001-01-01T00:00:00Z\",\"atime\":"
            "\"0001-01-01T00:00:00Z\",\"ctime\":\"0001-01-01T00:00:00Z\",\"uid\":0,\"gid\":0,\"content\":null}]}\n");
  // A second JSON value after the first is refused, whereas the space and newline around the blob
  // above were accepted.
  EXPECT_FALSE(DecodeTreeBlob("{\"nodes\":[]} {}"));
  auto nul = DecodeTreeBlob("null");
  ASSERT_TRUE(nul);
  EXPECT_FALSE(nul->get()->Nodes);
}

TEST(TreeOps, OrderSearchAndSubtrees) {
  Tree t;
  for (auto name : {"b", "a", "B", "ab"}) {
    auto n = std::make_shared<Node>();
    n->Name = name;
    n->Type = "file";
    ASSERT_FALSE(t.Insert(n));
  }
  std::vector<std::string> names;
  for (auto& n : *t.Nodes) names.push_back(n->Name);
  // Names are compared by bytes, without regard to locale: "B" (0x42) comes before "a" (0x61), and
  // "a" before the longer "ab".
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b"}));
  auto dup = std::make_shared<Node>();
  dup->Name = "a";
  EXPECT_TRUE(lib::errors::Is(t.Insert(dup), ErrNodeAlreadyPresent()));
  // The refused duplicate left the list as it was.
  EXPECT_EQ(t.Nodes->size(), 4u);
  EXPECT_EQ(t.String(), "Tree<4 nodes>");

  Tree s;
  for (auto name : {"a", "b", "d"}) {
    auto n = std::make_shared<Node>();
    n->Name = name;
    ASSERT_FALSE(s.Insert(n));
  }
  auto r = s.BinarySearch("c");
  // On a miss the index is where the name would be inserted: "c" belongs between "b" at 1 and "d"
  // at 2. For "e" it is 3, the list's size, so it must not be used to read an entry before err is
  // checked.
  EXPECT_EQ(r.index, 2u);
  EXPECT_TRUE(lib::errors::Is(r.err, ErrNamedNodeNotFound()));
  EXPECT_EQ(s.BinarySearch("e").index, 3u);
  EXPECT_EQ(s.BinarySearch("b").node->Name, "b");
  EXPECT_FALSE(s.Find("zz"));

  (*s.Nodes)[0]->Type = "dir";  // no subtree: left out
  (*s.Nodes)[1]->Type = "file";
  (*s.Nodes)[1]->Subtree = Fill(1);  // a file's subtree: left out
  (*s.Nodes)[2]->Type = "dir";
  (*s.Nodes)[2]->Subtree = Fill(2);
  // Both conditions are needed, type "dir" and a subtree that is set, so only the third node
  // contributes.
  EXPECT_EQ(s.Subtrees(), std::vector<ID>{Fill(2)});
}

}  // namespace
}  // namespace engine1
