#include "tests/support/answer_proxy.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "lib/httpclient/httpclient.h"
#include "lib/io/io.h"

namespace tests::support {

namespace {

// Headers of the connection itself, which each side sets for its own.
bool HopByHop(std::string_view name) {
  for (const char* h : {"Host", "Connection", "Content-Length", "Transfer-Encoding", "Keep-Alive", "Expect"}) {
    if (name.size() == std::strlen(h) && strncasecmp(name.data(), h, name.size()) == 0) return true;
  }
  return false;
}

}  // namespace

AnswerProxy::AnswerProxy(std::string hostPort) : target_(std::move(hostPort)) {
  srv_.Fallback([this](const HttpRequest& r) { return Forward(r); });
}

// Any status but 200 is judged by its range alone: "bytes 0-9/10" is whole as 9 + 1 = 10, "bytes
// 0-4/10" is not, and a total of * fails the scan and counts as not whole.
bool AnswerProxy::Whole(int status, const HttpHeaders& headers) {
  if (status == 200) return true;
  // "bytes FIRST-LAST/TOTAL"
  const std::string range = HeaderValue(headers, "Content-Range");
  long long first = -1, last = -1, total = -1;
  if (std::sscanf(range.c_str(), "bytes %lld-%lld/%lld", &first, &last, &total) != 3) return false;
  return first == 0 && last + 1 == total;
}

void AnswerProxy::LeaveOut(std::string& body, const std::function<bool(const std::string& key)>& hidden) {
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t open = body.find("<Contents>", at);
    if (open == std::string::npos) break;
    const size_t close = body.find("</Contents>", open);
    if (close == std::string::npos) break;
    const size_t end = close + std::strlen("</Contents>");
    const size_t k = body.find("<Key>", open);
    const size_t kEnd = body.find("</Key>", open);
    // Both key tags must lie inside this entry, or an entry without a key would borrow the next
    // one's.
    const bool leftOut = k < close && kEnd < close && hidden(body.substr(k + 5, kEnd - k - 5));
    // A dropped entry is copied up to its start, a kept one through its end, so text between
    // entries survives either way.
    out += body.substr(at, (leftOut ? open : end) - at);
    at = end;
  }
  body = out + body.substr(at);
}

void AnswerProxy::SetRule(Rule r) {
  std::lock_guard l(mu_);
  rule_ = std::move(r);
}

void AnswerProxy::SetTrickle(Pick which, std::chrono::milliseconds every) {
  std::lock_guard l(mu_);
  trickled_ = std::move(which);
  trickleEvery_ = every;
}

void AnswerProxy::SetStandIn(StandIn s) {
  std::lock_guard l(mu_);
  standIn_ = std::move(s);
}

HttpReply AnswerProxy::Forward(const HttpRequest& req) {
  StandIn standIn;
  {
    std::lock_guard l(mu_);
    standIn = standIn_;
  }
  if (standIn) {
    if (std::optional<HttpReply> own = standIn(req)) return *std::move(own);
  }
  static lib::httpclient::Client client;
  const auto ctx = lib::context::Context::Background();
  lib::httpclient::Request out;
  out.Method = req.Method;
  out.URL = "http://" + target_ + req.Target;
  for (const auto& [k, v] : req.Headers) {
    if (!HopByHop(k)) out.Header.emplace_back(k, v);
  }
  lib::io::BytesReader body(req.Body);
  if (!req.Body.empty() || req.Method == "PUT" || req.Method == "POST") {
    out.Body = &body;
    out.ContentLength = static_cast<int64_t>(req.Body.size());
  }
  auto got = client.Do(ctx, out);
  if (!got) return HttpReply{502, got.error().Text(), {}};
  HttpReply reply;
  reply.Status = (*got)->Status();
  for (const auto& [k, v] : (*got)->Header()) {
    // A HEAD answer has no body to measure, so there the server's own Content-Length passes.
    if (!HopByHop(k) || (req.Method == "HEAD" && strcasecmp(k.c_str(), "Content-Length") == 0)) {
      reply.Headers.emplace_back(k, v);
    }
  }
  auto all = lib::io::ReadAllString(**got);
  (*got)->Close().Ignore();
  if (!all) return HttpReply{502, all.error().Text(), {}};
  reply.Body = std::move(*all);
  Rule rule;
  Pick trickled;
  {
    // Read only after the server answered, so a rule set while a request is under way still
    // applies to it.
    std::lock_guard l(mu_);
    rule = rule_;
    trickled = trickled_;
    reply.TrickleEvery = trickleEvery_;
  }
  if (rule && req.Method != "HEAD") rule(req, reply.Status, reply.Headers, reply.Body);
  // The pick sees the status as the rule left it.
  if (!trickled || req.Method == "HEAD" || !trickled(req, reply.Status)) reply.TrickleEvery = {};
  return reply;
}

}  // namespace tests::support
