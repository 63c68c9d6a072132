#include "quarnc/delegate/creds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "lib/fs/faults.h"
#include "tests/support/fault_sweep.h"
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

int OpenDescriptors() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += !e.path().empty();
  return n;
}

// The delegate saving its key (and then the sign-in) on a disk whose syncs fail: an
// error, nothing reported saved, and no descriptor left open by it; a root service
// saves for as long as it runs.
TEST(DelegateCreds, ASaveWhoseSyncFailsIsAnErrorAndLeavesNoDescriptorOpen) {
  tests::support::TempDir dir{"creds"};
  const std::string appDir = dir / "app", pdDir = dir / "pd";
  tests::support::ScopedEnv app("APPDATA", &appDir);
  tests::support::ScopedEnv pd("PROGRAMDATA", &pdDir);
  std::filesystem::create_directories(dir / "faults");
  for (const std::string part : {pdDir + "/torvik/delegate.key", appDir + "/torvik/config.dat"}) {
    SCOPED_TRACE(part);
    auto layer = std::make_shared<lib::fs::FaultLayer>(dir / "faults");
    layer->Add({lib::fs::FsOp::DataSync, 0, lib::fs::FaultAction::Error, part});
    lib::fs::SetFaultLayer(layer);
    const int before = OpenDescriptors();
    for (int i = 0; i < 5; i++) {
      lib::Error e = SaveDiskConfig({{"user01", "secret", "http://s/", false}, true, {}});
      ASSERT_TRUE(e) << "a save never synced was reported done";
      EXPECT_NE(e.Text().find("injected fault"), std::string::npos) << e.Text();
    }
    EXPECT_EQ(OpenDescriptors(), before) << "descriptors left open by failed saves";
    lib::fs::SetFaultLayer(nullptr);
    EXPECT_FALSE(IsSignedInAccount("http://s/", "user01", "secret"));
  }
}

// The key and the saved sign-in under a power loss and an I/O error at each of their
// writes' calls in turn: the next run reads the old sign-in or the new one (never a
// key or a file cut short that opens nothing), and the new one once the save was
// reported done.
TEST(DelegateCreds, EveryFaultOfASaveLeavesTheOldSignInOrTheNewOne) {
  tests::support::TempDir dir{"creds"};
  const std::string appDir = dir / "app", pdDir = dir / "pd";
  tests::support::ScopedEnv app("APPDATA", &appDir);
  tests::support::ScopedEnv pd("PROGRAMDATA", &pdDir);
  const DelegateServerConfig before{{"user01", "old-secret", "http://s/", false}, true, {}};
  const DelegateServerConfig after{{"user02", "new-secret", "http://s/", true}, false, {}};
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "the first save, which makes the key" : "a save over an earlier one");
    auto reset = [&] {
      std::filesystem::remove_all(appDir);
      std::filesystem::remove_all(pdDir);
      if (!first) ASSERT_FALSE(SaveDiskConfig(before));
      ::sync();
    };
    reset();
    auto reached = tests::support::SweepFaults(
        dir / "faults", dir.Path() + "/", "garble", [&] { return !SaveDiskConfig(after); },
        [&](const tests::support::SweepRun& r) {
          auto got = LoadDiskConfig();
          if (r.end == tests::support::SweepEnd::Reported) {
            ASSERT_TRUE(got) << r.rule << ": " << got.error().Text();
            EXPECT_EQ(got->Creds, after.Creds) << r.rule;
            return;
          }
          if (!got) {
            // Nothing saved yet is the old state of a first save; anything else is not.
            EXPECT_TRUE(first) << r.rule << ": " << got.error().Text();
            EXPECT_FALSE(std::filesystem::exists(appDir + "/torvik/config.dat")) << r.rule << ": unreadable";
            return;
          }
          EXPECT_TRUE(got->Creds == after.Creds || (!first && got->Creds == before.Creds)) << r.rule;
        },
        reset);
    for (const char* op : {"write", "datasync", "rename", "sync"}) EXPECT_GT(reached[op], 0) << op;
  }
}

}  // namespace
}  // namespace quarnc::delegate
