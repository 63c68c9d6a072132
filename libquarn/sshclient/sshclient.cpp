#include "libquarn/sshclient/sshclient.h"

#include <libssh/libssh.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "lib/io/io.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::sshclient {

namespace errors = lib::errors;

namespace {

// How long a Read waits on the socket before it asks the library again: data that a
// write took in while it waited for room is buffered by the library, not the socket.
constexpr int kPollMillis = 20;

void InitLibrary() {
  static const int once = ssh_init();
  (void)once;
}

}  // namespace

bool SplitHostPort(const std::string& address, std::string& host, int& port) {
  std::string portText;
  if (!address.empty() && address.front() == '[') {
    size_t close = address.find(']');
    if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':') return false;
    host = address.substr(1, close - 1);
    portText = address.substr(close + 2);
  } else {
    size_t colon = address.rfind(':');
    if (colon == std::string::npos || address.find(':') != colon) return false;
    host = address.substr(0, colon);
    portText = address.substr(colon + 1);
  }
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  return ec == std::errc() && end == portText.data() + portText.size() && port > 0 && port < 65536;
}

std::string Session::lastError() {
  const char* e = ssh_get_error(s_);
  return e && *e ? e : "unknown error";
}

Result<std::shared_ptr<Session>> Session::Dial(const std::string& address, const SSHClientConfig& cfg) {
  InitLibrary();
  std::string host;
  int port = 0;
  if (!SplitHostPort(address, host, port)) return Fail(errors::Errorf("address %s: missing port in address", address));
  std::shared_ptr<Session> s(new Session());
  s->s_ = ssh_new();
  if (!s->s_) return Fail(errors::New("ssh: cannot make a session"));
  // Only the settings given here: no ~/.ssh/config, no known-hosts file of the library
  // (the check below is ours), no agent, no keys found on disk.
  bool no = false;
  ssh_options_set(s->s_, SSH_OPTIONS_PROCESS_CONFIG, &no);
  ssh_options_set(s->s_, SSH_OPTIONS_HOST, host.c_str());
  ssh_options_set(s->s_, SSH_OPTIONS_PORT, &port);
  if (!cfg.User.empty()) ssh_options_set(s->s_, SSH_OPTIONS_USER, cfg.User.c_str());
  // Requests are small and answered one by one: no waiting to fill a segment.
  int nodelay = 1;
  ssh_options_set(s->s_, SSH_OPTIONS_NODELAY, &nodelay);
  // AES-GCM first: with the processor's AES instructions it seals a vault's packs at a
  // fraction of the CPU of the library's default first choice, and every server of the
  // last decade offers it; the rest of the list is the usual one, for the others.
  static constexpr const char* kCiphers =
      "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,aes256-ctr,aes192-ctr,aes128-ctr";
  ssh_options_set(s->s_, SSH_OPTIONS_CIPHERS_C_S, kCiphers);
  ssh_options_set(s->s_, SSH_OPTIONS_CIPHERS_S_C, kCiphers);
  ssh_options_set(s->s_, SSH_OPTIONS_KNOWNHOSTS, "/dev/null");
  ssh_options_set(s->s_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
  if (ssh_connect(s->s_) != SSH_OK) return Fail(errors::Errorf("ssh: connect to %s: %s", address, s->lastError()));

  ssh_key raw = nullptr;
  if (ssh_get_server_publickey(s->s_, &raw) != SSH_OK || !raw)
    return Fail(errors::Errorf("ssh: handshake failed: %s", s->lastError()));
  SSHKey serverKey(raw, ssh_key_free);
  if (Error e = cfg.HostKey.Check(address, serverKey)) return Fail(errors::Wrap(e, "ssh: handshake failed"));

  std::string tried;
  for (const auto& m : cfg.Auth) {
    if (m.kind == SSHAuthMethod::Kind::Password) {
      if (ssh_userauth_password(s->s_, nullptr, m.password.c_str()) == SSH_AUTH_SUCCESS) return s;
      tried += tried.empty() ? "password" : " password";
    } else {
      for (const auto& k : m.keys)
        if (ssh_userauth_publickey(s->s_, nullptr, k.get()) == SSH_AUTH_SUCCESS) return s;
      tried += tried.empty() ? "publickey" : " publickey";
    }
  }
  if (tried.empty()) tried = "none";
  return Fail(errors::Errorf("ssh: handshake failed: ssh: unable to authenticate, attempted methods [%s]", tried));
}

Session::~Session() {
  Disconnect();
  if (s_) ssh_free(s_);
}

void Session::Disconnect() {
  lib::sync::MutexLock l(mu_);
  if (disconnected_ || !s_) return;
  disconnected_ = true;
  ssh_disconnect(s_);
}

Result<std::unique_ptr<Channel>> Session::newChannel() {
  ssh_channel c = ssh_channel_new(s_);
  if (!c) return Fail(errors::Errorf("ssh: cannot make a channel: %s", lastError()));
  return std::unique_ptr<Channel>(new Channel(shared_from_this(), c));
}

Result<std::unique_ptr<Channel>> Session::OpenSubsystem(const std::string& name) {
  return openChannel([&](ssh_channel c) -> Error {
    if (ssh_channel_open_session(c) != SSH_OK) return errors::Errorf("ssh: cannot open a session channel: %s", lastError());
    if (ssh_channel_request_subsystem(c, name.c_str()) != SSH_OK)
      return errors::Errorf("ssh: subsystem request failed: %s", lastError());
    return nullptr;
  });
}

Result<std::unique_ptr<Channel>> Session::OpenDirectTCPIP(const std::string& host, int port) {
  return openChannel([&](ssh_channel c) -> Error {
    if (ssh_channel_open_forward(c, host.c_str(), port, "127.0.0.1", 0) != SSH_OK)
      return errors::Errorf("ssh: rejected: connect failed (%s)", lastError());
    return nullptr;
  });
}

Result<std::unique_ptr<Channel>> Session::openChannel(const std::function<Error(ssh_channel_struct*)>& open) {
  // A channel the server refused is freed only after the session is let go: closing it
  // takes the session's lock itself.
  std::unique_ptr<Channel> ch;
  Error err;
  {
    lib::sync::MutexLock l(mu_);
    if (disconnected_) return Fail(errors::New("ssh: the connection is closed"));
    auto made = newChannel();
    if (!made) return made;
    ch = std::move(*made);
    err = open(ch->c_);
  }
  if (err) return Fail(err);
  return ch;
}

Channel::Channel(std::shared_ptr<Session> s, ssh_channel_struct* c) : s_(std::move(s)), c_(c) {
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Channel::~Channel() {
  Close();
  {
    lib::sync::MutexLock l(s_->mu_);
    // Disconnecting has freed the session's channels already.
    if (!freed_ && !s_->disconnected_) {
      ssh_channel_free(c_);
      freed_ = true;
    }
  }
  if (wake_ >= 0) ::close(wake_);
}

void Channel::wake() {
  uint64_t one = 1;
  if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
  }
}

Result<size_t> Channel::Read(std::span<uint8_t> p) {
  if (p.empty()) return size_t{0};
  for (;;) {
    int fd;
    {
      lib::sync::MutexLock l(s_->mu_);
      if (closed_) return Fail(errors::New("ssh: the channel is closed"));
      if (s_->disconnected_) return Fail(errors::New("ssh: the connection is closed"));
      int n = ssh_channel_read_nonblocking(c_, p.data(), static_cast<uint32_t>(std::min<size_t>(p.size(), 1 << 20)), 0);
      if (n > 0) return static_cast<size_t>(n);
      if (n == SSH_ERROR) return Fail(errors::Errorf("ssh: connection lost: %s", s_->lastError()));
      if (ssh_channel_is_eof(c_) || ssh_channel_is_closed(c_)) return Fail(lib::io::Eof());
      if (!ssh_is_connected(s_->s_)) return Fail(errors::Errorf("ssh: connection lost: %s", s_->lastError()));
      fd = ssh_get_fd(s_->s_);
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
    int rc = ::poll(fds, 2, kPollMillis);
    if (rc < 0 && errno != EINTR) return Fail(errors::FromErrno(errno));
    if (fds[1].revents & POLLIN) {
      uint64_t v;
      if (::read(wake_, &v, sizeof v) < 0) {
      }
    }
  }
}

Error Channel::Write(std::span<const uint8_t> p) {
  while (!p.empty()) {
    int fd;
    {
      lib::sync::MutexLock l(s_->mu_);
      if (closed_) return errors::New("ssh: the channel is closed");
      if (s_->disconnected_) return errors::New("ssh: the connection is closed");
      // Only what the peer's window takes: a write that waited for room while holding
      // the session would keep the reader from draining the peer's replies, and a peer
      // that stops reading until its replies drain would never give room.
      uint32_t room = ssh_channel_window_size(c_);
      if (room > 0) {
        uint32_t len = static_cast<uint32_t>(std::min<size_t>({p.size(), room, 1 << 20}));
        int n = ssh_channel_write(c_, p.data(), len);
        if (n == SSH_ERROR || n < 0) return errors::Errorf("ssh: write: %s", s_->lastError());
        p = p.subspan(static_cast<size_t>(n));
        continue;
      }
      // Takes in what has arrived, a window adjustment among it.
      if (ssh_channel_poll(c_, 0) == SSH_ERROR || !ssh_is_connected(s_->s_))
        return errors::Errorf("ssh: write: %s", s_->lastError());
      if (ssh_channel_window_size(c_) > 0) continue;
      fd = ssh_get_fd(s_->s_);
    }
    wake();
    pollfd fds[1] = {{fd, POLLIN, 0}};
    if (::poll(fds, 1, kPollMillis) < 0 && errno != EINTR) return errors::FromErrno(errno);
  }
  // A write may have taken in the peer's data, which the reader's poll of the socket
  // would not see: only then is the reader woken, not after every write.
  bool buffered = false;
  {
    lib::sync::MutexLock l(s_->mu_);
    buffered = !closed_ && !s_->disconnected_ && ssh_channel_poll(c_, 0) != 0;
  }
  if (buffered) wake();
  return nullptr;
}

void Channel::CloseWrite() {
  lib::sync::MutexLock l(s_->mu_);
  if (!closed_ && !s_->disconnected_ && ssh_channel_is_open(c_)) ssh_channel_send_eof(c_);
}

void Channel::Close() {
  if (closed_.exchange(true)) return;
  wake();
  lib::sync::MutexLock l(s_->mu_);
  if (!s_->disconnected_ && ssh_channel_is_open(c_)) ssh_channel_close(c_);
}

}  // namespace libquarn::sshclient
