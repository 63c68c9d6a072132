// HTTP/1.1 over local sockets: the delegate serves its API this way and the client
// actions reach it so. URLs name a fixed placeholder host that is never resolved: the
// client opens the socket of the name it is given for every request.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "lib/clock/clock.h"
#include "lib/errors/errors.h"
#include "lib/localsocket/localsocket.h"

namespace quarnc::delegate {

inline constexpr const char* kPlaceholderHost = "quarn-delegate";

// Connections that one account may hold open at once to each socket of the delegate
// that every account reaches (its API, the fence, a relay): room for every GUI and
// action of a busy desktop, far from the descriptors the service has.
inline constexpr int kConnectionsPerAccount = 64;

struct HttpRequest {
  std::string Method;
  std::string Path;
  std::string Body;
  std::string ContentType;
  std::string AcceptEncoding = "";
  // The connection's descriptor, for a handler that must notice the caller going away
  // while it works; -1 when there is none.
  int PeerFd = -1;
};
struct HttpReply {
  int Status = 200;
  std::string Body;
  std::string ContentType = "text/plain; charset=utf-8";
  std::string ContentEncoding = "";  // empty: none
};
using HttpHandler = std::function<HttpReply(const HttpRequest&, const lib::localsocket::PeerCred&)>;

// A request's body may hold this much; a longer one is answered 413.
inline constexpr size_t kBodyLimit = 1 << 20;
// Its request line and header fields may hold this much; longer ones are answered 431.
inline constexpr size_t kHeaderLimit = 16 << 10;

struct ServeOptions {
  // From the moment the server waits for a request until it has arrived whole: past
  // it the connection is closed, so that idle or dribbling clients hold no task for
  // long. Only the handler's own work is not bounded.
  std::chrono::milliseconds requestLimit{10000};
  // The clock of that limit; null is the real one at its own pace (a client's bytes
  // come no faster in a test that speeds up the service's waits).
  std::shared_ptr<lib::clock::Clock> clock;
};

// Serves requests of one connection until the peer ends it, a request is bad or does
// not arrive in time.
void ServeHttpConn(lib::localsocket::Conn& c, const HttpHandler& h, const ServeOptions& opts = {});
// Accepts until the listener fails, each connection on a task of its own; the error.
lib::Error ServeHttp(lib::localsocket::Listener& l, const HttpHandler& h, const ServeOptions& opts = {});

// POSTs body to path on the socket name. Transport failures come back as errors
// naming "http://" + the placeholder host + the path.
lib::Result<HttpReply> PostLocal(const std::string& socketName, const std::string& path, const std::string& body,
                                 const std::string& contentType = "application/json");
// The same under ctx: its end closes the connection, which fails the call.
lib::Result<HttpReply> PostLocal(const lib::context::Context& ctx, const std::string& socketName,
                                 const std::string& path, const std::string& body, const std::string& contentType);

}  // namespace quarnc::delegate
