#include "libquarn/storage/common/common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/support/memory_location.h"
#include "tests/support/must.h"

namespace libquarn::storage::common {
namespace {

using tests::support::Must;

// A location whose fallbacks are the shared ones, and whose Load can be told to
// place fewer bytes than asked without an error.
class FallbackLocation : public tests::support::MemoryLocation {
 public:
  size_t shortBy = 0;
  LoadResult Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf, int64_t off) override {
    LoadResult r = MemoryLocation::Load(ctx, path, buf, off);
    if (shortBy && !r.err && r.n >= shortBy) r.n -= shortBy;
    return r;
  }
  Error DeleteDirRecursive(const Context& ctx, std::string_view dir) override {
    return DeleteAllDataFallback(ctx, *this, dir);
  }
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, std::string_view path, int64_t off,
                                                          int64_t length) override {
    return DefaultLoadStreamImplementation(ctx, *this, path, off, length);
  }
};

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A location whose streams hand out at most three bytes a read, as a network reply
// comes in pieces that begin and end anywhere.
class PieceLocation : public tests::support::MemoryLocation {
 public:
  class Pieces final : public lib::io::ReadCloser {
   public:
    explicit Pieces(std::string bytes) : bytes_(std::move(bytes)) {}
    Result<size_t> Read(std::span<uint8_t> p) override {
      if (pos_ == bytes_.size()) return lib::Fail(lib::io::Eof());
      const size_t n = std::min({p.size(), size_t{3}, bytes_.size() - pos_});
      std::memcpy(p.data(), bytes_.data() + pos_, n);
      pos_ += n;
      return n;
    }
    Error Close() override { return {}; }

   private:
    std::string bytes_;
    size_t pos_ = 0;
  };
  size_t shortBy = 0;
  Result<std::unique_ptr<lib::io::ReadCloser>> LoadStream(const Context& ctx, std::string_view path, int64_t off,
                                                          int64_t length) override {
    auto whole = MemoryLocation::LoadStream(ctx, path, off, length);
    if (!whole) return whole;
    std::vector<uint8_t> b = lib::io::ReadAll(**whole).value();
    b.resize(b.size() > shortBy ? b.size() - shortBy : 0);
    return std::unique_ptr<lib::io::ReadCloser>(std::make_unique<Pieces>(std::string(b.begin(), b.end())));
  }
};

class FallbackTest : public ::testing::Test {
 protected:
  Context ctx = Context::Background();
  FallbackLocation loc;
};

TEST_F(FallbackTest, LoadFull) {
  loc.Put("a/x", "hello");
  auto b = LoadFullFallback(ctx, loc, "a/x");
  ASSERT_TRUE(b);
  EXPECT_EQ(Text(*b), "hello");

  loc.ClearCalls();
  auto missing = LoadFullFallback(ctx, loc, "a/none");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(), "Stat: file does not exist");
  EXPECT_EQ(loc.CountCalls("Load"), 0);  // no Load for a file that Stat cannot find

  // The file shrinks between the Stat and the Load.
  loc.fail = [&](std::string_view op, std::string_view) {
    if (op == "Load") loc.Put("a/x", "hell");
    return lib::Error();
  };
  auto shrunk = LoadFullFallback(ctx, loc, "a/x");
  ASSERT_TRUE(shrunk) << shrunk.error().Text();
  EXPECT_EQ(Text(*shrunk), "hell");
}

// Requests close together in one file are one Load of their run, cut apart again;
// far apart, of other files, overlapping, empty or over the run's bound they come out
// the same as one by one, in the order asked.
TEST_F(FallbackTest, LoadMultiCoalescedReadsRunsOnce) {
  std::string bytes;
  for (int i = 0; i < 4000; i++) bytes += static_cast<char>('a' + i % 26);
  loc.Put("p", bytes);
  loc.Put("q", "0123456789");
  // {file, length, offset}
  const std::vector<LoadMultiParams> reqs = {{"p", 10, 100}, {"q", 3, 2}, {"p", 5, 0},   {"p", 20, 110},
                                             {"p", 50, 3000}, {"p", 0, 0}, {"p", 8, 120}, {"q", 2, 7}};
  struct Case {
    uint64_t gap, run;
    int loads;
  } cases[] = {
      {kCoalesceGap, kCoalesceRun, 4},  // the two empty ones alone, p 100..3050, q 2..9
      {0, kCoalesceRun, 6},             // only touching or overlapping ranges join
      {kCoalesceGap, 64, 5},            // p 3000..3050 is too far for a run of 64 bytes
  };
  const auto want = Must(LoadMultiFallback(ctx, loc, reqs));
  for (const auto& c : cases) {
    loc.ClearCalls();
    auto got = LoadMultiCoalesced(ctx, loc, reqs, c.gap, c.run);
    ASSERT_TRUE(got) << got.error().Text();
    ASSERT_EQ(got->size(), reqs.size());
    for (size_t i = 0; i < reqs.size(); i++) EXPECT_EQ(Text((*got)[i]), Text(want[i])) << i << " " << c.run;
    EXPECT_EQ(loc.CountCalls("Load"), c.loads) << c.gap << " " << c.run;
  }
  // A run read short fails; so does a missing file.
  loc.shortBy = 1;
  auto bad = LoadMultiCoalesced(ctx, loc, {{"p", 4, 0}, {"p", 4, 10}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "Incomplete read (13/14) for p");
  loc.shortBy = 0;
  EXPECT_FALSE(LoadMultiCoalesced(ctx, loc, {{"none", 4, 0}, {"none", 4, 4}}));
  EXPECT_TRUE(LoadMultiCoalesced(ctx, loc, {})->empty());
}

// Read from a stream that comes in pieces: each request's bytes, the gaps between
// them passed over, requests of the same bytes twice and ranges inside others taken
// from what was read; a run that ends early names how far it came.
TEST(Coalesced, RunsReadFromAStreamInPieces) {
  Context ctx = Context::Background();
  PieceLocation loc;
  std::string bytes;
  for (int i = 0; i < 400; i++) bytes += static_cast<char>('a' + i % 26);
  loc.Put("p", bytes);
  const std::vector<LoadMultiParams> reqs = {{"p", 10, 100}, {"p", 10, 100}, {"p", 5, 0},  {"p", 20, 110},
                                             {"p", 50, 300}, {"p", 8, 120},  {"p", 7, 125}, {"p", 1, 399}};
  auto got = LoadMultiCoalesced(ctx, loc, reqs);
  ASSERT_TRUE(got) << got.error().Text();
  ASSERT_EQ(got->size(), reqs.size());
  for (size_t i = 0; i < reqs.size(); i++) {
    EXPECT_EQ(Text((*got)[i]), bytes.substr(reqs[i].Offset, static_cast<size_t>(reqs[i].Len))) << i;
  }
  EXPECT_EQ(loc.CountCalls("LoadStream"), 1);
  EXPECT_EQ(loc.CountCalls("Load"), 0);

  loc.shortBy = 2;
  auto bad = LoadMultiCoalesced(ctx, loc, {{"p", 4, 0}, {"p", 4, 10}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "Incomplete read (12/14) for p");
}

TEST_F(FallbackTest, LoadMulti) {
  loc.Put("p", "0123456789");
  auto r = LoadMultiFallback(ctx, loc, {{"p", 3, 2}, {"p", 0, 9}, {"p", 1, 0}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ(Text((*r)[0]), "234");
  EXPECT_EQ(Text((*r)[1]), "");
  EXPECT_EQ(Text((*r)[2]), "0");
  loc.ClearCalls();
  EXPECT_TRUE(LoadMultiFallback(ctx, loc, {})->empty());
  EXPECT_TRUE(loc.Calls().empty());

  loc.shortBy = 1;
  auto bad = LoadMultiFallback(ctx, loc, {{"p", 4, 0}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "Incomplete read (3/4) for p");
  loc.shortBy = 0;
  auto eof = LoadMultiFallback(ctx, loc, {{"p", 2, 0}, {"p", 4, 8}});
  ASSERT_FALSE(eof);
  EXPECT_TRUE(lib::errors::Is(eof.error(), lib::io::ErrUnexpectedEof()));
}

TEST_F(FallbackTest, DeleteAllData) {
  EXPECT_FALSE(loc.DeleteDirRecursive(ctx, "empty"));
  EXPECT_EQ(loc.CountCalls("Remove"), 0);
  for (auto p : {"d/1", "d/2", "d/s/3", "d/4", "e/1"}) loc.Put(p, "x");
  int removes = 0;
  loc.fail = [&](std::string_view op, std::string_view) {
    return op == "Remove" && ++removes == 3 ? lib::errors::New("remove failed") : lib::Error();
  };
  Error e = loc.DeleteDirRecursive(ctx, "d");
  EXPECT_EQ(e.Text(), "remove failed");
  EXPECT_EQ(loc.Paths(), (std::vector<std::string>{"d/4", "d/s/3", "e/1"}));
}

TEST_F(FallbackTest, StorageSizeAndListingErrors) {
  loc.Put("v/a", "x");
  loc.Put("v/s/b", "yy");
  loc.Put("v/s/t/c", "zzz");
  loc.Put("w/d", "qqqq");
  EXPECT_EQ(Must(RecursiveStorageSize(ctx, loc, "v")), 6);
  Error stop = lib::errors::New("stop");
  int seen = 0;
  Error e = loc.List(ctx, "v", true, [&](const std::string&) { return ++seen == 2 ? stop : Error(); });
  EXPECT_EQ(e, stop);
  EXPECT_EQ(seen, 2);
}

TEST_F(FallbackTest, LoadStream) {
  loc.Put("f", "abcdef");
  auto s = loc.LoadStream(ctx, "f", 2, 3);
  ASSERT_TRUE(s);
  EXPECT_EQ(Must(lib::io::ReadAllString(**s)), "cde");
  EXPECT_FALSE((*s)->Close());
  auto empty = loc.LoadStream(ctx, "f", 0, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(Must(lib::io::ReadAllString(**empty)), "");
  auto past = loc.LoadStream(ctx, "f", 4, 5);
  ASSERT_FALSE(past);
  EXPECT_TRUE(lib::errors::Is(past.error(), lib::io::ErrUnexpectedEof()));
  // A negative length is the caller's mistake, not an empty range.
  auto negative = loc.LoadStream(ctx, "f", 0, -1);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().Text(), "Unexpected negative length");
}

// The times listings give are read exactly in their form or not at all: a cleanup's
// grace for young packs rests on them, and a time read wrong frees a pack too early.
TEST(ListedTime, ReadsOnlyTimesThatExist) {
  struct Case {
    const char* text;
    bool zoneless;
    int64_t want;
  };
  const Case rfc[] = {
      {"2024-05-03T14:05:21Z", false, 1714745121},
      {"2024-05-03T14:05:21.123456Z", false, 1714745121},
      {"2024-05-03T16:05:21+02:00", false, 1714745121},
      {"2024-05-03T14:05:21.123456", true, 1714745121},
      {"2024-05-03T14:05:21", true, 1714745121},
      {"2024-05-03T14:05:21", false, 0},           // no offset, none assumed
      {"2024-05-03T14:05:21+02:00Z", true, 0},      // two offsets
      {"2024-02-30T00:00:00Z", false, 0},           // no such day
      {"2023-02-29T00:00:00", true, 0},             // not a leap year
      {"2024-13-01T00:00:00Z", false, 0},
      {"2024-05-03T24:00:00Z", false, 0},
      {"2024-05-03T14:05:60Z", false, 0},
      {"2024-05-03 14:05:21Z", false, 0},
      {"2024-05-03T14:05:21Zjunk", false, 0},
      {"2024-05-03T14:05:21.", true, 0},
      {"1969-12-31T23:59:59Z", false, 0},           // before 1970
      {"1970-01-01T00:00:00Z", false, 0},
      {"", true, 0},
      {"+2024-05-03T14:05:21Z", false, 0},
  };
  for (const Case& c : rfc) EXPECT_EQ(ListedTimeRFC3339(c.text, c.zoneless), c.want) << c.text;
  const std::pair<const char*, int64_t> http[] = {
      {"Fri, 03 May 2024 14:05:21 GMT", 1714745121},
      {"Thu, 01 Jan 1970 00:00:01 GMT", 1},
      {"Sat, 03 May 2024 14:05:21 GMT", 0},   // 3 May 2024 was a Friday
      {"Fri, 3 May 2024 14:05:21 GMT", 0},
      {"Fri, 03 may 2024 14:05:21 GMT", 0},
      {"Fri, 03 May 2024 14:05:21 UTC", 0},
      {"Fri, 03 May 2024 14:05:21 +0000", 0},
      {"Fri, 31 Apr 2024 14:05:21 GMT", 0},   // no such day
      {"Fri, 03 May 2024 14:5:21 GMT ", 0},
      {"Fri, 03 May 2024 14:05:21 GMTX", 0},
      {"Friday, 03-May-24 14:05:21 GMT", 0},
      {"Fri, 03 May -024 14:05:21 GMT", 0},
      {"", 0},
  };
  for (const auto& [text, want] : http) EXPECT_EQ(ListedTimeHTTPDate(text), want) << text;
  EXPECT_EQ(ListedTimeMillis(1714745121999), 1714745121);
  EXPECT_EQ(ListedTimeMillis(0), 0);
  EXPECT_EQ(ListedTimeMillis(-5000), 0);
}

}  // namespace
}  // namespace libquarn::storage::common
