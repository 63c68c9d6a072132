/*
 * Plays an HTTP or HTTPS server for tests with blocking Boost.Asio and Beast calls. Start opens
 * the listener and a thread that accepts connections, and each connection gets a thread that loops
 * in Serve. Serve offers a parsed request to HandleUpgrade first, then to Handle, which picks the
 * fault or handler and logs the request before Serve sends the reply. Routes and the log are
 * guarded by mu_, the connection threads and open sockets by the mutex in Impl. Stop shuts the
 * sockets down to wake blocked threads, then joins them.
 */
#include "tests/support/http_server.h"

#include <strings.h>
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdlib>
#include <set>
#include <thread>

namespace tests::support {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// The sizes are compared first because a string_view need not end in a zero byte. An empty value
// looks the same as an absent header.
std::string HeaderValue(const HttpHeaders& h, std::string_view name) {
  for (const auto& [k, v] : h) {
    if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
  }
  return {};
}

struct HttpServer::Impl {
  net::io_context ioc;
  tcp::acceptor acceptor{ioc};
  std::unique_ptr<ssl::context> tls;
  std::thread acceptTask;
  std::mutex mu;
  bool stopping = false;
  std::vector<std::thread> conns;
  // Sockets that Stop may shut down to wake their threads. A descriptor has to leave the set
  // before it is closed, since the system can give its number to another file at once.
  std::set<int> openFds;

  void Track(int fd) {
    std::lock_guard<std::mutex> g(mu);
    openFds.insert(fd);
  }
  void Untrack(int fd) {
    std::lock_guard<std::mutex> g(mu);
    openFds.erase(fd);
  }
};

namespace {

std::string ReasonOf(int status) {
  std::string_view r = http::obsolete_reason(static_cast<http::status>(status));
  return r.empty() ? "Status" : std::string(r);
}

// The connection's stream after the request, starting with what was read past it.
template <class Stream>
class StreamConn final : public RawConn {
 public:
  StreamConn(Stream& s, beast::flat_buffer& buf) : s_(s), buf_(buf) {}
  // Bytes that Serve read past the request come first, without waiting for the stream: with 10 of
  // them left and a size of 4, calls return 4, 4 and 2, and the next one reads the socket.
  size_t Read(char* out, size_t size) override {
    if (buf_.size() > 0) {
      size_t n = net::buffer_copy(net::buffer(out, size), buf_.data());
      buf_.consume(n);
      return n;
    }
    beast::error_code ec;
    size_t n = s_.read_some(net::buffer(out, size), ec);
    return ec ? 0 : n;
  }
  bool Write(std::string_view data) override {
    beast::error_code ec;
    net::write(s_, net::buffer(data.data(), data.size()), ec);
    return !ec;
  }

 private:
  Stream& s_;
  beast::flat_buffer& buf_;
};

template <class Stream>
void Serve(HttpServer& srv, Stream& s) {
  // Kept across requests: a read may take in the start of the next request, and a buffer made anew
  // in the loop would lose it.
  beast::flat_buffer buf;
  while (true) {
    http::request_parser<http::string_body> p;
    // 4 GiB, as a body over Beast's default limit of 1 MiB would end the connection with an error.
    p.body_limit(uint64_t{1} << 32);
    beast::error_code ec;
    http::read(s, buf, p, ec);
    if (ec) return;
    auto& req = p.get();
    HttpRequest r;
    r.Method = std::string(req.method_string());
    r.Target = std::string(req.target());
    std::string_view path = r.Target;
    // Turns "/api/v1/bucket/get?x=1" into "api/v1/bucket/get", the form in which routes and faults
    // are looked up.
    if (size_t q = path.find('?'); q != std::string_view::npos) path = path.substr(0, q);
    while (path.starts_with('/')) path.remove_prefix(1);
    r.Endpoint = std::string(path);
    for (const auto& f : req) r.Headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    r.Body = std::move(req.body());
    bool keep = req.keep_alive();
    const unsigned version = req.version();
    StreamConn<Stream> raw(s, buf);
    if (srv.HandleUpgrade(r, raw)) return;

    HttpServer::Outcome o = srv.Handle(std::move(r));
    if (o.drop) return;
    if (o.reply.SilentFor.count() > 0) {
      // not a wait: the silence of a server that does not answer is what this reply plays
      std::this_thread::sleep_for(o.reply.SilentFor);
      keep = false;
    }
    // The body goes out byte by byte, so the header is written by hand, without a second
    // Content-Length from the handler. A failed write, as after Stop's shutdown, ends the loop.
    if (o.reply.TrickleEvery.count() > 0) {
      std::string head = "HTTP/1.1 " + std::to_string(o.reply.Status) + " " + ReasonOf(o.reply.Status) +
                         "\r\nContent-Length: " + std::to_string(o.reply.Body.size()) + "\r\n";
      for (const auto& [k, v] : o.reply.Headers) {
        if (strcasecmp(k.c_str(), "Content-Length") != 0) head += k + ": " + v + "\r\n";
      }
      head += "Connection: close\r\n\r\n";
      net::write(s, net::buffer(head), ec);
      for (size_t i = 0; !ec && i < o.reply.Body.size(); i++) {
        // not a wait: the pace of a slow server is what this reply plays
        std::this_thread::sleep_for(o.reply.TrickleEvery);
        net::write(s, net::buffer(o.reply.Body.data() + i, 1), ec);
      }
      return;
    }
    // With a body of 10 bytes and cutAt 4 the client is told 10, gets 4 and then sees the
    // connection close; 0 sends the header alone.
    if (o.cutAt >= 0) {
      std::string raw = "HTTP/1.1 " + std::to_string(o.reply.Status) + " " + ReasonOf(o.reply.Status) +
                        "\r\nContent-Length: " + std::to_string(o.reply.Body.size()) + "\r\n\r\n" +
                        o.reply.Body.substr(0, static_cast<size_t>(o.cutAt));
      net::write(s, net::buffer(raw), ec);
      return;
    }
    http::response<http::string_body> res{static_cast<http::status>(o.reply.Status), version};
    for (const auto& [k, v] : o.reply.Headers) res.set(k, v);
    const int st = o.reply.Status;
    if (req.method() == http::verb::head) {
      // A HEAD reply tells the length of what a GET would send, and sends nothing.
      if (HeaderValue(o.reply.Headers, "Content-Length").empty()) res.content_length(0);
    } else {
      // HTTP allows no body with 1xx, 204 and 304, and bytes sent after such a header would be
      // read as the start of the next reply.
      if (st != 204 && st != 304 && st >= 200) res.body() = std::move(o.reply.Body);
      // A reply that says so goes out chunked, with no length ahead of it.
      if (HeaderValue(o.reply.Headers, "Transfer-Encoding") == "chunked") {
        res.chunked(true);
      } else {
        res.prepare_payload();
      }
    }
    res.keep_alive(keep);
    http::write(s, res, ec);
    if (ec || !keep) return;
  }
}

}  // namespace

HttpServer::HttpServer() : HttpServer(Options{}) {}

HttpServer::HttpServer(Options o) : opts_(std::move(o)), impl_(std::make_unique<Impl>()) {}

// Runs after the members of a derived class are gone, so one whose handlers use them must call
// Stop in its own destructor.
HttpServer::~HttpServer() { Stop(); }

lib::Error HttpServer::Start() {
  beast::error_code ec;
  if (!opts_.CertFile.empty()) {
    impl_->tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    impl_->tls->use_certificate_chain_file(opts_.CertFile, ec);
    if (!ec) impl_->tls->use_private_key_file(opts_.KeyFile, ssl::context::pem, ec);
    if (ec) return lib::errors::Errorf("test server: TLS set-up: %s", ec.message());
  }
  tcp::endpoint ep(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(opts_.Port));
  impl_->acceptor.open(ep.protocol(), ec);
  if (!ec) impl_->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl_->acceptor.bind(ep, ec);
  if (!ec) impl_->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return lib::errors::Errorf("test server: listen: %s", ec.message());
  // Read back from the socket because port 0 lets the system choose. Connections queue from listen
  // on, so a client may connect as soon as Start returns.
  port_ = impl_->acceptor.local_endpoint().port();
  impl_->acceptTask = std::thread([this] {
    while (true) {
      tcp::socket sock(impl_->ioc);
      beast::error_code aec;
      impl_->acceptor.accept(sock, aec);
      {
        // Looked at before the error: Stop sets the flag and then shuts the listener down, which
        // makes accept fail. An error without the flag only leads to another try.
        std::lock_guard<std::mutex> g(impl_->mu);
        if (impl_->stopping) return;
      }
      if (aec) continue;
      accepted_.fetch_add(1);
      sock.set_option(tcp::no_delay(true), aec);
      int fd = sock.native_handle();
      // Tracked before the thread exists, so its Untrack cannot come first and leave a stale
      // number in the set.
      impl_->Track(fd);
      std::lock_guard<std::mutex> g(impl_->mu);
      impl_->conns.emplace_back([this, fd, s = std::move(sock)]() mutable {
        beast::error_code cec;
        if (impl_->tls) {
          ssl::stream<tcp::socket> ts(std::move(s), *impl_->tls);
          ts.handshake(ssl::stream_base::server, cec);
          if (!cec) {
            Serve(*this, ts);
            // The wait for the peer's closing message can block; the socket is still tracked here,
            // so Stop can end it.
            ts.shutdown(cec);
          }
          impl_->Untrack(fd);
          ts.next_layer().close(cec);
        } else {
          Serve(*this, s);
          impl_->Untrack(fd);
          s.shutdown(tcp::socket::shutdown_both, cec);
          s.close(cec);
        }
      });
    }
  });
  return {};
}

void HttpServer::Stop() {
  if (!impl_->acceptTask.joinable()) return;
  {
    std::lock_guard<std::mutex> g(impl_->mu);
    impl_->stopping = true;
    for (int fd : impl_->openFds) ::shutdown(fd, SHUT_RDWR);
  }
  ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
  impl_->acceptTask.join();
  beast::error_code ec;
  impl_->acceptor.close(ec);
  std::vector<std::thread> conns;
  {
    std::lock_guard<std::mutex> g(impl_->mu);
    conns.swap(impl_->conns);
    // A connection accepted just before the flag was set may have been tracked after the first
    // sweep. The accept thread is joined by now, so this second sweep reaches it. The joins follow
    // outside the lock, as each connection thread takes mu in Untrack.
    for (int fd : impl_->openFds) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : conns) t.join();
}

std::string HttpServer::URL() const {
  return std::string(opts_.CertFile.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

void HttpServer::Route(std::string endpoint, Handler h) {
  std::lock_guard<std::mutex> g(mu_);
  routes_[std::move(endpoint)] = std::move(h);
}

void HttpServer::Fallback(Handler h) {
  std::lock_guard<std::mutex> g(mu_);
  fallback_ = std::move(h);
}

void HttpServer::RouteUpgrade(std::string endpoint, UpgradeHandler h) {
  std::lock_guard<std::mutex> g(mu_);
  upgrades_[std::move(endpoint)] = std::move(h);
}

// The handler is copied and run outside mu_, because it may hold the connection for long while
// other requests need the lock. Requests taken here skip the faults and the in-flight count, and
// are logged only when the handler returns.
bool HttpServer::HandleUpgrade(const HttpRequest& req, RawConn& conn) {
  UpgradeHandler h;
  {
    std::lock_guard<std::mutex> g(mu_);
    auto it = upgrades_.find(req.Endpoint);
    if (it == upgrades_.end()) return false;
    h = it->second;
  }
  int status = h(req, conn);
  LoggedRequest l{req.Method, req.Target, req.Endpoint, req.Headers, static_cast<int64_t>(req.Body.size()), status, {}};
  {
    std::lock_guard<std::mutex> g(mu_);
    log_.push_back(l);
  }
  if (opts_.OnLogged) opts_.OnLogged(l);
  return true;
}

void HttpServer::AddFault(std::string endpoint, Fault f) {
  std::lock_guard<std::mutex> g(faults_->mu);
  faults_->byEndpoint[std::move(endpoint)].push_back(std::move(f));
}

void HttpServer::ClearFaults() {
  std::lock_guard<std::mutex> g(faults_->mu);
  faults_->byEndpoint.clear();
}

std::vector<LoggedRequest> HttpServer::Requests() const {
  std::lock_guard<std::mutex> g(mu_);
  return log_;
}

std::vector<LoggedRequest> HttpServer::Requests(std::string_view endpoint) const {
  std::lock_guard<std::mutex> g(mu_);
  std::vector<LoggedRequest> out;
  for (const auto& r : log_) {
    if (r.Endpoint == endpoint) out.push_back(r);
  }
  return out;
}

void HttpServer::ClearLog() {
  std::lock_guard<std::mutex> g(mu_);
  log_.clear();
}

HttpServer::Outcome HttpServer::Handle(HttpRequest req) {
  int now = inFlight_.fetch_add(1) + 1;
  // Raises the maximum without a lock. When now is 3 and m is 2, the exchange stores 3; if another
  // thread has stored 4 first, it fails, loads 4 into m and the loop ends.
  for (int m = maxInFlight_.load(); now > m && !maxInFlight_.compare_exchange_weak(m, now);) {
  }
  std::optional<Fault> fault;
  Handler h;
  {
    // The fault table has a lock of its own because another server can share it. Code that takes
    // both must keep this order, or two threads could wait for each other.
    std::lock_guard<std::mutex> g(mu_);
    std::lock_guard<std::mutex> fg(faults_->mu);
    auto it = faults_->byEndpoint.find(req.Endpoint);
    if (it != faults_->byEndpoint.end() && !it->second.empty()) {
      Fault& f = it->second.front();
      // Copied before the count goes down, since erase would destroy what f refers to. A fault
      // with Times 2 is left at 1 by the first request and removed by the second.
      fault = f;
      if (--f.Times <= 0) it->second.erase(it->second.begin());
    }
    if (auto r = routes_.find(req.Endpoint); r != routes_.end()) {
      h = r->second;
    } else {
      h = fallback_;
    }
  }
  Outcome o;
  // not a wait: the delay a test scripted for this answer
  if (fault && fault->Delay.count() > 0) std::this_thread::sleep_for(fault->Delay);
  if (fault && fault->Drop) {
    o.drop = true;
  } else if (fault && fault->Status != 0) {
    o.reply.Status = fault->Status;
    o.reply.Body = fault->Body;
  } else if (h) {
    o.reply = h(req);
  } else {
    o.reply.Status = 404;
    o.reply.Body = "no such endpoint";
  }
  if (fault) o.cutAt = fault->CutBodyAt;
  // Built before the body is moved out below, so BodySize is the real size. Logging comes before
  // the reply is sent, so a test whose client has its answer finds the request in the log.
  LoggedRequest l{req.Method, req.Target, req.Endpoint, req.Headers, static_cast<int64_t>(req.Body.size()),
                  o.drop ? 0 : o.reply.Status, {}};
  if (opts_.KeepFormBodies && req.Header("Content-Type").starts_with("application/x-www-form-urlencoded"))
    l.Body = std::move(req.Body);
  inFlight_.fetch_sub(1);
  {
    std::lock_guard<std::mutex> g(mu_);
    log_.push_back(l);
  }
  if (opts_.OnLogged) opts_.OnLogged(l);
  return o;
}

lib::Result<CertFiles> MakeSelfSignedCert(const std::string& dir) {
  CertFiles f{dir + "/server.crt", dir + "/server.key"};
  // -nodes leaves the key without a passphrase, so the server can load it unattended. The paths
  // stand in single quotes for the shell and must hold none themselves.
  std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj /CN=localhost"
                    " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
                    f.Key + "' -out '" + f.Cert + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return lib::Fail(lib::errors::New("openssl req failed"));
  return f;
}

lib::Result<TestCA> MakeTestCA(const std::string& dir) {
  TestCA t{dir + "/ca.crt", {dir + "/server.crt", dir + "/server.key"}};
  // Each openssl step needs files made before it, so && stops at the first failure: the CA makes
  // its own certificate, the server a key and a request, and the CA signs that request with the
  // address from server.ext.
  std::string cmd =
      "cd '" + dir + "' && printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > server.ext"
      " && openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj '/CN=Quarn test CA'"
      " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
      " -keyout ca.key -out ca.crt"
      " && openssl req -newkey rsa:2048 -nodes -sha256 -subj /CN=127.0.0.1 -keyout server.key -out server.csr"
      " && openssl x509 -req -sha256 -days 2 -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial"
      " -extfile server.ext -out server.crt";
  cmd = "( " + cmd + " ) >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return lib::Fail(lib::errors::New("openssl: making the test CA failed"));
  return t;
}

}  // namespace tests::support
