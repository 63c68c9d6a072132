#include "lib/httpclient/httpclient.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <filesystem>
#include <thread>

#include "lib/context/context.h"
#include "lib/io/io.h"
#include "lib/throttled/throttled.h"
#include "lib/vaultwatch/vaultwatch.h"
#include "tests/support/clock_driver.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/eventually.h"

namespace {

using lib::context::Context;
using lib::httpclient::Client;
using lib::httpclient::Request;
using tests::support::Fault;
using tests::support::HttpReply;
using tests::support::HttpRequest;
using tests::support::HttpServer;

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  return s;
}

struct HttpClientTest : ::testing::Test {
  void SetUp() override {
    srv.Route("echo", [](const HttpRequest& r) {
      HttpReply rep{200, r.Body, {}};
      rep.Headers.emplace_back("X-Length", r.Header("Content-Length"));
      rep.Headers.emplace_back("X-Method", r.Method);
      return rep;
    });
    srv.Route("big", [this](const HttpRequest&) { return HttpReply{200, big, {}}; });
    srv.Route("status", [](const HttpRequest& r) { return HttpReply{std::atoi(r.Header("X-Want").c_str()), "why", {}}; });
    ASSERT_FALSE(srv.Start());
  }
  std::string Get(Client& c, const std::string& path, int* status = nullptr) {
    Request req;
    req.URL = srv.URL() + path;
    auto r = c.Do(Context::Background(), req);
    EXPECT_TRUE(r) << r.error().Text();
    if (!r) return {};
    if (status) *status = (*r)->Status();
    auto all = lib::io::ReadAllString(**r);
    EXPECT_TRUE(all);
    (*r)->Close().Ignore();
    return all ? *all : std::string();
  }
  std::string big = Pattern(3 << 20);
  HttpServer srv;
};

TEST_F(HttpClientTest, PostsASeekableBodyAndStreamsTheReply) {
  Client c;
  std::string data = Pattern(3 << 20);
  lib::io::BytesReader body(data);
  Request req;
  req.Method = "POST";
  req.URL = srv.URL() + "echo";
  req.Header = {{"X-Empty", ""}, {"User-Agent", "agent/1"}};
  req.Body = &body;
  req.ContentLength = static_cast<int64_t>(data.size());
  auto r = c.Do(Context::Background(), req);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ((*r)->Status(), 200);
  EXPECT_EQ((*r)->Get("x-length"), std::to_string(data.size()));
  EXPECT_EQ((*r)->Get("X-Method"), "POST");
  // Small reads: the transfer is paused while the caller lags behind.
  std::string got;
  std::vector<uint8_t> buf(1000);
  while (true) {
    auto n = (*r)->Read(buf);
    if (!n) {
      EXPECT_EQ(n.error(), lib::io::Eof());
      break;
    }
    got.append(reinterpret_cast<char*>(buf.data()), *n);
  }
  EXPECT_TRUE(got == data);
  (*r)->Close().Ignore();
  auto log = srv.Requests("echo");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].BodySize, static_cast<int64_t>(data.size()));
  EXPECT_EQ(log[0].Header("User-Agent"), "agent/1");
  EXPECT_EQ(log[0].Header("Expect"), "") << "no 100-continue wait unless asked for";
  EXPECT_EQ(log[0].Header("Content-Type"), "");
  bool sawEmpty = false;
  for (const auto& [k, v] : log[0].Headers) sawEmpty |= k == "X-Empty" && v.empty();
  EXPECT_TRUE(sawEmpty) << "a header with an empty value is still sent";
}

TEST_F(HttpClientTest, AnyStatusIsAReply) {
  Client c;
  for (int want : {200, 204, 403, 404, 503}) {
    Request req;
    req.URL = srv.URL() + "status";
    req.Header = {{"X-Want", std::to_string(want)}};
    auto r = c.Do(Context::Background(), req);
    ASSERT_TRUE(r) << r.error().Text();
    EXPECT_EQ((*r)->Status(), want);
    lib::httpclient::Discard(Context::Background(), **r);
  }
}

TEST_F(HttpClientTest, ConnectionsAreReusedAcrossRequestsAndTasks) {
  Client c;
  for (int i = 0; i < 10; i++) EXPECT_EQ(Get(c, "echo").size(), 0u);
  EXPECT_EQ(c.ConnectionsOpened(), 1);
  EXPECT_EQ(srv.ConnectionsAccepted(), 1);

  std::vector<std::thread> ts;
  for (int t = 0; t < 4; t++) {
    ts.emplace_back([&] {
      for (int i = 0; i < 10; i++) EXPECT_EQ(Get(c, "big").size(), big.size());
    });
  }
  for (auto& t : ts) t.join();
  EXPECT_LE(c.ConnectionsOpened(), 4);
  EXPECT_EQ(c.ConnectionsOpened(), srv.ConnectionsAccepted());
}

TEST_F(HttpClientTest, AReplyClosedUnreadDoesNotSpoilTheNextRequest) {
  Client c;
  Request req;
  req.URL = srv.URL() + "big";
  auto r = c.Do(Context::Background(), req);
  ASSERT_TRUE(r);
  std::vector<uint8_t> buf(100);
  ASSERT_TRUE((*r)->Read(buf));
  (*r)->Close().Ignore();
  EXPECT_EQ(Get(c, "big").size(), big.size());
}

TEST_F(HttpClientTest, HeadersWithLineBreaksAreRefusedBeforeSending) {
  Client c;
  for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"X-Quarn-Path", "a\r\nX-Evil: 1"}, {"X-Quarn-Path", "a\nb"}, {"X-Bad\r\nName", "v"}}) {
    Request req;
    req.URL = srv.URL() + "echo";
    req.Header = {{name, value}};
    auto r = c.Do(Context::Background(), req);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Text().find("X-Evil"), std::string::npos) << "the value is not shown";
  }
  EXPECT_TRUE(srv.Requests().empty());
  EXPECT_EQ(srv.ConnectionsAccepted(), 0);
}

TEST_F(HttpClientTest, CancellationEndsAWaitForTheReplyAndAReadOfTheBody) {
  Client c;
  Fault slow;
  slow.Delay = std::chrono::milliseconds(3000);
  srv.AddFault("echo", slow);
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  // The cancel comes once the server has the connection and holds its reply back; a
  // request that ignored it would end well when the reply comes.
  std::thread t([cancel = cancel, this] {
    tests::support::Eventually([&] { return srv.ConnectionsAccepted() > 0; });
    cancel();
  });
  Request req;
  req.URL = srv.URL() + "echo";
  auto r = c.Do(ctx, req);
  t.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), lib::context::Canceled());

  auto [ctx2, cancel2] = lib::context::WithCancel(Context::Background());
  req.URL = srv.URL() + "big";
  auto r2 = c.Do(ctx2, req);
  ASSERT_TRUE(r2);
  std::vector<uint8_t> buf(1000);
  ASSERT_TRUE((*r2)->Read(buf));
  cancel2();
  auto n = (*r2)->Read(std::span(buf));
  while (n) n = (*r2)->Read(buf);  // what was already buffered may still come
  EXPECT_EQ(n.error(), lib::context::Canceled());
}

TEST_F(HttpClientTest, NoServerIsAnError) {
  Client c;
  int port = srv.Port();
  srv.Stop();
  Request req;
  req.URL = "http://127.0.0.1:" + std::to_string(port) + "/echo";
  auto r = c.Do(Context::Background(), req);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().Text().find("HTTP request failed"), std::string::npos) << r.error().Text();
}

// The body sent and the reply read both draw from the request's throttle domain: at
// 1 MiB/s (a full bucket of 1 MiB to begin with) 2 MiB up and 2 MiB down take 3 s.
TEST_F(HttpClientTest, BodyAndReplyDrawFromTheThrottleDomain) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto domain = std::make_shared<lib::throttled::Domain>(clock);
  domain->SetLimit(1 << 20);
  Client c;
  std::string data = Pattern(2 << 20);
  const auto t0 = clock->Now();
  std::string got;
  tests::support::DriveUntilDone(*clock, {[&] {
    lib::io::BytesReader body(data);
    Request req;
    req.Method = "POST";
    req.URL = srv.URL() + "echo";
    req.Body = &body;
    req.ContentLength = static_cast<int64_t>(data.size());
    req.Throttle = domain;
    auto r = c.Do(Context::Background(), req);
    ASSERT_TRUE(r) << r.error().Text();
    auto all = lib::io::ReadAllString(**r);
    ASSERT_TRUE(all);
    got = *all;
  }});
  EXPECT_TRUE(got == data);
  const auto spent = clock->Now() - t0;
  EXPECT_GE(spent, std::chrono::milliseconds(2900));
  EXPECT_LE(spent, std::chrono::milliseconds(3100));
}

TEST(HttpClientTLS, TheServerCertificateIsVerifiedAgainstSSL_CERT_FILE) {
  tests::support::TempDir dir;
  auto cert = tests::support::MakeSelfSignedCert(dir.Path());
  ASSERT_TRUE(cert) << cert.error().Text();
  HttpServer srv(HttpServer::Options::TLS(cert->Cert, cert->Key));
  srv.Route("hello", [](const HttpRequest&) { return HttpReply{200, "hi", {}}; });
  ASSERT_FALSE(srv.Start());
  ASSERT_EQ(srv.URL().substr(0, 8), "https://");

  const char* old = std::getenv("SSL_CERT_FILE");
  std::string saved = old ? old : "";
  ::unsetenv("SSL_CERT_FILE");
  Request req;
  req.URL = srv.URL() + "hello";
  {
    Client c;
    auto r = c.Do(Context::Background(), req);
    EXPECT_FALSE(r) << "a self-signed certificate is not trusted by the system store";
  }
  ::setenv("SSL_CERT_FILE", cert->Cert.c_str(), 1);
  {
    Client c;
    auto r = c.Do(Context::Background(), req);
    ASSERT_TRUE(r) << r.error().Text();
    auto all = lib::io::ReadAllString(**r);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, "hi");
    (*r)->Close().Ignore();
    // A second request reuses the TLS connection.
    auto r2 = c.Do(Context::Background(), req);
    ASSERT_TRUE(r2);
    lib::httpclient::Discard(Context::Background(), **r2);
    EXPECT_EQ(c.ConnectionsOpened(), 1);
  }
  if (old) ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
  else ::unsetenv("SSL_CERT_FILE");
}

}  // namespace

namespace stall {

// A raw loopback server for each connection it accepts: reads the request, sends
// what script gives, then keeps the connection open until the test ends.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::function<void(int fd)> script) : script_(std::move(script)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      std::string req;
      while (req.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<size_t>(n));
      }
      script_(c);
      // Holds the connection open, sending nothing, until the test is done.
      std::unique_lock l(mu_);
      cv_.wait(l, [this] { return done_; });
      ::close(c);
    });
  }
  ~ScriptedServer() {
    {
      std::lock_guard l(mu_);
      done_ = true;
    }
    cv_.notify_all();
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

 private:
  std::function<void(int)> script_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
};

void Send(int fd, const std::string& s) { ::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

lib::httpclient::Settings StallAfter(std::chrono::milliseconds d) {
  auto s = lib::httpclient::DefaultSettings();
  s.StallTimeout = d;
  return s;
}

// A server that keeps the connection open and stops sending ends the request with
// the stall error, before the reply's headers or in the middle of its body.
TEST(HttpClientStall, AServerThatStopsSendingEndsTheRequest) {
  struct Case {
    const char* name;
    std::function<void(int)> script;
    bool headers;
  } cases[] = {
      {"no reply at all", [](int) {}, false},
      {"headers, then part of the body", [](int fd) { Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer srv(c.script);
    Client client(StallAfter(std::chrono::milliseconds(300)));
    Request req;
    req.URL = srv.URL();
    auto r = client.Do(Context::Background(), req);
    lib::Error err;
    if (c.headers) {
      ASSERT_TRUE(r) << r.error().Text();
      auto all = lib::io::ReadAllString(**r);
      ASSERT_FALSE(all);
      err = all.error();
    } else {
      ASSERT_FALSE(r);
      err = r.error();
    }
    EXPECT_TRUE(lib::errors::Is(err, lib::httpclient::ErrStalled())) << err.Text();
    EXPECT_EQ(err.Text(), "HTTP request stalled: no byte moved for 300 ms");
  }
}

// A transfer that moves a byte now and then is slow, not stalled: it is never cut. The
// pauses are the point here; each is a twentieth of the stall limit, so that a loaded
// machine does not stretch one past it, and together they last longer than it.
TEST(HttpClientStall, ASlowTransferThatMovesIsNeverCut) {
  ScriptedServer srv([](int fd) {
    Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 30\r\n\r\n");
    for (int i = 0; i < 30; i++) {
      // not a wait: the slow server's pace
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      Send(fd, "x");
    }
  });
  Client client(StallAfter(std::chrono::milliseconds(3000)));
  Request req;
  req.URL = srv.URL();
  auto r = client.Do(Context::Background(), req);
  ASSERT_TRUE(r) << r.error().Text();
  auto all = lib::io::ReadAllString(**r);
  ASSERT_TRUE(all) << all.error().Text();
  EXPECT_EQ(*all, std::string(30, 'x'));
}

// A reply body that keeps coming at a byte now and then, below a kilobyte a second for
// half a minute, is abandoned as a stall, and its bytes are no sign that the server
// answers. The time is a fake clock that the server moves on by a second and a half
// with each byte it sends.
TEST(HttpClientStall, AReplyBelowTheLowSpeedFloorIsAbandonedAndIsNoAnswer) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  ScriptedServer srv([clock](int fd) {
    Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    for (int i = 0; i < 200; i++) {
      // not a wait: spaces the bytes out; the fake clock says how slow they come
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      clock->Advance(std::chrono::milliseconds(1500));
      Send(fd, "x");
    }
  });
  auto settings = StallAfter(std::chrono::milliseconds(3000));
  settings.LowSpeedFloor = 1024;
  Client client(settings);
  Request req;
  req.URL = srv.URL();
  const auto ctx = lib::context::WithClock(Context::Background(), clock);
  auto r = client.Do(ctx, req);
  ASSERT_TRUE(r) << r.error().Text();
  const int64_t before = lib::vaultwatch::MovedCount();
  auto all = lib::io::ReadAllString(**r);
  ASSERT_FALSE(all);
  EXPECT_TRUE(lib::errors::Is(all.error(), lib::httpclient::ErrStalled())) << all.error().Text();
  EXPECT_EQ(all.error().Text(), "HTTP request stalled: the reply came at less than 1024 bytes a second for 30 seconds");
  EXPECT_EQ(lib::vaultwatch::MovedCount(), before);
}

// A reply whose headers come at a byte now and then past the deadline after its
// request is abandoned as a stall at the deadline (its connection closed with it); one
// whose headers are whole before it is taken, however slowly they came. The time is a
// fake clock that the server moves on with each byte it sends, until the client hangs
// up; past a bound of its own it cancels the request, so that a client that would wait
// on for ever fails here instead of holding the test.
TEST(HttpClientStall, AReplyWhoseHeadersAreNotInByTheDeadlineIsAbandoned) {
  const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n";
  ASSERT_EQ(reply.size(), 38u);
  struct Case {
    const char* name;
    std::chrono::milliseconds every;
    bool taken;
  } cases[] = {
      {"38 bytes, one every 1.8 s: 68.4 s", std::chrono::milliseconds(1800), false},
      {"38 bytes, one every 1.5 s: 57 s", std::chrono::milliseconds(1500), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clock = std::make_shared<lib::clock::FakeClock>();
    const auto start = clock->Now();
    auto [base, cancel] = lib::context::WithCancel(Context::Background());
    const auto ctx = lib::context::WithClock(base, clock);
    std::atomic<int64_t> hungUpAfterMs{-1};
    ScriptedServer srv([&, clock, cancel](int fd) {
      for (size_t at = 0; at < reply.size() + 3; at++) {
        // not a wait: spaces the bytes out; the fake clock says how slow they come
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        char b;
        if (::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
          hungUpAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock->Now() - start).count();
          return;
        }
        clock->Advance(c.every);
        Send(fd, at < reply.size() ? reply.substr(at, 1) : "x");
      }
      if (!c.taken) cancel();
    });
    auto settings = StallAfter(std::chrono::milliseconds(0));
    settings.ReplyHeadersTimeout = std::chrono::seconds(60);
    Client client(settings);
    Request req;
    req.URL = srv.URL();
    auto r = client.Do(ctx, req);
    if (c.taken) {
      ASSERT_TRUE(r) << r.error().Text();
      auto all = lib::io::ReadAllString(**r);
      ASSERT_TRUE(all) << all.error().Text();
      EXPECT_EQ(*all, "xxx");
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_TRUE(lib::errors::Is(r.error(), lib::httpclient::ErrStalled())) << r.error().Text();
    EXPECT_EQ(r.error().Text(), "HTTP request stalled: no reply within 60 seconds");
    // Hung up at the deadline: by the byte after the one that came past it.
    ASSERT_TRUE(tests::support::Eventually([&] { return hungUpAfterMs.load() >= 0; }));
    EXPECT_GE(hungUpAfterMs.load(), 60000);
    EXPECT_LE(hungUpAfterMs.load(), 60000 + 2 * c.every.count());
  }

  // No byte at all: abandoned at the deadline (here on the real clock, short).
  ScriptedServer silent([](int) {});
  auto settings = StallAfter(std::chrono::milliseconds(0));
  settings.ReplyHeadersTimeout = std::chrono::milliseconds(300);
  Client client(settings);
  Request req;
  req.URL = silent.URL();
  const auto began = std::chrono::steady_clock::now();
  // A bound of the test's own, far past the deadline, in place of a wait for ever.
  auto [bounded, stop] = lib::context::WithTimeout(Context::Background(), tests::support::kWaitLimit);
  auto r = client.Do(bounded, req);
  stop();
  ASSERT_FALSE(r);
  EXPECT_TRUE(lib::errors::Is(r.error(), lib::httpclient::ErrStalled())) << r.error().Text();
  EXPECT_EQ(r.error().Text(), "HTTP request stalled: no reply within 300 ms");
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(300));
}

// What counts as an answer for the watch over the vault: the server's reply, never the
// bytes the kernel took. A server that reads nothing (stopped: its kernel still
// completes the connection and queues what comes) has not answered, however much was
// sent before the request stalled: on loopback the send buffer alone grows to megabytes.
TEST(HttpClientStall, OnlyTheServersAnswerShowsItIsThere) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 4), 0);  // never accepted
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);

  Client client(StallAfter(std::chrono::milliseconds(500)));
  const std::string data = Pattern(16 << 20);
  lib::io::BytesReader body(data);
  Request put;
  put.Method = "PUT";
  put.URL = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x";
  put.Body = &body;
  put.ContentLength = static_cast<int64_t>(data.size());
  const int64_t before = lib::vaultwatch::MovedCount();
  auto r = client.Do(Context::Background(), put);
  ASSERT_FALSE(r);
  EXPECT_TRUE(lib::errors::Is(r.error(), lib::httpclient::ErrStalled())) << r.error().Text();
  EXPECT_EQ(lib::vaultwatch::MovedCount(), before);
  ::close(fd);

  // A server that answers, with a status alone or with a body.
  for (const bool withBody : {false, true}) {
    ScriptedServer srv([withBody](int c) {
      Send(c, withBody ? "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc" : "HTTP/1.1 204 No Content\r\n\r\n");
    });
    Request get;
    get.URL = srv.URL();
    const int64_t was = lib::vaultwatch::MovedCount();
    auto g = client.Do(Context::Background(), get);
    ASSERT_TRUE(g) << g.error().Text();
    EXPECT_GT(lib::vaultwatch::MovedCount(), was);
    (*g)->Close().Ignore();
  }
}

}  // namespace stall
