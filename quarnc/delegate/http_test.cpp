#include "quarnc/delegate/http.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

#include "lib/clock/clock.h"
#include "lib/sync/scope_guard.h"
#include "tests/support/pipe_dir.h"

namespace quarnc::delegate {
namespace {

using namespace std::chrono_literals;

HttpReply Echo(const HttpRequest& r, const lib::localsocket::PeerCred&) { return HttpReply{200, r.Path + " " + r.Body}; }

std::string ReadAll(lib::localsocket::Conn& c) {
  std::string out;
  char buf[4096];
  for (;;) {
    auto n = c.Read(buf);
    if (!n || *n == 0) return out;
    out.append(buf, *n);
  }
}

// One connection served on a task of its own, its client end in the test's hands.
class OneConnection : public ::testing::Test {
 protected:
  void Serve() {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    server_ = std::make_unique<lib::localsocket::Conn>(sv[0]);
    client_ = std::make_unique<lib::localsocket::Conn>(sv[1]);
    task_ = std::thread([this] {
      ServeHttpConn(*server_, Echo, ServeOptions{.requestLimit = 10s, .clock = clock_});
      server_->Close();
    });
  }
  void TearDown() override {
    if (client_) client_->Close();
    if (task_.joinable()) task_.join();
  }
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  std::unique_ptr<lib::localsocket::Conn> server_, client_;
  std::thread task_;
};

// A request has 10 s to arrive whole: a client that sends half of one and stops holds
// the connection (and its task) no longer.
TEST_F(OneConnection, ARequestThatDoesNotArriveWholeInTimeEndsTheConnection) {
  Serve();
  ASSERT_FALSE(client_->Write("POST /state HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nab"));
  clock_->WaitForTimers(1);
  clock_->Advance(9s);
  EXPECT_EQ(clock_->PendingTimers(), 1u);
  clock_->Advance(1s);
  EXPECT_EQ(ReadAll(*client_), "");
  task_.join();
}

TEST_F(OneConnection, ARequestInTimeIsAnsweredAndTheNextOneHasItsOwnTime) {
  Serve();
  ASSERT_FALSE(client_->Write("POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi"));
  // The answer may come in more than one read.
  std::string answer;
  char buf[4096];
  while (!answer.ends_with("/a hi")) {
    auto n = client_->Read(buf);
    ASSERT_TRUE(n);
    ASSERT_GT(*n, 0u) << answer;
    answer.append(buf, *n);
  }
  EXPECT_TRUE(answer.ends_with("\r\n\r\n/a hi")) << answer;
  // Waiting for the next request on a kept connection counts from the answer on.
  clock_->WaitForTimers(1);
  clock_->Advance(10s);
  EXPECT_EQ(ReadAll(*client_), "");
}

// Too long a body or header is told so (it was left unanswered), and what the client
// still sends of it does not turn the answer into a reset.
class Limits : public tests::support::PipeDirTest {};

TEST_F(Limits, TooLongABodyGets413AndTooLongAHeader431) {
  auto l = lib::localsocket::NewServer("quarn.test.http");
  ASSERT_TRUE(l) << l.error().Text();
  std::thread serve([&] {
    ServeHttp(**l, [](const HttpRequest& r, const lib::localsocket::PeerCred&) {
      return HttpReply{200, std::to_string(r.Body.size())};
    }).Ignore();
  });
  auto stop = lib::sync::ScopeGuard([&] {
    (*l)->Close();
    serve.join();
  });

  auto ok = PostLocal("quarn.test.http", "/x", std::string(kBodyLimit, 'a'));
  ASSERT_TRUE(ok) << ok.error().Text();
  EXPECT_EQ(ok->Status, 200);
  EXPECT_EQ(ok->Body, std::to_string(kBodyLimit));
  auto big = PostLocal("quarn.test.http", "/x", std::string(kBodyLimit + 1, 'a'));
  ASSERT_TRUE(big) << big.error().Text();
  EXPECT_EQ(big->Status, 413);
  EXPECT_EQ(big->Body, "Payload Too Large");

  auto c = lib::localsocket::NewClient("quarn.test.http");
  ASSERT_TRUE(c) << c.error().Text();
  ASSERT_FALSE((*c)->Write("POST /x HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(kHeaderLimit, 'h') + "\r\n\r\n"));
  ::shutdown((*c)->Fd(), SHUT_WR);
  const std::string reply = ReadAll(**c);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 431 ")) << reply.substr(0, 200);
  EXPECT_TRUE(reply.ends_with("Request Header Fields Too Large")) << reply.substr(0, 200);
}

}  // namespace
}  // namespace quarnc::delegate
