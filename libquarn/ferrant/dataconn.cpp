// Data connections: passive (EPSV, then PASV) and active (PORT or EPRT), with TLS
// whenever the client uses it.
#include <openssl/ssl.h>

#include <charconv>

#include "libquarn/ferrant/conn.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::ferrant {

using lib::Fail;
using lib::Result;
namespace errors = lib::errors;
using Err = lib::Error;

Result<size_t> dataConn::Read(std::span<uint8_t> p) {
  Conn->SetReadDeadline(std::chrono::steady_clock::now() + Timeout);
  return Conn->Read(p);
}

Result<size_t> dataConn::Write(std::span<const uint8_t> p) {
  Conn->SetWriteDeadline(std::chrono::steady_clock::now() + Timeout);
  return Conn->Write(p);
}

// Closes only what was never handed over: the getter resets the listener once it has accepted and
// moves the passive connection out, which leaves both pointers null. Early returns in
// prepareDataConn also end here, so a failed PORT or EPRT releases its listener.
DataConnGetter::State::~State() {
  if (conn) conn->Close().Ignore();
  if (listener) listener->Close().Ignore();
}

namespace {

// Keeps the network layer's verdict on whether the failure is temporary. The verdict is read
// before inner is moved from; afterwards there would be nothing left to test.
Err netErr(Err inner) {
  bool temp = net::IsTemporary(inner);
  return wrapErr(std::move(inner), temp);
}

// A decimal number without sign, at most max.
bool Decimal(std::string_view s, int64_t max, int64_t& out) {
  if (s.empty()) return false;
  int64_t v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
    // Testing after each digit keeps v at or below max before the next multiplication, so a long
    // run of digits cannot overflow. With max 255, "256" goes 2, 25, 256 and fails. On failure out
    // is left untouched.
    if (v > max) return false;
  }
  out = v;
  return true;
}

}  // namespace

// Needs tls to be set, since it is dereferenced here; the getter checks that first. The session
// stays null when the control connection is not a TLS one, and nothing is then offered for
// resumption.
Result<std::unique_ptr<net::Conn>> persistentConn::dataTLS(std::unique_ptr<net::TCPConn> tcp) {
  SSL_SESSION* session = nullptr;
  if (auto* t = dynamic_cast<net::TLSConn*>(controlConn.get())) session = t->Session();
  auto c = net::TLSConn::Client(std::move(tcp), *tls, session, std::chrono::steady_clock::now() + config.Timeout);
  // Released before the result is checked, so a failed handshake drops this reference too.
  if (session) SSL_SESSION_free(session);
  if (!c) return Fail(c.error());
  return std::unique_ptr<net::Conn>(std::move(*c));
}

Result<std::shared_ptr<dataConn>> DataConnGetter::operator()() {
  if (!s_ || !s_->owner) return Fail(textErr("data connection already fetched"));
  State& s = *s_;
  persistentConn& pc = *s.owner;
  // Clearing the owner makes the getter single-use, even if a later step fails. Copies of a getter
  // share this state, so a second call through any of them gets the "already fetched" error. The
  // owner is a plain pointer, so the control connection must still exist when the getter is
  // called.
  s.owner = nullptr;
  std::unique_ptr<net::TCPConn> tcp;
  if (s.listener) {
    auto accepted = s.listener->Accept(std::chrono::steady_clock::now() + pc.config.Timeout);
    // One listener serves one transfer, so it is closed whether or not the accept succeeded. A
    // close failure is only logged, as it does not affect the accepted connection.
    if (auto e = s.listener->Close()) pc.debugf("error closing data connection listener: %s", e);
    s.listener.reset();
    if (!accepted) return Fail(netErr(accepted.error()));
    tcp = std::move(*accepted);
  } else {
    tcp = std::move(s.conn);
  }
  std::unique_ptr<net::Conn> conn;
  if (pc.tls) {
    // The handshake runs only now, once the server has accepted the command: servers
    // start their side of it then. On an accepted connection the client keeps the
    // client's role too, which servers expect (it has no certificate to serve).
    auto t = pc.dataTLS(std::move(tcp));
    if (!t) return Fail(netErr(t.error()));
    if (pc.config.ActiveTransfers) pc.debugf("upgraded active connection to TLS");
    conn = std::move(*t);
  } else {
    conn = std::move(tcp);
  }
  auto d = std::make_shared<dataConn>(std::move(conn), pc.config.Timeout);
  {
    lib::sync::MutexLock l(pc.closeMu_);
    pc.dataConn_ = d;
  }
  return d;
}

Result<DataConnGetter> persistentConn::prepareDataConn() {
  auto state = std::make_shared<DataConnGetter::State>();
  state->owner = this;
  if (!config.ActiveTransfers) {
    std::string addr;
    if (!epsvNotSupported) {
      auto r = sendCommand("EPSV");
      if (!r) return Fail(r.error());
      if (r->code == 229) {
        // The port stands between "|||" and the last bar: "(|||5001|)" gives 5001. A bare "|||"
        // has its last bar before start + 3 and is rejected, which also keeps the length below
        // from wrapping around.
        size_t start = r->msg.find("|||");
        size_t end = r->msg.rfind('|');
        int64_t port = 0;
        std::string host, rport;
        if (start == std::string::npos || end == std::string::npos || end < start + 3) {
          debugf("failed parsing EPSV response: %s", r->msg);
        } else if (!Decimal(std::string_view(r->msg).substr(start + 3, end - start - 3), 65535, port)) {
          debugf("EPSV response didn't contain port: %s", r->msg);
        } else if (!net::SplitHostPort(controlConn->RemoteAddr(), host, rport)) {
          debugf("failed determining remote host: %s", controlConn->RemoteAddr());
        } else {
          // The EPSV reply carries only a port, so the host is the control connection's peer. The
          // brackets keep an IPv6 address's colons apart from the port.
          addr = lib::fmt::Sprintf("[%s]:%d", host, port);
        }
      } else {
        debugf("server doesn't support EPSV: %d-%s", r->code, r->msg);
        // Remembered for this connection, so later transfers go straight to PASV. A 229 reply that
        // cannot be parsed does not set it: that transfer falls back to PASV, and the next one
        // tries EPSV again.
        epsvNotSupported = true;
      }
    }
    if (addr.empty()) {
      auto r = sendCommand("PASV");
      if (!r) return Fail(r.error());
      if (r->code != 227) return Fail(replyErr(*r));
      auto bad = [&] { return Fail(textErr(lib::fmt::Sprintf("error parsing PASV response (%s)", r->msg))); };
      size_t open = r->msg.find('('), close = r->msg.rfind(')');
      if (open == std::string::npos || close == std::string::npos || close < open) return bad();
      std::string_view inner = std::string_view(r->msg).substr(open + 1, close - open - 1);
      std::vector<int64_t> nums;
      size_t pos = 0;
      for (;;) {
        size_t comma = inner.find(',', pos);
        int64_t v = 0;
        // Each field must be a plain number up to 255; an empty field or a space fails the whole
        // reply.
        if (!Decimal(inner.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos), 255, v)) {
          return bad();
        }
        nums.push_back(v);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
      }
      if (nums.size() != 6) return bad();
      // The data goes to the server this connection talks to, whatever address the
      // reply names: a reply must not aim the client's data at another host.
      std::string host, rport;
      if (!net::SplitHostPort(controlConn->RemoteAddr(), host, rport)) return bad();
      // The last two numbers are the port's high and low bytes: 19,137 gives 19 * 256 + 137 =
      // 5001.
      addr = net::JoinHostPort(host, std::to_string(nums[4] << 8 | nums[5]));
    }
    debugf("opening data connection to %s", addr);
    auto tcp = net::Dial(addr, config.Timeout);
    if (!tcp) return Fail(netErr(tcp.error()));
    if (tls) debugf("upgrading data connection to TLS");
    state->conn = std::move(*tcp);
    return DataConnGetter(state);
  }

  std::string local = controlConn->LocalAddr();
  std::string lhost, lport;
  if (!net::SplitHostPort(local, lhost, lport)) {
    return Fail(textErr(lib::fmt::Sprintf("error splitting local address: %s (%s)", "missing port in address", local)));
  }
  const std::string& la = config.ActiveListenAddr;
  std::string listenAddr;
  // Parts left out are taken from the control connection's local address: ":" takes host and port,
  // "host:" takes the port, ":5000" takes the host.
  if (la == ":") {
    listenAddr = local;
  } else if (!la.empty() && la.back() == ':') {
    listenAddr = net::JoinHostPort(la.substr(0, la.size() - 1), lport);
  } else if (!la.empty() && la.front() == ':') {
    listenAddr = net::JoinHostPort(lhost, la.substr(1));
  } else {
    listenAddr = la;
  }
  std::string h, p;
  if (!net::SplitHostPort(listenAddr, h, p)) {
    return Fail(textErr(lib::fmt::Sprintf("error parsing active listen addr: %s (%s)", "missing port in address", listenAddr)));
  }
  if (!h.empty() && !net::ParseIP(h)) {
    auto addrs = net::LookupHost(h);
    if (!addrs) return Fail(textErr(lib::fmt::Sprintf("error parsing active listen addr: %s (%s)", addrs.error(), listenAddr)));
    h = addrs->front();
  }
  auto l = net::Listener::Listen(h, p);
  if (!l) return Fail(textErr(lib::fmt::Sprintf("error listening on %s for active transfer: %s", listenAddr, l.error())));
  // Read back from the listener because port 0 lets the system choose; the server must be told the
  // real port.
  std::string actual = (*l)->Addr();
  debugf("listening on %s for active connection", actual);
  state->listener = std::move(*l);
  std::string ahost, aport;
  if (!net::SplitHostPort(actual, ahost, aport)) {
    return Fail(textErr(lib::fmt::Sprintf("error splitting listener addr: %s (%s)", "missing port in address", actual)));
  }
  int64_t port = 0;
  if (!Decimal(aport, 65535, port)) {
    return Fail(textErr(lib::fmt::Sprintf("error parsing listen port: %s (%s)", "invalid syntax", aport)));
  }
  bool v4 = false;
  if (!net::ParseIP(ahost, &v4)) return Fail(textErr(lib::fmt::Sprintf("failed parsing host IP %s", ahost)));
  std::string cmd;
  if (v4) {
    int a[4] = {};
    std::sscanf(ahost.c_str(), "%d.%d.%d.%d", &a[0], &a[1], &a[2], &a[3]);
    // The port is split into two bytes, the reverse of the PASV reading: 5001 becomes 19,137.
    cmd = lib::fmt::Sprintf("PORT %d,%d,%d,%d,%d,%d", a[0], a[1], a[2], a[3], port >> 8, port & 0xff);
  } else {
    cmd = lib::fmt::Sprintf("EPRT |%d|%s|%d|", 2, ahost, port);
  }
  // 200 is neither 1 nor 2, so exactly that code is required. The listener is already open by now,
  // so the server can connect as soon as the transfer command follows.
  if (auto e = sendCommandExpected(200, cmd)) return Fail(e);
  return DataConnGetter(state);
}

}  // namespace libquarn::ferrant
