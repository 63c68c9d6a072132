// The delegate as the other local accounts of the computer meet it: started as root the
// way its service unit starts it (1,024 descriptors), signed in to the root account's
// backup server, and reached by real accounts (tests/support/local_account) that run the
// real torvik client actions: an ordinary one with a backup server of its own, and one
// of the administrators' group. The dispatcher is the fake torvik of the working folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "lib/localsocket/localsocket.h"
#include "tests/support/backup_server.h"
#include "tests/support/elevator.h"
#include "tests/support/event_log.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/local_account.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/program_child.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using namespace std::chrono_literals;
using tests::support::BackupServer;
using tests::support::LocalAccount;
using tests::support::TorvikRun;
using V = std::vector<std::string>;

constexpr const char* kAdmins = "quarn-test-admins";

std::string Torvik() { return tests::support::BuildDir() + "/torvik/torvik"; }

class DelegateAccounts : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    std::string why;
    plain_ = tests::support::TestAccount(why);
    if (plain_) admin_ = tests::support::TestAccountInGroup(kAdmins, why);
    if (!plain_ || !admin_) GTEST_SKIP() << why;
    // The other accounts run torvik from a folder they can reach, whatever folder the
    // build lies under.
    auto folder = tests::support::TorvikFolderFor(*plain_, why);
    if (!folder) GTEST_SKIP() << why;
    folder_ = *folder;
    srv_.AddAccount("user01", "secret", R"({"Username":"user01"})");
    own_.AddAccount("other01", "otherpw", R"({"Username":"other01"})");
    ASSERT_FALSE(srv_.Start());
    ASSERT_FALSE(own_.Start());
    ASSERT_TRUE(tests::support::InstallFakeTorvik(work_.Path()));
    // The other accounts reach the sockets, the program's time zones and a registry
    // file of their own; the service's data folders stay root's alone.
    for (const std::string& d : {dir_, work_.Path()}) ::chmod(d.c_str(), 0755);
    ::mkdir((work_ / "app").c_str(), 0700);
    ::mkdir((work_ / "pd").c_str(), 0700);
    ::mkdir((work_ / "accounts").c_str(), 0777);
    std::ofstream(work_ / "script") << "when dispatch\nstdin all\nout PING\nwait\n";
  }
  void TearDown() override {
    delegate_.reset();
    for (const auto& c : tests::support::ReadFakeTorvikCalls(work_ / "record")) ::kill(static_cast<pid_t>(c.pid), SIGKILL);
    PipeDirTest::TearDown();
  }
  std::map<std::string, std::string> Env(const std::optional<LocalAccount>& who = std::nullopt) const {
    std::map<std::string, std::string> env;
    env["PATH"] = "/usr/bin:/bin";
    env["QUARN_PIPE_DIR"] = dir_;
    env["QUARN_TEST_TIME_SCALE"] = "100";
    env["QUARN_ELEVATOR_GROUP"] = kAdmins;
    if (who) {
      env["QUARN_REGISTRY_FILE"] = work_ / ("accounts/" + who->name + ".json");
      env["HOME"] = work_ / "accounts";
      return env;
    }
    auto fake = tests::support::FakeTorvikEnv(work_ / "record", work_ / "script");
    env.insert(fake.begin(), fake.end());
    env["APPDATA"] = work_ / "app";
    env["PROGRAMDATA"] = work_ / "pd";
    env["QUARN_EVENTLOG_FILE"] = work_ / "events.log";
    env["QUARN_REGISTRY_FILE"] = work_ / "registry.json";
    return env;
  }
  // Where an account's torvik runs: root's from the build, another account's from the
  // folder it can reach (with its time zones beside it).
  std::string Bin(const std::optional<LocalAccount>& who) const { return who ? folder_ + "/torvik" : Torvik(); }
  std::string Dir(const std::optional<LocalAccount>& who) const { return who ? folder_ : work_.Path(); }
  static std::function<bool()> As(const std::optional<LocalAccount>& who) {
    if (!who) return {};
    return [who] { return who->Become(); };
  }
  // As the service unit starts it: root, with the descriptors a shell's ulimit gives.
  void StartDelegate() {
    delegate_ = std::make_unique<tests::support::ProgramChild>(
        Torvik(), V{"cmd", "-Action=delegate-server", "-ValidateConfig=false"}, Env(), "", work_.Path(), [] {
          rlimit r{1024, 1024};
          return ::setrlimit(RLIMIT_NOFILE, &r) == 0;
        });
    ASSERT_TRUE(tests::support::Eventually([&] { return std::filesystem::exists(dir_ + "/quarnc.fence.v1"); }));
  }
  TorvikRun Run(const V& args, const std::optional<LocalAccount>& who = std::nullopt, const std::string& input = "") {
    return tests::support::RunProgram(Bin(who), args, Env(who), input, Dir(who), As(who));
  }
  TorvikRun Status(const std::optional<LocalAccount>& who = std::nullopt) {
    return Run({"cmd", "-Action=delegate-status", "-ValidateConfig=false"}, who);
  }
  static V ListenArgs(const std::string& user, const BackupServer& server) {
    return {"cmd", "-Action=dispatch-proxy-listen", "-Username=" + user, "-Server=" + server.URL(), "-PasswordOnStdin"};
  }
  // A GUI's listener, signed in: it stays.
  std::unique_ptr<tests::support::ProgramChild> Listen(const std::string& user, const std::string& password,
                                                       const BackupServer& server,
                                                       const std::optional<LocalAccount>& who = std::nullopt) {
    auto l = std::make_unique<tests::support::ProgramChild>(Bin(who), ListenArgs(user, server), Env(who), password,
                                                            Dir(who), As(who));
    EXPECT_FALSE(l->WaitLine([](const std::string& line) { return line == "DCONTROL YOU_ARE_LISTENING"; }).empty())
        << l->Err();
    return l;
  }
  // A GUI's listener that is refused: its outcome (code -1 when it was let in).
  TorvikRun Refused(const std::string& user, const std::string& password, const BackupServer& server,
                    const std::optional<LocalAccount>& who) {
    tests::support::ProgramChild l(Bin(who), ListenArgs(user, server), Env(who), password, Dir(who), As(who));
    TorvikRun r;
    r.code = l.WaitExit().value_or(-1);
    r.err = l.Err();
    return r;
  }
  std::string ConfigBytes() { return tests::support::ReadWhole(work_ / "app/torvik/config.dat"); }
  V Dispatchers() {
    V users;
    for (auto& c : tests::support::ReadFakeTorvikCalls(work_ / "record")) {
      if (c.args.size() > 4 && c.args[2] == "dispatch") users.push_back(c.args[4]);
    }
    return users;
  }
  V Events() { return tests::support::EventLogTexts(work_ / "events.log"); }
  std::string SignedInAs() {
    const std::string out = Status().out;
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(R"re("CurrentState":(\d),"Creds":\{"Username":"([^"]*)")re"))) return out;
    return m[1].str() + " " + m[2].str();
  }

  tests::support::TempDir work_{"delegate-accounts"};
  BackupServer srv_, own_;
  std::optional<LocalAccount> plain_, admin_;
  std::unique_ptr<tests::support::ProgramChild> delegate_;
  std::string folder_;
};

// Whoever picks the computer's sign-in picks the server that root's dispatcher obeys
// and whose account the elevator then serves: only administrators may change it.
TEST_F(DelegateAccounts, OnlyAnAdministratorChangesTheComputersSignIn) {
  StartDelegate();
  auto root = Listen("user01", "secret", srv_);
  ASSERT_EQ(SignedInAs(), "1 user01");
  const std::string saved = ConfigBytes();
  ASSERT_FALSE(saved.empty());
  ASSERT_EQ(Dispatchers(), V{"user01"});

  // The ordinary account signs in to a server of its own, as its GUI would.
  TorvikRun refused = Refused("other01", "otherpw", own_, plain_);
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("Couldn't log in: not authorised"), std::string::npos) << refused.err;
  const V ev = Events();
  const std::string warning = "Refused to sign this computer in as other01 on " + own_.URL() + " for uid " +
                              std::to_string(plain_->uid) + ": not an administrator of this computer";
  EXPECT_NE(std::find(ev.begin(), ev.end(), warning), ev.end()) << ev.back();
  // And signs the computer out, turns automatic sign-in off and hides file names.
  for (const V& args : {V{"cmd", "-Action=unauth-delegate", "-ValidateConfig=false"},
                        V{"cmd", "-Action=delegate-set-autologin", "-ValidateConfig=false", "-ExtraData=true"},
                        V{"cmd", "-Action=delegate-set-viewfilenames", "-ValidateConfig=false", "-ExtraData=prevent"}}) {
    SCOPED_TRACE(args[1]);
    TorvikRun r = Run(args, plain_);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Unexpected HTTP 403"), std::string::npos) << r.err;
  }
  EXPECT_EQ(SignedInAs(), "1 user01");
  EXPECT_EQ(Status(plain_).out, Status().out);
  EXPECT_EQ(ConfigBytes(), saved);
  EXPECT_EQ(Dispatchers(), V{"user01"});

  // The elevator serves the signed-in account's steps for anyone: not the other one's.
  tests::support::RealElevator elevator(
      dir_, {{"APPDATA", work_ / "app"}, {"PROGRAMDATA", work_ / "pd"}, {"QUARN_ELEVATOR_GROUP", kAdmins}});
  ASSERT_TRUE(elevator.Ok()) << elevator.Output();
  TorvikRun step =
      Run({"cmd", "-Action", "hv-browse", "-Username", "other01", "-Server", own_.URL(), "-PasswordOnStdin", "-Elevate"},
          plain_, "otherpw\n");
  EXPECT_EQ(step.err, "Unsupported command\n\n") << step.out;

  // The saved sign-in stays open to every account: its GUI listens to the running
  // dispatcher, and nothing is saved or started anew.
  auto same = Listen("user01", "secret", srv_, plain_);
  EXPECT_EQ(ConfigBytes(), saved);
  EXPECT_EQ(Dispatchers(), V{"user01"});

  // An administrator signs the computer in to another account, and out.
  auto admin = Listen("other01", "otherpw", own_, admin_);
  EXPECT_EQ(SignedInAs(), "1 other01");
  EXPECT_EQ(Dispatchers(), (V{"user01", "other01"}));
  TorvikRun out = Run({"cmd", "-Action=unauth-delegate", "-ValidateConfig=false"}, admin_);
  EXPECT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(SignedInAs(), "0 ");
}

// A server address or user name that the front end would refuse never reaches the
// server check, which would have root fetch it.
TEST_F(DelegateAccounts, ASignInTheFrontEndWouldRefuseIsAnInvalidRequest) {
  StartDelegate();
  const std::string api = dir_ + "/quarn.delegate.authentication.v1";
  const std::string rest = R"(,"Password":"secret","Server":")" + srv_.URL() + R"("})";
  for (const std::string& body : {std::string(R"({"Username":"user01","Password":"secret","Server":"file:///etc/passwd"})"),
                                  std::string(R"({"Username":"user01","Password":"secret"})"),
                                  R"({"Username":"us)" + std::string("\xff\xfe") + R"(er01")" + rest,
                                  R"({"Username":"user 01")" + rest, R"({"Username":"u1")" + rest}) {
    SCOPED_TRACE(body);
    auto c = tests::support::RunProgram("/usr/bin/curl", {"-s", "-w", " %{http_code}", "--unix-socket", api, "-X", "POST",
                                                          "--data-binary", body, "http://x/auth"});
    EXPECT_EQ(c.out, "Invalid request 400");
  }
  EXPECT_TRUE(srv_.Calls().empty());
  EXPECT_EQ(SignedInAs(), "0 ");
}

// Connects n times to the socket at path and holds the connections until told to let
// go; a process of the account, with descriptors enough for them all.
class Holder {
 public:
  Holder(const LocalAccount& who, const std::vector<std::string>& paths, int n) {
    int ready[2], go[2];
    // Not inherited by the programs the test starts later, which would hold them open.
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      rlimit r{8192, 8192};
      if (::setrlimit(RLIMIT_NOFILE, &r) != 0 || !who.Become()) ::_exit(2);
      int held = 0;
      for (const std::string& path : paths) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        for (int i = 0; i < n; i++) {
          int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
          if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) held++;
        }
      }
      [[maybe_unused]] ssize_t w = ::write(ready[1], &held, sizeof held);
      char b;
      [[maybe_unused]] ssize_t rd = ::read(go[0], &b, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    if (::read(ready[0], &held_, sizeof held_) != sizeof held_) held_ = -1;
    ::close(ready[0]);
  }
  ~Holder() { LetGo(); }
  int Held() const { return held_; }
  void LetGo() {
    if (go_ >= 0) ::close(go_);
    go_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  int held_ = -1;
};

// One account's idle connections, more than the service has descriptors, to its API and
// its fence: every other account is still served at once, and the service outlives them.
TEST_F(DelegateAccounts, IdleConnectionsOfOneAccountTakeNeitherTheServiceNorItsFenceDown) {
  StartDelegate();
  auto root = Listen("user01", "secret", srv_);
  Holder holder(*plain_, {dir_ + "/quarn.delegate.authentication.v1", dir_ + "/quarnc.fence.v1"}, 1100);
  ASSERT_EQ(holder.Held(), 2200);

  const auto start = std::chrono::steady_clock::now();
  TorvikRun s = Status(admin_);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(s.code, 0) << s.err;
  EXPECT_NE(s.out.find(R"("CurrentState":1)"), std::string::npos) << s.out;
  tests::support::ProgramChild fence(Bin(admin_), {"cmd", "-Action=fence", "-ValidateConfig=false"}, Env(admin_), "",
                                     Dir(admin_), As(admin_));
  EXPECT_FALSE(fence.WaitLine([](const std::string& l) { return l.starts_with("YOUARE "); }).empty()) << fence.Err();

  holder.LetGo();
  EXPECT_FALSE(delegate_->WaitExit(0ms)) << delegate_->Err();
  EXPECT_EQ(Status().code, 0);
  EXPECT_FALSE(delegate_->WaitExit(0ms)) << delegate_->Err();
}

// A dispatcher's job runs as root, and its cancel pipe is root's alone: the GUI of the
// signed-in account cancels it through the delegate, and a cancel that reaches nothing
// says so.
TEST_F(DelegateAccounts, AJobOfTheSignedInAccountIsCancelledThroughTheDelegate) {
  StartDelegate();
  auto root = Listen("user01", "secret", srv_);
  const std::string key = "0b7d5a52-8c1e-4f4e-9a43-3c2d1e0f9a8b";
  auto job = lib::localsocket::NewServer(std::string("quarn.process.") + key);
  ASSERT_TRUE(job) << job.error().Text();
  auto cancelled = std::async(std::launch::async, [&] { return (*job)->Accept(); });
  auto cancel = [&](const V& account, const std::string& password) {
    V args{"cmd", "-Action=terminate-other", "-ValidateConfig=false", "-ExtraData=" + key};
    args.insert(args.end(), account.begin(), account.end());
    return Run(args, plain_, password);
  };
  const V signedIn{"-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin"};
  struct Case {
    const char* what;
    V account;
    std::string password;
  } refused[] = {
      {"no account", {}, ""},
      {"another password", signedIn, "guess\n"},
      {"another account", {"-Username=other01", "-Server=" + own_.URL(), "-PasswordOnStdin"}, "otherpw\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    TorvikRun r = cancel(c.account, c.password);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.starts_with("Couldn't cancel: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(cancelled.wait_for(0ms), std::future_status::timeout);
  }
  TorvikRun r = cancel(signedIn, "secret\n");
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(cancelled.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(cancelled.get());
}

}  // namespace
