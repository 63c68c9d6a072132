// One computer, one device ID: "torvik cmd" as root and as an unprivileged account, each
// in a mount namespace of its own whose hardware UUID file only root may read, name the
// same device to the test backup server. Each runs in the installed layout: the
// machine-wide registry file in its own place (a folder of the test's mounted there) and
// the account's own file under its home folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/registry/registry.h"
#include "tests/support/backup_server.h"
#include "tests/support/engine_output.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::TorvikRun;

constexpr const char* kUser = "device01";
constexpr const char* kPassword = "pw-device-1";
constexpr const char* kHardwareUUID = "4C4C4544-0042-3510-8052-B4C04F4E4C32";

// The machine's DMI folder is replaced in the child's own namespace: by a bind mount
// over the UUID file where the machine has one, else by a folder of the test's own.
constexpr const char* kMountScript = R"(set -e
uuid="$1"; shift
mount --bind "$1" /etc/quarn; shift
if [ -e /sys/class/dmi/id/product_uuid ]; then
  mount --bind "$uuid" /sys/class/dmi/id/product_uuid
else
  mount -t tmpfs -o mode=0755 none /sys/class
  mkdir -p /sys/class/dmi/id
  cp "$uuid" /sys/class/dmi/id/product_uuid
  chmod 0400 /sys/class/dmi/id/product_uuid
fi
if [ "$1" = nobody ]; then shift; exec setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; fi
shift
exec "$@"
)";

class DeviceID : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: runs torvik as root and as nobody in mount namespaces";
    srv_.AddAccount(kUser, kPassword, R"({"Username":"device01"})");
    ASSERT_FALSE(srv_.Start());
    // Every account walks into the folder and reads the registry; only root writes it.
    ASSERT_EQ(::chmod(tmp_.Path().c_str(), 0755), 0);
    uuidFile_ = tmp_ / "product_uuid";
    tests::support::WriteFile(uuidFile_, std::string(kHardwareUUID) + "\n");
    ASSERT_EQ(::chmod(uuidFile_.c_str(), 0400), 0);
    // The machine-wide file's folder, as an installation leaves it; the place it is
    // mounted on is made only where the computer has none, and goes again.
    ASSERT_TRUE(fs::create_directory(machineDir_));
    ASSERT_EQ(::chmod(machineDir_.c_str(), 0755), 0);
    std::error_code ec;
    madeEtc_ = fs::create_directory(kMachineDir, ec);
    ASSERT_TRUE(fs::is_directory(kMachineDir)) << kMachineDir << ": " << ec.message();
    for (const char* account : {"root", "nobody"}) {
      const std::string home = tmp_ / ("home-" + std::string(account));
      ASSERT_TRUE(fs::create_directory(home));
      if (std::string(account) == "nobody") {
        ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
      }
      ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
    }
  }
  void TearDown() override {
    if (madeEtc_) ::rmdir(kMachineDir);
  }

  // The account's own registry file.
  std::string OwnFile(const std::string& account) { return tmp_ / ("home-" + account) + "/.config/quarn/registry.json"; }

  // The DeviceID that one "check-auth" of the account sent.
  std::string DeviceIDAs(const std::string& account) {
    const size_t before = srv_.Calls().size();
    const std::string torvik = tests::support::BuildDir() + "/torvik/torvik";
    TorvikRun r = tests::support::RunProgram(
        "/usr/bin/unshare",
        {"-m", "--propagation", "private", "/bin/sh", "-c", kMountScript, "sh", uuidFile_, machineDir_, account,
         torvik, "cmd", "-Action=check-auth", "-Username=" + std::string(kUser), "-Server=" + srv_.URL(),
         "-PasswordOnStdin"},
        {{"HOME", tmp_ / ("home-" + account)}}, std::string(kPassword) + "\n",
        tests::support::BuildDir() + "/torvik");
    EXPECT_EQ(r.code, 0) << account << ": " << r.out << r.err;
    auto calls = srv_.Calls();
    if (calls.size() <= before) return "";
    return calls.back().Field("DeviceID");
  }

  static constexpr const char* kMachineDir = "/etc/quarn";
  tests::support::TempDir tmp_{"torvik-deviceid"};
  std::string uuidFile_, machineDir_ = tmp_ / "etc-quarn", registry_ = machineDir_ + "/registry.json";
  bool madeEtc_ = false;
  tests::support::BackupServer srv_;
};

TEST_F(DeviceID, RootAndAnUnprivilegedAccountNameOneDevice) {
  // The hardware UUID is only root's to read: nobody alone cannot know it.
  const std::string before = DeviceIDAs("nobody");
  ASSERT_EQ(before.size(), 40u);

  const std::string root = DeviceIDAs("root");
  ASSERT_EQ(root.size(), 40u);
  EXPECT_NE(root, before);
  // Root kept what it read in the machine-wide file, which every account may read.
  struct stat st {};
  ASSERT_EQ(::stat(registry_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_NE(tests::support::ReadWhole(registry_).find(kHardwareUUID), std::string::npos);
  EXPECT_EQ(DeviceIDAs("nobody"), root);
  // What the account keeps of its own never stands in for the machine's.
  for (const char* account : {"root", "nobody"}) {
    if (fs::exists(OwnFile(account))) {
      EXPECT_EQ(tests::support::ReadWhole(OwnFile(account)).find(kHardwareUUID), std::string::npos) << account;
    }
  }

  // An override set by root is seen by both.
  {
    tests::support::ScopedEnv env("QUARN_REGISTRY_FILE", &registry_);
    auto k = lib::registry::Key::Create(lib::registry::Root::kLocalMachine, "SOFTWARE\\torvik",
                                        lib::registry::kAllAccess | lib::registry::kWow64_64Key);
    ASSERT_TRUE(k) << k.error().Text();
    ASSERT_FALSE(k->SetStringValue("DeviceIdentificationHardwareIDOverride", "override-1"));
  }
  const std::string overridden = DeviceIDAs("nobody");
  EXPECT_EQ(overridden.size(), 40u);
  EXPECT_NE(overridden, root);
  EXPECT_EQ(DeviceIDAs("root"), overridden);
}

}  // namespace
