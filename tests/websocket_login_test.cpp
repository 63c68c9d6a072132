// The dispatcher's websocket login against the test server's stream endpoint, over ws
// and verified wss.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "lib/httpclient/httpclient.h"
#include "quarnc/job/websocket.h"
#include "tests/support/dispatcher_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_state.h"

namespace {

using namespace std::chrono_literals;
using quarnc::config::CommandLineArguments;
using quarnc::job::ConnectWebsocket;
using tests::support::DispatcherStream;
using Step = DispatcherStream::Step;

constexpr const char* kPath = "api/v1/dispatcher/stream";

CommandLineArguments Account(const std::string& url, std::string password = "pw123456") {
  CommandLineArguments a;
  a.ServerURL = url;
  a.Username = "tester01";
  a.Password = std::move(password);
  return a;
}

TEST(WebsocketAddress, KeepsHostAndSwapsTheScheme) {
  EXPECT_EQ(quarnc::job::WebsocketURL("http://127.0.0.1:8080/", kPath), "ws://127.0.0.1:8080/api/v1/dispatcher/stream");
  EXPECT_EQ(quarnc::job::WebsocketURL("https://backup.example/sub/", kPath),
            "wss://backup.example/sub/api/v1/dispatcher/stream");
}

TEST(WebsocketLogin, LogsInWithOriginAndThreeLinesThenTalks) {
  DispatcherStream ds;
  ds.SetScript({Step::SendText("hello from server"), Step::ReceiveOne()});
  ASSERT_FALSE(ds.Start());
  lib::context::Context ctx;
  auto conn = ConnectWebsocket(ctx, Account(ds.URL()), kPath);
  ASSERT_TRUE(conn) << conn.error().Text();
  auto m = (*conn)->ReadMessage(ctx);
  ASSERT_TRUE(m) << m.error().Text();
  EXPECT_EQ(*m, "hello from server");
  EXPECT_FALSE((*conn)->WriteText(ctx, "client says hi"));
  (*conn)->Close();
  ASSERT_TRUE(ds.WaitEnded(1));

  auto s = ds.Sessions().at(0);
  EXPECT_EQ(s.Target, "/api/v1/dispatcher/stream");
  EXPECT_EQ(s.Origin, ds.URL());
  EXPECT_EQ(s.Header("Sec-WebSocket-Version"), "13");
  EXPECT_EQ(s.Header("Sec-WebSocket-Protocol"), "");
  EXPECT_EQ(s.Login, "tester01\nPassword\npw123456");
  EXPECT_EQ(s.Received, std::vector<std::string>{"client says hi"});
  EXPECT_FALSE(s.Unmasked);
}

// The dispatcher waits for the server's next command while it sends.
TEST(WebsocketLogin, OneReaderAndOneWriterAtTheSameTime) {
  DispatcherStream ds;
  ds.SetScript({Step::ReceiveOne(), Step::SendText("answer")});
  ASSERT_FALSE(ds.Start());
  lib::context::Context ctx;
  auto conn = ConnectWebsocket(ctx, Account(ds.URL()), kPath);
  ASSERT_TRUE(conn) << conn.error().Text();
  lib::Result<std::string> got = lib::Fail(lib::errors::New("not read"));
  tests::support::BlockingThread waiting;
  std::thread reader([&] {
    waiting.Entering();
    got = (*conn)->ReadMessage(ctx);
  });
  EXPECT_TRUE(waiting.WaitBlocked()) << "the reader is waiting first";
  EXPECT_FALSE((*conn)->WriteText(ctx, "question"));
  reader.join();
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(*got, "answer");
  (*conn)->Close();
  ASSERT_TRUE(ds.WaitEnded(1));
  EXPECT_EQ(ds.Sessions().at(0).Received, std::vector<std::string>{"question"});
  EXPECT_TRUE(ds.Sessions().at(0).ClientClosed);
}

// Mounted on a server that serves other endpoints too, as the test backup server does.
TEST(WebsocketLogin, TheStreamMountsOnAnotherServer) {
  tests::support::HttpServer srv;
  srv.Route("api/v1/other", [](const tests::support::HttpRequest&) {
    tests::support::HttpReply r;
    r.Body = "fine";
    return r;
  });
  DispatcherStream ds;
  ds.MountOn(srv);
  ASSERT_FALSE(srv.Start());
  lib::context::Context ctx;
  auto conn = ConnectWebsocket(ctx, Account(srv.URL()), kPath);
  ASSERT_TRUE(conn) << conn.error().Text();
  (*conn)->Close();
  ASSERT_TRUE(ds.WaitEnded(1));
  EXPECT_EQ(ds.Sessions().at(0).Origin, srv.URL());
  // The server logs the request once the stream hands the connection back.
  ASSERT_TRUE(tests::support::Eventually([&] { return !srv.Requests(kPath).empty(); }));
  auto log = srv.Requests(kPath);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Status, 101);
  // The other endpoints are served as before; a request without the websocket upgrade
  // is refused at the stream.
  for (auto [endpoint, status] : {std::pair{"api/v1/other", 200}, std::pair{kPath, 400}}) {
    lib::httpclient::Request req;
    req.URL = srv.URL() + endpoint;
    auto resp = lib::httpclient::Default().Do(ctx, req);
    ASSERT_TRUE(resp) << resp.error().Text();
    EXPECT_EQ((*resp)->Status(), status) << endpoint;
    (*resp)->Close().Ignore();
  }
  srv.Stop();
}

TEST(WebsocketLogin, EmptyPasswordStillSendsThreeLines) {
  DispatcherStream ds;
  ASSERT_FALSE(ds.Start());
  lib::context::Context ctx;
  auto conn = ConnectWebsocket(ctx, Account(ds.URL(), ""), kPath);
  ASSERT_TRUE(conn) << conn.error().Text();
  (*conn)->Close();
  ASSERT_TRUE(ds.WaitEnded(1));
  EXPECT_EQ(ds.Sessions().at(0).Login, "tester01\nPassword\n");
}

TEST(WebsocketLogin, AnyReplyButExactly200OKIsTheError) {
  for (const char* reply : {"200 OK ", "200 ok", "403 Forbidden", ""}) {
    SCOPED_TRACE(reply);
    DispatcherStream ds;
    ds.SetLoginReply(reply);
    ASSERT_FALSE(ds.Start());
    lib::context::Context ctx;
    auto conn = ConnectWebsocket(ctx, Account(ds.URL()), kPath);
    ASSERT_FALSE(conn);
    EXPECT_EQ(conn.error().Text(), reply);
    // The connection is not kept: the server sees it closed.
    ASSERT_TRUE(ds.WaitEnded(1));
  }
}

TEST(WebsocketLogin, PlainHTTPWarnsThatThePasswordTravelsUnencrypted) {
  DispatcherStream ds;
  ASSERT_FALSE(ds.Start());
  const std::string url = ds.URL();
  // The warning is given once per process: a fresh one (a new run of this test) shows it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        lib::context::Context ctx;
        auto conn = ConnectWebsocket(ctx, Account(url), kPath);
        std::exit(conn ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^WARNING: The server address uses http://: the account password and the server's commands travel "
      "unencrypted over ws://\n$");
}

class WebsocketTLS : public ::testing::Test {
 protected:
  void SetUp() override {
    auto cert = tests::support::MakeSelfSignedCert(dir_.Path());
    ASSERT_TRUE(cert);
    cert_ = *cert;
    const char* old = std::getenv("SSL_CERT_FILE");
    if (old) old_ = old;
  }
  void TearDown() override {
    if (old_) {
      setenv("SSL_CERT_FILE", old_->c_str(), 1);
    } else {
      unsetenv("SSL_CERT_FILE");
    }
    unsetenv("SSL_CERT_DIR");
  }
  tests::support::TempDir dir_;
  tests::support::CertFiles cert_;
  std::optional<std::string> old_;
};

TEST_F(WebsocketTLS, WssIsVerifiedAgainstTheConfiguredBundle) {
  DispatcherStream ds;
  ASSERT_FALSE(ds.Start(tests::support::HttpServer::Options::TLS(cert_.Cert, cert_.Key)));
  ASSERT_TRUE(ds.URL().starts_with("https://"));
  lib::context::Context ctx;

  setenv("SSL_CERT_FILE", cert_.Cert.c_str(), 1);
  auto conn = ConnectWebsocket(ctx, Account(ds.URL()), kPath);
  ASSERT_TRUE(conn) << conn.error().Text();
  (*conn)->Close();
  ASSERT_TRUE(ds.WaitEnded(1));
  EXPECT_EQ(ds.Sessions().at(0).Origin, ds.URL());
  EXPECT_EQ(ds.Sessions().at(0).Login, "tester01\nPassword\npw123456");

  // A certificate that no trusted authority vouches for: nothing is sent.
  std::filesystem::create_directories(dir_.Path() + "/other");
  auto other = tests::support::MakeSelfSignedCert(dir_.Path() + "/other");
  ASSERT_TRUE(other);
  setenv("SSL_CERT_FILE", other->Cert.c_str(), 1);
  conn = ConnectWebsocket(ctx, Account(ds.URL()), kPath);
  ASSERT_FALSE(conn);
  EXPECT_NE(conn.error().Text().find("tls handshake"), std::string::npos) << conn.error().Text();
  EXPECT_EQ(ds.Sessions().size(), 1u);
}

// As for the API client: the hashed folder of SSL_CERT_DIR is trusted beside the bundle
// of SSL_CERT_FILE.
TEST_F(WebsocketTLS, WssTrustsTheFolderOfSSLCertDirBesideTheBundle) {
  DispatcherStream ds;
  ASSERT_FALSE(ds.Start(tests::support::HttpServer::Options::TLS(cert_.Cert, cert_.Key)));
  const std::string folder = dir_ / "certs";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(cert_.Cert, folder + "/server.pem");
  ASSERT_EQ(std::system(("openssl rehash '" + folder + "' >/dev/null 2>&1").c_str()), 0);
  // The bundle holds another authority (of another name: one of the same name would be
  // taken for the issuer).
  const std::string other = dir_ / "other.crt", otherKey = dir_ / "other.key";
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj /CN=other.example -keyout '" +
                         otherKey + "' -out '" + other + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  setenv("SSL_CERT_FILE", other.c_str(), 1);
  setenv("SSL_CERT_DIR", folder.c_str(), 1);
  lib::context::Context ctx;
  auto conn = ConnectWebsocket(ctx, Account(ds.URL()), kPath);
  ASSERT_TRUE(conn) << conn.error().Text();
  (*conn)->Close();
  ASSERT_TRUE(ds.WaitEnded(1));
}

TEST_F(WebsocketTLS, WssChecksTheServerNameAgainstTheCertificate) {
  // Trusted, but made out for another name than the address dialled.
  const std::string cert = dir_ / "other.crt", key = dir_ / "other.key";
  std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj /CN=other.example"
                    " -addext subjectAltName=DNS:other.example -keyout '" + key + "' -out '" + cert +
                    "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  DispatcherStream ds;
  ASSERT_FALSE(ds.Start(tests::support::HttpServer::Options::TLS(cert, key)));
  setenv("SSL_CERT_FILE", cert.c_str(), 1);
  lib::context::Context ctx;
  auto conn = ConnectWebsocket(ctx, Account(ds.URL()), kPath);
  ASSERT_FALSE(conn);
  EXPECT_NE(conn.error().Text().find("tls handshake"), std::string::npos) << conn.error().Text();
  EXPECT_TRUE(ds.Sessions().empty());
}

// A server that accepts the connection but never answers the handshake.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 8);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() { close(fd_); }
  // Waits until a connection has arrived (it is never accepted).
  void WaitConnected() {
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0) {
    }
  }
  std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_;
  int port_;
};

TEST(WebsocketLogin, CancellingTheContextEndsTheConnect) {
  SilentServer silent;
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  // The cancel comes once the connection is made and the login waits for the silent
  // server's answer; a connect that ran on to a limit of its own ends with another error.
  std::thread canceller([c = cancel, &silent] {
    silent.WaitConnected();
    c();
  });
  auto conn = ConnectWebsocket(ctx, Account(silent.URL()), kPath);
  canceller.join();
  ASSERT_FALSE(conn);
  EXPECT_EQ(conn.error(), lib::context::Canceled());

  // Already cancelled: nothing is tried.
  conn = ConnectWebsocket(ctx, Account(silent.URL()), kPath);
  ASSERT_FALSE(conn);
  EXPECT_EQ(conn.error(), lib::context::Canceled());
}

TEST(WebsocketLogin, AReadEndsWithItsContext) {
  DispatcherStream ds;
  ds.SetScript({Step::HoldOpen()});
  ASSERT_FALSE(ds.Start());
  lib::context::Context ctx;
  auto conn = ConnectWebsocket(ctx, Account(ds.URL()), kPath);
  ASSERT_TRUE(conn) << conn.error().Text();
  auto [rctx, cancel] = lib::context::WithTimeout(ctx, 100ms);
  auto m = (*conn)->ReadMessage(rctx);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), lib::context::DeadlineExceeded());
  // The connection is spent.
  EXPECT_TRUE((*conn)->WriteText(ctx, "late"));
  ASSERT_TRUE(ds.WaitEnded(1));
  EXPECT_TRUE(ds.Sessions().at(0).Received.empty());
}

TEST(WebsocketLogin, RefusedConnectionIsAnError) {
  std::string url;
  {
    SilentServer gone;  // its port refuses once it is closed
    url = gone.URL();
  }
  lib::context::Context ctx;
  auto conn = ConnectWebsocket(ctx, Account(url), kPath);
  ASSERT_FALSE(conn);
  EXPECT_NE(conn.error().Text().find("dial 127.0.0.1:"), std::string::npos) << conn.error().Text();
}

}  // namespace
