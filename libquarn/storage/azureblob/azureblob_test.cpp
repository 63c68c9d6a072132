/*
 * Checks the request signing, the refusal of unusable settings, and the realm and block ID
 * helpers. No test sends a request: Client::New just checks and stores its settings, so neither a
 * server nor a network is needed.
 */
#include "libquarn/storage/azureblob/azureblob.h"

#include <gtest/gtest.h>

namespace libquarn::storage::azureblob {
namespace {

// The expected signatures below were made with this key, so a change here means computing them
// again.
constexpr const char* kDevKey =
    "Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/KBHBeksoGMGw==";

// Uses EXPECT because ASSERT cannot stand in a function that returns a value; callers have to
// assert that the pointer is not null.
std::unique_ptr<Client> DevClient() {
  ClientSettings s;
  s.AccountName = "devstoreaccount1";
  s.AccountKey = kDevKey;
  s.Realm = "localhost:10000";
  s.UseHTTPS = false;
  auto c = Client::New(s);
  EXPECT_TRUE(c);
  return c ? std::move(*c) : nullptr;
}

// Expected texts written from the Shared Key rules (twelve standard headers, the
// x-ms- headers sorted, the resource with its sorted, decoded query); signatures made
// by "openssl dgst -sha256 -mac HMAC" over them with the decoded key.
TEST(AzureSharedKey, SignsTheCanonicalRequest) {
  auto c = DevClient();
  ASSERT_TRUE(c);
  // The first case gives its query and headers unsorted, with one header name in mixed case, to
  // show that the signed text is sorted and lowercased; the path stays escaped while the block ID
  // stays decoded. The second has length 0, which leaves the length line empty.
  struct Case {
    Client::SignInput in;
    std::string sts, sig;
  } cases[] = {
      {{"PUT",
        "/mycontainer/my%20blob",
        {{"comp", "block"}, {"blockid", "AAAA+/=="}},
        {{"x-ms-version", "2016-05-31"}, {"X-Ms-Date", "Mon, 27 Jul 2009 12:28:53 GMT"}, {"x-ms-blob-type", "BlockBlob"}},
        11},
       "PUT\n\n\n11\n\n\n\n\n\n\n\n\nx-ms-blob-type:BlockBlob\nx-ms-date:Mon, 27 Jul 2009 12:28:53 GMT\n"
       "x-ms-version:2016-05-31\n/devstoreaccount1/mycontainer/my%20blob\nblockid:AAAA+/==\ncomp:block",
       "UcyWzSHkpbay9d0Q7s+U6oBRfVefhWVwNdy4qSSYNYE="},
      {{"GET",
        "/mycontainer",
        {{"restype", "container"}, {"comp", "list"}, {"prefix", "data/"}},
        {{"x-ms-date", "Mon, 27 Jul 2009 12:28:53 GMT"}, {"x-ms-version", "2016-05-31"}},
        0},
       "GET\n\n\n\n\n\n\n\n\n\n\n\nx-ms-date:Mon, 27 Jul 2009 12:28:53 GMT\nx-ms-version:2016-05-31\n"
       "/devstoreaccount1/mycontainer\ncomp:list\nprefix:data/\nrestype:container",
       "/EjXf9UG1Y37z4+d9/70S1Q3qpo93WwIyz6J8cVRNmE="},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(c->StringToSign(k.in), k.sts);
    EXPECT_EQ(c->Authorization(k.in), "SharedKey devstoreaccount1:" + k.sig);
  }
}

TEST(AzureSharedKey, RefusesKeysAndNamesThatCannotWork) {
  ClientSettings s;
  s.AccountName = "acct";
  s.Realm = "core.windows.net";
  s.AccountKey = "not base64!";
  EXPECT_FALSE(Client::New(s));
  s.AccountKey = kDevKey;
  EXPECT_TRUE(Client::New(s));
  // The key is valid from here on, so a refusal can come from the name alone.
  for (const char* name : {"", "a/b", "x@evil", "a\r\nb"}) {
    s.AccountName = name;
    EXPECT_FALSE(Client::New(s)) << name;
  }
}

TEST(AzureBlob, RealmsAndBlockIDs) {
  struct Case {
    std::string realm, want;
    bool https;
  } cases[] = {
      {"", "core.windows.net", true},
      {"core.chinacloudapi.cn", "core.chinacloudapi.cn", true},
      {"http://localhost:10000", "localhost:10000", false},
      {"https://example.test/", "example.test", true},
  };
  for (const auto& c : cases) {
    RealmChoice r = ChooseRealm(c.realm);
    EXPECT_EQ(r.Realm, c.want) << c.realm;
    EXPECT_EQ(r.UseHTTPS, c.https) << c.realm;
  }
  // Base64 of "0000000000000000" "0000000000400000", by the base64 command.
  EXPECT_EQ(BlockID(0, 4194304), "MDAwMDAwMDAwMDAwMDAwMDAwMDAwMDAwMDA0MDAwMDA=");
  // 32 characters make 11 groups of up to 3, and each group becomes 4 characters.
  EXPECT_EQ(BlockID(8388608, 9437184).size(), 44u);
}

}  // namespace
}  // namespace libquarn::storage::azureblob
