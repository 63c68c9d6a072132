// The backup server's dispatcher websocket ("api/v1/dispatcher/stream") for tests.
// Every session is recorded: the upgrade request's headers (Origin among them), the
// login message, and each message the client sent afterwards. The login is answered
// with "200 OK" or a scripted text; after an accepted login the session runs the
// scripted steps, then says goodbye with a close frame.
//
// While a session runs its script, a test can push messages to it and close it (Push,
// Drop). Over HTTP, for tests that run the server as a program (form-encoded POSTs):
//   __test/ws-send         Message, Count (default 1) -> pushed that many times to the
//                                       newest live session (409: none)
//   __test/ws-drop                   -> that session is closed (409: none)
//   __test/ws-sessions               -> JSON array of {"Login","Origin","Received":[...],
//                                       "Ended"}, every session in order
//   __test/ws-login-reply  Reply     -> the login reply of later sessions
// A push is written from the caller's task while the session's task reads, which a
// plain TCP connection allows; pushes are meant for the plain HTTP listener.
//
// The websocket side is written here from the protocol's own rules (handshake key,
// frames, masking), independent of the client's library. It serves either on a server
// of its own (Start) or mounted on another test server (MountOn), such as the test
// backup server.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
    std::chrono::milliseconds keepAliveEvery{0};  // of Hold
    static Step SendText(std::string t) { return {Send, std::move(t)}; }
    // Waits for the client's next message (recorded in the session).
    static Step ReceiveOne() { return {Receive, {}}; }
    // Keeps the connection open, unanswered, until the client or the server closes it;
    // with an interval, says "KA" at that interval meanwhile, as a live server does (a
    // client whose clock runs fast would otherwise give a silent session up as dead).
    static Step HoldOpen(std::chrono::milliseconds keepAliveEvery = std::chrono::milliseconds(0)) {
      return {Hold, {}, keepAliveEvery};
    }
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
    std::chrono::steady_clock::time_point Began, EndedAt;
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
  // Later logins get no reply at all: the session waits until the client closes.
  void SetLoginUnanswered(bool on);
  // The steps after an accepted login.
  void SetScript(std::vector<Step> steps);

  std::vector<Session> Sessions() const;
  // Sessions() as the JSON of "__test/ws-sessions".
  std::string SessionsJSON() const;
  // Sends one text message to the newest session that is running its script; false
  // when there is none.
  bool Push(std::string_view text);
  // Closes that session (a close frame; the session ends when the client answers).
  bool Drop();
  // Waits until session index (counted from 0) has received n messages after its
  // login, or until n sessions have begun; false on time-out.
  bool WaitReceived(size_t index, size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool WaitBegun(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until session index has received, at position from or later, a message for
  // which match holds; that message, or nothing on time-out. Count from before the push
  // that asks for it, so that an answer quicker than the wait is not missed.
  std::optional<std::string> WaitReceivedMatching(size_t index, size_t from,
                                                  const std::function<bool(const std::string&)>& match,
                                                  std::chrono::milliseconds timeout) const;
  // Waits until n sessions have sent their login (a session counts as begun at its
  // upgrade, before its login arrives); false on time-out.
  bool WaitLoggedIn(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until n sessions have ended; false on time-out.
  bool WaitEnded(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // Serves one upgraded connection (the upgrade handler).
  int Serve(const HttpRequest& req, RawConn& conn);

 private:
  struct Live;
  std::shared_ptr<Live> NewestLive() const;
  std::unique_ptr<HttpServer> own_;
  std::vector<std::shared_ptr<Live>> live_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::string loginReply_ = "200 OK";
  bool loginUnanswered_ = false;
  std::vector<Step> script_;
  std::vector<Session> sessions_;
};

}  // namespace tests::support
