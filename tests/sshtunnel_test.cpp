// The SSH tunnel through OpenSSH's sshd on loopback to an echo server: one SSH log-in
// per client connection, data both ways, and a failed log-in reported on standard
// error while the client's connection is closed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lib/sshtunnel/sshtunnel.h"
#include "tests/support/eventually.h"
#include "tests/support/loopback.h"
#include "tests/support/sshd.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

// Whether the file holds text at least twice: a report for each of two clients.
bool HoldsTwice(const std::string& file, const std::string& text) {
  const std::string now = tests::support::ReadWhole(file);
  const size_t one = now.find(text);
  // The second search starts past the end of the first match, so one report can't be counted
  // twice.
  return one != std::string::npos && now.find(text, one + text.size()) != std::string::npos;
}

using tests::support::Sshd;

// Echoes every connection back to its sender until the sender stops writing.
class EchoServer {
 public:
  EchoServer() {
    lfd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(lfd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(lfd_, 16);
    socklen_t n = sizeof a;
    // The port was left at 0 for bind, so the kernel picked a free one; getsockname reads back
    // which.
    getsockname(lfd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] {
      for (;;) {
        int c = ::accept4(lfd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        // Counted before the worker starts, so a client that has had an echo is already in the
        // count.
        accepted_++;
        workers_.emplace_back([c] {
          char buf[4096];
          // The loop ends on 0 (the sender stopped writing) or on an error. MSG_NOSIGNAL makes a
          // send to a vanished peer fail instead of killing the test process with SIGPIPE.
          for (ssize_t n; (n = ::recv(c, buf, sizeof buf, 0)) > 0;) ::send(c, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
          ::close(c);
        });
      }
    });
  }
  ~EchoServer() {
    ::shutdown(lfd_, SHUT_RDWR);
    ::close(lfd_);
    // The acceptor is joined first because it alone adds to workers_; after that the vector can be
    // walked without a lock. A worker ends only when its connection does, so clients must be
    // closed by now or this waits for them.
    acceptor_.join();
    for (auto& w : workers_) w.join();
  }
  int Port() const { return port_; }
  int Accepted() const { return accepted_; }

 private:
  int lfd_ = -1, port_ = 0;
  // Written by the acceptor thread and read by the test thread, hence atomic.
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

// Connects to a loopback port and returns the socket, which the caller closes, or -1 if the
// connection is refused.
int Dial(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  // With this limit a silent connection makes recv return -1 after 20 seconds instead of hanging
  // the test. The tests that expect 0 from recv thus tell a real close from a timeout.
  timeval tv{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// Gathers up to n bytes over as many reads as it takes and never reads past n. A close, error or
// timeout ends it early with a shorter string, which then fails the caller's comparison.
std::string ReadN(int fd, size_t n) {
  std::string out;
  char buf[4096];
  while (out.size() < n) {
    ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

// Standard error of this process captured into a file while the object lives.
class StderrCapture {
 public:
  explicit StderrCapture(const std::string& file) : file_(file) {
    // Text still buffered belongs to the old target, so it is flushed before descriptor 2 is
    // switched.
    fflush(stderr);
    saved_ = dup(2);
    int f = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(f, 2);
    ::close(f);
  }
  ~StderrCapture() { Restore(); }
  // Puts the old standard error back and returns what the file holds. Setting saved_ to -1 makes a
  // second call only read the file, so the destructor may follow an explicit call.
  std::string Restore() {
    if (saved_ >= 0) {
      fflush(stderr);
      dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    return tests::support::ReadWhole(file_);
  }

 private:
  std::string file_;
  int saved_ = -1;
};

class SshTunnel : public tests::support::SshdSuite {
 protected:
  // Settings for a log-in that should succeed, by private key and with the host key checked
  // against the server's known hosts file. Tests change single fields to provoke a failure.
  libquarn::SSHConnection Conn() const {
    libquarn::SSHConnection c;
    c.SSHServer = server_->HostPort();
    c.SSHUsername = server_->User();
    c.SSHAuthMode = libquarn::SSHAuthModePrivateKey;
    c.SSHPrivateKey = server_->PrivateKey();
    c.SSHCustomAuth_UseKnownHostsFile = true;
    c.SSHCustomAuth_KnownHostsFile = server_->KnownHosts();
    return c;
  }
  tests::support::TempDir work_{"sshtunnel"};
};

TEST(SshTunnelSetup, NeedsAConnection) {
  auto t = lib::sshtunnel::ForwardPort(nullptr, "127.0.0.1", 27017);
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().Text(), "Invalid parameter");
  libquarn::SSHConnection bad;
  bad.SSHServer = "127.0.0.1:22";
  bad.SSHAuthMode = libquarn::SSHAuthModePrivateKey;
  bad.SSHPrivateKey = "not a key";
  t = lib::sshtunnel::ForwardPort(&bad, "127.0.0.1", 27017);
  ASSERT_FALSE(t);
  // rfind with position 0 matches only at the start, so this tests for a prefix and leaves the
  // parser's own wording open.
  EXPECT_EQ(t.error().Text().rfind("Parsing SSH private key: ", 0), 0u) << t.error().Text();
}

TEST_F(SshTunnel, TwoClientsTwoLogins) {
  EchoServer echo;
  libquarn::SSHConnection c = Conn();
  auto t = lib::sshtunnel::ForwardPort(&c, "127.0.0.1", echo.Port());
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_EQ((*t)->LocalBindAddr.IP, "127.0.0.1");
  EXPECT_GT((*t)->LocalBindAddr.Port, 0);
  EXPECT_EQ((*t)->RemoteConnAddr(), "127.0.0.1:" + std::to_string(echo.Port()));
  // Log-ins are compared with this starting count, so earlier ones on the same server don't
  // matter.
  int before = server_->Logins();
  // Connections made before Start wait in the listener's queue.
  int a = Dial((*t)->LocalBindAddr.Port);
  ASSERT_GE(a, 0);
  auto cancel = lib::context::WithCancel(lib::context::Context());
  // Start runs until its context is cancelled, so it needs a thread of its own.
  std::thread runner([&] { (*t)->Start(cancel.ctx); });
  int b = Dial((*t)->LocalBindAddr.Port);
  ASSERT_GE(b, 0);
  std::string big(200000, 'z');
  // The pattern repeats every 26 bytes, which doesn't divide a 4096-byte buffer (157 * 26 + 14),
  // so a lost or swapped buffer would show up as shifted letters.
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(::send(a, "hello a", 7, 0), 7);
  EXPECT_EQ(ReadN(a, 7), "hello a");
  // Sent from a second thread because the echo comes back meanwhile: if nobody read it, the
  // buffers both ways could fill and the send would block for good.
  std::thread writer([&] { ::send(b, big.data(), big.size(), MSG_NOSIGNAL); });
  EXPECT_EQ(ReadN(b, big.size()), big);
  writer.join();
  EXPECT_EQ(echo.Accepted(), 2);
  EXPECT_EQ(server_->Logins(), before + 2);  // one log-in for each client
  // Ending the context stops new connections; the running ones go on.
  cancel.cancel();
  // Start must have returned before the next Dial, or the new connection could still be accepted.
  runner.join();
  EXPECT_LT(Dial((*t)->LocalBindAddr.Port), 0);
  ASSERT_EQ(::send(a, "still", 5, 0), 5);
  EXPECT_EQ(ReadN(a, 5), "still");
  ::close(a);
  ::close(b);
}

TEST_F(SshTunnel, WrongPasswordClosesEachClient) {
  EchoServer echo;
  libquarn::SSHConnection c = Conn();
  c.SSHAuthMode = libquarn::SSHAuthModePassword;
  c.SSHPassword = "not the password";
  auto t = lib::sshtunnel::ForwardPort(&c, "127.0.0.1", echo.Port());
  ASSERT_TRUE(t) << t.error().Text();
  auto cancel = lib::context::WithCancel(lib::context::Context());
  std::thread runner([&] { (*t)->Start(cancel.ctx); });
  std::string text;
  {
    StderrCapture cap(work_ / "stderr");
    for (int i = 0; i < 2; i++) {
      int fd = Dial((*t)->LocalBindAddr.Port);
      ASSERT_GE(fd, 0);
      char x;
      // 0 is an orderly close; a timeout would give -1 and any forwarded byte 1.
      EXPECT_EQ(::recv(fd, &x, 1, 0), 0);  // closed, nothing forwarded
      ::close(fd);
    }
    // The report is written just after the connection closes: one for each client.
    const std::string head = "SSH connection: Server dial: ";
    // Waits with the capture still in place, since a report written after Restore would miss the
    // file.
    EXPECT_TRUE(tests::support::Eventually([&] { return HoldsTwice(work_ / "stderr", head); }));
    text = cap.Restore();
  }
  cancel.cancel();
  runner.join();
  const std::string head = "SSH connection: Server dial: ";
  ASSERT_EQ(text.rfind(head, 0), 0u) << text;
  EXPECT_NE(text.find(head, head.size()), std::string::npos) << text;  // once per client
  // Reports carry no line ending, so the two stand directly one after the other.
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  // The log-in fails before any forward is asked for, so the echo server sees no connection.
  EXPECT_EQ(echo.Accepted(), 0);
}

// The server refuses the forward (nothing listens at the far end): the client's
// connection is closed and the refusal reported, each time.
TEST_F(SshTunnel, RefusedForwardClosesTheClient) {
  libquarn::SSHConnection c = Conn();
  auto t = lib::sshtunnel::ForwardPort(&c, "127.0.0.1", tests::support::FreePort());
  ASSERT_TRUE(t) << t.error().Text();
  auto cancel = lib::context::WithCancel(lib::context::Context());
  std::thread runner([&] { (*t)->Start(cancel.ctx); });
  std::string text;
  {
    StderrCapture cap(work_ / "stderr3");
    for (int i = 0; i < 2; i++) {
      int fd = Dial((*t)->LocalBindAddr.Port);
      char x;
      EXPECT_EQ(::recv(fd, &x, 1, 0), 0);
      ::close(fd);
    }
    // Reported each time: once for each client.
    const std::string head = "SSH connection: Remote dial: ";
    EXPECT_TRUE(tests::support::Eventually([&] { return HoldsTwice(work_ / "stderr3", head); }));
    text = cap.Restore();
  }
  cancel.cancel();
  runner.join();
  // Checks only the start of the first report; the reason after the bracket is left open.
  EXPECT_EQ(text.rfind("SSH connection: Remote dial: ssh: rejected: connect failed (", 0), 0u) << text;
}

TEST_F(SshTunnel, ServerWithoutPortFailsEveryForward) {
  libquarn::SSHConnection c = Conn();
  c.SSHServer = "127.0.0.1";
  // A server address without a port is not refused here; it shows only when a client connects and
  // the server is dialled. The remote port 1 is never reached.
  auto t = lib::sshtunnel::ForwardPort(&c, "127.0.0.1", 1);
  ASSERT_TRUE(t) << t.error().Text();
  auto cancel = lib::context::WithCancel(lib::context::Context());
  std::thread runner([&] { (*t)->Start(cancel.ctx); });
  std::string text;
  {
    StderrCapture cap(work_ / "stderr2");
    int fd = Dial((*t)->LocalBindAddr.Port);
    char x;
    EXPECT_EQ(::recv(fd, &x, 1, 0), 0);
    ::close(fd);
    // There is a single client here, so any text at all means its report has arrived.
    EXPECT_TRUE(tests::support::Eventually([&] { return !tests::support::ReadWhole(work_ / "stderr2").empty(); }));
    text = cap.Restore();
  }
  cancel.cancel();
  runner.join();
  EXPECT_EQ(text.rfind("SSH connection: Server dial: ", 0), 0u) << text;
}

}  // namespace
