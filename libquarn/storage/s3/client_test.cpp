#include "libquarn/storage/s3/client.h"

#include <gtest/gtest.h>

namespace libquarn::storage::s3 {
namespace {

std::string Page(std::string_view keys, std::string_view truncated, std::string_view token) {
  std::string s = "<ListBucketResult>";
  for (char k : keys) s += std::string("<Contents><Key>") + k + "</Key><Size>1</Size></Contents>";
  if (!truncated.empty()) s += "<IsTruncated>" + std::string(truncated) + "</IsTruncated>";
  if (!token.empty()) s += "<NextContinuationToken>" + std::string(token) + "</NextContinuationToken>";
  return s + "</ListBucketResult>";
}

// The listing follows its tokens to a page that is not truncated; a page that is
// truncated without saying where to go on, or that sends the listing back to a token
// it gave already, is an error instead of a short or endless listing.
TEST(S3Listing, PagesAndTheirTokens) {
  struct Case {
    const char* what;
    std::vector<std::string> pages;  // the last is repeated for ever
    std::string keys;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"one page", {Page("ab", "false", "")}, "ab", ""},
           {"two pages", {Page("ab", "true", "t1"), Page("c", "", "")}, "abc", ""},
           {"token repeated", {Page("a", "true", "t1"), Page("b", "true", "t1")}, "ab",
            "s3: the listing gives the continuation marker \"t1\" again"},
           {"tokens in a ring", {Page("a", "true", "t1"), Page("b", "true", "t2"), Page("c", "true", "t1")}, "abc",
            "s3: the listing gives the continuation marker \"t1\" again"},
           {"truncated without a token", {Page("a", "true", "")}, "a",
            "s3: a truncated listing reply without a continuation token"},
           {"not a listing", {"<ListBucketResult"}, "", "s3: unreadable listing reply"},
       }) {
    size_t fetched = 0;
    std::vector<std::string> tokens;
    std::string keys;
    Error e = ListPages(
        [&](const std::string& token) -> Result<std::string> {
          tokens.push_back(token);
          return c.pages[std::min(fetched++, c.pages.size() - 1)];
        },
        [&](const ObjectEntry& o) -> Error {
          keys += o.Key;
          return nullptr;
        });
    EXPECT_EQ(e ? e.Text() : "", c.error) << c.what;
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_EQ(tokens.front(), "") << c.what;
    EXPECT_LE(fetched, c.pages.size()) << c.what;
  }
}

// A reply body is handed to the XML reader with its length: a NUL inside a listing
// makes it unreadable instead of cutting it to the entries before the NUL.
TEST(S3Listing, BodyWithNulIsRefusedNotCut) {
  std::string body = Page("ab", "false", "");
  body.insert(body.find("<Contents><Key>b"), std::string(1, '\0'));
  auto page = ParseListPage(body);
  ASSERT_FALSE(page) << page->Entries.size();
  EXPECT_EQ(page.error().Text(), "s3: unreadable listing reply");
  static constexpr char kError[] = "<Error><Code>Denied</Code><Message>no</Message></Error>\0trailing";
  Error e = ReplyErrorOf(403, std::string(kError, sizeof kError - 1));
  EXPECT_EQ(StatusOf(e), 403);
}

// The region of the reply becomes part of the host the signed requests go to: only a
// region's letters, digits and "-" are taken.
TEST(S3Location, OnlyARegionIsTaken) {
  auto reply = [](std::string_view region) {
    return "<?xml version=\"1.0\"?><LocationConstraint>" + std::string(region) + "</LocationConstraint>";
  };
  EXPECT_EQ(*ParseBucketLocation(reply("eu-central-1")), "eu-central-1");
  EXPECT_EQ(*ParseBucketLocation(reply("")), "");
  for (std::string bad : {"evil.example/", "eu-central-1.evil.example#", "a b", "us-east-1?x=", "x@y"}) {
    auto r = ParseBucketLocation(reply(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_NE(r.error().Text().find("is no region"), std::string::npos) << r.error().Text();
  }
  EXPECT_FALSE(ParseBucketLocation(reply(std::string("eu\0.evil.example", 16))));
  EXPECT_FALSE(ParseBucketLocation("<LocationConstraint>"));
}

}  // namespace
}  // namespace libquarn::storage::s3
