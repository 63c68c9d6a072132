/*
 * Pins down the JSON form of the server's replies and of the batched read request, mostly by
 * decoding a text, looking at the fields and encoding the record again. The tests fix which inputs
 * are errors, which are skipped and which leave a field as it was. They also check that the reply
 * envelope stands inline after a record's own members, and that its inherited operations leave
 * those members alone.
 */
#include "quarnd/comms/comms.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace quarnd::comms;

TEST(Comms, TestResponseKeysAreExactAndTheEnvelopeStandsInline) {
  TestResponse t;
  ASSERT_FALSE(t.UnmarshalJSON(R"({"Status":200,"Message":"","Exists":true})"));
  EXPECT_TRUE(t.Exists);
  EXPECT_EQ(t.Status, 200);
  TestResponse lower;
  // Keys match by exact case, so "exists" is an unknown key, skipped without an error.
  ASSERT_FALSE(lower.UnmarshalJSON(R"({"Status":200,"exists":true})"));
  EXPECT_FALSE(lower.Exists);
  EXPECT_EQ(*t.MarshalJSON(), R"({"Exists":true,"Status":200,"Message":""})");

  // The envelope's own operations touch only the envelope.
  TestResponse kept;
  kept.Exists = true;
  // InitFromJSON belongs to the envelope base and reads only the envelope's members, so the false
  // in this text never reaches Exists.
  ASSERT_FALSE(kept.InitFromJSON(R"({"Status":403,"Message":"","Exists":false})"));
  EXPECT_TRUE(kept.Exists);
  // Without a Message the error reads "Unknown error" before the Status; a Message takes the place
  // of those words.
  EXPECT_EQ(kept.ToError().Text(), "Unknown error (403)");
  kept.Message = "no";
  EXPECT_EQ(kept.ToError().Text(), "no (403)");
}

TEST(Comms, ListsTellAbsentFromEmpty) {
  StatListBucketContentsResponse s;
  ASSERT_FALSE(s.UnmarshalJSON(R"({"Items":null})"));
  EXPECT_FALSE(s.Items.has_value());
  EXPECT_EQ(*s.MarshalJSON(), R"({"Items":null})");
  ASSERT_FALSE(s.UnmarshalJSON(R"({"Items":[]})"));
  ASSERT_TRUE(s.Items.has_value());
  EXPECT_TRUE(s.Items->empty());
  EXPECT_EQ(*s.MarshalJSON(), R"({"Items":[]})");
  // A null entry becomes a default record, the nested key "x" is skipped whole, and the third
  // entry's missing Name stays empty.
  ASSERT_FALSE(s.UnmarshalJSON(R"({"Items":[{"Name":"a/b","Size":3},null,{"Size":4,"x":[{}]}]})"));
  ASSERT_EQ(s.Items->size(), 3u);
  EXPECT_EQ((*s.Items)[0], (StatListFileInfo{"a/b", 3}));
  EXPECT_EQ((*s.Items)[1], (StatListFileInfo{}));
  EXPECT_EQ((*s.Items)[2], (StatListFileInfo{"", 4}));

  ListBucketContentsResponse l;
  ASSERT_FALSE(l.UnmarshalJSON(R"({"Paths":["x","y"]})"));
  ASSERT_FALSE(l.UnmarshalJSON(R"({"Paths":["z"]})"));
  EXPECT_EQ(*l.Paths, std::vector<std::string>{"z"}) << "a decoded list replaces the old one";
  // TextListCodec refuses a null element, where a list of records turns it into a default. It sets
  // the field only after the closing bracket, so a failed list leaves the old one in place.
  EXPECT_TRUE(l.UnmarshalJSON(R"({"Paths":["a",null]})")) << "a null text in the list fails";
  EXPECT_TRUE(l.UnmarshalJSON(R"({"Paths":["a",1]})"));
  ListBucketContentsResponse fresh;
  ASSERT_FALSE(fresh.UnmarshalJSON(R"({"Paths":null})"));
  EXPECT_FALSE(fresh.Paths.has_value());
  ASSERT_FALSE(fresh.UnmarshalJSON(R"({"Paths":[]})"));
  ASSERT_TRUE(fresh.Paths.has_value());
  EXPECT_EQ(*fresh.MarshalJSON(), R"({"Paths":[]})");
}

TEST(Comms, MultiGetRequestLeavesOutZeroOffsetAndLength) {
  // "o" and "l" are left out when zero, while "t" and "n" are written even when empty. The last
  // row takes the largest unsigned 64-bit offset and a negative length through both directions
  // without loss.
  struct Case {
    MultiGetRequest r;
    const char* json;
  } cases[] = {
      {{"", "data/ab", 0, 0}, R"({"t":"","n":"data/ab"})"},
      {{"", "data/ab", 10, 0}, R"({"t":"","n":"data/ab","o":10})"},
      {{"", "data/ab", 0, 64}, R"({"t":"","n":"data/ab","l":64})"},
      {{"t1", "p", 18446744073709551615u, -1}, R"({"t":"t1","n":"p","o":18446744073709551615,"l":-1})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(*c.r.MarshalJSON(), c.json);
    MultiGetRequest back;
    ASSERT_FALSE(back.UnmarshalJSON(c.json));
    // A key that was left out decodes to the default zero, so the short forms still give back the
    // full request.
    EXPECT_EQ(back, c.r);
  }
  std::vector<MultiGetRequest> none;
  EXPECT_EQ(*lib::json::Marshal(none), "[]");
}

TEST(Comms, MalformedRepliesFail) {
  StatResponse s;
  // Size takes a plain integer: quoted digits, an exponent and a second value after the first are
  // errors, while trailing white space is accepted.
  EXPECT_TRUE(s.UnmarshalJSON(R"({"Size":"12"})"));
  EXPECT_TRUE(s.UnmarshalJSON(R"({"Size":1e3})"));
  EXPECT_TRUE(s.UnmarshalJSON(R"({"Size":12} {})"));
  EXPECT_FALSE(s.UnmarshalJSON("{\"Size\":12} \n"));
  EXPECT_EQ(s.Size, 12);
  // The later of two equal keys wins, and a bare null is accepted without touching the record, so
  // 7 stays.
  ASSERT_FALSE(s.UnmarshalJSON(R"({"Size":5,"Size":7})"));
  EXPECT_EQ(s.Size, 7);
  ASSERT_FALSE(s.UnmarshalJSON("null"));
  EXPECT_EQ(s.Size, 7);
  TestResponse t;
  EXPECT_TRUE(t.UnmarshalJSON(R"({"Exists":1})"));
}

}  // namespace

namespace {

using namespace quarnd::comms;

// Decoding and encoding rules shared by every record, one row per rule.
TEST(Comms, ServerMessageRecordRules) {
  struct Case {
    const char* name;
    std::function<std::string(std::string_view, bool&)> run;  // decode then encode
    const char* in;
    bool fails;
    const char* out;
  };
  // Hides the record's type so that one table can hold them all. The closure decodes into its own
  // copy, hence mutable. std::function needs a copyable closure, which rules out the profile reply
  // with its unique_ptr; that one has its own test below.
  auto via = [](auto rec) {
    return [rec](std::string_view in, bool& failed) mutable {
      lib::Error e = rec.UnmarshalJSON(in);
      failed = static_cast<bool>(e);
      return failed ? std::string() : *rec.MarshalJSON();
    };
  };
  // A null snapshot becomes a default one, but a null map value or text element fails. A map
  // without pairs decodes to no map and is written as null, whereas an empty list stays [].
  Case cases[] = {
      {"snapshots", via(DispatcherVaultSnapshotsResponse{}),
       R"({"Snapshots":[{"Snapshot":"s1","Source":"p","CreateTime":7},null],"Status":200,"Message":"ok"})", false,
       R"({"Snapshots":[{"Snapshot":"s1","Source":"p","CreateTime":7},{"Snapshot":"","Source":"","CreateTime":0}],"Status":200,"Message":"ok"})"},
      {"absent list", via(DispatcherVaultSnapshotsResponse{}), R"({"Snapshots":null})", false,
       R"({"Snapshots":null,"Status":0,"Message":""})"},
      {"empty list", via(DispatcherVaultSnapshotsResponse{}), R"({"Snapshots":[]})", false,
       R"({"Snapshots":[],"Status":0,"Message":""})"},
      {"empty map is no map", via(DispatcherAdminSourcesResponse{}), R"({"ImportSources":{},"Status":200})", false,
       R"({"ImportSources":null,"Status":200,"Message":""})"},
      {"map pairs, later wins", via(DispatcherAdminSourcesResponse{}), R"({"ImportSources":{"a":"A","a":"B"}})",
       false, R"({"ImportSources":{"a":"B"},"Status":0,"Message":""})"},
      {"null in the map fails", via(DispatcherAdminSourcesResponse{}), R"({"ImportSources":{"a":null}})", true, ""},
      {"null text element fails", via(ListBucketContentsResponse{}), R"({"Paths":["a",null]})", true, ""},
      {"extra nested key", via(GetProfileHashResponseMessage{}),
       R"({"x":{"y":[1,{"z":[]}]},"ProfileHash":"h","Status":200})", false,
       R"({"ProfileHash":"h","Status":200,"Message":""})"},
      {"lower-case key", via(GetProfileHashResponseMessage{}), R"({"status":200})", false,
       R"({"ProfileHash":"","Status":0,"Message":""})"},
      {"quoted number", via(GetProfileHashResponseMessage{}), R"({"Status":"200"})", true, ""},
      {"fraction", via(DispatcherStoredObjectsResponse{}), R"({"Status":2.5})", true, ""},
      {"text after the value", via(GetProfileHashResponseMessage{}), R"({"Status":200}x)", true, ""},
      {"white space after the value", via(GetProfileHashResponseMessage{}), "{\"Status\":200}\r\n\t ", false,
       R"({"ProfileHash":"","Status":200,"Message":""})"},
      {"stored objects absent", via(DispatcherStoredObjectsResponse{}), R"({"StoredObjects":null,"Message":"m"})",
       false, R"({"StoredObjects":null,"Status":0,"Message":"m"})"},
      {"escapes", via(GetProfileHashResponseMessage{}), R"({"Message":"a\"b\\c\n"})", false,
       R"({"ProfileHash":"","Status":0,"Message":"a\"b\\c\n"})"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool failed = false;
    std::string out = c.run(c.in, failed);
    EXPECT_EQ(failed, c.fails);
    // A failed run returns an empty text, so only a success has an encoding to compare.
    if (!c.fails) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(Comms, ProfileReplyKeepsItsProfileApart) {
  GetProfileAndHashResponseMessage m;
  // A profile pointer that is not set is written as null and not left out.
  EXPECT_EQ(*m.MarshalJSON(), R"({"ProfileHash":"","Profile":null,"Status":0,"Message":""})");
  ASSERT_FALSE(m.UnmarshalJSON(R"({"ProfileHash":"h1","Profile":{"Username":"alice1"},"Status":200})"));
  ASSERT_TRUE(m.Profile);
  EXPECT_EQ(m.Profile->Username, "alice1");
  ASSERT_FALSE(m.UnmarshalJSON(R"({"Profile":null})"));
  ASSERT_TRUE(m.Profile) << "null leaves the profile as it was";

  // The envelope's operations act on the envelope alone.
  ASSERT_FALSE(m.InitFromJSON(R"({"Status":403,"Message":"","ProfileHash":"h2","Profile":{"Username":"x"}})"));
  EXPECT_EQ(m.ProfileHash, "h1");
  EXPECT_EQ(m.Profile->Username, "alice1");
  EXPECT_EQ(m.ToError().Text(), "Unknown error (403)");
  m.Message = "Bad login";
  EXPECT_EQ(m.ToError().Text(), "Bad login (403)");
  // ToError goes by Status: 200 gives no error although Message still holds "Bad login".
  m.Status = 200;
  EXPECT_FALSE(m.ToError());
}

}  // namespace
