// The one HTTP(S) client of the process, over libcurl, for every backend that speaks
// HTTP and for the server API.
//
// A request's body is a seekable stream that the client reads (through a throttle
// domain, when one is given) while it sends; the reply is a stream the caller reads,
// so that large objects never sit in memory whole. Transfers run on the caller's task:
// each request borrows a transfer slot from the client (a curl handle with its own
// connection cache), and the slot goes back to the client when the reply is closed,
// so a connection is reused by the next request of any task. TLS sessions and name
// look-ups are shared by all slots. Cancelling the request's context aborts the
// transfer at once.
//
// TLS is verified against the system's store; SSL_CERT_FILE, when set, names the CA
// bundle instead. Proxies come from the standard variables (http_proxy, https_proxy,
// no_proxy); loopback addresses never go through a proxy.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace lib::throttled {
class Domain;
}

namespace lib::httpclient {

using lib::Error;
using lib::Result;
using lib::context::Context;

// How a client connects. Each field maps to one libcurl setting.
struct Settings {
  // Use http_proxy, https_proxy and no_proxy from the environment.
  bool ProxyFromEnvironment = true;
  // TCP connect (and, as libcurl has no separate bound for it, the TLS handshake).
  std::chrono::milliseconds ConnectTimeout{30000};
  std::chrono::milliseconds TLSHandshakeTimeout{10000};
  // TCP keep-alive probes on idle connections.
  std::chrono::seconds KeepAlive{30};
  // IPv6 and IPv4 tried side by side when a name has both (RFC 6555).
  std::chrono::milliseconds HappyEyeballsDelay{300};
  // Idle transfer slots (each holding its open connections) kept by the client.
  size_t MaxIdleConns = 100;
  size_t MaxIdleConnsPerHost = 100;
  // An idle connection older than this is closed instead of reused.
  std::chrono::seconds IdleConnTimeout{90};
  // With a request header "Expect: 100-continue": how long to wait for the interim
  // reply before the body is sent anyway. Without that header none is sent.
  std::chrono::milliseconds ExpectContinueTimeout{1000};
  // The whole request, from connecting to the last byte of the reply read; 0: none.
  std::chrono::milliseconds RequestTimeout{0};
  // A request whose transfer moved no byte in either direction for this long, while
  // the caller waited on it, ends with ErrStalled; 0: never. A slow transfer that
  // still moves is not cut by this limit, however long it takes.
  std::chrono::milliseconds StallTimeout{120000};
  // Bytes a second below which a reply's body, read by a caller that keeps up with it,
  // is abandoned (with its connection) as a stall once LowSpeedWindow has passed; 0:
  // never. With a floor, only body bytes at a pace above it tell the watch over the
  // vault that the store answers. Stores have one; the server's streams do not.
  int64_t LowSpeedFloor = 0;
  std::chrono::seconds LowSpeedWindow{30};
  // From the request sent (its body's last byte handed over) to the reply's headers
  // complete: a reply whose first byte does not come by then, or whose headers trickle
  // past it, ends the request with ErrStalled and its connection is closed, so that
  // the request is sent again on a fresh one; 0: no such deadline. Stores have one; the
  // server's calls, which may think for long before they answer, do not.
  std::chrono::milliseconds ReplyHeadersTimeout{0};
};

// The settings of the process-wide default client and of Transport(): one set, since
// both stand for the same standard transport.
Settings DefaultSettings();

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string Method = "GET";
  std::string URL;
  // Sent in this order; a header whose name or value holds CR or LF fails the request
  // before anything is sent.
  Headers Header;
  // Borrowed for the call and until the reply is closed; read from its current
  // position. Null: no body.
  lib::io::ReadSeeker* Body = nullptr;
  // The body's length (the Content-Length); ignored without a body.
  int64_t ContentLength = 0;
  // Request and reply bodies draw from this domain; null: unlimited.
  std::shared_ptr<lib::throttled::Domain> Throttle;
};

// A reply whose headers have arrived. Reading it runs the transfer on; Close ends it
// (an unread rest closes the connection instead of returning it for reuse).
class Response : public lib::io::ReadCloser {
 public:
  virtual int Status() const = 0;
  // The value of the first header of that name (any letter case); empty when absent.
  virtual std::string Get(std::string_view name) const = 0;
  virtual const Headers& Header() const = 0;
};

class Client {
 public:
  explicit Client(Settings s = DefaultSettings());
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Sends the request and returns once the reply's headers are in. A failure to get a
  // reply (refused, reset, name not found, TLS not verified) is an error; any status
  // is a reply. A cancelled context gives the context's error.
  Result<std::unique_ptr<Response>> Do(const Context& ctx, const Request& req);

  // TCP connections this client has opened so far.
  int64_t ConnectionsOpened() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// The process-wide default client, shared by every caller that has no client of its
// own.
Client& Default();
// A new client with the standard transport settings.
std::unique_ptr<Client> Transport();

// Reads a reply to its end and closes it, so that its connection can be reused; when
// the context is already cancelled it only closes. The bytes read are returned.
int64_t Discard(const Context& ctx, lib::io::ReadCloser& body);

// The cause of a request ended by Settings::StallTimeout ("HTTP request stalled"); the
// error's text also says for how long nothing moved.
const Error& ErrStalled();

// Whether the text may stand in a header: no CR, LF or NUL.
bool ValidHeaderText(std::string_view s);

}  // namespace lib::httpclient
