// The test backup server as a program and the test HTTP server's upgrade hook.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>


#include "lib/json/record.h"
#include "lib/json/value.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/throttled/throttled.h"
#include "libquarn/storage/quarnbackend/quarnbackend.h"
#include "quarnc/job/api.h"
#include "tests/support/backup_server.h"
#include "tests/support/scoped_env.h"

namespace {

using tests::support::BackupServerProcess;
using Pair = std::pair<std::string, std::string>;

// SSL_CERT_FILE names the CA bundle the client trusts (none: the system's).
struct CertFileEnv : tests::support::ScopedEnv {
  explicit CertFileEnv(const std::string& path) : ScopedEnv("SSL_CERT_FILE", &path) {}
};

// One state behind HTTP and HTTPS: what is scripted or stored over one is seen over the
// other, and the log of both is served as JSON.
TEST(TestBackupServerProgram, ServesBothListenersFromOneStateAndStopsByItsPID) {
  auto srv = BackupServerProcess::Start({{"alice1", "secret"}});
  ASSERT_TRUE(srv) << srv.error().Text();
  // Set before the first client call: the HTTPS address below is served with the test server's own
  // CA, which the client has to be told to trust.
  CertFileEnv env((*srv)->CA());
  quarnc::config::CommandLineArguments args;
  args.Username = "alice1";
  args.Password = "secret";
  args.CurrentDeviceID = "dev1";
  args.ServerURL = (*srv)->HTTPSURL();

  ASSERT_TRUE((*srv)->Test("news", {{"Body", R"([{"Title":"Hi"}])"}}));
  auto news = quarnc::job::GetNews(args);
  ASSERT_TRUE(news.has_value()) << news.error().Text();
  EXPECT_EQ(*news, R"([{"Title":"Hi"}])");

  // A script without Times answers one request: the same path is called again further down and
  // then creates a job.
  ASSERT_TRUE((*srv)->Test("script", {{"Path", "api/v1/job/create"}, {"Status", "403"}, {"Message", "Suspended"}}));
  EXPECT_EQ(quarnc::job::job_create(args, libquarn::JobClassification::Backup, "s", "d").error().Text(),
            "403: Suspended");
  // The answer has no status field, and the client's error quotes only the start of the body, so
  // hello does not show in it.
  ASSERT_TRUE((*srv)->Test("script", {{"Path", "api/v1/job/complete"}, {"NoStatus", "1"}, {"Message", "hello"}}));
  EXPECT_EQ(quarnc::job::SetJobStatus(args, "j", libquarn::JobStatus::Success).Text(),
            R"(Malformed response from the server: Response <"{\"Message\":\""> is missing status field)");
  // Two failures are scripted and the third call gets the stored list. This also shows that the
  // client sends one request per call here, as a retry of its own would use up the second failure.
  ASSERT_TRUE((*srv)->Test("script", {{"Path", "api/v1/user/get-jobs"}, {"HTTPStatus", "500"}, {"Times", "2"}}));
  EXPECT_EQ(quarnc::job::GetJobListJSON(args).error().Text(), "HTTP 500");
  EXPECT_EQ(quarnc::job::GetJobListJSON(args).error().Text(), "HTTP 500");
  EXPECT_EQ(quarnc::job::GetJobListJSON(args).value(), "[]");

  auto id = quarnc::job::job_create(args, libquarn::JobClassification::Restore, "s", "d");
  ASSERT_TRUE(id.has_value()) << id.error().Text();
  auto jobs = (*srv)->Test("jobs");
  ASSERT_TRUE(jobs);
  EXPECT_NE(jobs->find("\"" + *id + "\""), std::string::npos) << *jobs;
  EXPECT_NE(jobs->find("\"Classification\":4002"), std::string::npos) << *jobs;

  ASSERT_TRUE((*srv)->Test("profile", {{"Username", "alice1"}, {"Profile", R"({"Username":"alice1"})"}}));
  auto p = quarnc::job::getProfile_nomutex_INTERNAL(args);
  ASSERT_TRUE(p.has_value()) << p.error().Text();
  ASSERT_TRUE(p->Profile);
  EXPECT_EQ(p->Profile->Username, "alice1");

  auto log = (*srv)->Test("log");
  ASSERT_TRUE(log);
  lib::json::Value v;
  ASSERT_FALSE(lib::json::Unmarshal(*log, v)) << *log;
  size_t apiCalls = 0;
  ASSERT_TRUE(v.IsArray());
  for (const auto& e : v.AsArray()) {
    ASSERT_TRUE(e.Find("Path") && e.Find("Fields")) << *log;
    if (!e.Find("Path")->Text().starts_with("api/v1/")) continue;
    apiCalls++;
    // The fields are logged as a list of name and value pairs, so they can be checked by position.
    // The second field's value is the name of the third.
    const auto& f = e.Find("Fields")->AsArray();
    ASSERT_GE(f.size(), 4u) << *log;
    EXPECT_EQ(f[0].AsArray()[0].Text(), "Username");
    EXPECT_EQ(f[0].AsArray()[1].Text(), "alice1");
    EXPECT_EQ(f[1].AsArray()[1].Text(), "LKey");
    EXPECT_EQ(f[2].AsArray()[0].Text(), "LKey");
    EXPECT_EQ(f[3].AsArray()[1].Text(), "dev1");
  }
  // Eight requests: one for news, two to create jobs, one to set a status, three for the job list
  // and one for the profile.
  EXPECT_EQ(apiCalls, 8u) << *log;

  // A job of the test's making, with its log, as "get-job-log" gives it back.
  auto made = (*srv)->Test("job", {{"Username", "alice1"},
                                  {"Job", R"({"Classification":4001,"Status":7002,"StartTime":100,"EndTime":0})"},
                                  {"Log", "100|I|ok\n200|W|a|b\n\n300|E|fail"}});
  ASSERT_TRUE(made) << made.error().Text();
  // The empty line in the stored log is dropped and the last line gains its line break, while the
  // last bar in 200|W|a|b stays part of the text.
  EXPECT_EQ(quarnc::job::GetJobInfo(args, *made).value(), "100|I|ok\n200|W|a|b\n300|E|fail\n");
  auto props = quarnc::job::GetJobProperties(args, *made);
  ASSERT_TRUE(props.has_value());
  EXPECT_NE(props->find("\"Status\":7002"), std::string::npos) << *props;
  // A job can't be made for an account the server was not started with.
  EXPECT_FALSE((*srv)->Test("job", {{"Username", "nobody"}, {"Job", "{}"}}));

  EXPECT_EQ((*srv)->Stop(), 0) << "SIGTERM stops it cleanly";
}

// The storage API is served at the same address as the account API, into the
// server's own folder when none is given.
TEST(TestBackupServerStorage, BucketsLiveBesideTheAccounts) {
  namespace qb = libquarn::storage::quarnbackend;
  // Kept outside the block because the server is gone by the time the folder is checked.
  std::string root;
  {
    tests::support::BackupServer srv;
    ASSERT_FALSE(srv.Start());
    root = srv.Root();
    // An empty path does not exist either, so without this the last check could pass without
    // testing anything.
    ASSERT_FALSE(root.empty());
    auto ctx = lib::context::Context::Background();
    auto b = qb::Open(ctx, srv.URL(), {{"X-Quarn-Bucket", "vault1"}, {"X-Quarn-BucketKey", "k"}},
                      std::make_shared<lib::throttled::Domain>(), nullptr, true);
    ASSERT_TRUE(b) << b.error().Text();
    auto q = lib::quantumbuffer::FromString("chunk bytes");
    ASSERT_FALSE((*b)->Save(ctx, "data/ab/abcd", *q, "tmp"));
    EXPECT_TRUE(std::filesystem::is_regular_file(srv.BucketDir("vault1") + "/data/ab/abcd"));
    auto full = (*b)->LoadFull(ctx, "data/ab/abcd");
    ASSERT_TRUE(full);
    EXPECT_EQ(std::string(full->begin(), full->end()), "chunk bytes");
    EXPECT_EQ(srv.Calls("api/v1/bucket/put").size(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(root)) << "the server's own folder goes with it";
}

// A request to an upgrade endpoint is handed over with its connection, bytes read past
// the request included, and logged with the status the handler answered.
TEST(TestHttpServerUpgrade, HandsTheConnectionOverAndLogsTheRequest) {
  tests::support::HttpServer srv;
  // The same path also has a plain route; the 101 in the reply shows that the upgrade route takes
  // the request.
  srv.Route("echo", [](const tests::support::HttpRequest&) { return tests::support::HttpReply{200, "plain", {}}; });
  std::string seenProtocol;
  // The handler writes the status line itself; the 101 it returns is the status that goes to the
  // log. It captures locals of the test by reference, so they must stay alive for as long as it
  // can run.
  srv.RouteUpgrade("echo", [&](const tests::support::HttpRequest& req, tests::support::RawConn& c) {
    seenProtocol = req.Header("Upgrade");
    c.Write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: echo\r\nConnection: Upgrade\r\n\r\n");
    // What came with the request must reach the handler too.
    std::string data;
    char b[5];
    while (data.size() < 5) {
      // Asks only for what is still missing from the 5 bytes, so a read can't pass the end of b or
      // take more than the echo needs.
      size_t n = c.Read(b, sizeof b - data.size());
      if (n == 0) break;
      data.append(b, n);
    }
    c.Write(data);
    return 101;
  });
  ASSERT_FALSE(srv.Start());

  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(srv.Port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // hello is sent in the same write as the request, so the server can read it together with the
  // headers and must not lose it.
  std::string req = "GET /echo HTTP/1.1\r\nHost: x\r\nUpgrade: echo\r\nConnection: Upgrade\r\n\r\nhello";
  ASSERT_EQ(::write(fd, req.data(), req.size()), static_cast<ssize_t>(req.size()));
  std::string got;
  char buf[256];
  // The reply can arrive in several pieces, so reading goes on until the echo is there or the
  // connection ends.
  while (got.find("hello") == std::string::npos) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  EXPECT_TRUE(got.starts_with("HTTP/1.1 101 ")) << got;
  EXPECT_TRUE(got.ends_with("\r\n\r\nhello")) << got;
  srv.Stop();
  EXPECT_EQ(seenProtocol, "echo");
  auto log = srv.Requests("echo");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Status, 101);
  EXPECT_EQ(log[0].Header("Upgrade"), "echo");
}

}  // namespace
