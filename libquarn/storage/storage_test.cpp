/*
 * Covers the opening of storage locations through Open, and the folder rules of two object-store
 * prefixes. The fixture supplies a background context and a temporary folder, so that successful
 * cases run on local disk and are checked by looking for files there. The failing cases compare
 * the exact error text, so a reworded message breaks them.
 */
#include "libquarn/storage/storage.h"

#include <gtest/gtest.h>

#include "lib/fs/fs.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/semaphore/semaphore.h"
#include "tests/support/temp_dir.h"

namespace libquarn::storage {
namespace {

// S3Prefix resolves "." and ".." and trims slashes at both ends, so "./a/../b" gives "b"; a path
// with nothing left becomes "backup-data". B2Prefix drops leading slashes but keeps a trailing
// one, and may end up empty.
TEST(FactoryTest, FolderPrefixRules) {
  struct Case {
    const char *in, *want;
  } s3[] = {{"", "backup-data"}, {"/team/vault/", "team/vault"}, {"/backups/", "backups"}, {"./a/../b", "b"},
            {".", "backup-data"}, {"/", "backup-data"}, {"..", "backup-data"}, {"x//y", "x/y"}};
  for (const auto& c : s3) EXPECT_EQ(S3Prefix(c.in), c.want) << c.in;
  EXPECT_EQ(B2Prefix("//vaults"), "vaults");
  EXPECT_EQ(B2Prefix("a/b/"), "a/b/");
  EXPECT_EQ(B2Prefix("/"), "");
}

class FactoryOpenTest : public ::testing::Test {
 protected:
  DestinationLocation Local(const std::string& path) {
    DestinationLocation l;
    l.DestinationType = DestinationTypeLocal;
    l.LocalcopyPath = path;
    return l;
  }
  lib::context::Context ctx = lib::context::Context::Background();
  // Must stay declared before root, whose initializer calls tmp.Path(); members are built in order
  // of declaration.
  tests::support::TempDir tmp{"factorytest"};
  std::string root = tmp.Path();
};

TEST_F(FactoryOpenTest, LocalFolderHasNoPrefix) {
  auto loc = Open(ctx, Local(root + "/v"));
  ASSERT_TRUE(loc) << loc.error().Text();
  auto qb = lib::quantumbuffer::FromString("cfg");
  // An Error converts to true when it is set, so ASSERT_FALSE here means that the save succeeded.
  ASSERT_FALSE((*loc)->Save(ctx, "config", *qb, "tmp"));
  EXPECT_TRUE(lib::fs::Stat(root + "/v/config"));
  EXPECT_FALSE(Open(ctx, Local("")));
}

TEST_F(FactoryOpenTest, TypeCodes) {
  DestinationLocation l;
  l.DestinationType = 999;
  EXPECT_EQ(Open(ctx, l).error().Text(), "Unknown Storage Vault type");
  l.DestinationType = 0;
  EXPECT_EQ(Open(ctx, l).error().Text(), "Unknown Storage Vault type");
  l.DestinationType = DestinationTypeSpanned;
  EXPECT_EQ(Open(ctx, l).error().Text(), "Spanning zero targets");
  // Makes the optional hold an empty list: unset and empty targets must give the same error.
  l.SpanTargets.emplace();
  EXPECT_EQ(Open(ctx, l).error().Text(), "Spanning zero targets");
}

TEST_F(FactoryOpenTest, ObjectStoreSettingsAreCheckedBeforeAnyRequest) {
  DestinationLocation l;
  l.DestinationType = DestinationTypeS3;
  EXPECT_EQ(Open(ctx, l).error().Text(), "s3: no region specified");
  // A server address alone ends the complaint about the region, which leaves the bucket as the
  // next setting found missing.
  l.S3Server = "127.0.0.1:1";
  EXPECT_EQ(Open(ctx, l).error().Text(), "s3: no bucket specified");
}

TEST_F(FactoryOpenTest, SpannedTargetsOpenInOrderAndFailAtTheFirstFailure) {
  DestinationLocation span;
  span.DestinationType = DestinationTypeSpanned;
  span.SpanTargets = std::vector<DestinationLocation>{Local(root + "/a")};
  // A single member opens as that member.
  auto one = Open(ctx, span);
  ASSERT_TRUE(one) << one.error().Text();
  auto qb = lib::quantumbuffer::FromString("x");
  ASSERT_FALSE((*one)->Save(ctx, "keys/k", *qb, "tmp"));
  EXPECT_TRUE(lib::fs::Stat(root + "/a/keys/k"));

  DestinationLocation bad = Local(root + "/b");
  bad.LocalcopyWinSMBPasswordFormat = 2001;
  // The list is now a, b, c, with the failure in the middle: the error must be b's own, and c must
  // leave no folder.
  span.SpanTargets->push_back(bad);
  span.SpanTargets->push_back(Local(root + "/c"));
  auto failed = Open(ctx, span, AccessLimitations{nullptr, lib::semaphore::Must(3), true});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "Decryption missing");
  EXPECT_FALSE(lib::fs::Stat(root + "/c"));  // later targets are not opened
}

}  // namespace
}  // namespace libquarn::storage
