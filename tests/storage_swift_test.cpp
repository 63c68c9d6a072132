// The Swift storage location against OpenStack Swift on loopback (tempauth, version 1
// authentication, and versions 2 and 3 through an identity double that hands out the
// proxy's own tokens), a vault on it backed up and restored by the engine, and a
// scripted double for the request forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "lib/clock/clock.h"
#include "lib/encoding/base64/base64.h"
#include "lib/io/io.h"
#include "libquarn/storage/swift/swift.h"
#include "tests/support/clock_driver.h"
#include "tests/support/engine_output.h"
#include "tests/support/http_server.h"
#include "tests/support/storage_buffer.h"
#include "tests/support/swift_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
namespace swift = libquarn::storage::swift;
using tests::support::Buffer;
using tests::support::HttpReply;
using tests::support::HttpRequest;
using tests::support::HttpServer;
using tests::support::SwiftServer;
using tests::support::Text;

// A default context for calls that need nothing special. Tests that must control time derive their
// own from it with WithClock, so this shared one stays as it is.
const lib::context::Context kBg;

// One server is started for the whole suite and shared by its tests, and what a test stores stays
// on it for the tests that follow. Each test therefore uses container names of its own, which
// keeps listings and existence checks from seeing another test's objects. A new test should pick a
// new name too.
class SwiftStorageReal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    // The static pointer takes ownership from the smart pointer here, and TearDownTestSuite
    // deletes it. A failed start leaves it null, with the cause kept in why_.
    server_ = SwiftServer::Start(why).release();
    if (!server_) why_ = why;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test's body from running, so no test reaches the null
  // server, and each one reports why the start failed.
  void SetUp() override { ASSERT_NE(server_, nullptr) << why_; }
  // Settings for version 1 authentication with the server's own user and key. Prefix and policy
  // are left unset, so a location opened with these uses object names exactly as given.
  libquarn::SwiftDestinationLocation Settings(const std::string& container) const {
    libquarn::SwiftDestinationLocation s;
    s.AuthURL = server_->AuthV1URL();
    s.Username = SwiftServer::kUser;
    s.APIKey = SwiftServer::kKey;
    s.Container = container;
    return s;
  }
  static SwiftServer* server_;
  static std::string why_;
};
SwiftServer* SwiftStorageReal::server_ = nullptr;
std::string SwiftStorageReal::why_;

TEST_F(SwiftStorageReal, OpenCreatesTheContainerWithThePolicy) {
  auto s = Settings("c-policy");
  // The policy is asked for as "yellow", but the server reports it as "Policy-0". The check below
  // compares the name the server gives back, not the one sent.
  s.DefaultContainerPolicy = "yellow";
  auto b = swift::Open(kBg, s, nullptr, nullptr, false);
  ASSERT_TRUE(b) << b.error().Text();
  lib::httpclient::Client http;
  swift::Connection conn(s, http);
  // A connection made by hand has to authenticate before it asks for the container. An Error is
  // true when it holds a failure, so ASSERT_FALSE means success here, while a result such as
  // Open's is true on success.
  ASSERT_FALSE(conn.Authenticate(kBg));
  auto h = conn.Container(kBg, "c-policy");
  ASSERT_TRUE(h);
  std::string policy;
  // HTTP header names are case-insensitive, so the name is compared without regard to case.
  for (const auto& [k, v] : *h)
    if (strcasecmp(k.c_str(), "X-Storage-Policy") == 0) policy = v;
  EXPECT_EQ(policy, "Policy-0");
  // A second open finds it.
  EXPECT_TRUE(swift::Open(kBg, s, nullptr, nullptr, false));
  EXPECT_EQ((*b)->Location(), "c-policy");
}

TEST_F(SwiftStorageReal, ObjectsRoundTrip) {
  auto b = swift::Open(kBg, Settings("c-objects"), nullptr, nullptr, false);
  ASSERT_TRUE(b) << b.error().Text();
  auto& loc = **b;
  // "d0/x" begins with the same letter as folder "d" but lies outside it, so a prefix match that
  // forgot the slash would show up in the listing, the size and the recursive delete below.
  for (const char* p : {"d/a", "d/sub/b", "d/sub/deeper/c", "d0/x", "tiny"}) {
    Buffer buf(std::string(p) == "tiny" ? "four" : "0123456789abcdefghij");
    ASSERT_FALSE(loc.Save(kBg, p, *buf.qb, "tmp")) << p;
  }
  // Four objects of 20 bytes and "tiny" with 4 make 84.
  EXPECT_EQ(loc.GetUploadedByteCount(), 4 * 20 + 4);
  std::vector<uint8_t> ten(10);
  // The buffer's size is the length asked for: 10 bytes from offset 3 of "0123456789abcdefghij"
  // are "3456789abc".
  auto r = loc.Load(kBg, "d/a", ten, 3);
  ASSERT_FALSE(r.err) << r.err.Text();
  EXPECT_EQ(Text(ten), "3456789abc");
  const int64_t before = loc.GetDownloadedByteCount();
  // An object shorter than the buffer is an error, not a short read: n stays 0 although 4 bytes
  // came in, and those 4 still count as downloaded.
  r = loc.Load(kBg, "tiny", ten, 0);
  EXPECT_EQ(r.n, 0u);
  EXPECT_EQ(r.err.Text(), "tiny: read 4 byte(s) expected 10");
  EXPECT_EQ(loc.GetDownloadedByteCount() - before, 4);
  auto full = loc.LoadFull(kBg, "tiny");
  ASSERT_TRUE(full) << full.error().Text();
  EXPECT_EQ(Text(*full), "four");
  auto st = loc.Stat(kBg, "d/sub/b");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->Size, 20);
  // A missing object is a plain false from Test, not an error.
  auto t = loc.Test(kBg, "d/missing");
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_FALSE(*t);

  // Collects the names a listing gives, which are relative to the listed folder. A set is used
  // because the order of the listing is not what is checked; returning an empty Error tells List
  // to go on.
  auto names = [&](const char* dir, bool rec) {
    std::set<std::string> out;
    EXPECT_FALSE(loc.List(kBg, dir, rec, [&](const std::string& n) {
      out.insert(n);
      return lib::Error();
    }));
    return out;
  };
  // Without recursion only objects directly in the folder are given: "sub" is not reported as an
  // entry. A trailing slash on the folder, as in the next call, makes no difference.
  EXPECT_EQ(names("d", false), (std::set<std::string>{"a"}));
  EXPECT_EQ(names("d/", true), (std::set<std::string>{"a", "sub/b", "sub/deeper/c"}));
  auto size = loc.StorageSize(kBg, "d");
  ASSERT_TRUE(size);
  // The three objects under "d" have 20 bytes each; "d0/x" must not add its own 20.
  EXPECT_EQ(*size, 60);
  // A failing callback ends the listing with its error.
  int calls = 0;
  lib::Error stop = lib::errors::New("stop");
  EXPECT_EQ(loc.List(kBg, "d", true, [&](const std::string&) {
    calls++;
    return stop;
  }), stop);
  EXPECT_EQ(calls, 1);

  ASSERT_FALSE(loc.DeleteDirRecursive(kBg, "d"));
  EXPECT_EQ(names("d", true), (std::set<std::string>{}));
  EXPECT_EQ(names("d0", true), (std::set<std::string>{"x"}));
  ASSERT_FALSE(loc.Remove(kBg, "tiny"));
  // The first Remove took the object away, so the second one fails: removing a missing object is
  // an error, not a silent success.
  EXPECT_TRUE(loc.Remove(kBg, "tiny").Text().starts_with("conn.ObjectDelete: "));
}

// Each listed object carries the time the store gives it (a cleanup's grace for young
// packs rests on it): the time it was written, to the second.
TEST_F(SwiftStorageReal, ListingsGiveEachObjectItsTime) {
  auto b = swift::Open(kBg, Settings("c-times"), nullptr, nullptr, false);
  ASSERT_TRUE(b) << b.error().Text();
  Buffer buf("young");
  tests::support::ExpectListedWithTheTimeOfItsSave(**b, kBg, "data",
                                                   [&] { return (*b)->Save(kBg, "data/aa", *buf.qb, "tmp"); });
}

TEST_F(SwiftStorageReal, ExistingObjectIsNeverReplaced) {
  auto b = swift::Open(kBg, Settings("c-exists"), nullptr, nullptr, false);
  ASSERT_TRUE(b) << b.error().Text();
  Buffer first("first");
  ASSERT_FALSE((*b)->Save(kBg, "k", *first.qb, "tmp"));
  // Taken after the first save, so the comparison at the end measures the refused save alone.
  const int64_t up = (*b)->GetUploadedByteCount();
  // The refused save is retried ten times before it gives up. With a fake clock in its context,
  // driven until the save returns, the waits between tries take no real time.
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(kBg, clock);
  Buffer second("other");
  lib::Error e;
  tests::support::DriveUntilDone(*clock, {[&] { e = (*b)->Save(ctx, "k", *second.qb, "tmp"); }});
  ASSERT_TRUE(e);
  EXPECT_NE(e.Text().find("key already exists"), std::string::npos) << e.Text();
  EXPECT_NE(e.Text().find("Retried 10 times"), std::string::npos) << e.Text();
  // A refused save adds nothing to the count, and the content read back below is still the first
  // one.
  EXPECT_EQ((*b)->GetUploadedByteCount(), up);
  auto full = (*b)->LoadFull(kBg, "k");
  ASSERT_TRUE(full);
  EXPECT_EQ(Text(*full), "first");
}

TEST_F(SwiftStorageReal, EngineBackupAndRestore) {
  tests::support::TempDir root("swift-vault");
  std::string src = root / "src";
  fs::create_directories(src + "/sub");
  tests::support::WriteFile(src + "/a.bin", tests::support::RandomBytes(300000, 9));
  tests::support::WriteFile(src + "/sub/b.txt", "hello\n");
  // The server's address is known only at run time, so it is spliced between two raw strings. The
  // container and the prefix differ from each other, so that the check on "team/v/config" can tell
  // them apart.
  std::string json = R"({"DestinationType":1007,"Swift":{"Username":"test:tester","APIKey":"testing","AuthURL":")" +
                     server_->AuthV1URL() + R"(","Container":"vaults","Prefix":"team/v","DefaultContainerPolicy":"yellow"}})";
  auto env = tests::support::VaultEnv(json);
  std::string why;
  std::string id = tests::support::InitAndBackup(env, src, why);
  ASSERT_FALSE(id.empty()) << why;
  // This location has no prefix, so it sees the vault's objects under their full names. Finding
  // "team/v/config" shows that the engine put its prefix in front of "config".
  auto b = swift::Open(kBg, Settings("vaults"), nullptr, nullptr, false);
  ASSERT_TRUE(b);
  auto t = (*b)->Test(kBg, "team/v/config");
  ASSERT_TRUE(t);
  EXPECT_TRUE(*t);
  EXPECT_EQ(tests::support::RestoreAndCompare(env, id, src, root / "dst", "a.bin"), "");
}

// Versions 2 and 3 of the identity service: a double that hands out the proxy's own
// token and storage URL in the service's reply shape.
TEST_F(SwiftStorageReal, IdentityVersions2And3) {
  // Only the identity service is played by a double. The token and storage URL come from the real
  // server, so the saves and loads below go to it and succeed only if the client took both from
  // the reply correctly.
  auto grant = server_->Authenticate();
  ASSERT_FALSE(grant.Token.empty());
  HttpServer id;
  ASSERT_FALSE(id.Start());
  std::string v3body, v2body;
  // Version 3 gives the token in a header and the catalog in the body. Of the object-store
  // endpoints, the first has the right region but is internal, the second is public but in another
  // region, and only the last is both public and in r1. A client that took the first one, or
  // checked just one of the two fields, would get an address that does not serve the store.
  id.Route("v3/auth/tokens", [&](const HttpRequest& r) {
    v3body = r.Body;
    return HttpReply{201,
                     R"({"token":{"catalog":[{"type":"identity","endpoints":[]},{"type":"object-store","endpoints":[)"
                     R"({"interface":"internal","region":"r1","url":"http://127.0.0.1:1/none"},)"
                     R"({"interface":"public","region":"r2","url":"http://127.0.0.1:1/other"},)"
                     R"({"interface":"public","region":"r1","url":")" +
                         grant.StorageURL + R"("}]}]}})",
                     {{"X-Subject-Token", grant.Token}}};
  });
  // Version 2 carries the token inside the body, and each endpoint names its public address in a
  // field of its own.
  id.Route("v2.0/tokens", [&](const HttpRequest& r) {
    v2body = r.Body;
    return HttpReply{200,
                     R"({"access":{"token":{"id":")" + grant.Token +
                         R"("},"serviceCatalog":[{"type":"object-store","endpoints":[{"region":"r1","publicURL":")" +
                         grant.StorageURL + R"("}]}]}})",
                     {}};
  });
  for (const char* path : {"v3", "v2.0"}) {
    SCOPED_TRACE(path);
    libquarn::SwiftDestinationLocation s;
    s.AuthURL = id.URL() + path;
    s.Username = "u";
    s.APIKey = "k";
    s.Region = "r1";
    s.Tenant = "proj";
    // The second character of the path tells the versions apart: "v3" gives "c-identity-3" and
    // "v2.0" gives "c-identity-2". Separate containers keep the second round from meeting the
    // object "o" of the first, which Save would refuse to replace.
    s.Container = std::string("c-identity-") + (path[1] == '3' ? "3" : "2");
    auto b = swift::Open(kBg, s, nullptr, nullptr, false);
    ASSERT_TRUE(b) << b.error().Text();
    Buffer buf("abc");
    ASSERT_FALSE((*b)->Save(kBg, "o", *buf.qb, "tmp"));
    auto full = (*b)->LoadFull(kBg, "o");
    ASSERT_TRUE(full);
    EXPECT_EQ(Text(*full), "abc");
  }
  // The same Tenant setting goes out as the project's name in version 3 and as tenantName in
  // version 2.
  EXPECT_NE(v3body.find(R"("project":{"name":"proj")"), std::string::npos) << v3body;
  EXPECT_NE(v2body.find(R"("tenantName":"proj")"), std::string::npos) << v2body;
}

// The request forms, on a double that speaks version 1 authentication itself.
class SwiftStorageDouble : public ::testing::Test {
 protected:
  // Each test gets a fresh server with two routes: authentication, whose storage URL points back
  // at this same server, and the container, which is missing until a PUT creates it.
  void SetUp() override {
    ASSERT_FALSE(srv_.Start());
    srv_.Route("auth/v1.0", [this](const HttpRequest&) {
      return HttpReply{200, "", {{"X-Storage-Url", srv_.URL() + "v1/AUTH_t"}, {"X-Auth-Token", "tok"}}};
    });
    srv_.Route("v1/AUTH_t/c", [this](const HttpRequest& r) {
      // Set before the reply is chosen, so the PUT itself is already answered with 204, as is each
      // later request for the container.
      if (r.Method == "PUT") created_ = true;
      return HttpReply{created_ ? 204 : 404, "", {}};
    });
  }
  // No user or key is set, since the double hands out its token without looking at the request.
  libquarn::SwiftDestinationLocation Settings() {
    libquarn::SwiftDestinationLocation s;
    s.AuthURL = srv_.URL() + "auth/v1.0";
    s.Container = "c";
    return s;
  }
  HttpServer srv_;
  bool created_ = false;
};

TEST_F(SwiftStorageDouble, ContainerWithoutPolicyAndRangeForms) {
  auto b = swift::Open(kBg, Settings(), nullptr, nullptr, false);
  ASSERT_TRUE(b) << b.error().Text();
  auto puts = srv_.Requests("v1/AUTH_t/c");
  // Opening takes two requests: a look that gets 404, then the PUT that creates the container.
  // With no policy in the settings, the PUT carries no policy header.
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[1].Method, "PUT");
  EXPECT_EQ(puts[1].Header("X-Storage-Policy"), "");
  EXPECT_EQ(puts[1].Header("X-Auth-Token"), "tok");
  // The double sends all ten bytes whatever range is asked for; what is tested is the header the
  // client sends.
  srv_.Route("v1/AUTH_t/c/o", [](const HttpRequest&) { return HttpReply{200, "0123456789", {}}; });
  // An empty buffer means up to the end of the object: no Range header at offset 0, and an open
  // range from offset 5.
  std::vector<uint8_t> ten(10), none;
  EXPECT_FALSE((*b)->Load(kBg, "o", ten, 0).err);
  EXPECT_FALSE((*b)->Load(kBg, "o", none, 0).err);
  EXPECT_FALSE((*b)->Load(kBg, "o", none, 5).err);
  EXPECT_EQ((*b)->Load(kBg, "o", ten, -1).err.Text(), "offset is negative");
  auto log = srv_.Requests("v1/AUTH_t/c/o");
  // Four loads but three requests: the negative offset is refused before anything is sent.
  ASSERT_EQ(log.size(), 3u);
  // The end of an HTTP range is inclusive, so 10 bytes from 0 end at 0 + 10 - 1 = 9.
  EXPECT_EQ(log[0].Header("Range"), "bytes=0-9");
  EXPECT_EQ(log[1].Header("Range"), "");
  EXPECT_EQ(log[2].Header("Range"), "bytes=5-");
}

TEST_F(SwiftStorageDouble, FailuresAreWrapped) {
  auto s = Settings();
  // The version is found from the URL's path, and "auth" alone has none.
  s.AuthURL = srv_.URL() + "auth";
  auto b = swift::Open(kBg, s, nullptr, nullptr, false);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().Text(), "conn.Authenticate: Can't find AuthVersion in AuthUrl - set explicitly");
  // The fault is spent on the open that fails; the next open on the same path goes through.
  srv_.AddFault("v1/AUTH_t/c", tests::support::Fault::WithStatus(500));
  b = swift::Open(kBg, Settings(), nullptr, nullptr, false);
  ASSERT_FALSE(b);
  EXPECT_TRUE(b.error().Text().starts_with("conn.Container: ")) << b.error().Text();
  b = swift::Open(kBg, Settings(), nullptr, nullptr, false);
  ASSERT_TRUE(b);
  srv_.AddFault("v1/AUTH_t/c/o", tests::support::Fault::WithStatus(503));
  // Only a missing object makes Test answer false. A 503 says nothing about whether the object is
  // there, so it must come back as an error.
  auto t = (*b)->Test(kBg, "o");
  ASSERT_FALSE(t);
  EXPECT_TRUE(t.error().Text().starts_with("conn.Object: ")) << t.error().Text();
  // A token that ran out is renewed once.
  srv_.Route("v1/AUTH_t/c/o", [](const HttpRequest&) { return HttpReply{200, "", {{"Content-Length", "7"}}}; });
  srv_.AddFault("v1/AUTH_t/c/o", tests::support::Fault::WithStatus(401));
  // The fault answers the first request with 401, so the size of 7 can only come from the repeat
  // made with the new token.
  auto st = (*b)->Stat(kBg, "o");
  ASSERT_TRUE(st) << st.error().Text();
  EXPECT_EQ(st->Size, 7);
}

TEST_F(SwiftStorageDouble, UploadsAreTypedAndCounted) {
  auto b = swift::Open(kBg, Settings(), nullptr, nullptr, false);
  ASSERT_TRUE(b) << b.error().Text();
  // 202cb962ac59075b964b07152d234b70 is the MD5 of "123".
  std::string stored;
  // Save looks for the object before it uploads, so HEAD must say 404 until a body is stored, or
  // the save would be refused as a key that exists.
  srv_.Route("v1/AUTH_t/c/n", [&](const HttpRequest& r) {
    if (r.Method == "HEAD") {
      if (stored.empty()) return HttpReply{404, "", {}};
      return HttpReply{200, "", {{"Content-Length", std::to_string(stored.size())}}};
    }
    stored = r.Body;
    EXPECT_EQ(r.Header("Content-Type"), "binary/octet-stream");
    // The client compares this Etag with the MD5 of what it sent; they agree, so the upload is
    // accepted and its 3 bytes are counted.
    return HttpReply{201, "", {{"Etag", "202cb962ac59075b964b07152d234b70"}}};
  });
  Buffer buf("123");
  ASSERT_FALSE((*b)->Save(kBg, "n", *buf.qb, "tmp"));
  EXPECT_EQ((*b)->GetUploadedByteCount(), 3);
}

TEST_F(SwiftStorageDouble, ACorruptedUploadCountsNothing) {
  auto b = swift::Open(kBg, Settings(), nullptr, nullptr, false);
  ASSERT_TRUE(b);
  // HEAD goes on answering 404, so every retry gets as far as uploading again, and the error seen
  // is the checksum's and not that the key exists.
  srv_.Route("v1/AUTH_t/c/bad", [](const HttpRequest& r) {
    if (r.Method == "HEAD") return HttpReply{404, "", {}};
    return HttpReply{201, "", {{"Etag", "00000000000000000000000000000000"}}};
  });
  // The failing save is retried, and the fake clock lets the waits pass without real time.
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(kBg, clock);
  Buffer buf("123");
  lib::Error e;
  tests::support::DriveUntilDone(*clock, {[&] { e = (*b)->Save(ctx, "bad", *buf.qb, "tmp"); }});
  ASSERT_TRUE(e);
  EXPECT_NE(e.Text().find("client.PutObject: Object corrupted"), std::string::npos) << e.Text();
  // Bytes are counted only once the checksum agrees, so the uploads that failed add nothing.
  EXPECT_EQ((*b)->GetUploadedByteCount(), 0);
}

TEST(SwiftStorageEngine, AuthURLWithoutVersionFailsInitAndWritesNothing) {
  // The URL's path carries no version, so the error expected is about the URL itself and not about
  // a connection.
  std::string json =
      R"({"DestinationType":1007,"Swift":{"Username":"u","APIKey":"k","AuthURL":"http://127.0.0.1:1/auth","Container":"c"}})";
  auto r = tests::support::RunEngine({"init"}, {{"QUARN_DEVICE_ID", "device-1"},
                                                {"QUARN_ENGINE1_PASSWORD", "vault key"},
                                                {"QUARN_ENGINE1_REPOSITORY", json}});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Can't find AuthVersion in AuthUrl - set explicitly"), std::string::npos) << r.err;
}

}  // namespace
