// The snapshot listing, the retention pass and single-snapshot removal of "torvik cmd"
// against the test backup server, with the real engine (its backup, snapshots, ls and
// cleanup verbs) on a local-folder vault; and the pass as the backup job runs it (not
// forced), in this process, with the engine as its clean-up child.
#include <gtest/gtest.h>

#include <cctype>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/engine1records.h"
#include "quarnc/job/api.h"
#include "quarnc/job/jobinprogress.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/tasks/retention/retention.h"
#include "tests/support/backup_server.h"
#include "tests/support/engine_output.h"
#include "tests/support/engine_vault.h"
#include "tests/support/torvik_run.h"
#include "tests/support/vault_check.h"

namespace {

namespace fs = std::filesystem;
using quarnc::job::CommandCompletion;
using tests::support::BackupServer;
using tests::support::ExpectInOrder;
using tests::support::TorvikRun;

constexpr const char* kUser = "tester01";
constexpr const char* kPassword = "pw123456";
constexpr int64_t kDay = 24 * 3600;

// A local-folder vault V1 of the account on the test backup server, beside V2, a
// folder that holds no vault.
class RetentionVaultTest : public tests::support::EngineVaultTest {
 protected:
  void SetUp() override {
    EngineVaultTest::SetUp();
    sealed_ = libquarn::crypto::EncryptString(env["QUARN_ENGINE1_PASSWORD"], kPassword,
                                              libquarn::crypto::kFormatMethodA)
                  .value();
    SetProfile(R"({"Mode":801})");
    ASSERT_FALSE(srv_.Start());
  }

  // The account's profile: V1 with that default policy and the vault's statistics
  // (JSON members, may be empty), the policy's members after the vaults.
  void SetProfile(const std::string& retention, const std::string& policy = "", const std::string& stats = "") {
    const std::string v2 = base + "/not-a-vault";
    fs::create_directories(v2);
    std::string json = lib::fmt::Sprintf(
        R"({"Username":"%s","Destinations":{)"
        R"("V1":{"Description":"One","DestinationType":1002,"LocalcopyPath":"%s",)"
        R"("EncryptionKeyEncryptionMethod":2000,"EncryptedEncryptionKey":"%s","DefaultRetention":%s%s},)"
        R"("V2":{"Description":"Two","DestinationType":1002,"LocalcopyPath":"%s",)"
        R"("EncryptionKeyEncryptionMethod":2000,"EncryptedEncryptionKey":"%s"}})"
        R"(%s})",
        kUser, vault, sealed_, retention, stats.empty() ? "" : ",\"Statistics\":{" + stats + "}", v2, sealed_,
        policy.empty() ? "" : "," + policy);
    if (srv_.Profile(kUser))
      srv_.SetProfile(kUser, json);
    else
      srv_.AddAccount(kUser, kPassword, json);
  }

  // A backup of a small folder as item-1 (one file changed each time); its snapshot ID.
  std::string Backup(int n) {
    const std::string src = base + "/src";
    fs::create_directories(src);
    tests::support::WriteFile(src + "/a.bin", tests::support::RandomBytes(20000, 7 + n));
    TorvikRun r = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    return tests::support::SnapshotID(r.out);
  }
  std::set<std::string> Snapshots() { return tests::support::FileNames(vault + "/snapshots"); }
  static std::vector<std::string> Messages(const BackupServer::Job& j) {
    std::vector<std::string> out;
    for (const auto& e : j.Entries) out.push_back(e.Message);
    return out;
  }

  BackupServer srv_;
  std::string sealed_;
};

class TorvikRetention : public RetentionVaultTest {
 protected:
  TorvikRun Cmd(const std::string& action, std::vector<std::string> extra = {}, const std::string& dest = "V1") {
    std::map<std::string, std::string> e = env;
    e.erase("QUARN_ENGINE1_PASSWORD");
    e.erase("QUARN_ENGINE1_REPOSITORY");
    e["QUARN_REGISTRY_FILE"] = base + "/registry.json";
    std::vector<std::string> args = {"cmd", "-Action=" + action, "-Destination=" + dest,
                                     "-Username=" + std::string(kUser), "-Server=" + srv_.URL(), "-PasswordOnStdin"};
    args.insert(args.end(), extra.begin(), extra.end());
    return tests::support::RunTorvik(args, e, std::string(kPassword) + "\n");
  }

  BackupServer::Job OnlyJob() {
    auto jobs = srv_.Jobs(kUser);
    EXPECT_EQ(jobs.size(), 1u);
    return jobs.empty() ? BackupServer::Job{} : jobs[0];
  }
  static std::string Status(const BackupServer::Job& j) {
    for (const auto& [k, v] : j.Completion)
      if (k == "SetStatus") return v;
    return "";
  }
  // An exclusive lock of this device held by a live process, as a running clean-up
  // of another job holds it. PID 1 runs another program: only the holder's answer on
  // the lock's socket keeps the lock alive.
  void HoldExclusiveLock() {
    const std::string now = lib::json::Time::Local(std::chrono::system_clock::now()).FormatRFC3339Nano().value();
    const std::string id = PlantLock(R"({"time":")" + now + R"(","exclusive":true,"hostname":"here","pid":1,"device":")" +
                                     env["QUARN_DEVICE_ID"] + R"("})");
    ASSERT_FALSE(id.empty());
    StartLockHolder(id);
  }
};

TEST_F(TorvikRetention, SnapshotListOfEmptyAndFilledVault) {
  TorvikRun r = Cmd("destination-snapshot-list");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{}\n");

  const std::string a = Backup(1), b = Backup(2);
  r = Cmd("destination-snapshot-list");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.out.back(), '\n');
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  libquarn::Engine1SnapshotList list;
  ASSERT_FALSE(lib::json::Unmarshal(r.out, list)) << r.out;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.at(a).SourceRef, "item-1");
  EXPECT_FALSE(list.at(b).Tree.empty());
  EXPECT_TRUE(lib::json::Time::ParseRFC3339(list.at(b).Time));
  // Listing takes no lock: it works beside a clean-up's exclusive lock.
  ASSERT_NO_FATAL_FAILURE(HoldExclusiveLock());
  r = Cmd("destination-snapshot-list");
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(TorvikRetention, SnapshotListFailures) {
  // A vault the profile lacks: no engine runs, so its own text is all there is.
  TorvikRun r = Cmd("destination-snapshot-list", {}, "NOPE");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Invalid Storage Vault selected."), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("snapshots: "), std::string::npos) << r.err;

  // A folder that holds no vault: the engine's own complaint, a line feed, then the
  // runner's failure.
  r = Cmd("destination-snapshot-list", {}, "V2");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  ExpectInOrder(r.err, {"There is no Storage Vault at this location", "\nsnapshots: exit status 1\n"});
}

TEST_F(TorvikRetention, SnapshotFiles) {
  const std::string a = Backup(1);
  TorvikRun r = Cmd("destination-snapshot-files", {"-Snapshot=" + a});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.front(), '[');
  EXPECT_TRUE(r.out.ends_with("]\n")) << r.out;
  EXPECT_NE(r.out.find("a.bin"), std::string::npos) << r.out;

  r = Cmd("destination-snapshot-files");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Invalid snapshot selected"), std::string::npos) << r.err;
  r = Cmd("destination-snapshot-files", {"-Snapshot=" + a}, "NOPE");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Invalid destination selected"), std::string::npos) << r.err;
  r = Cmd("destination-snapshot-files", {"-Snapshot=" + std::string(64, '0')});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Engine failure ("), std::string::npos) << r.err;
}

// Five snapshots under "the newest three": the two oldest go, the job is a Cleanup that
// completes 5000, and the engine's lines reach the job's log.
TEST_F(TorvikRetention, ExplicitPassRemovesWhatThePolicyDoesNotKeep) {
  std::vector<std::string> ids;
  for (int i = 0; i < 5; i++) ids.push_back(Backup(i));
  SetProfile(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":3}]})");
  TorvikRun r = Cmd("run-retention");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(j.Detail.Classification, libquarn::JobClassification::Cleanup);
  EXPECT_EQ(j.Detail.DestinationGUID, "V1");
  EXPECT_EQ(Status(j), "5000") << r.out;
  ExpectInOrder(r.out, {"Finding backup job(s) in Storage Vault...\n", "Filtering by retention policy...\n",
                        "Found 2 backup job(s) eligible for removal.\n", "Removing 2 old backup job(s)...\n",
                        "Removing job from ", "Removing job from ",
                        "Searching Storage Vault for excess data no longer referenced by any job...\n",
                        "Operation completed successfully.\n"});
  EXPECT_NE(r.out.find("(" + ids[0].substr(0, 8) + ")..."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(" + ids[1].substr(0, 8) + ")..."), std::string::npos) << r.out;
  EXPECT_EQ(Snapshots(), (std::set<std::string>{ids[2], ids[3], ids[4]}));
  auto msgs = Messages(j);
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.front(), "Finding backup job(s) in Storage Vault...");
  // The measurement reached the server with the completion.
  std::map<std::string, std::string> done(j.Completion.begin(), j.Completion.end());
  EXPECT_NE(done["SetDestSize"], "0");
  EXPECT_NE(done["SetVaultStats"].find("item-1"), std::string::npos) << done["SetVaultStats"];
}

// A policy from the server with a negative or impossible value is refused, naming it,
// and the pass removes nothing; once the value is right the pass runs as it would have.
TEST_F(TorvikRetention, ImpossiblePolicyValuesAreRefusedAndRemoveNothing) {
  std::vector<std::string> ids;
  for (int i = 0; i < 4; i++) ids.push_back(Backup(i));
  struct Case {
    const char* range;
    const char* reason;
  } cases[] = {
      {R"({"Type":900,"Jobs":-5})", "the range \"the most recent jobs\" has a negative number of jobs (-5)"},
      {R"({"Type":902,"Days":-1})", "the range \"jobs since a time\" has a negative number of days (-1)"},
      {R"({"Type":903,"Days":-3})", "the range \"the first job of each day\" has a negative number of days (-3)"},
      {R"({"Type":905,"Months":2,"MonthOffset":0})", "is taken on day 0 of the month, which is not 1 to 31"},
      {R"({"Type":906,"Weeks":2,"WeekOffset":-1})", "is taken on weekday -1, which is not 0 (Sunday) to 6"},
  };
  size_t jobs = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    SetProfile(std::string(R"({"Mode":802,"Ranges":[)") + c.range + "]}");
    TorvikRun r = Cmd("run-retention");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    auto all = srv_.Jobs(kUser);
    ASSERT_EQ(all.size(), ++jobs);
    EXPECT_EQ(Status(all.back()), "7002") << r.out;
    ExpectInOrder(r.out, {"Filtering by retention policy...\n",
                          "Protected Item <item-1>: The retention policy cannot be applied, and no backup job is "
                          "removed: ",
                          c.reason});
    EXPECT_EQ(r.out.find("Removing job from "), std::string::npos) << r.out;
    EXPECT_EQ(Snapshots(), std::set<std::string>(ids.begin(), ids.end()));
  }
  SetProfile(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":3}]})");
  TorvikRun r = Cmd("run-retention");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Status(srv_.Jobs(kUser).back()), "5000") << r.out;
  EXPECT_EQ(Snapshots(), (std::set<std::string>{ids[1], ids[2], ids[3]}));
}

TEST_F(TorvikRetention, ExplicitPassOnAnEmptyVaultStillCleansUp) {
  SetProfile(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":3}]})");
  TorvikRun r = Cmd("run-retention");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Status(OnlyJob()), "5000") << r.out;
  ExpectInOrder(r.out, {"Finding backup job(s) in Storage Vault...\n", "There are no backup jobs in this Storage Vault!\n",
                        "Filtering by retention policy...\n", "Found 0 backup job(s) eligible for removal.\n",
                        "Removing 0 old backup job(s)...\n", "Operation completed successfully.\n"});
}

// A keep-only-ranges policy that lost its ranges keeps everything and says so.
TEST_F(TorvikRetention, PolicyWithoutRangesKeepsEverythingWithAWarning) {
  std::vector<std::string> ids;
  for (int i = 0; i < 3; i++) ids.push_back(Backup(i));
  SetProfile(R"({"Mode":802,"Ranges":[]})");
  TorvikRun r = Cmd("run-retention");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Status(OnlyJob()), "7001") << r.out;
  ExpectInOrder(r.out, {"Protected Item <item-1>: ", "Found 0 backup job(s) eligible for removal.\n"});
  EXPECT_EQ(Snapshots().size(), 3u);
}

// An explicit pass asks the engine to fail on a locked vault: the job says the pass did
// not happen instead of completing as if it had.
TEST_F(TorvikRetention, ExplicitPassOnALockedVaultFails) {
  std::vector<std::string> ids;
  for (int i = 0; i < 4; i++) ids.push_back(Backup(i));
  SetProfile(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":3}]})");
  ASSERT_NO_FATAL_FAILURE(HoldExclusiveLock());
  TorvikRun r = Cmd("run-retention");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Status(OnlyJob()), "7002") << r.out;
  ExpectInOrder(r.out, {"Found 1 backup job(s) eligible for removal.\n",
                        "Cannot proceed - another task needs to finish using the Storage Vault first.\n"});
  EXPECT_EQ(Snapshots().size(), 4u);
}

TEST_F(TorvikRetention, PassFailures) {
  TorvikRun r = Cmd("run-retention", {}, "NOPE");
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Status(j), "7002");
  auto msgs = Messages(j);
  ASSERT_EQ(msgs.size(), 2u) << r.out;
  EXPECT_EQ(msgs[0], "Invalid Storage Vault selected.");
  EXPECT_EQ(r.out.find("Finding backup job(s)"), std::string::npos);
}

TEST_F(TorvikRetention, ListingFailureEndsThePass) {
  TorvikRun r = Cmd("run-retention", {}, "V2");
  ASSERT_EQ(r.code, 0) << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(Status(j), "7002");
  ExpectInOrder(r.out, {"Finding backup job(s) in Storage Vault...\n", "snapshots: "});
  EXPECT_EQ(r.out.find("Filtering by retention policy"), std::string::npos);
}

TEST_F(TorvikRetention, DeleteOneSnapshot) {
  const std::string a = Backup(1), b = Backup(2);
  TorvikRun r = Cmd("delete-snapshot", {"-Snapshot=" + a});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  BackupServer::Job j = OnlyJob();
  EXPECT_EQ(j.Detail.Classification, libquarn::JobClassification::Delete);
  EXPECT_EQ(Status(j), "5000") << r.out;
  ExpectInOrder(r.out, {"Removing 1 old backup job(s)...\n", "Removing job from ", "(" + a.substr(0, 8) + ")...\n"});
  EXPECT_EQ(Snapshots(), (std::set<std::string>{b}));
}

// The policy, the vault and the snapshot are checked before any engine runs: the
// vault's folders stay as they are.
TEST_F(TorvikRetention, DeleteRefusals) {
  const std::string a = Backup(1);
  struct Case {
    std::string policy, dest, snapshot, message;
  } cases[] = {
      {R"("Policy":{"PreventDeleteSingleSnapshots":true})", "V1", a, "Action prevented by policy."},
      {"", "NOPE", a, "Invalid Storage Vault selected."},
      {"", "V1", "", "Invalid snapshot selected"},
      {"", "V1", a.substr(0, 8), "Invalid snapshot selected"},
      {"", "V1", [&] {
         std::string upper = a;
         for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
         return upper;
       }(), "Invalid snapshot selected"},
      {"", "V1", a.substr(1) + "g", "Invalid snapshot selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetProfile(R"({"Mode":801})", c.policy);
    const auto before = tests::support::FileNames(vault);
    TorvikRun r = Cmd("delete-snapshot", c.snapshot.empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{"-Snapshot=" + c.snapshot},
                      c.dest);
    ASSERT_EQ(r.code, 0) << r.err;
    auto jobs = srv_.Jobs(kUser);
    ASSERT_FALSE(jobs.empty());
    const BackupServer::Job& j = jobs.back();
    EXPECT_EQ(Status(j), "7002");
    auto msgs = Messages(j);
    ASSERT_EQ(msgs.size(), 2u) << r.out;
    EXPECT_EQ(msgs[0], c.message);
    EXPECT_EQ(j.Entries[0].Severity, libquarn::Severity::Error);
    EXPECT_EQ(r.out.find("Removing"), std::string::npos) << r.out;
    EXPECT_EQ(tests::support::FileNames(vault), before);
  }
}

// A well-formed ID that names no snapshot of the vault removes nothing and fails the
// job, naming the ID.
TEST_F(TorvikRetention, DeleteOfAnUnknownSnapshotFails) {
  const std::string a = Backup(1);
  const std::string unknown(64, 'a');
  const auto before = tests::support::FileNames(vault);
  TorvikRun r = Cmd("delete-snapshot", {"-Snapshot=" + unknown});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Status(OnlyJob()), "7002") << r.out;
  EXPECT_NE(r.out.find("Snapshot " + unknown + " is not in this Storage Vault"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Removing job from"), std::string::npos) << r.out;
  EXPECT_EQ(tests::support::FileNames(vault), before);
}

// Another process holds the vault's exclusive lock: the removal fails, and says so,
// instead of succeeding with the snapshot still there.
TEST_F(TorvikRetention, DeleteOnALockedVaultFails) {
  const std::string a = Backup(1);
  ASSERT_NO_FATAL_FAILURE(HoldExclusiveLock());
  TorvikRun r = Cmd("delete-snapshot", {"-Snapshot=" + a});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(Status(OnlyJob()), "7002") << r.out;
  EXPECT_TRUE(Snapshots().contains(a));
  EXPECT_NE(r.out.find("Cannot proceed - another task needs to finish using the Storage Vault first."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Removing job from"), std::string::npos) << r.out;
}

// The pass after a backup defers while little is removable and the vault was measured
// lately.
class RetentionAfterBackup : public RetentionVaultTest {
 protected:
  void SetUp() override {
    RetentionVaultTest::SetUp();
    args_.Username = kUser;
    args_.Password = kPassword;
    args_.ServerURL = srv_.URL();
    args_.CurrentDeviceID = env["QUARN_DEVICE_ID"];
    args_.SelectedDestination = "V1";
    // The engine child is the program found in the working folder.
    cwd_ = fs::current_path();
    fs::current_path(tests::support::BuildDir() + "/torvik");
  }
  void TearDown() override {
    fs::current_path(cwd_);
    RetentionVaultTest::TearDown();
  }

  // V1 with that default policy, last measured `measuredAgo` seconds ago.
  void SetMeasured(const std::string& retention, int64_t measuredAgo) {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    SetProfile(retention, "", lib::fmt::Sprintf(R"("ClientProvidedContent":{"MeasureCompleted":%d})", now - measuredAgo));
    // Other tests of this process may have cached another account's profile.
    ASSERT_TRUE(quarnc::job::ProcessProfileCache().GetProfile_noCache(args_));
  }
  void Backups(int n) {
    for (int i = 0; i < n; i++) Backup(11 + i);
  }

  // One pass after a backup inside a job of its own; the job's log lines.
  // justWritten: the snapshots the backup before the pass wrote, as its job names them.
  std::vector<std::string> Pass(CommandCompletion& cc, const std::vector<std::string>& justWritten = {}) {
    auto id = quarnc::job::job_create(args_, libquarn::JobClassification::Backup, "item-1", "V1");
    EXPECT_TRUE(id);
    if (!id) return {};
    auto ctx = lib::context::Context::Background();
    {
      quarnc::job::JobInProgress jip(ctx, args_, *id);
      cc = quarnc::tasks::retention::TaskApplyRetention_Inner(ctx, args_, jip, args_.SelectedDestination, false,
                                                              justWritten);
      EXPECT_TRUE(jip.WaitClose().empty());
    }
    return Messages(*srv_.FindJob(*id));
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

  quarnc::config::CommandLineArguments args_;
  fs::path cwd_;
};

TEST_F(RetentionAfterBackup, EmptyVaultMeasuredYesterdayEndsWithoutCleanup) {
  SetMeasured(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":3}]})", kDay + 60);
  CommandCompletion cc;
  auto lines = Pass(cc);
  EXPECT_EQ(cc.Sev, libquarn::Severity::Info);
  EXPECT_EQ(lines, (std::vector<std::string>{"Finding backup job(s) in Storage Vault...",
                                             "There are no backup jobs in this Storage Vault!"}));
}

// Two removable and a measurement three days old: too little yet.
TEST_F(RetentionAfterBackup, FewRemovableDefer) {
  Backups(5);
  SetMeasured(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":3}]})", 3 * kDay);
  CommandCompletion cc;
  auto lines = Pass(cc);
  EXPECT_EQ(cc.Sev, libquarn::Severity::Info);
  EXPECT_EQ(lines, (std::vector<std::string>{"Finding backup job(s) in Storage Vault...",
                                             "Filtering by retention policy...",
                                             "Found 2 backup job(s) eligible for removal.",
                                             "Deferring job removal until there's more work to do."}));
  EXPECT_EQ(Snapshots().size(), 5u);
}

// Nothing removable, but the vault was last measured 15 days ago: the clean-up runs to
// prune and measure it.
TEST_F(RetentionAfterBackup, LongUnmeasuredVaultIsCleanedWithNothingToRemove) {
  Backups(2);
  SetMeasured(R"({"Mode":801})", 15 * kDay);
  CommandCompletion cc;
  auto lines = Pass(cc);
  EXPECT_EQ(cc.Sev, libquarn::Severity::Info);
  EXPECT_TRUE(Has(lines, "Found 0 backup job(s) eligible for removal.")) << testing::PrintToString(lines);
  EXPECT_FALSE(Has(lines, "Deferring"));
  EXPECT_TRUE(Has(lines, "Removing 0 old backup job(s)...")) << testing::PrintToString(lines);
  EXPECT_GT(cc.Stats.VaultStats.MeasureCompleted, 0);
  EXPECT_EQ(Snapshots().size(), 2u);
}

// Enough removable: the clean-up removes them (the newest always stays).
TEST_F(RetentionAfterBackup, EnoughRemovableAreRemoved) {
  Backups(5);
  SetMeasured(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":1}]})", 3 * kDay);
  CommandCompletion cc;
  auto lines = Pass(cc);
  EXPECT_EQ(cc.Sev, libquarn::Severity::Info) << testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "Found 4 backup job(s) eligible for removal."));
  EXPECT_TRUE(Has(lines, "Removing 4 old backup job(s)..."));
  EXPECT_EQ(Snapshots().size(), 1u);
}

// A store may list a file only a while after it was written. Right after a backup
// whose files the vault's listing leaves out, all of them, the pass removes the older
// snapshots that the policy does not keep, among them the one whose data the new
// snapshot shares: the job names the snapshot it wrote, the clean-up reads it by its
// name and prunes nothing it may use. Once the listing shows everything, it restores,
// and a prune after it keeps what it uses.
TEST_F(RetentionAfterBackup, TheSnapshotJustWrittenKeepsItsDataWhileTheListingLeavesItOut) {
  Backups(3);
  AgePacks();
  std::set<std::string> before;
  for (const auto& f : fs::recursive_directory_iterator(vault)) {
    if (f.is_regular_file()) before.insert(fs::relative(f.path(), vault).string());
  }
  // The first backup's file again: the new snapshot's data is in the first one's pack.
  const std::string newest = Backup(11);
  ASSERT_FALSE(newest.empty());
  std::string plan;
  for (const auto& f : fs::recursive_directory_iterator(vault)) {
    const std::string rel = fs::relative(f.path(), vault).string();
    if (f.is_regular_file() && !before.contains(rel) && !rel.starts_with("locks/")) plan += "list 0 drop " + rel + "\n";
  }
  ASSERT_NE(plan.find("snapshots/" + newest), std::string::npos) << plan;
  const std::string faults = base + "/faults";
  fs::create_directories(faults);
  tests::support::WriteFile(faults + "/plan", plan);
  SetMeasured(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":1}]})", 15 * kDay);
  ::setenv("QUARN_TEST_STORAGE_FAULTS", faults.c_str(), 1);
  CommandCompletion cc;
  auto lines = Pass(cc, {newest});
  ::unsetenv("QUARN_TEST_STORAGE_FAULTS");
  EXPECT_EQ(cc.Sev, libquarn::Severity::Info) << testing::PrintToString(lines);
  // The listing showed three, the newest of them stays.
  EXPECT_TRUE(Has(lines, "Found 2 backup job(s) eligible for removal.")) << testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "Snapshot " + newest.substr(0, 8) + " is not listed yet: it was read by its name."))
      << testing::PrintToString(lines);
  EXPECT_EQ(Snapshots().size(), 2u);
  ASSERT_TRUE(Snapshots().contains(newest));

  const auto restoresWhole = [&] {
    const std::string dst = base + "/restored-" + std::to_string(Snapshots().size());
    TorvikRun r = Engine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", newest});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    bool found = false;
    for (const auto& f : fs::recursive_directory_iterator(dst)) {
      if (f.path().filename() != "a.bin") continue;
      found = true;
      EXPECT_EQ(tests::support::ReadWhole(f.path()), tests::support::RandomBytes(20000, 18));
    }
    EXPECT_TRUE(found) << r.out;
  };
  restoresWhole();
  // The listing shows everything now: a prune an hour on keeps what the new snapshot
  // uses, and deleting the other one left changes nothing for it.
  AgePacks();
  std::string other;
  for (const std::string& id : Snapshots()) {
    if (id != newest) other = id;
  }
  TorvikRun r = Engine({"cleanup"}, R"({"ReallyDelete":true,"ErrorIfLocked":true,"DeleteSnapshots":[")" + other + R"("]})");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Snapshots(), std::set<std::string>{newest});
  restoresWhole();
  r = Engine({"deepverify"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
}

// Whole backup jobs ("run-backup") of a folder, with the retention pass after each,
// and the jobs a user starts after them, on a store whose listing leaves out every file
// written less than an hour ago (as eventually consistent stores list new objects only
// a while after they were written). The snapshot a job just wrote is known to the
// clean-ups by its name only: to its own retention step, and to every clean-up a job
// of this account starts within the hour, which must not free the data it shares with
// the snapshots they delete.
class RunBackupRoad : public RetentionVaultTest {
 protected:
  void SetUp() override {
    RetentionVaultTest::SetUp();
    src_ = base + "/src";
    fs::create_directories(src_);
    // The jobs' own record of what they wrote lives in this test's folder.
    env["XDG_STATE_HOME"] = base + "/state";
    ASSERT_NO_FATAL_FAILURE(Profile(R"({"Mode":801})"));
  }

  // The account's profile: item I1 backing up src to V1 by rule R1, V1 with that
  // default policy, initialised, verified and last measured 15 days ago (so that the
  // pass after a backup never defers).
  // moreProps: further engine properties of the item (",\"KEY\":\"VALUE\"").
  void Profile(const std::string& retention, const std::string& moreProps = "") {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string json = lib::fmt::Sprintf(
        R"({"Username":"%s","Sources":{"I1":{"Description":"Files","Engine":"engine1/file",)"
        R"("EngineProps":{"INCLUDE-1":"%s"%s}}},)"
        R"("Destinations":{"V1":{"Description":"One","DestinationType":1002,"LocalcopyPath":"%s",)"
        R"("EncryptionKeyEncryptionMethod":2000,"EncryptedEncryptionKey":"%s","DefaultRetention":%s,)"
        R"("RepoInitTimestamp":%d,"Statistics":{"LastSuccessfulDeepVerify_GUID":"verified",)"
        R"("LastSuccessfulDeepVerify_EndTime":%d,"ClientProvidedContent":{"MeasureCompleted":%d}}}},)"
        R"("BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}})",
        kUser, src_, moreProps, vault, sealed_, retention, now - 30 * kDay, now - 15 * kDay, now - 15 * kDay);
    srv_.SetProfile(kUser, json);
  }

  // A job of the account as the dispatcher or the GUI starts it; with lagging, the
  // vault's listings leave out every file younger than an hour.
  // input: the lines after the password on standard input.
  TorvikRun Job(const std::vector<std::string>& action, bool lagging, const std::string& input = "") {
    std::map<std::string, std::string> e = env;
    e.erase("QUARN_ENGINE1_PASSWORD");
    e.erase("QUARN_ENGINE1_REPOSITORY");
    e["QUARN_REGISTRY_FILE"] = base + "/registry.json";
    if (lagging) {
      const std::string faults = base + "/faults";
      fs::create_directories(faults);
      tests::support::WriteFile(faults + "/plan", "list 0 younger 3600\n");
      e["QUARN_TEST_STORAGE_FAULTS"] = faults;
    }
    std::vector<std::string> args = {"cmd", "-Username=" + std::string(kUser), "-Server=" + srv_.URL(),
                                     "-PasswordOnStdin"};
    args.insert(args.end(), action.begin(), action.end());
    return tests::support::RunTorvik(args, e, std::string(kPassword) + "\n" + input);
  }

  // The newest job's record: its status and its log, and the snapshot it names.
  struct Record {
    std::string status, snapshot, log;
  };
  Record LastJob() {
    auto jobs = srv_.Jobs(kUser);
    Record r;
    if (jobs.empty()) return r;
    for (const auto& [k, v] : jobs.back().Completion) {
      if (k == "SetStatus") r.status = v;
      if (k == "SnapshotID") r.snapshot = v;
    }
    for (const std::string& m : Messages(jobs.back())) r.log += m + "\n";
    return r;
  }

  // A backup job of src as it is now; the snapshot it wrote, which must restore it.
  std::string BackupJob(bool lagging) {
    TorvikRun r = Job({"-Action=run-backup", "-BackupRule=R1"}, lagging);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const Record job = LastJob();
    EXPECT_EQ(job.status, "5000") << job.log;
    EXPECT_EQ(job.snapshot.size(), 64u) << job.log;
    expected_[job.snapshot] = Tree();
    return job.snapshot;
  }
  std::map<std::string, std::string> Tree() const {
    std::map<std::string, std::string> out;
    for (const auto& f : fs::recursive_directory_iterator(src_)) {
      if (f.is_regular_file()) out[fs::relative(f.path(), src_).string()] = tests::support::ReadWhole(f.path());
    }
    return out;
  }

  // Every snapshot of the vault restores what its job backed up, and no other remains.
  void ExpectEverySnapshotRestores() {
    std::set<std::string> left;
    for (const auto& [id, tree] : expected_) left.insert(id);
    ASSERT_EQ(Snapshots(), left);
    for (const auto& [id, tree] : expected_) {
      SCOPED_TRACE("snapshot " + id.substr(0, 8));
      const std::string dst = base + "/restored-" + std::to_string(restores_++);
      TorvikRun r = Engine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", id});
      ASSERT_EQ(r.code, 0) << r.out << r.err;
      // The restore lays the folder out under its last name.
      std::map<std::string, std::string> got;
      for (const auto& f : fs::recursive_directory_iterator(dst)) {
        if (!f.is_regular_file()) continue;
        const std::string rel = fs::relative(f.path(), dst).string();
        got[rel.substr(rel.rfind("src/") + 4)] = tests::support::ReadWhole(f.path());
      }
      EXPECT_EQ(got.size(), tree.size());
      for (const auto& [path, data] : tree) EXPECT_TRUE(got[path] == data) << path;
    }
  }

  // Once the listing shows everything: every snapshot restores, a deep verification
  // finds nothing, the next backup job, and an hour on a prune keeps what every
  // snapshot uses and leaves sound files.
  void ExpectTheRoadOn() {
    ASSERT_NO_FATAL_FAILURE(ExpectEverySnapshotRestores());
    ASSERT_NO_FATAL_FAILURE(ExpectASilentDeepVerify());
    tests::support::WriteFile(src_ + "/z.bin", tests::support::RandomBytes(20000, 63));
    ASSERT_NO_FATAL_FAILURE(Profile(R"({"Mode":801})"));
    BackupJob(false);
    AgeFiles();
    TorvikRun r = Engine({"cleanup"}, R"({"ReallyDelete":true,"ErrorIfLocked":true})");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_NO_FATAL_FAILURE(ExpectEverySnapshotRestores());
    ASSERT_NO_FATAL_FAILURE(tests::support::ExpectSoundVaultFiles(vault, Options()));
  }

  std::string src_;
  std::map<std::string, std::map<std::string, std::string>> expected_;
  int restores_ = 0;
};

// Two backups, each adding data of its own; a third, whose listing shows nothing it
// wrote, holds the data of both. Its retention step ("the newest one") deletes the
// first; the user then deletes the second within the hour. The third keeps all it uses.
TEST_F(RunBackupRoad, SnapshotsOfTheLastHourKeepTheirDataThroughEveryCleanupJob) {
  const std::string x = tests::support::RandomBytes(20000, 61), y = tests::support::RandomBytes(20000, 62);
  tests::support::WriteFile(src_ + "/x.bin", x);
  const std::string first = BackupJob(false);
  tests::support::WriteFile(src_ + "/x.bin", y);
  const std::string second = BackupJob(false);
  ASSERT_NO_FATAL_FAILURE(ExpectEverySnapshotRestores());
  AgeFiles();

  // x.bin's data is only in the first backup's pack, y.bin's only in the second's.
  tests::support::WriteFile(src_ + "/x.bin", x);
  tests::support::WriteFile(src_ + "/y.bin", y);
  ASSERT_NO_FATAL_FAILURE(Profile(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":1}]})"));
  const std::string third = BackupJob(true);
  Record job = LastJob();
  // The listing showed two snapshots: the newest of them stays.
  EXPECT_NE(job.log.find("Found 1 backup job(s) eligible for removal."), std::string::npos) << job.log;
  EXPECT_NE(job.log.find("Snapshot " + third.substr(0, 8) + " is not listed yet: it was read by its name."),
            std::string::npos)
      << job.log;
  expected_.erase(first);
  EXPECT_EQ(Snapshots(), (std::set<std::string>{second, third}));

  // The user deletes the second backup, the listing still without the third.
  TorvikRun r = Job({"-Action=delete-snapshot", "-Destination=V1", "-Snapshot=" + second}, true);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  job = LastJob();
  EXPECT_EQ(job.status, "5000") << job.log;
  EXPECT_NE(job.log.find("Snapshot " + third.substr(0, 8) + " is not listed yet: it was read by its name."),
            std::string::npos)
      << job.log;
  expected_.erase(second);

  // The listing shows everything now.
  ASSERT_NO_FATAL_FAILURE(ExpectTheRoadOn());
}

// The snapshot text with its time replaced.
std::string Redated(std::string text, const std::string& time) {
  const std::string key = "\"time\":\"";
  const size_t at = text.find(key);
  EXPECT_NE(at, std::string::npos) << text;
  if (at == std::string::npos) return text;
  const size_t from = at + key.size();
  return text.replace(from, text.find('"', from) - from, time);
}

// One backup taken while the computer's clock ran two years ahead, and one snapshot
// dated in the year 9999 written by someone with the vault's key, beside real backups.
// Under "the most recent job" the next backup job keeps its own snapshot, removes only
// the real ones it replaces and names the two it passed over; its parent is a real
// snapshot. Both stay restorable by ID and deletable by ID, and the road goes on.
TEST_F(RunBackupRoad, SnapshotsDatedAheadNeverCrowdOutTheRealOnes) {
  tests::support::WriteFile(src_ + "/x.bin", tests::support::RandomBytes(20000, 71));
  const std::string first = BackupJob(false);
  tests::support::WriteFile(src_ + "/x.bin", tests::support::RandomBytes(20000, 72));
  const std::string second = BackupJob(false);
  const std::string ahead = PlantSnapshot(Redated(SnapshotText(second), lib::json::Time::FromUnix(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() +
      730 * kDay).FormatRFC3339Nano().value()));
  const std::string far = PlantSnapshot(Redated(SnapshotText(first), "9999-12-31T23:59:59Z"));
  ASSERT_EQ(ahead.size(), 64u);
  ASSERT_EQ(far.size(), 64u);
  expected_[ahead] = expected_.at(second);
  expected_[far] = expected_.at(first);

  ASSERT_NO_FATAL_FAILURE(Profile(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":1}]})"));
  tests::support::WriteFile(src_ + "/y.bin", tests::support::RandomBytes(20000, 73));
  TorvikRun r = Job({"-Action=run-backup", "-BackupRule=R1"}, false);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  Record job = LastJob();
  // A success with a warning: the backup and its clean-up went on.
  EXPECT_EQ(job.status, "7001") << job.log;
  ASSERT_EQ(job.snapshot.size(), 64u) << job.log;
  const std::string third = job.snapshot;
  expected_[third] = Tree();
  // Its parent was the newest real snapshot.
  EXPECT_NE(job.log.find("Deduplicating based on previous backup job (" + second.substr(0, 8) + ")"),
            std::string::npos)
      << job.log;
  EXPECT_NE(job.log.find("Snapshot " + ahead.substr(0, 8) + " is dated "), std::string::npos) << job.log;
  EXPECT_NE(job.log.find("Snapshot " + far.substr(0, 8) + " is dated "), std::string::npos) << job.log;
  EXPECT_NE(job.log.find("snapshot " + ahead + " is dated "), std::string::npos) << job.log;
  EXPECT_NE(job.log.find("snapshot " + far + " is dated 9999-12-31T23:59:59Z, later than this computer's clock"),
            std::string::npos)
      << job.log;
  EXPECT_NE(job.log.find("Found 2 backup job(s) eligible for removal."), std::string::npos) << job.log;
  expected_.erase(first);
  expected_.erase(second);
  EXPECT_EQ(Snapshots(), (std::set<std::string>{third, ahead, far}));

  // A restore that names no snapshot gives back the newest real one.
  const std::string latest = base + "/latest";
  r = Job({"-Action=restore", "-Source=I1", "-Destination=V1", "-RestoreType=0", "-RestoreDestPath=" + latest}, false,
          "src\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  job = LastJob();
  EXPECT_NE(job.log.find("Snapshot " + ahead + " is dated later than this computer's clock"), std::string::npos)
      << job.log;
  size_t files = 0;
  for (const auto& f : fs::recursive_directory_iterator(latest)) {
    if (!f.is_regular_file()) continue;
    files++;
    const std::string rel = fs::relative(f.path(), latest).string();
    EXPECT_EQ(tests::support::ReadWhole(f.path()), expected_.at(third).at(rel.substr(rel.rfind("src/") + 4))) << rel;
  }
  EXPECT_EQ(files, expected_.at(third).size());

  // Each restores by its ID, and each goes when the user deletes it.
  ASSERT_NO_FATAL_FAILURE(ExpectEverySnapshotRestores());
  for (const std::string& id : {ahead, far}) {
    r = Job({"-Action=delete-snapshot", "-Destination=V1", "-Snapshot=" + id}, false);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(LastJob().status, "5000") << LastJob().log;
    expected_.erase(id);
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheRoadOn());
}

// Snapshot files sealed with the vault's key whose records do not decode: a time past
// year 9999 or no time at all, a negative uid, a tree that is no ID, a negative file
// count. Each is passed over, named, by the listing and the next backup job (whose
// parent is the newest real snapshot, and whose retention step goes on); each goes when
// the user deletes it by its ID, and the road goes on.
TEST_F(RunBackupRoad, SnapshotFilesThatDoNotDecodeArePassedOverAndDeletable) {
  tests::support::WriteFile(src_ + "/x.bin", tests::support::RandomBytes(20000, 81));
  const std::string first = BackupJob(false);
  tests::support::WriteFile(src_ + "/x.bin", tests::support::RandomBytes(20000, 82));
  const std::string second = BackupJob(false);
  const std::string text = SnapshotText(second);
  ASSERT_NE(text.find("\"tree\":\""), std::string::npos) << text;
  const std::string noUID = std::regex_replace(text, std::regex(R"("uid":[0-9]+,)"), "");
  const std::vector<std::string> bad = {
      Redated(text, "10000-01-01T00:00:00Z"),
      Redated(text, "yesterday"),
      "{\"uid\":-1," + noUID.substr(1),
      std::regex_replace(text, std::regex(R"("tree":"[0-9a-f]+")"), R"("tree":"not-an-id")"),
      std::regex_replace(text, std::regex(R"("Files":[0-9]+)"), R"("Files":-1)"),
  };
  std::vector<std::string> planted;
  for (const std::string& t : bad) {
    ASSERT_NE(t, text);
    planted.push_back(PlantSnapshot(t));
    ASSERT_EQ(planted.back().size(), 64u) << t;
  }

  // The listing shows the real snapshots and names each it passed over.
  TorvikRun r = Job({"-Action=destination-snapshot-list", "-Destination=V1"}, false);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  libquarn::Engine1SnapshotList list;
  ASSERT_FALSE(lib::json::Unmarshal(r.out, list)) << r.out;
  EXPECT_EQ(list.size(), 2u) << r.out;
  EXPECT_TRUE(list.contains(first) && list.contains(second)) << r.out;
  for (const std::string& id : planted)
    EXPECT_NE(r.err.find("Snapshot " + id + " cannot be read and is not listed: its record does not decode"),
              std::string::npos)
        << r.err;

  ASSERT_NO_FATAL_FAILURE(Profile(R"({"Mode":802,"Ranges":[{"Type":900,"Jobs":1}]})"));
  tests::support::WriteFile(src_ + "/y.bin", tests::support::RandomBytes(20000, 83));
  r = Job({"-Action=run-backup", "-BackupRule=R1"}, false);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  Record job = LastJob();
  EXPECT_EQ(job.status, "7001") << job.log;
  ASSERT_EQ(job.snapshot.size(), 64u) << job.log;
  expected_[job.snapshot] = Tree();
  EXPECT_NE(job.log.find("Deduplicating based on previous backup job (" + second.substr(0, 8) + ")"),
            std::string::npos)
      << job.log;
  for (const std::string& id : planted)
    EXPECT_NE(job.log.find("Snapshot " + id.substr(0, 8) + " cannot be read and was passed over: "), std::string::npos)
        << job.log;
  EXPECT_NE(job.log.find("Found 2 backup job(s) eligible for removal."), std::string::npos) << job.log;
  expected_.erase(first);
  expected_.erase(second);
  std::set<std::string> left(planted.begin(), planted.end());
  left.insert(job.snapshot);
  EXPECT_EQ(Snapshots(), left);

  for (size_t i = 0; i < planted.size(); i++) {
    const std::string& id = planted[i];
    r = Job({"-Action=delete-snapshot", "-Destination=V1", "-Snapshot=" + id}, false);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    job = LastJob();
    // A warning while others that do not decode remain, each named.
    EXPECT_EQ(job.status, i + 1 < planted.size() ? "7001" : "5000") << job.log;
    if (i + 1 < planted.size())
      EXPECT_NE(job.log.find("Snapshot " + planted.back().substr(0, 8) + " cannot be read: its record does not decode"),
                std::string::npos)
          << job.log;
    EXPECT_NE(job.log.find("Removing unreadable job (" + id.substr(0, 8) + ")..."), std::string::npos) << job.log;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheRoadOn());
}

// A backup job that ends with a warning (a folder of its item is gone) still wrote its
// snapshot: the clean-ups of the next hour know of it as of one that ended well. The
// user deletes the older backup whose data it shares while the listing shows nothing
// the job wrote, and the snapshot keeps all it uses.
TEST_F(RunBackupRoad, ASnapshotOfAJobThatEndedWithAWarningKeepsItsDataThroughTheHour) {
  tests::support::WriteFile(src_ + "/x.bin", tests::support::RandomBytes(20000, 66));
  const std::string first = BackupJob(false);
  AgeFiles();

  tests::support::WriteFile(src_ + "/y.bin", tests::support::RandomBytes(20000, 67));
  ASSERT_NO_FATAL_FAILURE(Profile(R"({"Mode":801})", R"(,"INCLUDE-2":")" + base + R"(/gone")"));
  TorvikRun r = Job({"-Action=run-backup", "-BackupRule=R1"}, true);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  Record job = LastJob();
  EXPECT_EQ(job.status, "7001") << job.log;
  const std::string warned = job.snapshot;
  ASSERT_EQ(warned.size(), 64u) << job.log;
  expected_[warned] = Tree();

  r = Job({"-Action=delete-snapshot", "-Destination=V1", "-Snapshot=" + first}, true);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  job = LastJob();
  EXPECT_EQ(job.status, "5000") << job.log;
  EXPECT_NE(job.log.find("Snapshot " + warned.substr(0, 8) + " is not listed yet: it was read by its name."),
            std::string::npos)
      << job.log;
  expected_.erase(first);
  EXPECT_EQ(Snapshots(), std::set<std::string>{warned});

  ASSERT_NO_FATAL_FAILURE(ExpectTheRoadOn());
}

// A removal of a file from an older snapshot right after a backup that keeps that file:
// the removal's prune, with a listing that shows neither the backup's snapshot nor its
// index, keeps the old pack that backup shares with the snapshot replaced.
TEST_F(RunBackupRoad, ARemovalJobKeepsTheDataOfTheSnapshotsOfTheLastHour) {
  tests::support::WriteFile(src_ + "/k.txt", "kept\n");
  BackupJob(false);
  // x.bin's data is only in this backup's pack.
  tests::support::WriteFile(src_ + "/x.bin", tests::support::RandomBytes(20000, 64));
  const std::string changed = BackupJob(false);
  AgeFiles();
  tests::support::WriteFile(src_ + "/y.bin", tests::support::RandomBytes(20000, 65));
  BackupJob(true);

  TorvikRun r = Job({"-Action=remove", "-Destination=V1", "-Snapshotid=" + changed}, true, "src/x.bin\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const Record job = LastJob();
  EXPECT_EQ(job.status, "5000") << job.log;
  ASSERT_EQ(job.snapshot.size(), 64u) << job.log;
  auto tree = expected_.at(changed);
  tree.erase("x.bin");
  expected_.erase(changed);
  expected_[job.snapshot] = tree;

  ASSERT_NO_FATAL_FAILURE(ExpectTheRoadOn());
}

}  // namespace
