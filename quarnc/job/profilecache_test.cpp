#include "quarnc/job/profilecache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/httpclient/form.h"
#include "tests/support/http_server.h"

namespace quarnc::job {
namespace {

using tests::support::HttpReply;
using tests::support::HttpRequest;
using tests::support::HttpServer;

std::string FieldOf(const std::string& body, const std::string& name) {
  auto fields = lib::httpclient::DecodeForm(body);
  if (!fields) return "<bad form>";
  for (const auto& [k, v] : *fields)
    if (k == name) return v;
  return "<absent>";
}

// A server that owns one profile and its hash: a store must name the current hash,
// else it is refused as the real server refuses an edit of a changed profile.
class ProfileServer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server_.Start());
    args_.Username = "alice1";
    args_.Password = "password1";
    args_.ServerURL = server_.URL();
    args_.CurrentDeviceID = "dev1";
    profileJSON_ = R"({"Username":"alice1","LanguageCode":"de_DE","MaximumDevices":0})";
    server_.Route("api/v1/user/get-profile-and-hash", [this](const HttpRequest&) {
      std::lock_guard<std::mutex> l(mu_);
      if (!getReply_.empty()) return HttpReply{200, getReply_, {}};
      return HttpReply{200, R"({"Status":200,"ProfileHash":"h)" + std::to_string(version_) + R"(","Profile":)" +
                                profileJSON_ + "}",
                       {}};
    });
    server_.Route("api/v1/user/set-profile-hash", [this](const HttpRequest& r) {
      std::lock_guard<std::mutex> l(mu_);
      storedBasedOn_.push_back(FieldOf(r.Body, "ProfileHash"));
      if (!setReply_.empty()) return HttpReply{200, setReply_, {}};
      if (FieldOf(r.Body, "ProfileHash") != "h" + std::to_string(version_))
        return HttpReply{200, R"({"Status":409,"Message":"The profile was changed by someone else"})", {}};
      profileJSON_ = FieldOf(r.Body, "ProfileData");
      version_++;
      return HttpReply{200, R"({"Status":200,"ProfileHash":"h)" + std::to_string(version_) + R"("})", {}};
    });
  }
  size_t Gets() { return server_.Requests("api/v1/user/get-profile-and-hash").size(); }
  size_t Sets() { return server_.Requests("api/v1/user/set-profile-hash").size(); }
  void ChangeOnServer() {
    std::lock_guard<std::mutex> l(mu_);
    version_++;
  }

  HttpServer server_;
  config::CommandLineArguments args_;
  ProfileCache cache_;
  std::mutex mu_;
  std::string profileJSON_;
  int version_ = 1;
  std::string getReply_, setReply_;
  std::vector<std::string> storedBasedOn_;
};

TEST_F(ProfileServer, FetchIsCachedAndShared) {
  auto a = cache_.GetProfile(args_);
  ASSERT_TRUE(a) << a.error().Text();
  auto b = cache_.GetProfile(args_);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->get(), b->get());
  EXPECT_EQ(Gets(), 1u);
  EXPECT_EQ((*a)->LanguageCode, "de_DE");
  EXPECT_EQ(cache_.CachedHash(), "h1");
  // Repaired after the fetch: the defaults are filled in.
  EXPECT_FALSE((*a)->LocalTimezone.empty());

  // A fresh fetch hands out a new record and leaves the held one as it was.
  ChangeOnServer();
  auto c = cache_.GetProfile_noCache(args_);
  ASSERT_TRUE(c);
  EXPECT_NE(c->get(), a->get());
  EXPECT_EQ(cache_.CachedHash(), "h2");
  EXPECT_EQ(cache_.GetProfile(args_)->get(), c->get());
}

TEST_F(ProfileServer, FetchFailuresLeaveTheCacheEmpty) {
  struct Case {
    std::string reply, text;
  };
  const Case cases[] = {
      {R"({"Status":200,"ProfileHash":"h","Profile":{"Username":""}})",
       "Malformed response from the server: Bad profile"},
      {R"({"Status":200,"ProfileHash":"h"})", "Malformed response from the server: Bad profile"},
      {R"({"Status":403,"Message":"Bad login"})", "Bad login"},
      {R"({"Status":0,"Message":"x"})", "Malformed response from the server: Missing status"},
      {R"({"Message":"x"})", "Malformed response from the server: Missing status"},
  };
  for (const auto& c : cases) {
    getReply_ = c.reply;
    auto p = cache_.GetProfile(args_);
    ASSERT_FALSE(p) << c.reply;
    EXPECT_EQ(p.error().Text(), c.text) << c.reply;
    EXPECT_EQ(cache_.Cached(), nullptr);
  }
  // A transport failure is handed on unchanged.
  server_.AddFault("api/v1/user/get-profile-and-hash", tests::support::Fault::WithStatus(502));
  EXPECT_EQ(cache_.GetProfile(args_).error().Text(), "HTTP 502");
}

TEST_F(ProfileServer, SetProfileStoresOnTheCachedHash) {
  libquarn::UserProfileConfig p;
  p.Username = "alice1";
  p.MaximumDevices = 7;
  // Nothing fetched yet: the edit is based on no hash, and the server refuses it.
  lib::Error e = cache_.SetProfile(args_, p);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "The profile was changed by someone else");
  EXPECT_EQ(storedBasedOn_.back(), "");
  EXPECT_EQ(cache_.Cached(), nullptr);

  ASSERT_TRUE(cache_.GetProfile(args_));
  ASSERT_FALSE(cache_.SetProfile(args_, p));
  EXPECT_EQ(storedBasedOn_.back(), "h1");
  EXPECT_EQ(cache_.CachedHash(), "h2");
  EXPECT_EQ(cache_.Cached()->MaximumDevices, 7);
  EXPECT_NE(profileJSON_.find(R"("MaximumDevices":7)"), std::string::npos);

  // Changed on the server in between: refused, and the cache keeps what it had.
  ChangeOnServer();
  p.MaximumDevices = 8;
  EXPECT_TRUE(cache_.SetProfile(args_, p));
  EXPECT_EQ(cache_.Cached()->MaximumDevices, 7);
  EXPECT_EQ(cache_.CachedHash(), "h2");
}

TEST_F(ProfileServer, StoreRepliesThatAreNotUsable) {
  ASSERT_TRUE(cache_.GetProfile(args_));
  auto before = cache_.Cached();
  libquarn::UserProfileConfig p = *before;
  p.MaximumDevices = 3;
  struct Case {
    std::string reply, text;
  };
  const Case cases[] = {
      {R"({"Status":200,"ProfileHash":""})", "Malformed response from the server: Invalid hash"},
      {R"({"Status":0})", "Malformed response from the server"},
      {R"({"Status":500,"Message":"Database is down"})", "Database is down"},
  };
  for (const auto& c : cases) {
    setReply_ = c.reply;
    lib::Error e = cache_.SetProfile(args_, p);
    ASSERT_TRUE(e) << c.reply;
    EXPECT_EQ(e.Text(), c.text);
    EXPECT_EQ(cache_.Cached(), before);
    EXPECT_EQ(cache_.CachedHash(), "h1");
  }
}

TEST_F(ProfileServer, MutateProfileEditsTheLatestProfile) {
  ASSERT_TRUE(cache_.GetProfile(args_));
  ChangeOnServer();  // the cached hash h1 is stale; the mutation fetches h2 afresh
  ASSERT_FALSE(cache_.MutateProfile(args_, [](libquarn::UserProfileConfig& p) {
    p.MaximumDevices = 5;
    return lib::Error();
  }));
  EXPECT_EQ(storedBasedOn_.back(), "h2");
  EXPECT_EQ(Gets(), 2u);
  // The stored profile is the cache now: no request for it.
  EXPECT_EQ(cache_.GetProfile(args_).value()->MaximumDevices, 5);
  EXPECT_EQ(Gets(), 2u);
  EXPECT_EQ(cache_.CachedHash(), "h3");
}

TEST_F(ProfileServer, MutateProfileThatChangesNothingOrFails) {
  EXPECT_FALSE(cache_.MutateProfile(args_, [](libquarn::UserProfileConfig&) { return ErrProfileUnchanged(); }));
  EXPECT_EQ(Gets(), 1u);
  EXPECT_EQ(Sets(), 0u);
  EXPECT_EQ(cache_.Cached(), nullptr);

  lib::Error mine = lib::errors::New("not today");
  lib::Error e = cache_.MutateProfile(args_, [&](libquarn::UserProfileConfig& p) {
    p.MaximumDevices = 9;
    return mine;
  });
  EXPECT_EQ(e, mine);
  EXPECT_EQ(Sets(), 0u);

  // A failed fetch is returned before the callback runs.
  getReply_ = R"({"Status":403,"Message":"Bad login"})";
  bool called = false;
  e = cache_.MutateProfile(args_, [&](libquarn::UserProfileConfig&) {
    called = true;
    return lib::Error();
  });
  EXPECT_EQ(e.Text(), "Bad login");
  EXPECT_FALSE(called);
}

TEST_F(ProfileServer, ConcurrentMutationsOfOneProcessDoNotOverlap) {
  // Each edit reads the counter and stores it plus one; an edit based on a stale read
  // would be refused by the hash check, so every edit succeeding shows they ran one
  // after another.
  constexpr int kEdits = 6;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kEdits; i++) {
    threads.emplace_back([&] {
      lib::Error e = cache_.MutateProfile(args_, [](libquarn::UserProfileConfig& p) {
        p.MaximumDevices++;
        return lib::Error();
      });
      if (e) failures++;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(cache_.GetProfile(args_).value()->MaximumDevices, kEdits);
  EXPECT_NE(profileJSON_.find(R"("MaximumDevices":6)"), std::string::npos);
}

TEST(ProfileUnchanged, IsOneValueKnownByIdentity) {
  EXPECT_EQ(ErrProfileUnchanged(), ErrProfileUnchanged());
  EXPECT_EQ(ErrProfileUnchanged().Text(), "26f1e082-8d8e-4ec4-9ea5-f180f022dfbb");
  EXPECT_FALSE(lib::errors::New("26f1e082-8d8e-4ec4-9ea5-f180f022dfbb") == ErrProfileUnchanged());
}

}  // namespace
}  // namespace quarnc::job
