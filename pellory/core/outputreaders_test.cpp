#include "pellory/core/outputreaders.h"

#include <gtest/gtest.h>

#include <limits>

namespace pellory {
namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

TreeReply listing(const QByteArray& json) {
  QString error;
  std::optional<TreeReply> r = readTreeReplyLine(json.toBase64(), error);
  EXPECT_TRUE(r.has_value()) << error.toStdString();
  return r.value_or(TreeReply{});
}

// A vault's listing is outside input: a number beyond the 64-bit range (which a double
// holds) is its bound, not a cast whose result is undefined.
TEST(OutputReaders, TreeNumbersBeyondTheRangeAreTheirBounds) {
  const TreeReply r = listing(R"({"Request":"T t","Response":[
      {"name":"f","type":"file","size":1e300,"mtime":-1e300},
      {"name":"d","type":"dir","subtree":"s","mtime":1e19,"r":true,"f":1e300,"b":-1e300,"d":9.3e18},
      {"name":"g","type":"file","size":"12","mtime":12.9}]})");
  ASSERT_EQ(r.entries.size(), 3);
  EXPECT_EQ(r.entries[0].size, kMax);
  EXPECT_EQ(r.entries[0].mtime, kMin);
  EXPECT_EQ(r.entries[1].mtime, kMax);
  EXPECT_TRUE(r.entries[1].totalsKnown);
  EXPECT_EQ(r.entries[1].files, kMax);
  EXPECT_EQ(r.entries[1].bytes, kMin);
  EXPECT_EQ(r.entries[1].folders, kMax);
  EXPECT_EQ(r.entries[1].subtree, "s");
  EXPECT_EQ(r.entries[2].size, 0);
  EXPECT_EQ(r.entries[2].mtime, 12);
}

// q\xff and q with a real U+FFFD show alike; each keeps its own bytes, whichever of the
// two forms torvik wrote, and what is neither form names no file.
TEST(OutputReaders, NamesThatAreNotUTF8KeepTheirBytes) {
  const QByteArray raw("q\xff"), real("q\xef\xbf\xbd");
  const TreeReply r = listing(R"({"Request":"T t","Response":[
      {"name":{"base64":")" + raw.toBase64() + R"("},"type":"file"},{"name":")" + real + R"(","type":"file"},
      {"name":{"base64":"cQ==","x":1},"type":"file"},{"name":7,"type":"file"}]})");
  ASSERT_EQ(r.entries.size(), 4);
  EXPECT_EQ(r.entries[0].nameBytes, raw);
  EXPECT_EQ(r.entries[1].nameBytes, real);
  EXPECT_EQ(r.entries[0].name, r.entries[1].name);
  EXPECT_EQ(r.entries[1].name, QString::fromUtf8(real));
  EXPECT_EQ(r.entries[2].nameBytes, QByteArray());
  EXPECT_EQ(r.entries[3].nameBytes, QByteArray());

  QString error;
  const auto hits = readSearchHits(R"({"s":[{"path":{"base64":")" + QByteArray("d/" + raw).toBase64() +
                                       R"("},"name":{"base64":")" + raw.toBase64() + R"("}},{"path":"d/)" + real +
                                       R"(","name":")" + real + R"("}]})",
                                   error);
  ASSERT_TRUE(hits) << error.toStdString();
  const QList<Engine1Search> s = hits->value("s");
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].pathBytes, "d/" + raw);
  EXPECT_EQ(s[1].pathBytes, "d/" + real);
  EXPECT_EQ(s[0].path, s[1].path);
  EXPECT_EQ(s[0].name, QString::fromUtf8(real));
}

// Each reader names what it could not read, as the window's box then shows it.
TEST(OutputReaders, OutputsThatDoNotReadAreNamed) {
  QString error;
  EXPECT_FALSE(readJobList("[{", error));
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  EXPECT_FALSE(readSearchHits(R"({"a":{"path":"x"}})", error));
  EXPECT_EQ(error, "Unexpected object format received.");
  error.clear();
  EXPECT_FALSE(readSnapshotList("[]", error));
  EXPECT_EQ(error, "Unexpected object format received.");
  error.clear();
  EXPECT_FALSE(readBucketNames("{}", error));
  EXPECT_EQ(error, "expected array");
  error.clear();
  EXPECT_FALSE(readFetchedProfile("{\"Username\":\"u2\"}\nProfileHash h\n", "u1", error));
  EXPECT_EQ(error, "Username mismatch.");
  error.clear();
  EXPECT_FALSE(readTreeReplyLine("not base64 json", error));
  EXPECT_FALSE(error.isEmpty());

  // JSON of another shape where a reader takes what it finds.
  EXPECT_TRUE(readJobList("{}", error)->isEmpty());
  EXPECT_TRUE(readImportOptions("[1]", error)->isEmpty());
  EXPECT_TRUE(readBrowsedItems("3", error)->isEmpty());
  const std::optional<FetchedProfile> f = readFetchedProfile("{\n    \"Username\": \"u1\"\n}\nProfileHash 3f2a\n", "u1", error);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->hash, "3f2a");
}

}  // namespace
}  // namespace pellory
