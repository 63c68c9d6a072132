#include "quarnc/tasks/elevator/elevator.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/encoding/base64/base64.h"
#include "lib/localsocket/localsocket.h"
#include "quarnc/tasks/tasks.h"
#include "tests/support/eventually.h"
#include "tests/support/local_account.h"
#include "tests/support/pipe_dir.h"

namespace quarnc::tasks::elevator {
namespace {

namespace link = ::quarnc::elevator;
using Updates = std::vector<link::ElevatorProcessUpdate>;

const char* kKey = "0f8fad5b-d9cb-469f-a165-70867728950e";

link::ElevatorCommand RunCommand(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
  link::ElevatorCommand c;
  c.CommandType = link::kCommandRun;
  c.Args = std::move(args);
  c.Env = std::move(env);
  return c;
}

Updates Executed(const link::ElevatorCommand& cmd) {
  Updates got;
  Execute(lib::context::Context::Background(), cmd,
          [&](int type, const std::string& line, int64_t num) { got.push_back({type, line, num}); });
  return got;
}

void ExpectUpdates(const Updates& got, const Updates& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(got[i].CommandType, want[i].CommandType) << i;
    EXPECT_EQ(got[i].Str, want[i].Str) << i;
    EXPECT_EQ(got[i].Num, want[i].Num) << i;
  }
}

TEST(ElevatorExecute, AnswersAPing) {
  link::ElevatorCommand ping;
  ping.CommandType = link::kCommandPing;
  ExpectUpdates(Executed(ping), {{13002, "Elevator\n", 0}, {13003, "", 0}});
}

// Everything the elevator refuses, answered before any child is started.
TEST(ElevatorExecute, RefusesWhatItDoesNotRun) {
  struct Case {
    const char* name;
    link::ElevatorCommand cmd;
  } cases[] = {
      {"unknown type", [] {
         auto c = RunCommand({"cmd", "-Action", "hv-browse"});
         c.CommandType = 12003;
         return c;
       }()},
      {"an action that is not elevated", RunCommand({"cmd", "-Action", "get-profile", "-ValidateConfig=false"})},
      {"no action", RunCommand({"cmd", "-ValidateConfig=false"})},
      {"an action of another letter case", RunCommand({"cmd", "-Action", "HV-browse"})},
      {"not cmd mode", RunCommand({"version"})},
      {"engine mode", RunCommand({"engine", "infoserver"})},
      {"stream mode", RunCommand({"stream"})},
      {"no arguments", RunCommand({})},
      {"forwarded once more", RunCommand({"cmd", "-Action", "hv-browse", "-Elevate"})},
      {"forwarded once more, two dashes", RunCommand({"cmd", "--Elevate=true", "-Action", "hv-browse"})},
      {"a flag error", RunCommand({"cmd", "-Action", "hv-browse", "-Password", "x"})},
      {"help", RunCommand({"cmd", "-Action", "hv-browse", "-h"})},
      {"another environment entry", RunCommand({"cmd", "-Action", "hv-browse"}, {{"LD_PRELOAD", "/tmp/x.so"}})},
      {"a cancel key that is no UUID", RunCommand({"cmd", "-Action", "hv-browse"}, {{"QUARN_TERMINATE", "../x"}})},
      {"a cancel key with more after it",
       RunCommand({"cmd", "-Action", "hv-browse"}, {{"QUARN_TERMINATE", std::string(kKey) + "0"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(CheckCommand(c.cmd));
    ExpectUpdates(Executed(c.cmd), {{13002, "Unsupported command\n", 0}, {13003, "", 1}});
  }
}

TEST(ElevatorExecute, AcceptsTheElevatedActions) {
  for (const char* action : {"browse-vss-components", "cleanup-updates", "edb-browse-json-vss", "hv-browse",
                             "mssqlbrowse", "run-backup-internal", "uninstall-pls", "update-software",
                             "windisk-browse"}) {
    SCOPED_TRACE(action);
    // As the forwarding side sends it: the flags after the action are parsed too.
    auto cmd = RunCommand({"cmd", "-Action", action, "-ValidateConfig=false", "-PasswordOnStdin", "later"},
                   {{"QUARN_SUBPROCESS", "1"}, {"QUARN_TERMINATE", kKey}});
    EXPECT_FALSE(CheckCommand(cmd));
    cmd.Env.reset();
    EXPECT_FALSE(CheckCommand(cmd));
  }
}

TEST(ElevatedActions, AreNineRowsOfTheTable) {
  int n = 0;
  for (const auto& row : ActionTable()) n += IsElevatedAction(row.name);
  EXPECT_EQ(n, 9);
  EXPECT_FALSE(IsElevatedAction(""));
  EXPECT_FALSE(IsElevatedAction("hv-browse "));
}

// The server's conversation over a real socket, trusting the test as its client.
class ElevatorServe : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    server_.TrustPeer = [this](const lib::localsocket::PeerCred&) {
      ++peers_;
      return trust_.load();
    };
    loop_ = std::thread([this] { result_ = server_.ServerLoop(ctx_); });
    // Serving has begun once a ping is answered.
    ASSERT_TRUE(tests::support::Eventually([] { return !Talk(PingLine()).empty(); }));
  }
  void TearDown() override {
    cancel_();
    if (loop_.joinable()) loop_.join();
    PipeDirTest::TearDown();
  }

  static std::string PingLine() {
    link::ElevatorCommand ping;
    ping.CommandType = link::kCommandPing;
    return ping.Serialize().value() + "\n";
  }

  // Writes bytes and reads the reply to its end.
  static std::string Talk(const std::string& bytes) {
    auto conn = lib::localsocket::NewClient("quarnc.elevator.v1");
    if (!conn) return "";
    if ((*conn)->Write(bytes)) return "";
    std::string got;
    char buf[4096];
    for (;;) {
      auto n = (*conn)->Read(buf);
      if (!n || *n == 0) return got;
      got.append(buf, *n);
    }
  }

  static std::string PingReply() {
    return link::ElevatorProcessUpdate{13002, "Elevator\n", 0}.Serialize().value() + "\n" +
           link::ElevatorProcessUpdate{13003, "", 0}.Serialize().value() + "\n";
  }

  std::atomic<bool> trust_{true};
  std::atomic<int> peers_{0};  // connections the server has taken
  ElevatorServer server_;
  lib::context::Context ctx_;
  lib::context::CancelFunc cancel_;
  lib::Error result_;
  std::thread loop_;

 public:
  ElevatorServe() {
    auto [c, f] = lib::context::WithCancel(lib::context::Context::Background());
    ctx_ = c;
    cancel_ = f;
  }
};

TEST_F(ElevatorServe, AnswersOneCommandPerConnection) {
  EXPECT_EQ(Talk(PingLine()), PingReply());
  // The second line is never read: one answer, then the connection is closed.
  EXPECT_EQ(Talk(PingLine() + PingLine()), PingReply());
  // A carriage return before the line feed is no part of the line.
  std::string crlf = PingLine();
  crlf.insert(crlf.size() - 1, "\r");
  EXPECT_EQ(Talk(crlf), PingReply());
}

TEST_F(ElevatorServe, ClosesWithoutReplyOnBadLines) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not base64", "%%%\n"},
      {"not JSON", lib::encoding::base64::EncodeToString("{nope") + "\n"},
      {"a line longer than 65535 bytes", std::string(65536, 'A') + "\n"},
      // Within the line's bound, and far deeper than any reader's stack goes.
      {"arguments nested 23,000 deep",
       lib::encoding::base64::EncodeToString(R"({"CommandType":12001,"Args":)" + std::string(23000, '[') +
                                             std::string(23000, ']') + "}") +
           "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Talk(c.bytes), "");
    // And the elevator goes on serving.
    EXPECT_EQ(Talk(PingLine()), PingReply());
  }
}

TEST_F(ElevatorServe, ClosesUntrustedClientsUnread) {
  trust_ = false;
  EXPECT_EQ(Talk(PingLine()), "");
  trust_ = true;
  EXPECT_EQ(Talk(PingLine()), PingReply());
}

// Connections that never send their line are closed when their time is up, and the
// slots they held go to those waiting: the one beyond the limit is then answered.
TEST_F(ElevatorServe, ClosesIdleConnectionsAndFreesTheirSlots) {
  cancel_();
  loop_.join();
  auto [c, f] = lib::context::WithCancel(lib::context::Context::Background());
  ctx_ = c;
  cancel_ = f;
  server_.CommandLineLimit = std::chrono::milliseconds(300);
  loop_ = std::thread([this] { result_ = server_.ServerLoop(ctx_); });
  tests::support::Eventually([&] { return !Talk(PingLine()).empty(); });

  std::vector<std::unique_ptr<lib::localsocket::Conn>> idle;
  for (int i = 0; i < kMaxConcurrentCommands; i++) {
    auto conn = lib::localsocket::NewClient("quarnc.elevator.v1");
    ASSERT_TRUE(conn);
    idle.push_back(std::move(*conn));
  }
  // Half a line is no line either.
  ASSERT_FALSE(idle[0]->Write("eyJDb21t"));
  EXPECT_EQ(Talk(PingLine()), PingReply());
  for (auto& conn : idle) {
    pollfd p{conn->Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1) << "an idle connection is still open";
    char buf[16];
    auto n = conn->Read(buf);
    EXPECT_TRUE(!n || *n == 0);
  }
}

// One account's connections that never send their command hold at most its share of
// the slots: another account's command is answered while they are held.
TEST_F(ElevatorServe, OneAccountNeverHoldsTheSlotsOfAnother) {
  std::string why;
  auto plain = tests::support::TestAccount(why);
  if (!plain) GTEST_SKIP() << why;
  cancel_();
  loop_.join();
  auto [c, f] = lib::context::WithCancel(lib::context::Context::Background());
  ctx_ = c;
  cancel_ = f;
  server_.CommandLineLimit = std::chrono::hours(1);
  loop_ = std::thread([this] { result_ = server_.ServerLoop(ctx_); });
  tests::support::Eventually([&] { return !Talk(PingLine()).empty(); });
  ::chmod(dir_.c_str(), 0755);

  // The account holds all the elevator has, and more, from a process of its own.
  const std::string path = lib::localsocket::PipePath("quarnc.elevator.v1");
  int ready[2], go[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    if (!plain->Become()) ::_exit(2);
    int held = 0;
    for (int i = 0; i < 2 * kMaxConcurrentCommands; i++) {
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) held++;
    }
    [[maybe_unused]] ssize_t w = ::write(ready[1], &held, sizeof held);
    char b;
    [[maybe_unused]] ssize_t r = ::read(go[0], &b, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(go[0]);
  int held = 0;
  ASSERT_EQ(::read(ready[0], &held, sizeof held), static_cast<ssize_t>(sizeof held));
  EXPECT_EQ(held, 2 * kMaxConcurrentCommands);
  // A bound against a hang only: with the slots all held the ping would wait an hour.
  auto ping = std::async(std::launch::async, [] { return Talk(PingLine()); });
  EXPECT_EQ(ping.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  ::close(go[1]);
  ::waitpid(pid, nullptr, 0);
  ::close(ready[0]);
  cancel_();
  if (ping.valid()) {
    EXPECT_EQ(ping.get(), PingReply());
  }
}

// From a forked child that has become an account: connects to the elevator's socket
// at path; only system calls, as in any child of a process with threads.
int RawConnect(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Ordinary accounts that each send many commands which keep running, and hold more
// connections that say nothing, take their share and no more: root's steps and a
// software update, and an administrator's step, still run at once, whether two
// accounts hold all they may or three.
TEST_F(ElevatorServe, AccountsHoldingTheirShareLeaveRootAndAdministratorsTheirSteps) {
  const std::string group = "quarn-test-admins";
  std::string why;
  std::vector<tests::support::LocalAccount> holders;
  for (int n : {0, 2, 3}) {
    auto a = n == 0 ? tests::support::TestAccount(why) : tests::support::OtherTestAccount(n, why);
    if (!a) GTEST_SKIP() << why;
    holders.push_back(*a);
  }
  auto admin = tests::support::TestAccountInGroup(group, why);
  if (!admin) GTEST_SKIP() << why;
  const char* oldGroup = std::getenv("QUARN_ELEVATOR_GROUP");
  const std::string savedGroup = oldGroup ? oldGroup : "";
  ::setenv("QUARN_ELEVATOR_GROUP", group.c_str(), 1);

  cancel_();
  loop_.join();
  auto [c, f] = lib::context::WithCancel(lib::context::Context::Background());
  ctx_ = c;
  cancel_ = f;
  // Idle connections are never closed here, and nothing gives up waiting.
  server_.CommandLineLimit = std::chrono::hours(1);
  server_.SlotWaitLimit = std::chrono::hours(1);
  server_.AllowCaller = [](const lib::localsocket::PeerCred&, const link::ElevatorCommand&) { return true; };
  std::mutex mu;
  std::condition_variable cv;
  int holding = 0;
  bool release = false;
  // "hold" keeps its slot until released; any other action runs and succeeds.
  server_.Run = [&](const lib::context::Context& ctx, const link::ElevatorCommand& cmd, const Transmit& transmit) {
    const std::string action = cmd.Args && cmd.Args->size() > 2 ? (*cmd.Args)[2] : "";
    if (action == "hold") {
      auto wake = ctx.OnCancel([&] {
        std::lock_guard l(mu);
        cv.notify_all();
      });
      std::unique_lock l(mu);
      holding++;
      cv.notify_all();
      cv.wait(l, [&] { return release || ctx.Done(); });
      holding--;
      cv.notify_all();
    } else {
      transmit(link::kUpdateStdout, "ran " + action, 0);
    }
    transmit(link::kUpdateExit, "", 0);
  };
  loop_ = std::thread([this] { result_ = server_.ServerLoop(ctx_); });
  ASSERT_TRUE(tests::support::Eventually([] { return !Talk(PingLine()).empty(); }));
  ::chmod(dir_.c_str(), 0755);

  const std::string path = lib::localsocket::PipePath("quarnc.elevator.v1");
  auto line = [](const std::string& action) {
    return RunCommand({"cmd", "-Action", action}).Serialize().value() + "\n";
  };
  const std::string hold = line("hold"), step = line("hv-browse"), update = line("update-software");
  const std::string ranUpdate = link::ElevatorProcessUpdate{13001, "ran update-software", 0}.Serialize().value();
  const std::string ranStep = link::ElevatorProcessUpdate{13001, "ran hv-browse", 0}.Serialize().value();

  for (size_t accounts : {2u, 3u}) {
    SCOPED_TRACE(accounts);
    {
      std::lock_guard l(mu);
      release = false;
    }
    // Each account sends twice as many lasting commands as the elevator runs at once,
    // and opens as many connections more that never say anything.
    // One pipe for them all: its end, once closed here, is closed in every child.
    std::vector<pid_t> children;
    int go[2];
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    for (size_t i = 0; i < accounts; i++) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(go[1]);
        if (!holders[i].Become()) ::_exit(2);
        for (int k = 0; k < 4 * kMaxConcurrentCommands; k++) {
          int fd = RawConnect(path);
          if (fd >= 0 && k % 2 == 0) [[maybe_unused]] ssize_t w = ::write(fd, hold.data(), hold.size());
        }
        char b;
        [[maybe_unused]] ssize_t r = ::read(go[0], &b, 1);
        ::_exit(0);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    // On the way out, a failed one too: the server's commands are ended, and the
    // accounts' processes with them.
    struct Ending {
      std::function<void()> fn;
      ~Ending() { fn(); }
    } ending{[&, goOut = go[1]] {
      if (::fcntl(goOut, F_GETFD) < 0) return;
      cancel_();
      ::close(goOut);
      for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
    }};
    // Each account runs four steps at a time.
    {
      std::unique_lock l(mu);
      ASSERT_TRUE(cv.wait_for(l, tests::support::kWaitLimit, [&] { return holding >= 4 * static_cast<int>(accounts); }))
          << holding;
    }
    // Root's update and an administrator's step run now: bounds against a hang only.
    // Detached, so that a wait that fails leaves them to the ending below.
    auto later = [](auto fn) {
      auto p = std::make_shared<std::promise<decltype(fn())>>();
      std::thread([p, fn] { p->set_value(fn()); }).detach();
      return p->get_future();
    };
    auto rootUpdate = later([update] { return Talk(update); });
    ASSERT_EQ(rootUpdate.wait_for(tests::support::kWaitLimit), std::future_status::ready)
        << "root's update waits behind the accounts' commands";
    EXPECT_NE(rootUpdate.get().find(ranUpdate), std::string::npos);
    const pid_t adminPid = ::fork();
    if (adminPid == 0) {
      if (!admin->Become()) ::_exit(2);
      int fd = RawConnect(path);
      if (fd < 0 || ::write(fd, step.data(), step.size()) != static_cast<ssize_t>(step.size())) ::_exit(3);
      std::string got;
      char buf[4096];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
      ::_exit(got.find(ranStep) != std::string::npos ? 0 : 4);
    }
    auto adminDone = later([adminPid] {
      int st = 0;
      ::waitpid(adminPid, &st, 0);
      return st;
    });
    ASSERT_EQ(adminDone.wait_for(tests::support::kWaitLimit), std::future_status::ready)
        << "the administrator's step waits behind the accounts' commands";
    const int st = adminDone.get();
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    // A root step beside it.
    EXPECT_NE(Talk(step).find(ranStep), std::string::npos);

    {
      std::lock_guard l(mu);
      release = true;
      cv.notify_all();
    }
    ::close(go[1]);
    for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
    ending.fn = [] {};
    std::unique_lock l(mu);
    ASSERT_TRUE(cv.wait_for(l, tests::support::kWaitLimit, [&] { return holding == 0; }));
  }
  if (oldGroup) {
    ::setenv("QUARN_ELEVATOR_GROUP", savedGroup.c_str(), 1);
  } else {
    ::unsetenv("QUARN_ELEVATOR_GROUP");
  }
}

// The share of the slots: an ordinary account's commands beyond its own four wait,
// as do the ordinary accounts' beyond twelve together, while root and an administrator
// take what is left of the sixteen.
TEST(ElevatorSlots, AShareIsKeptForRootAndAdministrators) {
  CommandSlots slots;
  const auto ctx = lib::context::Context::Background();
  const auto now = std::chrono::milliseconds(0);
  int taken = 0;
  while (slots.Take(ctx, 1001, false, now)) taken++;
  EXPECT_EQ(taken, 4);
  for (uid_t a : {1002, 1003}) {
    for (int i = 0; i < 4; i++) EXPECT_TRUE(slots.Take(ctx, a, false, now)) << a << " " << i;
  }
  EXPECT_FALSE(slots.Take(ctx, 1004, false, now));
  for (int i = 0; i < 4; i++) EXPECT_TRUE(slots.Take(ctx, i % 2 ? 0 : 1005, true, now)) << i;
  EXPECT_FALSE(slots.Take(ctx, 0, true, now));
  // A slot given back goes to whoever may have it.
  slots.Release(1002, false);
  EXPECT_FALSE(slots.Take(ctx, 1001, false, now));
  EXPECT_TRUE(slots.Take(ctx, 1004, false, now));
}

TEST(ElevatorProgramFolder, IsRootsAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "the folder must belong to root";
  char tmpl[] = "/tmp/qelev.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, file = dir + "/torvik";
  { std::ofstream(file) << "x"; }
  struct Case {
    const char* name;
    mode_t dirMode, fileMode;
    uid_t fileOwner;
    bool ok;
  } cases[] = {
      {"root's alone", 0755, 0755, 0, true},
      {"a folder others may write", 0757, 0755, 0, false},
      {"a folder the group may write", 0775, 0755, 0, false},
      {"a file the group may write", 0755, 0775, 0, false},
      {"a file of another account", 0755, 0755, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(dir.c_str(), c.dirMode), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chown(file.c_str(), c.fileOwner, 0), 0);
    EXPECT_EQ(!CheckProgramFolder(file), c.ok);
  }
  EXPECT_TRUE(CheckProgramFolder(dir + "/missing"));
  std::filesystem::remove_all(dir);
}

TEST_F(ElevatorServe, StopsServingWhenCancelled) {
  // A client that connected but never sends its command does not hold the server up.
  const int before = peers_.load();
  auto idle = lib::localsocket::NewClient("quarnc.elevator.v1");
  ASSERT_TRUE(idle);
  ASSERT_TRUE(tests::support::Eventually([&] { return peers_.load() > before; })) << "the idle client is served";
  cancel_();
  loop_.join();
  EXPECT_FALSE(result_) << result_.Text();
  EXPECT_FALSE(lib::localsocket::NewClient("quarnc.elevator.v1"));
}

}  // namespace
}  // namespace quarnc::tasks::elevator
