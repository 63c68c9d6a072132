#include "quarnc/job/api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "libquarn/crypto/crypto.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace quarnc::job {
namespace {

using tests::support::Fault;
using tests::support::HttpReply;
using tests::support::HttpRequest;
using tests::support::HttpServer;

// The account and job API of a backup server, enough for the transport: every call
// must carry the four authentication fields first (a wrong login key is refused with
// Status 403), and each path answers what the test set.
class API : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server_.Start());
    args_.Username = "alice1";
    args_.Password = "secret";
    args_.ServerURL = server_.URL();
    args_.CurrentDeviceID = "dev1";
  }
  void Answer(const std::string& path, int status, std::string body) {
    server_.Route(path, [this, status, body](const HttpRequest& r) {
      auto fields = lib::httpclient::DecodeForm(r.Body);
      std::lock_guard<std::mutex> l(mu_);
      forms_.push_back(fields ? *fields : lib::httpclient::FormFields{});
      if (!fields || fields->size() < 4 || (*fields)[0] != std::pair<std::string, std::string>{"Username", "alice1"} ||
          (*fields)[1].first != "AuthType" || (*fields)[1].second != "LKey" || (*fields)[2].first != "LKey" ||
          (*fields)[2].second != libquarn::crypto::PassToLKEY("secret").value() || (*fields)[3].first != "DeviceID")
        return HttpReply{200, R"({"Status":403,"Message":"Bad login"})", {}};
      return HttpReply{status, body, {}};
    });
  }
  lib::httpclient::FormFields LastForm() {
    std::lock_guard<std::mutex> l(mu_);
    return forms_.back();
  }
  HttpServer server_;
  CommandLineArguments args_;
  std::mutex mu_;
  std::vector<lib::httpclient::FormFields> forms_;
};

TEST_F(API, JobCreateSendsAuthenticationFirstAndReadsTheID) {
  Answer("api/v1/job/create", 200, R"({"Status":200,"Message":"job-42"})");
  EXPECT_EQ(job_create(args_, libquarn::JobClassification::Backup, "src", "dst").value(), "job-42");
  auto f = LastForm();
  ASSERT_EQ(f.size(), 9u);
  EXPECT_EQ(f[3], (std::pair<std::string, std::string>{"DeviceID", "dev1"}));
  EXPECT_EQ(f[4], (std::pair<std::string, std::string>{"ClientVersion", "20.2.0"}));
  EXPECT_EQ(f[5], (std::pair<std::string, std::string>{"Classification", "4001"}));
  EXPECT_EQ(f[8].first, "CancellationID");
  EXPECT_EQ(server_.Requests("api/v1/job/create")[0].Header("Content-Type"), "application/x-www-form-urlencoded");

  args_.Password = "wrong";
  EXPECT_EQ(job_create(args_, libquarn::JobClassification::Backup, "src", "dst").error().Text(), "403: Bad login");
}

TEST_F(API, RepliesAndTheirErrors) {
  Answer("api/v1/job/update-batch", 500, "oops");
  Answer("api/v1/user/get-jobs", 500, "oops");
  EXPECT_EQ(job_message_multi_nolocal(args_, "j", {}).Text(), "Malformed response from the server: HTTP 500");
  EXPECT_EQ(GetJobListJSON(args_).error().Text(), "HTTP 500");

  Answer("api/v1/job/complete", 200, R"({"Message":"no status here at all"})");
  EXPECT_EQ(SetJobStatus(args_, "j", libquarn::JobStatus::Success).Text(),
            R"(Malformed response from the server: Response <"{\"Message\":\""> is missing status field)");
  Answer("api/v1/job/complete", 200, R"({"Status":0})");
  EXPECT_EQ(SetJobStatus(args_, "j", libquarn::JobStatus::Success).Text(),
            R"(Malformed response from the server: Response <"{\"Status\":0}"> is missing status field)");
  Answer("api/v1/job/complete", 200, R"({"Status":500,"Message":"full"})");
  EXPECT_EQ(SetJobStatus(args_, "j", libquarn::JobStatus::Success, {{"TotalFiles", "3"}}).Text(), "full (500)");
  EXPECT_EQ(LastForm()[6], (std::pair<std::string, std::string>{"TotalFiles", "3"}));
  Answer("api/v1/job/complete", 200, "{not json");
  EXPECT_TRUE(SetJobStatus(args_, "j", libquarn::JobStatus::Success).Text().starts_with(
      "Malformed response from the server: "));

  for (auto [status, want] : {std::pair{302, "running"}, {404, "idle"}, {200, "200: m"}}) {
    Answer("api/v1/user/test-running", 200, R"({"Status":)" + std::to_string(status) + R"(,"Message":"m"})");
    auto r = TestJobIsRunning(args_, "s", "d", "j");
    EXPECT_EQ(r ? (*r ? "running" : "idle") : r.error().Text(), want);
  }

  Answer("api/v1/user/get-running", 200, "[]");
  auto none = GetJobIsRunning(args_, "s", "d", "");
  ASSERT_TRUE(none.has_value()) << none.error().Text();
  EXPECT_FALSE(none->has_value());
  Answer("api/v1/user/get-running", 200, R"([{"GUID":"j9"},{"GUID":"j10"}])");
  EXPECT_EQ(GetJobIsRunning(args_, "s", "d", "").value()->GUID, "j9");
}

TEST_F(API, NetworkFailuresOfWrappedCalls) {
  Answer("api/v1/job/partial-progress", 200, R"({"Status":200})");
  server_.AddFault("api/v1/job/partial-progress", Fault::Dropped());
  auto e = submitJobPartialProgressInfo(args_, "j", {});
  EXPECT_TRUE(e.Text().starts_with("Malformed response from the server: ")) << e.Text();
  EXPECT_FALSE(submitJobPartialProgressInfo(args_, "j", {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(LastForm().back(), (std::pair<std::string, std::string>{"ItemsDone", "8"}));
}

TEST_F(API, ProfileCalls) {
  Answer("api/v1/user/get-profile-and-hash", 200,
         R"({"ProfileHash":"h1","Profile":{"Username":"alice1"},"Status":200,"Message":""})");
  auto p = getProfile_nomutex_INTERNAL(args_);
  ASSERT_TRUE(p.has_value()) << p.error().Text();
  EXPECT_EQ(p->ProfileHash, "h1");
  ASSERT_TRUE(p->Profile);
  Answer("api/v1/user/set-profile-hash", 200, R"({"ProfileHash":"h2","Status":200})");
  EXPECT_EQ(setProfile_json_nomutex_INTERNAL(args_, R"({"a":"b c&d"})", "h1").value().ProfileHash, "h2");
  auto f = LastForm();
  EXPECT_EQ(f[4], (std::pair<std::string, std::string>{"ProfileData", R"({"a":"b c&d"})"}));
  EXPECT_EQ(f[5], (std::pair<std::string, std::string>{"ProfileHash", "h1"}));
  Answer("api/v1/user/set-profile-hash", 200, R"({"ProfileHash":7})");
  EXPECT_FALSE(setProfile_json_nomutex_INTERNAL(args_, "{}", "h1").has_value());
}

}  // namespace
}  // namespace quarnc::job

namespace quarnc::job {
namespace {

TEST(APIOverTLS, TheServerIsVerifiedAgainstSSL_CERT_FILE) {
  tests::support::TempDir dir;
  auto cert = tests::support::MakeSelfSignedCert(dir.Path());
  ASSERT_TRUE(cert) << cert.error().Text();
  HttpServer srv(HttpServer::Options{cert->Cert, cert->Key});
  srv.Route("api/v1/news/get-all", [](const HttpRequest&) { return HttpReply{200, "[]", {}}; });
  ASSERT_FALSE(srv.Start());
  CommandLineArguments args;
  args.ServerURL = srv.URL();
  ASSERT_TRUE(args.ServerURL.starts_with("https://"));
  const char* old = std::getenv("SSL_CERT_FILE");
  std::string saved = old ? old : "";
  ::unsetenv("SSL_CERT_FILE");
  auto untrusted = GetNews(args);
  EXPECT_FALSE(untrusted.has_value()) << "a certificate of an unknown CA is refused";
  ::setenv("SSL_CERT_FILE", cert->Cert.c_str(), 1);
  auto trusted = GetNews(args);
  ASSERT_TRUE(trusted.has_value()) << trusted.error().Text();
  EXPECT_EQ(*trusted, "[]");
  if (old) ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
  else ::unsetenv("SSL_CERT_FILE");
}

}  // namespace
}  // namespace quarnc::job
