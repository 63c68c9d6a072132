#include "engine1/archiver/savepool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace engine1::archiver {
namespace {

// Many threads reserving chunks of mixed sizes, some larger than the limit: the bytes in
// flight never exceed the limit, except for one oversized chunk alone.
TEST(ChunkBuffers, BytesInFlightStayWithinTheLimit) {
  constexpr size_t kLimit = 1000;
  chunkBuffers bufs(64, kLimit, 4, 1 << 20);
  std::atomic<size_t> inFlight{0}, worst{0};
  std::atomic<int> oversizedNotAlone{0};
  std::vector<std::jthread> ts;
  for (int t = 0; t < 8; ++t) {
    ts.emplace_back([&, t] {
      std::mt19937 rng(t);
      for (int i = 0; i < 2000; ++i) {
        const size_t n = (i % 97 == 0) ? kLimit + 500 : 1 + rng() % 400;
        bufs.Reserve(n);
        const size_t now = inFlight += n;
        if (n > kLimit && now != n) oversizedNotAlone++;
        size_t w = worst.load();
        while (now > w && !worst.compare_exchange_weak(w, now)) {
        }
        if (n <= kLimit) {
          EXPECT_LE(now, kLimit);
        }
        std::this_thread::yield();
        inFlight -= n;
        bufs.Release(n);
      }
    });
  }
  ts.clear();
  EXPECT_EQ(oversizedNotAlone, 0);
  EXPECT_EQ(bufs.InFlight(), 0u);
  EXPECT_LE(worst.load(), kLimit + 500);
}

TEST(ChunkBuffers, IdleBuffersAreKeptWithinTheirLimits) {
  chunkBuffers bufs(100, 1 << 20, 3, 1000);
  std::vector<std::vector<uint8_t>> out;
  for (int i = 0; i < 5; ++i) {
    out.push_back(bufs.Get());
    EXPECT_GE(out.back().capacity(), 100u);
  }
  // A grown buffer goes back grown, with its content dropped.
  out[0].resize(600);
  const size_t grown = out[0].capacity();
  bufs.Put(std::move(out[0]));
  EXPECT_EQ(bufs.Idle(), 1u);
  EXPECT_EQ(bufs.IdleBytes(), grown);
  for (size_t i = 1; i < out.size(); ++i) bufs.Put(std::move(out[i]));
  EXPECT_LE(bufs.Idle(), 3u);
  EXPECT_LE(bufs.IdleBytes(), 1000u);
  const size_t idleBefore = bufs.IdleBytes();
  auto again = bufs.Get();
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(bufs.IdleBytes(), idleBefore - again.capacity());
}

// Every submitted item runs, at most the limit at a time, also those still queued when
// the workers are destroyed.
TEST(SaveWorkers, RunEverythingWithinTheThreadLimit) {
  std::atomic<int> running{0}, most{0}, done{0};
  {
    saveWorkers w(3);
    for (int i = 0; i < 200; ++i) {
      w.Submit([&] {
        int now = ++running;
        int m = most.load();
        while (now > m && !most.compare_exchange_weak(m, now)) {
        }
        std::this_thread::yield();
        --running;
        ++done;
      });
    }
    EXPECT_LE(w.Threads(), 3);
  }
  EXPECT_EQ(done, 200);
  EXPECT_LE(most, 3);
}

}  // namespace
}  // namespace engine1::archiver
