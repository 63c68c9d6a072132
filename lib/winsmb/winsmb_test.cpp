#include "lib/winsmb/winsmb.h"

#include <gtest/gtest.h>

#include <fstream>

#include "lib/winerror/winerror.h"

#include "tests/support/temp_dir.h"

namespace lib::winsmb {
namespace {

TEST(WinSMBTest, NormaliseUNCPath) {
  // The paths without both a server and a share must come back unchanged, slashes included; the
  // others lose whatever follows the share.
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
  // A returned error counts as true, so EXPECT_TRUE here expects the connection to fail.
  EXPECT_TRUE(NetUseTemporary(ctx, "/tmp", "bob", "pw"));  // not a share path
  EXPECT_TRUE(NetUseTemporary(ctx, "//no-such-server-here/share/x", "bob", "pw"));
  // A share path that is reachable here: /tmp/<dir> written as //tmp/<dir>/vaults.
  tests::support::TempDir dir("winsmb");
  // With a folder /tmp/abc the path is //tmp/abc/vaults, cut to \\tmp\abc and looked up as
  // //tmp/abc. The vaults part is dropped first, so it need not exist.
  EXPECT_FALSE(NetUseTemporary(ctx, "/" + dir.Path() + "/vaults", "bob", "pw"));
  auto a = RecordedAttempts();
  // Failed attempts count too, since each one is recorded before the path is checked.
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1].remote, "\\\\no-such-server-here\\share");
  EXPECT_EQ(a[2].username, "bob");
}

TEST(WinSMBTest, UniversalNameOfMappedDrives) {
  tests::support::TempDir drives("drives");
  auto write = [&](const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // first lookup.
    std::ofstream(drives / name) << text;
  };
  write("N.unc", "\\\\srv\\share\n");
  write("M.unc", "//Files/Team/\r\n");
  write("B.unc", "\\\\srv\n");  // no share name: not a share root
  struct Case {
    const char *path, *want;  // want null: not a network path
  } cases[] = {
      {"N:\\d\\x.txt", "\\\\srv\\share\\d\\x.txt"},
      {"n:/d/x y", "\\\\srv\\share\\d\\x y"},
      {"N:", "\\\\srv\\share"},
      {"M:/a", "\\\\Files\\Team\\a"},
      {"C:/local", nullptr},  // a drive with no mapping
      {"B:/x", nullptr},
      {"N:rel", nullptr},
      {"\\\\srv\\share\\x", nullptr},
      {"/tmp/x", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto got = UniversalNameIn(drives.Path(), c.path);
    if (c.want) {
      ASSERT_TRUE(got) << c.path << ": " << got.error().Text();
      EXPECT_EQ(*got, c.want) << c.path;
    } else {
      ASSERT_FALSE(got) << c.path << " gave " << *got;
      EXPECT_TRUE(lib::errors::Is(got.error(), lib::winerror::Errno(2250))) << c.path;
    }
  }
  EXPECT_FALSE(UniversalNameIn("", "N:/d"));
  // A name that does not fit the call's 1024-byte result buffer is a failure, not a cut.
  auto fits = UniversalNameIn(drives.Path(), "N:/" + std::string(1024 / 2 - 8 / 2 - 1 - 12, 'a'));
  // With 8-byte pointers this is 495 letters after the 12 characters of \\srv\share\, so 507
  // units, and 8 + 508 x 2 = 1024 just fits.
  EXPECT_TRUE(fits) << (fits ? "" : fits.error().Text());
  // One letter more makes 508 units, and 8 + 509 x 2 = 1026 is over the limit.
  auto tooLong = UniversalNameIn(drives.Path(), "N:/" + std::string(1024 / 2 - 8 / 2 - 1 - 11, 'a'));
  ASSERT_FALSE(tooLong);
  EXPECT_TRUE(lib::errors::Is(tooLong.error(), lib::winerror::Errno(234)));
}

}  // namespace
}  // namespace lib::winsmb
