// An HTTP proxy for tests between a client and a real server on loopback: every
// request goes on to the server as it came, and every answer comes back through a rule
// of the test, which may change its body (cut it short, alter a byte, leave entries out
// of a listing) while the status stays; the length the client is told is the body's as
// the rule left it, so the answer is well formed and only its bytes are wrong. A
// stand-in of the test may answer a request itself, which then never reaches the
// server: a store that answers success for an upload it drops.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/http_server.h"

namespace tests::support {

class AnswerProxy {
 public:
  // The request, the server's status and headers, and the body to change. A rule may
  // change the status too: a store that did the work and answers that it failed.
  using Rule = std::function<void(const HttpRequest& req, int& status, const HttpHeaders& headers, std::string& body)>;

  // Whether an answer holds a whole object: no range, or a range of all its bytes.
  static bool Whole(int status, const HttpHeaders& headers);
  // Leaves out of an S3 listing's answer every entry whose key hidden picks: a store
  // that lists an object only a while after it was written.
  static void LeaveOut(std::string& body, const std::function<bool(const std::string& key)>& hidden);

  // Forwards to the server at hostPort ("127.0.0.1:PORT") over plain HTTP.
  explicit AnswerProxy(std::string hostPort);
  lib::Error Start() { return srv_.Start(); }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(srv_.Port()); }
  void SetRule(Rule r);
  // Answers the request in the server's place when it returns a reply; the request
  // goes on to the server when it returns none.
  using StandIn = std::function<std::optional<HttpReply>(const HttpRequest& req)>;
  void SetStandIn(StandIn s);
  // The answers the test picks (by the request and the server's status) go back one
  // byte each span, a store that trickles; every other answer as it came.
  using Pick = std::function<bool(const HttpRequest& req, int status)>;
  void SetTrickle(Pick which, std::chrono::milliseconds every);

 private:
  HttpReply Forward(const HttpRequest& req);
  std::string target_;
  std::mutex mu_;
  Rule rule_;
  StandIn standIn_;
  Pick trickled_;
  std::chrono::milliseconds trickleEvery_{0};
  HttpServer srv_;
};

}  // namespace tests::support
