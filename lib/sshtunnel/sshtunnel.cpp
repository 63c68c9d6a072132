/*
 * Binds a loopback listener in ForwardPort; Start then accepts clients on the caller's thread and
 * hands each one to a detached thread running forward. That thread dials the server, opens the
 * channel and copies from client to target, while a second thread copies the other way. The
 * listener descriptor is shared under mu_; the target and SSH settings are filled in before
 * ForwardPort returns the tunnel and are only read here afterwards.
 */
#include "lib/sshtunnel/sshtunnel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "lib/io/io.h"
#include "libquarn/sshclient/sshclient.h"
#include "lib/sync/thread_safety.h"

namespace lib::sshtunnel {

namespace errors = lib::errors;

namespace {

void Report(const Error& e) {
  // No line end: the caller's log shows the text as the tool's own standard error.
  std::string text = "SSH connection: " + e.Text();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

Error WriteAllFd(int fd, std::span<const uint8_t> p) {
  while (!p.empty()) {
    // MSG_NOSIGNAL turns a write to a client that has gone into an EPIPE error; otherwise SIGPIPE
    // could end the whole process.
    ssize_t n = ::send(fd, p.data(), p.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errors::Wrap(errors::FromErrno(errno), "write");
    }
    // send may accept only part: of 32768 bytes with 20000 taken, the last 12768 go round again.
    p = p.subspan(static_cast<size_t>(n));
  }
  return nullptr;
}

}  // namespace

lib::Result<std::shared_ptr<SSHTunnel>> ForwardPort(const libquarn::SSHConnection* conn, const std::string& host,
                                                    int port) {
  if (!conn) return Fail(errors::New("Invalid parameter"));
  auto cfg = conn->ClientConfig();
  if (!cfg) return Fail(cfg.error());
  std::shared_ptr<SSHTunnel> t(new SSHTunnel());
  t->sshServerAddr_ = conn->SSHServer;
  t->remoteHost_ = host;
  t->remotePort_ = port;
  // An IPv6 host needs brackets to keep its colons apart from the port's: ::1 and 22 give
  // [::1]:22.
  t->remoteConnAddr_ =
      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  t->sshConfig_ = std::move(*cfg);
  if (Error e = t->Prepare()) return Fail(e);
  return t;
}

SSHTunnel::~SSHTunnel() { closeListener(); }

Error SSHTunnel::Prepare() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errors::Wrap(errors::FromErrno(errno), "listen tcp 127.0.0.1:0");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    // close may overwrite errno, so the cause is kept first.
    int e = errno;
    ::close(fd);
    return errors::Wrap(errors::FromErrno(e), "listen tcp 127.0.0.1:0");
  }
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  lib::sync::MutexLock l(mu_);
  listener_ = fd;
  LocalBindAddr = {"127.0.0.1", ntohs(a.sin_port)};
  return nullptr;
}

void SSHTunnel::closeListener() {
  lib::sync::MutexLock l(mu_);
  // -1 marks the listener closed, so the destructor may call this again after Start has.
  if (listener_ < 0) return;
  ::shutdown(listener_, SHUT_RDWR);  // wakes a blocked accept
  ::close(listener_);
  listener_ = -1;
}

void SSHTunnel::Start(const lib::context::Context& ctx) {
  auto derived = lib::context::WithCancel(ctx);
  int fd;
  {
    lib::sync::MutexLock l(mu_);
    fd = listener_;
  }
  if (fd < 0) {
    derived.cancel();
    return;
  }
  // An ended context stops the accept loop by shutting the listener.
  auto watch = derived.ctx.OnCancel([fd] { ::shutdown(fd, SHUT_RDWR); });
  // Each detached thread holds a reference, so the tunnel outlives its last forward even if the
  // caller drops it.
  auto self = shared_from_this();
  for (;;) {
    int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Running forwards are not stopped by the context: each ends with its copies.
    std::thread([self, c] { self->forward(c); }).detach();
  }
  // Cancelled while fd is still open: once closed, its number could be reused, and a late callback
  // would shut down an unrelated socket.
  derived.cancel();
  closeListener();
}

void SSHTunnel::forward(int fd) const {
  auto s = libquarn::sshclient::Session::Dial(sshServerAddr_, sshConfig_);
  if (!s) {
    ::close(fd);
    Report(errors::Wrap(s.error(), "Server dial"));
    return;
  }
  auto ch = (*s)->OpenDirectTCPIP(remoteHost_, remotePort_);
  if (!ch) {
    (*s)->Disconnect();
    ::close(fd);
    Report(errors::Wrap(ch.error(), "Remote dial"));
    return;
  }
  std::shared_ptr<libquarn::sshclient::Channel> channel = std::move(*ch);
  std::thread toLocal([channel, fd] {
    std::vector<uint8_t> buf(32 * 1024);
    for (;;) {
      auto n = channel->Read(buf);
      if (!n) {
        if (n.error() != lib::io::Eof()) Report(n.error());
        break;
      }
      if (Error e = WriteAllFd(fd, std::span<const uint8_t>(buf.data(), *n))) {
        Report(e);
        break;
      }
    }
    ::shutdown(fd, SHUT_WR);
  });
  std::vector<uint8_t> buf(32 * 1024);
  for (;;) {
    ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Report(errors::Wrap(errors::FromErrno(errno), "read"));
      break;
    }
    if (n == 0) break;
    if (Error e = channel->Write(std::span<const uint8_t>(buf.data(), static_cast<size_t>(n)))) {
      Report(e);
      break;
    }
  }
  // No more client data will be sent, but replies may still be arriving: fd and the channel stay
  // open until toLocal has ended.
  channel->CloseWrite();
  toLocal.join();
  channel->Close();
  (*s)->Disconnect();
  ::close(fd);
}

}  // namespace lib::sshtunnel
