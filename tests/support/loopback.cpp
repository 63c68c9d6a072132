/*
 * Finds loopback ports for test servers and reads /proc to tell whether a given process tree
 * listens on one. StartListening takes a port from FreePort, passes it to the caller's start
 * function and polls ListensOn, which compares the inodes of listening sockets in the kernel's
 * tables with the descriptors those processes hold open. Nothing is remembered between calls, so
 * an answer describes only the moment it was taken.
 */
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/proc_tree.h"

namespace tests::support {

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 from the zeroed struct, which makes bind let the kernel choose one;
  // getsockname then reads back the choice.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

bool CanConnect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (ok) {
    sockaddr_in self{};
    socklen_t n = sizeof self;
    ok = getsockname(fd, reinterpret_cast<sockaddr*>(&self), &n) == 0 && self.sin_port != a.sin_port;
  }
  ::close(fd);
  return ok;
}

std::vector<TcpSocket> TcpSocketsAt(int port) {
  char want[8];
  // The tables print ports as four uppercase hex digits: 8080 becomes "1F90", which matches the
  // end of "0100007F:1F90".
  std::snprintf(want, sizeof want, "%04X", port);
  std::vector<TcpSocket> out;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    // The first line of each table holds the column titles.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      std::string sl, queues, timer, retr, uid, timeout;
      TcpSocket t;
      // The inode is the tenth field; those between it and the state are read only to step over
      // them.
      ls >> sl >> t.Local >> t.Remote >> t.State >> queues >> timer >> retr >> uid >> timeout >> t.Inode;
      const auto colon = t.Local.rfind(':');
      if (colon != std::string::npos && t.Local.substr(colon + 1) == want) out.push_back(std::move(t));
    }
  }
  return out;
}

namespace {

// The inodes of the sockets that listen on the port.
std::set<std::string> ListenerInodes(int port) {
  std::set<std::string> inodes;
  for (const TcpSocket& t : TcpSocketsAt(port)) {
    const std::string addr = t.Local.substr(0, t.Local.rfind(':'));
    // 127.0.0.1 and 0.0.0.0 as the kernel prints them, and their IPv6 forms.
    if (t.State == "0A" && (addr == "0100007F" || addr == "00000000" || addr == "00000000000000000000000000000000" ||
                            addr == "0000000000000000FFFF00000100007F")) {
      inodes.insert(t.Inode);
    }
  }
  return inodes;
}

bool HoldsSocket(pid_t pid, const std::set<std::string>& inodes) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = ::readdir(d)) {
    char target[64];
    const std::string link = dir + "/" + e->d_name;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    // The entries "." and ".." are no links, and a descriptor may be closed meanwhile: readlink
    // fails on both, and they are passed over.
    if (n <= 0) continue;
    const std::string t(target, static_cast<size_t>(n));
    // For "socket:[12345]", 14 characters long, the substring starts after the 8 of "socket:[" and
    // takes 14 - 9 = 5, which leaves "12345".
    if (t.starts_with("socket:[") && inodes.count(t.substr(8, t.size() - 9))) {
      found = true;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

bool ListensOn(pid_t pid, int port) {
  const auto inodes = ListenerInodes(port);
  if (inodes.empty()) return false;
  for (pid_t p : ProcessTree(pid)) {
    if (HoldsSocket(p, inodes)) return true;
  }
  return false;
}

Listening StartListening(const std::string& name, const std::function<pid_t(int port)>& start, std::string& whyNot,
                         const std::function<std::string()>& log, std::chrono::milliseconds limit) {
  // One deadline covers all five attempts; a restart does not extend it.
  const auto end = std::chrono::steady_clock::now() + limit;
  for (int attempt = 0; attempt < 5; attempt++) {
    const int port = FreePort();
    const pid_t pid = start(port);
    if (pid <= 0) {
      whyNot = name + " could not be started";
      return {};
    }
    for (;;) {
      if (ListensOn(pid, port)) return {pid, port};
      // This also reaps the child, so its pid must not be signalled after the break. It works only
      // when start returns a direct child of this process.
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;
      if (std::chrono::steady_clock::now() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        whyNot = name + " did not listen on port " + std::to_string(port);
        if (log) whyNot += ": " + log();
        return {};
      }
      // not a wait: the poll inside a wait bounded by its caller
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Ended at its start: another start on another port helps only when its port was
    // taken meanwhile.
    if (ListenerInodes(port).empty()) {
      whyNot = name + " exited at start";
      if (log) whyNot += ": " + log();
      return {};
    }
  }
  whyNot = name + " found every port it was given taken";
  return {};
}

}  // namespace tests::support
