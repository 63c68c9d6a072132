// A backup started through the delegate: the real delegate and its relay, the real
// dispatcher (the fake torvik of the working folder becomes the real one for the
// "dispatch" role) and the real client action, against the test backup server; the job
// child is the fake, so the test decides when the job ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.h"
#include "tests/support/backup_server.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/local_account.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/program_child.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using namespace std::chrono_literals;
using tests::support::BackupServer;
using V = std::vector<std::string>;

// Follows a backup from sign-in to the end of its job, and then the ways in which one is refused.
// The fixture writes the script that the fake torvik obeys, and the fake's record of its runs
// serves both to check the jobs and to find the processes to kill. StartDelegate comes first and
// SignIn second, because a backup asked for before sign-in is turned down. The job then runs until
// the test creates the file "go", and the listener from SignIn reports its start, messages and
// end.
std::string Torvik() { return tests::support::BuildDir() + "/torvik/torvik"; }

using tests::support::Eventually;

class DelegateBackup : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    // The source S1 named here is the one that the backups ask for.
    srv_.AddAccount("user01", "secret", R"({"Username":"user01","Sources":{"S1":{"Engine":"engine1/file"}}})");
    ASSERT_FALSE(srv_.Start());
    ASSERT_TRUE(tests::support::InstallFakeTorvik(work_.Path()));
    ::mkdir((work_ / "app").c_str(), 0700);
    ::mkdir((work_ / "pd").c_str(), 0700);
    // Each "when" opens the part for one role. The job reads its whole input, prints a line and
    // then waits for the file "go". The stream is a temporary, so the script is written out and
    // closed before any program starts.
    std::ofstream(work_ / "script") << "when dispatch\nexec " << Torvik() << "\n"
                                    << "when run-backup\nstdin all\nout job started\nwait-file " << (work_ / "go")
                                    << "\nexit 0\n";
  }
  // The listener and the delegate are let go before the record is read, and the folder of the
  // sockets is taken down last, after the programs that use it.
  void TearDown() override {
    listener_.reset();
    delegate_.reset();
    // The fake becomes the real dispatcher through exec, which keeps the pid, so the recorded pid
    // reaches that process too.
    for (const auto& c : tests::support::ReadFakeTorvikCalls(work_ / "record")) ::kill(static_cast<pid_t>(c.pid), SIGKILL);
    PipeDirTest::TearDown();
  }
  std::map<std::string, std::string> Env() const {
    auto env = tests::support::FakeTorvikEnv(work_ / "record", work_ / "script");
    env["PATH"] = "/usr/bin:/bin";
    env["APPDATA"] = work_ / "app";
    env["PROGRAMDATA"] = work_ / "pd";
    // Every program started with this environment looks for its sockets in the same folder, which
    // is how they find one another.
    env["QUARN_PIPE_DIR"] = dir_;
    env["QUARN_EVENTLOG_FILE"] = work_ / "events.log";
    env["QUARN_REGISTRY_FILE"] = work_ / "registry.json";
    env["QUARN_TEST_TIME_SCALE"] = "100";
    return env;
  }
  void StartDelegate() {
    delegate_ = std::make_unique<tests::support::ProgramChild>(Torvik(), V{"cmd", "-Action=delegate-server", "-ValidateConfig=false"}, Env(), "",
                                        work_.Path());
    // The socket's file is the sign that the delegate can be reached. A failed ASSERT returns from
    // this helper only, not from the test that called it.
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(dir_ + "/quarn.delegate.authentication.v1"); }));
  }
  // Signs in through a listener and waits until the dispatcher serves its local RPC;
  // the RPC socket's path.
  std::string SignIn() {
    // Kept in the fixture, since the tests go on reading job lines from it after this method
    // returns.
    listener_ = std::make_unique<tests::support::ProgramChild>(Torvik(), 
        V{"cmd", "-Action=dispatch-proxy-listen", "-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin"},
        Env(), "secret\n", work_.Path());
    const std::string line = listener_->WaitLine([](const std::string& l) { return l.starts_with("DCONTROL RPC_ENDPOINT "); });
    EXPECT_FALSE(line.empty()) << listener_->Err();
    // The prefix "DCONTROL RPC_ENDPOINT " is 22 characters long, so what remains is the end of the
    // socket's name: a line ending in "abc" gives "quarn.dispatch-rpc.v1.abc".
    const std::string socket = dir_ + "/quarn.dispatch-rpc.v1." + line.substr(22);
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(socket); }));
    return socket;
  }
  // The default option is followed through the whole chain: "-StopAfter=60" here must reach the
  // job as the two arguments "-StopAfter" and "60".
  std::unique_ptr<tests::support::ProgramChild> RunBackup(const std::string& password, const V& options = {"-StopAfter=60"}) {
    V args{"cmd", "-Action=run-backup-delegate", "-Source=S1", "-Destination=V1"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin"});
    return std::make_unique<tests::support::ProgramChild>(Torvik(), args, Env(), password + "\n", work_.Path());
  }
  std::vector<tests::support::FakeTorvikCall> Jobs() {
    std::vector<tests::support::FakeTorvikCall> out;
    for (auto& c : tests::support::ReadFakeTorvikCalls(work_ / "record")) {
      // The dispatcher's start is in the same record, so jobs are told apart by their role, the
      // third argument. The size is checked first because a shorter call has no such argument.
      if (c.args.size() > 2 && c.args[2] == "run-backup") out.push_back(c);
    }
    return out;
  }
  // curl on the socket: "<status> <body>".
  std::string Curl(const std::string& socket, const V& args, const std::function<bool()>& as = {}) {
    // "-w" puts a blank and the status after the body, where the lines below split them.
    V curl = {"-s", "-w", " %{http_code}", "--unix-socket", socket};
    curl.insert(curl.end(), args.begin(), args.end());
    auto c = tests::support::RunProgram("/usr/bin/curl", curl, {}, "", "", as);
    // The last blank is the one that "-w" added, so blanks in the body do no harm: "404 NOT FOUND
    // 404" becomes "404 404 NOT FOUND".
    const size_t sp = c.out.rfind(' ');
    // Without any blank there is no status to split off, so curl's exit code is returned in its
    // place.
    if (sp == std::string::npos) return "curl: " + std::to_string(c.code);
    return c.out.substr(sp + 1) + " " + c.out.substr(0, sp);
  }

  tests::support::TempDir work_{"delegatebackup"};
  BackupServer srv_;
  std::unique_ptr<tests::support::ProgramChild> delegate_, listener_;
};

TEST_F(DelegateBackup, ReturnsOnlyAfterTheJobChildEnded) {
  StartDelegate();
  const std::string rpc = SignIn();
  auto action = RunBackup("secret");
  // The action returns only at the end of the job, so the job's start has to be seen in the record
  // instead.
  ASSERT_TRUE(Eventually([&] { return !Jobs().empty(); })) << action->Err();
  const std::string start = listener_->WaitLine([](const std::string& l) { return l.starts_with("DCONTROL JOBSTART "); });
  // 18 characters of "DCONTROL JOBSTART ", 36 of the job's reference and at least the blank after
  // it make 55; the substr below relies on this.
  ASSERT_GE(start.size(), 55u);
  const std::string ref = start.substr(18, 36);
  EXPECT_EQ(start, "DCONTROL JOBSTART " + ref + " S1");
  // Once this line has come, the job has read its input and only the file "go" holds it, so the
  // next check meets a job that is running.
  ASSERT_FALSE(listener_->WaitLine([&](const std::string& l) { return l == "DCONTROL JOBMSG " + ref + " job started"; }).empty());
  EXPECT_FALSE(action->WaitExit(50ms)) << "the action ended while its job still runs";
  // The backup holds no lock of the delegate: its state is answered meanwhile.
  auto state = tests::support::RunProgram(Torvik(), {"cmd", "-Action=delegate-status", "-ValidateConfig=false"}, Env(),
                                          "", work_.Path());
  EXPECT_EQ(state.code, 0) << state.err;
  EXPECT_NE(state.out.find(R"("CurrentState":1)"), std::string::npos) << state.out;

  // The empty file is enough: its existence lets the job go on to its exit.
  std::ofstream(work_ / "go") << "";
  EXPECT_EQ(action->WaitExit(), 0) << action->Err();
  // The action prints nothing itself; the job's output went to the listener.
  EXPECT_EQ(action->Lines(), V{});
  EXPECT_FALSE(listener_->WaitLine([&](const std::string& l) { return l == "DCONTROL JOBEND " + ref + " 0"; }).empty());
  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].args, (V{"cmd", "-Action", "run-backup", "-Source", "S1", "-Destination", "V1", "-Username",
                             "user01", "-Server", srv_.URL(), "-PasswordOnStdin", "-StopAfter", "60"}));
  // RunBackup sent the password with a line feed, and the job receives it without one.
  EXPECT_EQ(jobs[0].stdinData, "secret");

  // The RPC as any program of this account meets it.
  EXPECT_EQ(Curl(rpc, {"http://x/run-backup"}), "404 404 NOT FOUND");
  // Only the status is compared, as the text of the error is left open.
  EXPECT_EQ(Curl(rpc, {"-X", "POST", "--data-binary", "not json", "http://x/run-backup"}).substr(0, 4), "500 ");
  // Still the one job from above: neither request started another.
  EXPECT_EQ(Jobs().size(), 1u);
}

TEST_F(DelegateBackup, RefusedSignedOutWithAnotherPasswordOrToAnotherAccount) {
  StartDelegate();
  // Nobody has signed in yet, so even the right password is refused.
  auto out = RunBackup("secret");
  EXPECT_EQ(out->WaitExit(), 1);
  EXPECT_TRUE(out->Err().ends_with("\nUnexpected HTTP 400: not logged in\n")) << out->Err();
  // A client that accepts gzip gets the reply compressed.
  auto z = tests::support::RunProgram("/usr/bin/curl", {"-s", "-i", "--compressed", "--unix-socket",
                                                        dir_ + "/quarn.delegate.authentication.v1", "-X", "POST",
                                                        "http://x/run-backup"});
  // "-i" shows the headers and "--compressed" unpacks the body, so the header proves the
  // compression while the text can still be compared in plain form.
  EXPECT_NE(z.out.find("Content-Encoding: gzip\r\n"), std::string::npos) << z.out;
  EXPECT_TRUE(z.out.ends_with("\r\n\r\nnot logged in")) << z.out;

  const std::string rpc = SignIn();
  const std::string api = dir_ + "/quarn.delegate.authentication.v1";
  // Any local program can reach the delegate: only the account's password starts a backup.
  EXPECT_EQ(Curl(api, {"-X", "POST", "--data-urlencode", "Source=S1", "--data-urlencode", "Password=guess",
                       "http://x/run-backup"}),
            "403 not authorised");
  // A bad "Options" field is the decoder's error, and nothing starts.
  const std::string opts = Curl(api, {"-X", "POST", "--data-urlencode", "Options={", "--data-urlencode", "Password=secret",
                                 "http://x/run-backup"});
  // The password in this request is the right one, so the refusal comes from the options alone.
  EXPECT_EQ(opts.substr(0, 4), "500 ") << opts;
  EXPECT_TRUE(Jobs().empty());

  std::string why;
  auto other = tests::support::TestAccount(why);
  // The checks above need no second account and have already run when the test is skipped here.
  if (!other) GTEST_SKIP() << why;
  // The folder lets the other account reach the sockets; the RPC's own rule refuses it.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec);
  // A well-formed request, so that a refusal is due to the account that sends it.
  const std::string body = R"({"s":"S1","d":"V1"})";
  // "-m 20" ends curl after 20 seconds, should the socket take the connection and never answer.
  const std::string got = Curl(rpc, {"-m", "20", "-X", "POST", "--data-binary", body, "http://x/run-backup"}, [&] { return other->Become(); });
  // How the refusal looks is left open: an error status and a dropped connection both pass, and
  // the empty job list below confirms that nothing ran.
  EXPECT_FALSE(got.starts_with("200")) << got;
  EXPECT_TRUE(Jobs().empty());
  // The delegate's own API is open to every account: the other account is answered.
  EXPECT_EQ(Curl(api, {"http://x/state"}, [&] { return other->Become(); }),
            "404 404 NOT FOUND");
}

}  // namespace
