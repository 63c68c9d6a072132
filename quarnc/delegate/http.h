// HTTP/1.1 over local sockets: the delegate serves its API this way and the client
// actions reach it so. URLs name a fixed placeholder host that is never resolved: the
// client opens the socket of the name it is given for every request.
#pragma once

#include <functional>
#include <string>

#include "lib/errors/errors.h"
#include "lib/localsocket/localsocket.h"

namespace quarnc::delegate {

inline constexpr const char* kPlaceholderHost = "quarn-delegate";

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

// Serves requests of one connection until the peer ends it or a request is bad.
void ServeHttpConn(lib::localsocket::Conn& c, const HttpHandler& h);
// Accepts until the listener fails, each connection on a task of its own; the error.
lib::Error ServeHttp(lib::localsocket::Listener& l, const HttpHandler& h);

// POSTs body to path on the socket name. Transport failures come back as errors
// naming "http://" + the placeholder host + the path.
lib::Result<HttpReply> PostLocal(const std::string& socketName, const std::string& path, const std::string& body,
                                 const std::string& contentType = "application/json");
// The same under ctx: its end closes the connection, which fails the call.
lib::Result<HttpReply> PostLocal(const lib::context::Context& ctx, const std::string& socketName,
                                 const std::string& path, const std::string& body, const std::string& contentType);

}  // namespace quarnc::delegate
