#include "lib/localsocket/localsocket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "lib/clock/clock.h"
#include "lib/context/context.h"
#include "lib/sync/scope_guard.h"
#include "tests/support/eventually.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/thread_state.h"

namespace lib::localsocket {
namespace {

using namespace std::chrono_literals;

class LocalSocketTest : public tests::support::PipeDirTest {};

std::string ReadAll(Conn& c) {
  std::string out;
  char buf[64];
  for (;;) {
    auto n = c.Read(buf);
    if (!n || *n == 0) return out;
    out.append(buf, *n);
  }
}

TEST_F(LocalSocketTest, ExchangeBothWaysAndPeerIdentity) {
  auto srv = NewServer("quarn.test.v1");
  ASSERT_TRUE(srv) << srv.error().Text();
  auto cli = NewClient("quarn.test.v1");
  ASSERT_TRUE(cli) << cli.error().Text();
  auto conn = (*srv)->Accept();
  ASSERT_TRUE(conn) << conn.error().Text();
  EXPECT_EQ((*conn)->Peer().pid, getpid());
  EXPECT_EQ((*conn)->Peer().uid, geteuid());
  EXPECT_EQ((*cli)->Peer().pid, getpid());

  ASSERT_FALSE((*cli)->Write("PING"));
  char buf[32];
  auto n = (*conn)->Read(buf);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buf, *n), "PING");
  ASSERT_FALSE((*conn)->Write("PONG"));
  n = (*cli)->Read(buf);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buf, *n), "PONG");
  (*cli)->Close();
  EXPECT_EQ(ReadAll(**conn), "");
}

TEST_F(LocalSocketTest, ClientThatOnlyConnectsIsACompleteExchange) {
  auto srv = NewServer("quarn.empty");
  ASSERT_TRUE(srv);
  { auto cli = NewClient("quarn.empty"); ASSERT_TRUE(cli); }
  auto conn = (*srv)->Accept();
  ASSERT_TRUE(conn);
  char buf[8];
  auto n = (*conn)->Read(buf);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);
}

TEST_F(LocalSocketTest, OneServerPerNameUntilClosed) {
  auto a = NewServer("quarnc.fence.v1");
  ASSERT_TRUE(a);
  auto b = NewServer("quarnc.fence.v1");
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().Text().rfind("open " + dir_ + "/quarnc.fence.v1: ", 0), 0u) << b.error().Text();
  // An accepted connection outlives the listener's close.
  auto cli = NewClient("quarnc.fence.v1");
  ASSERT_TRUE(cli);
  auto conn = (*a)->Accept();
  ASSERT_TRUE(conn);
  (*a)->Close();
  EXPECT_FALSE((*a)->Accept());
  ASSERT_FALSE((*cli)->Write("x"));
  char c;
  auto n = (*conn)->Read({&c, 1});
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 1u);
  EXPECT_FALSE(NewClient("quarnc.fence.v1")) << "a closed name is no longer reachable";
  auto again = NewServer("quarnc.fence.v1");
  EXPECT_TRUE(again) << again.error().Text();
}

TEST_F(LocalSocketTest, StaleSocketFileIsReplaced) {
  // A server that died leaves its socket file and an unlocked name lock behind.
  std::string path = dir_ + "/quarn.stale";
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strcpy(a.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  close(fd);
  close(open((dir_ + "/.lock-quarn.stale").c_str(), O_CREAT | O_RDONLY, 0644));
  ASSERT_TRUE(std::filesystem::exists(path));

  auto srv = NewServer("quarn.stale");
  ASSERT_TRUE(srv) << srv.error().Text();
  auto cli = NewClient("quarn.stale");
  ASSERT_TRUE(cli) << cli.error().Text();
  EXPECT_TRUE((*srv)->Accept());
}

TEST_F(LocalSocketTest, UnservedNameFailsAtOnce) {
  auto cli = NewClient("quarn.nobody");
  ASSERT_FALSE(cli);
  EXPECT_EQ(cli.error().Text(), "open " + dir_ + "/quarn.nobody: No such file or directory");
  EXPECT_FALSE(NewServer("../escape"));
  EXPECT_FALSE(NewClient("a/b"));
}

TEST_F(LocalSocketTest, CloseWakesAWaitingAccept) {
  auto srv = NewServer("quarn.wake");
  ASSERT_TRUE(srv);
  tests::support::BlockingThread accepting;
  auto fut = std::async(std::launch::async, [&] {
    accepting.Entering();
    return (*srv)->Accept().has_value();
  });
  ASSERT_TRUE(accepting.WaitBlocked()) << "the accept is waiting when the close comes";
  (*srv)->Close();
  EXPECT_FALSE(fut.get());
}

TEST_F(LocalSocketTest, BusyServerIsWaitedForUpToTwoSeconds) {
  ServerOptions opts;
  opts.backlog = 0;
  auto srv = NewServer("quarn.busy", opts);
  ASSERT_TRUE(srv);
  // Fill the queue of waiting clients.
  std::vector<int> held;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strcpy(a.sun_path, (dir_ + "/quarn.busy").c_str());
  for (int i = 0; i < 4; i++) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
      close(fd);
      break;
    }
    held.push_back(fd);
  }
  ASSERT_FALSE(held.empty());
  ASSERT_LT(held.size(), 4u) << "the server never became busy";
  lib::sync::ScopeGuard closeHeld([&] { for (int fd : held) close(fd); });

  auto fake = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(lib::context::Context::Background(), fake);

  // Fails with a time-out once 2 s have passed.
  auto timedOut = std::async(std::launch::async, [&] { return NewClient(ctx, "quarn.busy"); });
  for (int i = 0; i < 200; i++) {
    fake->WaitForTimers(1);
    fake->Advance(10ms);
  }
  auto r = timedOut.get();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().Text().find("timed out"), std::string::npos) << r.error().Text();

  // Succeeds as soon as a slot frees up within the 2 s.
  auto waiting = std::async(std::launch::async, [&] { return NewClient(ctx, "quarn.busy"); });
  fake->WaitForTimers(1);
  fake->Advance(10ms);
  fake->WaitForTimers(1);
  auto acc = (*srv)->Accept();
  ASSERT_TRUE(acc);
  fake->Advance(10ms);
  auto ok = waiting.get();
  EXPECT_TRUE(ok) << ok.error().Text();
}

// Runs fn as the unprivileged account "nobody" in a child; the child's exit code.
int AsNobody(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(99);
    _exit(fn());
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 98;
}

int RawConnect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strcpy(a.sun_path, path.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return 1;
  char c;
  // 0 bytes: the server dropped us; 1: it answered.
  return read(fd, &c, 1) == 1 ? 0 : 2;
}

TEST_F(LocalSocketTest, OtherAccountsAreKeptOutUnlessAllowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another account";
  chmod(dir_.c_str(), 0755);
  auto own = NewServer("quarn.own");
  ASSERT_TRUE(own);
  struct stat st{};
  ASSERT_EQ(stat((dir_ + "/quarn.own").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_EQ(AsNobody([&] { return RawConnect(dir_ + "/quarn.own"); }), 1);

  // Even through a socket file opened up by hand, the server refuses a foreign peer.
  chmod((dir_ + "/quarn.own").c_str(), 0666);
  std::thread t([&] {
    for (;;) {
      auto c = (*own)->Accept();
      if (!c) return;
      (*c)->Write("y").Ignore();
    }
  });
  EXPECT_EQ(AsNobody([&] { return RawConnect(dir_ + "/quarn.own"); }), 2);
  EXPECT_EQ(RawConnect(dir_ + "/quarn.own"), 0);
  (*own)->Close();
  t.join();

  ServerOptions all;
  all.allowAllLocalAccounts = true;
  auto open = NewServer("quarn.all", all);
  ASSERT_TRUE(open);
  std::thread t2([&] {
    auto c = (*open)->Accept();
    if (c) (*c)->Write("y").Ignore();
  });
  EXPECT_EQ(AsNobody([&] { return RawConnect(dir_ + "/quarn.all"); }), 0);
  t2.join();
}

// A pipe folder that another account could write in, or that leads elsewhere, is
// refused by servers and clients alike, with an error that names it.
TEST_F(LocalSocketTest, AnUntrustedPipeFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another account";
  const std::string theirs = dir_ + "/theirs", shared = dir_ + "/shared", link = dir_ + "/link";
  const std::string group = dir_ + "/group";
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(mkdir(group.c_str(), 0700), 0);
  ASSERT_EQ(chmod(group.c_str(), 0770), 0);  // the group's members are other accounts too
  ASSERT_EQ(symlink(dir_.c_str(), link.c_str()), 0);
  struct Case {
    std::string dir, why;
  } cases[] = {
      {theirs, "the pipe folder " + theirs + " belongs to another account (uid 65534)"},
      {shared, "the pipe folder " + shared + " is writable by other accounts"},
      {group, "the pipe folder " + group + " is writable by other accounts"},
      {link, "the pipe folder " + link + " is a symbolic link"},
  };
  for (const auto& c : cases) {
    setenv("QUARN_PIPE_DIR", c.dir.c_str(), 1);
    auto srv = NewServer("quarn.x");
    ASSERT_FALSE(srv) << c.dir;
    EXPECT_EQ(srv.error().Text(), "open " + c.dir + "/quarn.x: " + c.why);
    auto cli = NewClient("quarn.x");
    ASSERT_FALSE(cli) << c.dir;
    EXPECT_EQ(cli.error().Text(), "open " + c.dir + "/quarn.x: " + c.why);
  }
  EXPECT_FALSE(std::filesystem::exists(theirs + "/.lock-quarn.x"));

  // A missing folder is made private to this account.
  const std::string made = dir_ + "/made";
  setenv("QUARN_PIPE_DIR", made.c_str(), 1);
  auto srv = NewServer("quarn.x");
  ASSERT_TRUE(srv) << srv.error().Text();
  struct stat st{};
  ASSERT_EQ(lstat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // Closing removes the socket and its name lock.
  (*srv)->Close();
  EXPECT_TRUE(std::filesystem::is_empty(made));
  setenv("QUARN_PIPE_DIR", dir_.c_str(), 1);

  // Without QUARN_PIPE_DIR the folder is the account's own.
  unsetenv("QUARN_PIPE_DIR");
  EXPECT_EQ(PipeDir(), "/tmp/quarn.pipe-" + std::to_string(geteuid()));
  setenv("QUARN_PIPE_DIR", dir_.c_str(), 1);

  // A path beyond the socket limit is one clear line.
  const std::string deep = dir_ + "/" + std::string(120, 'd');
  setenv("QUARN_PIPE_DIR", deep.c_str(), 1);
  auto far = NewServer("quarn.x");
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error().Text(), "open " + deep + "/quarn.x: pipe path is too long");
  setenv("QUARN_PIPE_DIR", dir_.c_str(), 1);
}

// A client sends nothing to a server that runs under another account, even in a folder
// it trusts: the server could be anyone's.
TEST_F(LocalSocketTest, AClientRefusesAServerOfAnotherAccount) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another account";
  const std::string path = dir_ + "/quarn.foreign";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // Bound here, listening as "nobody": the peer identity is the listener's.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    strcpy(a.sun_path, path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) _exit(1);
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
    if (listen(fd, 4) != 0) _exit(3);
    if (write(ready[1], "r", 1) != 1) _exit(4);
    int c = accept(fd, nullptr, nullptr);
    char buf[8];
    // What the client sent, as the exit code: 0 when nothing.
    ssize_t n = c >= 0 ? read(c, buf, sizeof buf) : -1;
    _exit(n > 0 ? 10 : 0);
  }
  close(ready[1]);
  char r;
  ASSERT_EQ(read(ready[0], &r, 1), 1);
  close(ready[0]);
  auto cli = NewClient("quarn.foreign");
  ASSERT_FALSE(cli);
  EXPECT_EQ(cli.error().Text(), "open " + path + ": served by another account (uid 65534)");
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the client sent nothing";
}

// A server that ends without closing (killed, or ended at once) leaves its socket and
// lock file. The sweep takes exactly those of the prefix whose lock nobody holds.
TEST_F(LocalSocketTest, RemoveUnservedTakesOnlyDeadServersFiles) {
  // Served in a child that then ends at once, as a killed process would.
  auto servedByTheDead = [&](const std::string& name) {
    const pid_t pid = fork();
    if (pid == 0) {
      auto srv = NewServer(name);
      _exit(srv ? 0 : 1);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << name;
  };
  servedByTheDead("quarn.process.dead");
  servedByTheDead("quarn.other");
  // A lock file whose server died before it bound, and a socket without its lock.
  ASSERT_TRUE(std::ofstream(dir_ + "/.lock-quarn.process.unbound").good());
  {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    strcpy(a.sun_path, (dir_ + "/quarn.process.nolock").c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    close(fd);
  }
  auto live = NewServer("quarn.process.live");
  ASSERT_TRUE(live) << live.error().Text();

  ASSERT_FALSE(RemoveUnserved(dir_, "quarn.process."));
  struct Case {
    std::string file;
    bool stays;
  };
  const Case cases[] = {
      {"quarn.process.dead", false},      {".lock-quarn.process.dead", false},
      {".lock-quarn.process.unbound", false}, {"quarn.process.nolock", false},
      {"quarn.process.live", true},       {".lock-quarn.process.live", true},
      {"quarn.other", true},              {".lock-quarn.other", true},
  };
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(dir_ + "/" + c.file), c.stays) << c.file;
  EXPECT_TRUE(IsServed("quarn.process.live"));
  EXPECT_TRUE(NewClient("quarn.process.live"));
  // A dead name is served again afresh.
  auto again = NewServer("quarn.process.dead");
  ASSERT_TRUE(again) << again.error().Text();
  (*again)->Close();
  (*live)->Close();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/.lock-quarn.process.live"));
}

// Sweeps run while servers start (every child sweeps its folder as it starts): a
// starting server's lock file is never free to be taken for a dead one's, so each
// server started keeps its socket and its lock, and stays served and reachable.
TEST_F(LocalSocketTest, SweepsBesideStartingServersNeverTakeTheirFiles) {
  std::atomic<bool> done{false};
  std::thread sweeper([&] {
    while (!done) RemoveUnserved(dir_, "quarn.process.").Ignore();
  });
  lib::sync::ScopeGuard stop([&] {
    done = true;
    sweeper.join();
  });
  for (int i = 0; i < 2000; i++) {
    SCOPED_TRACE(i);
    const std::string name = "quarn.process.s" + std::to_string(i);
    auto srv = NewServer(name);
    ASSERT_TRUE(srv) << srv.error().Text();
    ASSERT_TRUE(std::filesystem::exists(dir_ + "/.lock-" + name));
    ASSERT_TRUE(std::filesystem::exists(dir_ + "/" + name));
    ASSERT_TRUE(IsServed(name));
    (*srv)->Close();
  }
}

// Removal happens only in a folder this account owns and no other may write: anywhere
// else the sweep is refused and every file stays.
TEST_F(LocalSocketTest, RemoveUnservedRefusesAFolderNotPrivatelyOurs) {
  struct Case {
    std::string dir;
    std::function<void(const std::string&)> make;
    std::string why;
  };
  const std::string real = dir_ + "/real";
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  std::vector<Case> cases = {
      {dir_ + "/open", [](const std::string& d) { chmod(d.c_str(), 0777); }, "is writable by other accounts"},
      {dir_ + "/link", [&](const std::string& d) { rmdir(d.c_str()); ASSERT_EQ(symlink(real.c_str(), d.c_str()), 0); },
       "is a symbolic link"},
  };
  if (geteuid() == 0) {
    cases.push_back({dir_ + "/theirs", [](const std::string& d) { ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0); },
                     "belongs to another account (uid 65534)"});
  }
  for (const auto& c : cases) {
    ASSERT_EQ(mkdir(c.dir.c_str(), 0700), 0) << c.dir;
    const std::string files = c.dir.ends_with("/link") ? real : c.dir;
    ASSERT_TRUE(std::ofstream(files + "/.lock-quarn.process.k").good());
    c.make(c.dir);
    Error e = RemoveUnserved(c.dir, "quarn.process.");
    ASSERT_TRUE(e) << c.dir;
    EXPECT_EQ(e.Text(), "the pipe folder " + c.dir + " " + c.why);
    EXPECT_TRUE(std::filesystem::exists(files + "/.lock-quarn.process.k")) << c.dir;
  }
}

// One account may hold only so many connections at once: the next one is closed
// unanswered at once, and a connection given back makes room again.
TEST_F(LocalSocketTest, ConnectionsBeyondTheAccountsLimitAreClosedAtOnce) {
  auto srv = NewServer("quarn.test.v1", {.maxConnectionsPerAccount = 2});
  ASSERT_TRUE(srv) << srv.error().Text();
  std::vector<std::unique_ptr<Conn>> clients, served;
  for (int i = 0; i < 2; i++) {
    auto c = NewClient("quarn.test.v1");
    ASSERT_TRUE(c) << c.error().Text();
    clients.push_back(std::move(*c));
    auto a = (*srv)->Accept();
    ASSERT_TRUE(a) << a.error().Text();
    served.push_back(std::move(*a));
  }
  std::promise<Result<std::unique_ptr<Conn>>> accepted;
  auto got = accepted.get_future();
  std::thread t([&] { accepted.set_value((*srv)->Accept()); });
  // Whatever happens, the accept ends with the test.
  lib::sync::ScopeGuard endAccept([&] {
    (*srv)->Close();
    t.join();
  });
  auto third = NewClient("quarn.test.v1");
  ASSERT_TRUE(third) << third.error().Text();
  // Closed by the server, unanswered; not handed to the accept.
  ASSERT_TRUE(tests::support::Eventually([&] {
    pollfd p{(*third)->Fd(), POLLIN, 0};
    return poll(&p, 1, 0) == 1 || got.wait_for(0ms) == std::future_status::ready;
  }));
  ASSERT_EQ(got.wait_for(0ms), std::future_status::timeout) << "the connection beyond the limit was accepted";
  EXPECT_EQ(ReadAll(**third), "");
  // A connection given back makes room for the next one.
  served.erase(served.begin());
  auto fourth = NewClient("quarn.test.v1");
  ASSERT_TRUE(fourth) << fourth.error().Text();
  ASSERT_EQ(got.wait_for(tests::support::kWaitLimit), std::future_status::ready) << "the next one was not accepted";
  auto a = got.get();
  ASSERT_TRUE(a) << a.error().Text();
  ASSERT_FALSE((*fourth)->Write("x"));
  char buf[8];
  auto n = (*a)->Read(buf);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buf, *n), "x");
}

// A server that runs out of descriptors keeps the client waiting and serves it once
// one is given back, rather than ending.
TEST_F(LocalSocketTest, RunningOutOfDescriptorsIsWaitedOut) {
  auto srv = NewServer("quarn.test.v1");
  ASSERT_TRUE(srv) << srv.error().Text();
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The client is another process, whose descriptors are its own.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  if (child == 0) {
    char b;
    if (read(go[0], &b, 1) != 1) _exit(2);
    auto c = NewClient("quarn.test.v1");
    if (!c || (*c)->Write("hello")) _exit(3);
    _exit(ReadAll(**c) == "" ? 0 : 4);
  }
  close(go[0]);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  // Every descriptor of this process in use.
  std::vector<int> filler;
  rlimit low = saved;
  const int firstFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(firstFree, 0);
  close(firstFree);
  low.rlim_cur = static_cast<rlim_t>(firstFree) + 8;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  auto restore = lib::sync::ScopeGuard([&] {
    for (int fd : filler) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
  });
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  ASSERT_FALSE(filler.empty());
  std::promise<Result<std::unique_ptr<Conn>>> accepted;
  auto got = accepted.get_future();
  std::thread t([&] { accepted.set_value((*srv)->Accept()); });
  // Still waiting while nothing is free; served once a descriptor is given back.
  EXPECT_EQ(got.wait_for(300ms), std::future_status::timeout);
  close(filler.back());
  filler.pop_back();
  t.join();
  auto conn = got.get();
  ASSERT_TRUE(conn) << conn.error().Text();
  char buf[16];
  auto n = (*conn)->Read(buf);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buf, *n), "hello");
  conn->reset();
  int st = 0;
  ASSERT_EQ(waitpid(child, &st, 0), child);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
}

}  // namespace
}  // namespace lib::localsocket

namespace lib::localsocket {
namespace {

// n connections of the account uid to the socket at path, opened one after another
// and held until the crowd ends: a process of that account.
class Crowd {
 public:
  struct Count {
    int served = 0;   // greeted, and still held by the server
    int settled = 0;  // greeted or ended: not left waiting in the server's queue
  };
  Crowd(uid_t uid, const std::string& path, int n) {
    int ready[2], ask[2], answer[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(ask, O_CLOEXEC) != 0 || pipe2(answer, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(ask[1]);
      close(answer[0]);
      if (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0) _exit(2);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
      std::vector<int> fds;
      for (int i = 0; i < n; i++) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        bool connected = false;
        // A queue of waiting clients that is full for now is tried again.
        tests::support::Eventually([&] {
          connected = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
          return connected || errno != EAGAIN;
        });
        if (connected) {
          fds.push_back(fd);
        } else {
          close(fd);
        }
      }
      int held = static_cast<int>(fds.size());
      [[maybe_unused]] ssize_t w = write(ready[1], &held, sizeof held);
      std::vector<std::string> got(fds.size());
      std::vector<bool> ended(fds.size());
      for (char b; read(ask[0], &b, 1) == 1;) {
        Count c;
        for (size_t i = 0; i < fds.size(); i++) {
          for (char buf[16]; !ended[i];) {
            const ssize_t r = recv(fds[i], buf, sizeof buf, MSG_DONTWAIT);
            if (r > 0) got[i].append(buf, static_cast<size_t>(r));
            if (r == 0) ended[i] = true;
            if (r <= 0) break;
          }
          const bool greeted = got[i] == "served\n";
          c.served += greeted && !ended[i];
          c.settled += greeted || ended[i];
        }
        [[maybe_unused]] ssize_t aw = write(answer[1], &c, sizeof c);
      }
      _exit(0);
    }
    close(ready[1]);
    close(ask[0]);
    close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
    if (read(ready[0], &held_, sizeof held_) != sizeof held_) held_ = -1;
    close(ready[0]);
  }
  ~Crowd() {
    if (ask_ >= 0) close(ask_);
    if (answer_ >= 0) close(answer_);
    // Ended outright: a later crowd, forked from this process, holds its pipes too.
    if (pid_ > 0) kill(pid_, SIGKILL);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  int Held() const { return held_; }
  Count Now() const {
    Count c{-1, -1};
    if (write(ask_, "?", 1) != 1 || read(answer_, &c, sizeof c) != sizeof c) return {-1, -1};
    return c;
  }

 private:
  pid_t pid_ = -1;
  int ask_ = -1, answer_ = -1;
  int held_ = -1;
};

int OpenDescriptors(pid_t pid) {
  int n = 0;
  for ([[maybe_unused]] const auto& e :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    n++;
  }
  return n;
}

// A server of every account in a process of few descriptors, in a child process of
// its own. Each connection is greeted and held until its peer or the server ends it,
// as a service holds its connections; with a letGo file, a task keeps its connection's
// descriptor after that until LetGo, as a task that waits on something else does.
class CrowdedServer {
 public:
  // letGo: a file whose making lets the held descriptors go (a pipe's end would not
  // reach them: the test's other children hold it too).
  CrowdedServer(const std::string& name, rlim_t limit, int perAccount, const std::string& letGo = "")
      : letGo_(letGo) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      rlimit r{limit, limit};
      if (setrlimit(RLIMIT_NOFILE, &r) != 0) _exit(2);
      auto l = NewServer(name, {.allowAllLocalAccounts = true, .maxConnectionsPerAccount = perAccount});
      if (!l) _exit(3);
      [[maybe_unused]] ssize_t w = write(ready[1], "r", 1);
      for (;;) {
        auto c = (*l)->Accept();
        if (!c) _exit(4);
        std::thread([c = std::move(*c), letGo] {
          if (!c->Write("served\n")) {
            char buf[16];
            for (auto n = c->Read(buf); n && *n > 0; n = c->Read(buf)) {
            }
          }
          // not a wait: holds the connection until the test lets it go
          while (!letGo.empty() && access(letGo.c_str(), F_OK) != 0) usleep(10000);
        }).detach();
      }
    }
    close(ready[1]);
    char r;
    if (read(ready[0], &r, 1) != 1) ready_ = false;
    close(ready[0]);
  }
  ~CrowdedServer() {
    LetGo();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Ready() const { return pid_ > 0 && ready_; }
  pid_t Pid() const { return pid_; }
  void LetGo() {
    if (!letGo_.empty()) close(open(letGo_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  }

 private:
  const std::string letGo_;
  pid_t pid_ = -1;
  bool ready_ = true;
};

// A server of every account in a process with few descriptors, and more accounts than
// they hold, each holding all the connections it may: past its bound the accounts that
// hold most give way, so that the server stays below its descriptor limit and a new
// account is still served.
TEST_F(LocalSocketTest, ANewAccountIsServedHoweverManyAccountsHoldConnections) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as other accounts";
  chmod(dir_.c_str(), 0755);
  constexpr rlim_t kLimit = 256;
  constexpr int kPerAccount = 64, kAccounts = 5;
  static_assert(kPerAccount * kAccounts > static_cast<int>(kLimit));
  CrowdedServer server("quarn.crowded", kLimit, kPerAccount);
  ASSERT_TRUE(server.Ready());

  const std::string path = dir_ + "/quarn.crowded";
  std::vector<std::unique_ptr<Crowd>> crowds;
  for (int i = 0; i < kAccounts; i++) {
    crowds.push_back(std::make_unique<Crowd>(61001 + i, path, kPerAccount));
    ASSERT_EQ(crowds.back()->Held(), kPerAccount) << "account " << i;
  }
  Crowd newcomer(61100, path, 1);
  ASSERT_EQ(newcomer.Held(), 1);
  EXPECT_TRUE(tests::support::Eventually([&] { return newcomer.Now().served == 1; }));
  EXPECT_LT(OpenDescriptors(server.Pid()), static_cast<int>(kLimit));
  if (HasFailure()) return;
  // Nobody is left waiting unanswered, and every account keeps a share.
  for (int i = 0; i < kAccounts; i++) {
    SCOPED_TRACE("account " + std::to_string(i));
    EXPECT_TRUE(tests::support::Eventually([&] { return crowds[i]->Now().settled == kPerAccount; }));
    EXPECT_GT(crowds[i]->Now().served, 0);
  }
}

// Connections that gave way are closed, but their tasks may let their descriptors go
// only later: until then an account whose every connection gave way has none left to
// give, and each newcomer still takes the place of one of an account that holds some
// open. Nor do such descriptors take the server past its limit.
TEST_F(LocalSocketTest, ConnectionsThatGaveWayButAreNotYetReleasedAreNoPlaceToTake) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as other accounts";
  chmod(dir_.c_str(), 0755);
  // 64 connections in all: four accounts of 16 fill them.
  constexpr rlim_t kLimit = 128;
  constexpr int kPerAccount = 16, kAccounts = 4;
  CrowdedServer server("quarn.crowded", kLimit, kPerAccount, dir_ + "/let-go");
  ASSERT_TRUE(server.Ready());
  const std::string path = dir_ + "/quarn.crowded";
  std::vector<std::unique_ptr<Crowd>> crowds;
  for (int i = 0; i < kAccounts; i++) {
    crowds.push_back(std::make_unique<Crowd>(61001 + i, path, kPerAccount));
    ASSERT_EQ(crowds.back()->Held(), kPerAccount) << "account " << i;
    ASSERT_TRUE(tests::support::Eventually([&] { return crowds.back()->Now().served == kPerAccount; }));
  }
  // One more account takes nearly every place of one of them, whose tasks keep the
  // descriptors.
  crowds.push_back(std::make_unique<Crowd>(61001 + kAccounts, path, kPerAccount));
  ASSERT_EQ(crowds.back()->Held(), kPerAccount);
  ASSERT_TRUE(tests::support::Eventually([&] { return crowds.back()->Now().settled == kPerAccount; }));
  // Newcomers one after another, each served while the earlier ones stay.
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE("newcomer " + std::to_string(i));
    crowds.push_back(std::make_unique<Crowd>(61100 + i, path, 1));
    ASSERT_EQ(crowds.back()->Held(), 1);
    EXPECT_TRUE(tests::support::Eventually([&] { return crowds.back()->Now().served == 1; }));
    EXPECT_LT(OpenDescriptors(server.Pid()), static_cast<int>(kLimit));
  }
  server.LetGo();
  EXPECT_TRUE(tests::support::Eventually([&] { return OpenDescriptors(server.Pid()) < 80; }))
      << OpenDescriptors(server.Pid());
}

// A peer that never reads holds a writer only for the write limit: then the write
// fails, and the writer may close the connection.
TEST_F(LocalSocketTest, AWriteThatThePeerNeverTakesFailsAtItsLimit) {
  ServerOptions opts;
  opts.writeLimit = std::chrono::milliseconds(200);
  auto l = NewServer("write-limit", opts);
  ASSERT_TRUE(l) << l.error().Text();
  auto c = NewClient("write-limit");
  ASSERT_TRUE(c) << c.error().Text();
  auto s = (*l)->Accept();
  ASSERT_TRUE(s);
  Error e = (*s)->Write(std::string(64 << 20, 'x'));
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "write: the peer did not take it within 200ms");
}

}  // namespace
}  // namespace lib::localsocket
