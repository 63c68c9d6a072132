/*
 * Tests the reply envelope in both directions: bodies decoded and turned into success or an error
 * text, bodies that must be refused, and the exact encoded form.
 */
#include "libquarn/apiresponse.h"

#include <gtest/gtest.h>
#include "tests/support/must.h"

namespace {

using tests::support::Must;

using libquarn::QuarnAPIResponseMessage;

TEST(QuarnAPIResponseMessage, RepliesTurnIntoSuccessOrAnError) {
  struct Case {
    const char* body;
    int64_t status;
    const char* error;  // null: success
  } cases[] = {
      {R"({"Status":200,"Message":"whatever"})", 200, nullptr},
      {R"({"Status":403,"Message":"denied"})", 403, "denied (403)"},
      {R"({"Status":500})", 500, "Unknown error (500)"},
      {R"({"Status":500,"Message":""})", 500, "Unknown error (500)"},
      {R"({"Message":"x"})", 0, "x (0)"},
      {R"({"Exists":true,"Status":200,"Message":"","More":{"a":[1,{"b":null}]}})", 200, nullptr},
  };
  for (const auto& c : cases) {
    // A fresh record for each case, because members missing from a body keep their old values; the
    // body without a status must show 0, not the 500 before it.
    QuarnAPIResponseMessage m;
    ASSERT_FALSE(m.InitFromJSON(c.body)) << c.body;
    EXPECT_EQ(m.Status, c.status) << c.body;
    lib::Error e = m.ToError();
    if (c.error) {
      ASSERT_TRUE(e) << c.body;
      EXPECT_EQ(e.Text(), c.error);
    } else {
      EXPECT_FALSE(e) << c.body;
    }
  }
}

TEST(QuarnAPIResponseMessage, BadFieldTypesFailToDecode) {
  // Besides wrong types, this covers a fraction for the integer status, an unclosed object and
  // text after the object.
  for (const char* body : {R"({"Status":"200"})", R"({"Message":5})", R"({"Status":1.5})", "{", R"({"Status":200} x)"}) {
    QuarnAPIResponseMessage m;
    EXPECT_TRUE(m.InitFromJSON(body)) << body;
  }
}

TEST(QuarnAPIResponseMessage, EncodesBothMembersInOrder) {
  QuarnAPIResponseMessage m;
  m.Status = 200;
  EXPECT_EQ(Must(m.MarshalJSON()), R"({"Status":200,"Message":""})");
  m.Message = "a\"b";
  m.Status = -1;
  EXPECT_EQ(Must(m.MarshalJSON()), R"({"Status":-1,"Message":"a\"b"})");
}

}  // namespace
