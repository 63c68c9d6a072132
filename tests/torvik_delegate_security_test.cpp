// The delegate as the other local accounts of the computer meet it: started as root the
// way its service unit starts it (1,024 descriptors), signed in to the root account's
// backup server, and reached by real accounts (tests/support/local_account) that run the
// real torvik client actions: an ordinary one with a backup server of its own, and one
// of the administrators' group. The dispatcher is the fake torvik of the working folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lib/localsocket/localsocket.h"
#include "lib/sync/scope_guard.h"
#include "quarnc/delegate/creds.h"
#include "quarnc/delegate/http.h"
#include "quarnc/delegate/limits.h"
#include "quarnc/terminator/terminator.h"
#include "tests/support/backup_server.h"
#include "tests/support/elevator.h"
#include "tests/support/event_log.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/local_account.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/program_child.h"
#include "tests/support/scoped_env.h"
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
  // realTime: the service's minutes are real ones (for bounds that count within them).
  // descriptors: the service's limit (a shell's ulimit gives 1,024).
  void StartDelegate(bool realTime = false, rlim_t descriptors = 1024) {
    auto env = Env();
    if (realTime) env.erase("QUARN_TEST_TIME_SCALE");
    delegate_ = std::make_unique<tests::support::ProgramChild>(
        Torvik(), V{"cmd", "-Action=delegate-server", "-ValidateConfig=false"}, env, "", work_.Path(), [descriptors] {
          rlimit r{descriptors, descriptors};
          return ::setrlimit(RLIMIT_NOFILE, &r) == 0;
        });
    ASSERT_TRUE(tests::support::Eventually([&] { return std::filesystem::exists(dir_ + "/quarnc.fence.v1"); }));
  }
  TorvikRun Run(const V& args, const std::optional<LocalAccount>& who = std::nullopt, const std::string& input = "",
                std::optional<std::map<std::string, std::string>> env = std::nullopt) {
    return tests::support::RunProgram(Bin(who), args, env ? *env : Env(who), input, Dir(who), As(who));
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
        << user << " as " << (who ? who->name : "root") << ": " << l->Err() << "\nlines: " << testing::PrintToString(l->Lines())
        << "\nevents: " << testing::PrintToString(Events()) << "\ndelegate: " << delegate_->Err();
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
  // The ordinary account's long-running child (its fence action, held by the test's
  // fence server) with the cancel key: once its connection came, it runs, and its cancel
  // pipe was served before it began. Both null when it never connected.
  // An ordinary account's job without a folder of its own serves its cancel pipe in
  // "/tmp/quarn.pipe-<uid>", one folder for every test process that runs a job of that
  // account at once: a test that squats or removes it holds it alone meanwhile.
  class SharedPipeFolderHold {
   public:
    SharedPipeFolderHold(uid_t uid, bool alone)
        : fd_(::open(("/tmp/quarn-test-pipe-folder-" + std::to_string(uid) + ".lock").c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
      if (fd_ >= 0) ::flock(fd_, alone ? LOCK_EX : LOCK_SH);
    }
    ~SharedPipeFolderHold() {
      if (fd_ >= 0) ::close(fd_);
    }
    SharedPipeFolderHold(const SharedPipeFolderHold&) = delete;
    SharedPipeFolderHold& operator=(const SharedPipeFolderHold&) = delete;

   private:
    int fd_;
  };
  struct Held {
    std::shared_ptr<SharedPipeFolderHold> folder;
    std::unique_ptr<tests::support::ProgramChild> job;
    std::unique_ptr<lib::localsocket::Conn> conn;
  };
  // `holdFolder` false: the caller holds the account's shared pipe folder already.
  Held HeldJob(lib::localsocket::Listener& fence, std::map<std::string, std::string> env, const std::string& key,
               bool holdFolder = true) {
    env[quarnc::terminator::kEnvKey] = key;
    Held h;
    if (holdFolder) h.folder = std::make_shared<SharedPipeFolderHold>(plain_->uid, false);
    h.job = std::make_unique<tests::support::ProgramChild>(Bin(plain_), V{"cmd", "-Action=fence", "-ValidateConfig=false"},
                                                           env, "", Dir(plain_), As(plain_));
    auto conn = fence.Accept();
    EXPECT_TRUE(conn && (*conn)->Peer().uid == plain_->uid);
    if (!conn || (*conn)->Peer().uid != plain_->uid) return {};
    h.conn = std::move(*conn);
    return h;
  }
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
  // The dispatcher the sign-in started records itself once it runs.
  ASSERT_TRUE(tests::support::Eventually([&] { return Dispatchers() == V{"user01"}; }))
      << testing::PrintToString(Dispatchers());

  // The ordinary account signs in to a server of its own, as its GUI would.
  TorvikRun refused = Refused("other01", "otherpw", own_, plain_);
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("Couldn't log in: not authorised"), std::string::npos) << refused.err;
  const V ev = Events();
  const std::string warning = "Refused to sign this computer in as \"other01\" on \"" + own_.URL() + "\" for uid " +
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
  EXPECT_TRUE(tests::support::Eventually([&] { return Dispatchers() == V{"user01", "other01"}; }))
      << testing::PrintToString(Dispatchers());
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

// POSTs body to the delegate's path n times over one connection as the account (root
// when none): each reply's body and status, one a line.
std::vector<std::string> PostAs(const std::optional<LocalAccount>& who, const std::string& api, const std::string& path,
                                const std::string& body, int n, const std::string& bodyFile) {
  std::ofstream(bodyFile) << body;
  ::chmod(bodyFile.c_str(), 0644);
  V args{"-s", "--unix-socket", api};
  for (int i = 0; i < n; i++) {
    if (i > 0) args.push_back("--next");
    args.insert(args.end(), {"--unix-socket", api, "-w", " %{http_code}\n", "-X", "POST", "-H",
                             "Content-Type: application/json", "--data-binary", "@" + bodyFile, "http://x" + path});
  }
  std::function<bool()> as;
  if (who) as = [who] { return who->Become(); };
  auto r = tests::support::RunProgram("/usr/bin/curl", args, {{"PATH", "/usr/bin:/bin"}}, "", "/", as);
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// "/state" hands the password only to the accounts that chose to be signed in without
// it, root and the administrators: every other account signs in by typing it.
TEST_F(DelegateAccounts, AutomaticSignInHandsThePasswordOnlyToWhoChoseItAndTheAdministrators) {
  StartDelegate();
  auto root = Listen("user01", "secret", srv_);
  auto unlock = [&](const std::optional<LocalAccount>& who, bool on) {
    return Run({"cmd", "-Action=delegate-set-autologin", "-ValidateConfig=false", on ? "-ExtraData=false" : "-ExtraData=true",
                "-PasswordOnStdin"},
               who, "secret\n");
  };
  auto shown = [&](const std::optional<LocalAccount>& who) {
    const std::string out = Status(who).out;
    const bool password = out.find("secret") != std::string::npos;
    const bool two = out.find(R"("CurrentState":2)") != std::string::npos;
    EXPECT_EQ(password, two) << out;
    EXPECT_NE(out.find(R"("Username":"user01")"), std::string::npos) << out;
    return password;
  };
  ASSERT_EQ(unlock(std::nullopt, true).code, 0);
  EXPECT_TRUE(shown(std::nullopt));
  EXPECT_TRUE(shown(admin_));
  EXPECT_FALSE(shown(plain_));

  // The ordinary account chooses it for itself, and takes it back for itself.
  TorvikRun mine = unlock(plain_, true);
  ASSERT_EQ(mine.code, 0) << mine.err;
  EXPECT_TRUE(shown(plain_));
  mine = unlock(plain_, false);
  ASSERT_EQ(mine.code, 0) << mine.err;
  EXPECT_FALSE(shown(plain_));
  EXPECT_TRUE(shown(std::nullopt));

  // An administrator turning it off does so for every account.
  ASSERT_EQ(unlock(plain_, true).code, 0);
  ASSERT_EQ(Run({"cmd", "-Action=delegate-set-autologin", "-ValidateConfig=false", "-ExtraData=true"}, admin_).code, 0);
  EXPECT_FALSE(shown(plain_));
  EXPECT_FALSE(shown(std::nullopt));
}

// The earlier version kept automatic sign-in as one choice for every account, and its
// credentials file names nobody. After the upgrade root and the administrators keep it;
// every other account is told once, at its first look, that it must choose it again,
// and then has it again when it does.
TEST_F(DelegateAccounts, AnUpgradeKeepsAutomaticSignInWhereItMayAndSaysSoOnceWhereNot) {
  {
    const std::string app = work_ / "app", pd = work_ / "pd";
    tests::support::ScopedEnv a("APPDATA", &app), p("PROGRAMDATA", &pd);
    // As the earlier version wrote it: the consent settled, no account named.
    quarnc::delegate::DelegateServerConfig old;
    old.Creds = {"user01", "secret", srv_.URL(), true};
    old.PreventViewFilenames = false;
    ASSERT_FALSE(quarnc::delegate::SaveDiskConfig(old));
  }
  StartDelegate();
  struct Look {
    bool password, told;
  };
  auto look = [&](const std::optional<LocalAccount>& who) {
    const std::string out = Status(who).out;
    EXPECT_NE(out.find(R"("Username":"user01")"), std::string::npos) << out;
    const bool password = out.find("secret") != std::string::npos;
    EXPECT_EQ(password, out.find(R"("CurrentState":2)") != std::string::npos) << out;
    return Look{password, out.find(R"("AutoLoginLapsed":true)") != std::string::npos};
  };
  struct Case {
    const char* name;
    std::optional<LocalAccount> who;
    bool kept;
  };
  const std::vector<Case> cases = {{"root", std::nullopt, true}, {"administrator", admin_, true}, {"other", plain_, false}};
  for (const auto& c : cases) {
    const Look first = look(c.who), again = look(c.who);
    EXPECT_EQ(first.password, c.kept) << c.name;
    EXPECT_EQ(again.password, c.kept) << c.name;
    EXPECT_EQ(first.told, !c.kept) << c.name;
    EXPECT_FALSE(again.told) << c.name;
  }
  // Once means once: not again after the next start either.
  delegate_.reset();
  StartDelegate();
  ASSERT_TRUE(tests::support::Eventually([&] { return Status(plain_).out.find("user01") != std::string::npos; }));
  for (const auto& c : cases) {
    const Look l = look(c.who);
    EXPECT_EQ(l.password, c.kept) << c.name;
    EXPECT_FALSE(l.told) << c.name;
  }
  // The other account chooses it again, and has it.
  TorvikRun on = Run({"cmd", "-Action=delegate-set-autologin", "-ValidateConfig=false", "-ExtraData=false",
                      "-PasswordOnStdin"},
                     plain_, "secret\n");
  ASSERT_EQ(on.code, 0) << on.err;
  EXPECT_TRUE(look(plain_).password);
}

// Guessing the saved password: past a few wrong ones, the account's requests that need
// it get 429 without a check (a right one too), with one warning event; other accounts
// go on at once.
TEST_F(DelegateAccounts, AnAccountThatGuessesThePasswordIsHeldBackAlone) {
  StartDelegate(true);
  auto root = Listen("user01", "secret", srv_);
  const std::string api = dir_ + "/quarn.delegate.authentication.v1";
  const std::string wrong = R"({"Username":"user01","Password":"guess","Server":")" + srv_.URL() + R"("})";
  const auto replies = PostAs(plain_, api, "/auth", wrong, 40, work_ / "wrong.json");
  ASSERT_EQ(replies.size(), 40u);
  EXPECT_EQ(replies.front(), "not authorised 403");
  EXPECT_EQ(replies.back(), "Too many attempts 429");
  const size_t refused = std::count(replies.begin(), replies.end(), "not authorised 403");
  EXPECT_LT(refused, 10u);
  EXPECT_EQ(std::count(replies.begin(), replies.end(), "Too many attempts 429"), static_cast<long>(40 - refused));
  // Every route that checks the password, the right one included.
  const std::string right = R"({"Password":"secret"})";
  for (const char* route : {"/unlock", "/allow-view-filenames", "/lock", "/prevent-view-filenames"}) {
    EXPECT_EQ(PostAs(plain_, api, route, right, 1, work_ / "right.json"), V{"Too many attempts 429"}) << route;
  }
  TorvikRun signIn = Refused("user01", "secret", srv_, plain_);
  EXPECT_EQ(signIn.code, 1);
  EXPECT_NE(signIn.err.find("Too many attempts"), std::string::npos) << signIn.err;
  const V ev = Events();
  const std::string warning = "Too many wrong passwords from uid " + std::to_string(plain_->uid);
  EXPECT_EQ(std::count_if(ev.begin(), ev.end(), [&](const std::string& e) { return e.starts_with(warning); }), 1);

  // The administrator, and root, are not held back by it.
  auto admin = Listen("user01", "secret", srv_, admin_);
  TorvikRun s = Status(admin_);
  EXPECT_EQ(s.code, 0) << s.err;
  EXPECT_EQ(PostAs(admin_, api, "/unlock", right, 1, work_ / "right.json"), V{" 200"});
}

// The elevator's check of the signed-in account's password is a guess like any sent
// to the delegate, counted into the same limit: guesses through either hold back the
// account in both, with the one warning event; its right password meets the block, and
// other accounts are not held back.
TEST_F(DelegateAccounts, GuessesThroughTheElevatorMeetTheSameLimit) {
  StartDelegate(true);
  auto root = Listen("user01", "secret", srv_);
  tests::support::RealElevator elevator(dir_, {{"APPDATA", work_ / "app"},
                                               {"PROGRAMDATA", work_ / "pd"},
                                               {"QUARN_ELEVATOR_GROUP", kAdmins},
                                               {"QUARN_EVENTLOG_FILE", work_ / "events.log"}});
  ASSERT_TRUE(elevator.Ok()) << elevator.Output();
  auto step = [&](const std::optional<LocalAccount>& who, const std::string& password) {
    return Run({"cmd", "-Action=cleanup-updates", "-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin",
                "-Elevate=true"},
               who, password + "\n");
  };
  const TorvikRun allowed = step(plain_, "secret");
  ASSERT_EQ(allowed.code, 0) << allowed.err << elevator.Output();
  // Three runs of the five free wrong guesses.
  for (int i = 0; i < 15; i++) {
    TorvikRun r = step(plain_, "guess" + std::to_string(i));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Unsupported command\n\n") << r.out;
  }
  // Held back: the right password, through the elevator and through the delegate.
  EXPECT_EQ(step(plain_, "secret").code, 1);
  const std::string api = dir_ + "/quarn.delegate.authentication.v1";
  EXPECT_EQ(PostAs(plain_, api, "/unlock", R"({"Password":"secret"})", 1, work_ / "right.json"),
            V{"Too many attempts 429"});
  const V ev = Events();
  const std::string warning = "Too many wrong passwords from uid " + std::to_string(plain_->uid);
  EXPECT_EQ(std::count_if(ev.begin(), ev.end(), [&](const std::string& e) { return e.starts_with(warning); }), 1)
      << testing::PrintToString(ev);
  // An administrator goes on at once.
  EXPECT_EQ(step(admin_, "secret").code, 0);
}

// Fence connections opened and dropped as fast as an account likes: the errors of
// their ends are refusals like any other, a few events a minute.
TEST_F(DelegateAccounts, DroppedFenceConnectionsWriteFewEvents) {
  StartDelegate(true);
  const std::string fence = dir_ + "/quarnc.fence.v1";
  for (int i = 0; i < 2000; i++) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", fence.c_str());
    // Refused while the account holds its bound of connections: tried again.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) i--;
    ::close(fd);
  }
  // One more, held until the service has answered it: every earlier one has been seen.
  auto last = lib::localsocket::NewClient("quarnc.fence.v1");
  ASSERT_TRUE(last) << last.error().Text();
  char buf[64];
  ASSERT_TRUE((*last)->Read(buf));
  // The dropped ones failed at their first write, before this one was answered.
  ASSERT_TRUE(tests::support::Eventually([&] {
    const V ev = Events();
    return std::count_if(ev.begin(), ev.end(), [](const std::string& e) { return e.starts_with("Fence: "); }) >= 1;
  }));
  const V ev = Events();
  EXPECT_LE(std::count_if(ev.begin(), ev.end(), [](const std::string& e) { return e.starts_with("Fence: "); }),
            quarnc::delegate::RefusalEvents::kWritten)
      << testing::PrintToString(ev);
}

// A caller's text in an event is short and quoted, and one account's refusals write a
// few events a minute however many it sends.
TEST_F(DelegateAccounts, RefusalsWriteFewAndShortEvents) {
  StartDelegate(true);
  auto root = Listen("user01", "secret", srv_);
  const std::string api = dir_ + "/quarn.delegate.authentication.v1";
  const auto before = std::filesystem::file_size(work_ / "events.log");
  const std::string huge =
      R"({"Username":"user01","Password":"x","Server":"http://)" + std::string(1000000, 'a') + R"(/"})";
  const auto replies = PostAs(plain_, api, "/auth", huge, 40, work_ / "huge.json");
  EXPECT_EQ(replies, V(40, "Invalid request 400"));
  const std::string cancel = R"({"Creds":{"Username":"other01","Password":"x","Server":")" + own_.URL() +
                             R"("},"Key":"0b7d5a52-8c1e-4f4e-9a43-3c2d1e0f9a8b"})";
  const std::string other = R"({"Username":"other01","Password":"x","Server":")" + own_.URL() + R"("})";
  PostAs(plain_, api, "/prevent-view-filenames", "", 40, work_ / "empty.json");
  PostAs(plain_, api, "/cancel", cancel, 40, work_ / "cancel.json");
  PostAs(plain_, api, "/auth", other, 40, work_ / "other.json");
  EXPECT_LT(std::filesystem::file_size(work_ / "events.log") - before, 64u << 10);
  const V ev = Events();
  const std::string uid = "uid " + std::to_string(plain_->uid);
  EXPECT_EQ(std::count_if(ev.begin(), ev.end(), [&](const std::string& e) { return e.find(uid) != std::string::npos; }),
            5);
  // Another account's refusal is still written.
  PostAs(admin_, api, "/unlock", R"({"Password":"x"})", 1, work_ / "x.json");
  const V after = Events();
  const std::string adminUid = "for uid " + std::to_string(admin_->uid);
  EXPECT_EQ(std::count_if(after.begin(), after.end(),
                          [&](const std::string& e) { return e.find(adminUid) != std::string::npos; }),
            1);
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

// n connections of the account to the fence socket at path, held until told to let go;
// answering, each line read is answered with a line feed as a fence child does. Counts
// the "SHOWMAINWINDOW" lines that reach any of them once each was told what it is.
class FenceHolder {
 public:
  FenceHolder(const LocalAccount& who, const std::string& path, int n, bool answer) {
    int ready[2], go[2], result[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(result, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      ::close(result[0]);
      if (!who.Become()) ::_exit(2);
      std::vector<pollfd> fds;
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
      for (int i = 0; i < n; i++) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) fds.push_back({fd, POLLIN, 0});
      }
      int held = static_cast<int>(fds.size());
      fds.push_back({go[0], POLLIN, 0});
      std::vector<std::string> partial(fds.size());
      std::vector<bool> told(fds.size());
      bool settled = false;
      int shown = 0;
      for (;;) {
        // Once each connection knows whether it is the first, the account's own
        // hand-overs are over: only what comes later is counted.
        if (!settled && std::all_of(told.begin(), told.end() - 1, [](bool t) { return t; })) {
          settled = true;
          shown = 0;
          [[maybe_unused]] ssize_t w = ::write(ready[1], &held, sizeof held);
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds.back().revents) break;
        for (size_t i = 0; i + 1 < fds.size(); i++) {
          if (!fds[i].revents) continue;
          char buf[256];
          ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
          if (got <= 0) {
            fds[i].fd = -fds[i].fd - 1;  // ended: no longer polled
            told[i] = true;
            continue;
          }
          for (ssize_t k = 0; k < got; k++) {
            if (buf[k] != '\n') {
              partial[i] += buf[k];
              continue;
            }
            if (partial[i] == "SHOWMAINWINDOW") shown++;
            if (partial[i].starts_with("YOUARE ")) told[i] = true;
            partial[i].clear();
            if (answer) [[maybe_unused]] ssize_t aw = ::write(fds[i].fd, "\n", 1);
          }
        }
      }
      [[maybe_unused]] ssize_t rw = ::write(result[1], &shown, sizeof shown);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    ::close(result[1]);
    go_ = go[1];
    result_ = result[0];
    // A bound against a hang only: the connections settle within moments.
    pollfd r{ready[0], POLLIN, 0};
    if (::poll(&r, 1, 120000) != 1 || ::read(ready[0], &held_, sizeof held_) != sizeof held_) held_ = -1;
    ::close(ready[0]);
  }
  ~FenceHolder() { LetGo(); }
  int Held() const { return held_; }
  // The "SHOWMAINWINDOW" lines its connections were told.
  int LetGo() {
    if (go_ >= 0) ::close(go_);
    go_ = -1;
    if (result_ >= 0 && ::read(result_, &shown_, sizeof shown_) != sizeof shown_) shown_ = -1;
    if (result_ >= 0) ::close(result_);
    result_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return shown_;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1, result_ = -1;
  int held_ = -1, shown_ = -1;
};

// The single instance is one per account: an account's fence connections, all it may
// hold and whether they answer like a GUI's or not, neither tell another account's GUI
// that it is the second nor hear of its start.
TEST_F(DelegateAccounts, OneAccountsFenceConnectionsNeitherStopNorHearOfAnotherAccountsGui) {
  // On the real clock: the hand-over's five seconds, scaled, would last a moment that a
  // loaded machine's answering holder can miss; its master is then replaced, and the
  // hand-over it was sent is read only after the account's connections have settled.
  StartDelegate(true);
  for (bool answering : {false, true}) {
    SCOPED_TRACE(answering ? "answering" : "idle");
    FenceHolder holder(*plain_, dir_ + "/quarnc.fence.v1", 64, answering);
    ASSERT_EQ(holder.Held(), 64);
    for (const auto& who : {admin_, std::optional<LocalAccount>()}) {
      SCOPED_TRACE(who ? who->name : "root");
      tests::support::ProgramChild fence(Bin(who), {"cmd", "-Action=fence", "-ValidateConfig=false"}, Env(who), "",
                                         Dir(who), As(who));
      EXPECT_EQ(fence.WaitLine([](const std::string& l) { return l.starts_with("YOUARE "); }), "YOUARE SERVER")
          << fence.Err();
    }
    EXPECT_EQ(holder.LetGo(), 0);
  }
}

// n connections of the account to the socket at path, each sent requests requests at
// once and never read; Closed() counts those the service has closed since.
class Pipeliner {
 public:
  Pipeliner(const LocalAccount& who, const std::string& path, int n, int requests) {
    int ready[2], ask[2], answer[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(ask, O_CLOEXEC) != 0 || ::pipe2(answer, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(ask[1]);
      ::close(answer[0]);
      if (!who.Become()) ::_exit(2);
      std::string batch;
      for (int i = 0; i < requests; i++) batch += "POST /state HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
      std::vector<pollfd> fds;
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
      for (int i = 0; i < n; i++) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) continue;
        // As much as the socket takes: the rest is never sent.
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        [[maybe_unused]] ssize_t w = ::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL);
        fds.push_back({fd, POLLRDHUP, 0});
      }
      int held = static_cast<int>(fds.size());
      [[maybe_unused]] ssize_t w = ::write(ready[1], &held, sizeof held);
      for (char b; ::read(ask[0], &b, 1) == 1;) {
        ::poll(fds.data(), fds.size(), 0);
        int closed = static_cast<int>(
            std::count_if(fds.begin(), fds.end(), [](const pollfd& p) { return (p.revents & (POLLRDHUP | POLLHUP)) != 0; }));
        [[maybe_unused]] ssize_t aw = ::write(answer[1], &closed, sizeof closed);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(ask[0]);
    ::close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
    if (::read(ready[0], &held_, sizeof held_) != sizeof held_) held_ = -1;
    ::close(ready[0]);
  }
  ~Pipeliner() {
    if (ask_ >= 0) ::close(ask_);
    if (answer_ >= 0) ::close(answer_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  int Held() const { return held_; }
  int Closed() {
    int closed = -1;
    if (::write(ask_, "?", 1) != 1 || ::read(answer_, &closed, sizeof closed) != sizeof closed) return -1;
    return closed;
  }

 private:
  pid_t pid_ = -1;
  int ask_ = -1, answer_ = -1;
  int held_ = -1;
};

// Connections that send requests and never read their replies hold the service's
// tasks only for its write limit: then they are closed, and other accounts are served
// all the while.
TEST_F(DelegateAccounts, ConnectionsThatNeverReadTheirRepliesAreClosed) {
  StartDelegate();
  auto root = Listen("user01", "secret", srv_);
  Pipeliner never(*plain_, dir_ + "/quarn.delegate.authentication.v1", 64, 3000);
  ASSERT_EQ(never.Held(), 64);
  TorvikRun s = Status(admin_);
  EXPECT_EQ(s.code, 0) << s.err;
  // The write limit is the service's real 10 s.
  EXPECT_TRUE(tests::support::Eventually([&] { return never.Closed() == 64; }, std::chrono::seconds(120)))
      << never.Closed();
  EXPECT_EQ(Status(admin_).code, 0);
  EXPECT_FALSE(delegate_->WaitExit(0ms)) << delegate_->Err();
}

// However many accounts hold connections, the service stays below its descriptors and
// a new account is served: here one account holds more than the service's bound.
TEST_F(DelegateAccounts, AnAccountIsServedWhateverOthersHold) {
  StartDelegate(false, 150);
  auto root = Listen("user01", "secret", srv_);
  Holder holder(*plain_, {dir_ + "/quarn.delegate.authentication.v1", dir_ + "/quarnc.fence.v1"}, 64);
  ASSERT_EQ(holder.Held(), 128);
  // A bound against a hang only.
  auto status = std::async(std::launch::async, [&] { return Status(admin_); });
  ASSERT_EQ(status.wait_for(60s), std::future_status::ready);
  TorvikRun s = status.get();
  EXPECT_EQ(s.code, 0) << s.err;
  EXPECT_NE(s.out.find(R"("CurrentState":1)"), std::string::npos) << s.out;
  tests::support::ProgramChild fence(Bin(admin_), {"cmd", "-Action=fence", "-ValidateConfig=false"}, Env(admin_), "",
                                     Dir(admin_), As(admin_));
  EXPECT_EQ(fence.WaitLine([](const std::string& l) { return l.starts_with("YOUARE "); }), "YOUARE SERVER")
      << fence.Err();
  holder.LetGo();
  EXPECT_FALSE(delegate_->WaitExit(0ms)) << delegate_->Err();
}

// Eight accounts, each with all the connections it may open to the fence, idle (the
// service keeps many of them: each that outwaits its hand-over becomes a master of its
// account), and in the second case also to the API, sending requests and never reading
// the replies: the service stays below its descriptor limit, and every account that
// comes later is still served, its request answered and its GUI started. The first case
// holds more than the service's descriptors; the second is the service as its unit
// starts it.
TEST_F(DelegateAccounts, ANewAccountIsServedHoweverManyAccountsHoldConnections) {
  constexpr int kAccounts = 8, kPerAccount = quarnc::delegate::kConnectionsPerAccount;
  struct Case {
    rlim_t descriptors;
    bool neverReading;
  } cases[] = {{192, false}, {1024, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.descriptors) + " descriptors");
    // A service of its own for each case, waited for afresh.
    delegate_.reset();
    std::filesystem::remove(dir_ + "/quarnc.fence.v1");
    StartDelegate(false, c.descriptors);
    auto root = Listen("user01", "secret", srv_);
    struct Load {
      std::unique_ptr<FenceHolder> idle;
      std::unique_ptr<Pipeliner> neverReading;  // made last, ended first
    };
    std::vector<Load> loads;
    // The last made first: each process of the test holds the pipes of those made before.
    lib::sync::ScopeGuard letGo([&] {
      while (!loads.empty()) loads.pop_back();
    });
    // The ordinary account and accounts known only by their uids: the service tells
    // accounts apart by the peer's uid alone.
    for (int i = 0; i < kAccounts; i++) {
      SCOPED_TRACE("account " + std::to_string(i));
      const auto uid = static_cast<uid_t>(62001 + i);
      const LocalAccount who = i == 0 ? *plain_ : LocalAccount{"", uid, uid, {}};
      auto& load = loads.emplace_back();
      load.idle = std::make_unique<FenceHolder>(who, dir_ + "/quarnc.fence.v1", kPerAccount, false);
      // Each connection told what it is, or closed: this account too was served.
      ASSERT_EQ(load.idle->Held(), kPerAccount);
      if (!c.neverReading) continue;
      load.neverReading =
          std::make_unique<Pipeliner>(who, dir_ + "/quarn.delegate.authentication.v1", kPerAccount, 3000);
      ASSERT_EQ(load.neverReading->Held(), kPerAccount);
    }
    tests::support::ProgramChild status(Bin(admin_), {"cmd", "-Action=delegate-status", "-ValidateConfig=false"},
                                        Env(admin_), "", Dir(admin_), As(admin_));
    EXPECT_EQ(status.WaitExit(tests::support::kWaitLimit), std::optional<int>(0)) << status.Err();
    const auto out = status.Lines();
    EXPECT_TRUE(std::any_of(out.begin(), out.end(),
                            [](const std::string& l) { return l.find(R"("CurrentState":1)") != std::string::npos; }))
        << status.Err();
    tests::support::ProgramChild fence(Bin(admin_), {"cmd", "-Action=fence", "-ValidateConfig=false"}, Env(admin_),
                                       "", Dir(admin_), As(admin_));
    EXPECT_EQ(
        fence.WaitLine([](const std::string& l) { return l.starts_with("YOUARE "); }, tests::support::kWaitLimit),
        "YOUARE SERVER")
        << fence.Err();
    int descriptors = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(delegate_->Pid()) + "/fd")) {
      descriptors++;
    }
    EXPECT_LT(descriptors, static_cast<int>(c.descriptors));
    EXPECT_FALSE(delegate_->WaitExit(0ms)) << delegate_->Err();
  }
}

// A dispatcher's job runs as root, and its cancel pipe is root's alone: the GUI of the
// signed-in account cancels it through the delegate, and a cancel that reaches nothing
// says so. Only a job the dispatcher announced is cancelled so: not the dispatcher
// itself, nor any other root process with a cancel key.
TEST_F(DelegateAccounts, AJobOfTheSignedInAccountIsCancelledThroughTheDelegate) {
  const std::string ref = "5f0c8e2a-6b1d-4c3e-9f7a-2d8b4e6c1a30";
  const std::string key = "0b7d5a52-8c1e-4f4e-9a43-3c2d1e0f9a8b";
  // The relay gives a listener only the lines that come after its login: the job is
  // announced once the listener is in.
  std::ofstream(work_ / "script") << "when dispatch\nstdin all\nwait-file " << (work_ / "listening")
                                  << "\nout PING\nout DCONTROL JOBSTART " << ref << " S1\nout DCONTROL JOBTERMKEY "
                                  << ref << " " << key << "\nwait\n";
  StartDelegate();
  auto root = Listen("user01", "secret", srv_);
  std::ofstream(work_ / "listening").close();
  ASSERT_FALSE(root->WaitLine([](const std::string& l) { return l.starts_with("DCONTROL JOBTERMKEY "); }).empty());
  auto job = lib::localsocket::NewServer(std::string("quarn.process.") + key);
  ASSERT_TRUE(job) << job.error().Text();
  auto cancelled = std::async(std::launch::async, [&] { return (*job)->Accept(); });
  // A test that fails before the cancel still ends: the wait for it is let go.
  lib::sync::ScopeGuard unblock([&] { (*job)->Close(); });
  auto cancel = [&](const V& account, const std::string& password, const std::string& which) {
    V args{"cmd", "-Action=terminate-other", "-ValidateConfig=false", "-ExtraData=" + which};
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
    TorvikRun r = cancel(c.account, c.password, key);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.starts_with("Couldn't cancel: ")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(cancelled.wait_for(0ms), std::future_status::timeout);
  }

  // The dispatcher's own key: a root process, but no job.
  auto calls = tests::support::ReadFakeTorvikCalls(work_ / "record");
  ASSERT_EQ(calls.size(), 1u);
  const std::string dispatcher = calls[0].env["QUARN_TERMINATE"];
  ASSERT_TRUE(quarnc::terminator::IsWellFormedKey(dispatcher)) << dispatcher;
  {
    TorvikRun r = cancel(signedIn, "secret\n", dispatcher);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Couldn't cancel: Unexpected HTTP 404: No such job\n");
  }
  calls = tests::support::ReadFakeTorvikCalls(work_ / "record");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].cancelled);
  EXPECT_EQ(Dispatchers(), V{"user01"});

  TorvikRun r = cancel(signedIn, "secret\n", key);
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(cancelled.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(cancelled.get());
}

// A job outlives its dispatcher (the server's "TERMINATE PROCESS", a crash): after the
// relaunch the signed-in account's GUI still cancels it through the delegate, and once
// its process has gone every listener hears of its end. The job is a cancel pipe that
// the test serves; the first dispatcher announces it and ends, the next one just runs.
TEST_F(DelegateAccounts, AJobThatOutlivesItsDispatcherIsCancelledAndEndsForEveryListener) {
  const std::string ref = "7a1e9c3b-5d2f-4e6a-8b0c-1d3e5f7a9b2c";
  const std::string key = "9c4e2a71-3b5d-4f6e-8a0b-2c4d6e8f0a1b";
  const std::string first = work_ / "first-dispatch";
  std::ofstream(work_ / "dispatch.sh") << "#!/bin/sh\nif mkdir '" << first << "' 2>/dev/null; then\n"
                                       << "  FAKE_TORVIK_SCRIPT='" << (work_ / "first") << "' exec '" << (work_ / "torvik")
                                       << "' \"$@\"\nfi\n"
                                       << "FAKE_TORVIK_SCRIPT='" << (work_ / "again") << "' exec '" << (work_ / "torvik")
                                       << "' \"$@\"\n";
  ::chmod((work_ / "dispatch.sh").c_str(), 0755);
  // A listener hears only the lines that come after its login: the first dispatcher
  // announces the job once the listener is in.
  std::ofstream(work_ / "first") << "stdin all\nwait-file " << (work_ / "listening") << "\nout PING\nout DCONTROL JOBSTART "
                                 << ref << " S1\nout DCONTROL JOBTERMKEY " << ref << " " << key << "\nexit 0\n";
  std::ofstream(work_ / "again") << "stdin all\nout PING\nout again\nwait\n";
  std::ofstream(work_ / "script") << "when dispatch\nstdin all\nexec " << (work_ / "dispatch.sh") << "\n";
  auto job = lib::localsocket::NewServer(std::string("quarn.process.") + key);
  ASSERT_TRUE(job) << job.error().Text();
  auto cancelled = std::async(std::launch::async, [&] { return (*job)->Accept(); });
  // A test that fails before the cancel still ends: the wait for it is let go.
  lib::sync::ScopeGuard unblock([&] { (*job)->Close(); });
  StartDelegate();
  auto root = Listen("user01", "secret", srv_);
  std::ofstream(work_ / "listening").close();
  ASSERT_FALSE(root->WaitLine([&](const std::string& l) { return l == "DCONTROL JOBTERMKEY " + ref + " " + key; }).empty())
      << testing::PrintToString(root->Lines());
  // The next dispatcher runs.
  ASSERT_FALSE(root->WaitLine([](const std::string& l) { return l == "again"; }).empty())
      << testing::PrintToString(root->Lines());

  TorvikRun r = Run({"cmd", "-Action=terminate-other", "-ValidateConfig=false", "-ExtraData=" + key, "-Username=user01",
                     "-Server=" + srv_.URL(), "-PasswordOnStdin"},
                    plain_, "secret\n");
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(cancelled.wait_for(tests::support::kWaitLimit), std::future_status::ready);
  EXPECT_TRUE(cancelled.get());
  // The job's process ends with its cancel: its pipe goes.
  (*job)->Close();
  EXPECT_EQ(root->WaitLine([&](const std::string& l) { return l.starts_with("DCONTROL JOBEND " + ref); }),
            "DCONTROL JOBEND " + ref + " 1")
      << testing::PrintToString(root->Lines());
}

// With the shared pipe folder root's, a job an ordinary account runs itself is still
// cancelled by that account's own terminate-other. The job is a fence whose service
// took its connection and never answers: it waits until it is cancelled.
TEST_F(DelegateAccounts, AnAccountCancelsItsOwnJobInTheSharedPipeFolder) {
  struct stat st{};
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  ASSERT_EQ(st.st_uid, 0u);
  ASSERT_EQ(st.st_mode & 0777, 0755u);
  auto hung = lib::localsocket::NewServer("quarnc.fence.v1", {.allowAllLocalAccounts = true});
  ASSERT_TRUE(hung) << hung.error().Text();
  const std::string key = "3e9a1c57-2b4d-4f8e-a6c0-7d5b9e1f2a43";
  auto held = HeldJob(**hung, Env(plain_), key);
  ASSERT_TRUE(held.job && held.conn);
  auto& job = *held.job;

  TorvikRun r = Run({"cmd", "-Action=terminate-other", "-ValidateConfig=false", "-ExtraData=" + key}, plain_);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  // A bound against a hang only.
  EXPECT_TRUE(job.WaitExit(tests::support::kWaitLimit).has_value()) << job.Err();
  (*hung)->Close();
}

// Another account makes the account's pipe folder in the shared /tmp first, under the
// name the account would use: the account's job serves its cancel pipe in its own
// runtime folder instead, and its own cancel reaches it there. Without such a folder
// the job says whose the squatted one is.
TEST_F(DelegateAccounts, ASquattedPipeFolderInTmpLeavesTheAccountsCancelWorking) {
  auto hung = lib::localsocket::NewServer("quarnc.fence.v1", {.allowAllLocalAccounts = true});
  ASSERT_TRUE(hung) << hung.error().Text();
  const std::string squat = "/tmp/quarn.pipe-" + std::to_string(plain_->uid);
  SharedPipeFolderHold alone(plain_->uid, true);
  std::filesystem::remove_all(squat);
  ASSERT_EQ(::mkdir(squat.c_str(), 0700), 0);
  ASSERT_EQ(::chown(squat.c_str(), admin_->uid, admin_->gid), 0);
  lib::sync::ScopeGuard unsquat([&] { std::filesystem::remove_all(squat); });
  // Short, as a runtime folder is ("/run/user/<uid>"): its sockets' paths must fit.
  char made[] = "/tmp/qrun.XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string runtime = made;
  lib::sync::ScopeGuard unmake([&] { std::filesystem::remove_all(runtime); });
  ASSERT_EQ(::chown(runtime.c_str(), plain_->uid, plain_->gid), 0);

  struct Case {
    const char* what;
    bool ownRuntimeFolder;
  } cases[] = {{"with its runtime folder", true}, {"without one", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto env = Env(plain_);
    if (c.ownRuntimeFolder) env["XDG_RUNTIME_DIR"] = runtime;
    const std::string key = c.ownRuntimeFolder ? "5f0b2d68-3c5e-4a9f-b7d1-8e6c0f2a3b54" : "6a1c3e79-4d6f-4b0a-c8e2-9f7d1a3b4c65";
    auto held = HeldJob(**hung, env, key, false);
    ASSERT_TRUE(held.job && held.conn);
    auto& job = *held.job;
    if (!c.ownRuntimeFolder) {
      // Its cancel pipe was refused before it connected; it is ended by hand.
      const std::string why = squat + " belongs to another account (uid " + std::to_string(admin_->uid) + ")";
      EXPECT_TRUE(tests::support::Eventually([&] { return job.Err().find(why) != std::string::npos; })) << job.Err();
      EXPECT_NE(job.Err().find("This job cannot be cancelled: "), std::string::npos) << job.Err();
      ::kill(job.Pid(), SIGKILL);
      job.WaitExit(tests::support::kWaitLimit);
      continue;
    }
    EXPECT_EQ(job.Err(), "");
    TorvikRun r = Run({"cmd", "-Action=terminate-other", "-ValidateConfig=false", "-ExtraData=" + key}, plain_,
                      "", env);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_TRUE(job.WaitExit(tests::support::kWaitLimit).has_value()) << job.Err();
    // The socket went with the job; the squatted folder got nothing.
    EXPECT_TRUE(std::filesystem::is_empty(runtime + "/quarn.pipe"));
  }
  (*hung)->Close();
}

}  // namespace
