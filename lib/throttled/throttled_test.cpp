#include "lib/throttled/throttled.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/bytesreadcloser/bytesreadcloser.h"
#include "tests/support/clock_driver.h"

namespace lib::throttled {
namespace {

using namespace std::chrono_literals;
using lib::clock::FakeClock;

// Reads or writes of 100,000 bytes until a total, noting the fake time of each
// delay's end.
size_t ReadAllOf(lib::io::Reader& r) {
  std::vector<uint8_t> buf(100000);
  size_t total = 0;
  while (auto n = r.Read(buf)) total += *n;
  return total;
}

std::unique_ptr<lib::io::Reader> Bytes(size_t n) {
  return std::make_unique<lib::io::BytesReader>(std::string(n, 'z'));
}

TEST(Throttled, UnlimitedDomainGivesBackTheVeryStream) {
  Domain d;
  auto r = Bytes(3);
  auto* raw = r.get();
  EXPECT_EQ(d.Reader(std::move(r)).get(), raw);
  EXPECT_EQ(d.Reader(nullptr), nullptr);
  d.SetLimit(1000);
  EXPECT_EQ(d.ReadCloser(nullptr), nullptr);
  auto r2 = Bytes(3);
  raw = r2.get();
  EXPECT_NE(d.Reader(std::move(r2)).get(), raw);
}

TEST(Throttled, OneOrTwoReadersShareOneBudget) {
  for (int readers : {1, 2}) {
    auto clock = std::make_shared<FakeClock>();
    auto start = clock->Now();
    Domain d(clock);
    d.SetLimit(1000000);
    std::vector<std::unique_ptr<lib::io::Reader>> rs;
    for (int i = 0; i < readers; i++) rs.push_back(d.Reader(Bytes(3000000 / readers)));
    std::vector<std::function<void()>> tasks;
    std::atomic<size_t> total{0};
    for (auto& r : rs) tasks.push_back([&total, &r] { total += ReadAllOf(*r); });
    tests::support::DriveUntilDone(*clock, std::move(tasks));
    EXPECT_EQ(total.load(), 3000000u);
    // The first second's worth is in the full bucket.
    auto took = std::chrono::duration<double>(clock->Now() - start).count();
    EXPECT_NEAR(took, 2.0, 0.02) << readers;
  }
}

// A throttled upload that is cancelled ends in its current wait, not after the
// transfer: its read fails with the cancellation while the fake clock stands still.
TEST(Throttled, AReaderBoundToAContextStopsInItsWait) {
  auto clock = std::make_shared<FakeClock>();
  Domain d(clock);
  d.SetLimit(1000);
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  auto r = d.Reader(Bytes(1000000), ctx);
  std::vector<uint8_t> buf(100000);
  std::atomic<bool> ended = false;
  Result<size_t> got = 0;
  std::thread reader([&] {
    got = r->Read(buf);  // 100 s of tokens short
    ended = true;
  });
  clock->WaitForTimers(1);
  EXPECT_FALSE(ended);
  const auto at = clock->Now();
  cancel();
  reader.join();
  EXPECT_EQ(clock->Now(), at) << "no time had to pass";
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), lib::context::Canceled());
  auto again = r->Read(buf);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), lib::context::Canceled());

  // Unbound readers and a context that stays live still deliver every byte.
  auto [live, stop] = lib::context::WithCancel(lib::context::Context::Background());
  auto whole = d.Reader(Bytes(3000), live);
  size_t total = 0;
  tests::support::DriveUntilDone(*clock, {[&] { total = ReadAllOf(*whole); }});
  EXPECT_EQ(total, 3000u);
  stop();
}

// A download stream bound to a context ends in its wait too: at a low limit one read
// of a pack waits for minutes, which a cancelled job must not sit out.
TEST(Throttled, ADownloadBoundToAContextStopsInItsWait) {
  auto clock = std::make_shared<FakeClock>();
  Domain d(clock);
  d.SetLimit(200);
  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  auto rc = d.ReadCloser(std::make_unique<lib::bytesreadcloser::BytesReadCloser>(std::string(100000, 'z')), ctx);
  std::vector<uint8_t> buf(32768);
  Result<size_t> got = 0;
  std::thread reader([&] { got = rc->Read(buf); });  // minutes of tokens short
  clock->WaitForTimers(1);
  cancel();
  reader.join();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), lib::context::Canceled());
  EXPECT_FALSE(rc->Close());
}

// A writer that notes the fake time at which each write reaches it.
struct TimedWriter final : lib::io::Writer {
  TimedWriter(std::shared_ptr<FakeClock> c, std::vector<lib::clock::TimePoint>* a) : clock(std::move(c)), at(a) {}
  std::shared_ptr<FakeClock> clock;
  std::vector<lib::clock::TimePoint>* at;
  Result<size_t> Write(std::span<const uint8_t> p) override {
    at->push_back(clock->Now());
    return p.size();
  }
};

// A reader that notes the fake time of each read it serves.
struct TimedReader final : lib::io::Reader {
  TimedReader(std::shared_ptr<FakeClock> c, std::vector<lib::clock::TimePoint>* a) : clock(std::move(c)), at(a) {}
  std::shared_ptr<FakeClock> clock;
  std::vector<lib::clock::TimePoint>* at;
  Result<size_t> Read(std::span<uint8_t> p) override {
    at->push_back(clock->Now());
    return p.size();
  }
};

TEST(Throttled, WriterDelaysBeforeAndReaderAfter) {
  auto clock = std::make_shared<FakeClock>();
  auto t0 = clock->Now();
  Domain d(clock);
  d.SetLimit(1000);
  std::vector<lib::clock::TimePoint> wAt, rAt;
  auto w = d.Writer(std::make_unique<TimedWriter>(clock, &wAt));
  auto r = d.Reader(std::make_unique<TimedReader>(clock, &rAt));
  std::vector<uint8_t> buf(1500);
  auto done = clock->Now();
  tests::support::DriveUntilDone(*clock, {[&] {
                                    (void)w->Write(buf);  // 1000 in the bucket; waits 0.5 s, then writes
                                    (void)r->Read(buf);   // reads at once, then waits 1.5 s
                                    done = clock->Now();
                                  }});
  ASSERT_EQ(wAt.size(), 1u);
  ASSERT_EQ(rAt.size(), 1u);
  EXPECT_EQ(wAt[0] - t0, 500ms);
  EXPECT_EQ(rAt[0] - t0, 500ms);
  EXPECT_EQ(done - t0, 2000ms);
}

TEST(Throttled, SeekIsFreeAndOldStreamsKeepTheirBucket) {
  auto clock = std::make_shared<FakeClock>();
  auto t0 = clock->Now();
  Domain d(clock);
  d.SetLimit(100);
  auto rs = d.ReadSeeker(std::make_unique<lib::io::BytesReader>(std::string(300, 'a')));
  d.SetUnlimited();
  auto fresh = Bytes(300);
  auto* raw = fresh.get();
  EXPECT_EQ(d.Reader(std::move(fresh)).get(), raw);
  tests::support::DriveUntilDone(*clock, {[&] {
                                    for (int i = 0; i < 50; i++) ASSERT_TRUE(rs->Seek(0, lib::io::Whence::End));
                                    ASSERT_TRUE(rs->Seek(0, lib::io::Whence::Start));
                                    EXPECT_EQ(lib::io::ReadAll(*rs)->size(), 300u);
                                  }});
  // Seeks cost nothing; the 300 bytes still drew from the old 100 B/s bucket.
  EXPECT_EQ(clock->Now() - t0, 2s);
}

}  // namespace
}  // namespace lib::throttled
