/*
 * Tests the master index against real in-memory stores and against scripted ones that wrap them,
 * counting calls and failing on demand. The helpers build short readable IDs, entries and stores
 * that are final and have an ID, which is what makes a store count as saved. Each test fills a
 * list by Insert or Store and checks which store answers, which takes new entries and which is due
 * for saving. Ages are driven by a fake clock, and waits that should find nothing use a context
 * cancelled beforehand, so no test sleeps.
 */
#include "engine1/index/master_index.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine1/index/memoryidx/memoryidx.h"

namespace engine1::index {
namespace {

using indexcommon::ErrItemNotFound;
using lib::context::Context;

// The four arguments are the leading bytes, which are the ones shown in error texts. The last byte
// is set so that even MakeID(0), used as the pack of store 0 below, is not all zeros.
engine1::ID MakeID(uint8_t a, uint8_t b = 0, uint8_t c = 0, uint8_t d = 0) {
  engine1::ID id;
  id.bytes = {a, b, c, d};
  id.bytes[31] = 9;
  return id;
}

// Two copies of one blob can be told apart by their pack and by off.
PackedBlob Entry(engine1::ID pack, engine1::ID blob, uint64_t off = 0) { return PackedBlob{pack, blob, 10, off, DataBlob}; }

// A store whose answers can be made to fail.
class ScriptedIndex final : public indexcommon::Index {
 public:
  // Everything not scripted goes to a real memory store, so entries, finality and ID behave as
  // usual.
  ScriptedIndex() : inner_(*memoryidx::MemoryIndexFactory().NewEmpty()) {}
  // An empty Error means no failure. One that is set is returned in place of the wrapped store's
  // answer, and can be cleared again in mid-test.
  Error lookupErr, closeErr, storeErr, finalErr;

  Error AddToSupersedes(const std::vector<engine1::ID>& ids) override { return inner_->AddToSupersedes(ids); }
  Error Close() override {
    // Only counted; the wrapped store is not closed, so a test can still read it afterwards.
    closes++;
    return closeErr;
  }
  Error Each(const Context& ctx, const EachFunc& fn) override { return inner_->Each(ctx, fn); }
  Error Encode(lib::io::Writer& w) override { return inner_->Encode(w); }
  Result<bool> Final() override {
    if (finalErr) return lib::Fail(finalErr);
    return inner_->Final();
  }
  Error Finalize(lib::io::Writer& w) override { return inner_->Finalize(w); }
  Result<bool> Full() override { return inner_->Full(); }
  Result<engine1::ID> ID() override { return inner_->ID(); }
  Result<uint64_t> Length() override { return inner_->Length(); }
  Result<std::vector<PackedBlob>> ListPack(const engine1::ID& pack) override { return inner_->ListPack(pack); }
  Result<std::vector<PackedBlob>> LookupAll(const engine1::ID& id, BlobType t) override {
    if (lookupErr) return lib::Fail(lookupErr);
    return inner_->LookupAll(id, t);
  }
  Result<PackedBlob> LookupAny(const engine1::ID& id, BlobType t) override {
    // Counted before the scripted error is looked at, so failed look-ups count too. LookupAll is
    // not counted.
    lookups++;
    if (lookupErr) return lib::Fail(lookupErr);
    return inner_->LookupAny(id, t);
  }
  Result<std::set<engine1::ID>> Packs() override { return inner_->Packs(); }
  Error SetID(const engine1::ID& id) override { return inner_->SetID(id); }
  Error Store(const PackedBlob& pb) override { return storeErr ? storeErr : inner_->Store(pb); }
  Result<std::vector<engine1::ID>*> Supersedes() override { return inner_->Supersedes(); }
  int closes = 0;
  // Atomic because look-ups from several threads reach the same store at once.
  std::atomic<int> lookups{0};

 private:
  std::shared_ptr<indexcommon::Index> inner_;
};

// Keeps every store it makes, so that a test can also inspect one the master index did not keep.
class ScriptedFactory final : public IndexFactory {
 public:
  Result<std::shared_ptr<indexcommon::Index>> NewDecode(std::unique_ptr<lib::io::ReadCloser>) override {
    return lib::Fail(lib::errors::New("no decoding here"));
  }
  Result<std::shared_ptr<indexcommon::Index>> NewEmpty() override {
    if (emptyErr) return lib::Fail(emptyErr);
    auto idx = std::make_shared<ScriptedIndex>();
    // Copied when the store is made: changing the factory's storeErr later affects only the stores
    // made after that.
    idx->storeErr = storeErr;
    made.push_back(idx);
    return std::shared_ptr<indexcommon::Index>(idx);
  }
  Error emptyErr, storeErr;
  std::vector<std::shared_ptr<ScriptedIndex>> made;
};

// The order matters: entries go in while the store is open, Finalize closes it to new ones, and
// SetID then makes Saved true. The written document itself is thrown away.
std::shared_ptr<indexcommon::Index> FinalStore(const std::vector<PackedBlob>& entries, engine1::ID id) {
  auto idx = *memoryidx::MemoryIndexFactory().NewEmpty();
  for (auto& e : entries) EXPECT_FALSE(idx->Store(e));
  lib::io::BufferWriter w;
  EXPECT_FALSE(idx->Finalize(w));
  EXPECT_FALSE(idx->SetID(id));
  return idx;
}

// An ASSERT ends only this helper, not the calling test; here it keeps a null nf from being read.
void ExpectNotFound(const Error& err, const engine1::ID& id, BlobType t) {
  auto* nf = lib::errors::As<ErrBlobNotFoundInAnyIndex>(err);
  ASSERT_NE(nf, nullptr) << err.Text();
  EXPECT_EQ(nf->ID, id);
  EXPECT_EQ(nf->Type, t);
}

TEST(MasterIndex, Empty) {
  auto f = std::make_shared<memoryidx::MemoryIndexFactory>();
  MasterIndex mi(f);
  ExpectNotFound(mi.LookupAny(MakeID(1), DataBlob).error(), MakeID(1), DataBlob);
  ExpectNotFound(mi.LookupAll(MakeID(1), TreeBlob).error(), MakeID(1), TreeBlob);
  EXPECT_TRUE(mi.ListPack(MakeID(2))->empty());
  EXPECT_TRUE(mi.NotFinalIndexes()->empty());
  EXPECT_TRUE(mi.FullIndexes()->empty());
  auto rebuilt = mi.RebuildIndex(Context::Background(), [](const engine1::ID&) { return true; });
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(*(*rebuilt)->Length(), 0u);
  EXPECT_TRUE((*(*rebuilt)->Supersedes())->empty());
  EXPECT_TRUE(mi.NotFinalIndexes()->empty());  // the rebuilt store is not inserted

  // With no store in the list, the first Store has to make one, which then shows up as open.
  ASSERT_FALSE(mi.Store(Entry(MakeID(0xa), MakeID(1))));
  auto open = *mi.NotFinalIndexes();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(*open[0]->Length(), 1u);
  EXPECT_EQ(mi.LookupAny(MakeID(1), DataBlob)->PackID, MakeID(0xa));
}

TEST(MasterIndex, ErrorText) {
  EXPECT_EQ(ErrBlobNotFoundInAnyIndex(MakeID(0x01, 0x23, 0x45, 0x67), TreeBlob).Text(),
            "<tree/01234567> not present in any index");
  EXPECT_EQ(ErrBlobNotFoundInAnyIndex(MakeID(0x01, 0x23, 0x45, 0x67), DataBlob).Text(),
            "<chunk/01234567> not present in any index");
  // A type that is neither tree nor data still reads as "chunk", and an ID without a value has a
  // text of its own.
  EXPECT_EQ(ErrBlobNotFoundInAnyIndex(engine1::ID{}, BlobType{7}).Text(), "<chunk/[null]> not present in any index");
}

TEST(MasterIndex, ListOrderDecides) {
  MasterIndex mi(std::make_shared<memoryidx::MemoryIndexFactory>());
  const auto X = MakeID(0x42);
  // The same blob in two packs: which copy comes back shows which store answered.
  auto first = Entry(MakeID(0xa), X, 1), second = Entry(MakeID(0xb), X, 2);
  mi.Insert(FinalStore({first}, MakeID(0xe1)));
  mi.Insert(FinalStore({second, Entry(MakeID(0xb), MakeID(0x43))}, MakeID(0xe2)));
  EXPECT_EQ(*mi.LookupAny(X, DataBlob), first);
  // LookupAll does not stop at the first hit and keeps the list order.
  EXPECT_EQ(*mi.LookupAll(X, DataBlob), (std::vector<PackedBlob>{first, second}));
  EXPECT_EQ(mi.ListPack(MakeID(0xb))->size(), 2u);
  std::vector<PackedBlob> walked;
  ASSERT_FALSE(mi.Each(Context::Background(), [&](const Context&, const PackedBlob& pb) {
    walked.push_back(pb);
    return Error();
  }));
  // One entry from the first store and two from the second, the copy of X among them: Each does
  // not drop duplicates.
  EXPECT_EQ(walked.size(), 3u);
  EXPECT_EQ(walked[0], first);
}

// Many final stores: a blob is looked up in the store that holds it and, but for about
// one blob in a hundred per other store, in no other; every blob is still found in the
// first store that holds it, one stored nowhere is not found, and an open store (whose
// entries still change) and a store added later are asked as before.
TEST(MasterIndex, ALookUpAsksTheStoreThatHoldsTheBlob) {
  constexpr int kStores = 31, kPerStore = 500;
  MasterIndex mi(std::make_shared<memoryidx::MemoryIndexFactory>());
  std::vector<std::shared_ptr<ScriptedIndex>> stores;
  std::vector<engine1::ID> ids;
  // Real hashes, so that the probes spread as they would for stored blobs; the share of wrong
  // answers checked below depends on it.
  auto blobID = [](int n) { return engine1::Hash(std::string_view("blob " + std::to_string(n))); };
  for (int s = 0; s < kStores; ++s) {
    auto st = std::make_shared<ScriptedIndex>();
    for (int i = 0; i < kPerStore; ++i) {
      ids.push_back(blobID(s * kPerStore + i));
      ASSERT_FALSE(st->Store(Entry(MakeID(static_cast<uint8_t>(s)), ids.back())));
    }
    lib::io::BufferWriter w;
    // No ID is set, so these stores are final but not saved. A filter needs only a final store.
    ASSERT_FALSE(st->Finalize(w));
    stores.push_back(st);
    mi.Insert(st);
  }
  // The first blob of store 3 is held by the last one too: the first store in the
  // list that holds it answers.
  ASSERT_FALSE(mi.Store(Entry(MakeID(0xee), ids[3 * kPerStore])));
  // Blob n was put in store n / 500. For n = 1500, held by store 3 and by the open store at the
  // end, the earlier store 3 must answer.
  for (int n = 0; n < kStores * kPerStore; ++n) {
    auto pb = mi.LookupAny(ids[n], DataBlob);
    ASSERT_TRUE(pb) << n << ": " << pb.error().Text();
    EXPECT_EQ(pb->PackID, MakeID(static_cast<uint8_t>(n / kPerStore))) << n;
  }
  for (int s = 0; s < kStores; ++s) {
    // Asked for its own blobs, and for one in a hundred of those stored after it.
    const int own = kPerStore, others = (kStores - 1 - s) * kPerStore;
    EXPECT_GE(stores[s]->lookups, own) << s;
    // Twice the expected rate is allowed. Store 0 is passed by 15000 foreign blobs, so about 150
    // wrong answers are expected and 300 accepted, 800 look-ups in all. The last store is passed
    // by none and must have exactly 500.
    EXPECT_LE(stores[s]->lookups, own + others / 50) << s;
  }
  // The loop above made only numbers from 0 up, so negative ones are sure to be new.
  const engine1::ID nowhere = blobID(-1);
  ExpectNotFound(mi.LookupAny(nowhere, DataBlob).error(), nowhere, DataBlob);
  // An open store takes the blob; a final store inserted now has its own.
  const engine1::ID late = blobID(-2), later = blobID(-3);
  // The open store has been asked many times by now. Had a filter been made for it then, this blob
  // would be denied.
  ASSERT_FALSE(mi.Store(Entry(MakeID(0xef), late)));
  EXPECT_EQ(mi.LookupAny(late, DataBlob)->PackID, MakeID(0xef));
  mi.Insert(FinalStore({Entry(MakeID(0xf0), later)}, MakeID(0xe1)));
  EXPECT_EQ(mi.LookupAny(later, DataBlob)->PackID, MakeID(0xf0));
  // Many look-ups at once, as a restore's loaders make them, while stores are added.
  std::vector<std::thread> lookers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    lookers.emplace_back([&, t] {
      // Each thread takes every fourth blob from its own start, so together they look up each of
      // the 15500 once.
      for (int n = t; n < kStores * kPerStore; n += 4) {
        auto pb = mi.LookupAny(ids[n], DataBlob);
        if (!pb || pb->PackID != MakeID(static_cast<uint8_t>(n / kPerStore))) wrong++;
      }
    });
  }
  // Each Insert needs the lock alone and lengthens both the list and the filter places in between
  // the look-ups.
  for (int s = 0; s < 20; ++s) mi.Insert(FinalStore({Entry(MakeID(0xf1), blobID(-10 - s))}, MakeID(0xe2)));
  // Joined before wrong is read, and before the locals that the threads use go away.
  for (auto& t : lookers) t.join();
  EXPECT_EQ(wrong, 0);
}

TEST(MasterIndex, OtherStoreErrorsEndTheSearch) {
  MasterIndex mi(std::make_shared<memoryidx::MemoryIndexFactory>());
  const auto X = MakeID(0x42);
  auto broken = std::make_shared<ScriptedIndex>();
  broken->lookupErr = lib::errors::New("disk gone");
  auto notFound = std::make_shared<ScriptedIndex>();
  notFound->lookupErr = ErrItemNotFound();
  // Both scripted stores are open, so no filter keeps them from being asked. The first only says
  // "not found" and is passed over; the second ends the search although the third store holds X.
  mi.Insert(notFound);
  mi.Insert(broken);
  mi.Insert(FinalStore({Entry(MakeID(0xa), X)}, MakeID(0xe1)));
  EXPECT_EQ(mi.LookupAny(X, DataBlob).error(), broken->lookupErr);
  EXPECT_EQ(mi.LookupAll(X, DataBlob).error(), broken->lookupErr);
  // Without its error the second store is merely empty, so the search now reaches the third.
  broken->lookupErr = {};
  EXPECT_EQ(mi.LookupAny(X, DataBlob)->PackID, MakeID(0xa));
}

TEST(MasterIndex, StoreGoesToFirstOpenStoreOrANewOne) {
  auto f = std::make_shared<ScriptedFactory>();
  MasterIndex mi(f);
  // Final, so it is first in the list but must be passed over.
  mi.Insert(FinalStore({}, MakeID(0xe1)));
  ASSERT_FALSE(mi.Store(Entry(MakeID(0xa), MakeID(1))));
  ASSERT_FALSE(mi.Store(Entry(MakeID(0xa), MakeID(2))));
  ASSERT_EQ(f->made.size(), 1u);
  EXPECT_EQ(*f->made[0]->Length(), 2u);
  lib::io::BufferWriter w;
  // Once the only open store is final, the next blob needs a new one.
  ASSERT_FALSE(f->made[0]->Finalize(w));
  ASSERT_FALSE(mi.Store(Entry(MakeID(0xa), MakeID(3))));
  ASSERT_EQ(f->made.size(), 2u);
  EXPECT_EQ(*f->made[1]->Length(), 1u);

  // A new store that refuses the blob is not kept.
  lib::io::BufferWriter w2;
  // Leaves no open store again, so that the next Store has to ask the factory.
  ASSERT_FALSE(f->made[1]->Finalize(w2));
  f->storeErr = lib::errors::New("refused");
  EXPECT_EQ(mi.Store(Entry(MakeID(0xa), MakeID(4))), f->storeErr);
  EXPECT_EQ(f->made.size(), 3u);
  // The refused store was made, but closed at once by StoreMany.
  EXPECT_EQ(f->made[2]->closes, 1);
  f->storeErr = {};
  f->emptyErr = lib::errors::New("no room");
  EXPECT_EQ(mi.Store(Entry(MakeID(0xa), MakeID(5))), f->emptyErr);
  // Only the three accepted stores are in the list.
  int closes = 0;
  ASSERT_FALSE(mi.Close());
  for (auto& s : f->made) closes += s->closes;
  // One Close each for the two listed stores from the factory, plus the earlier one of the refused
  // store, which mi.Close must not reach again. The inserted final store is not in made and so not
  // counted.
  EXPECT_EQ(closes, 2 + 1);

  // A store whose final flag cannot be read stops Store.
  MasterIndex mi2(std::make_shared<ScriptedFactory>());
  auto bad = std::make_shared<ScriptedIndex>();
  bad->finalErr = lib::errors::New("unknown");
  mi2.Insert(bad);
  // A store that cannot say whether it is final is neither skipped nor written to: the error comes
  // back as it is.
  EXPECT_EQ(mi2.Store(Entry(MakeID(0xa), MakeID(1))), bad->finalErr);
  EXPECT_EQ(mi2.NotFinalIndexes().error(), bad->finalErr);

  // A run of blobs goes, in order, where a Store of each would: here into one new store.
  auto f3 = std::make_shared<ScriptedFactory>();
  MasterIndex mi3(f3);
  mi3.Insert(FinalStore({}, MakeID(0xe2)));
  std::vector<PackedBlob> run{Entry(MakeID(0xb), MakeID(1)), Entry(MakeID(0xb), MakeID(2)),
                              Entry(MakeID(0xb), MakeID(3))};
  ASSERT_FALSE(mi3.StoreMany(run));
  // An empty run returns before a store is looked for or made, so the count below stays at 1.
  ASSERT_FALSE(mi3.StoreMany({}));
  ASSERT_EQ(f3->made.size(), 1u);
  EXPECT_EQ(*f3->made[0]->Length(), 3u);
  for (const auto& pb : run) EXPECT_TRUE(mi3.LookupAny(pb.ID, pb.Type));
}

TEST(MasterIndex, FullIndexes) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  MasterIndex mi(std::make_shared<memoryidx::MemoryIndexFactory>(clock));
  mi.Insert(FinalStore({}, MakeID(0xe1)));
  ASSERT_FALSE(mi.Store(Entry(MakeID(0xa), MakeID(1))));
  // One entry is far below the piece bound, so only the store's own rule can make it due, and that
  // has not happened yet.
  EXPECT_TRUE(mi.FullIndexes()->empty());
  // Only the time has changed, so it is by age that the store becomes full. The saved store,
  // though just as old, stays out of the list.
  clock->Advance(std::chrono::seconds(901));
  auto full = *mi.FullIndexes();
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0], (*mi.NotFinalIndexes())[0]);
}

// Open stores take entries up to the piece bound, a pack's entries never split; a
// filled store is handed to the periodic save at once, whatever its age, and wakes the
// saver once.
TEST(MasterIndex, StoresFillInBoundedPiecesThatTheSaveTakesAtOnce) {
  auto clock = std::make_shared<lib::clock::FakeClock>();
  MasterIndex mi(std::make_shared<memoryidx::MemoryIndexFactory>(clock));
  mi.SetPieceEntries(4);
  auto pack = [](uint8_t p, int n) {
    std::vector<PackedBlob> out;
    // Pack 0xa gets the blobs 160, 161 and so on, and 0xd gets 208; all fit in a byte, and with
    // fewer than 16 blobs a pack no two packs share one.
    for (int i = 0; i < n; ++i) out.push_back(Entry(MakeID(p), MakeID(static_cast<uint8_t>(p * 16 + i))));
    return out;
  };
  ASSERT_FALSE(mi.StoreMany(pack(0xa, 3)));
  // With a context that has already ended, WaitForFilledStore returns at once, which makes it a
  // test for a waiting token.
  auto [ready, stop] = lib::context::WithCancel(Context::Background());
  stop();
  EXPECT_FALSE(mi.WaitForFilledStore(ready)) << "below the bound nothing is filled";
  EXPECT_TRUE(mi.FullIndexes()->empty());
  // Reaches the bound with a pack of 3: the whole pack goes in (6 entries).
  ASSERT_FALSE(mi.StoreMany(pack(0xb, 3)));
  EXPECT_TRUE(mi.WaitForFilledStore(Context::Background()));
  EXPECT_FALSE(mi.WaitForFilledStore(ready)) << "one wake per filling";
  ASSERT_FALSE(mi.StoreMany(pack(0xc, 5)));  // a new store, filled by one pack alone
  // The first two stores hold 6 and 5 entries, both over the bound of 4, so this single blob opens
  // a third.
  ASSERT_FALSE(mi.StoreMany(pack(0xd, 1)));
  auto open = *mi.NotFinalIndexes();
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(*open[0]->Length(), 6u);
  EXPECT_EQ(*open[1]->Length(), 5u);
  EXPECT_EQ(*open[2]->Length(), 1u);
  EXPECT_EQ(*mi.FullIndexes(), (std::vector<IndexPtr>{open[0], open[1]}));
  for (uint8_t p : {0xa, 0xb, 0xc, 0xd}) {
    // ListPack answers from one store alone, so a full count shows that the pack was not split.
    EXPECT_EQ(mi.ListPack(MakeID(p))->size(), p == 0xc ? 5u : (p == 0xd ? 1u : 3u));
  }
  for (const auto& pb : pack(0xc, 5)) EXPECT_TRUE(mi.LookupAny(pb.ID, pb.Type));
  // Old enough, the small one is taken by its own rule too.
  clock->Advance(std::chrono::seconds(901));
  EXPECT_EQ(mi.FullIndexes()->size(), 3u);
}

TEST(MasterIndex, RebuildIndex) {
  MasterIndex mi(std::make_shared<memoryidx::MemoryIndexFactory>());
  const auto keep = MakeID(0xa), drop = MakeID(0xb);
  mi.Insert(FinalStore({Entry(keep, MakeID(1)), Entry(drop, MakeID(2))}, MakeID(0xe1)));
  mi.Insert(FinalStore({Entry(drop, MakeID(3))}, MakeID(0xe2)));
  // Blob 4 must be copied as well, though its store has no file that could be superseded.
  ASSERT_FALSE(mi.Store(Entry(keep, MakeID(4))));  // an open store: entries but no supersedes

  auto none = *mi.RebuildIndex(Context::Background(), [](const engine1::ID&) { return false; });
  EXPECT_EQ(*none->Length(), 0u);
  // Both files are superseded, in list order, although nothing was taken from them.
  EXPECT_EQ(**none->Supersedes(), (std::vector<engine1::ID>{MakeID(0xe1), MakeID(0xe2)}));

  auto some = *mi.RebuildIndex(Context::Background(), [&](const engine1::ID& p) { return p == keep; });
  // Blob 1 from the first file and blob 4 from the open store; 2 and 3 belong to the dropped pack.
  EXPECT_EQ(*some->Length(), 2u);
  EXPECT_TRUE(some->LookupAny(MakeID(4), DataBlob));
  EXPECT_FALSE(*some->Final());

  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  cancel();
  // The context is checked before each store, so a cancelled one ends the rebuild before the first
  // entry.
  EXPECT_EQ(mi.RebuildIndex(ctx, [](const engine1::ID&) { return true; }).error(), lib::context::Canceled());
}

TEST(MasterIndex, CloseReportsTheLastFailure) {
  MasterIndex mi(std::make_shared<memoryidx::MemoryIndexFactory>());
  auto a = std::make_shared<ScriptedIndex>(), b = std::make_shared<ScriptedIndex>(), c = std::make_shared<ScriptedIndex>();
  a->closeErr = lib::errors::New("first");
  b->closeErr = lib::errors::New("second");
  mi.Insert(a);
  mi.Insert(b);
  mi.Insert(c);
  // The success of c after b does not wipe out the error, and b's replaces that of a.
  EXPECT_EQ(mi.Close(), b->closeErr);
  // All three were closed, the failures of a and b notwithstanding.
  EXPECT_EQ(a->closes + b->closes + c->closes, 3);
}

}  // namespace
}  // namespace engine1::index
