// The S3 storage location against s3rver on loopback (plain HTTP, TLS, Signature
// Version 2), a vault on it backed up and restored by the engine, and a scripted
// double for what s3rver does not do (conditional puts, failures, region discovery).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <set>

#include "lib/encoding/base64/base64.h"
#include "lib/httpclient/httpclient.h"
#include "lib/io/io.h"
#include "lib/json/time.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "libquarn/storage/s3/s3.h"
#include "libquarn/storage/s3/sign.h"
#include "libquarn/storage/storage.h"
#include "tests/support/engine_output.h"
#include "tests/support/storage_buffer.h"
#include "tests/support/http_server.h"
#include "tests/support/program_child.h"
#include "tests/support/s3rver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
namespace s3 = libquarn::storage::s3;
using tests::support::HttpReply;
using tests::support::HttpRequest;
using tests::support::HttpServer;
using tests::support::S3rver;

const lib::context::Context kBg;

using tests::support::Buffer;
using tests::support::Text;


struct Mode {
  bool tls;
  bool v2;
};

class S3StorageS3rver : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    std::string why;
    server_ = S3rver::Start(GetParam().tls, why);
    ASSERT_TRUE(server_) << why;
    if (GetParam().tls) setenv("SSL_CERT_FILE", server_->CAFile().c_str(), 1);
  }
  void TearDown() override { unsetenv("SSL_CERT_FILE"); }

  s3::Settings Settings(const std::string& bucket = "bucket-1") const {
    s3::Settings s;
    s.S3Server = server_->HostPort();
    s.S3UsesTLS = GetParam().tls;
    s.S3AccessKey = S3rver::kAccessKey;
    s.S3SecretKey = S3rver::kSecretKey;
    s.S3BucketName = bucket;
    s.S3UsesV2Signing = GetParam().v2;
    return s;
  }
  std::unique_ptr<S3rver> server_;
};

TEST_P(S3StorageS3rver, OpenCreatesTheBucketAndObjectsRoundTrip) {
  auto b = s3::Open(kBg, Settings(), nullptr, nullptr, false);
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_TRUE(fs::is_directory(server_->DataDir() + "/bucket-1"));
  // A second open finds the bucket.
  auto again = s3::Open(kBg, Settings(), nullptr, nullptr, false);
  ASSERT_TRUE(again) << again.error().Text();

  auto& loc = **b;
  const std::string body = "0123456789abcdefghij";
  for (const char* p : {"data/00/obj1", "data/01/obj2", "data/01/sub/obj3", "config", "name with space+plus"}) {
    Buffer buf(body);
    ASSERT_FALSE(loc.Save(kBg, p, *buf.qb, "tmp")) << p;
  }
  EXPECT_EQ(loc.GetUploadedByteCount(), 5 * 20);

  std::vector<uint8_t> ten(10);
  auto r = loc.Load(kBg, "data/00/obj1", ten, 5);
  ASSERT_FALSE(r.err) << r.err.Text();
  EXPECT_EQ(r.n, 10u);
  EXPECT_EQ(Text(ten), "56789abcde");
  // Past the end: the short count and an unexpected end.
  r = loc.Load(kBg, "data/00/obj1", ten, 15);
  EXPECT_EQ(r.n, 5u);
  EXPECT_TRUE(lib::errors::Is(r.err, lib::io::ErrUnexpectedEof())) << r.err.Text();

  // A stream is the reply itself: its range, counted as downloaded as it is read.
  const int64_t before = loc.GetDownloadedByteCount();
  auto stream = loc.LoadStream(kBg, "data/00/obj1", 3, 7);
  ASSERT_TRUE(stream) << stream.error().Text();
  EXPECT_EQ(Text(lib::io::ReadAll(**stream).value()), "3456789");
  EXPECT_FALSE((*stream)->Close());
  EXPECT_EQ(loc.GetDownloadedByteCount() - before, 7);
  auto empty = loc.LoadStream(kBg, "data/00/obj1", 3, 0);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(lib::io::ReadAll(**empty).value().empty());
  EXPECT_FALSE(loc.LoadStream(kBg, "data/00/obj1", 3, -1));
  // Runs of nearby ranges come through those streams whole, each range its own.
  auto multi = loc.LoadMulti(kBg, {{"data/00/obj1", 4, 2}, {"data/00/obj1", 3, 12}, {"data/00/obj1", 4, 2},
                                   {"data/01/obj2", 2, 0}});
  ASSERT_TRUE(multi) << multi.error().Text();
  ASSERT_EQ(multi->size(), 4u);
  EXPECT_EQ(Text((*multi)[0]), "2345");
  EXPECT_EQ(Text((*multi)[1]), "cde");
  EXPECT_EQ(Text((*multi)[2]), "2345");
  EXPECT_EQ(Text((*multi)[3]), "01");

  auto full = loc.LoadFull(kBg, "name with space+plus");
  ASSERT_TRUE(full) << full.error().Text();
  EXPECT_EQ(Text(*full), body);
  auto st = loc.Stat(kBg, "data/01/obj2");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->Size, 20);
  auto t = loc.Test(kBg, "data/01/obj2");
  ASSERT_TRUE(t);
  EXPECT_TRUE(*t);
  t = loc.Test(kBg, "data/01/missing");
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_FALSE(*t);

  for (const char* dir : {"data/01", "data/01/"}) {
    std::set<std::string> names;
    ASSERT_FALSE(loc.List(kBg, dir, false, [&](const std::string& n) {
      names.insert(n);
      return lib::Error();
    }));
    EXPECT_EQ(names, (std::set<std::string>{"obj2"})) << dir;
    names.clear();
    ASSERT_FALSE(loc.List(kBg, dir, true, [&](const std::string& n) {
      names.insert(n);
      return lib::Error();
    }));
    EXPECT_EQ(names, (std::set<std::string>{"obj2", "sub/obj3"})) << dir;
  }
  auto size = loc.StorageSize(kBg, "data");
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, 60);

  ASSERT_FALSE(loc.DeleteDirRecursive(kBg, "data/01"));
  t = loc.Test(kBg, "data/01/sub/obj3");
  ASSERT_TRUE(t);
  EXPECT_FALSE(*t);
  ASSERT_FALSE(loc.Remove(kBg, "config"));
  t = loc.Test(kBg, "config");
  ASSERT_TRUE(t);
  EXPECT_FALSE(*t);
}

TEST_P(S3StorageS3rver, EngineBackupAndRestore) {
  tests::support::TempDir root("s3-vault");
  std::string src = root / "src";
  fs::create_directories(src + "/sub");
  tests::support::WriteFile(src + "/a.bin", tests::support::RandomBytes(300000, 5));
  tests::support::WriteFile(src + "/sub/b.txt", "hello\n");
  std::string json = R"({"DestinationType":1000,"S3Server":")" + server_->HostPort() + R"(","S3UsesTLS":)" +
                     (GetParam().tls ? "true" : "false") +
                     R"(,"S3AccessKey":"S3RVER","S3SecretKey":"S3RVER","S3BucketName":"bucket-1","S3Subdir":"/team/v/","S3UsesV2Signing":)" +
                     (GetParam().v2 ? "true" : "false") + "}";
  auto env = tests::support::VaultEnv(json);
  if (GetParam().tls) env["SSL_CERT_FILE"] = server_->CAFile();
  std::string why;
  std::string id = tests::support::InitAndBackup(env, src, why);
  ASSERT_FALSE(id.empty()) << why;
  // Every object of the vault lies under its folder.
  size_t objects = 0;
  for (const auto& e : fs::recursive_directory_iterator(server_->DataDir() + "/bucket-1")) {
    if (!e.is_regular_file() || e.path().filename().string().find("._S3rver_") == std::string::npos) continue;
    std::string rel = fs::relative(e.path(), server_->DataDir() + "/bucket-1").string();
    EXPECT_TRUE(rel.starts_with("team/v/")) << rel;
    objects++;
  }
  EXPECT_GT(objects, 3u);
  EXPECT_EQ(tests::support::RestoreAndCompare(env, id, src, root / "dst", "a.bin"), "");
}

// A computer whose clock is hours off, ahead or behind, or more than a day ahead: the
// store refuses its first request's time and tells its own, and from then on the
// engine signs on the store's time. Its backup lands, its snapshot is listed and it
// restores byte for byte.
TEST_P(S3StorageS3rver, AComputerWhoseClockIsHoursOffBacksUpListsAndRestores) {
  for (const char* offset : {"10800", "-10800", "93600"}) {
    SCOPED_TRACE(std::string("clock offset ") + offset + " s");
    tests::support::TempDir root("s3-clock");
    std::string src = root / "src";
    fs::create_directories(src);
    tests::support::WriteFile(src + "/a.bin", tests::support::RandomBytes(200000, 9));
    tests::support::WriteFile(src + "/b.txt", "on the store's time\n");
    const std::string bucket = std::string("clock") + (offset[0] == '-' ? "-behind-" : "-ahead-") + offset;
    std::string json = R"({"DestinationType":1000,"S3Server":")" + server_->HostPort() + R"(","S3UsesTLS":)" +
                       (GetParam().tls ? "true" : "false") +
                       R"(,"S3AccessKey":"S3RVER","S3SecretKey":"S3RVER","S3BucketName":")" + bucket +
                       R"(","S3UsesV2Signing":)" + (GetParam().v2 ? "true" : "false") + "}";
    auto env = tests::support::VaultEnv(json);
    if (GetParam().tls) env["SSL_CERT_FILE"] = server_->CAFile();
    env["QUARN_TEST_CLOCK_OFFSET"] = offset;
    std::string why;
    const std::string id = tests::support::InitAndBackup(env, src, why);
    ASSERT_FALSE(id.empty()) << why;
    auto listed = tests::support::RunEngine({"snapshots"}, env);
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find(id), std::string::npos) << listed.out;
    EXPECT_EQ(tests::support::RestoreAndCompare(env, id, src, root / "dst", "a.bin"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, S3StorageS3rver,
                         ::testing::Values(Mode{false, false}, Mode{true, false}, Mode{false, true}),
                         [](const auto& i) {
                           return std::string(i.param.tls ? "TLS" : "Plain") + (i.param.v2 ? "V2" : "V4");
                         });

// A service that holds still mid-restore (stopped, its connections open): the engine
// ends once nothing has moved for the bound, with the line that says why, instead of
// each request's own waits and retries, which come to many minutes. The time of the
// program runs twenty times as fast.
TEST(S3StorageStopped, ARestoreFromAServiceThatHoldsStillEndsWithinTheBound) {
  std::string why;
  auto server = S3rver::Start(false, why);
  if (!server) GTEST_SKIP() << why;
  tests::support::TempDir root("s3-stopped");
  std::string src = root / "src";
  fs::create_directories(src);
  for (int i = 0; i < 24; i++) {
    tests::support::WriteFile(src + "/f" + std::to_string(i) + ".bin", tests::support::RandomBytes(1 << 20, 40 + i));
  }
  const std::string json = R"({"DestinationType":1000,"S3Server":")" + server->HostPort() +
                           R"(","S3UsesTLS":false,"S3AccessKey":"S3RVER","S3SecretKey":"S3RVER","S3BucketName":"held"})";
  auto env = tests::support::VaultEnv(json);
  const std::string id = tests::support::InitAndBackup(env, src, why);
  ASSERT_FALSE(id.empty()) << why;

  env["QUARN_TEST_TIME_SCALE"] = "20";
  const std::string bin = tests::support::BuildDir() + "/torvik";
  tests::support::ProgramChild restore(bin + "/torvik",
                                       {"engine", "restore", "-RestoreType", "0", "-RestoreDestPath", root / "dst", "--", id},
                                       env, "", bin);
  ASSERT_FALSE(restore.WaitLine([](const std::string& l) { return l.starts_with("Restoring "); }).empty()) << restore.Err();
  ::kill(server->Pid(), SIGSTOP);
  const auto code = restore.WaitExit(std::chrono::seconds(120));
  ::kill(server->Pid(), SIGCONT);
  ASSERT_TRUE(code) << "still running";
  EXPECT_EQ(*code, 1) << restore.Err();
  const std::string err = restore.Err();
  const std::string line = "The Storage Vault did not answer for 2 minutes.";
  ASSERT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(err.find(line), err.rfind(line)) << err;
}

TEST(S3StorageOpen, SettingsAreCheckedBeforeAnyRequest) {
  s3::Settings s;
  auto b = s3::Open(kBg, s, nullptr, nullptr, false);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().Text(), "s3: no region specified");
  s.S3Server = "127.0.0.1:1";
  b = s3::Open(kBg, s, nullptr, nullptr, false);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().Text(), "s3: no bucket specified");
}

// The scripted double: one bucket "bkt" on an HttpServer.
class S3StorageDouble : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(srv_.Start());
    srv_.Route("bkt", [](const HttpRequest&) { return HttpReply{200, "", {}}; });
  }
  lib::Result<std::shared_ptr<s3::S3Backend>> Open(bool sanitise = false) {
    s3::Settings s;
    s.S3Server = "127.0.0.1:" + std::to_string(srv_.Port());
    s.S3AccessKey = "AK";
    s.S3SecretKey = "SK";
    s.S3BucketName = "bkt";
    s3::Options o;
    o.HTTP = &http_;
    o.ClientAttempts = 1;
    o.Hosts = s3::ProviderHosts{};
    return s3::Open(kBg, s, nullptr, nullptr, sanitise, o);
  }
  // A client of the double that tries each call three times, a moment apart.
  s3::ClientConfig ThreeAttempts() {
    s3::ClientConfig c;
    c.Host = "127.0.0.1:" + std::to_string(srv_.Port());
    c.HTTP = &http_;
    c.Attempts = 3;
    c.RetryDelay = std::chrono::milliseconds(1);
    return c;
  }
  // An object of n bytes, or none, at bkt/key.
  void Object(const std::string& key, std::string bytes) {
    srv_.Route("bkt/" + key, [bytes](const HttpRequest& r) {
      if (r.Method == "HEAD") return HttpReply{200, "", {{"Content-Length", std::to_string(bytes.size())}}};
      return HttpReply{200, bytes, {}};
    });
  }
  HttpServer srv_;
  lib::httpclient::Client http_;
};

TEST_F(S3StorageDouble, RangeHeaderForms) {
  auto b = Open();
  ASSERT_TRUE(b) << b.error().Text();
  Object("k", std::string(200, 'x'));
  std::vector<uint8_t> ten(10), none;
  EXPECT_FALSE((*b)->Load(kBg, "k", ten, 100).err);
  EXPECT_FALSE((*b)->Load(kBg, "k", none, 100).err);
  auto log = srv_.Requests("bkt/k");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Header("Range"), "bytes=100-109");
  EXPECT_EQ(log[1].Header("Range"), "bytes=100-");
  auto r = (*b)->Load(kBg, "k", ten, -1);
  EXPECT_EQ(r.err.Text(), "offset is negative");
  // Signature Version 4 by default, with the application in the User-Agent.
  EXPECT_TRUE(log[0].Header("Authorization").starts_with("AWS4-HMAC-SHA256 Credential=AK/")) << log[0].Header("Authorization");
  EXPECT_NE(log[0].Header("User-Agent").find("QuarnBackup/20.2.0"), std::string::npos);
}

TEST_F(S3StorageDouble, PutsAreConditionalAndAFailedAttemptCountsToo) {
  auto b = Open();
  ASSERT_TRUE(b);
  srv_.Route("bkt/new", [](const HttpRequest&) { return HttpReply{200, "", {}}; });
  srv_.AddFault("bkt/new", tests::support::Fault::WithStatus(500));
  Buffer buf(std::string(1000, 'a'));
  ASSERT_FALSE((*b)->Save(kBg, "new", *buf.qb, "tmp"));
  auto log = srv_.Requests("bkt/new");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].Header("If-None-Match"), "*");
  EXPECT_EQ(log[1].Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ((*b)->GetUploadedByteCount(), 2000);
}

TEST_F(S3StorageDouble, ExistingKeyFailsAtOnce) {
  auto b = Open();
  ASSERT_TRUE(b);
  srv_.Route("bkt/old", [](const HttpRequest& r) {
    if (r.Method == "HEAD") return HttpReply{200, "", {{"Content-Length", "3"}}};
    return HttpReply{412, "<Error><Code>PreconditionFailed</Code></Error>", {}};
  });
  Buffer buf("abc");
  lib::Error e = (*b)->Save(kBg, "old", *buf.qb, "tmp");
  ASSERT_TRUE(e);
  EXPECT_NE(e.Text().find("key already exists"), std::string::npos) << e.Text();
  EXPECT_EQ(srv_.Requests("bkt/old").size(), 1u);
}

TEST_F(S3StorageDouble, LostReplyThenPreconditionFailedWithTheRightLengthSucceeds) {
  auto b = Open();
  ASSERT_TRUE(b);
  srv_.Route("bkt/lost", [](const HttpRequest& r) {
    if (r.Method == "HEAD") return HttpReply{200, "", {{"Content-Length", "3"}}};
    return HttpReply{412, "", {}};
  });
  // Dropped twice: the transport itself sends a request again once when a reused
  // connection closes without a reply.
  auto drop = tests::support::Fault::Dropped();
  drop.Times = 2;
  srv_.AddFault("bkt/lost", drop);
  Buffer buf("abc");
  lib::Error e = (*b)->Save(kBg, "lost", *buf.qb, "tmp");
  EXPECT_FALSE(e) << e.Text();
  // The wrong length is a refusal.
  srv_.AddFault("bkt/lost", drop);
  Buffer longer("abcd");
  EXPECT_TRUE((*b)->Save(kBg, "lost", *longer.qb, "tmp"));
}

TEST_F(S3StorageDouble, NotImplementedConditionDropsTheHeaderForGood) {
  auto b = Open();
  ASSERT_TRUE(b);
  for (const char* k : {"bkt/c1", "bkt/c2"}) {
    srv_.Route(k, [](const HttpRequest& r) {
      if (!r.Header("If-None-Match").empty()) return HttpReply{501, "", {}};
      return HttpReply{200, "", {}};
    });
  }
  Buffer one("1"), two("2");
  ASSERT_FALSE((*b)->Save(kBg, "c1", *one.qb, "tmp"));
  ASSERT_FALSE((*b)->Save(kBg, "c2", *two.qb, "tmp"));
  EXPECT_EQ(srv_.Requests("bkt/c1").size(), 2u);
  auto c2 = srv_.Requests("bkt/c2");
  ASSERT_EQ(c2.size(), 1u);
  EXPECT_EQ(c2[0].Header("If-None-Match"), "");
}

TEST_F(S3StorageDouble, TestTellsMissingFromFailing) {
  auto b = Open();
  ASSERT_TRUE(b);
  auto t = (*b)->Test(kBg, "absent");
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_FALSE(*t);
  Object("there", "x");
  srv_.AddFault("bkt/there", tests::support::Fault::WithStatus(500));
  t = (*b)->Test(kBg, "there");
  EXPECT_FALSE(t);
  t = (*b)->Test(kBg, "there");
  ASSERT_TRUE(t);
  EXPECT_TRUE(*t);
}

TEST_F(S3StorageDouble, ClientRetriesTransportFaultsAndBusyReplies) {
  s3::Client client(ThreeAttempts());
  Object("r", "abc");
  srv_.AddFault("bkt/r", tests::support::Fault::Dropped());
  srv_.AddFault("bkt/r", tests::support::Fault::WithStatus(503));
  auto n = client.StatObject(kBg, "bkt", "r");
  ASSERT_TRUE(n) << n.error().Text();
  EXPECT_EQ(*n, 3);
  EXPECT_EQ(srv_.Requests("bkt/r").size(), 3u);
  EXPECT_TRUE(s3::IsHttp2NoErrorShutdown(lib::errors::New("http2: server sent GOAWAY and closed the connection; "
                                                          "LastStreamID=1, ErrCode=NO_ERROR, debug=\"\"")));
  EXPECT_FALSE(s3::IsHttp2NoErrorShutdown(lib::errors::New("ErrCode=NO_ERROR")));
}

// The store's clock runs years from this computer's. A refusal of the request's time
// that tells the store's time moves this store's clock for the client: the request is
// signed again once on it, and every later request of any client of the store is
// signed on it from the start. A refusal for any other reason moves nothing, even one
// that carries a time.
TEST_F(S3StorageDouble, AStoreThatRefusesTheRequestTimeSetsTheTimeSignedWith) {
  const int64_t store = 1935576000;  // 2031-05-03T12:00:00Z
  const std::string storeIso = "2031-05-03T12:00:00Z", storeHttp = "Sat, 03 May 2031 12:00:00 GMT";
  // The time a request was signed with, in seconds since 1970.
  auto signedAt = [](const std::string& amz) -> int64_t {
    if (amz.size() != 16) return 0;
    auto t = lib::json::Time::ParseRFC3339(amz.substr(0, 4) + "-" + amz.substr(4, 2) + "-" + amz.substr(6, 2) + "T" +
                                           amz.substr(9, 2) + ":" + amz.substr(11, 2) + ":" + amz.substr(13, 2) + "Z");
    return t ? t->Unix() : 0;
  };
  struct Case {
    const char* what;
    int status;
    std::string body;
    tests::support::HttpHeaders headers;
    bool corrects;
    bool head = false;  // asked by HEAD, whose refusal has no body to say why
  } cases[] = {
      {"skewed, the store's time in the body", 403,
       "<Error><Code>RequestTimeTooSkewed</Code><ServerTime>" + storeIso + "</ServerTime></Error>", {}, true},
      {"skewed, a reply without a body and its Date", 403, "",
       {{"x-amz-error-code", "RequestTimeTooSkewed"}, {"Date", storeHttp}}, true},
      {"refused for its signature, with a time", 403,
       "<Error><Code>SignatureDoesNotMatch</Code><ServerTime>" + storeIso + "</ServerTime></Error>",
       {{"Date", storeHttp}}, false},
      {"refused, a reply without a body and its Date", 403, "", {{"Date", storeHttp}}, false},
      {"skewed said by a reply other than a refusal", 400,
       "<Error><Code>RequestTimeTooSkewed</Code><ServerTime>" + storeIso + "</ServerTime></Error>", {}, false},
      {"a HEAD refused, its Date years off", 403, "", {{"Date", storeHttp}}, true, true},
      {"a HEAD refused, its Date this computer's", 403, "",
       {{"Date", s3::HttpDate(std::chrono::system_clock::now()).substr(0, 25) + " GMT"}}, false, true},
  };
  for (const auto& c : cases) {
    // Each case is a store of its own, so that what one taught the client stays there.
    HttpServer srv;
    ASSERT_FALSE(srv.Start());
    srv.Route("bkt/k", [&c, &signedAt, store](const HttpRequest& r) {
      const int64_t at = signedAt(r.Header("X-Amz-Date"));
      if (at >= store - 900 && at <= store + 900) {
        if (r.Method == "HEAD") return HttpReply{200, "", {{"Content-Length", "3"}}};
        return HttpReply{200, "abc", {}};
      }
      return HttpReply{c.status, c.body, c.headers};
    });
    s3::ClientConfig cfg;
    cfg.Host = "127.0.0.1:" + std::to_string(srv.Port());
    cfg.HTTP = &http_;
    cfg.Attempts = 1;
    // The object's bytes, or the store's refusal.
    auto get = [&](s3::Client& cl) -> lib::Result<std::string> {
      if (c.head) {
        auto n = cl.StatObject(kBg, "bkt", "k");
        if (!n) return lib::Fail(n.error());
        return std::string(static_cast<size_t>(*n), '?');
      }
      auto r = cl.GetObject(kBg, "bkt", "k", "");
      if (!r) return lib::Fail(r.error());
      auto all = lib::io::ReadAllString(**r);
      (*r)->Close().Ignore();
      return all;
    };
    s3::Client client(cfg);
    auto n = get(client);
    auto log = srv.Requests("bkt/k");
    if (!c.corrects) {
      ASSERT_FALSE(n) << c.what;
      EXPECT_EQ(s3::StatusOf(n.error()), c.status) << c.what;
      EXPECT_EQ(log.size(), 1u) << c.what;
      // Nothing was learnt: the next client signs on this computer's time again.
      s3::Client next(cfg);
      ASSERT_FALSE(get(next)) << c.what;
      log = srv.Requests("bkt/k");
      ASSERT_EQ(log.size(), 2u) << c.what;
      EXPECT_LT(signedAt(log[1].Header("X-Amz-Date")), store - 86400) << c.what;
      continue;
    }
    ASSERT_TRUE(n) << c.what << ": " << n.error().Text();
    EXPECT_EQ(*n, c.head ? "???" : "abc") << c.what;
    ASSERT_EQ(log.size(), 2u) << c.what;
    EXPECT_LT(signedAt(log[0].Header("X-Amz-Date")), store - 86400) << c.what;
    EXPECT_GE(signedAt(log[1].Header("X-Amz-Date")), store) << c.what;
    // A client made afterwards for the same store is right at its first request.
    s3::Client next(cfg);
    auto again = get(next);
    ASSERT_TRUE(again) << c.what << ": " << again.error().Text();
    log = srv.Requests("bkt/k");
    ASSERT_EQ(log.size(), 3u) << c.what;
    EXPECT_GE(signedAt(log[2].Header("X-Amz-Date")), store) << c.what;
  }
}

// The faults outlast what the attempts may send, so that a client that kept on trying
// would get through and succeed: the bound shows as a wrong answer at once, never as a
// hang. A dropped connection that was reused may be tried once more on a fresh one by
// the transport, within one attempt.
TEST_F(S3StorageDouble, ClientGivesUpAfterItsAttempts) {
  struct Case {
    const char* what;
    tests::support::Fault fault;
    const char* text;  // the start of the error given up with; empty: any
    size_t perAttempt;  // requests one attempt may send at most
  } cases[] = {
      {"busy", tests::support::Fault::WithStatus(503), "HTTP 503", 1},
      {"dropped", tests::support::Fault::Dropped(), "", 2},
  };
  for (auto& c : cases) {
    const s3::ClientConfig cfg = ThreeAttempts();
    s3::Client client(cfg);
    const std::string key = std::string("given-up-") + c.what;
    Object(key, "abc");
    const size_t most = c.perAttempt * static_cast<size_t>(cfg.Attempts);
    c.fault.Times = static_cast<int>(most) + 2;
    srv_.AddFault("bkt/" + key, c.fault);
    auto n = client.StatObject(kBg, "bkt", key);
    ASSERT_FALSE(n) << c.what;
    EXPECT_TRUE(n.error().Text().starts_with(c.text)) << c.what << ": " << n.error().Text();
    const size_t sent = srv_.Requests("bkt/" + key).size();
    EXPECT_GE(sent, 3u) << c.what;
    EXPECT_LE(sent, most) << c.what;
  }
}

TEST_F(S3StorageDouble, SanitisedErrorsHideServerAndBucket) {
  auto b = Open(true);
  ASSERT_TRUE(b);
  srv_.Route("bkt/gone", [](const HttpRequest&) {
    return HttpReply{403, "<Error><Code>AccessDenied</Code><Message>no access to bkt on 127.0.0.1</Message></Error>", {}};
  });
  lib::Error e = (*b)->Remove(kBg, "gone");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "Remove: HTTP 403 AccessDenied: no access to {bucket} on 127.0.0.1");
  srv_.Route("bkt/gone2", [this](const HttpRequest&) {
    return HttpReply{403, "<Error><Message>127.0.0.1:" + std::to_string(srv_.Port()) + "/bkt</Message></Error>", {}};
  });
  e = (*b)->Remove(kBg, "gone2");
  EXPECT_EQ(e.Text(), "Remove: HTTP 403: {server}/{bucket}");
}

TEST_F(S3StorageDouble, MissingBucketIsCreated) {
  s3::Settings s;
  s.S3Server = "127.0.0.1:" + std::to_string(srv_.Port());
  s.S3BucketName = "fresh";
  bool made = false;
  srv_.Route("fresh", [&](const HttpRequest& r) {
    if (r.Method == "PUT") made = true;
    return HttpReply{made ? 200 : 404, "", {}};
  });
  s3::Options o;
  o.HTTP = &http_;
  o.ClientAttempts = 1;
  auto b = s3::Open(kBg, s, nullptr, nullptr, false, o);
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_TRUE(made);
  srv_.AddFault("fresh", tests::support::Fault::WithStatus(403));
  b = s3::Open(kBg, s, nullptr, nullptr, false, o);
  ASSERT_FALSE(b);
  EXPECT_TRUE(b.error().Text().starts_with("BucketExists: HTTP 403")) << b.error().Text();
}

// Wasabi: the first endpoint that answers names the bucket's region, whose endpoint
// is then used for everything.
TEST(S3StorageWasabi, DiscoveryPicksTheRegionalEndpoint) {
  tests::support::TempDir d("wasabi");
  auto cert = tests::support::MakeSelfSignedCert(d.Path());
  ASSERT_TRUE(cert);
  setenv("SSL_CERT_FILE", cert->Cert.c_str(), 1);
  HttpServer srv(HttpServer::Options::TLS(cert->Cert, cert->Key));
  ASSERT_FALSE(srv.Start());
  std::vector<std::string> hosts;
  srv.Route("bkt", [&](const HttpRequest& r) {
    hosts.push_back(r.Header("Host"));
    if (r.Target.find("location") != std::string::npos)
      return HttpReply{200, "<LocationConstraint>eu-central-1</LocationConstraint>", {}};
    return HttpReply{200, "", {}};
  });
  srv.Route("bkt/x", [&](const HttpRequest& r) {
    return HttpReply{403, "<Error><Message>denied at " + r.Header("Host") + "</Message></Error>", {}};
  });
  const std::string port = std::to_string(srv.Port());
  const std::string dead = std::to_string(tests::support::FreePort());
  s3::ProviderHosts h;
  h.WasabiDomain = "wasabi.test";
  h.WasabiHosts = {{"global", "127.0.0.1:" + dead},
                   {"us-west-1", "127.0.0.1:" + dead},
                   {"us-east-2", "127.0.0.1:" + port},
                   {"eu-central-1", "localhost:" + port}};
  s3::Settings s;
  s.S3Server = "s3.WASABI.test";
  s.S3UsesTLS = true;
  s.S3BucketName = "bkt";
  lib::httpclient::Client http;
  s3::Options o;
  o.HTTP = &http;
  o.ClientAttempts = 1;
  o.Hosts = h;
  auto b = s3::Open(kBg, s, nullptr, nullptr, true, o);
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_EQ((*b)->Host(), "localhost:" + port);
  EXPECT_EQ((*b)->Remove(kBg, "x").Text(), "Remove: HTTP 403: denied at {server}");
  unsetenv("SSL_CERT_FILE");
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_EQ(hosts[0], "127.0.0.1:" + port);
  EXPECT_EQ(hosts[1], "localhost:" + port);
  // No endpoint answering leaves the server as configured.
  EXPECT_EQ(s3::MaybeTransformWasabiLocation(kBg, "x.wasabi.test", s,
                                             s3::ProviderHosts{"g", "wasabi.test",
                                                               {{"global", "127.0.0.1:" + dead},
                                                                {"us-west-1", "127.0.0.1:" + dead},
                                                                {"us-east-2", "127.0.0.1:" + dead},
                                                                {"eu-central-1", "127.0.0.1:" + dead},
                                                                {"us-east-1", "127.0.0.1:" + dead}}},
                                             o),
            "x.wasabi.test");
  EXPECT_EQ(s3::MaybeTransformWasabiLocation(kBg, "s3.example.com", s, h, o), "s3.example.com");
}

}  // namespace
