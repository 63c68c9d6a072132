#include "lib/winsmb/winsmb.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lib::winsmb {
namespace {

TEST(WinSMBTest, NormaliseUNCPath) {
  struct Case {
    const char *in, *want;
  } cases[] = {
      {"//server/share/vaults/one", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\", "\\\\server\\share"},
      {"\\\\srv\\sh/x\\y", "\\\\srv\\sh"},
      {"\\\\server", "\\\\server"},
      {"\\\\server\\", "\\\\server\\"},
      {"C:/vaults/one", "C:/vaults/one"},
      {"/local/path", "/local/path"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseUNCPath(c.in), c.want) << c.in;
}

TEST(WinSMBTest, StandInConnectsOnlyToReachableShares) {
  ClearRecordedAttempts();
  auto ctx = lib::context::Context::Background();
  EXPECT_TRUE(NetUseTemporary(ctx, "/tmp", "bob", "pw"));  // not a share path
  EXPECT_TRUE(NetUseTemporary(ctx, "//no-such-server-here/share/x", "bob", "pw"));
  // A share path that is reachable here: /tmp/<dir> written as //tmp/<dir>/vaults.
  tests::support::TempDir dir("winsmb");
  EXPECT_FALSE(NetUseTemporary(ctx, "/" + dir.Path() + "/vaults", "bob", "pw"));
  auto a = RecordedAttempts();
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].remote, "\\\\no-such-server-here\\share");
  EXPECT_EQ(a[2].username, "bob");
}

}  // namespace
}  // namespace lib::winsmb
