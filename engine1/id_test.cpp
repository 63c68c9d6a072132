/*
 * Pins the text and byte forms that the rest of the program relies on: SHA-256 IDs with their
 * long, short and JSON texts, hex parsing with its exact error messages, blob handles, and the
 * path layout of file types. The tests share no state, so they can run in any order. An Error
 * tests true when it holds a failure, so EXPECT_FALSE on a call returning one means success, while
 * a Result tests true on success.
 */
#include "engine1/id.h"

#include <gtest/gtest.h>

#include "engine1/blob.h"
#include "engine1/handle.h"
#include "lib/protecttrace/protecttrace.h"

namespace engine1 {
namespace {

TEST(ID, HashIsSha256) {
  // echo -n abc | sha256sum
  EXPECT_EQ(Hash(std::string_view("abc")).String(),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hash(std::string_view("")).String(),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(ID, ShortForms) {
  EXPECT_EQ(Str(nullptr), "[nil]");
  ID null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_EQ(Str(&null), "[null]");
  ID id = Hash(std::string_view("abc"));
  EXPECT_EQ(Str(&id), "ba7816bf");
  EXPECT_EQ(id.Str(), "ba7816bf");
  EXPECT_FALSE(id.IsNull());
}

TEST(ID, ParseID) {
  std::string hex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  auto id = ParseID(hex);
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->String(), hex);

  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  auto id2 = ParseID(upper);
  ASSERT_TRUE(id2.has_value());
  EXPECT_EQ(*id2, *id);

  // 63 digits fail inside the hex decoder, so the odd-length text comes out rather than the
  // wrong-length one.
  auto odd = ParseID(hex.substr(0, 63));
  ASSERT_FALSE(odd.has_value());
  EXPECT_EQ(odd.error().Text(), "hex.DecodeString: odd length hex string");

  // 62 digits are valid hex for 31 bytes, so only the length check that follows decoding can
  // refuse them.
  auto shortID = ParseID(hex.substr(0, 62));
  ASSERT_FALSE(shortID.has_value());
  EXPECT_EQ(shortID.error().Text(), "Invalid filename <" + hex.substr(0, 62) + "> (wrong length)");

  auto bad = ParseID("zz" + hex.substr(2));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Text(), "hex.DecodeString: invalid byte: U+007A 'z'");
}

TEST(ID, Compare) {
  ID a, b;
  a.bytes[0] = 0x01;
  b.bytes[0] = 0x02;
  // The sign is the reverse of the usual convention: 0x01 compared with the greater 0x02 gives 1,
  // not -1.
  EXPECT_EQ(a.Compare(b), 1);
  EXPECT_EQ(b.Compare(a), -1);
  EXPECT_EQ(a.Compare(a), 0);
  EXPECT_TRUE(a.Equal(a));
  EXPECT_FALSE(a.Equal(b));
}

TEST(ID, FromHashAndRandom) {
  std::vector<uint8_t> d(32, 7);
  EXPECT_EQ(IDFromHash(d).bytes[31], 7);
  std::vector<uint8_t> shortDigest(31);
  EXPECT_THROW(IDFromHash(shortDigest), lib::protecttrace::Fault);
  EXPECT_NE(NewRandomID(), NewRandomID());
}

TEST(ID, DecodeHexText) {
  ID id;
  // Four digits set two bytes; the null ID's zeros remain behind them.
  EXPECT_FALSE(id.DecodeHexText("0102"));
  EXPECT_EQ(id.bytes[0], 1);
  EXPECT_EQ(id.bytes[1], 2);
  EXPECT_EQ(id.bytes[2], 0);
  // 64 digits plus the two quotes.
  EXPECT_EQ(id.MarshalJSON().size(), 66u);

  Error odd = id.DecodeHexText("012");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd.Text(), "hex.Decode: odd length hex string");
  // 66 digits stand for 33 bytes, one more than an ID holds.
  EXPECT_TRUE(id.DecodeHexText(std::string(66, '0')));
  EXPECT_TRUE(id.DecodeHexText("0g"));
}

TEST(Blob, Texts) {
  EXPECT_EQ(DataBlob.String(), "<BlobType 0>");
  EXPECT_EQ(BlobType{200}.String(), "<BlobType 200>");
  BlobHandle h{Hash(std::string_view("abc")), TreeBlob};
  EXPECT_EQ(h.String(), "<<BlobType 1>/ba7816bf>");
  Blob b{h.ID, 10, 20, TreeBlob};
  PackedBlob pb = PackedBlob::Of(ID{}, b);
  EXPECT_EQ(pb.Blob(), b);
  EXPECT_EQ(pb.Handle(), h);
}

TEST(FileType, Layout) {
  struct Case {
    FileType t;
    std::string name, dir, file;
    bool byHash;
  };
  const std::string n = "ab34567890";
  // Only data files get a subdirectory, named by the first two characters. A name of just two
  // characters, "ab", stays flat, while "abc" becomes "ab/abc". The config file ignores its name
  // altogether.
  std::vector<Case> cases = {
      {DataFile, n, "data", "ab/" + n, true},
      {DataFile, "ab", "data", "ab", true},
      {DataFile, "abc", "data", "ab/abc", true},
      {SnapshotFile, n, "snapshots", n, true},
      {IndexFile, n, "index", n, true},
      {LockFile, n, "locks", n, true},
      {KeyFile, n, "keys", n, true},
      {ConfigFile, n, "", "config", false},
      {ConfigFile, "", "", "config", false},
      {PackIndexFile, n, "packindex", n, true},
      {TmpFile, n, "tmp", n, true},
      {FileType("other"), n, "other", n, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.t.Dirpath(), c.dir) << c.t.value;
    EXPECT_EQ(c.t.Filepath(c.name), c.file) << c.t.value << " " << c.name;
    EXPECT_EQ(c.t.IsNamedByHash(), c.byHash) << c.t.value;
    EXPECT_EQ(c.t.AllowRecurseDuringList(), !c.dir.empty()) << c.t.value;
  }
  EXPECT_EQ(DataFile.Path("abc"), "data/ab/abc");
  EXPECT_EQ(ConfigFile.Path("x"), "config");
  EXPECT_EQ(KeyFile.Path("k"), "keys/k");
}

TEST(Handle, ValidAndString) {
  // The config file is the one case here that is valid without a name.
  EXPECT_FALSE((Handle{ConfigFile, ""}.Valid()));
  EXPECT_EQ((Handle{DataFile, ""}.Valid().Text()), "invalid Name");
  EXPECT_EQ((Handle{FileType("packs"), "x"}.Valid().Text()), "invalid Type \"packs\"");
  EXPECT_EQ((Handle{FileType(""), "x"}.Valid().Text()), "type is empty");
  EXPECT_FALSE((Handle{KeyFile, "abc"}.Valid()));
  // The name is cut to its first ten characters, and shorter names stand as they are.
  EXPECT_EQ((Handle{DataFile, "0123456789abcdef"}.String()), "<data/0123456789>");
  EXPECT_EQ((Handle{LockFile, "ab"}.String()), "<lock/ab>");
  EXPECT_EQ(ErrConfigFileAlreadyExists().Text(), "config file already exists");
  // Two separate calls must compare equal, so that callers can test for this error by value.
  EXPECT_EQ(ErrConfigFileAlreadyExists(), ErrConfigFileAlreadyExists());
}

}  // namespace
}  // namespace engine1
