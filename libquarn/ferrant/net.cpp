/*
 * Opens, accepts and drives the FTP client's sockets, and runs OpenSSL client streams over them.
 * Descriptors are non-blocking from creation: a stream tries its system call first, waits in poll
 * when the kernel has nothing to give, and tries again until that direction's deadline passes. TLS
 * takes the same path, with Step turning OpenSSL's wish to read or write into a wait on the TCP
 * stream below. Socket failures come back as NetError with the operation, the address and whether
 * a retry may help. A TLSContext has to exist before Client can run the handshake, and Client
 * takes over the TCP stream it is given.
 */
#include "libquarn/ferrant/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <cstring>

#include "lib/vaultwatch/vaultwatch.h"
#include "lib/io/io.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::ferrant::net {

using lib::Error;
using lib::Fail;
using lib::Result;
namespace errors = lib::errors;

namespace {

// ECONNREFUSED and EPIPE are not in the set, so a refused connection or a write to a departed peer
// is reported as lasting.
bool ErrnoTemporary(int e) {
  return e == EINTR || e == EMFILE || e == ENFILE || e == ECONNRESET || e == ECONNABORTED || e == EAGAIN ||
         e == ETIMEDOUT;
}

// The error number is an argument because calls such as close may change errno before the error is
// built; callers save it first where one lies between. ETIMEDOUT from the kernel is marked as a
// time-out just like a missed deadline.
Error OpErrno(const std::string& op, const std::string& addr, int e) {
  return errors::Make<NetError>(op, addr, errors::FromErrno(e), e == ETIMEDOUT, ErrnoTemporary(e));
}

Error TimeoutError(const std::string& op, const std::string& addr) {
  return errors::Make<NetError>(op, addr, errors::New("i/o timeout"), true, true);
}

// The port is stored in network byte order, hence ntohs. A family other than IPv4 or IPv6 gives an
// empty text, as does a failed query in LocalOf or RemoteOf.
std::string SockAddrText(const sockaddr_storage& ss) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (ss.ss_family == AF_INET) {
    auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
    inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
    return JoinHostPort(buf, std::to_string(ntohs(a->sin_port)));
  }
  if (ss.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
    inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
    return JoinHostPort(buf, std::to_string(ntohs(a->sin6_port)));
  }
  return "";
}

std::string LocalOf(int fd) {
  sockaddr_storage ss{};
  socklen_t n = sizeof ss;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &n) != 0) return "";
  return SockAddrText(ss);
}

std::string RemoteOf(int fd) {
  sockaddr_storage ss{};
  socklen_t n = sizeof ss;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &n) != 0) return "";
  return SockAddrText(ss);
}

// Address literal and port into a socket address.
bool ToSockAddr(const std::string& host, const std::string& port, sockaddr_storage& ss, socklen_t& len) {
  char* end = nullptr;
  // strtoul stops at the first character it cannot use, so the test of *end rejects "21x". An
  // empty port needs its own test, since it would give 0 with *end at the terminator. Port 0
  // passes, which lets Listen ask the kernel for a free port.
  unsigned long p = std::strtoul(port.c_str(), &end, 10);
  if (port.empty() || *end != 0 || p > 65535) return false;
  ss = {};
  auto* a4 = reinterpret_cast<sockaddr_in*>(&ss);
  // inet_pton takes address literals only, so a host name ends in false here and has to go through
  // LookupHost first.
  if (inet_pton(AF_INET, host.c_str(), &a4->sin_addr) == 1) {
    a4->sin_family = AF_INET;
    a4->sin_port = htons(static_cast<uint16_t>(p));
    len = sizeof(sockaddr_in);
    return true;
  }
  auto* a6 = reinterpret_cast<sockaddr_in6*>(&ss);
  if (inet_pton(AF_INET6, host.c_str(), &a6->sin6_addr) == 1) {
    a6->sin6_family = AF_INET6;
    a6->sin6_port = htons(static_cast<uint16_t>(p));
    len = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

// Milliseconds poll may wait before d; -1 without a deadline; false when d has passed.
bool PollWait(Deadline d, int& ms) {
  if (d == Deadline{}) {
    ms = -1;
    return true;
  }
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(d - std::chrono::steady_clock::now());
  // The cast cuts off fractions, so less than a full millisecond left already counts as passed.
  if (left.count() <= 0) return false;
  // One is added to make up for the cut fraction: with 2.7 ms left, poll gets 3 and does not wake
  // just before the deadline. The cap keeps the value inside int; a longer wait ends early, and
  // the callers' loops work out the remainder afresh.
  ms = static_cast<int>(std::min<int64_t>(left.count() + 1, 1 << 30));
  return true;
}

std::string SSLErrorText() {
  std::string out;
  // Empties the thread's error queue, oldest entry first, so nothing stale is left to confuse a
  // later SSL_get_error. Two queued errors come out as "first; second".
  while (unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!out.empty()) out += "; ";
    out += buf;
  }
  return out.empty() ? "TLS failure" : out;
}

}  // namespace

std::string NetError::Text() const {
  // Gives "dial tcp host:21: cause", or "read: cause" when the address is empty.
  std::string s = op_;
  if (!addr_.empty()) s += " " + addr_;
  return s + ": " + cause_.Text();
}

bool IsTemporary(const Error& err) {
  auto* n = errors::As<NetError>(err);
  return n && n->Temporary();
}

std::string JoinHostPort(std::string_view host, std::string_view port) {
  if (host.find(':') != std::string_view::npos) return "[" + std::string(host) + "]:" + std::string(port);
  return std::string(host) + ":" + std::string(port);
}

bool SplitHostPort(std::string_view hp, std::string& host, std::string& port) {
  // The last colon divides host and port, so a bracketed host may hold colons of its own:
  // "[a:b]:21" gives "a:b" and "21", while "a:b:21" is refused below as ambiguous. The port is not
  // checked here and may be empty; ToSockAddr does that. host and port are written only on
  // success.
  size_t colon = hp.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view h = hp.substr(0, colon);
  if (!h.empty() && h.front() == '[') {
    if (h.back() != ']') return false;
    h = h.substr(1, h.size() - 2);
  } else if (h.find(':') != std::string_view::npos || h.find(']') != std::string_view::npos) {
    return false;
  }
  // Catches brackets that remain after the outer pair is gone, as in "[[a]]:21".
  if (h.find('[') != std::string_view::npos || h.find(']') != std::string_view::npos) return false;
  host = std::string(h);
  port = std::string(hp.substr(colon + 1));
  return true;
}

bool ParseIP(std::string_view text, bool* v4) {
  // inet_pton needs a terminated string, which a string_view does not promise. v4 may be null, and
  // is written only when the text is an address.
  std::string t(text);
  unsigned char buf[16];
  if (inet_pton(AF_INET, t.c_str(), buf) == 1) {
    if (v4) *v4 = true;
    return true;
  }
  if (inet_pton(AF_INET6, t.c_str(), buf) == 1) {
    if (v4) *v4 = false;
    return true;
  }
  return false;
}

Result<std::vector<std::string>> LookupHost(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type keeps getaddrinfo from listing an address once per type. Repeats that
  // still occur are dropped below, so each address appears once, at its first position.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  int rc = getaddrinfo(name.c_str(), nullptr, &hints, &res);
  // With EAI_SYSTEM the real cause is in errno; other codes have texts of their own.
  if (rc != 0) return Fail(errors::New(rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc)));
  std::vector<std::string> out;
  for (addrinfo* a = res; a; a = a->ai_next) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (a->ai_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, buf, sizeof buf);
    } else if (a->ai_family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, buf, sizeof buf);
    } else {
      continue;
    }
    std::string s = buf;
    bool seen = false;
    for (auto& o : out) seen = seen || o == s;
    if (!seen) out.push_back(s);
  }
  freeaddrinfo(res);
  // Reached when the resolver gave only other address families, so a successful result is never
  // empty.
  if (out.empty()) return Fail(errors::New("no such host"));
  return out;
}

// Takes over fd, which must already be non-blocking: Read and Write rely on EAGAIN to reach the
// wait with its deadline, and a blocking socket would hang in recv instead. Both addresses are
// taken now, so errors can still name them after the peer has gone. TCP_NODELAY sends small writes
// at once instead of holding them back to be merged.
TCPConn::TCPConn(int fd) : fd_(fd), local_(LocalOf(fd)), remote_(RemoteOf(fd)) {
  int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TCPConn::~TCPConn() {
  // The descriptor is given back here and not in Close, so no other thread may still be inside
  // Read, Write or Wait when the object is destroyed.
  if (fd_ >= 0) ::close(fd_);
}

// The closed flag and the deadline are looked at again on each round, so an interrupted or capped
// poll goes on with just the time that is left.
Error TCPConn::Wait(bool forWrite) {
  const char* op = forWrite ? "write" : "read";
  for (;;) {
    if (closed_) return errors::Make<NetError>(op, remote_, errors::New("use of closed network connection"), false, false);
    int ms = 0;
    if (!PollWait(Deadline(Deadline::duration(forWrite ? wd_.load() : rd_.load())), ms)) return TimeoutError(op, remote_);
    pollfd p{fd_, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    int rc = ::poll(&p, 1, ms);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return OpErrno(op, remote_, errno);
    }
    // poll also reports a hang-up or a socket error this way. That counts as ready: the caller's
    // next recv or send picks up the actual error.
    if (rc > 0) return {};
  }
}

Result<size_t> TCPConn::Read(std::span<uint8_t> p) {
  // recv into an empty buffer would return 0, which is taken for the end of the stream below.
  if (p.empty()) return 0;
  for (;;) {
    if (closed_) return Fail(errors::Make<NetError>("read", remote_, errors::New("use of closed network connection"), false, false));
    ssize_t n = ::recv(fd_, p.data(), p.size(), 0);
    if (n > 0) {
      lib::vaultwatch::Moved();
      return static_cast<size_t>(n);
    }
    if (n == 0) return Fail(lib::io::Eof());
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(OpErrno("read", remote_, errno));
    if (auto e = Wait(false)) return Fail(e);
  }
}

Result<size_t> TCPConn::Write(std::span<const uint8_t> p) {
  size_t done = 0;
  while (done < p.size()) {
    if (closed_) return Fail(errors::Make<NetError>("write", remote_, errors::New("use of closed network connection"), false, false));
    // send may take only part of the data, so done marks where to go on: with 6 of 10 bytes taken,
    // the next call starts at offset 6 with 4 left. MSG_NOSIGNAL turns a vanished peer into EPIPE
    // instead of a signal.
    ssize_t n = ::send(fd_, p.data() + done, p.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      // fetch_add returns the old count, so n is added again to pass on the total including this
      // send.
      lib::vaultwatch::SentOn(fd_, sent_.fetch_add(n) + n);
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The error does not tell how many bytes went out before it.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Fail(OpErrno("write", remote_, errno));
    if (auto e = Wait(true)) return Fail(e);
  }
  return done;
}

Error TCPConn::Close() {
  // Only shut down here: another thread may be waiting on the descriptor, and the wait
  // must end with a failure rather than see a reused descriptor number.
  if (closed_.exchange(true)) return errors::Make<NetError>("close", remote_, errors::New("use of closed network connection"), false, false);
  ::shutdown(fd_, SHUT_RDWR);
  return {};
}

Result<std::unique_ptr<TCPConn>> Dial(const std::string& addr, std::chrono::nanoseconds timeout) {
  std::string host, port;
  sockaddr_storage ss{};
  socklen_t len = 0;
  if (!SplitHostPort(addr, host, port) || !ToSockAddr(host, port, ss, len)) {
    return Fail(errors::Make<NetError>("dial tcp", addr, errors::New("invalid address"), false, false));
  }
  int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(OpErrno("dial tcp", addr, errno));
  // One fixed deadline serves the whole connect, so interrupted polls do not stretch the timeout.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&ss), len);
  if (rc != 0 && errno != EINPROGRESS) {
    int e = errno;
    ::close(fd);
    return Fail(OpErrno("dial tcp", addr, e));
  }
  if (rc != 0) {
    for (;;) {
      int ms = 0;
      if (!PollWait(deadline, ms)) {
        ::close(fd);
        return Fail(TimeoutError("dial tcp", addr));
      }
      pollfd p{fd, POLLOUT, 0};
      int r = ::poll(&p, 1, ms);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        int e = errno;
        ::close(fd);
        return Fail(OpErrno("dial tcp", addr, e));
      }
      if (r == 0) continue;
      // Writable only means that the attempt has ended. SO_ERROR tells how: 0 for connected,
      // otherwise the error number, such as ECONNREFUSED.
      int soerr = 0;
      socklen_t sl = sizeof soerr;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &sl);
      if (soerr != 0) {
        ::close(fd);
        return Fail(OpErrno("dial tcp", addr, soerr));
      }
      break;
    }
  }
  return std::make_unique<TCPConn>(fd);
}

Listener::~Listener() { Close().Ignore(); }

Result<std::unique_ptr<Listener>> Listener::Listen(const std::string& host, const std::string& port) {
  sockaddr_storage ss{};
  socklen_t len = 0;
  std::string addr = JoinHostPort(host, port);
  // An empty host means all IPv4 interfaces; errors then show the address as ":21".
  if (!ToSockAddr(host.empty() ? "0.0.0.0" : host, port, ss, len)) {
    return Fail(errors::Make<NetError>("listen tcp", addr, errors::New("invalid address"), false, false));
  }
  int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(OpErrno("listen tcp", addr, errno));
  int one = 1;
  // Has to come before bind to have an effect: it allows a port whose earlier connections still
  // linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, 8) != 0) {
    int e = errno;
    ::close(fd);
    return Fail(OpErrno("listen tcp", addr, e));
  }
  auto l = std::unique_ptr<Listener>(new Listener);
  l->fd_ = fd;
  // Read back from the socket, because with port 0 the kernel picks the port and Addr has to give
  // the real one.
  l->addr_ = LocalOf(fd);
  return l;
}

// accept comes before the wait, so a connection already queued is taken even when d has passed.
// After poll the loop tries again, since the peer may have gone by then and accept may give EAGAIN
// once more.
Result<std::unique_ptr<TCPConn>> Listener::Accept(Deadline d) {
  for (;;) {
    if (fd_ < 0) return Fail(errors::Make<NetError>("accept tcp", addr_, errors::New("use of closed network connection"), false, false));
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) return std::make_unique<TCPConn>(fd);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(OpErrno("accept tcp", addr_, errno));
    int ms = 0;
    if (!PollWait(d, ms)) return Fail(TimeoutError("accept tcp", addr_));
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) < 0 && errno != EINTR) return Fail(OpErrno("accept tcp", addr_, errno));
  }
}

Error Listener::Close() {
  if (fd_ < 0) return {};
  int rc = ::close(fd_);
  // Cleared even when close fails, as a second close could hit an unrelated descriptor that got
  // the same number. It also makes a repeated Close, or the one in the destructor, do nothing.
  fd_ = -1;
  if (rc != 0) return OpErrno("close", addr_, errno);
  return {};
}

TLSContext::~TLSContext() {
  if (ctx_) SSL_CTX_free(ctx_);
}

Result<std::shared_ptr<TLSContext>> TLSContext::Make(const TLSOptions& o) {
  // OpenSSL writes to the socket without MSG_NOSIGNAL: a peer that went away must give
  // a failed write, as the system's programs have it, not end the process.
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
  auto c = std::shared_ptr<TLSContext>(new TLSContext);
  c->opts_ = o;
  c->ctx_ = SSL_CTX_new(TLS_client_method());
  if (!c->ctx_) return Fail(errors::New("tls: " + SSLErrorText()));
  SSL_CTX_set_min_proto_version(c->ctx_, TLS1_2_VERSION);
  // A data connection that the server closes without a closing alert ends like a plain
  // one: the transfer's final reply tells whether it was complete.
  SSL_CTX_set_options(c->ctx_, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // Partial writes let SSL_write_ex return before all data is out, so the loop in Write can count
  // progress. The other mode lifts OpenSSL's demand that a retry pass the same buffer address.
  SSL_CTX_set_mode(c->ctx_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (!o.insecureSkipVerify) {
    // A caFile replaces the system's certificates rather than adding to them.
    int ok = o.caFile.empty() ? SSL_CTX_set_default_verify_paths(c->ctx_)
                              : SSL_CTX_load_verify_locations(c->ctx_, o.caFile.c_str(), nullptr);
    if (ok != 1) return Fail(errors::New("tls: loading trusted certificates: " + SSLErrorText()));
    SSL_CTX_set_verify(c->ctx_, SSL_VERIFY_PEER, nullptr);
  } else {
    SSL_CTX_set_verify(c->ctx_, SSL_VERIFY_NONE, nullptr);
  }
  return c;
}

TLSConn::~TLSConn() {
  // Runs before the members are destroyed, so the descriptor outlives the SSL object that uses it.
  // SSL_set_fd does not hand the descriptor over; TCPConn closes it.
  if (ssl_) SSL_free(ssl_);
}

// One OpenSSL call's outcome: success (retry false, no error), a wait for the socket
// followed by a retry, or a failure.
Error TLSConn::Step(int ret, const char* op, bool& retry) {
  retry = false;
  // SSL_get_error looks at the thread's error queue as well as at ret, so callers clear the queue
  // before the OpenSSL call and come here straight after it.
  int e = SSL_get_error(ssl_, ret);
  switch (e) {
    case SSL_ERROR_NONE:
      return {};
    case SSL_ERROR_WANT_READ:
      retry = true;
      // OpenSSL may need to read in the middle of a write and the other way round, so the wait
      // follows what it asks for and not op. retry stays true when the wait fails, so callers must
      // look at the error first.
      return tcp_->Wait(false);
    case SSL_ERROR_WANT_WRITE:
      retry = true;
      return tcp_->Wait(true);
    case SSL_ERROR_ZERO_RETURN:
      return lib::io::Eof();
    case SSL_ERROR_SYSCALL: {
      // Taken before ERR_clear_error can change it. With 0 there was no socket error, and the
      // stream counts as ended.
      int en = errno;
      ERR_clear_error();
      if (en == 0) return lib::io::Eof();
      return OpErrno(op, tcp_->RemoteAddr(), en);
    }
    default: {
      std::string text = SSLErrorText();
      long v = SSL_get_verify_result(ssl_);
      if (v != X509_V_OK) text += " (" + std::string(X509_verify_cert_error_string(v)) + ")";
      return errors::Make<NetError>(op, tcp_->RemoteAddr(), errors::New("tls: " + text), false, false);
    }
  }
}

Result<std::unique_ptr<TLSConn>> TLSConn::Client(std::unique_ptr<TCPConn> tcp, const TLSContext& ctx,
                                                 SSL_SESSION* session, Deadline d) {
  SSL* ssl = SSL_new(ctx.Ctx());
  if (!ssl) return Fail(errors::New("tls: " + SSLErrorText()));
  SSL_set_fd(ssl, tcp->Fd());
  const auto& o = ctx.Options();
  if (!o.serverName.empty()) {
    // SNI carries names and not addresses, so an address is left out of it. The certificate check
    // differs as well: an address is compared with the certificate's IP entries, a name with its
    // host names.
    bool isIP = ParseIP(o.serverName);
    if (!isIP) SSL_set_tlsext_host_name(ssl, o.serverName.c_str());
    if (!o.insecureSkipVerify) {
      X509_VERIFY_PARAM* vp = SSL_get0_param(ssl);
      if (isIP) {
        X509_VERIFY_PARAM_set1_ip_asc(vp, o.serverName.c_str());
      } else {
        X509_VERIFY_PARAM_set_hostflags(vp, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(vp, o.serverName.c_str(), 0);
      }
    }
  }
  if (session) SSL_set_session(ssl, session);
  // From here the connection owns both the stream and ssl, so a failed handshake releases them on
  // return.
  std::unique_ptr<TLSConn> c(new TLSConn(std::move(tcp), ssl));
  c->tcp_->SetReadDeadline(d);
  c->tcp_->SetWriteDeadline(d);
  {
    lib::sync::MutexLock l(c->io_);
    for (;;) {
      ERR_clear_error();
      int r = SSL_connect(ssl);
      if (r == 1) break;
      bool retry = false;
      Error e = c->Step(r, "tls handshake", retry);
      // A stream that ends during the handshake has not ended normally, so the end becomes a
      // failure, marked temporary.
      if (e && errors::Is(e, lib::io::Eof())) e = errors::Make<NetError>("tls handshake", c->RemoteAddr(), errors::New("connection closed by peer"), false, true);
      if (e) return Fail(e);
      if (!retry) return Fail(errors::New("tls handshake failed"));
    }
  }
  // Without this reset, reads and writes after the handshake would still fail once d has passed.
  c->tcp_->SetReadDeadline({});
  c->tcp_->SetWriteDeadline({});
  return c;
}

Result<size_t> TLSConn::Read(std::span<uint8_t> p) {
  if (p.empty()) return 0;
  // Held through the wait in Step too, since two threads must not use one SSL object at once. A
  // Write from another thread therefore waits until this Read is done.
  lib::sync::MutexLock l(io_);
  for (;;) {
    ERR_clear_error();
    size_t n = 0;
    int r = SSL_read_ex(ssl_, p.data(), p.size(), &n);
    if (r == 1) {
      lib::vaultwatch::Moved();
      return n;
    }
    bool retry = false;
    Error e = Step(r, "read", retry);
    if (e) return Fail(e);
    if (!retry) return Fail(lib::io::Eof());
  }
}

Result<size_t> TLSConn::Write(std::span<const uint8_t> p) {
  lib::sync::MutexLock l(io_);
  size_t done = 0;
  while (done < p.size()) {
    ERR_clear_error();
    size_t n = 0;
    int r = SSL_write_ex(ssl_, p.data() + done, p.size() - done, &n);
    if (r == 1) {
      sent_ += static_cast<int64_t>(n);
      lib::vaultwatch::SentOn(tcp_->Fd(), sent_);
      done += n;
      continue;
    }
    bool retry = false;
    Error e = Step(r, "write", retry);
    // An end of stream would look like a normal finish to a caller of Write. EPIPE makes it a
    // failure, and not a temporary one.
    if (e && errors::Is(e, lib::io::Eof())) e = OpErrno("write", RemoteAddr(), EPIPE);
    if (e) return Fail(e);
    if (!retry) return Fail(OpErrno("write", RemoteAddr(), EPIPE));
  }
  return done;
}

Error TLSConn::Close() {
  if (closed_.exchange(true)) return tcp_->Close();
  // The closing alert marks the end of an upload for servers that insist on it. Only
  // the owner's thread sends it: a close from elsewhere while a read or write waits
  // just shuts the socket down, which ends that wait.
  if (io_.try_lock()) {
    // A peer that has stopped reading would hold up the alert, so the wait to write it gets one
    // second, whatever deadline was set before.
    tcp_->SetWriteDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    for (int i = 0; i < 4; i++) {
      ERR_clear_error();
      int r = SSL_shutdown(ssl_);
      // 0 means the alert is out and the peer's has not come yet. That is enough; no time goes
      // into waiting for the answer.
      if (r >= 0) break;
      bool retry = false;
      if (Step(r, "close", retry) || !retry) break;
      if (SSL_get_error(ssl_, r) == SSL_ERROR_WANT_READ) break;
    }
    io_.unlock();
  }
  return tcp_->Close();
}

SSL_SESSION* TLSConn::Session() {
  lib::sync::MutexLock l(io_);
  // Adds a reference, which passes to the caller or is freed here when the session cannot be
  // resumed. In TLS 1.3 tickets arrive after the handshake, so a session asked for before any Read
  // may not be resumable yet.
  SSL_SESSION* s = SSL_get1_session(ssl_);
  if (s && !SSL_SESSION_is_resumable(s)) {
    SSL_SESSION_free(s);
    return nullptr;
  }
  return s;
}

bool TLSConn::SessionReused() const { return SSL_session_reused(ssl_) == 1; }

}  // namespace libquarn::ferrant::net
