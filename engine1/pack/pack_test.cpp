/*
 * Checks that what Packer writes is what List reads back, with in-memory sinks and readers in
 * place of storage. The round-trip tests compare recorded blobs, raw layout and listed blobs. The
 * failure tests build packs by hand from Entry and PackWithHeader, since Packer itself would not
 * produce stray bytes, unknown types or false lengths. Each malformed pack is made to get past the
 * earlier checks in List, so that the expected message names the check under test.
 */
#include "engine1/pack/pack.h"

#include <gtest/gtest.h>

#include "engine1/id.h"

namespace engine1::pack {
namespace {

using crypto::Bytes;

// Values wrap at 256, so longer sequences repeat; with different starts and lengths the blobs
// still differ.
Bytes Seq(size_t n, uint8_t start = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(start + i);
  return b;
}

// Keeps every write in order, so data ends up as the complete pack file. It is not a Closer, which
// covers the path where Finalize has nothing to close.
class VectorWriter : public lib::io::Writer {
 public:
  Result<size_t> Write(std::span<const uint8_t> p) override {
    data.insert(data.end(), p.begin(), p.end());
    return p.size();
  }
  Bytes data;
};

// Being both Writer and Closer lets the cast in Finalize find Close through the Writer pointer.
// The counter shows that it ran exactly once.
class ClosingWriter final : public VectorWriter, public lib::io::Closer {
 public:
  Error Close() override {
    closed++;
    return closeErr;
  }
  int closed = 0;
  Error closeErr;
};

// Takes no bytes at all, so the packer records the blob with length 0.
class FailingWriter final : public lib::io::Writer {
 public:
  Result<size_t> Write(std::span<const uint8_t>) override { return lib::Fail(lib::errors::New("sink full")); }
};

// Reads from bytes, giving counts like a storage load (short, never an end-of-file error).
class CountingReaderAt final : public lib::io::ReaderAt {
 public:
  explicit CountingReaderAt(const Bytes& b) : b_(b) {}
  Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override {
    if (fail) return lib::Fail(lib::errors::New("storage gone"));
    if (off < 0 || static_cast<size_t>(off) >= b_.size()) return 0;
    // A read that runs over the end is cut to what is left and still succeeds, so List has to
    // compare the counts itself.
    size_t n = std::min(p.size(), b_.size() - static_cast<size_t>(off));
    std::copy_n(b_.begin() + off, n, p.begin());
    return n;
  }
  bool fail = false;

 private:
  // Only a reference: the bytes must outlive the reader, and a temporary must not be passed.
  const Bytes& b_;
};

// A pack whose header plaintext is given as is.
Bytes PackWithHeader(const crypto::Key& key, const Bytes& blobs, const Bytes& headerPlain) {
  // The blob bytes stay unsealed, since List never opens them and only their number matters for
  // the bound on offsets.
  Bytes pack = blobs;
  auto sealed = crypto::Encrypt(key, headerPlain, true);
  // An ASSERT would return without a value, which a function returning Bytes cannot do.
  EXPECT_TRUE(sealed.has_value());
  pack.insert(pack.end(), sealed->begin(), sealed->end());
  uint32_t h = static_cast<uint32_t>(sealed->size());
  for (int i = 0; i < 4; i++) pack.push_back(static_cast<uint8_t>(h >> (8 * i)));
  return pack;
}

// Takes any type byte and any length, unlike EncodeHeader, which refuses types other than data and
// tree.
Bytes Entry(uint8_t type, uint32_t len, const ID& id) {
  Bytes e{type};
  for (int i = 0; i < 4; i++) e.push_back(static_cast<uint8_t>(len >> (8 * i)));
  e.insert(e.end(), id.bytes.begin(), id.bytes.end());
  return e;
}

TEST(Packer, OneBlobPackLayout) {
  crypto::Key key = crypto::NewRandomKey();
  ClosingWriter w;
  Packer p(key, w);
  EXPECT_EQ(p.String(), "<Packer 0 blobs, 0 bytes>");
  Bytes blob = Seq(100);
  ID id = Hash(blob);
  auto n = p.Add(DataBlob, id, blob);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(*n, 100u);
  EXPECT_EQ(p.String(), "<Packer 1 blobs, 100 bytes>");
  auto size = p.Finalize();
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(w.closed, 1);
  EXPECT_EQ(*size, w.data.size());
  EXPECT_EQ(p.Size(), w.data.size());

  // Blobs, then the sealed header, then its length.
  ASSERT_GT(w.data.size(), 104u);
  EXPECT_TRUE(std::equal(blob.begin(), blob.end(), w.data.begin()));
  const uint8_t* tail = w.data.data() + w.data.size() - 4;
  // Only the top byte needs the cast: shifted by 24 as an int it could reach the sign bit.
  uint32_t h = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<uint32_t>(tail[3]) << 24;
  EXPECT_EQ(w.data.size(), 100 + h + 4);
  Bytes sealed(w.data.begin() + 100, w.data.end() - 4);
  Bytes frame;
  // Opens the seal but leaves the content compressed, so the frame's first byte can show that the
  // header was packed with zstd.
  auto f = crypto::DecryptNoUncompress(key, frame, sealed);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ((*f)[0], crypto::kFrameZstd);
  auto header = crypto::Decrypt(key, sealed);
  ASSERT_TRUE(header.has_value());
  // type 0, length 100 (64 00 00 00), then the ID.
  EXPECT_EQ(*header, Entry(0, 100, id));
  EXPECT_EQ(EncodeHex(*header).substr(0, 10), "0064000000");

  CountingReaderAt rd(w.data);
  auto blobs = List(key, rd, static_cast<int64_t>(w.data.size()));
  ASSERT_TRUE(blobs.has_value()) << blobs.error().Text();
  ASSERT_EQ(blobs->size(), 1u);
  EXPECT_EQ((*blobs)[0], (Blob{id, 100, 0, DataBlob}));
}

TEST(Packer, ManyBlobsRoundTrip) {
  crypto::Key key = crypto::NewRandomKey();
  VectorWriter w;
  Packer p(key, w);
  std::vector<Blob> want;
  uint64_t off = 0;
  for (int i = 0; i < 50; i++) {
    // Sizes run 1, 8, 15 up to 344, so the offsets start 0, 1, 9, 24. Uneven sizes make a wrong
    // running sum in List visible.
    Bytes b = Seq(static_cast<size_t>(i * 7 + 1), static_cast<uint8_t>(i));
    BlobType t = i % 3 == 0 ? TreeBlob : DataBlob;
    ID id = Hash(b);
    ASSERT_TRUE(p.Add(t, id, b).has_value());
    want.push_back(Blob{id, b.size(), off, t});
    off += b.size();
  }
  EXPECT_EQ(p.Count(), 50u);
  EXPECT_EQ(p.Blobs(), want);
  ASSERT_TRUE(p.Finalize().has_value());
  CountingReaderAt rd(w.data);
  auto blobs = List(key, rd, static_cast<int64_t>(w.data.size()));
  ASSERT_TRUE(blobs.has_value());
  EXPECT_EQ(*blobs, want);
  // Through a reader that reports the end of its data as an end-of-file error.
  lib::io::BytesReader br(w.data);
  auto again = List(key, br, static_cast<int64_t>(w.data.size()));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, want);
}

TEST(Packer, FailuresAreKept) {
  crypto::Key key = crypto::NewRandomKey();
  FailingWriter w;
  Packer p(key, w);
  auto n = p.Add(DataBlob, ID{}, Seq(5));
  ASSERT_FALSE(n.has_value());
  EXPECT_EQ(n.error().Text(), "Write: sink full");
  // The record stays although no byte was written, which is why such a packer cannot be used
  // further.
  EXPECT_EQ(p.Count(), 1u);

  VectorWriter ok;
  Packer bad(key, ok);
  // Add does not look at the type; the refusal comes only when Finalize encodes the header.
  ASSERT_TRUE(bad.Add(BlobType{2}, ID{}, Seq(5)).has_value());
  auto f = bad.Finalize();
  ASSERT_FALSE(f.has_value());
  EXPECT_EQ(f.error().Text(), "invalid blob type <BlobType 2>");

  ClosingWriter cw;
  cw.closeErr = lib::errors::New("upload refused");
  Packer closing(key, cw);
  // A packer without blobs still writes a sealed header, so this gets as far as Close. The sink's
  // error comes back without a prefix, unlike a failed write.
  auto c = closing.Finalize();
  ASSERT_FALSE(c.has_value());
  EXPECT_EQ(c.error().Text(), "upload refused");
}

TEST(Packer, EmptyPackIsTruncated) {
  crypto::Key key = crypto::NewRandomKey();
  VectorWriter w;
  Packer p(key, w);
  auto size = p.Finalize();
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(*size, w.data.size());
  // A sealed empty header (32 + 8 + a zstd frame of nothing) and its length are at
  // least one entry long, so the pack lists as empty.
  ASSERT_GE(w.data.size(), kEntrySize);
  CountingReaderAt rd(w.data);
  auto r = List(key, rd, static_cast<int64_t>(w.data.size()));
  ASSERT_TRUE(r.has_value()) << r.error().Text();
  EXPECT_TRUE(r->empty());
}

TEST(List, MalformedPacks) {
  crypto::Key key = crypto::NewRandomKey();
  ID id = Hash(std::string_view("blob"));
  Bytes blobs = Seq(100);

  struct Case {
    std::string name;
    Bytes pack;
    int64_t size;  // -1: the pack's own size
    std::string err;
  };
  // 40 bytes are above the 37-byte minimum, so the length field is read and judged.
  Bytes lenTooBig(40, 0);
  lenTooBig[36] = 0x01, lenTooBig[37] = 0x00, lenTooBig[38] = 0x00, lenTooBig[39] = 0x01;  // 16,777,217
  Bytes lenOverSize(40, 0);
  lenOverSize[36] = 37;  // 37 > 40 - 4
  // 38 plaintext bytes: the first entry parses, then a single byte is left where 37 are needed.
  Bytes stray = Entry(0, 100, id);
  stray.push_back(0);
  Bytes badType = Entry(2, 100, id);
  std::vector<Case> cases = {
      {"zero", {}, 0, "zero-byte pack file"},
      {"36 bytes", Bytes(36), -1, "truncated pack file"},
      {"header larger than 16 MiB", lenTooBig, -1, "malformed pack file"},
      {"header larger than the pack", lenOverSize, -1, "malformed pack file"},
      {"stray byte", PackWithHeader(key, blobs, stray), -1, "binary.Read: unexpected EOF"},
      {"bad type", PackWithHeader(key, blobs, badType), -1, "invalid type 2"},
      {"wrong key", PackWithHeader(crypto::NewRandomKey(), blobs, Entry(0, 100, id)), -1,
       "ciphertext verification failed"},
  };
  for (auto& c : cases) {
    CountingReaderAt rd(c.pack);
    int64_t size = c.size < 0 ? static_cast<int64_t>(c.pack.size()) : c.size;
    auto r = List(key, rd, size);
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error().Text(), c.err) << c.name;
  }

  // A size beyond what the reader has: short reads.
  Bytes good = PackWithHeader(key, blobs, Entry(0, 100, id));
  // With the size overstated by 2, the length read starts two bytes before the real end and gets 2
  // bytes instead of 4.
  CountingReaderAt rd(good);
  auto r = List(key, rd, static_cast<int64_t>(good.size()) + 2);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Text(), "not enough bytes read");
  rd.fail = true;
  r = List(key, rd, static_cast<int64_t>(good.size()));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().Text(), "ReadAt: storage gone");
}

// The blob lengths may add up to the bytes before the sealed header and its length
// (size - h - 4) but not more: one byte further reads into the header.
TEST(List, TrailerBound) {
  crypto::Key key = crypto::NewRandomKey();
  ID id = Hash(std::string_view("blob"));
  Bytes blobs = Seq(100);
  // Built only to learn the sealed header's size, which compression makes hard to predict.
  Bytes probe = PackWithHeader(key, blobs, Entry(0, 100, id));
  int64_t size = static_cast<int64_t>(probe.size());
  int64_t h = size - 100 - 4;
  // The entry claims 100, 101 and 104 bytes. 101 tests the exact edge, and 104 would slip through
  // a bound that forgot the 4-byte length field.
  for (int64_t extra : {0, 1, 4}) {
    // Same header size, whatever the length field holds (it is compressed, so check).
    Bytes pack = PackWithHeader(key, blobs, Entry(0, static_cast<uint32_t>(size - h - 4 + extra), id));
    // size and h come from the probe, so the expected numbers hold only if this header sealed to
    // the same size.
    ASSERT_EQ(static_cast<int64_t>(pack.size()), size);
    CountingReaderAt rd(pack);
    auto r = List(key, rd, size);
    if (extra == 0) {
      ASSERT_TRUE(r.has_value()) << r.error().Text();
      EXPECT_EQ((*r)[0].Length, static_cast<uint64_t>(size - h - 4));
    } else {
      ASSERT_FALSE(r.has_value()) << extra;
      EXPECT_EQ(r.error().Text(),
                lib::fmt::Sprintf("Pack trailer references %d byte(s), but only contains %d/%d data bytes "
                                  "(shouldn't happen)",
                                  size - h - 4 + extra, size - h - 4, size));
    }
  }
}

// A header length of exactly 16 MiB is read (and here fails only on its tag).
TEST(List, HeaderOfSixteenMiBIsRead) {
  crypto::Key key = crypto::NewRandomKey();
  // The 100 extra bytes keep the length below the pack's own bound, so only the 16 MiB limit is at
  // its edge. The filler is no valid ciphertext.
  Bytes pack(kMaxHeaderSize + 100 + 4, 0x5a);
  uint32_t h = static_cast<uint32_t>(kMaxHeaderSize);
  // 16 MiB is stored as 00 00 00 01.
  for (int i = 0; i < 4; i++) pack[pack.size() - 4 + i] = static_cast<uint8_t>(h >> (8 * i));
  CountingReaderAt rd(pack);
  auto r = List(key, rd, static_cast<int64_t>(pack.size()));
  ASSERT_FALSE(r.has_value());
  // Reaching the verification error shows that both length checks let the header through and that
  // it was read in full.
  EXPECT_EQ(r.error(), crypto::ErrUnauthenticated());
}

}  // namespace
}  // namespace engine1::pack
