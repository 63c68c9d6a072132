// The loopback helpers that tell a test when the server it started is listening.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/loopback.h"

namespace {

using tests::support::CanConnect;
using tests::support::FreePort;
using tests::support::ListensOn;
using tests::support::StartListening;

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

// A socket listening on 127.0.0.1 at the port; -1 when the port is taken.
int Listen(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = Loopback(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A child that listens on the port until it is killed (it ends at once when the port is
// taken).
pid_t ListeningChild(int port) {
  pid_t pid = fork();
  if (pid == 0) {
    if (Listen(port) < 0) _exit(1);
    for (;;) pause();
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST(Loopback, ListensOnTellsWhoseListenerHoldsThePort) {
  const int port = FreePort();
  EXPECT_FALSE(ListensOn(getpid(), port)) << "nobody listens yet";
  // A bound socket that does not listen is no server.
  int bound = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Loopback(port);
  ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  EXPECT_FALSE(ListensOn(getpid(), port));
  ::close(bound);

  // Started before the listener is made, so that it holds no copy of its socket.
  pid_t other = fork();
  if (other == 0) {
    for (;;) pause();
  }
  const int mine = Listen(port);
  ASSERT_GE(mine, 0);
  EXPECT_TRUE(ListensOn(getpid(), port));
  EXPECT_FALSE(ListensOn(other, port)) << "the listener is its parent's, not its own";
  EXPECT_FALSE(ListensOn(getpid(), port + 1 == 65536 ? 1 : port + 1));
  Stop(other);
  ::close(mine);

  // A listener in a process below the one asked about counts (a server that serves from
  // a child of the program started).
  const pid_t child = ListeningChild(port);
  EXPECT_TRUE(tests::support::Eventually([&] { return ListensOn(getpid(), port); }));
  EXPECT_TRUE(CanConnect(port));
  Stop(child);
}

// A connection to a port that nobody listens on meets itself when the kernel picks that
// port as its own end: a network of its own whose only local port is the one asked
// about makes it do so every time.
TEST(Loopback, AConnectionThatMeetsItselfIsNoListener) {
  if (geteuid() != 0) GTEST_SKIP() << "a network namespace of its own needs root";
  pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(10);
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::snprintf(ifr.ifr_name, sizeof ifr.ifr_name, "lo");
    if (ioctl(s, SIOCGIFFLAGS, &ifr) != 0) _exit(11);
    ifr.ifr_flags |= IFF_UP;
    if (ioctl(s, SIOCSIFFLAGS, &ifr) != 0) _exit(11);
    const int port = 40000;
    {
      std::ofstream range("/proc/sys/net/ipv4/ip_local_port_range");
      range << port << " " << port << "\n";
      if (!range.flush()) _exit(12);
    }
    // A plain connection meets itself here (closed with a reset, so that the pair of
    // ports is free again at once)...
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(13);
    linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    // ...and the helper does not take one for a server.
    if (CanConnect(port)) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "no network namespaces here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "13: no connection met itself; 14: one that did was counted as a listener";
}

TEST(Loopback, AServerWhosePortWasTakenIsStartedOnAnother) {
  std::vector<pid_t> taken;
  std::vector<int> ports;
  std::string why;
  const auto up = StartListening(
      "test server",
      [&](int port) {
        ports.push_back(port);
        if (ports.size() == 1) {
          // Another server takes the port between the pick and this one's bind.
          const pid_t other = ListeningChild(port);
          taken.push_back(other);
          if (!tests::support::Eventually([&] { return ListensOn(other, port); })) return -1;
        }
        return ListeningChild(port);
      },
      why);
  ASSERT_GT(up.Pid, 0) << why;
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(up.Port, ports[1]);
  EXPECT_TRUE(ListensOn(up.Pid, up.Port));
  Stop(up.Pid);
  for (pid_t p : taken) Stop(p);

  // A server that ends at its start on a free port is not started again.
  int starts = 0;
  const auto failed = StartListening(
      "failing server",
      [&](int) {
        starts++;
        pid_t pid = fork();
        if (pid == 0) _exit(3);
        return pid;
      },
      why, [] { return std::string("its log"); });
  EXPECT_EQ(failed.Pid, -1);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(why, "failing server exited at start: its log");
}

}  // namespace
