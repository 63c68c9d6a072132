/*
 * Runs the bucket actions against a local double of the storage service, with temporary files in
 * place of standard input and output. List and Create wrap each action with fresh streams and the
 * fixture's settings; the tests then compare the returned error, the printed text, and the buckets
 * and requests that the double recorded. The fixture is built anew for each test, so buckets,
 * faults and request counts do not carry over from one to the next.
 */
#include "quarnc/tasks/b2bucket/b2bucket.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/support/b2_double.h"

namespace quarnc::tasks::b2bucket {
namespace {

using tests::support::B2Double;

// A stream that holds text from its start, and one that collects what is written.
struct Streams {
  // Both files are opened by the member initialisers, before the constructor body writes to in.
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  explicit Streams(const std::string& input) {
    std::fwrite(input.data(), 1, input.size(), in);
    // Goes back to the start so that the action reads the text; C also requires repositioning
    // between writing and reading one stream.
    std::rewind(in);
  }
  ~Streams() {
    std::fclose(in);
    std::fclose(out);
  }
  // Returns all that has been written to out so far. The rewind is needed because the action
  // leaves the position at the end.
  std::string Output() {
    std::fflush(out);
    std::rewind(out);
    std::string s;
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) s.append(buf, n);
    return s;
  }
};

class B2Bucket : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(srv_.Start()); }
  b2::ClientSettings Settings() const {
    b2::ClientSettings s;
    // Sends the client to the double instead of the address that DefaultClientSettings would
    // supply.
    s.APIURL = srv_.APIURL();
    s.FirstWait = std::chrono::milliseconds(1);
    s.MaxWait = std::chrono::milliseconds(2);
    s.MaxAttempts = 2;
    return s;
  }
  // Has no line feed at the end, as that would become part of the key.
  static std::string KeyPair() { return std::string(B2Double::kAccountID) + "\n" + B2Double::kKey; }
  // An Error tests true when it holds a failure, so ASSERT_FALSE around this call demands success.
  // The output is filled in either way, which lets tests check that a failure printed nothing.
  lib::Error List(const std::string& input, std::string* out) {
    Streams io(input);
    lib::Error e = ListB2Buckets(ctx_, io.in, io.out, Settings());
    *out = io.Output();
    return e;
  }
  // Builds new streams for every call, because an action reads its input to the end and leaves
  // nothing for a second one.
  lib::Error Create(const std::string& name, const std::string& input = KeyPair()) {
    Streams io(input);
    lib::Error e = CreateB2Bucket(ctx_, name, io.in, Settings());
    EXPECT_EQ(io.Output(), "");
    return e;
  }
  size_t Calls(const std::string& op) const { return srv_.Requests("b2api/v2/" + op).size(); }

  B2Double srv_;
  Context ctx_ = Context::Background();
};

TEST_F(B2Bucket, ListPrintsTheNamesAsOneJSONLine) {
  std::string out;
  ASSERT_FALSE(List(KeyPair(), &out));
  EXPECT_EQ(out, "[]\n") << "an account without buckets";

  // Added as b, then a, but expected as a, b. ListB2Buckets does not sort, so the order is the one
  // in which the client returns the buckets.
  srv_.AddBucket("b");
  srv_.AddBucket("a", "allPublic");
  ASSERT_FALSE(List(KeyPair(), &out));
  EXPECT_EQ(out, "[\"a\",\"b\"]\n");

  // The quote inside the name has to appear as \" in the output, so the names cannot simply be
  // joined between quotes.
  srv_.AddBucket("quote\"d-name");
  ASSERT_FALSE(List(KeyPair(), &out));
  EXPECT_EQ(out, "[\"a\",\"b\",\"quote\\\"d-name\"]\n") << "names are JSON strings";
}

TEST_F(B2Bucket, KeyPairErrors) {
  struct Case {
    std::string input, error;  // error: a part of the text
    // Whether the double must see a request: input that is refused locally reaches no server.
    bool anyRequest;
  } cases[] = {
      {"", "Invalid parameter supplied", false},
      {std::string(B2Double::kAccountID) + B2Double::kKey, "Invalid parameter supplied", false},
      // A line feed after the key belongs to the key, which is then refused.
      {KeyPair() + "\n", "b2.NewClient", false},
      {std::string(B2Double::kAccountID) + "\nwrong-key", "b2.NewClient: B2: HTTP 401 unauthorized", true},
      {"\n" + std::string(B2Double::kKey), "b2.NewClient: B2: HTTP 401", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // The double keeps its requests across the cases, so each case compares with the count at its
    // own start.
    const size_t before = srv_.Requests().size();
    std::string out;
    lib::Error e = List(c.input, &out);
    ASSERT_TRUE(e);
    EXPECT_NE(e.Text().find(c.error), std::string::npos) << e.Text();
    // This error is returned bare, so the whole text must match; for the other cases a part of it
    // is enough.
    if (c.error == "Invalid parameter supplied") {
      EXPECT_EQ(e.Text(), c.error);
    }
    EXPECT_EQ(out, "") << "nothing is printed on failure";
    // Has to come before the Create below, which may send requests of its own.
    EXPECT_EQ(srv_.Requests().size() > before, c.anyRequest);
    EXPECT_TRUE(Create("new-bucket", c.input)) << "the same for the creation";
  }
  // None of the failed creations above may have left a bucket behind.
  EXPECT_TRUE(srv_.Buckets().empty());
}

TEST_F(B2Bucket, CreateMakesAPrivateBucketOnlyWhenTheNameIsNew) {
  srv_.AddBucket("public-one", "allPublic");
  ASSERT_FALSE(Create("public-one"));
  EXPECT_EQ(Calls("b2_create_bucket"), 0u) << "an existing name asks for nothing";
  // The existing bucket stays allPublic: asking for it again does not turn it private.
  EXPECT_EQ(srv_.Buckets(), (std::map<std::string, std::string>{{"public-one", "allPublic"}}));

  ASSERT_FALSE(Create("fresh-bucket"));
  EXPECT_EQ(Calls("b2_create_bucket"), 1u);
  EXPECT_EQ(srv_.Buckets(),
            (std::map<std::string, std::string>{{"fresh-bucket", "allPrivate"}, {"public-one", "allPublic"}}));

  // Only an exact name counts as existing.
  ASSERT_FALSE(Create("Public-one"));
  EXPECT_EQ(srv_.Buckets().at("Public-one"), "allPrivate");
}

TEST_F(B2Bucket, TheServiceJudgesTheName) {
  // An empty name, one with an underscore and one of three letters, each refused by the double and
  // not by the action.
  for (const char* name : {"", "bad_name", "abc"}) {
    SCOPED_TRACE(name);
    const size_t before = Calls("b2_create_bucket");
    lib::Error e = Create(name);
    ASSERT_TRUE(e);
    EXPECT_NE(e.Text().find("B2: HTTP 400 bad_request: Invalid bucketName"), std::string::npos) << e.Text();
    // Exactly one more request, so the refusal is not retried although the settings set
    // MaxAttempts to 2.
    EXPECT_EQ(Calls("b2_create_bucket"), before + 1) << "sent to the service, not refused here";
  }
  EXPECT_TRUE(srv_.Buckets().empty());
}

TEST_F(B2Bucket, ServiceFailuresAreReturned) {
  srv_.AddBucket("kept-bucket");
  srv_.AddFault("b2api/v2/b2_list_buckets", tests::support::Fault::WithStatus(
                                                403, R"({"status":403,"code":"access_denied","message":"no list"})"));
  std::string out;
  lib::Error e = List(KeyPair(), &out);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "B2: HTTP 403 access_denied: no list");
  EXPECT_EQ(out, "");

  // Creation asks for the listing first, so a fault there has to end it before b2_create_bucket is
  // called.
  srv_.AddFault("b2api/v2/b2_list_buckets", tests::support::Fault::WithStatus(
                                                403, R"({"status":403,"code":"access_denied","message":"no list"})"));
  e = Create("other-bucket");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "B2: HTTP 403 access_denied: no list");
  EXPECT_EQ(Calls("b2_create_bucket"), 0u) << "no creation without the listing";

  // With the listing working again, this fault reaches the creation call itself.
  srv_.AddFault("b2api/v2/b2_create_bucket",
                tests::support::Fault::WithStatus(
                    400, R"({"status":400,"code":"too_many_buckets","message":"Too many buckets"})"));
  e = Create("other-bucket");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "B2: HTTP 400 too_many_buckets: Too many buckets");
  // Only kept-bucket, added at the start, is there.
  EXPECT_EQ(srv_.Buckets().size(), 1u);
}

TEST_F(B2Bucket, AFailedOutputIsAnError) {
  srv_.AddBucket("some-bucket");
  Streams io(KeyPair());
  // Opened for reading, so writing to it fails. The key pair and the account are valid, which
  // leaves the output as the step that goes wrong.
  std::FILE* ro = std::fopen("/dev/null", "r");
  ASSERT_NE(ro, nullptr);
  lib::Error e = ListB2Buckets(ctx_, io.in, ro, Settings());
  // Closed before the assertions, since a failed ASSERT returns from the test at once and would
  // leave the stream open.
  std::fclose(ro);
  ASSERT_TRUE(e);
  EXPECT_NE(e.Text().find("Writing standard output"), std::string::npos) << e.Text();
}

}  // namespace
}  // namespace quarnc::tasks::b2bucket
