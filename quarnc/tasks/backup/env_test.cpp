// The engine environment of a backup job and the vault key upkeep before it, against
// the in-process test backup server.
#include "quarnc/tasks/backup/env.h"

#include <gtest/gtest.h>

#include <future>

#include "lib/clock/clock.h"
#include "lib/fmt/sprintf.h"
#include "libquarn/crypto/crypto.h"
#include "quarnc/job/api.h"
#include "quarnc/job/profilecache.h"
#include "tests/support/backup_server.h"
#include "tests/support/server_job.h"

namespace quarnc::tasks::backup {
namespace {

using libquarn::Severity;
using tests::support::BackupServer;

// The same name stands in the profile JSON of the tests below, so a change here has to be made in
// those literals too.
constexpr const char* kUser = "env01";
// Account password, which also seals the vault keys; the key upkeep test opens them again with it.
constexpr const char* kPassword = "pw-env-1";

// Each test starts with a backup job of I1 to V1 already begun on the server. The job gets its
// time from the fake clock through ctx_, so its waits end when Build moves that clock.
class BackupEnv : public testing::Test {
 protected:
  void SetUp() override {
    // An empty id means the job did not start. The assertion then ends the setup, since Build and
    // Uploaded both need the id.
    id_ = tests::support::StartWithBackupJob(srv_, args_, kUser, kPassword, "I1", "V1");
    ASSERT_FALSE(id_.empty());
    ctx_ = lib::context::WithClock(lib::context::Context::Background(), clock_);
  }

  // Item I1 (this one, whose own last size never counts), I2 and I3 measured 600 and
  // 400 bytes, this device dev1 and another device dev2 with one item of otherSize.
  libquarn::UserProfileConfig QuotaProfile(bool enabled, int64_t quota, int64_t otherSize) {
    libquarn::UserProfileConfig p;
    // V1 holds the plain text "k" as its key and names no encryption method, which is why the
    // tests can expect QUARN_ENGINE1_PASSWORD to be "k".
    std::string json = lib::fmt::Sprintf(
        R"({"Username":"env01","AllProtectedItemsQuotaEnabled":%s,"AllProtectedItemsQuotaBytes":%d,)"
        R"("Sources":{"I1":{"Engine":"engine1/stdout","Statistics":{"LastBackupJob":{"TotalSize":5000}}},)"
        R"("I2":{"Statistics":{"LastBackupJob":{"TotalSize":600}}},)"
        R"("I3":{"Statistics":{"LastBackupJob":{"TotalSize":400}}}},)"
        R"("Devices":{"dev1":{"Sources":{"I1":{"Size":9999}}},"dev2":{"Sources":{"X1":{"Size":%d}}}},)"
        R"("Destinations":{"V1":{"DestinationType":1002,"LocalcopyPath":"/tmp/nowhere","EncryptedEncryptionKey":"k"}}})",
        enabled ? "true" : "false", quota, otherSize);
    EXPECT_FALSE(p.InitFromJSON(json));
    return p;
  }

  // Builds the environment and then closes the job, so that the job's log lines have reached the
  // server when a test calls Uploaded.
  engineParams Build(const libquarn::UserProfileConfig& p, const std::string& src = "I1",
                     const std::string& dst = "V1") {
    job::JobInProgress jip(ctx_, args_, id_);
    engineParams out = buildEngine1ParamsForBackup(args_, args_, jip, src, dst, p);
    // The close waits on the job's clock, which stands still unless moved. It runs on a second
    // thread while this one steps the clock about every 2 ms of real time until the close is done;
    // a direct call would leave nobody to move the clock.
    auto fut = std::async(std::launch::async, [&] { return jip.WaitClose(); });
    while (fut.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) clock_->AdvanceToNext();
    return out;
  }
  std::vector<std::string> Uploaded() { return tests::support::UploadedMessages(srv_, id_); }

  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  lib::context::Context ctx_;
  BackupServer srv_;
  config::CommandLineArguments args_;
  std::string id_;
};

TEST_F(BackupEnv, QuotaCountsOtherItemsAndOtherDevices) {
  struct Case {
    bool enabled;
    int64_t quota, otherDevice;
    const char* limit;  // null: quota used up
  };
  // The use counted is 600 + 400 + otherDevice, and the limit is what the quota leaves: 1001 -
  // 1000 gives "1", 1500 - 1499 gives "1", and 1500 - 1500 gives nothing, which refuses the job.
  // If the 5000 of I1 or the 9999 of dev1 counted, the rows that expect "1" would be refused as
  // well. A quota of 0 refuses the job when enabled and means no limit when not.
  const Case cases[] = {
      {true, 1000, 0, nullptr}, {true, 1001, 0, "1"},  {true, 1500, 499, "1"},
      {true, 1500, 500, nullptr}, {true, 0, 0, nullptr}, {false, 0, 5000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quota);
    engineParams got = Build(QuotaProfile(c.enabled, c.quota, c.otherDevice));
    // Null and the empty string differ here: null expects a refusal, the empty string a job that
    // may run with no limit variable at all.
    if (c.limit) {
      ASSERT_FALSE(got.Err) << got.Err.Text();
      EXPECT_EQ(got.Result.Sev, Severity::Info);
      EXPECT_FALSE(got.Result.QuotaFailure);
      if (*c.limit) {
        EXPECT_EQ(got.Env["QUARN_PROTECTION_LIMIT"], c.limit);
      } else {
        EXPECT_FALSE(got.Env.contains("QUARN_PROTECTION_LIMIT"));
      }
      EXPECT_EQ(got.Env["QUARN_SOURCE_ID"], "I1");
      EXPECT_EQ(got.Env["QUARN_DESTINATION_ID"], "V1");
      EXPECT_EQ(got.Env["QUARN_ENGINE1_PASSWORD"], "k");
      EXPECT_EQ(got.Env["QUARN_JOB_ID"], id_);
    } else {
      ASSERT_TRUE(got.Err);
      EXPECT_EQ(got.Err.Text(), "Quota exceeded");
      EXPECT_TRUE(got.Result.QuotaFailure);
      EXPECT_EQ(got.Result.Sev, Severity::Error);
      EXPECT_EQ(got.Result.GetJobStatus(), libquarn::JobStatus::QuotaExceeded);
      // The rows share one job id, so lines of earlier rows are in the list too; the last one
      // belongs to the Build just made.
      EXPECT_EQ(Uploaded().back(),
                "There's no free quota to run this job. Reduce the size of other Protected Items before retrying.");
    }
  }
}

TEST_F(BackupEnv, LimitsAndOptionsBecomeVariables) {
  auto p = QuotaProfile(false, 0, 0);
  // A reference into p, so the changes made through it below reach the later Build calls.
  auto& v = p.Destinations->at("V1");
  engineParams none = Build(p);
  ASSERT_FALSE(none.Err);
  for (const char* name : {"QUARN_STORAGE_LIMIT", "QUARN_STOP_AFTER", "QUARN_LIMIT_VAULT_SPEED_BPS",
                           "QUARN_REDUCE_DISK_CONCURRENCY", "QUARN_ON_DISK_INDEXES"})
    EXPECT_FALSE(none.Env.contains(name)) << name;

  v.StorageLimitBytes = 5;  // not enabled
  args_.StopAfter = -1;
  args_.LimitVaultSpeedBps = 0;
  // An amount without its enabling flag gives no variable.
  EXPECT_FALSE(Build(p).Env.contains("QUARN_STORAGE_LIMIT"));

  v.StorageLimitEnabled = true;
  // Zero is a real limit once enabled: the variable must be present as "0" and not be left out as
  // if unset.
  v.StorageLimitBytes = 0;
  args_.StopAfter = 3600;
  args_.LimitVaultSpeedBps = 1048576;
  args_.ReduceDiskConcurrency = true;
  args_.UseOnDiskIndexes = true;
  engineParams all = Build(p);
  EXPECT_EQ(all.Env["QUARN_STORAGE_LIMIT"], "0");
  EXPECT_EQ(all.Env["QUARN_STOP_AFTER"], "3600");
  EXPECT_EQ(all.Env["QUARN_LIMIT_VAULT_SPEED_BPS"], "1048576");
  EXPECT_EQ(all.Env["QUARN_REDUCE_DISK_CONCURRENCY"], "1");
  EXPECT_EQ(all.Env["QUARN_ON_DISK_INDEXES"], "1");
}

// Each failure is reached from a profile that is otherwise good: an unknown vault, an unknown
// item, then a key that cannot be opened. The last must not look like a quota refusal, which has
// its own flag and job status.
TEST_F(BackupEnv, MissingItemOrVaultOrKeyFails) {
  auto p = QuotaProfile(false, 0, 0);
  engineParams noVault = Build(p, "I1", "V9");
  EXPECT_EQ(noVault.Err.Text(), "Invalid Storage Vault selected.");
  EXPECT_EQ(noVault.Result.Sev, Severity::Error);
  EXPECT_EQ(Build(p, "I9", "V1").Err.Text(), "Invalid Protected Item selected.");
  p.Destinations->at("V1").EncryptionKeyEncryptionMethod = 2002;  // "k" is no sealed text
  engineParams badKey = Build(p);
  ASSERT_TRUE(badKey.Err);
  EXPECT_EQ(badKey.Result.Sev, Severity::Error);
  EXPECT_FALSE(badKey.Result.QuotaFailure);
}

// Four vaults cover the cases: V1 has a plain key, which is sealed with its value kept; V2 has
// neither a key nor an init time and gets a new key; V3 has no key but was initialised, so it
// stays as it is; V4 is sealed already and must still open to the same text.
TEST_F(BackupEnv, PlainKeysAreSealedAndOnlyANewVaultGetsANewKey) {
  const std::string sealed = libquarn::crypto::EncryptString("sealed-key", kPassword, 2002).value();
  srv_.SetProfile(kUser, lib::fmt::Sprintf(
                             R"({"Username":"env01","Destinations":{)"
                             R"("V1":{"EncryptionKeyEncryptionMethod":0,"EncryptedEncryptionKey":"plain-key"},)"
                             R"("V2":{"EncryptionKeyEncryptionMethod":0,"EncryptedEncryptionKey":""},)"
                             R"("V3":{"EncryptionKeyEncryptionMethod":0,"RepoInitTimestamp":5},)"
                             R"("V4":{"EncryptionKeyEncryptionMethod":2002,"EncryptedEncryptionKey":"%s"}}})",
                             sealed));
  ASSERT_FALSE(encryptAllUnencryptedKeys(args_));
  libquarn::UserProfileConfig p;
  ASSERT_FALSE(p.InitFromJSON(srv_.Profile(kUser)->JSON));
  // Opens a stored key with the account password. A key that does not open comes back as "?", so
  // it shows up as a wrong value in the comparison.
  auto open = [&](const char* id) {
    const auto& v = p.Destinations->at(id);
    EXPECT_EQ(v.EncryptionKeyEncryptionMethod, 2002u) << id;
    return libquarn::crypto::DecryptString(v.EncryptedEncryptionKey, kPassword, 2002).value_or("?");
  };
  EXPECT_EQ(open("V1"), "plain-key");
  const std::string fresh = open("V2");
  // A new key has the shape of a random UUID in text form: 36 characters, with the version digit 4
  // at index 14, as in xxxxxxxx-xxxx-4xxx.
  EXPECT_EQ(fresh.size(), 36u);
  EXPECT_EQ(fresh[14], '4');
  // A new key for a vault that is already initialised would not match the one it was set up with,
  // so V3 must stay without a key.
  EXPECT_EQ(p.Destinations->at("V3").EncryptionKeyEncryptionMethod, 0u);
  EXPECT_EQ(p.Destinations->at("V3").EncryptedEncryptionKey, "");
  EXPECT_EQ(open("V4"), "sealed-key");

  // Nothing left in the clear that needs a key: the profile is not stored again.
  const size_t stores = srv_.Calls("api/v1/user/set-profile-hash").size();
  srv_.SetProfile(kUser, lib::fmt::Sprintf(R"({"Username":"env01","Destinations":{"V4":)"
                                           R"({"EncryptionKeyEncryptionMethod":2002,"EncryptedEncryptionKey":"%s"}}})",
                                           sealed));
  ASSERT_FALSE(encryptAllUnencryptedKeys(args_));
  EXPECT_EQ(srv_.Calls("api/v1/user/set-profile-hash").size(), stores);
}

TEST_F(BackupEnv, KeyUpkeepFailsWhenTheProfileCannotBeRead) {
  // The fault hits the read of the profile, the first thing the upkeep needs; the error has to
  // come back to the caller.
  srv_.Script("api/v1/user/get-profile-and-hash", tests::support::Fault::WithStatus(500, "down"));
  EXPECT_TRUE(encryptAllUnencryptedKeys(args_));
}

}  // namespace
}  // namespace quarnc::tasks::backup
