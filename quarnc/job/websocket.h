// The websocket to the backup server, over which the server sends the dispatcher its
// commands. ConnectWebsocket opens it and logs in; what is said afterwards belongs to
// the dispatcher.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"

namespace quarnc::job {

using lib::Error;
using lib::Result;
using lib::context::Context;

// An open websocket. One reader and one writer at a time; after a failed or cancelled
// operation the connection is unusable and every later operation fails.
class WebsocketConn {
 public:
  virtual ~WebsocketConn() = default;
  // Sends one text message.
  virtual Error WriteText(const Context& ctx, std::string_view text) = 0;
  // The payload of the next message (text or binary). A cancelled context, or its
  // deadline passing, ends the wait with the context's error.
  virtual Result<std::string> ReadMessage(const Context& ctx) = 0;
  // Says goodbye (a close frame) and closes; also done by the destructor, without the
  // goodbye.
  virtual void Close() = 0;
};

// The websocket address: "ws" and the server address without its first four
// characters, then path ("http://h/" gives "ws://h/PATH", "https://h/" "wss://h/PATH").
std::string WebsocketURL(std::string_view serverURL, std::string_view path);

// Opens the websocket at path under the session's server address (validated: http or
// https, ending in "/"), with the server address as its Origin and no subprotocol;
// wss is verified as the API client verifies the server (system store, or the bundle
// that SSL_CERT_FILE names, and the folder SSL_CERT_DIR names), ws warns that the
// account password travels unencrypted. Then logs in
// with the message Username "\nPassword\n" Password and takes the reply: exactly
// "200 OK" hands over the connection, any other text is the error (its text is the
// reply) and the connection is closed. No time-out of its own applies; cancelling ctx
// ends the connect, the handshake or the login at once.
Result<std::unique_ptr<WebsocketConn>> ConnectWebsocket(const Context& ctx,
                                                        const quarnc::config::Session& session,
                                                        std::string_view path);

}  // namespace quarnc::job
