#include "quarnd/comms/comms.h"

#include <gtest/gtest.h>

namespace {

using namespace quarnd::comms;

TEST(Comms, TestResponseKeysAreExactAndTheEnvelopeStandsInline) {
  TestResponse t;
  ASSERT_FALSE(t.UnmarshalJSON(R"({"Status":200,"Message":"","Exists":true})"));
  EXPECT_TRUE(t.Exists);
  EXPECT_EQ(t.Status, 200);
  TestResponse lower;
  ASSERT_FALSE(lower.UnmarshalJSON(R"({"Status":200,"exists":true})"));
  EXPECT_FALSE(lower.Exists);
  EXPECT_EQ(*t.MarshalJSON(), R"({"Exists":true,"Status":200,"Message":""})");

  // The envelope's own operations touch only the envelope.
  TestResponse kept;
  kept.Exists = true;
  ASSERT_FALSE(kept.InitFromJSON(R"({"Status":403,"Message":"","Exists":false})"));
  EXPECT_TRUE(kept.Exists);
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
  ASSERT_FALSE(s.UnmarshalJSON(R"({"Items":[{"Name":"a/b","Size":3},null,{"Size":4,"x":[{}]}]})"));
  ASSERT_EQ(s.Items->size(), 3u);
  EXPECT_EQ((*s.Items)[0], (StatListFileInfo{"a/b", 3}));
  EXPECT_EQ((*s.Items)[1], (StatListFileInfo{}));
  EXPECT_EQ((*s.Items)[2], (StatListFileInfo{"", 4}));

  ListBucketContentsResponse l;
  ASSERT_FALSE(l.UnmarshalJSON(R"({"Paths":["x","y"]})"));
  ASSERT_FALSE(l.UnmarshalJSON(R"({"Paths":["z"]})"));
  EXPECT_EQ(*l.Paths, std::vector<std::string>{"z"}) << "a decoded list replaces the old one";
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
    EXPECT_EQ(back, c.r);
  }
  std::vector<MultiGetRequest> none;
  EXPECT_EQ(*lib::json::Marshal(none), "[]");
}

TEST(Comms, MalformedRepliesFail) {
  StatResponse s;
  EXPECT_TRUE(s.UnmarshalJSON(R"({"Size":"12"})"));
  EXPECT_TRUE(s.UnmarshalJSON(R"({"Size":1e3})"));
  EXPECT_TRUE(s.UnmarshalJSON(R"({"Size":12} {})"));
  EXPECT_FALSE(s.UnmarshalJSON("{\"Size\":12} \n"));
  EXPECT_EQ(s.Size, 12);
  ASSERT_FALSE(s.UnmarshalJSON(R"({"Size":5,"Size":7})"));
  EXPECT_EQ(s.Size, 7);
  ASSERT_FALSE(s.UnmarshalJSON("null"));
  EXPECT_EQ(s.Size, 7);
  TestResponse t;
  EXPECT_TRUE(t.UnmarshalJSON(R"({"Exists":1})"));
}

}  // namespace
