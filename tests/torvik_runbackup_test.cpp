// "torvik cmd -Action=run-backup" as the dispatcher starts it: a job process against
// the test backup server, the real engine as its stream-mode children on a
// local-folder vault, shell commands for the command-output item and the custom
// commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "quarnc/job/api.h"
#include "quarnc/job/completion.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "tests/support/backup_server.h"
#include "tests/support/elevator.h"
#include "tests/support/engine_output.h"
#include "tests/support/eventually.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/profile_vault.h"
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
                                      {"QUARN_REGISTRY_FILE", base_ + "/registry.json"},
                                      {"QUARN_PIPE_DIR", dir_}},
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
    return tests::support::ProfileVaultEnv(srv_, kUser, kPassword, "V1", vault_);
  }

  // The content of the file of that name in the restored snapshot ("" when missing).
  std::string RestoredFile(const std::string& snapshot, const std::string& name) {
    const std::string dst = base_ + "/restored";
    TorvikRun rr =
        tests::support::RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", snapshot}, VaultEnv());
    EXPECT_EQ(rr.code, 0) << rr.out << rr.err;
    std::error_code ec;
    for (const auto& f : fs::recursive_directory_iterator(dst, ec))
      if (f.path().filename() == name) return tests::support::ReadWhole(f.path());
    return "";
  }

  // A vault that another process initialised with the key "vault key": its profile
  // members, the key sealed under the account password (or left in the clear).
  std::string InitialisedVault(bool recorded, bool plainKey = false, bool verified = true) {
    local_ = std::make_unique<tests::support::LocalVault>(base_);
    EXPECT_EQ(local_->init.code, 0) << local_->init.err;
    std::string key = plainKey ? std::string("vault key")
                               : libquarn::crypto::EncryptString("vault key", kPassword, 2002).value();
    std::string out = lib::fmt::Sprintf(R"(,"EncryptionKeyEncryptionMethod":%d,"EncryptedEncryptionKey":"%s")",
                                        plainKey ? 0 : 2002, key);
    if (recorded) out += R"(,"RepoInitTimestamp":1600000000)";
    if (recorded && verified) out += R"(,"Statistics":{"LastSuccessfulDeepVerify_GUID":"dv-1"})";
    return out;
  }
  // The engine environment of another job's process on the vault.
  std::map<std::string, std::string> OtherJobEnv(const std::string& job, const std::string& dest) {
    auto env = local_->env;
    env["QUARN_JOB_ID"] = job;
    env["QUARN_SOURCE_ID"] = "I1";
    if (!dest.empty()) env["QUARN_DESTINATION_ID"] = dest;
    return env;
  }
  std::string RunningJob(const std::string& source, const std::string& dest) {
    libquarn::BackupJobDetail d;
    d.SourceGUID = source;
    d.DestinationGUID = dest;
    d.Classification = libquarn::JobClassification::Backup;
    d.StartTime = 1700000000;
    return srv_.AddJob(kUser, d);
  }

  std::unique_ptr<tests::support::LocalVault> local_;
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
              "CONTROL RANGE 15 90\n", "Starting backup...\n", "CONTROL SET 90\n",
              "Finding backup job(s) in Storage Vault...\n", "CONTROL SET 95\n",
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

  EXPECT_EQ(RestoredFile(snapshot, "hello.txt"), "hello\n");
}

TEST_F(RunBackup, AnUnknownRuleEndsBeforeAnyJob) {
  Profile("echo hello");
  TorvikRun r = Cmd({"-BackupRule=R9"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.ends_with("ERROR: Invalid task selected.\n")) << r.err;
  EXPECT_TRUE(srv_.Jobs(kUser).empty());
  EXPECT_TRUE(srv_.Calls("api/v1/job/create").empty());
}

TEST_F(RunBackup, AnUnknownItemEndsTheJob) {
  Profile("echo hello");
  TorvikRun r = Cmd({"-Source=I9", "-Destination=V1"});
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7002");
  auto msgs = Messages(j);
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), "Invalid Protected Item selected."), msgs.end());
}

// The vault was initialised elsewhere with a key the profile holds in the clear: the
// key is sealed as it is (a new one would open nothing), and the engine's report that
// the vault exists lets the backup go on and record the first use.
TEST_F(RunBackup, AVaultInitialisedElsewhereKeepsItsKeyAndIsUsed) {
  Profile("echo hello", InitialisedVault(false, true));
  TorvikRun r = Cmd({"-Source=I1", "-Destination=V1"});
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "5000") << r.out;
  tests::support::ExpectInOrder(r.out, {"Preparing Storage Vault for first use...\n",
                                        "The Storage Vault was already initialized, continuing with backup...\n",
                                        "Persisting Storage Vault status...\n", "Starting backup...\n"});
  auto p = Stored();
  const auto& v = p.Destinations->at("V1");
  EXPECT_EQ(v.EncryptionKeyEncryptionMethod, 2002u);
  EXPECT_EQ(libquarn::crypto::DecryptString(v.EncryptedEncryptionKey, kPassword, 2002).value(), "vault key");
  EXPECT_GT(v.RepoInitTimestamp, 0);
  EXPECT_EQ(local_->Snapshots(), 1u);
}

TEST_F(RunBackup, PreAndPostCommandsRunInOrderWithTheirProgress) {
  const std::string log = base_ + "/order.txt";
  auto cmd = [&](const std::string& word) { return Quote("echo " + word + " >> " + log); };
  Profile("echo hello",
          InitialisedVault(true) + R"(,"PreExec":[)" + cmd("pre-vault") + R"(],"PostExec":[)" + cmd("post-vault") + "]",
          "", R"(,"PreExec":[)" + cmd("pre-item") + R"(],"PostExec":[)" + cmd("post-item") + "]");
  // The rule's own commands come first before and last after.
  auto p = Stored();
  p.BackupRules->at("R1").PreExec = std::vector<std::string>{"echo pre-rule >> " + log};
  p.BackupRules->at("R1").PostExec = std::vector<std::string>{"echo post-rule >> " + log, "false"};
  srv_.SetProfile(kUser, p.ToJSON().value());

  TorvikRun r = Cmd({"-BackupRule=R1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tests::support::ReadWhole(log), "pre-rule\npre-item\npre-vault\npost-vault\npost-item\npost-rule\n");
  tests::support::ExpectInOrder(r.out, {"CONTROL SET 5\n", "CONTROL SET 6\n", "CONTROL SET 8\n", "CONTROL SET 10\n",
                                        "CONTROL SET 95\n", "CONTROL SET 96\n", "CONTROL SET 97\n",
                                        "CONTROL SET 98\n", "CONTROL SET 100\n"});
  // The failed post-command only raises the severity.
  EXPECT_EQ(Field(OnlyJob().Completion, "SetStatus"), "7002");
}

TEST_F(RunBackup, ACancelDuringTheEngineEndsTheJobWithoutPostCommands) {
  const std::string marker = base_ + "/post-ran";
  // The command's shell runs under the engine, whose parent is the job process.
  Profile("kill -INT $(cut -d' ' -f4 /proc/$PPID/stat); sleep 5; echo late",
          InitialisedVault(true) + R"(,"PostExec":[)" + Quote("touch " + marker) + "]");
  TorvikRun r = Cmd({"-BackupRule=R1"});
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7005") << r.out;
  auto msgs = Messages(j);
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), "Cancelled"), msgs.end()) << r.out;
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(r.out.find("Finding backup job(s) in Storage Vault..."), std::string::npos);
  EXPECT_EQ(r.out.find("CONTROL SET 90\n"), std::string::npos);
}

// An engine child that was cancelled through its own key while the job itself was not:
// the merged result says cancelled, so the retention pass must not run on a backup that
// did not finish, while the job goes on to its post-commands.
TEST_F(RunBackup, AChildCancelledOnItsOwnSkipsRetention) {
  const std::string marker = base_ + "/post-ran";
  const std::string torvikDir = tests::support::BuildDir() + "/torvik";
  // The command's shell runs under the engine: it reads the engine's cancel key and
  // pipe folder from the engine's environment and cancels it the way a parent would.
  const std::string cancelEngine =
      "e=/proc/$PPID/environ; v() { tr '\\0' '\\n' < $e | sed -n \"s/^$1=//p\"; }; "
      "(cd '" + torvikDir + "' && QUARN_PIPE_DIR=\"$(v QUARN_PIPE_DIR)\" QUARN_REGISTRY_FILE='" + base_ +
      "/registry.json' ./torvik cmd -Action=terminate-other -ValidateConfig=false -ExtraData=\"$(v QUARN_TERMINATE)\"); "
      "sleep 5; echo late";
  Profile(cancelEngine, InitialisedVault(true) + R"(,"PostExec":[)" + Quote("touch " + marker) + "]");
  TorvikRun r = Cmd({"-BackupRule=R1"});
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  auto msgs = Messages(j);
  EXPECT_EQ(std::find(msgs.begin(), msgs.end(), "Finding backup job(s) in Storage Vault..."), msgs.end()) << r.out;
  EXPECT_EQ(r.out.find("Finding backup job(s) in Storage Vault..."), std::string::npos) << r.out;
  // The job itself was not cancelled: it runs its post-commands to the end.
  EXPECT_TRUE(fs::exists(marker)) << r.out << r.err;
  EXPECT_NE(r.out.find("CONTROL SET 100\n"), std::string::npos) << r.out;
}

// With the vault initialised and no lock in it, the server decides whether the same
// pair is being backed up; the account's policy counts for rules only.
TEST_F(RunBackup, ARunningJobOfThePairSkipsWhenAsked) {
  Profile("echo hello", InitialisedVault(true), R"(,"Policy":{"ModeScheduleSkipAlreadyRunning":3})");
  const std::string other = RunningJob("I1", "V1");
  struct Case {
    std::vector<std::string> flags;
    bool skipped;
  };
  const Case cases[] = {
      {{"-BackupRule=R1"}, true},
      {{"-Source=I1", "-Destination=V1"}, false},
      {{"-Source=I1", "-Destination=V1", "-SkipAlreadyRunning"}, true},
  };
  for (const auto& c : cases) {
    TorvikRun r = Cmd(c.flags);
    ASSERT_EQ(r.code, 0) << r.err;
    BackupServer::Job own;
    for (const auto& j : srv_.Jobs(kUser))
      if (j.Detail.GUID != other && !j.Completion.empty() && r.out.find(j.Detail.GUID) != std::string::npos) own = j;
    ASSERT_FALSE(own.Detail.GUID.empty()) << c.flags[0];
    if (c.skipped) {
      EXPECT_EQ(Field(own.Completion, "SetStatus"), "7006") << c.flags[0];
      auto msgs = Messages(own);
      tests::support::ExpectInOrder(
          [&] {
            std::string all;
            for (const auto& m : msgs) all += m + "\n";
            return all;
          }(),
          {"Another backup job is already running for this same Protected Item and Storage Vault, skipping...\n",
           "The other job started at ", "Job ID: {" + other + "}\n"});
      EXPECT_EQ(r.out.find("Starting backup..."), std::string::npos);
    } else {
      EXPECT_EQ(Field(own.Completion, "SetStatus"), "5000") << c.flags[0] << r.out;
    }
  }
}

// Another job's backup of the pair, holding its lock on the vault until Release.
class OtherJob {
 public:
  OtherJob(const std::string& base, std::map<std::string, std::string> env, const std::string& vault) : gate_(base + "/gate") {
    EXPECT_EQ(mkfifo(gate_.c_str(), 0600), 0);
    const std::string request =
        R"({"Commands":[{"BinName":"/bin/sh","Args":["-c","cat )" + gate_ + R"("],"SaveAsName":"wait.txt"}]})";
    run_ = std::thread([env = std::move(env), request, this] {
      result_ = tests::support::RunEngine({"backup", "--save-stdin-multi", "-c", "I1"}, env, request);
    });
    EXPECT_TRUE(tests::support::Eventually([&] { return HasLock(vault); }));
  }
  ~OtherJob() { Release(); }
  void Release() {
    if (!run_.joinable()) return;
    // The gate opens once the other job's reader has it open.
    tests::support::Eventually([&] {
      int fd = open(gate_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) return false;
      close(fd);
      return true;
    });
    run_.join();
    EXPECT_EQ(result_.code, 0) << result_.out << result_.err;
  }

 private:
  static bool HasLock(const std::string& vault) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(vault + "/locks", ec)) {
      if (e.is_regular_file()) return true;
    }
    return false;
  }
  std::string gate_;
  std::thread run_;
  TorvikRun result_;
};

// The lock audit decides alone when every lock names its pair; a lock without a vault
// leaves the decision to the server.
TEST_F(RunBackup, ALiveLockOfTheSamePairSkips) {
  Profile("echo hello", InitialisedVault(true));
  OtherJob other(base_, OtherJobEnv("other-job-1", "V1"), vault_);
  TorvikRun r = Cmd({"-Source=I1", "-Destination=V1", "-SkipAlreadyRunning"});
  other.Release();
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j;
  for (const auto& job : srv_.Jobs(kUser)) j = job;
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7006") << r.out;
  tests::support::ExpectInOrder(
      r.out, {"Another backup job is already running for this same Protected Item and Storage Vault, skipping...\n",
              "Job ID: {other-job-1}\n"});
  EXPECT_TRUE(srv_.Calls("api/v1/user/get-running").empty());
}

TEST_F(RunBackup, ALockWithoutAVaultDefersToTheServer) {
  Profile("echo hello", InitialisedVault(true));
  const std::string running = RunningJob("I1", "V1");
  OtherJob other(base_, OtherJobEnv("other-job-2", ""), vault_);
  TorvikRun r = Cmd({"-Source=I1", "-Destination=V1", "-SkipAlreadyRunning"});
  other.Release();
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(srv_.Calls("api/v1/user/get-running").empty());
  tests::support::ExpectInOrder(
      r.out, {"Another backup job is already running for this same Protected Item and Storage Vault, skipping...\n",
              "The other job started at ", "Job ID: {" + running + "}\n"});
  EXPECT_EQ(r.out.find("other-job-2"), std::string::npos);
}

// The command's line reaches the shell as written, in its working folder; the file
// is "output.dat" when the item names none.
TEST_F(RunBackup, CommandOutputKeepsQuotingAndWorkingFolder) {
  const std::string work = base_ + "/work";
  fs::create_directories(work);
  tests::support::WriteFile(work + "/in.txt", "from the folder\n");
  Profile(R"(printf '%s|' "a  b" 'c"d'; echo; cat in.txt)", InitialisedVault(true));
  auto p = Stored();
  p.Sources->at("I1").EngineProps = std::map<std::string, std::string>{
      {"COMMAND", R"(printf '%s|' "a  b" 'c"d'; echo; cat in.txt)"}, {"WORKDIR", work}, {"SAVEAS", ""}};
  srv_.SetProfile(kUser, p.ToJSON().value());
  TorvikRun r = Cmd({"-BackupRule=R1"});
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  ASSERT_EQ(Field(j.Completion, "SetStatus"), "5000") << r.out;
  EXPECT_EQ(RestoredFile(Field(j.Completion, "SnapshotID"), "output.dat"), "a  b|c\"d|\nfrom the folder\n");
}

// A vault with no record of a deep verification is verified after the backup, and the
// pass is recorded.
TEST_F(RunBackup, AnUnverifiedVaultIsVerifiedAfterTheBackup) {
  Profile("echo hello", InitialisedVault(true, false, false));
  TorvikRun r = Cmd({"-BackupRule=R1"});
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "5000") << r.out;
  tests::support::ExpectInOrder(r.out, {"CONTROL SET 90\n", "CONTROL RANGE 90 93\n",
                                        "Finding backup job(s) in Storage Vault...\n", "CONTROL SET 95\n"});
  EXPECT_EQ(Stored().Destinations->at("V1").Statistics.LastSuccessfulDeepVerify_GUID, j.Detail.GUID);
}

// A failed pre-command before the first use of a vault no longer abandons the job: the
// initialisation is judged by its own outcome and recorded.
TEST_F(RunBackup, AFailedPreCommandDoesNotStopTheFirstUse) {
  Profile("echo hello", R"(,"PreExec":["false"])");
  TorvikRun r = Cmd({"-BackupRule=R1"});
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7002") << r.out;
  EXPECT_FALSE(Field(j.Completion, "SnapshotID").empty()) << r.out;
  EXPECT_EQ(r.out.find("Abandoning task."), std::string::npos);
  EXPECT_GT(Stored().Destinations->at("V1").RepoInitTimestamp, 0);
}

TEST_F(RunBackup, AFailedInitialisationAbandonsTheJob) {
  tests::support::WriteFile(base_ + "/plain", "not a folder");
  vault_ = base_ + "/plain/vault";
  Profile("echo hello", "", "", R"(,"PostExec":["touch )" + base_ + R"(/post-ran"])");
  TorvikRun r = Cmd({"-BackupRule=R1"});
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7002");
  auto msgs = Messages(j);
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), "Abandoning task."), msgs.end()) << r.out;
  EXPECT_EQ(r.out.find("Starting backup..."), std::string::npos);
  EXPECT_FALSE(fs::exists(base_ + "/post-ran"));
  EXPECT_EQ(Stored().Destinations->at("V1").RepoInitTimestamp, 0);
}

// The elevated step through the real elevator (root here), started in the test's pipe
// folder and stopped by its PID.
class ElevatedBackup : public RunBackup {
 protected:
  void SetUp() override {
    RunBackup::SetUp();
    std::filesystem::create_directories(base_ + "/devices");
    elevator_ = std::make_unique<tests::support::RealElevator>(
        dir_, std::map<std::string, std::string>{{"QUARN_EVENTLOG_FILE", base_ + "/events.jsonl"},
                                                 {"QUARN_REGISTRY_FILE", base_ + "/registry.json"},
                                                 // No disks: the elevated steps never look at this machine's own.
                                                 {"QUARN_DEVICE_DIR", base_ + "/devices"}});
    ASSERT_TRUE(elevator_->Ok()) << elevator_->Output();
  }
  void TearDown() override {
    elevator_.reset();
    RunBackup::TearDown();
  }
  static std::vector<std::string> ControlCC(const std::string& out) {
    std::vector<std::string> found;
    size_t pos = 0;
    while ((pos = out.find("CONTROL CC ", pos)) != std::string::npos) {
      size_t nl = out.find('\n', pos);
      found.push_back(out.substr(pos + 11, nl - pos - 11));
      pos = nl;
    }
    return found;
  }
  std::unique_ptr<tests::support::RealElevator> elevator_;
};

TEST_F(ElevatedBackup, TheElevatorAnswersPingsAndRefusesActionsThatNeedNoRights) {
  const std::map<std::string, std::string> env = {{"QUARN_PIPE_DIR", dir_},
                                                  {"QUARN_REGISTRY_FILE", base_ + "/registry.json"}};
  TorvikRun ping = tests::support::RunTorvik({"cmd", "-Action=elevator-tests", "-ValidateConfig=false"}, env);
  EXPECT_EQ(ping.code, 0) << ping.out << ping.err;
  size_t n = 0;
  for (size_t pos = 0; (pos = ping.out.find("DEBUG: {", pos)) != std::string::npos; pos++) n++;
  EXPECT_EQ(n, 2u) << ping.out;

  Profile("echo hello");
  TorvikRun refused = tests::support::RunTorvik(
      {"cmd", "-Action=get-profile", "-Username=" + std::string(kUser), "-PasswordOnStdin", "-Server=" + srv_.URL(),
       "-Elevate"},
      env, std::string(kPassword) + "\n");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE((refused.out + refused.err).find("Unsupported command"), std::string::npos) << refused.out << refused.err;
  EXPECT_TRUE(srv_.Calls("api/v1/user/get-profile-and-hash").empty());
}

TEST_F(ElevatedBackup, AStepThatNeedsNoRightsIsRefusedInTheElevatedProcess) {
  Profile("echo hello", InitialisedVault(true));
  quarnc::config::CommandLineArguments a;
  a.Username = kUser;
  a.Password = kPassword;
  a.ServerURL = srv_.URL();
  auto job = quarnc::job::job_create(a, libquarn::JobClassification::Backup, "I1", "V1");
  ASSERT_TRUE(job.has_value());

  TorvikRun r = tests::support::RunTorvik(
      {"cmd", "-Action=run-backup-internal", "-Username=" + std::string(kUser), "-PasswordOnStdin",
       "-Server=" + srv_.URL(), "-Source=I1", "-Destination=V1", "-Job=" + *job, "-Elevate"},
      {{"QUARN_REGISTRY_FILE", base_ + "/registry.json"}, {"QUARN_PIPE_DIR", dir_}}, std::string(kPassword) + "\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  auto cc = ControlCC(r.out);
  ASSERT_EQ(cc.size(), 1u) << r.out << r.err;
  quarnc::job::CommandCompletion got;
  ASSERT_FALSE(got.FromJSON(cc[0]));
  EXPECT_EQ(got.Sev, libquarn::Severity::Error);
  auto stored = srv_.FindJob(*job);
  ASSERT_TRUE(stored.has_value());
  std::vector<std::string> msgs;
  for (const auto& e : stored->Entries) msgs.push_back(e.Message);
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), "Unexpected elevation for Protected Item type 'engine1/stdout'"),
            msgs.end())
      << r.out;
}

// A type whose step runs elevated: the job hands it to the elevator, and the elevated
// process's result (here: a disk-image setting it refuses) reaches the job.
TEST_F(ElevatedBackup, AnElevatedStepReportsIntoTheSameJob) {
  Profile("echo hello", InitialisedVault(true));
  auto p = Stored();
  p.Sources->at("I1").Engine = "engine1/windisk";
  p.Sources->at("I1").EngineProps = std::map<std::string, std::string>{{"BOGUS", "1"}};
  srv_.SetProfile(kUser, p.ToJSON().value());
  TorvikRun r = Cmd({"-BackupRule=R1"});
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Field(j.Completion, "SetStatus"), "7002") << r.out;
  auto msgs = Messages(j);
  EXPECT_NE(std::find(msgs.begin(), msgs.end(),
                      "Protected Item using unsupported setting or feature: Unknown property 'BOGUS'"),
            msgs.end())
      << r.out << r.err;
  // The job process goes on after the step: retention and the end of the sequence.
  tests::support::ExpectInOrder(r.out, {"CONTROL RANGE 15 90\n", "CONTROL PROGRESS ", "CONTROL SET 90\n",
                                        "CONTROL SET 100\n"});
}

}  // namespace
