// The backup server's dispatcher websocket ("api/v1/dispatcher/stream") for tests.
// Every session is recorded: the upgrade request's headers (Origin among them), the
// login message, and each message the client sent afterwards. The login is answered
// with "200 OK" or a scripted text; after an accepted login the session runs the
// scripted steps, then says goodbye with a close frame.
//
// The websocket side is written here from the protocol's own rules (handshake key,
// frames, masking), independent of the client's library. It serves either on a server
// of its own (Start) or mounted on another test server (MountOn), such as the test
// backup server.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/http_server.h"

namespace tests::support {

class DispatcherStream {
 public:
  static constexpr const char* kEndpoint = "api/v1/dispatcher/stream";

  struct Step {
    enum Kind { Send, Receive, Hold } kind = Send;
    std::string text;  // of Send
    static Step SendText(std::string t) { return {Send, std::move(t)}; }
    // Waits for the client's next message (recorded in the session).
    static Step ReceiveOne() { return {Receive, {}}; }
    // Keeps the connection open, unanswered, until the client or the server closes it.
    static Step HoldOpen() { return {Hold, {}}; }
  };

  struct Session {
    HttpHeaders Headers;  // of the upgrade request
    std::string Target;
    std::string Origin;
    std::string Login;
    bool LoginSeen = false;
    std::vector<std::string> Received;  // after the login
    bool Unmasked = false;              // a client frame came without a mask
    bool ClientClosed = false;          // the client sent a close frame
    bool Ended = false;
    std::string Header(std::string_view name) const { return HeaderValue(Headers, name); }
  };

  DispatcherStream() = default;
  ~DispatcherStream();
  DispatcherStream(const DispatcherStream&) = delete;
  DispatcherStream& operator=(const DispatcherStream&) = delete;

  // Serves on a server of its own (HTTPS with the options' certificate).
  lib::Error Start(HttpServer::Options o = {});
  // The address of the own server ("http://127.0.0.1:PORT/").
  std::string URL() const;
  // Serves the endpoint on server, which must outlive the sessions.
  void MountOn(HttpServer& server);

  // The login reply; "200 OK" unless set.
  void SetLoginReply(std::string text);
  // The steps after an accepted login.
  void SetScript(std::vector<Step> steps);

  std::vector<Session> Sessions() const;
  // Waits until n sessions have ended; false on time-out.
  bool WaitEnded(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // Serves one upgraded connection (the upgrade handler).
  int Serve(const HttpRequest& req, RawConn& conn);

 private:
  std::unique_ptr<HttpServer> own_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::string loginReply_ = "200 OK";
  std::vector<Step> script_;
  std::vector<Session> sessions_;
};

}  // namespace tests::support
