/*
 * Pins down the JSON form of destination locations and the effect of their repair. Golden builds
 * the expected text by hand and Enc produces the actual one, so the two meet only in the
 * comparisons. The tests then decode text back into records, including null, unknown keys and
 * wrong types, and check that a repair reaches nested members and changes nothing when run twice.
 */
#include "libquarn/destinationlocation.h"

#include <gtest/gtest.h>

namespace libquarn {
namespace {

// The 40 keys of a location as the key-order table lists them, filled from the
// arguments: written by hand from that table, independently of the codec.
std::string Golden(const std::string& type, const std::string& swift, const std::string& b2,
                   const std::string& spans, const std::string& localPath = "", const std::string& s3Server = "",
                   const std::string& quarnServer = "") {
  // The arguments are pasted in as raw JSON, so callers must pass them already escaped. The order
  // differs from JsonMembers, which puts the Quarn block second and SpanTargets last.
  return "{\"DestinationType\":" + type + ",\"Swift\":" + swift + ",\"B2\":" + b2 + ",\"SpanTargets\":" + spans +
         ",\"LocalcopyPath\":\"" + localPath +
         "\",\"LocalcopyWinSMBUsername\":\"\",\"LocalcopyWinSMBPassword\":\"\",\"LocalcopyWinSMBPasswordFormat\":0"
         ",\"AZBAccountName\":\"\",\"AZBAccountKey\":\"\",\"AZBContainer\":\"\",\"AZBRealm\":\"\",\"AZBPrefix\":\"\""
         ",\"FTPServer\":\"\",\"FTPUsername\":\"\",\"FTPPassword\":\"\",\"FTPBaseUseHomeDirectory\":false"
         ",\"FTPCustomBaseDirectory\":\"\",\"FTPSMode\":0,\"FTPPort\":0,\"FTPMaxConnections\":0"
         ",\"FTPAcceptInvalidSSL\":false"
         ",\"SFTPServer\":\"\",\"SFTPUsername\":\"\",\"SFTPRemotePath\":\"\",\"SFTPAuthMode\":0,\"SFTPPassword\":\"\""
         ",\"SFTPPrivateKey\":\"\",\"SFTPCustomAuth_UseKnownHostsFile\":false,\"SFTPCustomAuth_KnownHostsFile\":\"\""
         ",\"S3Server\":\"" + s3Server +
         "\",\"S3UsesTLS\":false,\"S3AccessKey\":\"\",\"S3SecretKey\":\"\",\"S3BucketName\":\"\",\"S3Subdir\":\"\""
         ",\"S3UsesV2Signing\":false"
         ",\"QuarnServer\":\"" + quarnServer + "\",\"QuarnBucket\":\"\",\"QuarnBucketKey\":\"\"}";
}

// A failed encoding is reported here without ending the test; the empty text returned then fails
// the caller's comparison as well.
std::string Enc(const auto& v) {
  auto s = lib::json::Marshal(v);
  EXPECT_TRUE(s);
  return s ? *s : "";
}

TEST(DestinationLocationTest, NewLocationGolden) {
  // Swift and B2 show as {} because their empty fields are left out while the objects themselves
  // are still written.
  DestinationLocation loc;
  EXPECT_EQ(Enc(loc), Golden("0", "{}", "{}", "null"));
  loc.Repair();
  EXPECT_EQ(Enc(loc), Golden("0", "{}", "{}", "[]"));
}

TEST(DestinationLocationTest, NestedSpannedGolden) {
  // Builds three levels: top holds local and spanned2, and spanned2 holds inner.
  DestinationLocation inner;
  inner.DestinationType = DestinationTypeQuarn;
  inner.QuarnServer = "https://s.example/<x>";
  DestinationLocation spanned2;
  spanned2.DestinationType = DestinationTypeSpanned;
  spanned2.SpanTargets = std::vector<DestinationLocation>{inner};
  DestinationLocation local;
  local.DestinationType = DestinationTypeLocal;
  local.LocalcopyPath = "D:\\vaults\\a";
  DestinationLocation top;
  top.DestinationType = DestinationTypeSpanned;
  top.SpanTargets = std::vector<DestinationLocation>{local, spanned2};
  top.B2.MaxConnections = 3;
  top.Swift.Container = "c";
  top.Swift.Username = "u";

  std::string innerText = Golden("1003", "{}", "{}", "null", "", "", "https://s.example/\\u003cx\\u003e");
  // Username comes before Container because JsonMembers lists it first, although the test sets
  // Container first. The path has four backslashes in this source, two in the JSON and one in the
  // value.
  std::string want = Golden("1006", R"({"Username":"u","Container":"c"})", R"({"MaxConnections":3})",
                            "[" + Golden("1002", "{}", "{}", "null", "D:\\\\vaults\\\\a") + "," +
                                Golden("1006", "{}", "{}", "[" + innerText + "]") + "]");
  EXPECT_EQ(Enc(top), want);

  DestinationLocation back;
  // Unmarshal returns an error that tests true on failure, so ASSERT_FALSE means that decoding
  // worked.
  ASSERT_FALSE(lib::json::Unmarshal(want, back));
  EXPECT_EQ(back, top);
  EXPECT_EQ(Enc(back), want);

  // Repair reaches every depth.
  back.Repair();
  // ASSERT rather than EXPECT, because the following lines dereference these lists.
  ASSERT_TRUE((*back.SpanTargets)[0].SpanTargets);
  ASSERT_TRUE((*(*back.SpanTargets)[1].SpanTargets)[0].SpanTargets);
  EXPECT_TRUE((*(*back.SpanTargets)[1].SpanTargets)[0].SpanTargets->empty());
}

TEST(DestinationLocationTest, DecodingSpanTargetsSwiftAndNestedBlocks) {
  DestinationLocation loc;
  loc.SpanTargets = std::vector<DestinationLocation>(2);
  loc.Swift.Region = "r1";
  // A null leaves the field as it was: both members and the region survive.
  ASSERT_FALSE(lib::json::Unmarshal(R"({"SpanTargets":null,"Swift":null})", loc));
  EXPECT_EQ(loc.SpanTargets->size(), 2u);
  EXPECT_EQ(loc.Swift.Region, "r1");
  // Unlike null, [] replaces the list, so the two members are gone.
  ASSERT_FALSE(lib::json::Unmarshal(R"({"SpanTargets":[]})", loc));
  ASSERT_TRUE(loc.SpanTargets);
  EXPECT_TRUE(loc.SpanTargets->empty());

  DestinationLocation fresh;
  // On a fresh record null keeps the list absent, which is what lets null survive a round trip.
  ASSERT_FALSE(lib::json::Unmarshal(R"({"SpanTargets":null})", fresh));
  EXPECT_FALSE(fresh.SpanTargets);

  // A block named as a whole is no key of the record; keys match case exactly.
  DestinationLocation nested;
  // The value 3 is none of the SFTPAuthMode constants but is kept, so decoding does not check the
  // range.
  ASSERT_FALSE(lib::json::Unmarshal(
      R"({"S3DestinationLocation":{"S3Server":"x"},"s3server":"y","FTPSMode":2,"SFTPAuthMode":3})", nested));
  EXPECT_EQ(nested.S3Server, "");
  EXPECT_EQ(nested.FTPSMode, 2);
  EXPECT_EQ(nested.SFTPAuthMode, 3u);
  ASSERT_FALSE(lib::json::Unmarshal(R"({"FTPSMode":null})", nested));
  EXPECT_EQ(nested.FTPSMode, 2);

  // An error inside a member fails the whole record.
  DestinationLocation bad;
  // The offset counts from 0 and points just past the bad value: "1002" with its quotes fills
  // offsets 35 to 40.
  EXPECT_EQ(lib::json::Unmarshal(R"({"SpanTargets":[{"DestinationType":"1002"}]})", bad).Text(),
            "parse error: expected number near offset 41 of '\"1002\"'");
  // A fraction does not fit an integer field, nor a negative number an unsigned one; both are
  // errors and are not rounded or wrapped.
  EXPECT_TRUE(lib::json::Unmarshal(R"({"B2":{"MaxConnections":1.5}})", bad));
  EXPECT_TRUE(lib::json::Unmarshal(R"({"LocalcopyWinSMBPasswordFormat":-1})", bad));
}

TEST(DestinationLocationTest, RepairRewritesOnlyAmazonRegionalHosts) {
  // The suffix has 14 characters and is compared byte by byte at the very end. So ".amazonaws.com"
  // alone matches, while "amazonaws.com" with 13 is too short, and capitals, a port or a further
  // ".cn" prevent a match.
  struct Case {
    const char *in, *want;
  } cases[] = {
      {"s3.eu-west-1.amazonaws.com", "s3.amazonaws.com"},
      {"bucket.s3.us-east-2.amazonaws.com", "s3.amazonaws.com"},
      {".amazonaws.com", "s3.amazonaws.com"},
      {"s3.amazonaws.com", "s3.amazonaws.com"},
      {"", ""},
      {"amazonaws.com", "amazonaws.com"},
      {"s3.eu-west-1.AMAZONAWS.COM", "s3.eu-west-1.AMAZONAWS.COM"},
      {"s3.eu-west-1.amazonaws.com:443", "s3.eu-west-1.amazonaws.com:443"},
      {"s3.amazonaws.com.cn", "s3.amazonaws.com.cn"},
      {"minio.example.com", "minio.example.com"},
  };
  for (const auto& c : cases) {
    DestinationLocation loc;
    loc.DestinationType = DestinationTypeLocal;  // the S3 block is repaired whatever the type
    loc.S3Server = c.in;
    loc.Repair();
    EXPECT_EQ(loc.S3Server, c.want) << c.in;
    // The main endpoint itself ends in the suffix, so a second repair rewrites it to the same
    // text.
    DestinationLocation twice = loc;
    twice.Repair();
    EXPECT_EQ(twice, loc);
  }
}

TEST(ProviderBlocksTest, StandAloneForms) {
  EXPECT_EQ(Enc(SwiftDestinationLocation{}), "{}");
  EXPECT_EQ(Enc(B2DestinationLocation{}), "{}");
  B2DestinationLocation b2;
  // Only 0 counts as empty for a number, so -1 is written.
  b2.MaxConnections = -1;
  EXPECT_EQ(Enc(b2), R"({"MaxConnections":-1})");
  EXPECT_EQ(Enc(S3DestinationLocation{}),
            R"({"S3Server":"","S3UsesTLS":false,"S3AccessKey":"","S3SecretKey":"","S3BucketName":"","S3Subdir":"",)"
            R"("S3UsesV2Signing":false})");
  // The initialiser follows the field order of WinSMBAuth. Its empty password and format 0 are
  // still written, since its members are not marked kOmitEmpty.
  EXPECT_EQ(Enc(WinSMBAuth{"\\\\srv\\share", "bob", "", 0}),
            R"({"SharePath":"\\\\srv\\share","Username":"bob","Password":"","PasswordFormat":0})");
  S3DestinationLocation s3;
  ASSERT_FALSE(lib::json::Unmarshal(R"({"s3server":"x"})", s3));
  EXPECT_EQ(s3.S3Server, "");
  WinSMBAuth auth;
  // An unknown key is skipped whatever its value, here an array, and the format code is stored as
  // given.
  ASSERT_FALSE(lib::json::Unmarshal(R"({"SharePath":"\\\\h\\s","PasswordFormat":2001,"Other":[1]})", auth));
  EXPECT_EQ(auth.SharePath, "\\\\h\\s");
  EXPECT_EQ(auth.PasswordFormat, 2001u);
}

}  // namespace
}  // namespace libquarn
