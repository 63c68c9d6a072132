#include "engine1/restorecontent.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "lib/errors/errors.h"
#include "tests/support/thread_state.h"

namespace engine1 {
namespace {

using namespace std::chrono_literals;

lib::bufferpool::Buffer BlobBytes(size_t i, size_t len) { return lib::bufferpool::Buffer(len, static_cast<uint8_t>(i)); }

// Serves the blobs it was given by ID. Loads can be held (one ID until released, or
// every load until its context ends) or fail for one ID; it records what was asked.
class FakeSource : public BlobLoader {
 public:
  ID Add(size_t i, size_t len = 0) {
    auto b = BlobBytes(i, len ? len : 1 + i % 7);
    b.push_back(static_cast<uint8_t>(i >> 8));
    ID id = Hash(b);
    std::lock_guard l(mu);
    byID[id] = b;
    return id;
  }
  Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, BlobType t, const ID& id) override {
    std::unique_lock l(mu);
    requests++;
    asked.push_back(id);
    if (t != DataBlob) trees++;
    cv.notify_all();
    if (blockAll) return HoldUntilTheEnd(ctx, l);
    if (held && *held == id) {
      l.unlock();
      // A load held here still ends with its context (a failed test then ends too).
      auto wake = ctx.OnCancel([this] {
        std::lock_guard g(mu);
        cv.notify_all();
      });
      l.lock();
      cv.wait(l, [&] { return !held || ctx.Done(); });
      l.unlock();
      wake.Reset();
      l.lock();
      if (ctx.Done()) return lib::Fail(ctx.Err());
    }
    returned++;
    cv.notify_all();
    if (failID && *failID == id) return lib::Fail(lib::errors::New("pack unreadable"));
    return byID.at(id);
  }
  // A load that waits for its context to end, and fails with it; l holds mu.
  Result<lib::bufferpool::Buffer> HoldUntilTheEnd(const Context& ctx, std::unique_lock<std::mutex>& l) {
    l.unlock();
    ctx.Wait();
    l.lock();
    returned++;
    cv.notify_all();
    return lib::Fail(ctx.Err());
  }
  bool WaitFor(const std::function<bool()>& cond) {
    std::unique_lock l(mu);
    return cv.wait_for(l, 10s, cond);
  }
  int Requests() {
    std::lock_guard l(mu);
    return requests;
  }
  void Release() {
    std::lock_guard l(mu);
    held.reset();
    cv.notify_all();
  }

  std::mutex mu;
  std::condition_variable cv;
  std::map<ID, lib::bufferpool::Buffer> byID;
  std::vector<ID> asked;
  std::optional<ID> held, failID;
  bool blockAll = false;
  int requests = 0, returned = 0, trees = 0;
};

// Takes every blob of an item through its loader, as a content restore does.
Result<lib::bufferpool::Buffer> TakeAll(const Context& ctx, BlobLoader& item, const std::vector<ID>& ids) {
  lib::bufferpool::Buffer out;
  for (const ID& id : ids) {
    auto b = item.LoadBlob(ctx, DataBlob, id);
    if (!b) return lib::Fail(b.error());
    out.insert(out.end(), b->begin(), b->end());
  }
  return out;
}

lib::bufferpool::Buffer Concat(FakeSource& src, const std::vector<ID>& ids) {
  lib::bufferpool::Buffer out;
  for (const ID& id : ids) out.insert(out.end(), src.byID.at(id).begin(), src.byID.at(id).end());
  return out;
}

// The writer waits for blob id of item when ctx is cancelled: its wait ends, failing
// with the cancellation.
void ExpectCancelledWhileTheWriterWaits(const Context& ctx, const lib::context::CancelFunc& cancel,
                                        BlobLoader& item, const ID& id) {
  Result<lib::bufferpool::Buffer> got = lib::bufferpool::Buffer{};
  std::thread writer([&] { got = item.LoadBlob(ctx, DataBlob, id); });
  cancel();
  writer.join();
  ASSERT_FALSE(got);
  EXPECT_TRUE(lib::errors::Is(got.error(), lib::context::Canceled()));
}

// A context that ends a test which would otherwise hang on a faulty bound.
Context Bounded() { return lib::context::WithTimeout(Context::Background(), 20s).ctx; }

class Recorder : public lib::io::Writer {
 public:
  Result<size_t> Write(std::span<const uint8_t> p) override {
    if (fail) return lib::Fail(lib::errors::New("disk full"));
    data.insert(data.end(), p.begin(), p.end());
    return p.size();
  }
  bool fail = false;
  lib::bufferpool::Buffer data;
};

TEST(RestoreContent, WritesBlobsInOrderReportsEachAndWrapsFailures) {
  FakeSource src;
  std::vector<ID> ids;
  for (size_t i = 0; i < 40; ++i) ids.push_back(src.Add(i));
  Recorder sink;
  size_t blobs = 0, bytes = 0;
  ASSERT_FALSE(RestoreContent(Context::Background(), ids, src, sink, [&](size_t n) {
    blobs++;
    bytes += n;
  }));
  EXPECT_EQ(sink.data, Concat(src, ids));
  EXPECT_EQ(blobs, ids.size());
  EXPECT_EQ(bytes, sink.data.size());

  src.failID = ids[7];
  Recorder cut;
  EXPECT_EQ(RestoreContent(Context::Background(), ids, src, cut).Text(), "Write: pack unreadable");
  // Nothing after the missing blob reaches the sink.
  EXPECT_EQ(cut.data, Concat(src, std::vector<ID>(ids.begin(), ids.begin() + 7)));

  Recorder full;
  full.fail = true;
  EXPECT_EQ(RestoreContent(Context::Background(), ids, src, full).Text(), "Write: disk full");

  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  cancel();
  Recorder none;
  EXPECT_EQ(RestoreContent(ctx, ids, src, none).Text(), "Write: " + lib::context::Canceled().Text());
  EXPECT_TRUE(none.data.empty());
}

// Written at their offsets by several writers: the first blob's write does not end
// until the second blob has been written, which only a second writer can do (one
// writer in order would wait there until the test's bound). Every byte lands at its
// offset, each blob is reported once, and a failing write or load stops the writers
// with the failure.
TEST(RestoreContentAt, WritersWriteBlobsSideBySideAtTheirOffsets) {
  FakeSource src;
  std::vector<ID> ids;
  for (size_t i = 0; i < 9; ++i) ids.push_back(src.Add(i, 100 + 37 * i));
  const lib::bufferpool::Buffer want = Concat(src, ids);
  std::mutex mu;
  std::condition_variable cv;
  lib::bufferpool::Buffer file(want.size(), 0xEE);
  std::set<int64_t> written;
  Context ctx = Bounded();
  auto write = [&](std::span<const uint8_t> piece, int64_t at) -> Error {
    std::unique_lock l(mu);
    const int64_t second = static_cast<int64_t>(src.byID.at(ids[0]).size());
    if (at == 0 && !cv.wait_until(l, std::chrono::steady_clock::now() + 20s, [&] { return written.contains(second); })) {
      return lib::errors::New("the second blob was never written beside the first");
    }
    std::copy(piece.begin(), piece.end(), file.begin() + at);
    EXPECT_TRUE(written.insert(at).second) << at;
    cv.notify_all();
    return nullptr;
  };
  std::atomic<size_t> reported{0}, blobs{0};
  ASSERT_FALSE(RestoreContentAt(ctx, ids, src, write, 3, [&](size_t n) {
    reported += n;
    blobs++;
  }));
  EXPECT_EQ(file, want);
  EXPECT_EQ(reported.load(), want.size());
  EXPECT_EQ(blobs.load(), ids.size());
  EXPECT_EQ(src.asked, ids);  // taken in content order, each once

  // One writer writes in order on the calling task.
  written.clear();
  std::vector<int64_t> order;
  ASSERT_FALSE(RestoreContentAt(ctx, ids, src, [&](std::span<const uint8_t>, int64_t at) {
    order.push_back(at);
    return Error();
  }, 1));
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(order.size(), ids.size());

  auto full = [&](std::span<const uint8_t>, int64_t at) {
    return at > 500 ? lib::errors::New("disk full") : Error();
  };
  EXPECT_EQ(RestoreContentAt(ctx, ids, src, full, 3).Text(), "Write: disk full");
  src.failID = ids[4];
  src.asked.clear();
  EXPECT_EQ(RestoreContentAt(ctx, ids, src, [](std::span<const uint8_t>, int64_t) { return Error(); }, 3).Text(),
            "Write: pack unreadable");
  // Nothing is taken after the failed load.
  EXPECT_EQ(src.asked, std::vector<ID>(ids.begin(), ids.begin() + 5));
  src.failID.reset();
  auto [done, cancel] = lib::context::WithCancel(Context::Background());
  cancel();
  EXPECT_EQ(RestoreContentAt(done, ids, src, [](std::span<const uint8_t>, int64_t) { return Error(); }, 3).Text(),
            "Write: " + lib::context::Canceled().Text());
  EXPECT_FALSE(RestoreContentAt(ctx, {}, src, full, 3));
}

// The first blob of the first item comes back last; every item still gets its own
// bytes in content order, and the later loads went on while the first one was held.
TEST(ContentReadAhead, KeepsQueueOrderWhenLaterBlobsLoadFirst) {
  FakeSource src;
  std::vector<std::vector<ID>> items;
  size_t n = 0;
  for (size_t k : {3, 1, 1, 4, 1, 2}) {
    std::vector<ID> ids;
    for (size_t i = 0; i < k; ++i) ids.push_back(src.Add(n++));
    items.push_back(ids);
  }
  src.held = items[0][0];
  ContentReadAhead ahead(Context::Background(), src, ReadAheadLimits{.Workers = 4});
  std::vector<std::unique_ptr<ContentReadAhead::Item>> queued;
  for (const auto& ids : items) queued.push_back(ahead.Queue(ids, 100));
  // Everything else is loaded while the first blob is still out.
  ASSERT_TRUE(src.WaitFor([&] { return src.returned == static_cast<int>(n) - 1; }));
  src.Release();
  Context ctx = Bounded();
  for (size_t i = 0; i < items.size(); ++i) {
    auto got = TakeAll(ctx, *queued[i], items[i]);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(*got, Concat(src, items[i])) << i;
    queued[i].reset();
  }
  EXPECT_EQ(src.Requests(), static_cast<int>(n));
}

// Blobs of 100 bytes under a bound of 300: while the writer takes nothing, three are
// loaded. A blob the writer has taken keeps its place until its buffer is released, as
// a writer's copy of it into a file holds it: with the writer holding one, no fourth
// load starts; its release lets one more in, and so does a blob dropped unreleased
// once its item ends.
TEST(ContentReadAhead, ByteBoundHoldsWhileTheWriterWaitsOrHoldsABlob) {
  FakeSource src;
  std::vector<ID> ids;
  for (size_t i = 0; i < 20; ++i) ids.push_back(src.Add(i, 100));
  ContentReadAhead ahead(Context::Background(), src, ReadAheadLimits{.Workers = 4, .Bytes = 303});
  std::vector<std::unique_ptr<ContentReadAhead::Item>> queued;
  for (const ID& id : ids) queued.push_back(ahead.Queue({id}, 101));
  ASSERT_TRUE(src.WaitFor([&] { return src.requests >= 3; }));
  // Every worker waits now: a faulty bound would have let a fourth load start.
  ASSERT_TRUE(tests::support::WaitOthersAsleep());
  EXPECT_EQ(src.Requests(), 3);
  Context ctx = Bounded();
  auto first = queued[0]->LoadBlob(ctx, DataBlob, ids[0]);
  ASSERT_TRUE(first) << first.error().Text();
  // A bound that forgot the writer's blob would have let a fourth load start.
  ASSERT_TRUE(tests::support::WaitOthersAsleep());
  EXPECT_EQ(src.Requests(), 3);
  queued[0]->Release(std::move(*first));
  ASSERT_TRUE(src.WaitFor([&] { return src.requests >= 4; }));
  ASSERT_TRUE(tests::support::WaitOthersAsleep());
  EXPECT_EQ(src.Requests(), 4);
  ASSERT_TRUE(TakeAll(ctx, *queued[1], {ids[1]}));  // its buffer dropped
  queued[1].reset();
  ASSERT_TRUE(src.WaitFor([&] { return src.requests >= 5; }));
  ASSERT_TRUE(tests::support::WaitOthersAsleep());
  EXPECT_EQ(src.Requests(), 5);
  for (size_t i = 2; i < ids.size(); ++i) {
    auto got = queued[i]->LoadBlob(ctx, DataBlob, ids[i]);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(*got, src.byID.at(ids[i]));
    queued[i]->Release(std::move(*got));
    queued[i].reset();
  }
  EXPECT_EQ(src.Requests(), static_cast<int>(ids.size()));
}

// An item ended before (or in the middle of) its blobs gives its share back; a blob
// that fails is that item's error alone.
TEST(ContentReadAhead, DroppedItemsAndFailedBlobsLeaveTheOthersWhole) {
  FakeSource src;
  std::vector<std::vector<ID>> items;
  size_t n = 0;
  for (size_t k : {2, 3, 1, 2, 1}) {
    std::vector<ID> ids;
    for (size_t i = 0; i < k; ++i) ids.push_back(src.Add(n++, 100));
    items.push_back(ids);
  }
  src.failID = items[3][1];
  // A bound that one item fills: a share not given back would stop the rest.
  ContentReadAhead ahead(Context::Background(), src, ReadAheadLimits{.Workers = 2, .Bytes = 350});
  std::vector<std::unique_ptr<ContentReadAhead::Item>> queued;
  for (const auto& ids : items) queued.push_back(ahead.Queue(ids, ids.size() * 101));
  Context ctx = Bounded();
  queued[0].reset();  // skipped whole
  ASSERT_TRUE(queued[1]->LoadBlob(ctx, DataBlob, items[1][0]));
  queued[1].reset();  // cut short after its first blob
  auto two = TakeAll(ctx, *queued[2], items[2]);
  ASSERT_TRUE(two) << two.error().Text();
  EXPECT_EQ(*two, Concat(src, items[2]));
  queued[2].reset();
  auto three = TakeAll(ctx, *queued[3], items[3]);
  ASSERT_FALSE(three);
  EXPECT_EQ(three.error().Text(), "pack unreadable");
  queued[3].reset();
  auto four = TakeAll(ctx, *queued[4], items[4]);
  ASSERT_TRUE(four) << four.error().Text();
  EXPECT_EQ(*four, Concat(src, items[4]));
}

// A request that is not the item's next blob (a retried content, another type) is
// loaded from the source on the spot; the item's own blobs still follow.
TEST(ContentReadAhead, RequestsOutOfTurnGoToTheSource) {
  FakeSource src;
  std::vector<ID> ids{src.Add(1), src.Add(2)};
  ContentReadAhead ahead(Context::Background(), src, ReadAheadLimits{.Workers = 1});
  auto item = ahead.Queue(ids, 50);
  ASSERT_TRUE(src.WaitFor([&] { return src.returned == 2; }));
  Context ctx = Bounded();
  auto second = item->LoadBlob(ctx, DataBlob, ids[1]);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, src.byID.at(ids[1]));
  ASSERT_TRUE(item->LoadBlob(ctx, TreeBlob, ids[0]));
  EXPECT_EQ(src.Requests(), 4);
  EXPECT_EQ(src.trees, 1);
  auto all = TakeAll(ctx, *item, ids);
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, Concat(src, ids));
  EXPECT_EQ(src.Requests(), 4);
}

// Stored in packs (as the backup leaves them when it fills several at once): blob n of
// items.size() lies in pack n % packs. Multi-loads are recorded, each as its IDs.
class PackedSource : public FakeSource {
 public:
  explicit PackedSource(size_t packs) : packs_(packs) {}
  ID AddPacked(size_t i, size_t len) {
    ID id = Add(i, len);
    std::lock_guard l(mu);
    packOf[id] = i % packs_;
    return id;
  }
  std::optional<BlobPlace> Place(BlobType, const ID& id) override {
    std::lock_guard l(mu);
    ID pack;
    pack.bytes[0] = static_cast<uint8_t>(packOf.at(id) + 1);
    return BlobPlace{pack, byID.at(id).size()};
  }
  std::vector<Result<lib::bufferpool::Buffer>> LoadBlobs(const Context& ctx, BlobType t,
                                                         const std::vector<ID>& ids) override {
    {
      std::lock_guard l(mu);
      batches.push_back(ids);
      // The blob loads below count as this one request.
      requests -= static_cast<int>(ids.size()) - 1;
    }
    return FakeSource::LoadBlobs(ctx, t, ids);
  }
  Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, BlobType t, const ID& id) override {
    {
      std::lock_guard l(mu);
      // A failed load holds nothing.
      if (!failID || *failID != id) outstanding += byID.at(id).size();
      mostOutstanding = std::max(mostOutstanding, outstanding);
    }
    return FakeSource::LoadBlob(ctx, t, id);
  }
  // With admits, opens its blobs as the repository does: the plaintext is admitted
  // (as large as the blob) before it is made.
  Result<lib::bufferpool::Buffer> LoadBlobAdmitted(const Context& ctx, BlobType t, const ID& id,
                                                   const crypto::AdmitFunc& admit) override {
    if (admits) {
      size_t n = 0;
      {
        std::unique_lock l(mu);
        opening++;
        cv.notify_all();
        n = byID.at(id).size();
        // Held before its plaintext is admitted.
        if (holdOpen && *holdOpen == id) return HoldUntilTheEnd(ctx, l);
      }
      if (Error e = admit(n)) {
        std::lock_guard l(mu);
        refused++;
        cv.notify_all();
        return lib::Fail(e);
      }
    }
    return LoadBlob(ctx, t, id);
  }
  void Taken(size_t n) {
    std::lock_guard l(mu);
    outstanding -= n;
  }
  std::map<ID, size_t> packOf;
  std::vector<std::vector<ID>> batches;
  size_t outstanding = 0, mostOutstanding = 0;
  bool admits = false;
  std::optional<ID> holdOpen;
  int opening = 0, refused = 0;

 private:
  size_t packs_;
};

// One blob per item, the neighbours' blobs in different packs: a load takes the
// upcoming blobs of its pack from further down the queue, so the storage sees about
// one request per pack and batch rather than one per item; every item still gets its
// own bytes in turn, a blob that fails is its own item's error alone, and the bytes
// loaded ahead of the writer stay within the bound.
TEST(ContentReadAhead, BatchesTheUpcomingBlobsOfOnePackAcrossItems) {
  struct Case {
    size_t packs, items, blobSize;
    uint64_t bound;
  };
  for (const Case& c : {Case{3, 96, 100, 1u << 30}, Case{8, 200, 100, 1u << 20}, Case{2, 40, 100, 350}}) {
    SCOPED_TRACE(testing::Message() << c.packs << " packs, " << c.items << " items, bound " << c.bound);
    PackedSource src(c.packs);
    std::vector<ID> ids;
    for (size_t i = 0; i < c.items; ++i) ids.push_back(src.AddPacked(i, c.blobSize));
    src.failID = ids[c.items / 2];
    // The first load is held until all is queued, so that the batches do not depend on
    // how fast the workers start.
    src.held = ids[0];
    ContentReadAhead ahead(Context::Background(), src, ReadAheadLimits{.Workers = 1, .Bytes = c.bound});
    std::vector<std::unique_ptr<ContentReadAhead::Item>> queued;
    for (const ID& id : ids) queued.push_back(ahead.Queue({id}, c.blobSize + 1));
    ASSERT_TRUE(src.WaitFor([&] { return !src.asked.empty(); }));
    src.Release();
    Context ctx = Bounded();
    for (size_t i = 0; i < ids.size(); ++i) {
      auto got = queued[i]->LoadBlob(ctx, DataBlob, ids[i]);
      if (i == c.items / 2) {
        ASSERT_FALSE(got) << i;
        EXPECT_EQ(got.error().Text(), "pack unreadable");
      } else {
        ASSERT_TRUE(got) << i << ": " << got.error().Text();
        EXPECT_EQ(*got, src.byID.at(ids[i])) << i;
        src.Taken(got->size());
      }
      queued[i].reset();
    }
    std::set<ID> seen;
    for (const auto& batch : src.batches) {
      EXPECT_LE(batch.size(), ReadAheadLimits{}.BatchBlobs);
      for (const ID& id : batch) {
        EXPECT_EQ(src.packOf.at(id), src.packOf.at(batch.front())) << "a batch spans packs";
        EXPECT_TRUE(seen.insert(id).second) << "a blob loaded twice";
      }
    }
    if (c.bound >= c.items * (c.blobSize + 1)) {
      // With room for all: full batches but for the last of each pack.
      const size_t per = ReadAheadLimits{}.BatchBlobs;
      const size_t most = 1 + (c.items + per - 1) / per + c.packs;
      EXPECT_LE(static_cast<size_t>(src.Requests()), most) << src.batches.size() << " batches";
    } else {
      // A full bound lets a blob in for each one taken, but the first batches still
      // look ahead.
      EXPECT_LT(src.Requests(), static_cast<int>(c.items));
    }
    // One blob more than the bound: the writer's take gives its share back before
    // this test counts it taken.
    EXPECT_LE(src.mostOutstanding, c.bound + c.blobSize + 1);
  }
}

// The blobs of one large file lie together in one pack, each reserved as the largest
// chunk can be: a load takes no more than its worker's share of the budget, so every
// worker loads one of them at once, rather than one worker taking the budget's worth
// in one batch and opening them in turn while the others wait.
TEST(ContentReadAhead, ALargeFilesBlobsLoadOnEveryWorker) {
  constexpr int kWorkers = 4;
  constexpr size_t kBlobs = 24, kBlobSize = 60, kItemSize = 1000;
  PackedSource src(1);
  std::vector<ID> ids;
  for (size_t i = 0; i < kBlobs; ++i) ids.push_back(src.AddPacked(i, kBlobSize));
  src.blockAll = true;  // every load waits here, so those under way can be counted
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  {
    // Room for the reservations of one blob per worker.
    ContentReadAhead ahead(ctx, src, ReadAheadLimits{.Workers = kWorkers, .Bytes = kWorkers * kItemSize});
    auto item = ahead.Queue(ids, kItemSize);
    EXPECT_TRUE(src.WaitFor([&] { return src.requests >= kWorkers; })) << src.requests << " loads under way";
    cancel();
    src.WaitFor([&] { return src.returned >= src.requests; });
    item.reset();
  }
  for (const auto& batch : src.batches) EXPECT_EQ(batch.size(), 1u);
}

// The blobs of a large file, loaded one by one, reserve what they hold (their stored
// bytes, then their plaintext once admitted) rather than the largest chunk each: a
// bound far below one chunk keeps every worker loading while the writer waits for the
// first blob, and the file still comes out whole and in order, its later blobs loaded
// first, within the bound.
TEST(ContentReadAhead, ALargeFilesBlobsReserveWhatTheyHold) {
  constexpr int kWorkers = 4;
  constexpr size_t kBlobs = 300, kBlobSize = 60;
  PackedSource src(1);
  src.admits = true;
  std::vector<ID> ids;
  for (size_t i = 0; i < kBlobs; ++i) ids.push_back(src.AddPacked(i, kBlobSize));
  // Room for the stored and the opened bytes of two blobs per worker.
  const uint64_t bound = kWorkers * 4 * (kBlobSize + 1);
  src.held = ids[0];
  ContentReadAhead ahead(Context::Background(), src, ReadAheadLimits{.Workers = kWorkers, .Bytes = bound});
  auto item = ahead.Queue(ids, kBlobs * kMaxDataBlobSize);
  ASSERT_TRUE(src.WaitFor([&] { return src.returned >= 2 * kWorkers; })) << src.returned << " loaded";
  ASSERT_TRUE(tests::support::WaitOthersAsleep());
  {
    std::lock_guard l(src.mu);
    EXPECT_LT(src.returned, static_cast<int>(kBlobs) - 1);
    EXPECT_LE(src.mostOutstanding, bound);
  }
  src.Release();
  Context ctx = Bounded();
  lib::bufferpool::Buffer got;
  for (const ID& id : ids) {
    auto b = item->LoadBlob(ctx, DataBlob, id);
    ASSERT_TRUE(b) << b.error().Text();
    got.insert(got.end(), b->begin(), b->end());
    src.Taken(b->size());
    item->Release(std::move(*b));
  }
  EXPECT_EQ(got, Concat(src, ids));
  EXPECT_EQ(src.Requests(), static_cast<int>(kBlobs));
  EXPECT_TRUE(src.batches.empty());
  // One blob more than the bound: the one the writer waits for is loaded whatever the
  // writer still holds.
  EXPECT_LE(src.mostOutstanding, bound + kBlobSize + 1);
}

// Several writers of one large file through the read-ahead: the file comes out whole,
// and what is loaded and not yet written stays within the bound (and the one blob a
// waiting writer is always given) however many writers hold a blob each.
TEST(ContentReadAhead, WritersOfOneFileShareTheBound) {
  constexpr size_t kBlobs = 60, kBlobSize = 100;
  constexpr uint64_t kRoom = 5;  // blobs
  PackedSource src(1);
  std::vector<ID> ids;
  for (size_t i = 0; i < kBlobs; ++i) ids.push_back(src.AddPacked(i, kBlobSize));
  ContentReadAhead ahead(Context::Background(), src,
                         ReadAheadLimits{.Workers = 4, .Bytes = kRoom * (kBlobSize + 1)});
  auto item = ahead.Queue(ids, kBlobs * (kBlobSize + 1));
  std::mutex mu;
  lib::bufferpool::Buffer file(kBlobs * (kBlobSize + 1));
  auto write = [&](std::span<const uint8_t> piece, int64_t at) -> Error {
    std::copy(piece.begin(), piece.end(), file.begin() + at);
    // Written bytes leave the writer's hands just after this: counted here, what the
    // test sees outstanding is never less than what the read-ahead holds.
    src.Taken(piece.size());
    return nullptr;
  };
  ASSERT_FALSE(RestoreContentAt(Bounded(), ids, *item, write, 3));
  EXPECT_EQ(file, Concat(src, ids));
  std::lock_guard l(src.mu);
  EXPECT_LE(src.mostOutstanding, (kRoom + 1) * (kBlobSize + 1));
}

// A load waiting for room to open its blob ends with the read-ahead's context, having
// loaded nothing, and so do the writer and the load under way.
TEST(ContentReadAhead, ALoadWaitingForRoomEndsWithCancellation) {
  PackedSource src(1);
  src.admits = true;
  std::vector<ID> ids;
  for (size_t i = 0; i < 10; ++i) ids.push_back(src.AddPacked(i, 60));
  src.holdOpen = ids[0];
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  {
    // Room for two blobs' stored bytes, and not for the second's plaintext beside them.
    ContentReadAhead ahead(ctx, src, ReadAheadLimits{.Workers = 2, .Bytes = 2 * 61 + 30});
    auto item = ahead.Queue(ids, 1000);
    ASSERT_TRUE(src.WaitFor([&] { return src.opening == 2; })) << src.opening << " opening";
    ASSERT_TRUE(tests::support::WaitOthersAsleep());
    EXPECT_EQ(src.Requests(), 0);
    ExpectCancelledWhileTheWriterWaits(ctx, cancel, *item, ids[0]);
    ASSERT_TRUE(src.WaitFor([&] { return src.refused == 1 && src.returned == 1; }))
        << src.refused << " refused, " << src.returned << " returned";
    item.reset();
  }
  EXPECT_EQ(src.Requests(), 0);
}

// The restore queues items as its writer takes them, a bounded window ahead. Loading
// each slot as soon as it is queued would make one request per item of a spread-out
// tree; gathering waits until half of what the writer has ahead is unclaimed, so each
// load takes the pack's share of half a window. The writer here takes an item only
// once its blob is loaded (it never waits), as when the loads keep up; every item
// still gets its own bytes, in turn.
TEST(ContentReadAhead, GatheringLoadsAWindowsShareOfEachPackAtOnce) {
  constexpr size_t kPacks = 4, kItems = 400, kWindow = 64;
  for (bool gather : {false, true}) {
    SCOPED_TRACE(gather ? "gathering" : "eager");
    PackedSource src(kPacks);
    std::vector<ID> ids;
    for (size_t i = 0; i < kItems; ++i) ids.push_back(src.AddPacked(i, 100));
    ReadAheadLimits limits{.Workers = 4, .Gather = gather};
    ContentReadAhead ahead(Context::Background(), src, limits);
    std::vector<std::unique_ptr<ContentReadAhead::Item>> queued;
    size_t next = 0;
    auto queueUpTo = [&](size_t n) {
      for (; next < std::min(n, kItems); ++next) queued.push_back(ahead.Queue({ids[next]}, 101));
    };
    queueUpTo(kWindow);
    Context ctx = Bounded();
    for (size_t i = 0; i < kItems; ++i) {
      ASSERT_TRUE(src.WaitFor([&] {
        return std::find(src.asked.begin(), src.asked.end(), ids[i]) != src.asked.end() &&
               static_cast<size_t>(src.returned) == src.asked.size();
      })) << i;
      auto got = queued[i]->LoadBlob(ctx, DataBlob, ids[i]);
      ASSERT_TRUE(got) << i << ": " << got.error().Text();
      EXPECT_EQ(*got, src.byID.at(ids[i])) << i;
      queued[i].reset();
      queueUpTo(i + 1 + kWindow);
    }
    if (gather) {
      // Half a window holds kWindow / 2 / kPacks blobs of each pack.
      EXPECT_LE(src.Requests(), static_cast<int>(kItems / (kWindow / 2 / kPacks) + kPacks * 4)) << src.batches.size();
    }
  }
}

// Blobs larger than their items claim (a damaged repository) overrun the reservations
// of the batches taken ahead; the blobs before them still load, and all arrive.
TEST(ContentReadAhead, BlobsLargerThanReservedDoNotStopTheBatches) {
  PackedSource src(2);
  std::vector<ID> ids;
  for (size_t i = 0; i < 30; ++i) ids.push_back(src.AddPacked(i, 100));
  src.held = ids[0];
  ContentReadAhead ahead(Context::Background(), src, ReadAheadLimits{.Workers = 2, .Bytes = 150});
  std::vector<std::unique_ptr<ContentReadAhead::Item>> queued;
  for (const ID& id : ids) queued.push_back(ahead.Queue({id}, 10));
  ASSERT_TRUE(src.WaitFor([&] { return !src.asked.empty(); }));
  src.Release();
  Context ctx = Bounded();
  for (size_t i = 0; i < ids.size(); ++i) {
    auto got = queued[i]->LoadBlob(ctx, DataBlob, ids[i]);
    ASSERT_TRUE(got) << i << ": " << got.error().Text();
    EXPECT_EQ(*got, src.byID.at(ids[i])) << i;
    queued[i].reset();
  }
  EXPECT_LT(src.Requests(), static_cast<int>(ids.size()));
}

// Cancelling ends the writer's wait and every worker's load; so does destroying the
// read-ahead while its loads hang.
TEST(ContentReadAhead, CancellationEndsTheWriterAndEveryWorker) {
  FakeSource src;
  src.blockAll = true;
  std::vector<ID> ids;
  for (size_t i = 0; i < 10; ++i) ids.push_back(src.Add(i));
  {
    auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
    ContentReadAhead ahead(ctx, src, ReadAheadLimits{.Workers = 3});
    auto item = ahead.Queue(ids, 100);
    ASSERT_TRUE(src.WaitFor([&] { return src.requests == 3; }));
    ExpectCancelledWhileTheWriterWaits(ctx, cancel, *item, ids[0]);
    ASSERT_TRUE(src.WaitFor([&] { return src.returned == 3; }));
    item.reset();
  }
  EXPECT_EQ(src.Requests(), 3);
  {
    ContentReadAhead ahead(Context::Background(), src, ReadAheadLimits{.Workers = 2});
    auto item = ahead.Queue(ids, 100);
    ASSERT_TRUE(src.WaitFor([&] { return src.requests == 5; }));
    item.reset();
  }
  EXPECT_EQ(src.returned, 5);
}

// Workers left to the read-ahead are one per core the process may use: started under
// a one-core mask (as `taskset -c 0` starts torvik), one loader, not one per core of
// the machine, each of which would only take turns on that core.
TEST(ContentReadAhead, WorkersFollowTheCoresAllowed) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  int first = 0;
  while (!CPU_ISSET(first, &mine)) first++;
  FakeSource src;
  const ID id = src.Add(1);
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    ContentReadAhead ahead(Context::Background(), src);
    EXPECT_EQ(ahead.Workers(), 1);
    EXPECT_EQ(ahead.Bytes(), 32u << 20);
    auto item = ahead.Queue({id}, 100);
    auto got = TakeAll(Bounded(), *item, {id});
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(*got, Concat(src, {id}));
  }).join();
  // Beyond one core, one loader per core up to eight: the bound at its most, 48 MiB,
  // is then 6 MiB a loader, and more loaders would each have less.
  ContentReadAhead ahead(Context::Background(), src);
  EXPECT_EQ(ahead.Workers(), std::min(CPU_COUNT(&mine), 8));
  EXPECT_EQ(ahead.Bytes(), CPU_COUNT(&mine) >= 6 ? uint64_t{48} << 20 : std::max<uint64_t>(CPU_COUNT(&mine), 4) << 23);
  // The bound grows with the loaders, a largest chunk each, up to its most.
  // Two loaders 32 MiB (the least bound), five and six a largest chunk (8 MiB) each,
  // sixteen the most (48 MiB).
  for (auto [workers, bytes] : {std::pair{2, uint64_t{32} << 20}, std::pair{5, uint64_t{40} << 20},
                                std::pair{6, uint64_t{48} << 20}, std::pair{16, uint64_t{48} << 20}}) {
    EXPECT_EQ(ContentReadAhead(Context::Background(), src, ReadAheadLimits{.Workers = workers}).Bytes(), bytes)
        << workers;
  }
}

}  // namespace
}  // namespace engine1
