// Processes killed at awkward moments, as a computer that loses processes sees it: the
// real dispatcher ("torvik cmd -Action=dispatch") with the real torvik as its job
// children and their engines, on a local-folder vault, against the test backup server;
// each job child killed with SIGKILL at an event of its run (its job named, its engine
// started, its engine frozen mid-work). Afterwards no job stays running on the server,
// no process of a killed job is left, the vault verifies and the next job succeeds.
// Also what such a root job may touch: a restore into a folder an account points away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/localsocket/localsocket.h"
#include "lib/sync/scope_guard.h"
#include "tests/support/backup_server.h"
#include "tests/support/dispatcher_stream.h"
#include "tests/support/engine_vault.h"
#include "tests/support/eventually.h"
#include "tests/support/local_account.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/proc_tree.h"
#include "tests/support/profile_vault.h"
#include "tests/support/program_child.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tests::support::BackupServer;
using tests::support::DispatcherStream;
using tests::support::ProgramChild;
using V = std::vector<std::string>;

constexpr const char* kUser = "lifetime01";
constexpr const char* kPassword = "pw-lifetime-1";
constexpr const char* kKilledLine = "The job's process ended unexpectedly (signal 9).";

std::string Torvik() { return tests::support::BuildDir() + "/torvik/torvik"; }

// The lines of a job reference: JOBSTART's and the ones that follow it.
std::string RefOf(const std::string& jobstart) { return jobstart.size() >= 54 ? jobstart.substr(18, 36) : ""; }

// An installation folder: the program and its vendor folder, as the children find them.
void Install(const std::string& dir) {
  fs::create_directories(dir);
  fs::create_symlink(Torvik(), dir + "/torvik");
  fs::create_directory_symlink(tests::support::BuildDir() + "/torvik/vendor", dir + "/vendor");
}

class JobLifetime : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    stream_.SetScript({DispatcherStream::Step::HoldOpen()});
    stream_.MountOn(srv_);
    ASSERT_FALSE(srv_.Start());
    Install(install_);
    // Enough data that an engine is still at work a moment after it started.
    for (int i = 0; i < 40; i++) {
      std::string bytes(256 * 1024, '\0');
      uint32_t x = 2654435761u * (i + 1);
      for (auto& c : bytes) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
      fs::create_directories(base_ + "/data/sub" + std::to_string(i % 4));
      std::ofstream(base_ + "/data/sub" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".bin",
                    std::ios::binary) << bytes;
    }
    srv_.AddAccount(kUser, kPassword,
                    lib::fmt::Sprintf(R"({"Username":"%s","Sources":{)"
                                      R"("S1":{"Description":"Data","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"%s"}}},)"
                                      R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"}},)"
                                      R"("BackupRules":{"R1":{"Source":"S1","Destination":"V1"}}})",
                                      kUser, base_ + "/data", vault_));
  }
  void TearDown() override {
    dispatcher_.reset();
    for (pid_t p : leftovers_) {
      if (tests::support::Runs(p)) ::kill(p, SIGKILL);
    }
    PipeDirTest::TearDown();
  }
  std::map<std::string, std::string> Env() const {
    return {{"QUARN_REGISTRY_FILE", base_ + "/registry.json"},
            {"QUARN_EVENTLOG_FILE", base_ + "/events.jsonl"},
            {"QUARN_PIPE_DIR", dir_},
            {"XDG_STATE_HOME", base_ + "/state"}};
  }
  // Waits for the new dispatcher's own session: a later dispatcher's would otherwise be
  // taken for the earlier one's, which has long received its messages.
  void StartDispatcher() {
    const size_t session = stream_.Sessions().size();
    dispatcher_ = std::make_unique<ProgramChild>(
        Torvik(), V{"cmd", "-Action=dispatch", "-Username=" + std::string(kUser), "-Server=" + srv_.URL(), "-PasswordOnStdin"},
        Env(), kPassword, install_);
    ASSERT_TRUE(stream_.WaitReceived(session, 4, tests::support::kWaitLimit)) << dispatcher_->Err();
  }
  std::string WaitLine(const std::string& prefix) {
    return dispatcher_->WaitLine([&](const std::string& l) { return l.starts_with(prefix); }, 120s);
  }
  // Pushes the command: the reference of the job it started.
  std::string Push(const std::string& message) {
    const size_t before = Starts();
    EXPECT_TRUE(stream_.Push(message)) << message;
    EXPECT_TRUE(tests::support::Eventually([&] { return Starts() > before; })) << message;
    V starts;
    for (const auto& l : dispatcher_->Lines()) {
      if (l.starts_with("DCONTROL JOBSTART ")) starts.push_back(l);
    }
    return starts.size() > before ? RefOf(starts[before]) : "";
  }
  size_t Starts() {
    auto lines = dispatcher_->Lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.starts_with("DCONTROL JOBSTART ");
    }));
  }
  // The server job that the child of ref announced; empty when it announced none.
  std::string JobOf(const std::string& ref) {
    const std::string prefix = "DCONTROL JOBMSG " + ref + " CONTROL JOBREF ";
    for (const auto& l : dispatcher_->Lines()) {
      if (l.starts_with(prefix)) return l.substr(prefix.size());
    }
    return "";
  }
  // Runs a command's job to its end: its server record.
  BackupServer::Job RunToEnd(const std::string& message) {
    const std::string ref = Push(message);
    EXPECT_EQ(WaitLine("DCONTROL JOBEND " + ref), "DCONTROL JOBEND " + ref + " 0") << message;
    auto j = srv_.FindJob(JobOf(ref));
    EXPECT_TRUE(j) << message;
    return j.value_or(BackupServer::Job{});
  }
  std::string Backup() {
    auto j = RunToEnd("RUN BACKUP R1");
    EXPECT_EQ(j.Detail.Status, libquarn::JobStatus::Success);
    return j.Detail.SnapshotID;
  }
  std::string RestoreMessage(const std::string& snapshot, const std::string& dst, bool overwrite = false) {
    return lib::fmt::Sprintf(
        R"(RESTORE {"n":"%s","s":"S1","d":"V1","Options":{"Type":0,"DestPath":"%s","OverwriteExistingFiles":%s}})",
        snapshot, dst, overwrite ? "true" : "false");
  }

  enum class At { JobNamed, EngineFrozen, EngineAtWork };
  // Pushes the command, kills its job process at the event, and checks what the issue
  // asks: JOBEND 1, every process of the job gone, the record completed as failed with
  // the one line that says why.
  void KillRound(const std::string& message, const std::string& action, At at) {
    SCOPED_TRACE(message);
    const std::string ref = Push(message);
    const pid_t job = tests::support::WaitChild(dispatcher_->Pid(), {"-Action", action});
    ASSERT_GT(job, 0);
    leftovers_.push_back(job);
    if (at == At::JobNamed) {
      ASSERT_FALSE(WaitLine("DCONTROL JOBMSG " + ref + " CONTROL JOBREF ").empty());
    } else {
      // Its first engine, once it runs as one: a child just forked that has not yet
      // made itself end with its parent, stopped there, would outlive the job and hold
      // its output open.
      const pid_t engine = tests::support::WaitStartedChild(job);
      ASSERT_GT(engine, 0) << "the job ended before it started an engine";
      if (at == At::EngineFrozen) ::kill(engine, SIGSTOP);
    }
    const auto tree = tests::support::ProcessTree(job);
    leftovers_.insert(leftovers_.end(), tree.begin(), tree.end());
    ::kill(job, SIGKILL);
    EXPECT_EQ(WaitLine("DCONTROL JOBEND " + ref), "DCONTROL JOBEND " + ref + " 1");
    // Nothing of the job runs on: no engine at work on the vault with nobody to report it.
    EXPECT_TRUE(tests::support::WaitGone(tree)) << testing::PrintToString(tree) << testing::PrintToString(JobLines(ref));
    for (pid_t p : tree) {
      if (p != job) {
        EXPECT_TRUE(tests::support::ChildrenOf(p).empty()) << p;
      }
    }
    const std::string id = JobOf(ref);
    ASSERT_FALSE(id.empty()) << testing::PrintToString(JobLines(ref));
    // The dispatcher completes it after the job's end.
    EXPECT_TRUE(tests::support::Eventually([&] { return srv_.FindJob(id) && srv_.FindJob(id)->Detail.EndTime != 0; }))
        << testing::PrintToString(JobLines(ref));
    auto j = srv_.FindJob(id);
    ASSERT_TRUE(j);
    // An engine at work may just have let its job finish before the kill came; then
    // the job's own completion stands.
    if (at == At::EngineAtWork && j->Detail.Status == libquarn::JobStatus::Success) return;
    EXPECT_EQ(j->Detail.Status, libquarn::JobStatus::Error) << testing::PrintToString(JobLines(ref));
    ASSERT_FALSE(j->Entries.empty());
    EXPECT_EQ(j->Entries.back().Message, kKilledLine);
    EXPECT_EQ(j->Entries.back().Severity, libquarn::Severity::Error);
    EXPECT_EQ(std::count_if(j->Entries.begin(), j->Entries.end(),
                            [](const libquarn::JobEntry& e) { return e.Message == kKilledLine; }),
              1);
  }
  V JobLines(const std::string& ref) {
    V out;
    for (const auto& l : dispatcher_->Lines()) {
      if (l.find(ref) != std::string::npos) out.push_back(l);
    }
    return out;
  }
  void ExpectNothingRunning() {
    for (const auto& j : srv_.Jobs(kUser)) {
      EXPECT_NE(j.Detail.Status, libquarn::JobStatus::Running)
          << j.Detail.GUID << ": " << (j.Entries.empty() ? "" : j.Entries.back().Message);
      EXPECT_NE(j.Detail.EndTime, 0) << j.Detail.GUID;
    }
  }

  tests::support::TempDir tmp_{"job-lifetime"};
  std::string base_ = tmp_.Path();
  std::string install_ = base_ + "/install";
  std::string vault_ = base_ + "/vault";
  BackupServer srv_;
  DispatcherStream stream_;
  std::unique_ptr<ProgramChild> dispatcher_;
  std::vector<pid_t> leftovers_;
};

TEST_F(JobLifetime, KilledRestoreAndSnapshotDeletionJobsEndOnTheServerAndLeaveNothingRunning) {
  StartDispatcher();
  V snapshots;
  for (int i = 0; i < 4; i++) {
    snapshots.push_back(Backup());
    ASSERT_FALSE(snapshots.back().empty());
  }
  const At points[] = {At::JobNamed, At::EngineFrozen, At::EngineAtWork};
  int round = 0;
  for (int pass = 0; pass < 2; pass++) {
    for (At at : points) {
      const std::string dst = base_ + "/restored" + std::to_string(round++);
      KillRound(RestoreMessage(snapshots.back(), dst), "restore", at);
    }
  }
  for (size_t i = 0; i < std::size(points); i++) {
    KillRound(lib::fmt::Sprintf(R"(DELETE_SNAPSHOT {"d":"V1","s":"%s"})", snapshots[i]), "delete-snapshot", points[i]);
  }
  ExpectNothingRunning();

  // The vault stays as after any killed engine: it verifies, and the next jobs succeed.
  auto env = tests::support::ProfileVaultEnv(srv_, kUser, kPassword, "V1", vault_);
  env["QUARN_PIPE_DIR"] = dir_;
  // As this computer's next job: a lock that a killed engine left is one of this
  // device's, whose process is gone; another device would have to wait for its age.
  const auto jobs = srv_.Jobs(kUser);
  ASSERT_FALSE(jobs.empty());
  env["QUARN_DEVICE_ID"] = jobs.back().Detail.DeviceID;
  auto verified = tests::support::RunEngine({"deepverify"}, env);
  EXPECT_EQ(verified.code, 0) << verified.out << verified.err;
  EXPECT_FALSE(Backup().empty());
  const std::string dst = base_ + "/restored-last";
  auto restored = RunToEnd(RestoreMessage(snapshots.back(), dst));
  EXPECT_EQ(restored.Detail.Status, libquarn::JobStatus::Success);
  EXPECT_EQ(tests::support::FileNames(dst).size(), 40u);
  ExpectNothingRunning();
}

// A child that ends between the server's making of its job and the line that names it
// (here: the reply to the creation is lost, and the child is killed while it waits to
// look for the job it may have made) leaves a record that only its cancel key,
// registered with the job, ties to it.
TEST_F(JobLifetime, AJobItsProcessNeverNamedIsFoundByItsCancelKey) {
  StartDispatcher();
  srv_.Script("api/v1/job/create", tests::support::Fault::CutAt(0));
  srv_.Script("api/v1/user/get-jobs", tests::support::Fault::Dropped());
  const std::string ref = Push(RestoreMessage("0123456789abcdef", base_ + "/restored"));
  const pid_t job = tests::support::WaitChild(dispatcher_->Pid(), {"-Action", "restore"});
  ASSERT_GT(job, 0);
  leftovers_.push_back(job);
  // Its look-up was dropped: it waits before the next one.
  ASSERT_TRUE(tests::support::Eventually([&] { return !srv_.Calls("api/v1/user/get-jobs").empty(); }));
  ::kill(job, SIGKILL);
  EXPECT_EQ(WaitLine("DCONTROL JOBEND " + ref), "DCONTROL JOBEND " + ref + " 1");
  EXPECT_TRUE(JobOf(ref).empty());
  EXPECT_TRUE(tests::support::Eventually([&] {
    auto all = srv_.Jobs(kUser);
    return all.size() == 1 && all[0].Detail.EndTime != 0;
  }));
  auto jobs = srv_.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string key = WaitLine("DCONTROL JOBTERMKEY " + ref).substr(57);
  EXPECT_EQ(jobs[0].Detail.CancellationID, key);
  EXPECT_EQ(jobs[0].Detail.Status, libquarn::JobStatus::Error);
  ASSERT_FALSE(jobs[0].Entries.empty());
  EXPECT_EQ(jobs[0].Entries.back().Message, kKilledLine);
}

// A dropped or lost reply to the job's creation is tried again, as the job's log lines
// are: the job runs, and the server holds one record of it, also when the lost reply
// came after the server had made the job.
TEST_F(JobLifetime, ALostReplyToTheJobsCreationIsTriedAgainAndMakesOneRecord) {
  struct Case {
    const char* what;
    std::vector<tests::support::Fault> faults;
  };
  tests::support::Fault dropped = tests::support::Fault::Dropped();
  dropped.Times = 3;
  const Case cases[] = {{"dropped three times", {dropped}}, {"reply lost after the job was made", {tests::support::Fault::CutAt(0)}}};
  auto env = Env();
  env["QUARN_TEST_TIME_SCALE"] = "50";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = srv_.Jobs(kUser).size();
    for (const auto& f : c.faults) srv_.Script("api/v1/job/create", f);
    // As its dispatcher or the GUI starts it: with a cancel key, which the server keeps
    // with the job.
    env["QUARN_TERMINATE"] = lib::fs::NewUUID();
    auto r = tests::support::RunProgram(Torvik(),
                                        {"cmd", "-Action=run-backup", "-BackupRule=R1", "-Username=" + std::string(kUser),
                                         "-Server=" + srv_.URL(), "-PasswordOnStdin"},
                                        env, kPassword, install_);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    auto jobs = srv_.Jobs(kUser);
    ASSERT_EQ(jobs.size(), before + 1) << r.out << r.err;
    EXPECT_EQ(jobs.back().Detail.Status, libquarn::JobStatus::Success) << r.out << r.err;
  }
  // A refusal is no lost reply: it fails at once, as before.
  srv_.Script("api/v1/job/create", BackupServer::Envelope(500, "refused"));
  auto r = tests::support::RunProgram(Torvik(),
                                      {"cmd", "-Action=run-backup", "-BackupRule=R1", "-Username=" + std::string(kUser),
                                       "-Server=" + srv_.URL(), "-PasswordOnStdin"},
                                      env, kPassword, install_);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Couldn't get job token from backup server (500: refused)"), std::string::npos) << r.err;
}

// Jobs started without the dispatcher, as the GUI starts them, and killed: nobody saw
// them end, yet their records do not stay running. The next dispatcher completes them
// at its start, and so does the next job at its own start, each record once; a job
// whose process still runs is left alone.
TEST_F(JobLifetime, KilledJobsThatNoDispatcherStartedAreCompletedByTheNextDispatcherOrJob) {
  StartDispatcher();
  const std::string snapshot = Backup();
  ASSERT_FALSE(snapshot.empty());
  dispatcher_.reset();
  int round = 0;
  auto startRestore = [&] {
    return std::make_unique<ProgramChild>(
        Torvik(),
        V{"cmd", "-Action=restore", "-Username=" + std::string(kUser), "-Server=" + srv_.URL(), "-Source", "S1",
          "-Destination", "V1", "-Snapshot", snapshot, "-RestoreType", "0", "-RestoreDestPath",
          base_ + "/direct" + std::to_string(round++), "-RestoreAll", "-PasswordOnStdin"},
        Env(), std::string(kPassword) + "\n", install_);
  };
  auto jobRefOf = [](ProgramChild& p) {
    const std::string l = p.WaitLine([](const std::string& s) { return s.starts_with("CONTROL JOBREF "); });
    return l.empty() ? l : l.substr(std::string("CONTROL JOBREF ").size());
  };
  // Killed once it named its job: its record stays running, with nobody to see it end.
  auto killed = [&] {
    auto p = startRestore();
    const std::string id = jobRefOf(*p);
    EXPECT_FALSE(id.empty()) << p->Err();
    ::kill(p->Pid(), SIGKILL);
    p->WaitExit();
    auto j = srv_.FindJob(id);
    EXPECT_TRUE(j && j->Detail.Status == libquarn::JobStatus::Running && j->Detail.EndTime == 0);
    return id;
  };
  auto completedOnce = [&](const std::string& id) {
    EXPECT_TRUE(tests::support::Eventually([&] { return srv_.FindJob(id) && srv_.FindJob(id)->Detail.EndTime != 0; }))
        << id;
    auto j = srv_.FindJob(id);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->Detail.Status, libquarn::JobStatus::Error);
    ASSERT_FALSE(j->Entries.empty());
    EXPECT_EQ(j->Entries.back().Message, "The job's process ended unexpectedly.");
    EXPECT_EQ(std::count_if(j->Entries.begin(), j->Entries.end(),
                            [](const libquarn::JobEntry& e) { return e.Message == "The job's process ended unexpectedly."; }),
              1);
  };

  // A job at work (its engine held still) beside a killed one.
  auto live = startRestore();
  const std::string liveID = jobRefOf(*live);
  ASSERT_FALSE(liveID.empty()) << live->Err();
  const pid_t engine = tests::support::WaitStartedChild(live->Pid());
  ASSERT_GT(engine, 0);
  ::kill(engine, SIGSTOP);
  const std::string first = killed();

  // The next dispatcher, at its start.
  StartDispatcher();
  completedOnce(first);
  // The next job, at its start; the dispatcher looks again only minutes later.
  const std::string second = killed();
  EXPECT_EQ(RunToEnd("RUN BACKUP R1").Detail.Status, libquarn::JobStatus::Success);
  completedOnce(second);
  dispatcher_.reset();
  // The GUI's follow-up to a child it saw end, for the job it named.
  const std::string third = killed();
  auto follow = tests::support::RunProgram(Torvik(),
                                           {"cmd", "-Action", "complete-ended-jobs", "-Username", kUser, "-Server",
                                            srv_.URL(), "-Job", third, "-PasswordOnStdin"},
                                           Env(), kPassword, install_);
  EXPECT_EQ(follow.code, 0) << follow.err;
  completedOnce(third);

  // The job that ran on all along was not touched, and completes itself.
  auto j = srv_.FindJob(liveID);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->Detail.Status, libquarn::JobStatus::Running);
  ::kill(engine, SIGCONT);
  EXPECT_EQ(live->WaitExit(120s), 0) << live->Err();
  j = srv_.FindJob(liveID);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->Detail.Status, libquarn::JobStatus::Success);
  ExpectNothingRunning();
  // Nothing is left in the folder of running jobs.
  EXPECT_TRUE(fs::is_empty(base_ + "/state/quarn/running-jobs"));
}

// Text that reaches the job's log from outside (here an include path of a hostile
// server's profile, as a file name would) in the form of the job runner's control lines:
// no listener and no dispatcher takes it for one. The job killed afterwards (as an
// out-of-memory kill would end it) completes its own record and no other; a step's
// progress that writes over itself ("\r") reaches the listeners as the line it is.
TEST_F(JobLifetime, OutsideTextInAJobsOutputIsNoControlLineAndEndsNoOtherJob) {
  libquarn::BackupJobDetail d;
  d.Status = libquarn::JobStatus::Running;
  d.CancellationID = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
  const std::string victim = srv_.AddJob(kUser, d);
  // As it stands in the profile's JSON: each "\\n" is a line feed of the path.
  const std::string forged = "/missing\\nCONTROL INFO CONTROL JOBREF " + victim +
                             "\\nCONTROL INFO CONTROL SNAPSHOTID FORGED-1\\nCONTROL INFO DCONTROL LOGOUT\\nz";
  srv_.SetProfile(kUser, lib::fmt::Sprintf(
                             R"({"Username":"%s","Sources":{)"
                             R"("S1":{"Description":"Data","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"%s"}},)"
                             R"("S2":{"Description":"Forged","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"%s","INCLUDE-2":"%s"}}},)"
                             R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"}},)"
                             R"("BackupRules":{"R1":{"Source":"S1","Destination":"V1"},"R2":{"Source":"S2","Destination":"V1",)"
                             R"("PreExec":["printf '10%%%%\r20%%%%\n'"],"PostExec":["echo after-the-backup; exec sleep 600"]}}})",
                             kUser, base_ + "/data", base_ + "/data", forged, vault_));
  StartDispatcher();
  const std::string ref = Push("RUN BACKUP R2");
  const pid_t job = tests::support::WaitChild(dispatcher_->Pid(), {"-Action", "run-backup"});
  ASSERT_GT(job, 0);
  leftovers_.push_back(job);
  ASSERT_FALSE(WaitLine("DCONTROL JOBMSG " + ref + " after-the-backup").empty())
      << testing::PrintToString(JobLines(ref));
  const auto tree = tests::support::ProcessTree(job);
  leftovers_.insert(leftovers_.end(), tree.begin(), tree.end());
  ::kill(job, SIGKILL);
  EXPECT_EQ(WaitLine("DCONTROL JOBEND " + ref), "DCONTROL JOBEND " + ref + " 1");
  const std::string id = JobOf(ref);
  ASSERT_FALSE(id.empty());
  EXPECT_TRUE(tests::support::Eventually([&] { return srv_.FindJob(id) && srv_.FindJob(id)->Detail.EndTime != 0; }));
  EXPECT_EQ(srv_.FindJob(id)->Entries.back().Message, kKilledLine);

  const V lines = JobLines(ref);
  // The warning names the path in its escaped form, on its one line.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) {
                            return l.find("Missing: '/missing\\x0aCONTROL INFO CONTROL JOBREF " + victim) !=
                                   std::string::npos;
                          }),
            1)
      << testing::PrintToString(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DCONTROL JOBMSG " + ref + " 10%\r20%"), lines.end())
      << testing::PrintToString(lines);
  // Nothing else of that text, on no line at all.
  for (const auto& l : dispatcher_->Lines()) {
    if (l.find("Missing: ") != std::string::npos) continue;
    EXPECT_EQ(l.find("FORGED-1"), std::string::npos) << l;
    EXPECT_EQ(l.find(victim), std::string::npos) << l;
    EXPECT_NE(l, "DCONTROL LOGOUT");
  }
  // The other process's job runs on as it was.
  auto v = srv_.FindJob(victim);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Detail.Status, libquarn::JobStatus::Running);
  EXPECT_EQ(v->Detail.EndTime, 0);
  EXPECT_TRUE(v->Entries.empty());
  // And the next job runs as ever.
  auto next = RunToEnd("RUN BACKUP R1");
  V said;
  for (const auto& e : next.Entries) said.push_back(e.Message);
  EXPECT_EQ(next.Detail.Status, libquarn::JobStatus::Success) << testing::PrintToString(said);
}

// The server asks root's dispatcher to restore into a folder of an ordinary account
// (made with useradd) that the account has made a link to a folder only root may
// enter, or into a folder below such a link: nothing is written to root's folder,
// replacing existing files or not, and the job ends failed with the line that says
// why. The same restore into a plain folder of the account's then restores it all.
TEST_F(JobLifetime, ARestoreTheServerAsksForNeverWritesThroughAnAccountsLink) {
  std::string why;
  const auto account = tests::support::TestAccount(why);
  if (!account) GTEST_SKIP() << why;
  // The account's home and root's own folder, outside the test's folder (root's alone).
  std::string home = "/tmp/quarn-home-XXXXXX", secret = "/tmp/quarn-root-only-XXXXXX";
  ASSERT_TRUE(::mkdtemp(home.data()) && ::mkdtemp(secret.data()));
  const lib::sync::ScopeGuard remove([&] {
    lib::fs::RemoveAll(home).Ignore();
    lib::fs::RemoveAll(secret).Ignore();
  });
  ASSERT_EQ(::chown(home.c_str(), account->uid, account->gid), 0);
  ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
  // One of root's files stands where the restore would put a file of the snapshot.
  std::ofstream(secret + "/top.txt") << "root's";
  fs::create_directories(secret + "/data/sub0");
  std::ofstream(secret + "/data/sub0/f0.bin") << "root's";
  auto asAccount = [&](const V& args) {
    return tests::support::RunProgram(args[0], V(args.begin() + 1, args.end()), {{"PATH", "/usr/bin:/bin"}}, "", "/",
                                      [&] { return account->Become(); });
  };
  for (const std::string& link : {home + "/restore-L1", home + "/sub"}) {
    auto made = asAccount({"/bin/ln", "-s", secret, link});
    ASSERT_EQ(made.code, 0) << made.err;
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, account->uid);
  }
  auto rootsFolder = [&] {
    V names;
    for (const auto& e : fs::recursive_directory_iterator(secret)) names.push_back(fs::relative(e.path(), secret));
    std::sort(names.begin(), names.end());
    return names;
  };
  const V rootsOwn = rootsFolder();
  ASSERT_EQ(rootsOwn, (V{"data", "data/sub0", "data/sub0/f0.bin", "top.txt"}));

  StartDispatcher();
  const std::string snapshot = Backup();
  ASSERT_FALSE(snapshot.empty());
  const struct {
    std::string dest, link;
    bool overwrite;
  } cases[] = {
      {home + "/restore-L1", home + "/restore-L1", false},
      {home + "/restore-L1", home + "/restore-L1", true},
      {home + "/sub/restore", home + "/sub", false},
      {home + "/sub/restore", home + "/sub", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest + (c.overwrite ? " replacing" : ""));
    auto j = RunToEnd(RestoreMessage(snapshot, c.dest, c.overwrite));
    EXPECT_EQ(j.Detail.Status, libquarn::JobStatus::Error);
    V said;
    for (const auto& e : j.Entries) said.push_back(e.Message);
    EXPECT_EQ(std::count_if(j.Entries.begin(), j.Entries.end(),
                            [&](const libquarn::JobEntry& e) {
                              return e.Severity != libquarn::Severity::Info &&
                                     e.Message.find("refusing to restore through the symbolic link \"" + c.link + "\"") !=
                                         std::string::npos &&
                                     e.Message.find("uid " + std::to_string(account->uid)) != std::string::npos;
                            }),
              1)
        << testing::PrintToString(said);
    EXPECT_EQ(rootsFolder(), rootsOwn);
    EXPECT_EQ(tests::support::ReadWhole(secret + "/data/sub0/f0.bin"), "root's");
  }

  // A plain folder of the account's: all of it.
  auto j = RunToEnd(RestoreMessage(snapshot, home + "/plain"));
  EXPECT_EQ(j.Detail.Status, libquarn::JobStatus::Success);
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(home + "/plain")) files += e.is_regular_file();
  EXPECT_EQ(files, 40u);
  EXPECT_EQ(rootsFolder(), rootsOwn);
  ExpectNothingRunning();
}

// A dispatcher killed together with its job, as a session that goes down takes both:
// nobody saw the job end, and the next dispatcher completes its record at its start,
// once, round after round.
TEST_F(JobLifetime, ADispatcherKilledWithItsJobLeavesTheRecordToTheNextDispatcher) {
  StartDispatcher();
  for (int round = 0; round < 5; round++) {
    SCOPED_TRACE(round);
    const std::string ref = Push("RUN BACKUP R1");
    const pid_t job = tests::support::WaitChild(dispatcher_->Pid(), {"-Action", "run-backup"});
    ASSERT_GT(job, 0);
    leftovers_.push_back(job);
    ASSERT_FALSE(WaitLine("DCONTROL JOBMSG " + ref + " CONTROL JOBREF ").empty());
    const std::string id = JobOf(ref);
    ASSERT_FALSE(id.empty());
    const auto tree = tests::support::ProcessTree(job);
    leftovers_.insert(leftovers_.end(), tree.begin(), tree.end());
    ::kill(dispatcher_->Pid(), SIGKILL);
    ::kill(job, SIGKILL);
    EXPECT_EQ(dispatcher_->WaitExit(), 128 + SIGKILL);
    EXPECT_TRUE(tests::support::WaitGone(tree)) << testing::PrintToString(tree);
    dispatcher_.reset();
    auto j = srv_.FindJob(id);
    ASSERT_TRUE(j);
    ASSERT_TRUE(j->Detail.Status == libquarn::JobStatus::Running && j->Detail.EndTime == 0)
        << "the job ended before the kill";

    StartDispatcher();
    // Its own session, the next one, before it is given the next job.
    ASSERT_TRUE(stream_.WaitReceived(round + 1, 4, 30s)) << dispatcher_->Err();
    EXPECT_TRUE(tests::support::Eventually([&] { return srv_.FindJob(id) && srv_.FindJob(id)->Detail.EndTime != 0; }))
        << id;
    j = srv_.FindJob(id);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->Detail.Status, libquarn::JobStatus::Error);
    ASSERT_FALSE(j->Entries.empty());
    const std::string ended = "The job's process ended unexpectedly.";
    EXPECT_EQ(j->Entries.back().Message, ended);
    EXPECT_EQ(std::count_if(j->Entries.begin(), j->Entries.end(),
                            [&](const libquarn::JobEntry& e) { return e.Message == ended; }),
              1);
  }
  // The next backup succeeds after the killed ones, and the vault verifies.
  EXPECT_FALSE(Backup().empty());
  auto env = tests::support::ProfileVaultEnv(srv_, kUser, kPassword, "V1", vault_);
  env["QUARN_PIPE_DIR"] = dir_;
  auto verified = tests::support::RunEngine({"deepverify"}, env);
  EXPECT_EQ(verified.code, 0) << verified.out << verified.err;
  ExpectNothingRunning();
  EXPECT_TRUE(fs::is_empty(base_ + "/state/quarn/running-jobs"));
}

}  // namespace

namespace {

// The delegate service with the real dispatcher under it, as the service host runs it.
class ServiceLifetime : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    stream_.SetScript({DispatcherStream::Step::HoldOpen()});
    stream_.MountOn(srv_);
    srv_.AddAccount(kUser, kPassword, lib::fmt::Sprintf(R"({"Username":"%s"})", kUser));
    ASSERT_FALSE(srv_.Start());
    Install(work_);
    ::mkdir((work_ + "/app").c_str(), 0700);
    ::mkdir((work_ + "/pd").c_str(), 0700);
  }
  void TearDown() override {
    delegate_.reset();
    PipeDirTest::TearDown();
  }
  std::map<std::string, std::string> Env() const {
    return {{"APPDATA", work_ + "/app"},
            {"PROGRAMDATA", work_ + "/pd"},
            {"QUARN_PIPE_DIR", dir_},
            {"QUARN_EVENTLOG_FILE", work_ + "/events.log"},
            {"QUARN_REGISTRY_FILE", work_ + "/registry.json"}};
  }
  std::unique_ptr<ProgramChild> Start(const V& args, const std::string& input = "") {
    return std::make_unique<ProgramChild>(Torvik(), args, Env(), input, work_);
  }
  void StartDelegate() {
    delegate_ = Start({"cmd", "-Action=delegate-server", "-ValidateConfig=false"});
    ASSERT_TRUE(tests::support::Eventually([&] {
      struct stat st {};
      return ::stat((dir_ + "/quarn.delegate.authentication.v1").c_str(), &st) == 0;
    }));
  }
  tests::support::TorvikRun Run(const V& args, const std::string& input = "") {
    return tests::support::RunProgram(Torvik(), args, Env(), input, work_);
  }
  void SignIn() {
    auto r = Run({"cmd", "-Action=dispatch-proxy-assert-login-nix", "-ValidateConfig=false",
                  "-Username=" + std::string(kUser), "-Server=" + srv_.URL(), "-PasswordOnStdin"},
                 std::string(kPassword) + "\n");
    ASSERT_EQ(r.code, 0) << r.err;
  }
  // Waits for the hello of session index: the dispatcher that opened it.
  pid_t WaitDispatcher(size_t index) {
    EXPECT_TRUE(stream_.WaitReceived(index, 4, tests::support::kWaitLimit)) << tests::support::ReadWhole(work_ + "/events.log");
    return tests::support::WaitChild(delegate_->Pid(), {"-Action", "dispatch"});
  }
  size_t LiveSessions() const {
    auto s = stream_.Sessions();
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](const auto& x) { return !x.Ended; }));
  }
  std::unique_ptr<ProgramChild> Listen() {
    auto l = Start({"cmd", "-Action=dispatch-proxy-listen", "-Username=" + std::string(kUser), "-Server=" + srv_.URL(),
                    "-PasswordOnStdin"},
                   kPassword);
    EXPECT_EQ(l->WaitLine([](const std::string& s) { return s == "DCONTROL YOU_ARE_LISTENING"; }),
              "DCONTROL YOU_ARE_LISTENING");
    return l;
  }

  tests::support::TempDir tmp_{"service-lifetime"};
  std::string work_ = tmp_.Path() + "/install";
  BackupServer srv_;
  DispatcherStream stream_;
  std::unique_ptr<ProgramChild> delegate_;
};

TEST_F(ServiceLifetime, AKilledDelegateTakesItsDispatcherAlongAndTheNextOneIsTheOnlySession) {
  StartDelegate();
  SignIn();
  pid_t dispatcher = WaitDispatcher(0);
  ASSERT_GT(dispatcher, 0);
  for (size_t round = 1; round <= 6; round++) {
    SCOPED_TRACE(round);
    ::kill(delegate_->Pid(), SIGKILL);
    ASSERT_EQ(delegate_->WaitExit(), 128 + SIGKILL);
    // Gone with its delegate, not at its next heartbeat 15 seconds on.
    EXPECT_TRUE(tests::support::WaitGone({dispatcher}, 5s));
    // The restarted delegate launches from the saved credentials.
    StartDelegate();
    const pid_t next = WaitDispatcher(round);
    ASSERT_GT(next, 0);
    EXPECT_FALSE(tests::support::Runs(dispatcher));
    EXPECT_TRUE(tests::support::Eventually([&] { return LiveSessions() == 1; })) << LiveSessions();
    EXPECT_NE(Run({"cmd", "-Action=delegate-status", "-ValidateConfig=false"}).out.find(R"("CurrentState":1,)"),
              std::string::npos);
    dispatcher = next;
  }
}

// Each long-running action ends on SIGTERM, whatever it is waiting for; the delegate
// ends its relay and dispatcher first.
TEST_F(ServiceLifetime, LongRunningActionsEndOnSigterm) {
  {
    // A fence whose delegate no longer answers: it took the connection and says nothing.
    auto hung = lib::localsocket::NewServer("quarnc.fence.v1");
    ASSERT_TRUE(hung) << hung.error().Text();
    auto fence = Start({"cmd", "-Action=fence", "-ValidateConfig=false"});
    auto conn = (*hung)->Accept();
    ASSERT_TRUE(conn);
    ::kill(fence->Pid(), SIGTERM);
    EXPECT_EQ(fence->WaitExit(tests::support::kWaitLimit), 0);
    (*hung)->Close();
  }
  StartDelegate();
  SignIn();
  const pid_t dispatcher = WaitDispatcher(0);
  ASSERT_GT(dispatcher, 0);

  auto listener = Listen();
  ::kill(listener->Pid(), SIGTERM);
  EXPECT_EQ(listener->WaitExit(tests::support::kWaitLimit), 0);

  // A dispatcher of its own, outside the delegate, between two server messages.
  auto own = Start({"cmd", "-Action=dispatch", "-Username=" + std::string(kUser), "-Server=" + srv_.URL(),
                    "-PasswordOnStdin"},
                   kPassword);
  ASSERT_TRUE(stream_.WaitReceived(1, 4, tests::support::kWaitLimit));
  ::kill(own->Pid(), SIGTERM);
  EXPECT_EQ(own->WaitExit(tests::support::kWaitLimit), 0);

  listener = Listen();
  ::kill(delegate_->Pid(), SIGTERM);
  EXPECT_EQ(delegate_->WaitExit(tests::support::kWaitLimit), 0);
  // Its dispatcher was stopped through its cancel key and had ended before the
  // delegate did; its listener was let go.
  EXPECT_FALSE(tests::support::Runs(dispatcher));
  const std::string events = tests::support::ReadWhole(work_ + "/events.log");
  EXPECT_NE(events.find("Child process terminated (exit status 1)"), std::string::npos) << events;
  EXPECT_EQ(listener->WaitExit(tests::support::kWaitLimit), 0);
}

}  // namespace
