#include "engine1/restorecontent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "lib/errors/errors.h"

namespace engine1 {
namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> BlobBytes(size_t i) {
  std::vector<uint8_t> b(1 + i % 7, static_cast<uint8_t>(i));
  return b;
}

// Serves blob i for the ID Hash of BlobBytes(i); counts requests and remembers the most
// that were ever made ahead of the sink's finished writes.
class FakeLoader : public BlobLoader {
 public:
  explicit FakeLoader(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      auto b = BlobBytes(i);
      ID id = Hash(b);
      ids.push_back(id);
      byID[id] = b;
    }
  }
  Result<std::vector<uint8_t>> LoadBlob(const Context& ctx, BlobType t, const ID& id) override {
    EXPECT_EQ(t, DataBlob);
    {
      std::lock_guard l(mu);
      requests++;
      maxAhead = std::max(maxAhead, requests - written);
      cv.notify_all();
    }
    if (failID && *failID == id) return lib::Fail(lib::errors::New("pack unreadable"));
    if (blockLoads) {
      ctx.Wait();
      return lib::Fail(ctx.Err());
    }
    // Later blobs tend to come back first.
    if (shuffle) std::this_thread::yield();
    return byID.at(id);
  }
  void Written() {
    std::lock_guard l(mu);
    written++;
  }
  bool WaitRequests(int n) {
    std::unique_lock l(mu);
    return cv.wait_for(l, 10s, [&] { return requests >= n; });
  }
  int Requests() {
    std::lock_guard l(mu);
    return requests;
  }

  std::vector<ID> ids;
  std::map<ID, std::vector<uint8_t>> byID;
  std::optional<ID> failID;
  bool blockLoads = false;
  bool shuffle = true;
  std::mutex mu;
  std::condition_variable cv;
  int requests = 0, written = 0, maxAhead = 0;
};

BlobLoaderFactory FactoryOf(std::shared_ptr<FakeLoader> l, std::atomic<int>* made = nullptr) {
  return [l, made](const Context&) -> std::shared_ptr<BlobLoader> {
    if (made) (*made)++;
    return l;
  };
}

// A sink that records, can hold its first write until released, or fail.
class Sink : public lib::io::Writer {
 public:
  explicit Sink(FakeLoader* l) : loader(l) {}
  Result<size_t> Write(std::span<const uint8_t> p) override {
    std::unique_lock lk(mu);
    writes++;
    if (failFirst) return lib::Fail(lib::errors::New("disk full"));
    if (hold) cv.wait(lk, [&] { return !hold; });
    data.insert(data.end(), p.begin(), p.end());
    lk.unlock();
    if (loader) loader->Written();
    return p.size();
  }
  void Release() {
    std::lock_guard lk(mu);
    hold = false;
    cv.notify_all();
  }
  FakeLoader* loader;
  std::mutex mu;
  std::condition_variable cv;
  bool hold = false;
  bool failFirst = false;
  int writes = 0;
  std::vector<uint8_t> data;
};

std::vector<uint8_t> Expected(size_t n) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; ++i) {
    auto b = BlobBytes(i);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

TEST(RestoreContent, WritesBlobsInContentOrderAndReportsEach) {
  for (size_t n : {1, 2, 29, 30, 31, 100, 257}) {
    auto loader = std::make_shared<FakeLoader>(n);
    Sink sink(loader.get());
    size_t reported = 0, blobs = 0;
    Error err = RestoreContent(Context::Background(), loader->ids, FactoryOf(loader), sink, [&](size_t b) {
      reported += b;
      blobs++;
    });
    ASSERT_FALSE(err) << err.Text();
    EXPECT_EQ(sink.data, Expected(n)) << n;
    EXPECT_EQ(blobs, n);
    EXPECT_EQ(reported, Expected(n).size());
  }
}

TEST(RestoreContent, EmptyContentMakesNoLoader) {
  auto loader = std::make_shared<FakeLoader>(0);
  std::atomic<int> made = 0;
  Sink sink(loader.get());
  EXPECT_FALSE(RestoreContent(Context::Background(), {}, FactoryOf(loader, &made), sink));
  EXPECT_EQ(made.load(), 0);
  EXPECT_EQ(sink.writes, 0);
}

// A sink whose first write does not return holds the read-ahead at the blob being
// written and the 30 after it.
TEST(RestoreContent, StuckSinkLeavesThirtyOneBlobsRequested) {
  auto loader = std::make_shared<FakeLoader>(100);
  Sink sink(loader.get());
  sink.hold = true;
  Error err;
  std::thread t([&] { err = RestoreContent(Context::Background(), loader->ids, FactoryOf(loader), sink); });
  ASSERT_TRUE(loader->WaitRequests(31));
  // Give a faulty feeder the chance to overrun the bound while the sink is stuck.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(loader->Requests(), 31);
  EXPECT_EQ(sink.writes, 1);
  sink.Release();
  t.join();
  ASSERT_FALSE(err) << err.Text();
  EXPECT_EQ(sink.data, Expected(100));
  EXPECT_EQ(loader->requests, 100);
  EXPECT_EQ(loader->maxAhead, 31);
}

TEST(RestoreContent, FailuresAreWrappedWithWriteAndEndEveryTask) {
  {
    auto loader = std::make_shared<FakeLoader>(100);
    Sink sink(loader.get());
    sink.failFirst = true;
    Error err = RestoreContent(Context::Background(), loader->ids, FactoryOf(loader), sink);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Text(), "Write: disk full");
    EXPECT_EQ(sink.writes, 1);
    EXPECT_LE(loader->Requests(), 31);
  }
  {
    auto loader = std::make_shared<FakeLoader>(50);
    loader->failID = loader->ids[7];
    Sink sink(loader.get());
    Error err = RestoreContent(Context::Background(), loader->ids, FactoryOf(loader), sink);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.Text(), "Write: pack unreadable");
    // Nothing after the missing blob reaches the sink.
    EXPECT_LE(sink.data.size(), Expected(7).size());
  }
}

TEST(RestoreContent, CancellationEndsWaitingLoadersAndTheWriter) {
  auto loader = std::make_shared<FakeLoader>(100);
  loader->blockLoads = true;
  Sink sink(loader.get());
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  Error err;
  std::thread t([&, ctx = ctx] { err = RestoreContent(ctx, loader->ids, FactoryOf(loader), sink); });
  ASSERT_TRUE(loader->WaitRequests(15));
  cancel();
  t.join();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.Text(), "Write: " + lib::context::Canceled().Text());
  EXPECT_EQ(sink.writes, 0);
  EXPECT_EQ(loader->Requests(), 15);
}

}  // namespace
}  // namespace engine1
