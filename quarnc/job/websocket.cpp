/*
 * Opens an authenticated websocket to the backup server and gives callers blocking reads and
 * writes over Boost.Beast's asynchronous stream. The server's URL becomes a websocket address,
 * which is split into its parts; a plain or a TLS stream is then resolved, dialled and upgraded,
 * and a login message must be answered before the connection is handed out. Callers' threads wait
 * on steps that run on the connection's own I/O thread. The first failure is remembered in shared
 * state, and later operations return it without touching the stream.
 */
#include "quarnc/job/websocket.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdlib>
#include <optional>

#include "lib/sync/thread_safety.h"
#include "quarnc/job/api.h"

namespace quarnc::job {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace ssl = net::ssl;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
namespace errors = lib::errors;

struct Address {
  bool tls = false;
  std::string host;      // without brackets
  std::string hostPort;  // as written, for the Host header
  std::string port;
  std::string target;    // from the first "/"
};

Result<Address> ParseAddress(const std::string& url) {
  Address a;
  std::string_view rest = url;
  // Ignores the case of the address, not of s, which must be given in lower case.
  auto schemeIs = [&](std::string_view s) {
    if (rest.size() < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
      char c = rest[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c != s[i]) return false;
    }
    return true;
  };
  if (schemeIs("wss://")) {
    a.tls = true;
    rest.remove_prefix(6);
  } else if (schemeIs("ws://")) {
    rest.remove_prefix(5);
  } else {
    return lib::Fail(errors::Errorf("malformed websocket address %q", url));
  }
  size_t slash = rest.find('/');
  std::string_view hp = rest.substr(0, slash);
  a.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // Drops a user name and password written before the host, so that they don't reach the Host
  // header: "u:p@h:81" leaves "h:81".
  if (size_t at = hp.rfind('@'); at != std::string_view::npos) hp.remove_prefix(at + 1);
  a.hostPort = std::string(hp);
  std::string_view port;
  // An IPv6 literal has colons of its own, so the brackets mark where the host ends: "[::1]:8443"
  // gives host "::1" and port "8443".
  if (hp.starts_with('[')) {
    size_t close = hp.find(']');
    if (close == std::string_view::npos) return lib::Fail(errors::Errorf("malformed websocket address %q", url));
    a.host = std::string(hp.substr(1, close - 1));
    if (hp.substr(close + 1).starts_with(':')) port = hp.substr(close + 2);
  } else {
    size_t colon = hp.rfind(':');
    a.host = std::string(hp.substr(0, colon));
    if (colon != std::string_view::npos) port = hp.substr(colon + 1);
  }
  if (a.host.empty()) return lib::Fail(errors::Errorf("malformed websocket address %q", url));
  // Also covers a colon with nothing after it, which leaves port empty as well.
  a.port = port.empty() ? (a.tls ? "443" : "80") : std::string(port);
  return a;
}

// The connection's I/O runs on a task of its own. Each operation hands one step to
// it and waits for the step to complete, so one reader and one writer may wait at the
// same time. Cancelling the waiting caller's context closes the socket, which ends
// every step in progress: the connection is then broken, as after any failure.
class Base : public WebsocketConn {
 protected:
  // The work guard must exist before the thread starts: without it run() would return at once for
  // lack of work, and later steps would never be executed.
  explicit Base(std::unique_ptr<ssl::context> tls)
      : tls_(std::move(tls)), work_(net::make_work_guard(ioc_)), thread_([this] { ioc_.run(); }) {}

  // Ends the I/O task; called by the derived destructor, while the stream still exists.
  void Shutdown() {
    // Abort makes pending steps complete with an error, and dropping the guard lets run() return
    // once their handlers are done; otherwise join would wait for ever. Base's own destructor
    // would be too late, because Abort calls the derived CloseSocket, which uses the stream.
    if (!thread_.joinable()) return;
    net::post(ioc_, [this] { Abort(); });
    work_.reset();
    thread_.join();
  }

  // Runs start on the I/O thread with a completion handler and blocks until that handler is
  // called. A context that has already ended breaks the connection too, though nothing was
  // started.
  template <class Start>
  Error Step(const Context& ctx, std::string_view what, Start&& start) {
    if (Error e = Broken()) return e;
    if (Error e = ctx.Err()) return Broke(e);
    struct Outcome {
      lib::sync::Mutex mu;
      std::condition_variable cv;
      bool done GUARDED_BY(mu) = false;
      beast::error_code ec GUARDED_BY(mu);
    };
    // Shared, not on the stack: the woken caller may return while the handler is still releasing
    // the mutex.
    auto out = std::make_shared<Outcome>();
    // The caller waits for the outcome, so what start refers to stays alive.
    net::post(ioc_, [&start, out] {
      // The extra arguments are ignored so that one handler fits connects, reads and writes, whose
      // completions carry different values after the error code.
      start([out](beast::error_code ec, auto&&...) {
        lib::sync::MutexLock g(out->mu);
        out->ec = ec;
        out->done = true;
        out->cv.notify_all();
      });
    });
    // Posted, since the stream and resolver must not be used from two threads at once, and posted
    // after the step, so that the abort finds it already begun.
    auto cancel = ctx.OnCancel([this] { net::post(ioc_, [this] { Abort(); }); });
    beast::error_code ec;
    {
      lib::sync::MutexLock l(out->mu);
      while (!out->done) l.Wait(out->cv);
      ec = out->ec;
    }
    cancel.Reset();
    if (!ec) return nullptr;
    // After a cancellation the stream reports only an aborted operation; the context's error tells
    // the caller the actual cause.
    if (Error e = ctx.Err()) return Broke(e);
    return Broke(errors::Errorf("%s: %s", what, ec.message()));
  }

  Error Broken() {
    lib::sync::MutexLock g(mu_);
    return broken_;
  }
  // Keeps the first error for later callers but returns the one passed in, so each caller sees its
  // own failure.
  Error Broke(Error e) {
    lib::sync::MutexLock g(mu_);
    if (!broken_) broken_ = e;
    return e;
  }
  // On the I/O task: ends every step in progress.
  void Abort() {
    // Closing the socket does not end a name lookup, which belongs to the resolver.
    resolver_.cancel();
    CloseSocket();
  }
  virtual void CloseSocket() = 0;

  net::io_context ioc_;
  tcp::resolver resolver_{ioc_};
  std::unique_ptr<ssl::context> tls_;  // outlives the stream that uses it
  net::executor_work_guard<net::io_context::executor_type> work_;
  std::thread thread_;
  lib::sync::Mutex mu_;
  Error broken_ GUARDED_BY(mu_);
  // One read and one write of the stream at a time (the stream allows one of each).
  lib::sync::Mutex readMu_, writeMu_;
};

template <class WS>
class Conn final : public Base {
 public:
  template <class... A>
  explicit Conn(std::unique_ptr<ssl::context> tls, A&&... a) : Base(std::move(tls)), ws_(ioc_, std::forward<A>(a)...) {}
  ~Conn() override { Shutdown(); }

  Error Open(const Context& ctx, const Address& addr, const std::string& origin) {
    tcp::resolver::results_type endpoints;
    // Capturing endpoints by reference works because Step returns only after the handler has
    // filled it.
    if (Error e = Step(ctx, "resolve " + addr.host, [&](auto h) {
          resolver_.async_resolve(addr.host, addr.port,
                                 [&endpoints, h](beast::error_code ec, tcp::resolver::results_type r) mutable {
                                   endpoints = std::move(r);
                                   h(ec);
                                 });
        })) {
      return e;
    }
    if (Error e = Step(ctx, "dial " + addr.hostPort,
                       [&](auto h) { beast::get_lowest_layer(ws_).async_connect(endpoints, std::move(h)); })) {
      return e;
    }
    // A plain stream has no TLS layer, so this block must not even be compiled for it.
    if constexpr (!std::is_same_v<typename WS::next_layer_type, beast::tcp_stream>) {
      SSL* s = ws_.next_layer().native_handle();
      X509_VERIFY_PARAM* param = SSL_get0_param(s);
      // A certificate name such as "*.domain" still matches, "w*.domain" does not.
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      // The expected identity must be set before the handshake. An IP address is compared with the
      // certificate's address entries and gets no server name extension, which allows host names
      // only.
      beast::error_code ipErr;
      net::ip::make_address(addr.host, ipErr);
      if (!ipErr) {
        X509_VERIFY_PARAM_set1_ip_asc(param, addr.host.c_str());
      } else {
        X509_VERIFY_PARAM_set1_host(param, addr.host.c_str(), 0);
        SSL_set_tlsext_host_name(s, addr.host.c_str());
      }
      if (Error e = Step(ctx, "tls handshake", [&](auto h) {
            ws_.next_layer().async_handshake(ssl::stream_base::client, std::move(h));
          })) {
        return e;
      }
    }
    // The stream keeps the decorator after Open returns, so origin is captured by value.
    ws_.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& req) { req.set(beast::http::field::origin, origin); }));
    return Step(ctx, "websocket handshake",
                [&](auto h) { ws_.async_handshake(addr.hostPort, addr.target, std::move(h)); });
  }

  Error WriteText(const Context& ctx, std::string_view text) override {
    lib::sync::MutexLock g(writeMu_);
    return Step(ctx, "write", [&](auto h) {
      ws_.text(true);
      ws_.async_write(net::buffer(text.data(), text.size()), std::move(h));
    });
  }

  // Returns one whole message, its fragments joined. Its lock is separate from the writers', so a
  // waiting reader doesn't block WriteText.
  Result<std::string> ReadMessage(const Context& ctx) override {
    lib::sync::MutexLock g(readMu_);
    beast::flat_buffer buf;
    if (Error e = Step(ctx, "read", [&](auto h) { ws_.async_read(buf, std::move(h)); })) return lib::Fail(e);
    return beast::buffers_to_string(buf.data());
  }

  void Close() override {
    if (!Broken()) {
      // A peer that never answers the goodbye does not hold the caller.
      auto [ctx, cancel] = lib::context::WithTimeout(Context::Background(), std::chrono::seconds(5));
      lib::sync::MutexLock g(writeMu_);
      Step(ctx, "close", [&](auto h) { ws_.async_close(websocket::close_code::normal, std::move(h)); }).Ignore();
    }
    // Has no effect on the stored error if one is already there, as when the goodbye failed. The
    // abort that follows also ends a read still waiting in another thread.
    Broke(errors::New("use of closed websocket")).Ignore();
    net::post(ioc_, [this] { Abort(); });
  }

 private:
  void CloseSocket() override {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

  WS ws_;
};

}  // namespace

std::string WebsocketURL(std::string_view serverURL, std::string_view path) {
  std::string url = "ws";
  if (serverURL.size() > 4) url += serverURL.substr(4);
  url += path;
  return url;
}

Result<std::unique_ptr<WebsocketConn>> ConnectWebsocket(const Context& ctx,
                                                        const quarnc::config::Session& session,
                                                        std::string_view path) {
  auto addr = ParseAddress(WebsocketURL(session.ServerURL, path));
  if (!addr) return lib::Fail(addr.error());
  WarnIfPlainWebsocket(session.ServerURL);

  std::unique_ptr<WebsocketConn> conn;
  Error err;
  if (addr->tls) {
    auto tls = std::make_unique<ssl::context>(ssl::context::tls_client);
    beast::error_code ec;
    // The same trust as the API client: the bundle SSL_CERT_FILE names and the hashed
    // folder SSL_CERT_DIR names, else the system's store.
    const char* file = std::getenv("SSL_CERT_FILE");
    const char* dir = std::getenv("SSL_CERT_DIR");
    // Each call runs only while ec is clear, so a later success cannot hide an earlier failure. A
    // variable set to the empty string counts as unset.
    if (file && *file) tls->load_verify_file(file, ec);
    if (!ec && dir && *dir) tls->add_verify_path(dir, ec);
    if (!ec && !(file && *file) && !(dir && *dir)) tls->set_default_verify_paths(ec);
    if (ec) return lib::Fail(errors::Errorf("tls set-up: %s", ec.message()));
    tls->set_verify_mode(ssl::verify_peer);
    // Taken before tls is moved from; the context itself stays where it is on the heap, so the
    // reference remains valid.
    ssl::context& ref = *tls;
    using WS = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
    auto c = std::make_unique<Conn<WS>>(std::move(tls), ref);
    err = c->Open(ctx, *addr, session.ServerURL);
    conn = std::move(c);
  } else {
    using WS = websocket::stream<beast::tcp_stream>;
    auto c = std::make_unique<Conn<WS>>(nullptr);
    err = c->Open(ctx, *addr, session.ServerURL);
    conn = std::move(c);
  }
  if (err) return lib::Fail(err);

  // The login is one text message of three lines: user name, the word "Password", password.
  if (Error e = conn->WriteText(ctx, session.Username + "\nPassword\n" + session.Password)) return lib::Fail(e);
  auto reply = conn->ReadMessage(ctx);
  if (!reply) return lib::Fail(reply.error());
  // Any reply but exactly "200 OK" is a refusal, and its text becomes the caller's error.
  if (*reply != "200 OK") {
    conn->Close();
    return lib::Fail(errors::New(*reply));
  }
  return conn;
}

}  // namespace quarnc::job
