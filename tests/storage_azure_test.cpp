// The Azure Blob storage backend against the blob service emulator (and a proxy before
// it for scripted faults), and a whole vault on it through torvik.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "lib/encoding/base64/base64.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/semaphore/semaphore.h"
#include "libquarn/storage/azureblob/azureblob.h"
#include "libquarn/storage/storage.h"
#include "tests/support/azurite.h"
#include "tests/support/engine_output.h"
#include "tests/support/eventually.h"
#include "tests/support/storage_buffer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace az = libquarn::storage::azureblob;
using lib::context::Context;
using tests::support::Azurite;
using tests::support::BlobProxy;
using tests::support::HttpReply;
using tests::support::HttpRequest;
using tests::support::RandomBytes;

constexpr int64_t MiB = 1 << 20;

// One emulator serves the whole suite, while each test gets a proxy of its own in front of it. Loc
// gives the backend the proxy's realm, so requests made through Open are logged and can be
// answered by Intercept. Containers stay in the emulator after a test ends, so each test uses
// container names that no other test uses.
class AzureBlob : public ::testing::Test {
 protected:
  // The emulator is released into a raw static pointer, so TearDownTestSuite has to delete it. A
  // null pointer here means no emulator, and SetUp then skips with the reason in whyNot_.
  static void SetUpTestSuite() { emu_ = Azurite::Start(whyNot_).release(); }
  static void TearDownTestSuite() {
    delete emu_;
    emu_ = nullptr;
  }
  // Both the skip and a failed ASSERT return from SetUp, and gtest then leaves out the test body.
  // Bodies can therefore use proxy_ without a null check.
  void SetUp() override {
    if (!emu_) GTEST_SKIP() << whyNot_;
    proxy_ = std::make_unique<BlobProxy>(emu_->Port());
    ASSERT_FALSE(proxy_->Start());
  }

  libquarn::AzureDestinationLocation Loc(std::string container) const {
    libquarn::AzureDestinationLocation l;
    l.AZBAccountName = Azurite::kAccount;
    l.AZBAccountKey = Azurite::kKey;
    l.AZBContainer = std::move(container);
    l.AZBRealm = proxy_->Realm();
    return l;
  }
  // ASSERT cannot be used in a function that returns a value, so a failed open is recorded with
  // EXPECT and gives null. Callers check the pointer before they use it.
  std::shared_ptr<az::AzureBlobBackend> Open(const std::string& container,
                                             std::shared_ptr<lib::semaphore::Semaphore> sem = nullptr) {
    auto b = az::Open(ctx_, Loc(container), nullptr, std::move(sem), false);
    EXPECT_TRUE(b) << (b ? "" : b.error().Text());
    return b ? *b : nullptr;
  }
  // An error converts to true, so ASSERT_FALSE(Save(...)) means that the save went through. The
  // context is the background one; a save under another context has to call the backend directly.
  static lib::Error Save(az::AzureBlobBackend& b, const std::string& path, const std::string& data) {
    auto qb = lib::quantumbuffer::FromString(data);
    return b.Save(Context::Background(), path, *qb, "tmp");
  }
  // Requests that reached the proxy with this text in their target.
  size_t Count(const std::string& needle, const std::string& method = "PUT") const {
    // Each match adds 0 or 1, since the && is evaluated before the addition. With the default
    // method, reads such as the GET of a block list stay out of the count.
    size_t n = 0;
    for (const auto& r : proxy_->Server().Requests()) n += r.Method == method && r.Target.find(needle) != std::string::npos;
    return n;
  }

  static Azurite* emu_;
  static std::string whyNot_;
  std::unique_ptr<BlobProxy> proxy_;
  Context ctx_ = Context::Background();
};

Azurite* AzureBlob::emu_ = nullptr;
std::string AzureBlob::whyNot_;

TEST_F(AzureBlob, OpenChecksTheContainerNameAndCreatesTheContainerOnce) {
  // Lengths 2 and 64 lie just outside the accepted range of 3 to 63. The empty log after the loop
  // shows that the length is checked before the service is asked.
  for (const std::string& name : std::vector<std::string>{"ab", std::string(64, 'c')}) {
    auto b = az::Open(ctx_, Loc(name), nullptr, nullptr, false);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().Text(), "Container must be between 3 and 63 characters in length");
  }
  EXPECT_TRUE(proxy_->Server().Requests().empty());

  ASSERT_TRUE(Open("made-at-open"));
  ASSERT_TRUE(Open("made-at-open"));  // exists already: accepted
  // Each open costs one request, the creation of the container. The second is answered with 409
  // because the container exists, and Open takes that as success.
  auto reqs = proxy_->Server().Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Status, 201);
  EXPECT_EQ(reqs[1].Status, 409);

  // A wrong key is refused by the service at Open.
  auto l = Loc("made-at-open");
  // The wrong key is still valid base64, so decoding it cannot be what fails; the error has to be
  // the 403 of the service.
  l.AZBAccountKey = lib::encoding::base64::StdEncoding().EncodeToString("not the key");
  auto bad = az::Open(ctx_, l, nullptr, nullptr, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(az::ServiceStatus(bad.error()), 403) << bad.error().Text();
}

TEST_F(AzureBlob, SmallDataIsOneRequestAndLargeDataCommittedBlocks) {
  auto b = Open("sizes");
  ASSERT_TRUE(b);
  // The three sizes sit around the 8 MiB limit at which a save changes from one request to blocks
  // of 4 MiB. One more cut than blocks is listed: 0, 4, 8 and 9 MiB bound three blocks, the last
  // only 1 MiB long.
  struct Case {
    int64_t size;
    std::vector<int64_t> cuts;  // block boundaries; empty: one Put Blob
  } cases[] = {
      {8 * MiB - 1, {}},
      {8 * MiB, {0, 4 * MiB, 8 * MiB}},
      {9 * MiB, {0, 4 * MiB, 8 * MiB, 9 * MiB}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string name = "data/" + std::to_string(c.size);
    const std::string data = RandomBytes(static_cast<size_t>(c.size), static_cast<uint32_t>(c.size));
    // Clearing the log drops the requests of Open and of the previous size, so the counts below
    // belong to this save alone.
    proxy_->Server().ClearLog();
    ASSERT_FALSE(Save(*b, name, data));
    auto blocks = b->BlobClient().GetBlockList(ctx_, "sizes", name);
    ASSERT_TRUE(blocks) << blocks.error().Text();
    if (c.cuts.empty()) {
      EXPECT_EQ(Count("/sizes/"), 1u);  // one Put Blob
      // This text is also part of "comp=blocklist", so a count of zero rules out a commit as well
      // as blocks.
      EXPECT_EQ(Count("comp=block"), 0u);
      // A blob written by a single Put Blob has no committed blocks, so its block list is empty
      // although the blob has content.
      EXPECT_TRUE(blocks->empty());
    } else {
      std::vector<std::string> want;
      for (size_t i = 0; i + 1 < c.cuts.size(); i++) {
        char ids[40];
        // A block's ID is its start and end offset, each as 16 hex digits, in base64. The first
        // block gives 0000000000000000 followed by 0000000000400000, as 4 MiB is 0x400000. The
        // fixed width keeps the IDs of a blob equally long, which the service requires.
        std::snprintf(ids, sizeof ids, "%016llx%016llx", static_cast<unsigned long long>(c.cuts[i]),
                      static_cast<unsigned long long>(c.cuts[i + 1]));
        want.push_back(lib::encoding::base64::StdEncoding().EncodeToString(ids));
      }
      EXPECT_EQ(*blocks, want);
      // Blocks, then one commit: no empty blob made first.
      EXPECT_EQ(Count("/sizes/"), want.size() + 1);
      EXPECT_EQ(Count("comp=blocklist"), 1u);
    }
    auto back = b->LoadFull(ctx_, name);
    ASSERT_TRUE(back) << back.error().Text();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of random bytes.
    EXPECT_TRUE(std::string(back->begin(), back->end()) == data);
    // One backend saves all three sizes, so the counter may already hold earlier uploads; only a
    // lower bound is checked.
    EXPECT_EQ(b->GetUploadedByteCount() >= c.size, true);
  }
}

TEST_F(AzureBlob, ReadsStatsTestsAndRemoves) {
  // With a single token, a call that kept it after returning would leave the next one waiting, so
  // the calls below also check that tokens are given back.
  auto sem = lib::semaphore::Must(1);
  auto b = Open("reads", sem);
  ASSERT_TRUE(b);
  const std::string data = RandomBytes(1000, 7);
  ASSERT_FALSE(Save(*b, "config", data));

  std::vector<uint8_t> buf(100);
  auto r = b->Load(ctx_, "config", buf, 900);
  ASSERT_FALSE(r.err) << r.err.Text();
  EXPECT_EQ(r.n, 100u);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), data.substr(900));
  const int64_t before = b->GetDownloadedByteCount();
  std::vector<uint8_t> big(200);
  // The read asks for bytes 900 to 1099 of 1000. It fails instead of returning a short count, yet
  // the 100 bytes that did arrive are added to the download counter.
  r = b->Load(ctx_, "config", big, 900);  // only 100 left
  EXPECT_TRUE(r.err);
  EXPECT_EQ(r.err.Text().rfind("Load: ", 0), 0u) << r.err.Text();
  EXPECT_EQ(b->GetDownloadedByteCount() - before, 100);
  r = b->Load(ctx_, "config", buf, -1);
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Text(), "Unexpected negative offset");

  {
    auto s = b->LoadStream(ctx_, "config", 10, 20);
    ASSERT_TRUE(s) << s.error().Text();
    auto all = lib::io::ReadAllString(**s);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, data.substr(10, 20));
    // The stream holds the only token until it is closed.
    auto [tctx, cancel] = lib::context::WithCancel(ctx_);
    cancel();
    // The context is already cancelled, so Stat returns an error instead of waiting for a token
    // that this same thread holds through the stream.
    EXPECT_FALSE(b->Stat(tctx, "config"));
    // Here false is the good outcome, as Close returns an error and not a result. Closing gives
    // the token back, which the Stat after this block needs.
    EXPECT_FALSE((*s)->Close());
  }
  auto st = b->Stat(ctx_, "config");
  ASSERT_TRUE(st) << st.error().Text();
  EXPECT_EQ(st->Size, 1000);
  auto missing = b->Stat(ctx_, "nothing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(az::ServiceStatus(missing.error()), 404);

  auto t = b->Test(ctx_, "config");
  ASSERT_TRUE(t);
  EXPECT_TRUE(*t);
  // For Test a missing name is a successful answer of false, whereas Stat above reports the same
  // name as a 404 error.
  t = b->Test(ctx_, "nothing");
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_FALSE(*t);

  EXPECT_FALSE(b->Remove(ctx_, "config"));
  t = b->Test(ctx_, "config");
  ASSERT_TRUE(t);
  EXPECT_FALSE(*t);
  // Removing a name that is already gone is an error with status 404, not a silent success.
  EXPECT_EQ(az::ServiceStatus(b->Remove(ctx_, "config")), 404);

  // Zero bytes are valid content: the blob exists with size 0, and LoadFull gives an empty buffer
  // and no error.
  ASSERT_FALSE(Save(*b, "empty", ""));
  st = b->Stat(ctx_, "empty");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->Size, 0);
  auto none = b->LoadFull(ctx_, "empty");
  ASSERT_TRUE(none) << none.error().Text();
  EXPECT_TRUE(none->empty());

  auto [cctx, cancel] = lib::context::WithCancel(ctx_);
  cancel();
  proxy_->Server().ClearLog();
  ASSERT_FALSE(Save(*b, "x", "y"));
  auto qb = lib::quantumbuffer::FromString("y");
  // A save under a cancelled context returns the Canceled error itself, not wrapped in another.
  // Neither this save nor the listing below reaches the proxy, as the count of one request shows.
  EXPECT_EQ(b->Save(cctx, "x", *qb, "tmp"), lib::context::Canceled());
  EXPECT_FALSE(b->List(cctx, "", true, [](const std::string&) { return lib::Error(); }).IsNull());
  EXPECT_EQ(proxy_->Server().Requests().size(), 1u);  // only the uncancelled save
}

TEST_F(AzureBlob, ListingsAreRelativeToTheFolder) {
  auto b = Open("lists");
  ASSERT_TRUE(b);
  // The sizes make a wrong match visible in a sum. The blobs under data add up to 1 + 2 + 3 = 6;
  // if the folder were matched as a bare name prefix, data2/cc would join in and give 46.
  for (const auto& [name, size] : std::vector<std::pair<std::string, int>>{
           {"data/00/aa", 1}, {"data/01/bb", 2}, {"data/top", 3}, {"data2/cc", 40}, {"config", 5}}) {
    ASSERT_FALSE(Save(*b, name, std::string(static_cast<size_t>(size), 'x')));
  }
  auto list = [&](std::string dir, bool rec) {
    std::vector<std::string> out;
    EXPECT_FALSE(b->List(ctx_, dir, rec, [&](const std::string& n) {
      out.push_back(n);
      return lib::Error();
    }));
    // Sorting makes the comparisons independent of the order in which the service lists the blobs.
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(list("data", true), (std::vector<std::string>{"00/aa", "01/bb", "top"}));
  // Without recursion only blobs directly in the folder are reported; the subfolders 00 and 01 do
  // not appear, not even as names.
  EXPECT_EQ(list("data", false), (std::vector<std::string>{"top"}));
  EXPECT_EQ(list("", false), (std::vector<std::string>{"config"}));
  EXPECT_EQ(list("", true).size(), 5u);
  EXPECT_TRUE(list("nothing", true).empty());

  std::map<std::string, int64_t> sizes;
  EXPECT_FALSE(b->StatList(ctx_, "data", true, [&](const libquarn::storage::common::StatListInfo& i) {
    sizes[i.Name] = i.Size;
    return lib::Error();
  }));
  EXPECT_EQ(sizes, (std::map<std::string, int64_t>{{"00/aa", 1}, {"01/bb", 2}, {"top", 3}}));
  sizes.clear();
  EXPECT_FALSE(b->StatList(ctx_, "data", false, [&](const libquarn::storage::common::StatListInfo& i) {
    sizes[i.Name] = i.Size;
    return lib::Error();
  }));
  EXPECT_EQ(sizes, (std::map<std::string, int64_t>{{"top", 3}}));

  auto total = b->StorageSize(ctx_, "data");
  ASSERT_TRUE(total);
  EXPECT_EQ(*total, 6);

  const lib::Error stop = lib::errors::New("stop");
  int calls = 0;
  // An error from the callback ends the walk at once and comes back unchanged: five blobs are
  // stored, but the callback runs once.
  EXPECT_EQ(b->List(ctx_, "", true, [&](const std::string&) {
    calls++;
    return stop;
  }),
            stop);
  EXPECT_EQ(calls, 1);

  EXPECT_FALSE(b->DeleteDirRecursive(ctx_, "data"));
  EXPECT_TRUE(list("data", true).empty());
  // The neighbour whose name merely starts with the same letters has to survive the deletion of
  // the folder.
  EXPECT_EQ(list("data2", true), (std::vector<std::string>{"cc"}));
}

// Each listed blob carries its Last-Modified time (a cleanup's grace for young packs
// rests on it): the time it was written, to the second.
TEST_F(AzureBlob, ListingsGiveEachBlobItsTime) {
  auto b = Open("times");
  ASSERT_TRUE(b);
  tests::support::ExpectListedWithTheTimeOfItsSave(*b, ctx_, "data", [&] { return Save(*b, "data/aa", "young"); });
}

TEST_F(AzureBlob, AFailedBlockLeavesThePreviousContent) {
  auto b = Open("faults");
  ASSERT_TRUE(b);
  ASSERT_FALSE(Save(*b, "data/p", "previous bytes"));
  // The second block of each save is refused, counted for each name apart: a failed
  // save returns while its other blocks may still be on the way.
  std::atomic<int> blocks{0}, pBlocks{0}, qBlocks{0};
  // An empty optional lets a request go on to the emulator, while a reply is sent back in its
  // place. Blocks may arrive in parallel, which is why the counters are atomic.
  proxy_->Intercept = [&](const HttpRequest& r) -> std::optional<HttpReply> {
    // The "&" after "comp=block" keeps the commit, whose target has "comp=blocklist", out of the
    // match.
    const bool p = r.Target.find("/data/p?comp=block&") != std::string::npos;
    const bool q = r.Target.find("/data/q?comp=block&") != std::string::npos;
    // The increment comes last in the condition, so only block uploads of p or q are counted.
    // Exactly the second is refused: a repeat would be counted as a later one and pass, so the
    // failed save also shows that a 403 is not retried.
    if (r.Method == "PUT" && (p || q) && ++(p ? pBlocks : qBlocks) == 2)
      return HttpReply{403,
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?><Error><Code>AuthorizationFailure</Code>"
                       "<Message>refused</Message></Error>",
                       {{"Content-Type", "application/xml"}}};
    return std::nullopt;
  };
  const std::string big = RandomBytes(static_cast<size_t>(12 * MiB), 3);
  lib::Error e = Save(*b, "data/p", big);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text().rfind("Couldn't upload block: ", 0), 0u) << e.Text();
  EXPECT_NE(e.Text().find("AuthorizationFailure"), std::string::npos) << e.Text();
  EXPECT_EQ(az::ServiceStatus(e), 403);
  // Without a commit, the blocks already uploaded do not touch the blob, and its earlier content
  // can still be read.
  EXPECT_EQ(Count("comp=blocklist"), 0u);
  auto back = b->LoadFull(ctx_, "data/p");
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->begin(), back->end()), "previous bytes");

  // A new name: nothing is left that a listing would show.
  e = Save(*b, "data/q", big);
  ASSERT_TRUE(e);
  std::vector<std::string> names;
  EXPECT_FALSE(b->List(ctx_, "data", true, [&](const std::string& n) {
    names.push_back(n);
    return lib::Error();
  }));
  EXPECT_EQ(names, (std::vector<std::string>{"p"}));

  // 503 is retried: the block goes through on the next attempt. (Only this save's
  // blocks count: a failed save returns while its other blocks may still be on the way.)
  proxy_->Server().ClearLog();
  blocks = 0;
  proxy_->Intercept = [&](const HttpRequest& r) -> std::optional<HttpReply> {
    // Only the first block upload meets the 503. The log holds that refused attempt too, hence
    // four requests for the three blocks of 12 MiB.
    if (r.Method == "PUT" && r.Target.find("/data/r?comp=block&") != std::string::npos && ++blocks == 1)
      return HttpReply{503, "", {}};
    return std::nullopt;
  };
  ASSERT_FALSE(Save(*b, "data/r", big));
  EXPECT_EQ(Count("/faults/data/r?comp=block&"), 4u);  // 3 blocks + 1 retry
  back = b->LoadFull(ctx_, "data/r");
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::string(back->begin(), back->end()) == big);

  // A refused commit fails the save, and the name keeps what it had.
  proxy_->Intercept = [&](const HttpRequest& r) -> std::optional<HttpReply> {
    // Blocks pass again under this interceptor, so the save gets as far as its last step before it
    // is refused.
    if (r.Target.find("comp=blocklist") != std::string::npos) return HttpReply{403, "", {}};
    return std::nullopt;
  };
  e = Save(*b, "data/p", big);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text().rfind("Couldn't commit object: ", 0), 0u) << e.Text();
  back = b->LoadFull(ctx_, "data/p");
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->begin(), back->end()), "previous bytes");
}

TEST_F(AzureBlob, ACancelStopsARunningRequest) {
  auto b = Open("cancels");
  ASSERT_TRUE(b);
  ASSERT_FALSE(Save(*b, "slow", "content"));
  // Shared with the proxy's tasks, which may outlive this body.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto held = std::make_shared<std::atomic<bool>>(false);
  // The flags are captured as shared pointers by value, so a task of the proxy that is still
  // running keeps them alive. Only GET is held.
  proxy_->Intercept = [release, held](const HttpRequest& r) -> std::optional<HttpReply> {
    if (r.Method == "GET") {
      *held = true;
      // not a wait: holds the answer until the test lets it go
      while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  };
  auto [cctx, cancel] = lib::context::WithCancel(ctx_);
  // The cancel comes while the proxy holds the request.
  std::thread canceller([&, cancel = cancel] {
    // The flag is set once the proxy has the GET, so the cancel meets a request under way and not
    // one still to be sent.
    tests::support::Eventually([&] { return held->load(); });
    cancel();
  });
  std::vector<uint8_t> buf(7);
  // The proxy gives no answer until release is set, and that happens only after this call. Load
  // can therefore return only because of the cancel.
  auto r = b->Load(cctx, "slow", buf, 0);
  *release = true;
  // The join comes before the ASSERT: leaving the body with the thread still joinable would end
  // the whole test program.
  canceller.join();
  ASSERT_TRUE(r.err);
  EXPECT_TRUE(lib::errors::Is(r.err, lib::context::Canceled())) << r.err.Text();
}

TEST_F(AzureBlob, TorvikBacksUpAndRestoresAVaultOnBlobStorage) {
  namespace fs = std::filesystem;
  tests::support::TempDir dir("azure-vault");
  const std::string src = dir / "src";
  fs::create_directories(src + "/sub");
  tests::support::WriteFile(src + "/a.bin", RandomBytes(3 * MiB, 11));
  tests::support::WriteFile(src + "/sub/b.txt", "hello\n");
  tests::support::WriteFile(src + "/sub/empty", "");
  // The engine gets its location as JSON. The realm is the emulator's own, so the engine's
  // requests do not pass through the proxy.
  const std::string repo = R"({"DestinationType":1005,"AZBAccountName":")" + std::string(Azurite::kAccount) +
                           R"(","AZBAccountKey":")" + Azurite::kKey + R"(","AZBContainer":"torvik-vault","AZBRealm":")" +
                           emu_->Realm() + R"(","AZBPrefix":"machine/one"})";
  const auto env = tests::support::VaultEnv(repo);
  std::string why;
  const std::string snap = tests::support::InitAndBackup(env, src, why);
  // A snapshot ID has 64 characters; any other length means that the run failed, and why then
  // carries the reason.
  ASSERT_EQ(snap.size(), 64u) << why;
  EXPECT_EQ(tests::support::RestoreAndCompare(env, snap, src, dir / "restored", "a.bin"), "");

  // Everything lies under the prefix.
  libquarn::AzureDestinationLocation l;
  l.AZBAccountName = Azurite::kAccount;
  l.AZBAccountKey = Azurite::kKey;
  l.AZBContainer = "torvik-vault";
  l.AZBRealm = emu_->Realm();
  // This location sets no prefix, so names are taken from the root of the container and the config
  // has to be asked for by its full path.
  auto raw = az::Open(ctx_, l, nullptr, nullptr, false);
  ASSERT_TRUE(raw);
  auto t = (*raw)->Test(ctx_, "machine/one/config");
  ASSERT_TRUE(t);
  EXPECT_TRUE(*t);
}

}  // namespace
