// "torvik cmd -Action=dispatch" as the delegate starts it: the real dispatcher, started
// by its absolute path from a working folder that holds the fake torvik as the program
// it starts for each job, connected to the test backup server's websocket. Tests push
// server commands and read the "DCONTROL" lines and the children the fake recorded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "quarn_testhooks.h"
#include "quarnc/terminator/terminator.h"
#include "tests/support/backup_server.h"
#include "tests/support/dispatcher_stream.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using namespace std::chrono_literals;
using tests::support::BackupServer;
using tests::support::DispatcherStream;
using tests::support::FakeTorvikCall;
using V = std::vector<std::string>;

constexpr const char* kUser = "user01";
constexpr const char* kPassword = "secret";

// A running program with its standard output read line by line as it comes.
class Proc {
 public:
  // closeAfter > 0: the reader of standard output goes away after that many lines.
  Proc(const std::string& bin, const V& args, const std::map<std::string, std::string>& env, const std::string& input,
       const std::string& dir, size_t closeAfter = 0) {
    std::signal(SIGPIPE, SIG_IGN);
    auto started = tests::support::StartProgram(bin, args, env, dir);
    pid_ = started.pid;
    if (pid_ < 0) return;
    int in[2] = {-1, started.in}, out[2] = {started.out, -1}, err[2] = {started.err, -1};
    [[maybe_unused]] ssize_t w = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
    readOut_ = std::thread([this, fd = out[0], closeAfter] {
      std::string part;
      char buf[4096];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0) {
        part.append(buf, static_cast<size_t>(n));
        std::lock_guard l(mu_);
        for (size_t nl; (nl = part.find('\n')) != std::string::npos; part.erase(0, nl + 1)) {
          lines_.push_back(part.substr(0, nl));
        }
        cv_.notify_all();
        if (closeAfter > 0 && lines_.size() >= closeAfter) break;
      }
      ::close(fd);
      std::lock_guard l(mu_);
      outEnded_ = true;
      cv_.notify_all();
    });
    readErr_ = std::thread([this, fd = err[0]] {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0) {
        std::lock_guard l(mu_);
        err_.append(buf, static_cast<size_t>(n));
        cv_.notify_all();
      }
      ::close(fd);
      std::lock_guard l(mu_);
      errEnded_ = true;
      cv_.notify_all();
    });
    waiter_ = std::thread([this] {
      int st = 0;
      ::waitpid(pid_, &st, 0);
      std::lock_guard l(mu_);
      code_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      cv_.notify_all();
    });
  }
  ~Proc() {
    if (pid_ > 0 && !Exited()) ::kill(pid_, SIGKILL);
    for (auto* t : {&waiter_, &readOut_, &readErr_}) {
      if (t->joinable()) t->join();
    }
  }
  pid_t Pid() const { return pid_; }
  bool Exited() {
    std::lock_guard l(mu_);
    return code_.has_value();
  }
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = tests::support::kWaitLimit) {
    std::unique_lock l(mu_);
    cv_.wait_for(l, timeout, [&] { return code_.has_value(); });
    return code_;
  }
  // The first line (from the line at index from on) that fits; "" after the time-out.
  std::string WaitLine(const std::function<bool(const std::string&)>& fits, size_t from = 0,
                       std::chrono::milliseconds timeout = tests::support::kWaitLimit) {
    std::unique_lock l(mu_);
    std::string got;
    cv_.wait_for(l, timeout, [&] {
      for (size_t i = from; i < lines_.size(); i++) {
        if (fits(lines_[i])) {
          got = lines_[i];
          return true;
        }
      }
      // A program's exit may be seen before its last lines are read.
      return code_.has_value() && outEnded_;
    });
    return got;
  }
  std::string WaitPrefix(const std::string& prefix, size_t from = 0) {
    return WaitLine([&](const std::string& l) { return l.starts_with(prefix); }, from);
  }
  V Lines() {
    std::lock_guard l(mu_);
    return lines_;
  }
  std::string Err() {
    std::lock_guard l(mu_);
    return err_;
  }
  // Waits until standard error holds the text; false after the time-out or the end.
  bool WaitErr(const std::string& text, std::chrono::milliseconds timeout = tests::support::kWaitLimit) {
    std::unique_lock l(mu_);
    return cv_.wait_for(l, timeout,
                        [&] { return err_.find(text) != std::string::npos || (code_.has_value() && errEnded_); }) &&
           err_.find(text) != std::string::npos;
  }
  // Standard error once the program has ended it (its exit may be seen before its last
  // words are read).
  std::string ErrToItsEnd(std::chrono::milliseconds timeout = tests::support::kWaitLimit) {
    std::unique_lock l(mu_);
    cv_.wait_for(l, timeout, [&] { return errEnded_; });
    return err_;
  }

 private:
  pid_t pid_ = -1;
  std::mutex mu_;
  std::condition_variable cv_;
  V lines_;
  std::string err_;
  bool outEnded_ = false, errEnded_ = false;
  std::optional<int> code_;
  std::thread readOut_, readErr_, waiter_;
};

// The lines about one job: "DCONTROL " + kind + " " + ref ...
V JobLines(const V& lines, const std::string& ref) {
  V out;
  for (const auto& l : lines) {
    if (l.starts_with("DCONTROL JOB") && l.find(ref) != std::string::npos) out.push_back(l);
  }
  return out;
}

class Dispatch : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    stream_.SetScript({DispatcherStream::Step::HoldOpen()});
    stream_.MountOn(srv_);
    srv_.AddAccount(kUser, kPassword, R"({"Username":"user01"})");
    ASSERT_FALSE(srv_.Start());
    ASSERT_TRUE(tests::support::InstallFakeTorvik(work_.Path()));
  }
  void TearDown() override {
    // Children that a test left waiting are stopped with the test.
    for (const auto& c : Calls()) ::kill(static_cast<pid_t>(c.pid), SIGKILL);
    PipeDirTest::TearDown();
  }
  std::map<std::string, std::string> Env(const std::string& consent) const {
    auto env = tests::support::FakeTorvikEnv(work_ / "record", work_ / "script");
    env["PATH"] = "/usr/bin:/bin";
    env["QUARN_REGISTRY_FILE"] = work_ / "registry.json";
    env["QUARN_PIPE_DIR"] = dir_;
    if (!consent.empty()) env["QUARN_DISPATCH_FILENAME_CONSENT"] = consent;
    return env;
  }
  // The ID this computer has in the registry file of the tests.
  std::string DeviceID() {
    auto r = tests::support::RunProgram(Torvik(), {"cmd", "-Action=check-auth", "-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin"},
                                        Env(""), std::string(kPassword) + "\n", work_.Path());
    EXPECT_EQ(r.code, 0) << r.err;
    auto calls = srv_.Calls("api/v1/user/get-profile-and-hash");
    return calls.empty() ? "" : calls.back().Field("DeviceID");
  }
  static std::string Torvik() { return tests::support::BuildDir() + "/torvik/torvik"; }
  void Script(const std::string& text) { std::ofstream(work_ / "script") << text; }
  std::unique_ptr<Proc> Start(const std::string& consent = "allow", double scale = 1, size_t closeAfter = 0) {
    auto env = Env(consent);
    if (scale != 1) env["QUARN_TEST_TIME_SCALE"] = lib::fmt::Sprintf("%v", scale);
    return std::make_unique<Proc>(
        Torvik(), V{"cmd", "-Action=dispatch", "-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin"}, env,
        kPassword, work_.Path(), closeAfter);
  }
  // Waits for n hello messages of session index.
  void WaitHello(size_t index, size_t n) { ASSERT_TRUE(stream_.WaitReceived(index, n, tests::support::kWaitLimit)); }
  // Pushes the message and waits for the JOBEND of the job it starts: the job's lines.
  V RunJob(Proc& p, const std::string& message) {
    size_t from = p.Lines().size();
    EXPECT_TRUE(stream_.Push(message)) << message;
    std::string start = p.WaitPrefix("DCONTROL JOBSTART ", from);
    EXPECT_FALSE(start.empty()) << message;
    if (start.size() < 54) return {};
    const std::string ref = start.substr(18, 36);
    p.WaitPrefix("DCONTROL JOBEND " + ref, from);
    return JobLines(p.Lines(), ref);
  }
  std::vector<FakeTorvikCall> Calls() const { return tests::support::ReadFakeTorvikCalls(work_ / "record"); }
  // The calls of jobs, without the software-update clean-up that every dispatcher asks for.
  size_t JobCalls() const {
    auto c = Calls();
    return static_cast<size_t>(std::count_if(c.begin(), c.end(), [](const FakeTorvikCall& f) {
      return !(f.args.size() > 2 && f.args[2] == "cleanup-updates");
    }));
  }

  tests::support::TempDir work_{"dispatch"};
  BackupServer srv_;
  DispatcherStream stream_;
};

TEST_F(Dispatch, LogsInSaysHelloAndReportsAJobOfTheServersCommand) {
  Script("when run-backup\nout first line\nerr a warning\nexit 0\n");
  srv_.SetProfile(kUser, R"({"Username":"user01","Sources":{"S1":{"Engine":"engine1/file"}},)"
                         R"("BackupRules":{"R1":{"Source":"S1","Destination":"D1"}}})");
  auto p = Start("allow");
  WaitHello(0, 5);
  auto s = stream_.Sessions().at(0);
  EXPECT_EQ(s.Login, "user01\nPassword\nsecret");
  ASSERT_EQ(s.Received.size(), 5u);
  EXPECT_EQ(s.Received[0], "APPVERSION 20.2.0");
  EXPECT_EQ(s.Received[1], "APPPLATFORM windows-x86_64/amd64");
  EXPECT_EQ(s.Received[2].substr(0, 9), "DEVICEID ");
  EXPECT_EQ(s.Received[2].size(), 9u + 40u);
  EXPECT_EQ(s.Received[3], "ALLOWS_FILENAMES");
  EXPECT_TRUE(s.Received[4].starts_with("APPPLATFORM_VERSION {")) << s.Received[4];

  V job = RunJob(*p, "RUN BACKUP R1");
  ASSERT_EQ(job.size(), 5u) << testing::PrintToString(p->Lines());
  const std::string ref = job[0].substr(18, 36);
  EXPECT_TRUE(std::regex_match(ref, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << ref;
  // The positions the GUI reads them by.
  EXPECT_EQ(job[0], "DCONTROL JOBSTART " + ref + " S1");
  EXPECT_EQ(job[1].substr(0, 57), "DCONTROL JOBTERMKEY " + ref + " ");
  const std::string key = job[1].substr(57);
  // The two streams of the child keep no order between them.
  V msgs = {job[2], job[3]};
  std::sort(msgs.begin(), msgs.end());
  EXPECT_EQ(msgs, (V{"DCONTROL JOBMSG " + ref + " a warning", "DCONTROL JOBMSG " + ref + " first line"}));
  EXPECT_EQ(job[4], "DCONTROL JOBEND " + ref + " 0");

  auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (V{"cmd", "-Action", "run-backup", "-BackupRule", "R1", "-Username", "user01", "-Server",
                              srv_.URL(), "-PasswordOnStdin"}));
  EXPECT_EQ(calls[0].stdinData, "secret");
  EXPECT_EQ(calls[0].env.at("QUARN_TERMINATE"), key);
  EXPECT_EQ(calls[0].env.at("QUARN_SUBPROCESS"), "1");
  EXPECT_EQ(calls[0].cwd, std::filesystem::canonical(work_.Path()).string());
}

TEST_F(Dispatch, TheFileNameConsentIsOnlyExactlyAllow) {
  for (const std::string consent : {"deny", "Allow", ""}) {
    const size_t index = stream_.Sessions().size();
    auto p = Start(consent);
    WaitHello(index, 4);
    // Without the consent the platform version follows the device ID.
    auto s = stream_.Sessions().at(index);
    EXPECT_TRUE(s.Received[3].starts_with("APPPLATFORM_VERSION ")) << consent << ": " << s.Received[3];
  }
}

TEST_F(Dispatch, EachCommandFormStartsItsChildAndBadMessagesAreDropped) {
  auto p = Start("deny");
  WaitHello(0, 4);
  const V acct = {"-Username", "user01", "-Server", srv_.URL(), "-PasswordOnStdin"};
  auto with = [&](V head, V tail = {}) {
    head.insert(head.end(), acct.begin(), acct.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const V restoreHead = {"cmd", "-Action", "restore", "-Username", "user01", "-Source", "S1", "-Destination", "D1"};
  auto restore = [&](V mid, V tail) {
    V a = restoreHead;
    a.insert(a.end(), mid.begin(), mid.end());
    a.insert(a.end(), {"-Server", srv_.URL(), "-PasswordOnStdin"});
    a.insert(a.end(), tail.begin(), tail.end());
    return a;
  };
  struct Case {
    std::string message;
    V args = {};  // empty: the message starts nothing
    std::string stdinData = "secret";
    std::string description = "";
  } cases[] = {
      {"RUN CUSTOM BACKUP S1,D1", with({"cmd", "-Action", "run-backup", "-Source", "S1", "-Destination", "D1"}), "secret", "S1"},
      {R"(RUN CUSTOM2 BACKUP {"s":"S1","d":"D1","o":{"LimitVaultSpeedBps":1000,"AllowZeroFilesSuccess":true}})",
       with({"cmd", "-Action", "run-backup", "-Source", "S1", "-Destination", "D1"},
            {"-LimitVaultSpeedBps", "1000", "-AllowZeroFilesSuccess"}),
       "secret", "S1"},
      {"RETENTIONPASS D1", with({"cmd", "-Action", "run-retention", "-Destination", "D1"})},
      {"UNLOCK D1", with({"cmd", "-Action", "run-unlock", "-Destination", "D1"})},
      {"REINDEX D1", with({"cmd", "-Action", "run-reindex", "-Destination", "D1"})},
      {"DEEPVERIFY D1", with({"cmd", "-Action", "run-deepverify", "-Destination", "D1"})},
      {R"(DELETE_SNAPSHOT {"d":"D1","s":"snap1"})",
       with({"cmd", "-Action", "delete-snapshot", "-Destination", "D1", "-Snapshot", "snap1"})},
      {"IMPORT_APPLY src1",
       {"cmd", "-Action", "import-apply", "-Username", "user01", "-Server", srv_.URL(), "-TargetImport", "src1",
        "-PasswordOnStdin"}},
      {"UPDATESOFTWARE", with({"cmd", "-Action", "update-software", "-Elevate"})},
      {R"(RESTORE {"n":"snap","s":"S1","d":"D1","p":["a","b"],"Options":{"Type":0,"DestPath":"/r"}})",
       restore({"-Snapshot", "snap"}, {"-RestoreType", "0", "-RestoreDestPath", "/r"}), "secret\na\nb\n", "S1"},
      {R"(RESTORE {"s":"S1","d":"D1","Options":{"Type":1}})", restore({}, {"-RestoreType", "1", "-RestoreAll"}), "secret",
       "S1"},
      {R"(RESTORE {"n":"snap","s":"S1","d":"D1","t":"X","Options":{"Type":0}})",
       restore({"-Snapshot", "snap"}, {"-RestoreOverwriteExistingFiles=true", "-RestoreDestPath", "X", "-RestoreAll"}),
       "secret", "S1"},
      {"RESTORE {", {}},
      {R"(RESTORE {"n":"snap","s":"S1","d":"D1"})", {}},
      // One path per line: a name with a line break would restore "Documents" whole.
      {R"(RESTORE {"n":"snap","s":"S1","d":"D1","p":["Documents/y\nDocuments","y"],"Options":{"Type":0,"DestPath":"/r"}})",
       {}},
      {"RUN CUSTOM BACKUP S1", {}},
      {"DELETE_SNAPSHOT x", {}},
      {"VAULT_SNAPSHOTS tok", {}},
      {"CANCEL ", {}},
      {"ka", {}},
      {"SOMETHING ELSE", {}},
  };
  size_t started = 0;
  for (const auto& c : cases) {
    if (c.args.empty()) {
      ASSERT_TRUE(stream_.Push(c.message)) << c.message;
      continue;
    }
    V job = RunJob(*p, c.message);
    ASSERT_GE(job.size(), 3u) << c.message;
    EXPECT_EQ(job.front().substr(55), c.description) << c.message;
    EXPECT_EQ(job.back().substr(53), "0") << c.message;
    auto calls = Calls();
    ASSERT_EQ(calls.size(), ++started) << c.message;
    EXPECT_EQ(calls.back().args, c.args) << c.message;
    EXPECT_EQ(calls.back().stdinData, c.stdinData) << c.message;
  }
  // The messages in between started nothing, and the connection stayed up for all.
  ASSERT_TRUE(stream_.Push("NEWS_UPDATE"));
  EXPECT_EQ(p->WaitPrefix("DCONTROL NEWSUPDATE"), "DCONTROL NEWSUPDATE");
  EXPECT_EQ(Calls().size(), started);
  EXPECT_TRUE(p->WaitErr("WARNING: The file name \"Documents/y\\nDocuments\" holds a line break and cannot be "
                         "selected; restore its folder instead.\n"))
      << p->Err();
  EXPECT_EQ(stream_.Sessions().size(), 1u);
  EXPECT_FALSE(p->Exited());
}

// The server's user sees what became of a command that no child could carry out: a
// job record of its kind, failed with the refusal's text. Nothing is started.
TEST_F(Dispatch, ARefusedCommandLeavesAFailedJobRecordThatSaysWhy) {
  auto p = Start("deny");
  WaitHello(0, 4);
  ASSERT_TRUE(stream_.Push(
      R"(RESTORE {"n":"snap","s":"S1","d":"D1","p":["Documents/y\nDocuments"],"Options":{"Type":0,"DestPath":"/r"}})"));
  const std::string text =
      "The file name \"Documents/y\\nDocuments\" holds a line break and cannot be selected; restore its folder instead.";
  std::optional<BackupServer::Job> job;
  ASSERT_TRUE(tests::support::Eventually([&] {
    for (const auto& j : srv_.Jobs(kUser)) {
      if (!j.Completion.empty()) job = j;
    }
    return job.has_value();
  }));
  EXPECT_EQ(job->Detail.Classification, libquarn::JobClassification::Restore);
  EXPECT_EQ(job->Detail.SourceGUID, "S1");
  EXPECT_EQ(job->Detail.DestinationGUID, "D1");
  EXPECT_EQ(job->Detail.Status, libquarn::JobStatus::Error);
  ASSERT_FALSE(job->Entries.empty());
  EXPECT_EQ(job->Entries.back().Message, text);
  EXPECT_EQ(job->Entries.back().Severity, libquarn::Severity::Error);
  EXPECT_TRUE(p->WaitErr("WARNING: " + text + "\n")) << p->Err();
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(srv_.Jobs(kUser).size(), 1u);
}

// A backup rule's ID with a control character in it names no rule: the refusal is a
// failed backup job on the server that says why, as for every other refused command.
TEST_F(Dispatch, ARefusedBackupRuleLeavesAFailedJobRecordThatSaysWhy) {
  auto p = Start("deny");
  WaitHello(0, 4);
  for (const std::string id : {"R1\nDCONTROL LOGOUT", "R1\x1b[2J"}) {
    SCOPED_TRACE(id);
    const size_t before = srv_.Jobs(kUser).size();
    ASSERT_TRUE(stream_.Push("RUN BACKUP " + id));
    const std::string text = "The server named an ID that holds a control character: " + lib::fmt::Quote(id);
    std::optional<BackupServer::Job> job;
    ASSERT_TRUE(tests::support::Eventually([&] {
      const auto jobs = srv_.Jobs(kUser);
      if (jobs.size() > before && !jobs.back().Completion.empty()) job = jobs.back();
      return job.has_value();
    }));
    EXPECT_EQ(job->Detail.Classification, libquarn::JobClassification::Backup);
    EXPECT_EQ(job->Detail.Status, libquarn::JobStatus::Error);
    ASSERT_FALSE(job->Entries.empty());
    EXPECT_EQ(job->Entries.back().Message, text);
    EXPECT_EQ(job->Entries.back().Severity, libquarn::Severity::Error);
    EXPECT_TRUE(p->WaitErr("WARNING: " + text + "\n")) << p->Err();
    EXPECT_EQ(srv_.Jobs(kUser).size(), before + 1);
  }
  EXPECT_EQ(JobCalls(), 0u);
}

TEST_F(Dispatch, CancelEndsAWaitingJobAndTerminateProcessEndsTheDispatcher) {
  Script("when -BackupRule\nstdin all\nout ready\nwait\nwhen run-retention\nexit 2\n");
  auto p = Start("deny");
  WaitHello(0, 4);
  ASSERT_TRUE(stream_.Push("RUN BACKUP R1"));
  std::string msg = p->WaitLine([](const std::string& l) { return l.starts_with("DCONTROL JOBMSG ") && l.ends_with(" ready"); });
  ASSERT_FALSE(msg.empty());
  const std::string ref = msg.substr(16, 36);
  std::string key = p->WaitPrefix("DCONTROL JOBTERMKEY " + ref).substr(57);
  ASSERT_TRUE(stream_.Push("CANCEL " + key));
  EXPECT_EQ(p->WaitPrefix("DCONTROL JOBEND " + ref), "DCONTROL JOBEND " + ref + " 1");
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_TRUE(Calls()[0].cancelled);

  // Any exit code but 0 is a 1 on the line.
  V job = RunJob(*p, "RETENTIONPASS D1");
  ASSERT_FALSE(job.empty());
  EXPECT_EQ(job.back().substr(52), " 1");

  ASSERT_TRUE(stream_.Push("TERMINATE PROCESS"));
  EXPECT_EQ(p->WaitExit(), 0);
}

TEST_F(Dispatch, AnInterruptEndsItWithZeroAndItsCancelKeyWithOne) {
  struct Case {
    const char* how;
    int code;
  } cases[] = {{"interrupt", 0}, {"cancel key", 1}};
  for (const auto& c : cases) {
    const size_t index = stream_.Sessions().size();
    auto env = Env("deny");
    env["QUARN_TERMINATE"] = "dispatcher-key-1";
    Proc p(Torvik(), V{"cmd", "-Action=dispatch", "-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin"}, env,
           kPassword, work_.Path());
    WaitHello(index, 4);
    if (std::string(c.how) == "interrupt") {
      ::kill(p.Pid(), SIGINT);
    } else {
      ASSERT_FALSE(quarnc::terminator::TerminateOther("dispatcher-key-1"));
    }
    EXPECT_EQ(p.WaitExit(), c.code) << c.how;
  }
}

TEST_F(Dispatch, AFailedFirstProfileFetchEndsItWithOne) {
  // Past the front end's own check, which would refuse first.
  srv_.Script("api/v1/user/get-profile-and-hash", BackupServer::Envelope(403, "No such user"));
  Proc p(Torvik(),
         V{"cmd", "-Action=dispatch", "-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin",
           "-ValidateConfig=false"},
         Env("deny"), kPassword, work_.Path());
  EXPECT_EQ(p.WaitExit(), 1);
  const std::string err = p.ErrToItsEnd();
  EXPECT_TRUE(err.find("ERROR: ") != std::string::npos && err.find("No such user") != std::string::npos) << err;
  EXPECT_TRUE(stream_.Sessions().empty());
}

TEST_F(Dispatch, ARealBackupOfALocalVaultRunsAsItsJob) {
  // Here the children are the real program, in its own installation folder.
  tests::support::TempDir install("dispatch-real");
  std::error_code ec;
  std::filesystem::create_symlink(Torvik(), install / "torvik", ec);
  ASSERT_FALSE(ec);
  std::filesystem::create_directory_symlink(tests::support::BuildDir() + "/torvik/vendor", install / "vendor", ec);
  ASSERT_FALSE(ec);
  srv_.SetProfile(kUser, lib::fmt::Sprintf(
                             R"({"Username":"user01","Sources":{"I1":{"Description":"Hello","Engine":"engine1/stdout",)"
                             R"("EngineProps":{"COMMAND":"echo hello","SAVEAS":"hello.txt"}}},)"
                             R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"}},)"
                             R"("BackupRules":{"R1":{"Source":"I1","Destination":"V1"}}})",
                             install / "vault"));
  Proc p(Torvik(), V{"cmd", "-Action=dispatch", "-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin"},
         Env("deny"), kPassword, install.Path());
  WaitHello(0, 4);
  V job = RunJob(p, "RUN BACKUP R1");
  ASSERT_GE(job.size(), 3u);
  EXPECT_EQ(job.front().substr(55), "I1");
  EXPECT_EQ(job.back().substr(53), "0") << testing::PrintToString(job);
  auto jobs = srv_.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Detail.SourceGUID, "I1");
  EXPECT_EQ(jobs[0].Detail.Status, libquarn::JobStatus::Success);
  // Its job reference reached the GUI's lines, and its cancel key the server.
  EXPECT_NE(std::find(job.begin(), job.end(), job[0].substr(0, 9) + "JOBMSG " + job[0].substr(18, 37) +
                                                  "CONTROL JOBREF " + jobs[0].Detail.GUID),
            job.end())
      << testing::PrintToString(job);
  EXPECT_EQ(jobs[0].Detail.CancellationID, job[1].substr(57));
}

#if QUARN_TEST_HOOKS
constexpr double kScale = 100;  // 15 s heartbeats in 0.15 s, 30 s reconnections in 0.3 s

TEST_F(Dispatch, AReaderThatGoesAwayEndsItAtTheNextHeartbeat) {
  // As "| head -1" does.
  auto p = Start("deny", kScale, 1);
  EXPECT_EQ(p->WaitExit(), 0);
  EXPECT_EQ(p->Lines(), V{"PING"});
}

TEST_F(Dispatch, ScheduleRefreshAndReconnectOnTheScaledClock) {
  const std::string device = DeviceID();
  ASSERT_FALSE(device.empty());
  // The server speaks every 10 scaled seconds, as a live one does: on the fast clock
  // the two minutes a silent session is given last a moment, which a loaded machine
  // passes, and a session given up and made again would end the wrong session at the
  // drop below.
  stream_.SetScript({DispatcherStream::Step::HoldOpen(std::chrono::milliseconds(100))});
  // A run once, 15 minutes after the start (9 s of the test's time), of this device's
  // item: late enough that a dispatcher that a loaded machine starts late is running
  // when the run is due.
  const int64_t at = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count() + 900;
  srv_.SetProfile(kUser, lib::fmt::Sprintf(R"({"Username":"user01","Sources":{"S1":{"OwnerDevice":"%s"}},)"
                                           R"("BackupRules":{"R1":{"Source":"S1","Destination":"D1",)"
                                           R"("Schedules":[{"FrequencyType":8010,"SecondsPast":%d}]}}})",
                                           device, at));
  auto p = Start("deny", kScale);
  std::string start = p->WaitPrefix("DCONTROL JOBSTART ");
  ASSERT_FALSE(start.empty()) << p->Err();
  p->WaitPrefix("DCONTROL JOBEND " + start.substr(18, 36));
  WaitHello(0, 4);

  // A refresh that the server refuses for an unknown device logs the GUI out; the
  // dispatcher keeps running, and the schedule, searched again, starts nothing more.
  srv_.Script("api/v1/user/get-profile-and-hash", BackupServer::Envelope(403, "ERR_UNKNOWN_DEVICE"));
  ASSERT_TRUE(stream_.Push("PROFILE UPDATED"));
  EXPECT_EQ(p->WaitPrefix("DCONTROL LOGOUT"), "DCONTROL LOGOUT");
  ASSERT_TRUE(stream_.Push("PROFILE UPDATED"));
  EXPECT_EQ(p->WaitPrefix("DCONTROL PROFILEUPDATE"), "DCONTROL PROFILEUPDATE");
  EXPECT_FALSE(p->Exited());
  EXPECT_EQ(JobCalls(), 1u);

  // A dropped connection is made again, not at once but after its wait of at least
  // 30 s. A load on the machine only lengthens the wait, so only its lower bound is a
  // fact here; the range of the wait is the dispatcher's unit test's. The wait is
  // counted from the drop, which the client cannot have seen before it was sent: the
  // server's own record of the session's end comes whenever its task next runs.
  ASSERT_EQ(stream_.Sessions().size(), 1u) << "the first session was given up";
  const auto droppedAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(stream_.Drop());
  ASSERT_TRUE(stream_.WaitBegun(2, tests::support::kWaitLimit));
  WaitHello(1, 4);
  auto sessions = stream_.Sessions();
  ASSERT_TRUE(sessions[0].Ended);
  const double gap = std::chrono::duration<double>(sessions[1].Began - droppedAt).count() * kScale;
  EXPECT_GE(gap, 29.9);
  EXPECT_EQ(JobCalls(), 1u);
  // 15 s after the start, the software-update clean-up is also asked of the elevator.
  auto calls = Calls();
  auto cleanup = std::find_if(calls.begin(), calls.end(), [](const FakeTorvikCall& c) { return c.args.size() > 2 && c.args[2] == "cleanup-updates"; });
  ASSERT_NE(cleanup, calls.end());
  EXPECT_EQ(cleanup->args, (V{"cmd", "-Action", "cleanup-updates", "-Username", "user01", "-Server", srv_.URL(),
                              "-Elevate=true", "-PasswordOnStdin"}));
  EXPECT_EQ(cleanup->stdinData, "secret\n");
}

TEST_F(Dispatch, ASilentConnectionIsGivenUpAfterTwoMinutesAndMadeAgain) {
  auto p = Start("deny", kScale);
  WaitHello(0, 4);
  // The server says nothing more after the hello.
  ASSERT_TRUE(stream_.WaitEnded(1, tests::support::kWaitLimit)) << "still waiting on a silent connection";
  ASSERT_TRUE(stream_.WaitBegun(2, tests::support::kWaitLimit));
  auto s = stream_.Sessions();
  const double silent = std::chrono::duration<double>(s[0].EndedAt - s[0].Began).count() * kScale;
  EXPECT_GE(silent, 119.0);
  EXPECT_FALSE(p->Exited());
}

TEST_F(Dispatch, TheProfileIsFetchedAgainEveryTenMinutes) {
  const auto began = std::chrono::steady_clock::now();
  auto p = Start("deny", kScale);
  // Ten minutes are 6 s here.
  const std::string first = p->WaitPrefix("DCONTROL PROFILEUPDATE");
  ASSERT_EQ(first, "DCONTROL PROFILEUPDATE") << p->Err();
  const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() * kScale;
  EXPECT_GE(at, 599.0);
}

TEST_F(Dispatch, AFailedRefreshLeavesTheGuisSignedIn) {
  auto p = Start("deny");
  WaitHello(0, 4);
  const std::string path = "api/v1/user/get-profile-and-hash";
  struct Case {
    const char* what;
    tests::support::Fault fault;
  } cases[] = {
      {"an error of the server", BackupServer::Envelope(500, "Database unavailable")},
      {"an unavailable server", tests::support::Fault::WithStatus(503, "Service Unavailable")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t calls = srv_.Calls(path).size();
    srv_.Script(path, c.fault);
    ASSERT_TRUE(stream_.Push("PROFILE UPDATED"));
    ASSERT_TRUE(tests::support::Eventually([&] { return srv_.Calls(path).size() > calls; }));
    // A later refresh that works is seen after whatever the failed one wrote.
    const size_t from = p->Lines().size();
    ASSERT_TRUE(stream_.Push("PROFILE UPDATED"));
    ASSERT_EQ(p->WaitPrefix("DCONTROL PROFILEUPDATE", from), "DCONTROL PROFILEUPDATE");
  }
  const V lines = p->Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "DCONTROL LOGOUT"), 0) << testing::PrintToString(lines);
}

TEST_F(Dispatch, ARefreshWakesTheScheduleTimer) {
  const std::string device = DeviceID();
  ASSERT_FALSE(device.empty());
  auto p = Start("deny", kScale);
  WaitHello(0, 4);
  // Nothing was scheduled at the start: only a recalculation wakes the timer now.
  srv_.SetProfile(kUser, lib::fmt::Sprintf(R"({"Username":"user01","Sources":{"S1":{"OwnerDevice":"%s"}},)"
                                           R"("BackupRules":{"R1":{"Source":"S1","Destination":"D1",)"
                                           R"("Schedules":[{"FrequencyType":8015,"SecondsPast":60}]}}})",
                                           device));
  ASSERT_TRUE(stream_.Push("PROFILE UPDATED"));
  EXPECT_EQ(p->WaitPrefix("DCONTROL PROFILEUPDATE"), "DCONTROL PROFILEUPDATE");
  EXPECT_FALSE(p->WaitPrefix("DCONTROL JOBSTART ").empty()) << "the new schedule started nothing";
}

TEST_F(Dispatch, JobsOfTheServerOutliveTheConnection) {
  Script("when -BackupRule\nout ready\nwait\n");
  auto p = Start("deny", kScale);
  WaitHello(0, 4);
  ASSERT_TRUE(stream_.Push("RUN BACKUP R1"));
  const std::string msg =
      p->WaitLine([](const std::string& l) { return l.starts_with("DCONTROL JOBMSG ") && l.ends_with(" ready"); });
  ASSERT_FALSE(msg.empty());
  const std::string ref = msg.substr(16, 36);
  const std::string key = p->WaitPrefix("DCONTROL JOBTERMKEY " + ref).substr(57);
  ASSERT_TRUE(stream_.Drop());
  ASSERT_TRUE(stream_.WaitBegun(2, tests::support::kWaitLimit));
  WaitHello(1, 4);
  // The job ran on through the dropped connection and the new one.
  for (const auto& l : JobLines(p->Lines(), ref)) EXPECT_FALSE(l.starts_with("DCONTROL JOBEND ")) << l;
  auto calls = Calls();
  auto job = std::find_if(calls.begin(), calls.end(), [](const FakeTorvikCall& c) { return c.args.size() > 3 && c.args[3] == "-BackupRule"; });
  ASSERT_NE(job, calls.end());
  EXPECT_EQ(::kill(static_cast<pid_t>(job->pid), 0), 0) << "the job's process is gone";
  // Its cancel key, sent on the new connection, still ends it.
  ASSERT_TRUE(stream_.Push("CANCEL " + key));
  EXPECT_EQ(p->WaitPrefix("DCONTROL JOBEND " + ref), "DCONTROL JOBEND " + ref + " 1");
}

TEST_F(Dispatch, ARefusedOrUnansweredLoginIsTriedAgain) {
  // Scaled seconds between the starts of sessions i and i + 1.
  auto gap = [](const DispatcherStream::Session& a, const DispatcherStream::Session& b) {
    return std::chrono::duration<double>(b.Began - a.Began).count() * kScale;
  };
  stream_.SetLoginReply("403 Forbidden");
  auto p = Start("deny", kScale);
  ASSERT_TRUE(stream_.WaitBegun(2, tests::support::kWaitLimit));
  stream_.SetLoginUnanswered(true);
  ASSERT_TRUE(stream_.WaitBegun(3, tests::support::kWaitLimit));
  stream_.SetLoginUnanswered(false);
  stream_.SetLoginReply("200 OK");
  ASSERT_TRUE(stream_.WaitBegun(4, tests::support::kWaitLimit));
  WaitHello(3, 4);
  auto s = stream_.Sessions();
  // The gaps are measured from when the server saw each upgrade request, which comes a
  // connection and a TLS handshake after the dispatcher's own clock starts: on a loaded
  // machine those can take many scaled seconds, so the bounds only tell a wait from
  // none. That each wait ends at all is shown by the sessions that followed; its exact
  // length is the reconnection rule's own test.
  EXPECT_GE(gap(s[0], s[1]), 20.0) << "tried again without the reconnection wait";
  // The login that got no answer was waited for (120 s), then given up.
  EXPECT_GE(gap(s[2], s[3]), 100.0) << "an unanswered login given up early";
  EXPECT_TRUE(s[1].LoginSeen);
  EXPECT_TRUE(s[1].Received.empty());
  EXPECT_FALSE(p->Exited());
}
#endif

}  // namespace
