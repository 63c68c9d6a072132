/*
 * Drives each stream adaptor over in-memory sources and checks what passes through, what is
 * counted and what happens on close. Source stands in for a backend stream: it counts its closes
 * in an integer of the test and can return a chosen close error.
 */
#include "lib/iowrappers/iowrappers.h"

#include <gtest/gtest.h>

#include <thread>

#include "lib/bytesreadcloser/bytesreadcloser.h"

namespace lib::iowrappers {
namespace {

using lib::bytesreadcloser::BytesReadCloser;
using lib::io::ReadAllString;

// A source that records its closes and can fail them.
class Source final : public lib::io::ReadCloser {
 public:
  // The counter is borrowed and must outlive the Source. An empty closeErr makes Close succeed.
  Source(std::string s, int* closes, Error closeErr = {}) : r_(std::move(s)), closes_(closes), err_(std::move(closeErr)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return r_.Read(p); }
  Error Close() override {
    ++*closes_;
    return err_;
  }

 private:
  lib::io::BytesReader r_;
  int* closes_;
  Error err_;
};

TEST(IoWrappers, LimitReadCloserCutsAndCloses) {
  struct Case {
    std::string src;
    int64_t limit;
    std::string want;
  };
  // A limit of nothing, one inside the source, and one beyond its end, where the source's own end
  // comes first.
  for (const Case& c : {Case{"abcdef", 0, ""}, Case{"abcdef", 4, "abcd"}, Case{"ab", 10, "ab"}}) {
    int closes = 0;
    LimitReadCloser l(std::make_unique<Source>(c.src, &closes), c.limit);
    EXPECT_EQ(ReadAllString(l).value(), c.want);
    EXPECT_FALSE(l.Close());
    EXPECT_EQ(closes, 1);
  }
}

// Two threads drain streams of different lengths through different buffer sizes into one counter.
// A lost update would leave the sum below 300000 + 200001 = 500001.
TEST(IoWrappers, MeasuringReadersCountIntoOneCounterAcrossTasks) {
  auto counter = NewCounter();
  std::string a(300000, 'a'), b(200001, 'b');
  int closes = 0;
  MeasuringReadCloser ra(std::make_unique<Source>(a, &closes), counter);
  MeasuringReader rb(std::make_unique<lib::io::BytesReader>(b), counter);
  {
    std::jthread t1([&] {
      uint8_t buf[777];
      // The end of the stream comes back as an error, which ends the loop.
      while (ra.Read(buf)) {
      }
    });
    std::jthread t2([&] {
      uint8_t buf[1000];
      while (rb.Read(buf)) {
      }
    });
  }
  // Both threads were joined when the block above closed, so the counter is final here.
  EXPECT_EQ(counter->load(), 500001);
  EXPECT_FALSE(ra.Close());
  EXPECT_EQ(closes, 1);
}

TEST(IoWrappers, MeasuringReadSeekerCountsRereadsNotSeeks) {
  auto counter = NewCounter();
  MeasuringReadSeeker rs(std::make_unique<lib::io::BytesReader>(std::string("hello")), counter);
  EXPECT_EQ(ReadAllString(rs).value(), "hello");
  EXPECT_EQ(rs.Seek(1, lib::io::Whence::Start).value(), 1);
  // The seek itself adds nothing to the 5 bytes read so far. Reading on from offset 1 adds the 4
  // bytes of "ello", which makes 9.
  EXPECT_EQ(counter->load(), 5);
  EXPECT_EQ(ReadAllString(rs).value(), "ello");
  EXPECT_EQ(counter->load(), 9);
}

TEST(IoWrappers, WrapReaderRunsItsFunctionOnceEvenWhenCloseFails) {
  int closes = 0, calls = 0;
  Error fail = lib::errors::New("close failed");
  WrapReader w(std::make_unique<Source>("x", &closes, fail), [&] {
    EXPECT_EQ(closes, 1);  // after the inner close
    calls++;
  });
  EXPECT_EQ(ReadAllString(w).value(), "x");
  EXPECT_EQ(w.Close(), fail);
  EXPECT_EQ(calls, 1);
  (void)w.Close();
  // The second Close reaches the source again, but the function was given up by the first one and
  // does not run a second time.
  EXPECT_EQ(calls, 1);
}

// Close leaves the data readable, and a seek to the start makes it readable once more, also
// through the ReadSeekCloser interface.
TEST(IoWrappers, BytesReadCloserReadsAfterClose) {
  BytesReadCloser r(std::string("data"));
  EXPECT_FALSE(r.Close());
  EXPECT_EQ(ReadAllString(r).value(), "data");
  EXPECT_EQ(r.Seek(0, lib::io::Whence::Start).value(), 0);
  lib::io::ReadSeekCloser& rsc = r;
  EXPECT_EQ(ReadAllString(rsc).value(), "data");
  EXPECT_EQ(r.Size(), 4);
}

}  // namespace
}  // namespace lib::iowrappers
