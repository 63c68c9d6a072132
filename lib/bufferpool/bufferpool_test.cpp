#include "lib/bufferpool/bufferpool.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lib::bufferpool
