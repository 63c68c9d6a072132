/*
 * Tests the chunker and the GF(2) polynomial arithmetic beneath it. The chunking tests wrap bytes
 * in a reader that limits how much one read gives, drain a chunker until it reports Eof, and hold
 * the chunks against fixed boundaries or the size limits. One generated 24 MiB stream serves
 * several of them, so the same expected table applies to whole and shortened inputs. The
 * polynomial tests use values small enough to work by hand, and one of them derives the very
 * polynomial that the chunking tests run with.
 */
#include "engine1/chunker/chunker.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstring>
#include <random>

#include "engine1/id.h"

namespace engine1::chunker {
namespace {

// Block i of a test stream is SHA-256(seed + i as 8-byte little-endian); the golden
// values below come from testdata/golden.py, an independent model of the algorithm.
std::vector<uint8_t> Stream(std::string_view seed, size_t n) {
  std::vector<uint8_t> out;
  // Whole 32-byte digests are appended, so out can pass n by up to 31 bytes before the last resize
  // cuts it back; the reserve covers that without a reallocation.
  out.reserve(n + 32);
  for (uint64_t i = 0; out.size() < n; i++) {
    std::string in(seed);
    for (int j = 0; j < 8; j++) in.push_back(static_cast<char>(i >> (8 * j)));
    uint8_t d[32];
    SHA256(reinterpret_cast<const uint8_t*>(in.data()), in.size(), d);
    out.insert(out.end(), d, d + 32);
  }
  out.resize(n);
  return out;
}

// Gives at most `step` bytes per read.
class SteppedReader : public lib::io::Reader {
 public:
  SteppedReader(std::span<const uint8_t> d, size_t step) : d_(d), step_(step) {}
  lib::Result<size_t> Read(std::span<uint8_t> p) override {
    // Eof comes on a call of its own after the last byte, never together with data; an empty input
    // gives it on the first call.
    if (off_ >= d_.size()) return lib::Fail(lib::io::Eof());
    size_t n = std::min({p.size(), step_, d_.size() - off_});
    std::memcpy(p.data(), d_.data() + off_, n);
    off_ += n;
    return n;
  }

 private:
  // Borrowed: the bytes behind the span must outlive the reader.
  std::span<const uint8_t> d_;
  size_t step_;
  size_t off_ = 0;
};

struct Want {
  uint64_t start, length, cut;
};

// The Derive test expects exactly this value from its fixed byte stream, and the cuts in kGolden
// depend on it, so the three can only change together.
const Pol kPol(0x3b5441a6a91311);

// Each start is the previous start plus its length (808633 + 2122967 = 2931600), and the last
// chunk ends at 25165824, the stream's 24 MiB. Every cut but the last has its low 20 bits clear,
// seen as five trailing zero hex digits; the last chunk was ended by the input, so its fingerprint
// need not.
const std::vector<Want> kGolden = {
    {0, 808633, 0x89bc3a8800000},           {808633, 2122967, 0x1ac76cbdd00000},
    {2931600, 2042300, 0xd5fad57400000},    {4973900, 583082, 0x1708324fa00000},
    {5556982, 1778539, 0x6e9c069f00000},    {7335521, 703147, 0x65e03c9a00000},
    {8038668, 6290267, 0x499fcfd200000},    {14328935, 1067323, 0x1d480abc300000},
    {15396258, 636217, 0xbeaf773c00000},    {16032475, 1791482, 0x18681ccfd00000},
    {17823957, 928021, 0x13cfd47d800000},   {18751978, 1078723, 0x40c5028800000},
    {19830701, 802227, 0x9dca128500000},    {20632928, 1440639, 0x19b7a629300000},
    {22073567, 1015139, 0x1f9c499d600000},  {23088706, 1348090, 0x8e6c17dd00000},
    {24436796, 729028, 0x2a738dab32bd4},
};

// Drains c. An error other than Eof marks the test as failed, yet the chunks so far are returned;
// EXPECT is needed because gtest's fatal ASSERT macros work only in functions returning void.
std::vector<Chunk> All(Chunker& c) {
  std::vector<Chunk> out;
  for (;;) {
    auto ch = c.Next({});
    if (!ch) {
      EXPECT_EQ(ch.error(), lib::io::Eof()) << ch.error().Text();
      return out;
    }
    out.push_back(std::move(*ch));
  }
}

const std::vector<uint8_t>& GoldenStream() {
  // Built on first use and never freed, so spans taken from it stay valid for the whole run.
  static const auto* s = new std::vector<uint8_t>(Stream("quarn chunker stream", 24 * 1024 * 1024));
  return *s;
}

TEST(Chunker, GoldenBoundariesWhateverTheReadSize) {
  const auto& data = GoldenStream();
  // The steps cover reads below the chunker's 524288-byte buffer size, reads that do not divide
  // it, reads equal to it, and a step larger than the stream, where only the span passed in and
  // the data left limit a read.
  for (size_t step : {size_t{4096}, size_t{7919}, size_t{524288}, size_t{1} << 30}) {
    SCOPED_TRACE(step);
    SteppedReader rd(data, step);
    Chunker c(rd, kPol);
    auto chunks = All(c);
    ASSERT_EQ(chunks.size(), kGolden.size());
    for (size_t i = 0; i < chunks.size(); i++) {
      EXPECT_EQ(chunks[i].Start, kGolden[i].start) << i;
      EXPECT_EQ(chunks[i].Length, kGolden[i].length) << i;
      EXPECT_EQ(chunks[i].Cut, kGolden[i].cut) << i;
      // Fatal, because the comparison below reads Length bytes from Data and would run past its
      // end if the two differed.
      ASSERT_EQ(chunks[i].Data.size(), chunks[i].Length);
      EXPECT_EQ(0, std::memcmp(chunks[i].Data.data(), data.data() + chunks[i].Start, chunks[i].Length)) << i;
    }
  }
}

TEST(Chunker, OneByteReads) {
  // One byte per read over the first 4 golden chunks (and a short tail).
  const auto& all = GoldenStream();
  // The input stops 1000 bytes into the fifth golden chunk. That is below the minimum size, so no
  // content cut can fall there and the tail must come out as one chunk of 1000.
  const size_t n = kGolden[4].start + 1000;
  std::span<const uint8_t> data(all.data(), n);
  SteppedReader rd(data, 1);
  Chunker c(rd, kPol);
  auto chunks = All(c);
  ASSERT_EQ(chunks.size(), 5u);
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(chunks[i].Start, kGolden[i].start);
    EXPECT_EQ(chunks[i].Length, kGolden[i].length);
    EXPECT_EQ(chunks[i].Cut, kGolden[i].cut);
  }
  EXPECT_EQ(chunks[4].Length, 1000u);
}

TEST(Chunker, SmallerLimitsHitTheMaximum) {
  const auto& all = GoldenStream();
  std::span<const uint8_t> data(all.data(), 2 * 1024 * 1024);
  SteppedReader rd(data, 7919);
  Chunker c(rd, kPol);
  c.MinSize = 64 * 1024;
  c.MaxSize = 96 * 1024;
  // Reset follows the new limits and precedes the first Next; the lengths expected below hold from
  // chunk 0 on.
  c.Reset(rd, kPol);
  auto chunks = All(c);
  // 2 MiB is 2097152 bytes: 21 chunks of the 98304-byte maximum make 2064384, which leaves 32768
  // for the 22nd. The cuts listed have low 20 bits that are not clear, as these chunks ended by
  // size and not by content.
  ASSERT_EQ(chunks.size(), 22u);
  EXPECT_EQ(chunks[0].Cut, 0x10a0da3f4fdcbaULL);
  EXPECT_EQ(chunks[1].Cut, 0x1b6426bd6e10c0ULL);
  EXPECT_EQ(chunks[20].Cut, 0x15ef58e25c55f7ULL);
  for (size_t i = 0; i < 21; i++) EXPECT_EQ(chunks[i].Length, 98304u);
  // The last chunk ended inside its skipped stretch: the fingerprint is still the
  // reset value.
  EXPECT_EQ(chunks[21].Length, 32768u);
  EXPECT_EQ(chunks[21].Cut, 1u);
}

TEST(Chunker, SizesStayWithinLimitsOnRandomData) {
  std::mt19937_64 rng(42);
  std::vector<uint8_t> data(40 * 1024 * 1024);
  // The size is a multiple of 8, so the last 8-byte copy ends exactly at the end of the vector.
  for (size_t i = 0; i < data.size(); i += 8) {
    uint64_t v = rng();
    std::memcpy(&data[i], &v, 8);
  }
  // Long runs that never cut by content: the maximum must end them.
  std::fill(data.begin() + 20'000'000, data.begin() + 30'000'000, 0x5a);
  SteppedReader rd(data, 100000);
  Chunker c(rd, kPol);
  auto chunks = All(c);
  uint64_t next = 0;
  bool sawMax = false;
  for (size_t i = 0; i < chunks.size(); i++) {
    // Chunks must join without gap or overlap: each starts where the lengths so far add up to.
    EXPECT_EQ(chunks[i].Start, next);
    next += chunks[i].Length;
    // The last chunk may be shorter than the minimum because the input ends there.
    if (i + 1 < chunks.size()) {
      EXPECT_GE(chunks[i].Length, kMinSize);
      EXPECT_LE(chunks[i].Length, kMaxSize);
    }
    sawMax |= chunks[i].Length == kMaxSize;
    // The buffers in memory are bounded by their capacity: a chunk's never passes the
    // largest chunk, whatever buffer it started in.
    EXPECT_LE(chunks[i].Data.capacity(), kMaxSize);
  }
  EXPECT_EQ(next, data.size());
  // The run of 0x5a is 10,000,000 bytes, longer than kMaxSize (8388608): a chunk begun at its
  // first byte would reach the maximum at 28,388,608, still inside it. Without this check the test
  // could pass with the maximum never reached.
  EXPECT_TRUE(sawMax);
}

TEST(Chunker, EdgeInputs) {
  {
    // No input gives Eof at once, not a chunk of length 0.
    SteppedReader rd({}, 10);
    Chunker c(rd, kPol);
    auto ch = c.Next({});
    ASSERT_FALSE(ch);
    EXPECT_EQ(ch.error(), lib::io::Eof());
  }
  {
    std::vector<uint8_t> d(100, 7);
    SteppedReader rd(d, 10);
    Chunker c(rd, kPol);
    auto ch = c.Next({});
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->Start, 0u);
    EXPECT_EQ(ch->Length, 100u);
    // The used chunk's storage goes back in as the next buffer. Eof must also repeat on later
    // calls, not just appear once.
    auto again = c.Next(std::move(ch->Data));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), lib::io::Eof());
    EXPECT_EQ(c.Next({}).error(), lib::io::Eof());
  }
  {
    // 64 zero bytes fingerprint to 0: zeros cut as soon as the minimum is reached.
    std::vector<uint8_t> d(1048577, 0);
    SteppedReader rd(d, 1 << 20);
    Chunker c(rd, kPol);
    auto chunks = All(c);
    // 1048577 is 2 * 524288 + 1: two chunks of the minimum size and one byte left over.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].Length, 524288u);
    EXPECT_EQ(chunks[1].Length, 524288u);
    EXPECT_EQ(chunks[2].Length, 1u);
    EXPECT_EQ(chunks[1].Start, 524288u);
    EXPECT_EQ(chunks[0].Cut, 0u);
  }
  {
    // The constructor cannot return an error, so an unusable polynomial shows up in Next. The
    // reader is empty, which proves that this error takes precedence over Eof.
    SteppedReader rd({}, 10);
    Chunker c(rd, Pol(0));
    auto ch = c.Next({});
    ASSERT_FALSE(ch);
    EXPECT_EQ(ch.error().Text(), "tables for polynomial computation not initialized");
  }
}

TEST(Chunker, ReadErrorIsReturned) {
  class Failing : public lib::io::Reader {
   public:
    // Gives 1000 bytes once and then fails; p must have room for them. Next has to return the
    // error itself rather than hand out the 1000 bytes as a final chunk.
    lib::Result<size_t> Read(std::span<uint8_t> p) override {
      if (n_++ == 0) {
        std::memset(p.data(), 1, 1000);
        return size_t{1000};
      }
      return lib::Fail(err);
    }
    lib::Error err = lib::errors::New("disk on fire");
    int n_ = 0;
  } rd;
  Chunker c(rd, kPol);
  auto ch = c.Next({});
  ASSERT_FALSE(ch);
  EXPECT_EQ(ch.error(), rd.err);
}

TEST(Chunker, ResetKeepsWorking) {
  const auto& all = GoldenStream();
  // Both readers begin with the same bytes, so after Reset the first golden chunk must appear
  // again. A start, fingerprint or buffered byte kept from rd1 would change its Start or Length.
  std::span<const uint8_t> first(all.data(), 3'000'000);
  SteppedReader rd1(first, 4096);
  Chunker c(rd1, kPol);
  ASSERT_TRUE(c.Next({}));
  SteppedReader rd2(all, 1 << 20);
  c.Reset(rd2, kPol);
  auto ch = c.Next({});
  ASSERT_TRUE(ch);
  EXPECT_EQ(ch->Start, 0u);
  EXPECT_EQ(ch->Length, kGolden[0].length);
}

TEST(Polynomial, Arithmetic) {
  EXPECT_EQ(Pol(0).Deg(), -1);
  EXPECT_EQ(Pol(1).Deg(), 0);
  EXPECT_EQ(Pol((1ULL << 53) | 1).Deg(), 53);
  EXPECT_EQ(Pol(3).Expand(), "x+1");
  EXPECT_EQ(Pol(0).Expand(), "0");
  EXPECT_EQ(Pol(0x2d).Expand(), "x^5+x^3+x^2+1");
  EXPECT_EQ(Pol(0x3b5441a6a91311).String(), "0x3b5441a6a91311");
  // (x+1)(x+1) = x^2+1; (x^2+x+1)(x+1) = x^3+1
  EXPECT_EQ(Pol(3).Mul(Pol(3)), Pol(5));
  EXPECT_EQ(Pol(7).Mul(Pol(3)), Pol(9));
  EXPECT_EQ(Pol(7).Mul(Pol(0)), Pol(0));
  EXPECT_EQ(Pol(1ULL << 63).Mul(Pol(1)), Pol(1ULL << 63));
  // x^40 * x^30 is x^70, which does not fit in 64 bits; the Panic arrives here as an exception.
  EXPECT_THROW(Pol(1ULL << 40).Mul(Pol(1ULL << 30)), std::exception);
  auto [q, r] = Pol(9).DivMod(Pol(3));
  EXPECT_EQ(q, Pol(7));
  EXPECT_EQ(r, Pol(0));
  // Modulo x+1 the remainder is the parity of the set bits: 0xb has three, so it is 1.
  EXPECT_EQ(Pol(0xb).Mod(Pol(3)), Pol(1));
  // A zero dividend is answered before the divisor is looked at, so 0 / 0 gives zeros while 5 / 0
  // panics.
  EXPECT_EQ(Pol(0).DivMod(Pol(0)), std::make_pair(Pol(0), Pol(0)));
  EXPECT_THROW(Pol(5).DivMod(Pol(0)), std::exception);
  // 9 is (x+1)(x^2+x+1) and 5 is (x+1)(x+1), so x+1 is what they share.
  EXPECT_EQ(Pol(9).GCD(Pol(5)), Pol(3));
  EXPECT_EQ(Pol(0).GCD(Pol(5)), Pol(5));
  EXPECT_EQ(Pol(7).MulMod(Pol(3), Pol(0xb)), Pol(9).Mod(Pol(0xb)));
  EXPECT_TRUE(Pol(7).Irreducible());
  EXPECT_TRUE(Pol(0xb).Irreducible());
  EXPECT_FALSE(Pol(5).Irreducible());
  // x^53+1 has an even number of terms and is therefore divisible by x+1.
  EXPECT_FALSE(Pol((1ULL << 53) | 1).Irreducible());
  EXPECT_TRUE(kPol.Irreducible());
}

TEST(Polynomial, JSON) {
  EXPECT_EQ(kPol.MarshalJSON(), "\"3b5441a6a91311\"");
  auto p = Pol::UnmarshalJSON("\"3b5441a6a91311\"");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, kPol);
  // One character cannot hold both quotes. The cases after it are a non-hex digit, no digits, and
  // a value beyond 64 bits.
  EXPECT_EQ(Pol::UnmarshalJSON("\"").error().Text(), "invalid string for polynomial");
  EXPECT_FALSE(Pol::UnmarshalJSON("\"xyz\""));
  EXPECT_FALSE(Pol::UnmarshalJSON("\"\""));
  EXPECT_FALSE(Pol::UnmarshalJSON("\"1ffffffffffffffff\""));
}

TEST(Polynomial, Derive) {
  // Room for 4096 candidates of 8 bytes each. The lambda does not check the end, so a polynomial
  // must be found within them.
  auto src = Stream("quarn chunker polynomial", 8 * 4096);
  size_t off = 0;
  auto p = DerivePolynomial([&](std::span<uint8_t> b) -> lib::Error {
    std::memcpy(b.data(), src.data() + off, b.size());
    off += b.size();
    return {};
  });
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, kPol);

  auto bad = lib::errors::New("no entropy");
  EXPECT_EQ(DerivePolynomial([&](std::span<uint8_t>) { return bad; }).error(), bad);

  // Zero bytes always become the candidate x^53+1, which is reducible, so the search uses up all
  // its attempts and the call count shows its bound.
  int calls = 0;
  auto zeros = DerivePolynomial([&](std::span<uint8_t> b) -> lib::Error {
    calls++;
    std::fill(b.begin(), b.end(), 0);
    return {};
  });
  ASSERT_FALSE(zeros);
  EXPECT_EQ(zeros.error().Text(), "unable to find new random irreducible polynomial");
  EXPECT_EQ(calls, 1000000);

  for (int i = 0; i < 20; i++) {
    auto r = RandomPolynomial();
    ASSERT_TRUE(r);
    // Degree 53 and the constant term are forced on every candidate, so they hold for any random
    // draw.
    EXPECT_EQ(r->Deg(), 53);
    EXPECT_TRUE(r->Value() & 1);
    EXPECT_TRUE(r->Irreducible());
  }
}

}  // namespace
}  // namespace engine1::chunker
