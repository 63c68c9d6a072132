#include "lib/bufferpool/bufferpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <numeric>
#include <memory>
#include <thread>
#include <vector>

namespace lib::bufferpool {
namespace {

// A buffer given back is handed out again (the same memory), cut or grown to the size
// asked for; the one that needs no growth is preferred.
TEST(BufferPool, ReusesGivenBuffersAndPrefersOnesLongEnough) {
  Drain();
  Bytes small(kMinKept), large(4 * kMinKept);
  const uint8_t* largeAt = large.data();
  const uint8_t* smallAt = small.data();
  Give(std::move(small));
  Give(std::move(large));
  EXPECT_TRUE(small.empty() && large.empty());
  EXPECT_EQ(Holding().buffers, 2u);

  Bytes a = Take(2 * kMinKept);
  EXPECT_EQ(a.size(), 2 * kMinKept);
  EXPECT_EQ(a.data(), largeAt);
  Bytes b = Take(kMinKept);
  EXPECT_EQ(b.data(), smallAt);
  EXPECT_EQ(Holding().buffers, 0u);
  // Nothing fits: a new buffer of the size.
  Bytes c = Take(8 * kMinKept);
  EXPECT_EQ(c.size(), 8 * kMinKept);
  Drain();
}

// Of the kept buffers long enough for a request, the one of the smallest capacity is
// handed out, whatever lengths its last use left them: a large one kept for a small
// blob held that blob's place in a restore's read-ahead budget at its own size (3.75
// times the blob's on average), and the next large blob missed it and was made anew.
TEST(BufferPool, TheSmallestBufferThatHoldsARequestIsTaken) {
  Drain();
  Bytes roomy;
  roomy.reserve(16 * kMinKept);
  roomy.resize(2 * kMinKept);  // a large buffer cut to a short blob
  Bytes snug(3 * kMinKept);
  const uint8_t* roomyAt = roomy.data();
  const uint8_t* snugAt = snug.data();
  Give(std::move(roomy));
  Give(std::move(snug));
  Bytes a = Take(2 * kMinKept);
  EXPECT_EQ(a.data(), snugAt);
  EXPECT_EQ(a.size(), 2 * kMinKept);
  Bytes b = Take(8 * kMinKept);  // only the roomy one holds it
  EXPECT_EQ(b.data(), roomyAt);
  EXPECT_EQ(b.size(), 8 * kMinKept);
  Drain();
  // Between buffers of the same capacity, the one that needs no filling-in, else the
  // one that needs the least.
  Bytes shortOne, longOne, mid;
  for (Bytes* x : {&shortOne, &longOne, &mid}) x->reserve(4 * kMinKept);
  shortOne.resize(kMinKept);
  longOne.resize(4 * kMinKept);
  mid.resize(2 * kMinKept);
  ASSERT_EQ(shortOne.capacity(), longOne.capacity());
  ASSERT_EQ(mid.capacity(), longOne.capacity());
  const uint8_t* longAt = longOne.data();
  const uint8_t* midAt = mid.data();
  Give(std::move(shortOne));
  Give(std::move(longOne));
  Give(std::move(mid));
  Bytes c = Take(3 * kMinKept);
  EXPECT_EQ(c.data(), longAt);
  Bytes d = Take(3 * kMinKept);
  EXPECT_EQ(d.data(), midAt);
  Drain();
}

// Small buffers are not kept, and the pool never holds more than its bounds however
// much is given back from many tasks at once.
TEST(BufferPool, KeepsWithinItsBounds) {
  Drain();
  Give(Bytes(100));
  EXPECT_EQ(Holding().buffers, 0u);
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; ++t) {
    ts.emplace_back([] {
      for (int i = 0; i < 50; ++i) {
        Bytes b = Take(kMinKept + static_cast<size_t>(i) * 4096);
        b[0] = 1;
        Give(std::move(b));
        Give(Bytes(2u << 20));
      }
    });
  }
  for (auto& t : ts) t.join();
  Held h = Holding();
  EXPECT_LE(h.bytes, kMaxKeptBytes);
  EXPECT_LE(h.buffers, kMaxKeptBuffers);
  EXPECT_GT(h.buffers, 0u);
  Drain();
  EXPECT_EQ(Holding().bytes, 0u);
}


// What the pool keeps and what its takers hold together never comes to more than the
// takers held at their most: a buffer made anew is made of kept ones too short for it,
// which are freed first. Runs of work whose blobs grow, shrink and mix, as a backup's and
// a restore's do from file to file, each with the number of buffers it holds at once.
TEST(BufferPool, KeptAndTakenTogetherStayWithinWhatTheTakersHeldAtTheirMost) {
  struct Phase {
    size_t inFlight;
    size_t smallest, largest;  // in units of kMinKept
  };
  const std::vector<std::vector<Phase>> runs = {
      {{32, 1, 1}, {4, 16, 32}},              // many small ones given back, then few large
      {{8, 2, 4}, {24, 1, 2}, {8, 8, 16}},    // more of them, then larger again
      {{16, 1, 24}, {16, 1, 24}, {4, 30, 32}}, // mixed sizes, then only the largest
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    Drain();
    std::deque<Bytes> held;
    size_t heldBytes = 0, most = 0;
    uint32_t seed = 7 + static_cast<uint32_t>(r);
    for (const Phase& ph : runs[r]) {
      for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        const size_t units = ph.smallest + (seed >> 8) % (ph.largest - ph.smallest + 1);
        Bytes b = Take(units * kMinKept + (seed >> 4) % 1000);
        heldBytes += b.capacity();
        held.push_back(std::move(b));
        most = std::max(most, heldBytes);
        ASSERT_LE(heldBytes + Holding().bytes, most) << "run " << r << ": the pool kept besides what was taken";
        while (held.size() > ph.inFlight) {
          heldBytes -= held.front().capacity();
          Give(std::move(held.front()));
          held.pop_front();
        }
      }
    }
    for (Bytes& b : held) Give(std::move(b));
  }
  Drain();
}

// A new buffer has room for somewhat longer blobs than the one it was made for, so a
// stream of blobs of about one length is served by the same few buffers.
TEST(BufferPool, NewBuffersServeSomewhatLongerBlobs) {
  Drain();
  const size_t made = Holding().made;
  Bytes a = Take(4 * kMinKept + 1);
  const uint8_t* at = a.data();
  Give(std::move(a));
  Bytes b = Take(4 * kMinKept + kMinKept / 2);
  EXPECT_EQ(b.data(), at);
  EXPECT_EQ(b.size(), 4 * kMinKept + kMinKept / 2);
  EXPECT_EQ(Holding().made, made + 1);
  Drain();
}

// A buffer grows without clearing: one cut to a short blob and taken again for a longer
// one is the same memory, its bytes beyond the cut as the longer use left them, and a
// byte vector and a buffer are never handed out for each other.
TEST(BufferPool, BuffersGrowAgainWithoutBeingFilledIn) {
  Drain();
  Buffer first = TakeBuffer(4 * kMinKept);
  const uint8_t* at = first.data();
  std::fill(first.begin(), first.end(), uint8_t{0xAB});
  first.resize(kMinKeptBuffer);  // cut to a short blob
  Bytes vector(4 * kMinKept);
  const uint8_t* vectorAt = vector.data();
  Give(std::move(first));
  Give(std::move(vector));
  EXPECT_EQ(Holding().buffers, 2u);
  Buffer b = TakeBuffer(4 * kMinKept);
  ASSERT_EQ(b.data(), at);
  ASSERT_EQ(b.size(), 4 * kMinKept);
  EXPECT_EQ(std::count(b.begin(), b.end(), uint8_t{0xAB}), static_cast<ptrdiff_t>(b.size()))
      << "the buffer was filled in again";
  EXPECT_EQ(Take(4 * kMinKept).data(), vectorAt);
  Give(std::move(b));
  Drain();
  // Buffers are kept from a smaller capacity than byte vectors.
  Give(Buffer(kMinKeptBuffer));
  Give(Bytes(kMinKeptBuffer));
  EXPECT_EQ(Holding().buffers, 1u);
  Drain();
}

// A raise lets the pool keep more while it lasts; once the last raise ends, what it
// holds beyond the default is freed.
TEST(BufferPool, KeepsMoreWhileRaised) {
  Drain();
  const size_t each = 1u << 20, n = 3 * kMaxKeptBytes / each;
  {
    Raise outer(2 * kMaxKeptBytes);
    auto inner = std::make_unique<Raise>(4 * kMaxKeptBytes);
    std::vector<Bytes> bs;
    for (size_t i = 0; i < n; ++i) bs.push_back(Take(each));
    for (Bytes& b : bs) Give(std::move(b));
    EXPECT_EQ(Holding().bytes, n * each);
    inner.reset();
    EXPECT_EQ(Holding().bytes, 2 * kMaxKeptBytes) << "the raise still alive bounds what is kept";
    Give(Bytes(each));
    EXPECT_EQ(Holding().bytes, 2 * kMaxKeptBytes) << "kept beyond the live raise";
  }
  EXPECT_LE(Holding().bytes, kMaxKeptBytes);
  EXPECT_GT(Holding().bytes, 0u);
  Drain();
  // More buffers, not larger ones: a buffer beyond the default bound is freed however
  // high the raise.
  Raise high(8 * kMaxKeptBytes);
  Give(Bytes(kMaxKeptBytes + 1));
  EXPECT_EQ(Holding().bytes, 0u);
}

}  // namespace
}  // namespace lib::bufferpool
