// One suite over both index stores: what the Index interface promises, with the
// differences of the two stores spelled out in their traits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <regex>
#include <thread>

#include "engine1/index/boltidx/boltidx.h"
#include "engine1/index/memoryidx/memoryidx.h"
#include "lib/clock/clock.h"
#include "lib/protecttrace/protecttrace.h"

namespace engine1::index {
namespace {

using indexcommon::ErrItemNotFound;
using IndexPtr = std::shared_ptr<indexcommon::Index>;
using lib::context::Context;
using namespace std::chrono_literals;

// The last byte keeps even MakeID(0) from being the null ID, which as a pack would mean an
// unwritten one.
engine1::ID MakeID(uint8_t first, uint8_t second = 0) {
  engine1::ID id;
  id.bytes[0] = first;
  id.bytes[1] = second;
  id.bytes[31] = 0x5a;
  return id;
}

// Hashing scatters consecutive numbers over the whole ID range, so entries reach the stores in no
// key order, while the same n gives the same ID again.
engine1::ID Numbered(uint32_t n) {
  engine1::ID id;
  std::memcpy(id.bytes.data(), &n, 4);
  id.bytes[31] = 1;
  return engine1::Hash(std::string_view(reinterpret_cast<const char*>(id.bytes.data()), 32));
}

struct MemoryTraits {
  static std::shared_ptr<IndexFactory> Factory(std::shared_ptr<lib::clock::Clock> c) {
    return std::make_shared<memoryidx::MemoryIndexFactory>(std::move(c));
  }
  // Looking up all copies of an unknown blob gives an empty list here, where the other store
  // reports ErrItemNotFound.
  static constexpr bool kLookupAllMissingIsError = false;
  // This store names the blob by its full 64 digits; the other one uses the 8-digit form and also
  // names the null pack.
  static std::string NullPackText(const engine1::ID& blob) {
    return "unable to serialize index: pack for blob " + blob.String() + " hasn't been written yet";
  }
};

struct BoltTraits {
  static std::shared_ptr<IndexFactory> Factory(std::shared_ptr<lib::clock::Clock> c) {
    return std::make_shared<boltidx::BoltIndexFactory>(std::move(c));
  }
  static constexpr bool kLookupAllMissingIsError = true;
  static std::string NullPackText(const engine1::ID& blob) {
    return "Failed to serialize index: blob '" + blob.Str() + "' contained in unwritten pack <data/[null]>";
  }
};

template <typename Traits>
class IndexStoreTest : public ::testing::Test {
 protected:
  // Must be declared before factory, whose initializer passes it on. Tests move this clock to age
  // the stores without waiting.
  std::shared_ptr<lib::clock::FakeClock> clock = std::make_shared<lib::clock::FakeClock>();
  std::shared_ptr<IndexFactory> factory = Traits::Factory(clock);
  // Stores to close in TearDown. Tests that get a store from NewDecode add it here themselves.
  std::vector<IndexPtr> made;

  IndexPtr New() {
    auto idx = factory->NewEmpty();
    EXPECT_TRUE(idx) << idx.error().Text();
    made.push_back(*idx);
    return *idx;
  }
  void TearDown() override {
    // Closing removes the on-disk store's file, even when a test stopped early at a failed
    // assertion.
    for (auto& idx : made) idx->Close().Ignore();
  }
  // Takes the offset before the length, unlike PackedBlob's own order, so calls with both numbers
  // need care.
  static PackedBlob Entry(engine1::ID pack, engine1::ID blob, BlobType t = DataBlob, uint64_t off = 0, uint64_t len = 10) {
    return PackedBlob{pack, blob, len, off, t};
  }
};

using StoreKinds = ::testing::Types<MemoryTraits, BoltTraits>;
// Gives the suites readable names, IndexStoreTest/Memory and IndexStoreTest/Bolt, in place of bare
// numbers.
class KindNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryTraits> ? "Memory" : "Bolt";
  }
};
TYPED_TEST_SUITE(IndexStoreTest, StoreKinds, KindNames);

TYPED_TEST(IndexStoreTest, NewStore) {
  auto idx = this->New();
  EXPECT_FALSE(*idx->Final());
  // An open store has no ID, and asking for one is an error, not a null ID.
  EXPECT_EQ(idx->ID().error().Text(), "index not finalized");
  EXPECT_EQ(*idx->Length(), 0u);
  EXPECT_EQ(idx->LookupAny(MakeID(1), DataBlob).error(), ErrItemNotFound());
  auto all = idx->LookupAll(MakeID(1), DataBlob);
  if (TypeParam::kLookupAllMissingIsError) {
    EXPECT_EQ(all.error(), ErrItemNotFound());
  } else {
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->empty());
  }
  EXPECT_TRUE(idx->ListPack(MakeID(9))->empty());
  EXPECT_TRUE(idx->Packs()->empty());
  EXPECT_TRUE((*idx->Supersedes())->empty());
  lib::io::BufferWriter w;
  ASSERT_FALSE(idx->Encode(w));
  // With nothing superseded the "supersedes" key is left out altogether.
  EXPECT_EQ(w.String(), R"({"packs":[]})");
  EXPECT_FALSE(*idx->Full());
}

// Storing an equal entry again is no error and isn't merged: both copies count in Length and come
// back from LookupAll.
TYPED_TEST(IndexStoreTest, SameEntryTwice) {
  auto idx = this->New();
  auto e = this->Entry(MakeID(0xa), MakeID(1), DataBlob, 5, 7);
  ASSERT_FALSE(idx->Store(e));
  ASSERT_FALSE(idx->Store(e));
  EXPECT_EQ(*idx->Length(), 2u);
  EXPECT_EQ(*idx->LookupAll(MakeID(1), DataBlob), (std::vector<PackedBlob>{e, e}));
  EXPECT_EQ(*idx->LookupAny(MakeID(1), DataBlob), e);
  // The copies count once for Full.
  for (uint32_t i = 0; i < 1999; i++) ASSERT_FALSE(idx->Store(this->Entry(MakeID(0xa), Numbered(i))));
  // There are now 2001 entries but only 2000 handles: the doubled one and 1999 others. At 120 s
  // the size rule needs more than 2000 handles, so the store isn't full yet.
  this->clock->Advance(120s);
  EXPECT_FALSE(*idx->Full());
  // The age is a duration: a wall clock set a day ahead does not age the store.
  this->clock->Step(24h);
  EXPECT_FALSE(*idx->Full());
  // The 2001st handle tips the store over the limit at an unchanged age.
  ASSERT_FALSE(idx->Store(this->Entry(MakeID(0xa), Numbered(5000))));
  EXPECT_TRUE(*idx->Full());
}

// The type is part of the handle, so one ID used for data and for a tree must never mix its
// entries.
TYPED_TEST(IndexStoreTest, DataAndTreeBlobOfOneIDAreTwoHandles) {
  auto idx = this->New();
  auto d = this->Entry(MakeID(0xa), MakeID(1), DataBlob, 0, 1);
  auto t = this->Entry(MakeID(0xb), MakeID(1), TreeBlob, 2, 3);
  ASSERT_FALSE(idx->Store(d));
  ASSERT_FALSE(idx->Store(t));
  EXPECT_EQ(*idx->LookupAny(MakeID(1), DataBlob), d);
  EXPECT_EQ(*idx->LookupAny(MakeID(1), TreeBlob), t);
  EXPECT_EQ(*idx->LookupAll(MakeID(1), TreeBlob), std::vector<PackedBlob>{t});
  EXPECT_EQ(*idx->Length(), 2u);
  EXPECT_EQ(idx->LookupAny(MakeID(2), TreeBlob).error(), ErrItemNotFound());
}

TYPED_TEST(IndexStoreTest, BlobInTwoPacks) {
  auto idx = this->New();
  const auto A = MakeID(0xa), B = MakeID(0xb), X = MakeID(0x42);
  auto inA = this->Entry(A, X, DataBlob, 100, 20);
  auto inB = this->Entry(B, X, DataBlob, 300, 20);
  ASSERT_FALSE(idx->Store(inA));
  ASSERT_FALSE(idx->Store(this->Entry(A, MakeID(0x43), TreeBlob, 0, 9)));
  ASSERT_FALSE(idx->Store(inB));
  // The copy stored first wins, even though another blob was stored between the two.
  EXPECT_EQ(*idx->LookupAny(X, DataBlob), inA);
  EXPECT_EQ(*idx->LookupAll(X, DataBlob), (std::vector<PackedBlob>{inA, inB}));
  EXPECT_EQ(*idx->ListPack(B), std::vector<PackedBlob>{inB});
  EXPECT_EQ(idx->ListPack(A)->size(), 2u);
  EXPECT_EQ(*idx->Packs(), (std::set<engine1::ID>{A, B}));
  // Two entries lie in A and one in B; the blob held by both packs counts twice.
  EXPECT_EQ(*idx->Length(), 3u);

  std::vector<PackedBlob> walked;
  ASSERT_FALSE(idx->Each(Context::Background(), [&](const Context&, const PackedBlob& pb) {
    walked.push_back(pb);
    return Error();
  }));
  EXPECT_EQ(walked.size(), 3u);
  // Every copy of X comes in the order stored.
  std::vector<PackedBlob> xs;
  for (auto& pb : walked) {
    // Only the order among copies of one blob is promised; the order between different blobs
    // depends on the store, so the others are filtered out.
    if (pb.ID == X) xs.push_back(pb);
  }
  EXPECT_EQ(xs, (std::vector<PackedBlob>{inA, inB}));
}

// Covers both limits with one clock: a large store is full from 120 s on, and any store once it is
// older than 900 s.
TYPED_TEST(IndexStoreTest, FullByAgeAndSize) {
  auto big = this->New();
  for (uint32_t i = 0; i < 2001; i++) ASSERT_FALSE(big->Store(this->Entry(MakeID(0xa), Numbered(i))));
  auto small = this->New();
  for (uint32_t i = 0; i < 10; i++) ASSERT_FALSE(small->Store(this->Entry(MakeID(0xa), Numbered(i))));
  this->clock->Advance(119s);
  EXPECT_FALSE(*big->Full());
  // Exactly 120 s is enough for the large store, so this bound is inclusive.
  this->clock->Advance(1s);
  EXPECT_TRUE(*big->Full());
  // 120 s and 780 s make exactly 900 s, which isn't yet too old; one nanosecond more is.
  this->clock->Advance(780s);
  EXPECT_FALSE(*small->Full());
  this->clock->Advance(1ns);
  EXPECT_TRUE(*small->Full());
}

// Follows one store through its life: open, where it takes entries but no ID; final, where it
// takes an ID but no entries; and named, where the ID can't change.
TYPED_TEST(IndexStoreTest, FinalRules) {
  auto idx = this->New();
  EXPECT_EQ(idx->SetID(MakeID(7)).Text(), "index is not final");
  // The repeated ID is kept: the document below lists it twice, and the count stays 3.
  ASSERT_FALSE(idx->AddToSupersedes({MakeID(3), MakeID(4), MakeID(3)}));
  auto e = this->Entry(MakeID(0xa), MakeID(1));
  ASSERT_FALSE(idx->Store(e));
  lib::io::BufferWriter enc, fin;
  // Encode writes the same document as Finalize but leaves the store open, or the Finalize after
  // it would not be its first.
  ASSERT_FALSE(idx->Encode(enc));
  ASSERT_FALSE(idx->Finalize(fin));
  EXPECT_EQ(enc.String(), fin.String());
  EXPECT_EQ(fin.String(), R"({"supersedes":[")" + MakeID(3).String() + R"(",")" + MakeID(4).String() + R"(",")" +
                              MakeID(3).String() + R"("],"packs":[{"id":")" + MakeID(0xa).String() +
                              R"(","blobs":[{"id":")" + MakeID(1).String() + R"(","type":0,"offset":0,"length":10}]}]})");
  EXPECT_TRUE(*idx->Final());
  // Final but not yet named: the ID reads as null without an error, so callers must check for
  // that.
  EXPECT_TRUE(idx->ID()->IsNull());
  EXPECT_EQ(idx->AddToSupersedes({MakeID(5)}).Text(), "index already finalized");
  EXPECT_EQ((*idx->Supersedes())->size(), 3u);
  EXPECT_EQ(idx->Store(this->Entry(MakeID(0xa), MakeID(2))).Text(), "store new item in finalized index");
  EXPECT_EQ(*idx->Length(), 1u);
  ASSERT_FALSE(idx->SetID(MakeID(7)));
  EXPECT_EQ(*idx->ID(), MakeID(7));
  // The second SetID fails and leaves the first ID in place.
  EXPECT_EQ(idx->SetID(MakeID(8)).Text(), "ID already set");
  EXPECT_EQ(*idx->ID(), MakeID(7));
  // Lookups still work on a final store.
  EXPECT_EQ(*idx->LookupAny(MakeID(1), DataBlob), e);
}

// A null pack ID marks a blob whose pack hasn't been written, and a document must not refer to it.
TYPED_TEST(IndexStoreTest, EntryInUnwrittenPackCannotBeWritten) {
  auto idx = this->New();
  ASSERT_FALSE(idx->Store(this->Entry(MakeID(0xa), MakeID(1))));
  ASSERT_FALSE(idx->Store(this->Entry(engine1::ID{}, MakeID(2))));
  lib::io::BufferWriter w;
  Error err = idx->Encode(w);
  EXPECT_EQ(err.Text(), TypeParam::NullPackText(MakeID(2)));
  // The good entry stored before the bad one isn't written either: the error comes before the
  // first byte.
  EXPECT_EQ(w.Size(), 0u);
  err = idx->Finalize(w);
  EXPECT_TRUE(err);
  EXPECT_EQ(w.Size(), 0u);
  // The store is final although Finalize failed, so the entry can't be corrected in it afterwards.
  EXPECT_TRUE(*idx->Final());
}

TYPED_TEST(IndexStoreTest, WalkStopsOnCallbackErrorAndCancellation) {
  auto idx = this->New();
  for (uint32_t i = 0; i < 10; i++) ASSERT_FALSE(idx->Store(this->Entry(MakeID(0xa), Numbered(i))));
  Error stop = lib::errors::New("stop");
  int calls = 0;
  // The third call returns the error; the walk must stop there and return that same error, not a
  // wrapped one.
  EXPECT_EQ(idx->Each(Context::Background(), [&](const Context&, const PackedBlob&) { return ++calls == 3 ? stop : Error(); }),
            stop);
  EXPECT_EQ(calls, 3);

  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  calls = 0;
  Error err = idx->Each(ctx, [&](const Context&, const PackedBlob&) {
    // The ten blobs are all different. The on-disk store checks the context between handles, so a
    // cancel during the second call prevents a third.
    if (++calls == 2) cancel();
    return Error();
  });
  EXPECT_EQ(err, lib::context::Canceled());
  EXPECT_EQ(calls, 2);
}

TYPED_TEST(IndexStoreTest, ConcurrentStoresAndLookups) {
  auto idx = this->New();
  constexpr int kWriters = 4, kPer = 300;
  // Failures are gathered in a flag that threads may set at once and checked after they have
  // ended.
  std::atomic<bool> bad{false};
  std::vector<std::jthread> ts;
  for (int w = 0; w < kWriters; w++) {
    ts.emplace_back([&, w] {
      for (int i = 0; i < kPer; i++) {
        // Each writer gets a range of its own, the second one 300 to 599, so no two threads store
        // the same blob.
        auto id = Numbered(static_cast<uint32_t>(w * kPer + i));
        if (idx->Store(this->Entry(MakeID(0xa), id, DataBlob, static_cast<uint64_t>(i), 1))) bad = true;
        // A stored entry must be visible to its writer at once, while the other threads keep
        // writing.
        auto got = idx->LookupAny(id, DataBlob);
        if (!got || got->Offset != static_cast<uint64_t>(i)) bad = true;
      }
    });
  }
  // Destroying the jthreads joins them, so the checks below see the finished store.
  ts.clear();
  EXPECT_FALSE(bad);
  EXPECT_EQ(*idx->Length(), static_cast<uint64_t>(kWriters * kPer));
}

// A document in memory as a closable stream that remembers being closed.
class DocStream final : public lib::io::ReadCloser {
 public:
  explicit DocStream(std::string doc) : r_(std::move(doc)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return r_.Read(p); }
  // Only notes the call, so a test can tell that the factory closed the stream it was given.
  Error Close() override {
    *closed = true;
    return {};
  }
  // Outlives the stream, which the factory takes over.
  std::shared_ptr<bool> closed = std::make_shared<bool>(false);

 private:
  lib::io::BytesReader r_;
};

// Decodes a document written by hand, then sends a store's own output through a decode and a
// second encode.
TYPED_TEST(IndexStoreTest, DecodeGivesAFinalStore) {
  const auto A = MakeID(0xa), B = MakeID(0xb), X = MakeID(0x42), S = MakeID(0x5);
  // The blob in the second pack has its fields in reverse, so decoding must go by name and not by
  // position.
  std::string doc = R"({"supersedes":[")" + S.String() + R"("],"packs":[{"id":")" + A.String() +
                    R"(","blobs":[{"id":")" + X.String() + R"(","type":0,"offset":1,"length":2},{"id":")" +
                    MakeID(0x43).String() + R"(","type":1,"offset":3,"length":4}]},{"id":")" + B.String() +
                    R"(","blobs":[{"length":6,"offset":5,"type":0,"id":")" + X.String() + R"("}]}]})";
  auto stream = std::make_unique<DocStream>(doc);
  // Taken before the move, since the stream belongs to the factory afterwards.
  auto closed = stream->closed;
  auto idx = this->factory->NewDecode(std::move(stream));
  ASSERT_TRUE(idx) << idx.error().Text();
  this->made.push_back(*idx);
  EXPECT_TRUE(*closed);
  EXPECT_TRUE(*(*idx)->Final());
  EXPECT_TRUE((*idx)->ID()->IsNull());
  EXPECT_EQ(**(*idx)->Supersedes(), std::vector<engine1::ID>{S});
  EXPECT_EQ(*(*idx)->Length(), 3u);
  // PackedBlob lists the length before the offset, so "offset":1,"length":2 reads here as 2, 1.
  // The copies keep the document's order, A before B.
  EXPECT_EQ(*(*idx)->LookupAll(X, DataBlob), (std::vector<PackedBlob>{{A, X, 2, 1, DataBlob}, {B, X, 6, 5, DataBlob}}));
  EXPECT_EQ(*(*idx)->LookupAny(MakeID(0x43), TreeBlob), (PackedBlob{A, MakeID(0x43), 4, 3, TreeBlob}));
  EXPECT_EQ((*idx)->Store(this->Entry(A, MakeID(1))).Text(), "store new item in finalized index");
  ASSERT_FALSE((*idx)->SetID(MakeID(0xe)));
  EXPECT_EQ((*idx)->SetID(MakeID(0xe)).Text(), "ID already set");

  // What a store writes, it reads back.
  auto open = this->New();
  ASSERT_FALSE(open->AddToSupersedes({S}));
  // Odd numbers go to pack A and multiples of 3 are trees, so both packs hold both types. The
  // offset equals i, which lets the lookups below recognise each entry.
  for (uint32_t i = 0; i < 50; i++) ASSERT_FALSE(open->Store(this->Entry(i % 2 ? A : B, Numbered(i), i % 3 ? DataBlob : TreeBlob, i, i + 1)));
  lib::io::BufferWriter w;
  ASSERT_FALSE(open->Finalize(w));
  auto back = this->factory->NewDecode(std::make_unique<DocStream>(w.String()));
  ASSERT_TRUE(back) << back.error().Text();
  this->made.push_back(*back);
  lib::io::BufferWriter again;
  ASSERT_FALSE((*back)->Encode(again));
  // Only the sizes are compared, as the order of packs and blobs may change when a decoded store
  // is walked.
  EXPECT_EQ(again.Size(), w.Size());
  for (uint32_t i = 0; i < 50; i++) {
    EXPECT_EQ((*back)->LookupAny(Numbered(i), i % 3 ? DataBlob : TreeBlob)->Offset, i);
  }
}

TYPED_TEST(IndexStoreTest, DecodeFailureGivesNoStore) {
  // The key "pack" stands where "blobs" belongs, so the error comes from the document's structure
  // and not from a value.
  auto stream = std::make_unique<DocStream>(R"({"packs":[{"id":")" + MakeID(1).String() + R"(","pack":[]}]})");
  auto closed = stream->closed;
  auto idx = this->factory->NewDecode(std::move(stream));
  ASSERT_FALSE(idx);
  EXPECT_EQ(idx.error().Text(), "expected \"blobs\"");
  // A failed decode must close the stream as well.
  EXPECT_TRUE(*closed);
}

// The document of a large store: the bytes of the whole document composed at once
// (packs in the order the walk first meets them, each pack's blobs in walk order), but
// handed on in pieces, never the whole document in one write.
TYPED_TEST(IndexStoreTest, LargeDocumentIsWrittenInPieces) {
  class Recorder final : public lib::io::Writer {
   public:
    Result<size_t> Write(std::span<const uint8_t> b) override {
      text.append(reinterpret_cast<const char*>(b.data()), b.size());
      // The largest single write is what shows whether the document was streamed.
      largest = std::max(largest, b.size());
      return b.size();
    }
    std::string text;
    size_t largest = 0;
  };
  auto idx = this->New();
  ASSERT_FALSE(idx->AddToSupersedes({MakeID(3), MakeID(4)}));
  // Packs interleaved, trees among the data, a copy of a blob in a second pack, and an
  // entry of a length beyond 32 bits.
  constexpr uint32_t kEntries = 20000, kPacks = 37;
  for (uint32_t i = 0; i < kEntries; i++) {
    BlobType t = i % 11 == 0 ? TreeBlob : DataBlob;
    // Stepping by 7 modulo 37 puts neighbouring entries in different packs: 0, 7, 14, and for i =
    // 6, 42 % 37 = 5. All 37 packs are met before one repeats.
    ASSERT_FALSE(idx->Store(PackedBlob{MakeID(0x80, uint8_t(i * 7 % kPacks)), Numbered(i), 100 + i, i * 1000ull, t}));
  }
  // A second copy of entry 5, which is a data blob because 5 isn't a multiple of 11. It has the
  // same length, 105, but lies in a pack outside the 37.
  ASSERT_FALSE(idx->Store(PackedBlob{MakeID(0x81), Numbered(5), 105, 0, DataBlob}));
  ASSERT_FALSE(idx->Store(PackedBlob{MakeID(0x82), Numbered(kEntries), uint64_t{1} << 40, 7, DataBlob}));
  auto packs = indexcommon::GeneratePackList(*idx);
  ASSERT_TRUE(packs);
  // The reference document is built in memory in one go and must match the streamed one byte for
  // byte.
  const std::string whole = indexcommon::EncodeJsonIndex(indexcommon::JsonIndex{{MakeID(3), MakeID(4)}, *packs});
  // More than 2 MiB in pieces of at most 256 KiB takes at least nine writes, so the limit checked
  // below really is exercised.
  ASSERT_GT(whole.size(), size_t{2} << 20);

  Recorder enc, fin;
  ASSERT_FALSE(idx->Encode(enc));
  ASSERT_FALSE(idx->Finalize(fin));
  for (const Recorder* r : {&enc, &fin}) {
    // A plain comparison keeps megabytes of text out of the failure message.
    EXPECT_TRUE(r->text == whole);
    EXPECT_LE(r->largest, size_t{256} << 10);
  }
  // And it reads back as the same entries.
  auto back = this->factory->NewDecode(std::make_unique<DocStream>(fin.text));
  ASSERT_TRUE(back);
  // The 20000 entries of the loop, the extra copy and the one with the huge length.
  EXPECT_EQ(*(*back)->Length(), kEntries + 2u);
  EXPECT_EQ(*(*back)->LookupAll(Numbered(5), DataBlob), *idx->LookupAll(Numbered(5), DataBlob));
}

TEST(BoltIndexStore, FailedDecodeLeavesNoFile) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/boltidx-test-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const char* old = std::getenv("TMPDIR");
  // Copied, because changing the environment may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmpl, 1);
  boltidx::BoltIndexFactory f;
  // The document breaks off inside the pack list, after the store's file has been created.
  auto idx = f.NewDecode(std::make_unique<DocStream>(R"({"packs":[)"));
  EXPECT_FALSE(idx);
  if (old) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  // rmdir removes only an empty directory, so its success proves that the failed decode deleted
  // the file.
  EXPECT_EQ(::rmdir(tmpl), 0) << "files left in " << tmpl;
}

// ---- what differs between the two stores

TEST(MemoryIndexStore, WalkGivesFirstCopiesThenDuplicates) {
  memoryidx::MemoryIndexFactory f;
  auto idx = *f.NewEmpty();
  const auto A = MakeID(0xa), B = MakeID(0xb), X = MakeID(0x42);
  ASSERT_FALSE(idx->Store(PackedBlob{A, X, 1, 0, DataBlob}));
  ASSERT_FALSE(idx->Store(PackedBlob{B, X, 1, 0, DataBlob}));
  ASSERT_FALSE(idx->Store(PackedBlob{A, MakeID(0x43), 1, 1, TreeBlob}));
  ASSERT_FALSE(idx->Store(PackedBlob{A, MakeID(0x44), 1, 2, DataBlob}));
  std::vector<PackedBlob> walked;
  ASSERT_FALSE(idx->Each(Context::Background(), [&](const Context&, const PackedBlob& pb) {
    walked.push_back(pb);
    return Error();
  }));
  ASSERT_EQ(walked.size(), 4u);
  // Data entries, then tree entries, then the further copies.
  EXPECT_EQ(walked[0].Type, DataBlob);
  EXPECT_EQ(walked[1].Type, DataBlob);
  EXPECT_EQ(walked[2].Type, TreeBlob);
  // B's copy of X was stored second but comes last, behind even the tree. The order of the two
  // data blobs is left open, so only their types are checked.
  EXPECT_EQ(walked[3], (PackedBlob{B, X, 1, 0, DataBlob}));
}

TEST(MemoryIndexStore, LookupOfAnotherTypeIsAFault) {
  memoryidx::MemoryIndexFactory f;
  auto idx = *f.NewEmpty();
  // A lookup of a type other than data and tree throws a fault, while storing one merely returns
  // an error.
  EXPECT_THROW(idx->LookupAny(MakeID(1), BlobType{2}).error().Ignore(), lib::protecttrace::Fault);
  EXPECT_TRUE(idx->Store(PackedBlob{MakeID(0xa), MakeID(1), 1, 0, BlobType{2}}));
}

TEST(MemoryIndexStore, DecodeRefusesBlobsOfOtherTypes) {
  memoryidx::MemoryIndexFactory f;
  auto idx = f.NewDecode(std::make_unique<DocStream>(R"({"packs":[{"id":")" + MakeID(0xa).String() +
                                                     R"(","blobs":[{"id":")" + MakeID(1).String() +
                                                     R"(","type":2,"offset":0,"length":1}]}]})"));
  ASSERT_FALSE(idx);
  // From a document, a wrong type is an ordinary error and not a fault, since it is input and not
  // a mistake in the program.
  EXPECT_EQ(idx.error().Text(), "invalid blob type 2");
}

TEST(MemoryIndexStore, HugeLengthsKeepTheirValue) {
  memoryidx::MemoryIndexFactory f;
  auto idx = *f.NewEmpty();
  // Length 2^40 and offset 2^50 don't fit in 32 bits; both the lookup and the walk must give them
  // back whole.
  PackedBlob big{MakeID(0xa), MakeID(1), uint64_t{1} << 40, uint64_t{1} << 50, DataBlob};
  ASSERT_FALSE(idx->Store(big));
  EXPECT_EQ(*idx->LookupAny(MakeID(1), DataBlob), big);
  std::vector<PackedBlob> walked;
  ASSERT_FALSE(idx->Each(Context::Background(), [&](const Context&, const PackedBlob& pb) {
    walked.push_back(pb);
    return Error();
  }));
  EXPECT_EQ(walked, std::vector<PackedBlob>{big});
}

TEST(BoltIndexStore, FileLifecycle) {
  auto idx = boltidx::newBoltIndex();
  ASSERT_TRUE(idx) << idx.error().Text();
  const std::string name = (*idx)->FileName();
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  // The name ends in a random (version 4) UUID: the fixed 4 and the digit from 8 to b are its
  // version and variant marks.
  EXPECT_TRUE(std::regex_match(name, std::regex(dir + "/engine1-indexdb-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << name;
  struct stat st;
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The database keeps no side files.
  EXPECT_NE(::access((name + "-lock").c_str(), F_OK), 0);
  ASSERT_FALSE((*idx)->Close());
  EXPECT_NE(::access(name.c_str(), F_OK), 0);
  // A second Close fails on the missing file and names it in the error; a store after Close is
  // refused too.
  Error again = (*idx)->Close();
  EXPECT_TRUE(again);
  EXPECT_NE(again.Text().find(name), std::string::npos) << again.Text();
  EXPECT_TRUE((*idx)->Store(PackedBlob{}));
}

// Fixes the bytes on disk: a 40-byte key and 48 bytes per entry, with numbers stored lowest byte
// first.
TEST(BoltIndexStore, KeyAndValueLayout) {
  engine1::ID id = MakeID(0x12, 0x34);
  auto k = boltidx::serialiseBlobHandle(BlobHandle{id, TreeBlob});
  EXPECT_EQ(0, std::memcmp(k.data(), id.bytes.data(), 32));
  EXPECT_EQ(std::vector<uint8_t>(k.begin() + 32, k.end()), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
  auto kd = boltidx::serialiseBlobHandle(BlobHandle{id, DataBlob});
  EXPECT_EQ(std::vector<uint8_t>(kd.begin() + 32, kd.end()), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(boltidx::deserialiseBlobHandle(k), (BlobHandle{id, TreeBlob}));

  auto idx = *boltidx::newBoltIndex();
  const auto A = MakeID(0xa), B = MakeID(0xb);
  // The length has eight different bytes and the offset differs from it, so a swapped field or
  // byte order would show below.
  ASSERT_FALSE(idx->Store(PackedBlob{A, id, 0x0807060504030201, 0x1122, DataBlob}));
  ASSERT_FALSE(idx->Store(PackedBlob{B, id, 5, 6, DataBlob}));
  auto v = *idx->RawValue(BlobHandle{id, DataBlob});
  // Two copies of one blob, 48 bytes each, under a single key.
  ASSERT_EQ(v.size(), 96u);
  EXPECT_EQ(0, std::memcmp(v.data(), A.bytes.data(), 32));
  // The offset 0x1122 comes first as 22 11, then the length as 1 to 8, although PackedBlob takes
  // them the other way round.
  EXPECT_EQ(std::vector<uint8_t>(v.begin() + 32, v.begin() + 48),
            (std::vector<uint8_t>{0x22, 0x11, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(0, std::memcmp(v.data() + 48, B.bytes.data(), 32));
  ASSERT_FALSE(idx->Close());
}

TEST(BoltIndexStore, WalkIsInKeyOrder) {
  auto idx = *boltidx::newBoltIndex();
  const auto P = MakeID(0xa);
  ASSERT_FALSE(idx->Store(PackedBlob{P, MakeID(0xff), 1, 0, DataBlob}));
  ASSERT_FALSE(idx->Store(PackedBlob{P, MakeID(0x00), 1, 0, TreeBlob}));
  ASSERT_FALSE(idx->Store(PackedBlob{P, MakeID(0x00), 1, 0, DataBlob}));
  std::vector<BlobHandle> walked;
  ASSERT_FALSE(idx->Each(Context::Background(), [&](const Context&, const PackedBlob& pb) {
    walked.push_back(pb.Handle());
    return Error();
  }));
  // Stored in another order, the handles come back sorted by ID and then by type, so data precedes
  // the tree of the same ID.
  EXPECT_EQ(walked, (std::vector<BlobHandle>{{MakeID(0x00), DataBlob}, {MakeID(0x00), TreeBlob}, {MakeID(0xff), DataBlob}}));
  ASSERT_FALSE(idx->Close());
}

TEST(BoltIndexStore, GrowsPastItsFirstMap) {
  // More than the initial map holds: the store grows the map and keeps every entry.
  auto idx = *boltidx::newBoltIndex();
  // Keys and values alone take 120000 times 88 bytes, about 10.6 million, which is more than the
  // first map of 8 MiB. Every Store is its own transaction, so one of them meets the full map and
  // must be repeated without losing or doubling its entry.
  for (uint32_t i = 0; i < 120000; i++) ASSERT_FALSE(idx->Store(PackedBlob{MakeID(0xa), Numbered(i), 1, i, DataBlob})) << i;
  EXPECT_EQ(*idx->Length(), 120000u);
  EXPECT_EQ(idx->LookupAny(Numbered(77777), DataBlob)->Offset, 77777u);
  ASSERT_FALSE(idx->Close());
}

}  // namespace
}  // namespace engine1::index
