#include "lib/ntapi/lcnskip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "lib/fs/testutil_test.h"
#include "lib/winerror/winerror.h"

namespace lib::ntapi {
namespace {

using fs::testing::TempFolder;
using Bytes = std::vector<uint8_t>;

// A device over bytes in memory that records every read and can fail some.
class CountingDevice : public io::ReadSeeker {
 public:
  explicit CountingDevice(Bytes data) : r_(std::move(data)) {}
  struct Op {
    int64_t off, len;
  };
  std::vector<Op> reads;
  int64_t failFrom = -1, failTo = -1;  // reads that start in [failFrom, failTo) fail
  Error failWith;
  bool zeroReads = false;

  Result<size_t> Read(std::span<uint8_t> p) override {
    int64_t at = *r_.Seek(0, io::Whence::Current);
    if (zeroReads) return size_t{0};
    // A read that covers a failing byte fails.
    if (failTo > failFrom && at < failTo && at + static_cast<int64_t>(p.size()) > failFrom) return Fail(failWith);
    auto n = r_.Read(p);
    if (n) reads.push_back({at, static_cast<int64_t>(*n)});
    return n;
  }
  Result<int64_t> Seek(int64_t off, io::Whence w) override { return r_.Seek(off, w); }

 private:
  io::BytesReader r_;
};

// A source with an explicit set of free clusters.
class SetSource : public LCNSkipDataSource {
 public:
  std::function<bool(int64_t)> free;
  int asked = 0;
  Result<bool> ShouldZeroOutLCN(int64_t lcn) override {
    ++asked;
    return free(lcn);
  }
};

Bytes Pattern(size_t n) {
  Bytes b(n);
  std::mt19937 g(1);
  for (auto& c : b) c = static_cast<uint8_t>(g() | 1);  // never zero
  return b;
}

// The bitmap of a 64 MiB volume with 4 KiB clusters (16384 clusters): the first half
// in use, the second half free but for clusters 12000-12009, and cluster 5 free.
bool Used(int64_t lcn) { return (lcn < 8192 && lcn != 5) || (lcn >= 12000 && lcn < 12010); }

class BitmapNtApi : public NtApi {
 public:
  int64_t clusters = 16384;
  int calls = 0;
  Call NtCreateFile(int*, uint32_t, const ObjectAttributes&, uint32_t, uint32_t, uint32_t, uint32_t) override { return {}; }
  Call NtOpenDirectoryObject(uintptr_t*, uint32_t, const ObjectAttributes&) override { return {}; }
  Call NtQueryDirectoryObject(uintptr_t, std::span<uint8_t>, bool, bool, uint32_t*, uint32_t*) override { return {}; }
  Call NtOpenSymbolicLinkObject(uintptr_t*, uint32_t, const ObjectAttributes&) override { return {}; }
  Call NtQuerySymbolicLinkObject(uintptr_t, UnicodeString&, uint32_t*) override { return {}; }
  void CloseHandle(uintptr_t) override {}
  uint32_t LastError() override { return 0; }
  // Pieces of at most 4096 clusters, so that the source walks through several.
  Call DeviceIoControl(fs::File&, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out,
                       uint32_t* returned) override {
    ++calls;
    EXPECT_EQ(code, kFsctlGetVolumeBitmap);
    EXPECT_EQ(out.size(), kVolumeBitmapOutputSize);
    int64_t start = 0;
    std::memcpy(&start, in.data(), 8);
    if (start >= clusters) return {0, winerror::kInvalidParameter};
    start &= ~int64_t{7};
    int64_t n = std::min<int64_t>(4096, clusters - start);
    std::memset(out.data(), 0, 16 + static_cast<size_t>(n / 8));
    std::memcpy(out.data(), &start, 8);
    int64_t rem = clusters - start;
    std::memcpy(out.data() + 8, &rem, 8);
    for (int64_t i = 0; i < n; ++i) {
      if (Used(start + i)) out[16 + static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(1 << (i % 8));
    }
    *returned = static_cast<uint32_t>(16 + n / 8);
    return rem > n ? Call{0, winerror::kMoreData} : Call{1, 0};
  }
};

TEST(LcnSkip, ImageWithSyntheticBitmap) {
  constexpr int64_t kCluster = 4096, kSize = 64 << 20;
  Bytes image = Pattern(kSize);
  auto dev = std::make_shared<CountingDevice>(image);
  BitmapNtApi api;
  auto vol = fs::Open("/dev/null");
  ASSERT_TRUE(vol);
  auto src = NewLCNSkipUnusedSpace(std::shared_ptr<fs::File>(std::move(*vol)), api);
  ASSERT_TRUE(src) << src.error().Text();
  auto r = NewLCNSkipReader(dev, kCluster, 0, {*src});
  ASSERT_TRUE(r);

  Bytes out(kSize);
  size_t got = 0;
  std::vector<uint8_t> buf(1 << 20);
  for (;;) {
    auto n = (*r)->Read(buf);
    if (!n) {
      FAIL() << n.error().Text();
    }
    std::memcpy(out.data() + got, buf.data(), *n);
    got += *n;
    if (got == static_cast<size_t>(kSize)) break;
  }
  for (int64_t lcn = 0; lcn < kSize / kCluster; ++lcn) {
    const uint8_t* o = out.data() + lcn * kCluster;
    if (Used(lcn)) {
      ASSERT_EQ(std::memcmp(o, image.data() + lcn * kCluster, kCluster), 0) << lcn;
    } else {
      ASSERT_TRUE(std::all_of(o, o + kCluster, [](uint8_t c) { return c == 0; })) << lcn;
    }
  }
  // No device read touches a free cluster, and every buffer took few reads.
  for (const auto& op : dev->reads) {
    for (int64_t lcn = op.off / kCluster; lcn < (op.off + op.len + kCluster - 1) / kCluster; ++lcn) {
      ASSERT_TRUE(Used(lcn)) << "read of free cluster " << lcn;
    }
  }
  EXPECT_LE(dev->reads.size(), 80u);
  EXPECT_GE(api.calls, 4);
  // Past the end: the device's end.
  auto end = (*r)->Read(buf);
  ASSERT_FALSE(end);
  EXPECT_EQ(end.error(), io::Eof());
}

TEST(LcnSkip, RunsBoundariesAndErrors) {
  Bytes image = Pattern(64 * 1024);
  // No source: the device itself.
  auto plain = std::make_shared<CountingDevice>(image);
  auto same = NewLCNSkipReader(plain, 4096, 0, {});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->get(), static_cast<io::Reader*>(plain.get()));

  // LCN 0 at 1000 bytes; even clusters free. The bytes before LCN 0 are read; a buffer
  // that ends inside a cluster continues there with the cached answer.
  auto dev = std::make_shared<CountingDevice>(image);
  ASSERT_TRUE(dev->Seek(24, io::Whence::Start));
  auto s = std::make_shared<SetSource>();
  s->free = [](int64_t lcn) { return lcn % 2 == 0; };
  auto r = NewLCNSkipReader(dev, 1024, 976, {s});  // LCN 0 at 24 + 976 = 1000
  ASSERT_TRUE(r);
  Bytes out;
  uint8_t buf[700];
  while (out.size() < 8000) {
    auto n = (*r)->Read(buf);
    ASSERT_TRUE(n);
    out.insert(out.end(), buf, buf + *n);
  }
  for (size_t i = 0; i < 7000; ++i) {
    int64_t dpos = 24 + static_cast<int64_t>(i);
    bool zero = dpos >= 1000 && ((dpos - 1000) / 1024) % 2 == 0;
    ASSERT_EQ(out[i], zero ? 0 : image[static_cast<size_t>(dpos)]) << i;
  }
  int asked = s->asked;
  EXPECT_LT(asked, 30);

  // A read that fails with ERROR_CRC inside a used run: one warning, zeros for the
  // run, and reading goes on after it.
  auto bad = std::make_shared<CountingDevice>(image);
  bad->failFrom = 8192;
  bad->failTo = 8193;
  bad->failWith = errors::Wrap(winerror::Errno(winerror::kCrc), "read disk");
  auto used = std::make_shared<SetSource>();
  used->free = [](int64_t lcn) { return lcn == 4; };  // 4 KiB clusters: 16-20 KiB free
  auto rr = NewLCNSkipReader(bad, 4096, 0, {used});
  ASSERT_TRUE(rr);
  auto* lr = dynamic_cast<LCNSkipReader*>(rr->get());
  io::BufferWriter warn;
  lr->SetWarningOutput(&warn);
  Bytes all(image.size());
  size_t got = 0;
  while (got < all.size()) {
    auto n = (*rr)->Read(std::span<uint8_t>(all.data() + got, std::min<size_t>(6000, all.size() - got)));
    ASSERT_TRUE(n) << n.error().Text();
    got += *n;
  }
  EXPECT_EQ(warn.String(),
            "WARNING: read disk: Data error (cyclic redundancy check). occurred inside byte range 6000 - 12000. "
            "Skipping this range, some files may be unrecoverable\n");
  EXPECT_TRUE(std::all_of(all.begin() + 6000, all.begin() + 12000, [](uint8_t c) { return c == 0; }));
  EXPECT_EQ(std::memcmp(all.data(), image.data(), 6000), 0);
  EXPECT_EQ(std::memcmp(all.data() + 12000, image.data() + 12000, 4384), 0);
  EXPECT_TRUE(std::all_of(all.begin() + 16384, all.begin() + 20480, [](uint8_t c) { return c == 0; }));
  EXPECT_EQ(std::memcmp(all.data() + 20480, image.data() + 20480, image.size() - 20480), 0);

  // Other read errors end the read; a read of 0 bytes without an error is no progress.
  auto fail = std::make_shared<CountingDevice>(image);
  fail->failFrom = 0;
  fail->failTo = 1;
  fail->failWith = errors::New("gone");
  auto rf = NewLCNSkipReader(fail, 4096, 0, {used});
  EXPECT_EQ((*rf)->Read(buf).error().Text(), "gone");
  auto stuck = std::make_shared<CountingDevice>(image);
  stuck->zeroReads = true;
  auto rs = NewLCNSkipReader(stuck, 4096, 0, {used});
  EXPECT_EQ((*rs)->Read(buf).error(), ErrNoProgress());

  // A failing source ends the read with its error.
  auto broken = std::make_shared<SetSource>();
  broken->free = nullptr;
  class Failing : public LCNSkipDataSource {
   public:
    Result<bool> ShouldZeroOutLCN(int64_t) override { return Fail(errors::New("bitmap gone")); }
  };
  auto rb = NewLCNSkipReader(std::make_shared<CountingDevice>(image), 4096, 0, {std::make_shared<Failing>()});
  EXPECT_EQ((*rb)->Read(buf).error().Text(), "bitmap gone");
}

TEST(LcnSkip, BitmapReplies) {
  BitmapNtApi api;
  auto vol = std::shared_ptr<fs::File>(std::move(*fs::Open("/dev/null")));
  auto src = NewLCNSkipUnusedSpace(vol, api);
  ASSERT_TRUE(src);
  EXPECT_FALSE(*(*src)->ShouldZeroOutLCN(0));
  EXPECT_TRUE(*(*src)->ShouldZeroOutLCN(5));
  EXPECT_TRUE(*(*src)->ShouldZeroOutLCN(9000));   // a later piece
  EXPECT_FALSE(*(*src)->ShouldZeroOutLCN(12005));
  EXPECT_FALSE(*(*src)->ShouldZeroOutLCN(20000));  // beyond the volume: read

  // Replies that do not cover the asked LCN.
  class Bad : public BitmapNtApi {
   public:
    int64_t startReply = 0, remaining = 0;
    Call DeviceIoControl(fs::File&, uint32_t, std::span<const uint8_t>, std::span<uint8_t> out,
                         uint32_t* returned) override {
      std::memcpy(out.data(), &startReply, 8);
      std::memcpy(out.data() + 8, &remaining, 8);
      *returned = 24;
      return {1, 0};
    }
  } bad;
  bad.startReply = 100;
  bad.remaining = 50;
  EXPECT_EQ(GetVolumeBitmap(*vol, 50, bad).error().Text(),
            "DeviceIoControl: resulting volume bitmap starts from a too high LCN");
  bad.startReply = 0;
  EXPECT_EQ(GetVolumeBitmap(*vol, 60, bad).error().Text(),
            "DeviceIoControl: resulting volume bitmap starts from a too low LCN and does not reach our starting point");
  // A 50-cluster volume: LCN 64 lies beyond it and is read.
  auto small = NewLCNSkipUnusedSpace(vol, bad);
  ASSERT_TRUE(small);
  EXPECT_FALSE(*(*small)->ShouldZeroOutLCN(64));
  // A 1000-cluster volume whose replies stop short.
  bad.remaining = 1000;
  auto src2 = NewLCNSkipUnusedSpace(vol, bad);  // piece 0-63 (8 bytes)
  ASSERT_TRUE(src2);
  auto missing = (*src2)->ShouldZeroOutLCN(64);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(), "LCN 64 not present in volume bitmap");
  bad.remaining = 50;
  auto low = (*src2)->ShouldZeroOutLCN(64);
  ASSERT_FALSE(low);
  EXPECT_EQ(low.error().Text(),
            "GetVolumeBitmap: DeviceIoControl: resulting volume bitmap starts from a too low LCN and does not reach "
            "our starting point");
}

TEST(LcnSkip, Ext4ImageThroughThePlatform) {
  if (std::system("command -v mkfs.ext4 >/dev/null 2>&1") != 0) GTEST_SKIP() << "mkfs.ext4 missing";
  TempFolder tmp;
  ASSERT_FALSE(fs::Mkdir(tmp / "content", 0755));
  Bytes payload = Pattern(3 << 20);
  fs::testing::WriteFile(tmp / "content/payload", io::AsText(payload));
  std::string img = tmp / "vol.img";
  std::string cmd = "mkfs.ext4 -q -F -b 4096 -d " + (tmp / "content") + " " + img + " 64M >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  auto vol = OpenSharedUnsafe(img);
  ASSERT_TRUE(vol) << vol.error().Text();
  std::shared_ptr<fs::File> volume(std::move(*vol));
  auto src = NewLCNSkipUnusedSpace(volume);
  ASSERT_TRUE(src) << src.error().Text();
  auto devf = fs::Open(img);
  ASSERT_TRUE(devf);
  std::shared_ptr<io::ReadSeeker> dev(std::move(*devf));
  auto r = NewLCNSkipReader(dev, 4096, 0, {*src});
  ASSERT_TRUE(r);
  auto out = io::ReadAll(**r);
  ASSERT_TRUE(out) << out.error().Text();
  ASSERT_EQ(out->size(), 64u << 20);
  auto orig = fs::Open(img);
  auto whole = io::ReadAll(**orig);
  // Used clusters come through unchanged, among them the whole payload; most of the
  // volume is free and reads as zeros.
  size_t same = 0, zeroedFree = 0;
  for (size_t c = 0; c < out->size() / 4096; ++c) {
    bool equal = std::memcmp(out->data() + c * 4096, whole->data() + c * 4096, 4096) == 0;
    if (equal) {
      ++same;
    } else {
      ASSERT_TRUE(std::all_of(out->begin() + static_cast<std::ptrdiff_t>(c * 4096),
                              out->begin() + static_cast<std::ptrdiff_t>((c + 1) * 4096),
                              [](uint8_t b) { return b == 0; }));
      ++zeroedFree;
    }
  }
  auto it = std::search(out->begin(), out->end(), payload.begin(), payload.begin() + (1 << 20));
  ASSERT_NE(it, out->end());
  EXPECT_EQ(std::memcmp(&*it, payload.data(), payload.size()), 0);
  EXPECT_GT(same, 768u);  // at least the payload's 768 clusters
  (void)zeroedFree;
}

}  // namespace
}  // namespace lib::ntapi
