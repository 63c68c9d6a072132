#include "quarnc/delegate/creds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quarnc::delegate {
namespace {

TEST(DelegateCreds, SavedCredentialsNameOnlyTheSignedInAccount) {
  tests::support::TempDir dir{"creds"};
  const std::string appDir = dir / "app", pdDir = dir / "pd";
  tests::support::ScopedEnv app("APPDATA", &appDir);
  tests::support::ScopedEnv pd("PROGRAMDATA", &pdDir);
  EXPECT_FALSE(IsSignedInAccount("http://s/", "user01", "secret"));  // nothing saved yet
  ASSERT_FALSE(SaveDiskConfig({{"user01", "secret", "http://s/", false}, true, {}}));
  auto back = LoadDiskConfig();
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->Creds, (UplevelCreds{"user01", "secret", "http://s/", false}));
  EXPECT_EQ(back->PreventViewFilenames, true);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "pd/torvik").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const struct {
    const char *server, *user, *password;
    bool want;
  } cases[] = {
      {"http://s/", "user01", "secret", true},
      {"http://other/", "user01", "secret", false},
      {"http://s/", "user02", "secret", false},
      {"http://s/", "user01", "secreT", false},
      {"http://s/", "user01", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSignedInAccount(c.server, c.user, c.password), c.want) << c.server << c.user << c.password;

  // After a sign-out nobody is signed in, whatever is asked.
  ASSERT_FALSE(SaveDiskConfig({{}, true, {}}));
  EXPECT_FALSE(IsSignedInAccount("", "", ""));
}

}  // namespace
}  // namespace quarnc::delegate
