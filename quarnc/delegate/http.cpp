/*
 * Runs both ends of HTTP over a local socket by fitting the connection to Beast's blocking stream
 * interface. The server gives each accepted connection a thread, which reads a request, calls the
 * handler and writes the reply, in turn, until the connection ends. The client opens a connection,
 * sends one POST and reads one reply. A blocked read is ended from outside, by closing the
 * connection: a timer does so on the server, the context's cancellation on the client.
 */
#include "quarnc/delegate/http.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <sys/socket.h>

#include <thread>

namespace quarnc::delegate {

namespace {

namespace http = boost::beast::http;

// A blocking stream over a local-socket connection, as Beast's synchronous reads and
// writes take one.
class ConnStream {
 public:
  // Keeps only a reference, so the connection must outlive the stream.
  explicit ConnStream(lib::localsocket::Conn& c) : c_(c) {}
  // Fills at most the first non-empty buffer and may return fewer bytes than it holds; Beast calls
  // again for the rest.
  template <class Buffers>
  size_t read_some(const Buffers& b, boost::system::error_code& ec) {
    ec = {};
    for (auto it = boost::asio::buffer_sequence_begin(b); it != boost::asio::buffer_sequence_end(b); ++it) {
      boost::asio::mutable_buffer m = *it;
      // An empty buffer is skipped because a read of zero bytes would be taken for the end of the
      // stream below.
      if (m.size() == 0) continue;
      auto n = c_.Read(std::span<char>(static_cast<char*>(m.data()), m.size()));
      if (!n) {
        ec = boost::asio::error::connection_reset;
        return 0;
      }
      if (*n == 0) ec = boost::asio::error::eof;
      return *n;
    }
    return 0;
  }
  // Beast's stream requirements ask for the throwing forms too, though the calls here pass an
  // error code.
  template <class Buffers>
  size_t read_some(const Buffers& b) {
    boost::system::error_code ec;
    size_t n = read_some(b, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }
  // Sends every buffer before it returns. On failure the count covers only the buffers finished
  // before it: with buffers of 100 and 50 bytes, a failure in the second returns 100 and
  // broken_pipe.
  template <class Buffers>
  size_t write_some(const Buffers& b, boost::system::error_code& ec) {
    ec = {};
    size_t total = 0;
    for (auto it = boost::asio::buffer_sequence_begin(b); it != boost::asio::buffer_sequence_end(b); ++it) {
      boost::asio::const_buffer m = *it;
      if (m.size() == 0) continue;
      if (c_.Write(std::string_view(static_cast<const char*>(m.data()), m.size()))) {
        ec = boost::asio::error::broken_pipe;
        return total;
      }
      total += m.size();
    }
    return total;
  }
  template <class Buffers>
  size_t write_some(const Buffers& b) {
    boost::system::error_code ec;
    size_t n = write_some(b, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

 private:
  lib::localsocket::Conn& c_;
};

// The real clock is made once, on first use, and shared by all connections without a clock of
// their own.
std::shared_ptr<lib::clock::Clock> ClockOf(const ServeOptions& o) {
  static const auto real = std::make_shared<lib::clock::RealClock>();
  return o.clock ? o.clock : real;
}

// Answers a request that is refused before it was read whole, and ends the connection.
// What the client still sends of it is taken and dropped until it stops (within the
// request's time and a bound), so that it reads this reply rather than a reset.
void Refuse(lib::localsocket::Conn& c, ConnStream& s, http::status status, const ServeOptions& opts) {
  // 11 is Beast's number for HTTP/1.1. The request was not read whole, so its own version is not
  // used.
  http::response<http::string_body> res{status, 11};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.body() = std::string(http::obsolete_reason(status));
  res.keep_alive(false);
  res.prepare_payload();
  boost::system::error_code ec;
  http::write(s, res, ec);
  if (ec) return;
  ::shutdown(c.Fd(), SHUT_WR);
  // Only the sending half was shut down, so the client sees the reply end while its remaining
  // bytes can still be read. The timer ends a read that would otherwise wait on a silent client.
  auto timer = ClockOf(opts)->AfterFunc(opts.requestLimit, [&c] { c.Close(); });
  char junk[16384];
  // Stops after 64 * 1 MiB, that is 67108864 bytes, give or take the last read.
  for (size_t dropped = 0; dropped < 64 * kBodyLimit;) {
    auto n = c.Read(junk);
    if (!n || *n == 0) break;
    dropped += *n;
  }
  timer->Stop();
}

}  // namespace

void ServeHttpConn(lib::localsocket::Conn& c, const HttpHandler& h, const ServeOptions& opts) {
  ConnStream s(c);
  // Lives across requests, since a read may take in the start of the next one, which must be kept
  // for the following pass.
  boost::beast::flat_buffer buf;
  const auto clock = ClockOf(opts);
  for (;;) {
    // A Beast parser handles one message, so each pass needs a new one.
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    parser.header_limit(static_cast<std::uint32_t>(kHeaderLimit));
    boost::system::error_code ec;
    {
      auto timer = clock->AfterFunc(opts.requestLimit, [&c] { c.Close(); });
      http::read(s, buf, parser, ec);
      // Stopped in time or not, a closed connection serves nothing more.
      if (!timer->Stop()) return;
    }
    // The unread rest of the body would be taken for the next request, so the connection cannot go
    // on after this.
    if (ec == http::error::body_limit) return Refuse(c, s, http::status::payload_too_large, opts);
    if (ec == http::error::header_limit) {
      return Refuse(c, s, http::status::request_header_fields_too_large, opts);
    }
    // This is also the ordinary way out, when the client closes after its last reply.
    if (ec) return;
    auto& req = parser.get();
    HttpRequest in{std::string(req.method_string()), std::string(req.target()), req.body(),
                   std::string(req[http::field::content_type]), std::string(req[http::field::accept_encoding]),
                   c.Fd()};
    // The query part never selects a route.
    if (auto q = in.Path.find('?'); q != std::string::npos) in.Path.resize(q);
    // Runs on the connection's own thread, so the next request is not read until the handler
    // returns.
    HttpReply out = h(in, c.Peer());
    http::response<http::string_body> res{static_cast<http::status>(out.Status), req.version()};
    res.set(http::field::content_type, out.ContentType);
    if (!out.ContentEncoding.empty()) res.set(http::field::content_encoding, out.ContentEncoding);
    res.body() = std::move(out.Body);
    res.keep_alive(req.keep_alive());
    // Sets Content-Length from the body, so it must follow the body's assignment.
    res.prepare_payload();
    http::write(s, res, ec);
    if (ec || !req.keep_alive()) return;
  }
}

lib::Error ServeHttp(lib::localsocket::Listener& l, const HttpHandler& h, const ServeOptions& opts) {
  for (;;) {
    auto c = l.Accept();
    if (!c) return c.error();
    // The thread owns the connection and holds copies of h and opts, as it is detached and may
    // outlive this call. When the listener fails, connections already accepted are served on.
    std::thread([conn = std::move(*c), h, opts]() mutable {
      ServeHttpConn(*conn, h, opts);
      conn->Close();
    }).detach();
  }
}

lib::Result<HttpReply> PostLocal(const std::string& socketName, const std::string& path, const std::string& body,
                                 const std::string& contentType) {
  return PostLocal(lib::context::Context::Background(), socketName, path, body, contentType);
}

// A reply of any status is a success here, so the caller must check Status itself.
lib::Result<HttpReply> PostLocal(const lib::context::Context& ctx, const std::string& socketName,
                                 const std::string& path, const std::string& body, const std::string& contentType) {
  // Used only in error texts; the request line carries the path alone.
  const std::string url = std::string("http://") + kPlaceholderHost + path;
  auto c = lib::localsocket::NewClient(ctx, socketName);
  if (!c) return lib::Fail(lib::errors::New("Post \"" + url + "\": " + c.error().Text()));
  lib::localsocket::Conn* conn = c->get();
  // Declared after c and so destroyed before it, while conn still points to a live connection.
  auto closeOnCancel = ctx.OnCancel([conn] { conn->Close(); });
  ConnStream s(**c);
  http::request<http::string_body> req{http::verb::post, path, 11};
  req.set(http::field::host, kPlaceholderHost);
  req.set(http::field::content_type, contentType);
  // Tells the server to end the connection after this reply, as each call opens its own.
  req.keep_alive(false);
  req.body() = body;
  req.prepare_payload();
  boost::system::error_code ec;
  http::write(s, req, ec);
  if (ec) return lib::Fail(lib::errors::New("Post \"" + url + "\": " + ec.message()));
  boost::beast::flat_buffer buf;
  http::response_parser<http::string_body> parser;
  // A reply body above the limit fails the read and comes back as an error, not cut short.
  parser.body_limit(kBodyLimit);
  http::read(s, buf, parser, ec);
  // Cancelling closes the connection, which the read reports as a mere transport error; the
  // context's own reason is given instead.
  if (ec && ctx.Err()) return lib::Fail(lib::errors::New("Post \"" + url + "\": " + ctx.Err().Text()));
  if (ec) return lib::Fail(lib::errors::New("Post \"" + url + "\": " + ec.message()));
  auto& res = parser.get();
  HttpReply out;
  out.Status = static_cast<int>(res.result_int());
  out.Body = res.body();
  out.ContentType = std::string(res[http::field::content_type]);
  return out;
}

}  // namespace quarnc::delegate
