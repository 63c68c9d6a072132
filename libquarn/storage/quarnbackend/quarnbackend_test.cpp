/*
 * Exercises the backend end to end against an HTTP storage server that the tests run on a
 * temporary directory. Calls go through the backend to that server, and the checks look both at
 * what the caller gets back and at the server's request log, where headers, body sizes and request
 * counts show up. Retry waits run on a fake clock held in the fixture's context, so an operation
 * expected to wait has to run inside Drive, while one called directly is expected to finish
 * without waiting. Faults and replaced routes make the server answer wrongly on purpose. The
 * certificate test stands apart from the fixture, with its own server and the real clock.
 */
#include "libquarn/storage/quarnbackend/quarnbackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "lib/clock/clock.h"
#include "lib/freespace/freespace.h"
#include "lib/fs/fs.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/retry/retry.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"
#include "libquarn/storage/storage.h"
#include "tests/support/clock_driver.h"
#include "tests/support/storage_server.h"
#include "tests/support/temp_dir.h"

namespace {

namespace qb = libquarn::storage::quarnbackend;
using lib::context::Context;
using libquarn::storage::common::LoadMultiParams;
using tests::support::Fault;
using tests::support::HttpReply;
using tests::support::HttpRequest;
using tests::support::StorageServer;
using namespace std::chrono_literals;

std::string Text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// The members are destroyed in reverse order, so the server goes away before the temporary
// directory it serves from. SetUp puts the fake clock into ctx, and a backend call made with that
// context takes its retry waits from there.
struct QuarnBackendTest : ::testing::Test {
  void SetUp() override {
    srv = std::make_unique<StorageServer>(StorageServer::Settings{dir.Path(), "b1", "k1", {}});
    // An Error converts to true when it holds a failure, so ASSERT_FALSE means success here. A
    // Result is the other way round: true means that it has a value.
    ASSERT_FALSE(srv->Start());
    clock = std::make_shared<lib::clock::FakeClock>();
    ctx = lib::context::WithClock(Context::Background(), clock);
  }

  // Opens with the right bucket and, unless told otherwise, the right key. ASSERT macros need a
  // function returning void, so a failure is recorded with EXPECT and null is returned; callers
  // check the pointer before using it.
  std::shared_ptr<qb::QuarnBackend> Open(std::shared_ptr<lib::semaphore::Semaphore> conn = nullptr,
                                         std::string key = "k1") {
    auto b = qb::Open(ctx, srv->URL(), {{"X-Quarn-Bucket", "b1"}, {"X-Quarn-BucketKey", key}},
                      std::make_shared<lib::throttled::Domain>(), std::move(conn), true);
    EXPECT_TRUE(b) << b.error().Text();
    return b ? *b : nullptr;
  }

  // Writes straight into the server's bucket directory, so the file appears without a request in
  // the log or a byte in the backend's counters. The temporary stream closes at the end of the
  // statement, which flushes the data before the next request can read it.
  void Put(const std::string& path, const std::string& data) {
    std::filesystem::path p = srv->BucketDir("b1") + "/" + path;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
  }

  // Runs fn while the fake clock moves on whenever fn waits on it.
  void Drive(std::function<void()> fn) { tests::support::DriveUntilDone(*clock, {std::move(fn)}); }

  tests::support::TempDir dir;
  std::unique_ptr<StorageServer> srv;
  std::shared_ptr<lib::clock::FakeClock> clock;
  Context ctx;
};

TEST_F(QuarnBackendTest, EveryOperationRoundTripsThroughTheServer) {
  auto b = Open();
  ASSERT_TRUE(b);
  auto q = lib::quantumbuffer::FromString("0123456789");
  ASSERT_FALSE(b->Save(ctx, "data/ab/abcd", *q, "tmp"));
  Put("data/cd/x", "xyz");
  Put("config", "c");

  auto st = b->Stat(ctx, "data/ab/abcd");
  ASSERT_TRUE(st) << st.error().Text();
  EXPECT_EQ(st->Size, 10);
  EXPECT_EQ(*b->Test(ctx, "config"), true);
  EXPECT_EQ(*b->Test(ctx, "nothing"), false);

  std::vector<uint8_t> buf(4);
  // The length asked for is the size of the buffer: 4 bytes from offset 3 of "0123456789" are
  // "3456".
  auto r = b->Load(ctx, "data/ab/abcd", buf, 3);
  ASSERT_FALSE(r.err) << r.err.Text();
  EXPECT_EQ(r.n, 4u);
  EXPECT_EQ(Text(buf), "3456");
  EXPECT_EQ(Text(*b->LoadFull(ctx, "data/ab/abcd")), "0123456789");
  // The offset comes before the length: 2 bytes from offset 8 are "89".
  auto s = b->LoadStream(ctx, "data/ab/abcd", 8, 2);
  ASSERT_TRUE(s);
  EXPECT_EQ(*lib::io::ReadAllString(**s), "89");

  // Here the length comes before the offset, unlike in LoadStream: 2 bytes from offset 1 of "xyz"
  // are "yz".
  auto multi = b->LoadMulti(ctx, {{"data/ab/abcd", 2, 0}, {"data/cd/x", 2, 1}});
  ASSERT_TRUE(multi) << multi.error().Text();
  ASSERT_EQ(multi->size(), 2u);
  EXPECT_EQ(Text((*multi)[0]), "01");
  EXPECT_EQ(Text((*multi)[1]), "yz");
  auto mg = srv->Requests("api/v1/bucket/multiget");
  ASSERT_EQ(mg.size(), 1u);
  // Only the size of the body is compared. The first entry has no "o" because its offset is 0, so
  // writing zero offsets out would make the body longer and fail this check.
  EXPECT_EQ(mg[0].BodySize, static_cast<int64_t>(std::string(R"([{"t":"","n":"data/ab/abcd","l":2},{"t":"","n":"data/cd/x","o":1,"l":2}])").size()));
  auto none = b->LoadMulti(ctx, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(srv->Requests("api/v1/bucket/multiget").back().BodySize, 2) << "an empty list still sends []";

  std::vector<std::string> names;
  ASSERT_FALSE(b->List(ctx, "data", true, [&](const std::string& n) {
    names.push_back(n);
    return lib::Error();
  }));
  // Sorting keeps the check independent of the order in which the server lists files. The names
  // are relative to the folder listed, without "data/".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ab/abcd", "cd/x"}));
  EXPECT_EQ(srv->Requests("api/v1/bucket/list").back().Header("X-Quarn-Recurse"), "1");
  names.clear();
  ASSERT_FALSE(b->List(ctx, "data", false, [&](const std::string& n) {
    names.push_back(n);
    return lib::Error();
  }));
  // "data" holds only the folders ab and cd, so an empty result shows that folders themselves are
  // not reported.
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(srv->Requests("api/v1/bucket/list").back().Header("X-Quarn-Recurse"), "0");
  int64_t sum = 0;
  lib::Error stop = lib::errors::New("stop");
  int calls = 0;
  // Three files exist, so ending at two calls proves that an error from the callback stops the
  // listing and comes back unchanged.
  EXPECT_EQ(b->StatList(ctx, "", true,
                        [&](const libquarn::storage::common::StatListInfo& i) {
                          sum += i.Size;
                          return ++calls == 2 ? stop : lib::Error();
                        }),
            stop);
  EXPECT_EQ(calls, 2);
  // 10 bytes of abcd, 3 of x and 1 of config make 14; the folder "data" alone would give 13.
  EXPECT_EQ(*b->StorageSize(ctx, "data"), 14) << "the whole bucket, whatever the folder";

  ASSERT_FALSE(b->Remove(ctx, "data/cd/x"));
  EXPECT_FALSE(*b->Test(ctx, "data/cd/x"));
  EXPECT_EQ(b->AssertDirExists(ctx, "data").Text(), "Invalid operation");
  EXPECT_EQ(b->DeleteDirRecursive(ctx, "data").Text(), "Invalid operation");
  EXPECT_EQ(b->Load(ctx, "config", buf, -1).err.Text(), "Unexpected negative offset");
  EXPECT_TRUE(b->FreeSpace()->IsUnlimited());
  EXPECT_GE(b->GetUploadedByteCount(), 10);
  EXPECT_GT(b->GetDownloadedByteCount(), 10);

  // The same headers on every request; parameters as headers of their own.
  auto log = srv->Requests();
  // Guards the loop below, which would pass without checking anything if the log were empty.
  ASSERT_GT(log.size(), 10u);
  for (const auto& l : log) {
    EXPECT_EQ(l.Method, "POST");
    EXPECT_EQ(l.Target.substr(0, 15), "/api/v1/bucket/") << l.Target;
    EXPECT_EQ(l.Header("User-Agent"), "QuarnBackup/20.2.0");
    EXPECT_EQ(l.Header("X-Quarn-Bucket"), "b1");
    EXPECT_EQ(l.Header("X-Quarn-BucketKey"), "k1");
  }
  // The first "get" is the Load above, with offset 3 and a buffer of 4. Later reads used the same
  // endpoint, so front() matters.
  auto get = srv->Requests("api/v1/bucket/get").front();
  EXPECT_EQ(get.Header("X-Quarn-Path"), "data/ab/abcd");
  EXPECT_EQ(get.Header("X-Quarn-Offset"), "3");
  EXPECT_EQ(get.Header("X-Quarn-Length"), "4");
  // The folder "data" passed to StorageSize does not reach the server, which is why the total
  // covers the whole bucket.
  EXPECT_EQ(srv->Requests("api/v1/bucket/totalsize").back().Header("X-Quarn-Path"), "");

  ASSERT_FALSE(b->Delete(ctx));
  EXPECT_EQ(*b->StorageSize(ctx, ""), 0);
  // The single credentials check came from Open; none of the operations repeats it.
  EXPECT_EQ(srv->Requests("api/v1/bucket/checkauth").size(), 1u);
}

TEST_F(QuarnBackendTest, FaultsAreRetriedOrReportedAsTheServerMeantThem) {
  auto b = Open();
  ASSERT_TRUE(b);
  Put("f", "0123456789");

  // 503 after the whole body arrived: retried 15 s later, both bodies counted.
  srv->AddFault("api/v1/bucket/put", Fault::WithStatus(503));
  const auto t0 = clock->Now();
  lib::Error e;
  // Save waits on the fake clock between its two attempts, so it needs Drive to move that clock
  // on.
  Drive([&] {
    auto q = lib::quantumbuffer::FromString("abcdefghij");
    e = b->Save(ctx, "g", *q, "tmp");
  });
  EXPECT_FALSE(e) << e.Text();
  // Nothing but the driver moves this clock, so the elapsed time can be compared exactly.
  EXPECT_EQ(clock->Now() - t0, 15s);
  EXPECT_EQ(srv->Requests("api/v1/bucket/put").size(), 2u);
  // Two attempts of 10 bytes each: the count covers bytes sent, not bytes stored.
  EXPECT_EQ(b->GetUploadedByteCount(), 20);

  // One injected fault and its expected outcome. The error is compared as a prefix, so the text
  // after it may vary, and requests includes the retry: 1 means the fault was final, 2 that a
  // second attempt followed.
  struct Case {
    const char* endpoint;
    Fault fault;
    std::function<lib::Error()> op;
    const char* error;  // null: success
    size_t requests;
  };
  std::vector<uint8_t> buf(4);
  // Statuses 403, 404 and 418 end the operation on the first reply. Status 408, a dropped
  // connection and a reply cut after 2 of the 4 bytes wanted are each followed by one successful
  // attempt.
  std::vector<Case> cases = {
      {"api/v1/bucket/put", Fault::WithStatus(403),
       [&] {
         auto q = lib::quantumbuffer::FromString("x");
         return b->Save(ctx, "g", *q, "tmp");
       },
       "HTTP 403", 1},
      {"api/v1/bucket/stat", Fault::WithStatus(404), [&] { return b->Stat(ctx, "f").error(); }, "stat f: ", 1},
      {"api/v1/bucket/get", Fault::WithStatus(404), [&] { return b->Load(ctx, "f", buf, 0).err; }, "HTTP 404", 1},
      {"api/v1/bucket/get", Fault::CutAt(2), [&] { return b->Load(ctx, "f", buf, 0).err; }, nullptr, 2},
      {"api/v1/bucket/get", Fault::Dropped(), [&] { return b->Load(ctx, "f", buf, 0).err; }, nullptr, 2},
      {"api/v1/bucket/list", Fault::WithStatus(408), [&] {
         return b->List(ctx, "", true, [](const std::string&) { return lib::Error(); });
       }, nullptr, 2},
      {"api/v1/bucket/list", Fault::WithStatus(418), [&] {
         return b->List(ctx, "", true, [](const std::string&) { return lib::Error(); });
       }, "List: HTTP 418", 1},
  };
  for (auto& c : cases) {
    // Several cases share an endpoint, so the log is emptied first to count the requests of one
    // case alone.
    srv->ClearLog();
    srv->AddFault(c.endpoint, c.fault);
    lib::Error got;
    Drive([&] { got = c.op(); });
    if (c.error) {
      ASSERT_TRUE(got) << c.endpoint;
      EXPECT_EQ(got.Text().substr(0, std::string(c.error).size()), c.error) << got.Text();
    } else {
      EXPECT_FALSE(got) << c.endpoint << ": " << got.Text();
    }
    EXPECT_EQ(srv->Requests(c.endpoint).size(), c.requests) << c.endpoint;
  }
  srv->AddFault("api/v1/bucket/stat", Fault::WithStatus(404));
  auto missing = b->Stat(ctx, "f");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(lib::fs::IsNotExist(missing.error())) << "callers test for the does-not-exist condition";

  // A batched reply that announces more than was asked for.
  std::string frame(8, '\0');
  // The count is little-endian, so a first byte of 100 announces 100 bytes where 64 were asked
  // for. All 100 bytes do follow, so the failure comes from the mismatch and not from a short
  // reply.
  frame[0] = 100;
  srv->AddFault("api/v1/bucket/multiget", Fault::WithStatus(200, frame + std::string(100, 'x')));
  auto m = b->LoadMulti(ctx, {{"f", 64, 0}, {"f", 1, 0}});
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().Text(), "Requested 64 byte(s) from f, but server only returned 100 byte(s)");
  // A reply that ends early is not retried.
  srv->ClearLog();
  // Four bytes are only half of the 8-byte count, so the reply ends inside the first length. A
  // single Load cut short is retried, as in the table above; a batched one is not.
  srv->AddFault("api/v1/bucket/multiget", Fault::WithStatus(200, std::string(4, '\0')));
  m = b->LoadMulti(ctx, {{"f", 1, 0}});
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), lib::io::ErrUnexpectedEof());
  EXPECT_EQ(srv->Requests("api/v1/bucket/multiget").size(), 1u);
}

TEST_F(QuarnBackendTest, TestAndTotalSizeRepliesAreChecked) {
  auto b = Open();
  ASSERT_TRUE(b);
  // The HTTP status is 200, yet the JSON carries a 403 of its own. Test has to report that as an
  // error even though Exists is true.
  srv->Route("api/v1/bucket/test", [](const HttpRequest&) {
    return HttpReply{200, R"({"Exists":true,"Status":403,"Message":"denied"})", {}};
  });
  auto t = b->Test(ctx, "x");
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().Text(), "denied (403)");
  std::string total = "12345";
  // The handler captures total by reference, so assigning to it below changes the next reply.
  srv->Route("api/v1/bucket/totalsize", [&](const HttpRequest&) { return HttpReply{200, total, {}}; });
  EXPECT_EQ(*b->StorageSize(ctx, ""), 12345);
  // The reply has to be a number from end to end; reading "12x" as 12 would hide a damaged answer.
  total = "12x";
  EXPECT_FALSE(b->StorageSize(ctx, ""));
  // A size sent as a JSON string is refused, not converted.
  srv->Route("api/v1/bucket/stat", [](const HttpRequest&) { return HttpReply{200, R"({"Size":"3"})", {}}; });
  EXPECT_FALSE(b->Stat(ctx, "x"));
}

TEST_F(QuarnBackendTest, OpenChecksTheAddressAndTheCredentials) {
  auto e = qb::Open(ctx, "", {}, nullptr, nullptr, false);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().Text(), "The server address is not set in the Storage Vault configuration");

  // Called without Drive, since a 403 is final and no retry wait is expected.
  auto bad = qb::Open(ctx, srv->URL(), {{"X-Quarn-Bucket", "b1"}, {"X-Quarn-BucketKey", "wrong"}}, nullptr, nullptr,
                      false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "HTTP 403");
  EXPECT_EQ(bad.error().Text().find("wrong"), std::string::npos);

  // Without the trailing "/", one is added.
  std::string url = srv->URL();
  // URL() ends in "/". If Open did not put it back, the endpoint would be joined directly to the
  // port, as in ":8080api/v1/bucket/get".
  url.pop_back();
  auto b = qb::Open(ctx, url, {{"X-Quarn-Bucket", "b1"}, {"X-Quarn-BucketKey", "k1"}}, nullptr, nullptr, false);
  ASSERT_TRUE(b) << b.error().Text();
  std::vector<uint8_t> buf(1);
  Put("f", "1");
  ASSERT_FALSE((*b)->Load(ctx, "f", buf, 0).err);
  EXPECT_EQ(srv->Requests("api/v1/bucket/get").back().Target, "/api/v1/bucket/get");
}

TEST_F(QuarnBackendTest, AServerThatIsDownFailsOpenAtOnceOnlyWhenNamedLocalhost) {
  // The port is noted while the server runs; after Stop the same port serves as an address where
  // nothing answers.
  const int port = srv->Port();
  srv->Stop();
  EXPECT_TRUE(qb::IsLocalServer("http://localhost:1/"));
  EXPECT_TRUE(qb::IsLocalServer("https://localhost/"));
  EXPECT_TRUE(qb::IsLocalServer("http://127.0.0.1/"));
  EXPECT_FALSE(qb::IsLocalServer("http://127.0.0.1:80/"));
  EXPECT_FALSE(qb::IsLocalServer("http://localhost.example/"));
  EXPECT_FALSE(qb::IsLocalServer("localhost/"));

  const auto t0 = clock->Now();
  // A Result needs a value or an error from the start; this placeholder is overwritten inside
  // Drive.
  lib::Result<std::shared_ptr<qb::QuarnBackend>> b = lib::Fail(lib::Error());
  Drive([&] { b = qb::Open(ctx, "http://localhost:" + std::to_string(port) + "/", {}, nullptr, nullptr, false); });
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().Text().substr(0, 16), "Retried 1 times:") << b.error().Text();
  // One attempt means no wait between attempts, so the fake clock has not moved.
  EXPECT_EQ(clock->Now(), t0);

  Drive([&] { b = qb::Open(ctx, "http://127.0.0.1:" + std::to_string(port) + "/", {}, nullptr, nullptr, false); });
  ASSERT_FALSE(b);
  auto* retried = lib::errors::As<lib::retry::RetriedError>(b.error());
  ASSERT_TRUE(retried) << b.error().Text();
  EXPECT_GE(retried->TotalAttempts(), 3);
  EXPECT_GT(clock->Now() - t0, 25min);
  EXPECT_NE(b.error().Text().find("Retried"), std::string::npos);
}

TEST_F(QuarnBackendTest, OnlyLoadSaveAndListingsTakeAConnectionToken) {
  auto sem = lib::semaphore::Must(2);
  auto b = Open(sem);
  ASSERT_TRUE(b);
  Put("f", "0123456789");
  // Each of the ten replies is held back for 60 ms so that requests overlap; with instant replies
  // the peak might stay at 1 and prove nothing about the limit.
  srv->AddFault("api/v1/bucket/get", Fault::Delayed(60ms, 10));
  // Starts the peak count afresh, leaving out the request made by Open.
  srv->ResetInFlight();
  std::vector<std::thread> ts;
  std::atomic<int> ok{0};
  for (int i = 0; i < 10; i++) {
    ts.emplace_back([&] {
      std::vector<uint8_t> buf(5);
      if (!b->Load(ctx, "f", buf, 1).err) ok++;
    });
  }
  for (auto& t : ts) t.join();
  EXPECT_EQ(ok.load(), 10);
  // Ten threads share two tokens, so a peak of exactly 2 shows both that the limit holds and that
  // it is fully used.
  EXPECT_EQ(srv->MaxInFlight(), 2);

  // With both tokens held elsewhere, the operations that take none still run.
  sem->GetToken();
  sem->GetToken();
  EXPECT_TRUE(b->LoadMulti(ctx, {{"f", 2, 0}}));
  EXPECT_TRUE(b->Stat(ctx, "f"));
  // Checks that the call succeeded, not that the file exists: the Result is tested, not the bool
  // inside it.
  EXPECT_TRUE(b->Test(ctx, "f"));
  EXPECT_FALSE(b->Remove(ctx, "f"));
  auto [c, cancel] = lib::context::WithCancel(ctx);
  // Cancelled before Load starts, while both tokens are still taken, so the cancelled context is
  // the only way out of the wait.
  cancel();
  std::vector<uint8_t> buf(1);
  EXPECT_EQ(b->Load(c, "f", buf, 0).err, lib::context::Canceled()) << "waiting for a token ends on cancel";
  sem->ReleaseToken();
  sem->ReleaseToken();
}

TEST_F(QuarnBackendTest, LineBreaksInParametersFailBeforeAnythingIsSent) {
  auto b = Open();
  ASSERT_TRUE(b);
  srv->ClearLog();
  std::vector<uint8_t> buf(1);
  auto q = lib::quantumbuffer::FromString("x");
  // Parameters travel as header lines, so a line break in a path would start a header of its own,
  // here a second X-Quarn-Bucket. CR LF, LF alone and CR alone are each tried.
  EXPECT_TRUE(b->Load(ctx, "a\r\nX-Quarn-Bucket: other", buf, 0).err);
  EXPECT_TRUE(b->Save(ctx, "a\nb", *q, "tmp"));
  EXPECT_FALSE(b->Stat(ctx, "a\rb"));
  EXPECT_TRUE(srv->Requests().empty());

  auto bad = qb::Open(ctx, srv->URL(), {{"X-Quarn-Bucket", "b1"}, {"X-Quarn-BucketKey", "k1\r\nX: y"}}, nullptr,
                      nullptr, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text().find("k1"), std::string::npos) << "the key is never shown";
  // The log has been empty since ClearLog, so this also shows that Open failed before sending its
  // credentials check.
  EXPECT_TRUE(srv->Requests().empty());
}

// Goes through the general factory instead of the backend's own Open, to check that the server,
// bucket and key fields of the location are carried over and that the path arrives as plain
// "config".
TEST_F(QuarnBackendTest, TheFactoryOpensType1003WithoutAPrefix) {
  libquarn::DestinationLocation loc;
  loc.DestinationType = libquarn::DestinationTypeQuarn;
  loc.QuarnServer = srv->URL();
  loc.QuarnBucket = "b1";
  loc.QuarnBucketKey = "k1";
  auto l = libquarn::storage::Open(ctx, loc);
  ASSERT_TRUE(l) << l.error().Text();
  Put("config", "c");
  EXPECT_EQ(*(*l)->Test(ctx, "config"), true);
  EXPECT_EQ(srv->Requests("api/v1/bucket/test").back().Header("X-Quarn-Path"), "config");
}

// Over HTTPS the server's certificate is verified: a self-signed one only passes once
// SSL_CERT_FILE names it.
TEST(QuarnBackendTLS, TheServerCertificateMustBeTrusted) {
  tests::support::TempDir dir;
  auto cert = tests::support::MakeSelfSignedCert(dir.Path());
  ASSERT_TRUE(cert) << cert.error().Text();
  StorageServer srv(StorageServer::Settings{dir.Path() + "/store", "b1", "k1", StorageServer::Options::TLS(cert->Cert, cert->Key)});
  ASSERT_FALSE(srv.Start());
  // The name "localhost" selects the policy of a single attempt. This test runs on the real clock,
  // so the normal policy would make the expected failure below take real minutes.
  const std::string url = "https://localhost:" + std::to_string(srv.Port()) + "/";
  const char* old = std::getenv("SSL_CERT_FILE");
  // Copied because changing the environment may invalidate the pointer from getenv. Afterwards old
  // is only tested for null, which tells an unset variable from an empty one.
  const std::string saved = old ? old : "";
  ::unsetenv("SSL_CERT_FILE");
  const Context ctx = Context::Background();
  auto untrusted = qb::Open(ctx, url, {{"X-Quarn-Bucket", "b1"}, {"X-Quarn-BucketKey", "k1"}}, nullptr, nullptr, false);
  EXPECT_FALSE(untrusted);
  EXPECT_TRUE(srv.Requests().empty()) << "nothing reaches an unverified server";
  ::setenv("SSL_CERT_FILE", cert->Cert.c_str(), 1);
  // The same process has already failed once with this certificate, so the trusted certificates
  // must be looked up again for this open and not kept from the first.
  auto trusted = qb::Open(ctx, url, {{"X-Quarn-Bucket", "b1"}, {"X-Quarn-BucketKey", "k1"}}, nullptr, nullptr, false);
  // EXPECT and the guard below, rather than ASSERT, let a failure carry on to the lines that
  // restore SSL_CERT_FILE for later tests.
  EXPECT_TRUE(trusted) << trusted.error().Text();
  if (trusted) {
    EXPECT_EQ(*(*trusted)->Test(ctx, "config"), false);
  }
  if (old) {
    ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
  } else {
    ::unsetenv("SSL_CERT_FILE");
  }
}

}  // namespace
