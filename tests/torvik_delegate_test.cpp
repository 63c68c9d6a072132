// The delegate service as the service host runs it: "torvik cmd -Action=delegate-server"
// with its own APPDATA, PROGRAMDATA, pipe folder and event-log file, stopped by its PID.
// Its relay starts the fake torvik of the working folder as the dispatcher; the client
// actions are the real torvik, against the test backup server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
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

#include "tests/support/eventually.h"
#include "tests/support/backup_server.h"
#include "tests/support/dispatcher_stream.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using namespace std::chrono_literals;
using tests::support::BackupServer;
using V = std::vector<std::string>;

constexpr const char* kScale = "100";  // 15 s of the delegate are 0.15 s here

// A started program whose standard output is collected line by line.
class Child {
 public:
  Child(const std::string& bin, const V& args, const std::map<std::string, std::string>& env,
        const std::string& input, const std::string& dir) {
    std::signal(SIGPIPE, SIG_IGN);
    auto s = tests::support::StartProgram(bin, args, env, dir);
    pid_ = s.pid;
    if (pid_ < 0) return;
    [[maybe_unused]] ssize_t w = ::write(s.in, input.data(), input.size());
    ::close(s.in);
    readers_.emplace_back([this, fd = s.out] { Collect(fd, true); });
    readers_.emplace_back([this, fd = s.err] { Collect(fd, false); });
    readers_.emplace_back([this] {
      int st = 0;
      ::waitpid(pid_, &st, 0);
      std::lock_guard l(mu_);
      code_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      cv_.notify_all();
    });
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGCONT);
      if (!WaitExit(0ms)) ::kill(pid_, SIGKILL);
    }
    for (auto& t : readers_) t.join();
  }
  pid_t Pid() const { return pid_; }
  // The exit code, once what it wrote on its way out has been read too (its exit can
  // be reaped before its last lines come through the pipe).
  std::optional<int> WaitExit(std::chrono::milliseconds t = tests::support::kWaitLimit) {
    std::unique_lock l(mu_);
    cv_.wait_for(l, t, [&] { return code_.has_value(); });
    if (code_) cv_.wait_for(l, std::min(t, std::chrono::milliseconds(5000)), [&] { return outEnded_; });
    return code_;
  }
  // Waits until n lines have come (or the output ended: a program's exit may be seen
  // before its last lines are read); the lines.
  V WaitLines(size_t n, std::chrono::milliseconds t = tests::support::kWaitLimit) {
    std::unique_lock l(mu_);
    cv_.wait_for(l, t, [&] { return lines_.size() >= n || outEnded_; });
    return lines_;
  }
  bool WaitFor(const std::string& line, std::chrono::milliseconds t = tests::support::kWaitLimit) {
    std::unique_lock l(mu_);
    return cv_.wait_for(l, t, [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
  }
  size_t Count(const std::string& line) {
    std::lock_guard l(mu_);
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
  }

 private:
  void Collect(int fd, bool out) {
    std::string part;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
      std::lock_guard l(mu_);
      if (!out) continue;
      part.append(buf, static_cast<size_t>(n));
      for (size_t nl; (nl = part.find('\n')) != std::string::npos; part.erase(0, nl + 1)) lines_.push_back(part.substr(0, nl));
      cv_.notify_all();
    }
    ::close(fd);
    if (out) {
      std::lock_guard l(mu_);
      outEnded_ = true;
      cv_.notify_all();
    }
  }
  pid_t pid_ = -1;
  std::mutex mu_;
  std::condition_variable cv_;
  V lines_;
  std::optional<int> code_;
  bool outEnded_ = false;
  std::vector<std::thread> readers_;
};

std::string Torvik() { return tests::support::BuildDir() + "/torvik/torvik"; }

// Waits until fits() holds, checking every few milliseconds.
using tests::support::Eventually;

class Delegate : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    srv_.AddAccount("user01", "secret", R"({"Username":"user01"})");
    ASSERT_FALSE(srv_.Start());
    ASSERT_TRUE(tests::support::InstallFakeTorvik(work_.Path()));
    ::mkdir((work_ / "app").c_str(), 0700);
    ::mkdir((work_ / "pd").c_str(), 0700);
    // The relay passes on only what comes after a listener's login: the dispatcher's
    // lines wait for the first listener (Listen).
    Script("when dispatch\nstdin all\nwait-file " + work_ / "listening" + "\nout PING\nout second line\nwait\n");
  }
  void TearDown() override {
    delegate_.reset();
    for (const auto& c : tests::support::ReadFakeTorvikCalls(work_ / "record")) ::kill(static_cast<pid_t>(c.pid), SIGKILL);
    PipeDirTest::TearDown();
  }
  void Script(const std::string& text) { std::ofstream(work_ / "script") << text; }
  void Touch(const std::string& name) { std::ofstream(work_ / name) << ""; }
  std::map<std::string, std::string> Env() const {
    auto env = tests::support::FakeTorvikEnv(work_ / "record", work_ / "script");
    env["PATH"] = "/usr/bin:/bin";
    env["APPDATA"] = work_ / "app";
    env["PROGRAMDATA"] = work_ / "pd";
    env["QUARN_PIPE_DIR"] = dir_;
    env["QUARN_EVENTLOG_FILE"] = work_ / "events.log";
    env["QUARN_REGISTRY_FILE"] = work_ / "registry.json";
    env["QUARN_TEST_TIME_SCALE"] = scale_;
    return env;
  }
  void StartDelegate() {
    delegate_.reset();
    delegate_ = std::make_unique<Child>(Torvik(), V{"cmd", "-Action=delegate-server", "-ValidateConfig=false"}, Env(),
                                        "", work_.Path());
    // Ready once it serves its API; asking "/state" would settle an unset consent.
    ASSERT_TRUE(Eventually([&] {
      struct stat st {};
      return ::stat((dir_ + "/quarn.delegate.authentication.v1").c_str(), &st) == 0;
    }));
  }
  void StopDelegate() {
    ::kill(delegate_->Pid(), SIGTERM);
    EXPECT_EQ(delegate_->WaitExit(), 0);
    delegate_.reset();
  }
  tests::support::TorvikRun Run(V args, const std::string& input = "") {
    return tests::support::RunProgram(Torvik(), std::move(args), Env(), input, work_.Path());
  }
  tests::support::TorvikRun Status() { return Run({"cmd", "-Action=delegate-status", "-ValidateConfig=false"}); }
  // A listener, once the relay has let it in.
  std::unique_ptr<Child> Listen() {
    auto l = std::make_unique<Child>(
        Torvik(), V{"cmd", "-Action=dispatch-proxy-listen", "-Username=user01", "-Server=" + srv_.URL(), "-PasswordOnStdin"},
        Env(), "secret", work_.Path());
    EXPECT_TRUE(l->WaitFor("DCONTROL YOU_ARE_LISTENING")) << testing::PrintToString(l->WaitLines(0));
    std::ofstream(work_ / "listening").flush();
    return l;
  }
  V Events() {
    V out;
    std::ifstream in(work_ / "events.log");
    std::regex text("\"Text\":\"((?:[^\"\\\\]|\\\\.)*)\"");
    for (std::string l; std::getline(in, l);) {
      std::smatch m;
      if (std::regex_search(l, m, text)) out.push_back(m[1]);
    }
    return out;
  }
  std::vector<tests::support::FakeTorvikCall> Dispatchers() {
    std::vector<tests::support::FakeTorvikCall> out;
    for (auto& c : tests::support::ReadFakeTorvikCalls(work_ / "record")) {
      if (c.args.size() > 2 && c.args[2] == "dispatch") out.push_back(c);
    }
    return out;
  }

  tests::support::TempDir work_{"delegate"};
  std::string scale_ = kScale;
  BackupServer srv_;
  std::unique_ptr<Child> delegate_;
};

TEST_F(Delegate, FirstStartHasNoCredentialsAndSaysWhy) {
  StartDelegate();
  auto s = Status();
  EXPECT_EQ(s.out,
            R"({"CurrentState":0,"Creds":{"Username":"","Password":"","Server":"","AutoLogin":false},"PreventViewFilenames":false})"
            "\n");
  V ev = Events();
  ASSERT_GE(ev.size(), 2u);
  EXPECT_EQ(ev[0], "ordwyn.delegate service is preparing to start.");
  EXPECT_TRUE(ev[1].starts_with("Couldn't load saved credentials: ")) << ev[1];
  // Nothing signed in: nothing to lock, and the setters take only their exact values.
  const std::pair<V, std::string> bad[] = {
      {{"cmd", "-Action=delegate-set-autologin", "-ValidateConfig=false", "-ExtraData", "True"}, "Bad ExtraData value"},
      {{"cmd", "-Action=delegate-set-viewfilenames", "-ValidateConfig=false", "-ExtraData", "deny"}, "Bad ExtraData value"},
      {{"cmd", "-Action=delegate-set-autologin", "-ValidateConfig=false", "-ExtraData", "true"}, "Unexpected HTTP 400"},
      {{"cmd", "-Action=delegate-set-viewfilenames", "-ValidateConfig=false", "-ExtraData", "allow"}, "Unexpected HTTP 403"},
  };
  for (const auto& [args, want] : bad) {
    auto r = Run(args);
    EXPECT_EQ(r.code, 1) << args[1];
    EXPECT_NE(r.err.find(want), std::string::npos) << args[1] << ": " << r.err;
  }
  // The API as any local program meets it.
  const std::pair<V, std::string> raw[] = {
      {{"-X", "GET", "http://x/state"}, "404 404 NOT FOUND"},
      {{"-X", "POST", "http://x/nothing"}, "404 404 NOT FOUND"},
      {{"-X", "POST", "--data-binary", "not json", "http://x/auth"}, "400 Invalid request"},
  };
  for (const auto& [args, want] : raw) {
    V curl = {"-s", "-w", " %{http_code}", "--unix-socket", dir_ + "/quarn.delegate.authentication.v1"};
    curl.insert(curl.end(), args.begin(), args.end());
    auto c = tests::support::RunProgram("/usr/bin/curl", curl);
    const size_t sp = c.out.rfind(' ');
    ASSERT_NE(sp, std::string::npos) << c.err;
    EXPECT_EQ(c.out.substr(sp + 1) + " " + c.out.substr(0, sp), want) << args.back();
  }
  ev = Events();
  EXPECT_TRUE(ev.back().starts_with("Parsing JSON message from client uid ")) << ev.back();
  auto r = Run({"cmd", "-Action=dispatch-proxy-assert-login", "-ValidateConfig=false", "-Server=" + srv_.URL()}, "no colon\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Bad ExtraData format"), std::string::npos) << r.err;
  EXPECT_TRUE(srv_.Calls().empty());
  StopDelegate();
}

TEST_F(Delegate, TheDelegateNotRunningIsNamedByItsServiceName) {
  auto r = Run({"cmd", "-Action=fence", "-ValidateConfig=false"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("{ordwyn.delegate Background Service}"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("quarnc.fence.v1"), std::string::npos) << r.err;
}

TEST_F(Delegate, ListenerGetsTheRelayLinesAndStaysAcrossRelaunches) {
  StartDelegate();
  auto l = Listen();
  V lines = l->WaitLines(4);
  ASSERT_GE(lines.size(), 4u) << tests::support::ReadWhole(work_ / "events.log");
  EXPECT_EQ(lines[0], "DCONTROL YOU_ARE_LISTENING");
  EXPECT_EQ(lines[1], "DCONTROL ALLOWFILENAMES allow");
  std::regex uuid("DCONTROL RPC_ENDPOINT [0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(lines[2], uuid)) << lines[2];
  EXPECT_EQ(lines[3], "PING");

  auto s = Status();
  EXPECT_EQ(s.out, R"({"CurrentState":1,"Creds":{"Username":"user01","Password":"","Server":")" + srv_.URL() +
                       R"(","AutoLogin":false},"PreventViewFilenames":false})"
                       "\n");
  for (const char* f : {"app/torvik/config.dat", "pd/torvik/delegate.key"}) {
    struct stat st {};
    ASSERT_EQ(::stat((work_ / f).c_str(), &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
  }
  const std::string sealed = tests::support::ReadWhole(work_ / "app/torvik/config.dat");
  EXPECT_EQ(sealed.find("user01"), std::string::npos);
  EXPECT_EQ(sealed.find("secret"), std::string::npos);

  ASSERT_TRUE(Eventually([&] { return Dispatchers().size() == 1; }));
  auto d = Dispatchers();
  EXPECT_EQ(d[0].args, (V{"cmd", "-Action", "dispatch", "-Username", "user01", "-Server", srv_.URL(), "-PasswordOnStdin"}));
  EXPECT_EQ(d[0].stdinData, "secret");
  EXPECT_EQ(d[0].env.at("QUARN_DISPATCH_FILENAME_CONSENT"), "allow");
  EXPECT_EQ(d[0].env.at("QUARN_DISPATCH_PREVENT_UPDATE_HELPER"), "1");
  EXPECT_EQ(lines[2], "DCONTROL RPC_ENDPOINT " + d[0].env.at("QUARN_DISPATCH_LOCALMESSAGE_RPC_ENDPOINT"));

  // A second sign-in with the same credentials shares the relay.
  auto l2 = Listen();
  ASSERT_TRUE(l2->WaitFor(lines[2]));

  ::kill(static_cast<pid_t>(d[0].pid), SIGKILL);
  ASSERT_TRUE(Eventually([&] { return Dispatchers().size() == 2; })) << testing::PrintToString(Events());
  // The second listener logged in after the first run's lines.
  ASSERT_TRUE(Eventually([&] { return l->Count("PING") == 2 && l2->Count("PING") == 1; }))
      << testing::PrintToString(l->WaitLines(0)) << testing::PrintToString(l2->WaitLines(0));
  d = Dispatchers();
  EXPECT_NE(d[1].env.at("QUARN_DISPATCH_LOCALMESSAGE_RPC_ENDPOINT"), d[0].env.at("QUARN_DISPATCH_LOCALMESSAGE_RPC_ENDPOINT"));
  EXPECT_NE(d[1].env.at("QUARN_TERMINATE"), d[0].env.at("QUARN_TERMINATE"));
  V ev = Events();
  auto at = std::find_if(ev.begin(), ev.end(), [](const std::string& e) { return e.starts_with("Child process terminated ("); });
  ASSERT_NE(at, ev.end()) << testing::PrintToString(ev);
  ASSERT_GE(ev.end() - at, 3);
  EXPECT_EQ(at[1], "Waiting to relaunch child process...");
  EXPECT_EQ(at[2], "Launching child process...");

  // Signing out ends every listener cleanly and keeps the consent on disk.
  ASSERT_EQ(Run({"cmd", "-Action=unauth-delegate", "-ValidateConfig=false"}).code, 0);
  EXPECT_EQ(l->WaitExit(), 0);
  EXPECT_EQ(l2->WaitExit(), 0);
  EXPECT_TRUE(Status().out.starts_with(R"({"CurrentState":0,"Creds":{"Username":"","Password":"")")) << Status().out;
  StopDelegate();
  StartDelegate();
  EXPECT_TRUE(Status().out.starts_with(R"({"CurrentState":0,)")) << Status().out;
  StopDelegate();
}

TEST_F(Delegate, ConsentChangesRestartTheRelayAndAllowNeedsThePassword) {
  StartDelegate();
  auto l = Listen();
  ASSERT_TRUE(l->WaitFor("PING"));
  auto r = Run({"cmd", "-Action=delegate-set-viewfilenames", "-ValidateConfig=false", "-ExtraData", "prevent"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(l->WaitExit(), 0);
  auto l2 = Listen();
  ASSERT_TRUE(l2->WaitFor("DCONTROL ALLOWFILENAMES prevent"));
  ASSERT_TRUE(Eventually([&] { return Dispatchers().size() == 2; }));
  EXPECT_EQ(Dispatchers()[1].env.at("QUARN_DISPATCH_FILENAME_CONSENT"), "deny");

  // Raising exposure or handing the password to every GUI takes the account's password.
  for (const std::string action : {"-Action=delegate-set-viewfilenames", "-Action=delegate-set-autologin"}) {
    const std::string value = action.ends_with("autologin") ? "false" : "allow";
    r = Run({"cmd", action, "-ValidateConfig=false", "-ExtraData", value});
    EXPECT_EQ(r.code, 1) << action;
    EXPECT_NE(r.err.find("Unexpected HTTP 403"), std::string::npos) << r.err;
    r = Run({"cmd", action, "-ValidateConfig=false", "-ExtraData", value, "-PasswordOnStdin"}, "wrong\n");
    EXPECT_NE(r.err.find("Unexpected HTTP 403"), std::string::npos) << r.err;
  }
  EXPECT_NE(Status().out.find(R"("CurrentState":1,)"), std::string::npos);
  EXPECT_NE(Status().out.find(R"("PreventViewFilenames":true})"), std::string::npos);
  r = Run({"cmd", "-Action=delegate-set-autologin", "-ValidateConfig=false", "-ExtraData", "false", "-PasswordOnStdin"},
          "secret\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(Status().out.find(R"("CurrentState":2,"Creds":{"Username":"user01","Password":"secret")"), std::string::npos)
      << Status().out;

  // Restarted with the consent stored, the delegate asks the server nothing first.
  StopDelegate();
  const size_t before = srv_.Calls().size();
  Script("when dispatch\nstdin all\nout PING\nwait\n");
  StartDelegate();
  ASSERT_TRUE(Eventually([&] { return Dispatchers().size() == 3; }));
  EXPECT_EQ(srv_.Calls().size(), before);
  EXPECT_EQ(Dispatchers()[2].env.at("QUARN_DISPATCH_FILENAME_CONSENT"), "deny");
  StopDelegate();
}

TEST_F(Delegate, AListenerThatStopsReadingHoldsUpNeitherTheOthersNorTheDispatcher) {
  // 10 s of the delegate are 2 s here: long beside what relaying the lines takes.
  scale_ = "5";
  constexpr int kBurst = 3000;  // more lines than a listener's queue and its socket hold
  std::string script = "when dispatch\nstdin all\nwait-file " + (work_ / "go") + "\n";
  for (int i = 0; i < kBurst; i++) script += "out burst " + std::to_string(i) + " " + std::string(1000, 'x') + "\n";
  for (int i = 1; i <= 4; i++) {
    script += "wait-file " + (work_ / ("ping" + std::to_string(i))) + "\nout PING " + std::to_string(i) + "\n";
  }
  Script(script + "wait\n");
  StartDelegate();
  auto stalled = Listen();
  ASSERT_GE(stalled->WaitLines(3).size(), 3u);
  ::kill(stalled->Pid(), SIGSTOP);
  auto good = Listen();
  ASSERT_GE(good->WaitLines(3).size(), 3u);
  const std::string dropped = "Closed a listener that stopped taking the dispatcher's lines";
  auto droppedYet = [&] {
    V ev = Events();
    return std::find(ev.begin(), ev.end(), dropped) != ev.end();
  };

  Touch("go");
  ASSERT_TRUE(good->WaitFor("burst " + std::to_string(kBurst - 1) + " " + std::string(1000, 'x')));
  // Each of the dispatcher's later lines reaches the reading listener as it is written,
  // while the stopped one is still waited for.
  for (int i = 1; i <= 3; i++) {
    Touch("ping" + std::to_string(i));
    ASSERT_TRUE(good->WaitFor("PING " + std::to_string(i)));
  }
  EXPECT_FALSE(droppedYet());
  ASSERT_TRUE(Eventually(droppedYet));
  ::kill(stalled->Pid(), SIGCONT);
  EXPECT_EQ(stalled->WaitExit(), 0);
  V cut = stalled->WaitLines(0);
  EXPECT_LT(cut.size(), 3u + kBurst);
  for (size_t i = 3; i < cut.size(); i++) ASSERT_TRUE(cut[i].starts_with("burst " + std::to_string(i - 3) + " ")) << i;

  Touch("ping4");
  ASSERT_TRUE(good->WaitFor("PING 4"));
  V all = good->WaitLines(0);
  ASSERT_EQ(all.size(), 3u + kBurst + 4);
  for (int i = 0; i < kBurst; i++) ASSERT_TRUE(all[3 + i].starts_with("burst " + std::to_string(i) + " ")) << i;
  EXPECT_FALSE(good->WaitExit(0ms));
  StopDelegate();
}

TEST_F(Delegate, AssertLoginRetriesTheSignInAndRegistersAnUnknownDevice) {
  StartDelegate();
  const std::string profile = "api/v1/user/get-profile-and-hash";
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const struct Form {
    const char* name;
    V args;
    std::string input;
  } forms[] = {
      {"user:password line", {"cmd", "-Action=dispatch-proxy-assert-login", "-ValidateConfig=false", "-Server=" + srv_.URL()},
       "user01:secret\n"},
      {"flags", {"cmd", "-Action=dispatch-proxy-assert-login-nix", "-ValidateConfig=false", "-Username=user01",
                 "-Server=" + srv_.URL(), "-PasswordOnStdin"}, "secret\n"},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    // The action's own fetch and the delegate's first two fail: the third sign-in,
    // after the waits of the retry policy, gets through.
    srv_.Script(profile, tests::support::Fault::WithStatus(500, "busy"));
    srv_.Script(profile, tests::support::Fault::WithStatus(500, "busy"));
    srv_.Script(profile, tests::support::Fault::WithStatus(500, "busy"));
    const size_t before = srv_.Calls(profile).size(), addedBefore = srv_.Calls("api/v1/user/device/add").size();
    auto r = Run(f.args, f.input);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(srv_.Calls(profile).size(), before + 4);
    EXPECT_EQ(srv_.Calls("api/v1/user/device/add").size(), addedBefore);
    EXPECT_NE(Status().out.find(R"("CurrentState":1,"Creds":{"Username":"user01")"), std::string::npos) << Status().out;

    // A device the server does not know is registered under this computer's name first.
    srv_.Script(profile, BackupServer::Envelope(403, "ERR_UNKNOWN_DEVICE"));
    r = Run(f.args, f.input);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Device registered\n");
    auto added = srv_.Calls("api/v1/user/device/add");
    ASSERT_EQ(added.size(), addedBefore + 1);
    EXPECT_EQ(added.back().Field("FriendlyName"), host);
    auto devices = srv_.Devices("user01");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].FriendlyName, host);
    EXPECT_EQ(devices[0].ID, added.back().Field("DeviceID"));
    ASSERT_EQ(Run({"cmd", "-Action=unauth-delegate", "-ValidateConfig=false"}).code, 0);
  }

  // A registration the server refuses ends the action before any sign-in.
  srv_.Script(profile, BackupServer::Envelope(403, "ERR_UNKNOWN_DEVICE"));
  srv_.Script("api/v1/user/device/add", BackupServer::Envelope(403, "Too many devices"));
  const size_t fetches = srv_.Calls(profile).size();
  auto refused = Run(forms[0].args, forms[0].input);
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("Too many devices"), std::string::npos) << refused.err;
  EXPECT_EQ(srv_.Calls(profile).size(), fetches + 1);
  EXPECT_TRUE(Status().out.starts_with(R"({"CurrentState":0,)")) << Status().out;

  // A server that never lets the sign-in through: the retry policy's last error.
  auto never = tests::support::Fault::WithStatus(500, "busy");
  never.Times = 11;
  srv_.Script(profile, never);
  auto r = Run(forms[1].args, forms[1].input);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Retried 10 times"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Couldn't log in: "), std::string::npos) << r.err;
  EXPECT_TRUE(Status().out.starts_with(R"({"CurrentState":0,)")) << Status().out;
  StopDelegate();
}

TEST_F(Delegate, ACopyOfTheDataFolderWithoutTheMachineKeyOpensNothing) {
  StartDelegate();
  {
    auto l = Listen();
    ASSERT_TRUE(l->WaitFor("PING"));
  }
  StopDelegate();
  ASSERT_EQ(::unlink((work_ / "pd/torvik/delegate.key").c_str()), 0);
  StartDelegate();
  // Answered only once the start-up, and its event, is done.
  EXPECT_TRUE(Status().out.starts_with(R"({"CurrentState":0,)")) << Status().out;
  V ev = Events();
  EXPECT_TRUE(ev.back().starts_with("Couldn't load saved credentials: ")) << ev.back();
  // The next sign-in writes both anew, and a restart launches from them. Its dispatcher
  // waits for its own listener.
  std::filesystem::remove(work_ / "listening");
  {
    auto l = Listen();
    ASSERT_TRUE(l->WaitFor("PING"));
  }
  StopDelegate();
  const size_t before = Dispatchers().size();
  StartDelegate();
  EXPECT_TRUE(Eventually([&] { return Dispatchers().size() == before + 1; }));
  EXPECT_TRUE(Status().out.starts_with(R"({"CurrentState":1,"Creds":{"Username":"user01")")) << Status().out;
  StopDelegate();
}

TEST_F(Delegate, TheRealDispatcherRunsUnderTheSavedCredentials) {
  tests::support::DispatcherStream stream;
  stream.SetScript({tests::support::DispatcherStream::Step::HoldOpen()});
  stream.MountOn(srv_);
  // The delegate's working folder holds the real program this time.
  std::filesystem::remove(work_ / "torvik");
  std::filesystem::create_symlink(Torvik(), work_ / "torvik");
  StartDelegate();
  auto l = Listen();
  ASSERT_TRUE(l->WaitFor("PING")) << testing::PrintToString(l->WaitLines(0)) << testing::PrintToString(Events());
  ASSERT_TRUE(stream.WaitLoggedIn(1, tests::support::kWaitLimit));
  EXPECT_EQ(stream.Sessions().at(0).Login, "user01\nPassword\nsecret");
  // Stopping the service stops its dispatcher and ends the listener.
  StopDelegate();
  EXPECT_EQ(l->WaitExit(), 0);
  EXPECT_TRUE(stream.WaitEnded(1, tests::support::kWaitLimit));
}

TEST_F(Delegate, PolicyModeTwoSettlesAnUnsetConsentToDeny) {
  srv_.SetProfile("user01", R"({"Username":"user01","Policy":{"ModeAdminViewFilenames":2}})");
  StartDelegate();
  auto l = Listen();
  ASSERT_TRUE(l->WaitFor("DCONTROL ALLOWFILENAMES prevent")) << testing::PrintToString(l->WaitLines(0));
  ASSERT_TRUE(Eventually([&] { return Dispatchers().size() == 1; }));
  EXPECT_EQ(Dispatchers()[0].env.at("QUARN_DISPATCH_FILENAME_CONSENT"), "deny");
  StopDelegate();
}

TEST_F(Delegate, FenceKeepsOneMasterAndHandsOverFromAHungOne) {
  // The 5 s a master has to answer are 1.7 s here: ample for a live one also while the
  // whole suite loads the machine (half a second was not).
  scale_ = "3";
  StartDelegate();
  V fence = {"cmd", "-Action=fence", "-ValidateConfig=false"};
  auto master = std::make_unique<Child>(Torvik(), fence, Env(), "", work_.Path());
  ASSERT_TRUE(master->WaitFor("YOUARE SERVER"));
  ASSERT_TRUE(master->WaitFor("PING"));
  auto later = [&] {
    Child second(Torvik(), fence, Env(), "", work_.Path());
    EXPECT_EQ(second.WaitExit(), 0);
    EXPECT_EQ(second.WaitLines(1), V{"YOUARE CLIENT"});
  };
  later();
  EXPECT_TRUE(master->WaitFor("SHOWMAINWINDOW"));

  // A master whose fence is stopped still has a connection that takes writes; it does
  // not answer, so after the limit the newcomer is master and the hung one is let go.
  ::kill(master->Pid(), SIGSTOP);
  auto next = std::make_unique<Child>(Torvik(), fence, Env(), "", work_.Path());
  EXPECT_EQ(next->WaitLines(1), V{"YOUARE SERVER"});
  EXPECT_FALSE(next->WaitExit(0ms));
  ASSERT_TRUE(Eventually([&] {
    V ev = Events();
    return std::any_of(ev.begin(), ev.end(), [](const std::string& e) { return e.starts_with("Fence: "); });
  }));
  ::kill(master->Pid(), SIGCONT);
  EXPECT_EQ(master->WaitExit(), 0);
  EXPECT_EQ(master->Count("SHOWMAINWINDOW"), 2u);
  later();
  EXPECT_TRUE(next->WaitFor("SHOWMAINWINDOW"));
  master = std::move(next);

  // The master's GUI gone: the next GUI becomes master.
  master.reset();
  next = std::make_unique<Child>(Torvik(), fence, Env(), "", work_.Path());
  EXPECT_EQ(next->WaitLines(1), V{"YOUARE SERVER"});
  EXPECT_FALSE(next->WaitExit(0ms));
  StopDelegate();
}

}  // namespace
