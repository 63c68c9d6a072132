// "torvik cmd -Action=run-backup" as the dispatcher starts it: a job process against
// the test backup server, the real engine as its stream-mode children on a
// local-folder vault, shell commands for the command-output item and the custom
// commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "tests/support/backup_server.h"
#include "tests/support/engine_output.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::BackupServer;
using tests::support::TorvikRun;

constexpr const char* kUser = "backup01";
constexpr const char* kPassword = "pw-backup-1";

std::string Field(const tests::support::FormFields& f, const std::string& name) {
  for (const auto& [k, v] : f)
    if (k == name) return v;
  return "";
}

class RunBackup : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    vault_ = base_ + "/vault";
    ASSERT_FALSE(srv_.Start());
  }

  // The profile with one Protected Item I1 of the command-output type, one local
  // vault V1 and rule R1 of the pair; vaultExtra and more are JSON members added to the
  // vault and to the profile.
  void Profile(const std::string& command, const std::string& vaultExtra = "", const std::string& more = "",
               const std::string& itemExtra = "") {
    srv_.AddAccount(
        kUser, kPassword,
        lib::fmt::Sprintf(
            R"({"Username":"%s","Sources":{"I1":{"Description":"Hello","Engine":"engine1/stdout",)"
            R"("EngineProps":{"COMMAND":%s,"SAVEAS":"hello.txt"}%s}},)"
            R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"%s}},)"
            R"("BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}%s})",
            kUser, Quote(command), itemExtra, vault_, vaultExtra, more));
  }
  static std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  }

  TorvikRun Cmd(std::vector<std::string> extra) {
    std::vector<std::string> a = {"cmd", "-Action=run-backup", "-Username=" + std::string(kUser),
                                  "-Server=" + srv_.URL(), "-PasswordOnStdin"};
    a.insert(a.end(), extra.begin(), extra.end());
    return tests::support::RunTorvik(a,
                                     {{"QUARN_EVENTLOG_FILE", base_ + "/events.jsonl"},
                                      {"QUARN_REGISTRY_FILE", base_ + "/registry.json"}},
                                     std::string(kPassword) + "\n");
  }

  libquarn::UserProfileConfig Stored() {
    libquarn::UserProfileConfig p;
    EXPECT_FALSE(p.InitFromJSON(srv_.Profile(kUser)->JSON));
    return p;
  }
  BackupServer::Job OnlyJob() {
    auto jobs = srv_.Jobs(kUser);
    EXPECT_EQ(jobs.size(), 1u);
    return jobs.empty() ? BackupServer::Job{} : jobs[0];
  }
  static std::vector<std::string> Messages(const BackupServer::Job& j) {
    std::vector<std::string> out;
    for (const auto& e : j.Entries) out.push_back(e.Message);
    return out;
  }
  // The vault's environment with the key that the profile holds for it.
  std::map<std::string, std::string> VaultEnv() {
    auto p = Stored();
    const auto& v = p.Destinations->at("V1");
    auto e = tests::support::VaultEnv(lib::fmt::Sprintf(R"({"DestinationType":1002,"LocalcopyPath":"%s"})", vault_));
    e["QUARN_ENGINE1_PASSWORD"] =
        libquarn::crypto::DecryptString(v.EncryptedEncryptionKey, kPassword, int(v.EncryptionKeyEncryptionMethod))
            .value();
    return e;
  }

  tests::support::TempDir tmp_{"torvik-runbackup"};
  std::string base_ = tmp_.Path();
  std::string vault_;
  BackupServer srv_;
};

TEST_F(RunBackup, FirstBackupIntoANewVaultInitialisesAndRecordsIt) {
  Profile("echo hello");
  TorvikRun r = Cmd({"-BackupRule=R1"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;

  // The new key is sealed and stored before the job exists.
  auto calls = srv_.Calls();
  size_t store = calls.size(), create = calls.size();
  for (size_t i = 0; i < calls.size(); i++) {
    if (calls[i].Path.ends_with("user/set-profile-hash") && store == calls.size()) store = i;
    if (calls[i].Path.ends_with("job/create")) create = i;
  }
  ASSERT_LT(store, create) << r.out;

  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(j.Detail.Classification, libquarn::JobClassification::Backup);
  EXPECT_EQ(j.Detail.SourceGUID, "I1");
  EXPECT_EQ(j.Detail.DestinationGUID, "V1");
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "5000") << r.out << r.err;
  const std::string snapshot = Field(j.Completion, "SnapshotID");
  EXPECT_FALSE(snapshot.empty());
  tests::support::ExpectInOrder(
      r.out, {"CONTROL JOBREF " + j.Detail.GUID + "\n", "CONTROL MAX 100\n", "CONTROL SET 2\n", "CONTROL SET 5\n",
              "CONTROL SET 10\n", "Preparing Storage Vault for first use...\n", "CONTROL SET 15\n",
              "CONTROL RANGE 15 90\n", "Starting backup...\n", "CONTROL SET 90\n", "CONTROL SET 95\n",
              "CONTROL SET 100\n", "Operation completed successfully.\n"});
  // A vault initialised by the backup counts as verified: no deep verification.
  EXPECT_EQ(r.out.find("CONTROL RANGE 90 93"), std::string::npos);

  auto p = Stored();
  const auto& v = p.Destinations->at("V1");
  EXPECT_EQ(v.EncryptionKeyEncryptionMethod, uint64_t(libquarn::crypto::kFormatMethodARecoverable));
  auto key = libquarn::crypto::DecryptString(v.EncryptedEncryptionKey, kPassword, 2002);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->size(), 36u);
  EXPECT_GT(v.RepoInitTimestamp, 0);
  EXPECT_EQ(v.Statistics.LastSuccessfulDeepVerify_GUID, j.Detail.GUID);
  EXPECT_EQ(v.Statistics.LastSuccessfulDeepVerify_StartTime, v.RepoInitTimestamp);

  std::string dst = base_ + "/restored";
  auto e = VaultEnv();
  TorvikRun rr = tests::support::RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", snapshot}, e);
  ASSERT_EQ(rr.code, 0) << rr.out << rr.err;
  std::string found;
  for (const auto& f : fs::recursive_directory_iterator(dst))
    if (f.path().filename() == "hello.txt") found = tests::support::ReadWhole(f.path());
  EXPECT_EQ(found, "hello\n");
}

}  // namespace
