// The disk view over an image file: the MBR or GPT partition table, the ext and FAT
// facts of the whole image and of each partition, and the ext block bitmap. The input
// is the image, read with both sector sizes. What is found must lie on the image, and
// nothing may be allocated beyond what the image's size allows.
#include <string>

#include "fuzz/fuzz.h"
#include "lib/fmt/sprintf.h"
#include "lib/io/io.h"
#include "lib/ntapi/extbitmap.h"
#include "lib/ntapi/parttable.h"
#include "lib/ntapi/superblock.h"

namespace {

using namespace lib::ntapi;

// Reads [offset, offset + length) of the image as a device of its own.
class Window final : public lib::io::ReaderAt {
 public:
  Window(std::span<const uint8_t> image, int64_t offset, int64_t length) {
    offset = std::min<int64_t>(offset, static_cast<int64_t>(image.size()));
    length = std::min<int64_t>(length, static_cast<int64_t>(image.size()) - offset);
    bytes_ = image.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
  }
  int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }
  lib::Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override {
    if (off < 0) return lib::Fail(lib::errors::New("negative offset"));
    if (off >= Size()) return lib::Fail(lib::io::Eof());
    size_t n = std::min(p.size(), static_cast<size_t>(Size() - off));
    std::copy_n(bytes_.data() + off, n, p.data());
    return n;
  }

 private:
  std::span<const uint8_t> bytes_;
};

void Volume(std::span<const uint8_t> image, int64_t offset, int64_t length) {
  Window dev(image, offset, length);
  auto facts = ReadFilesystemFacts(dev, dev.Size());
  if (facts && *facts) {
    FUZZ_CHECK((*facts)->totalClusters >= 0, "negative cluster count");
  }
  auto ext = ExtBitmap::Open(dev, dev.Size());
  if (!ext || !*ext) return;
  const ExtBitmap& b = **ext;
  FUZZ_CHECK(b.BlockSize() > 0 && b.Blocks() <= dev.Size() / b.BlockSize(),
             lib::fmt::Sprintf("%d blocks of %d bytes on %d bytes", b.Blocks(), b.BlockSize(), dev.Size()));
  std::vector<uint8_t> bits;
  for (int64_t start : {int64_t{0}, b.Blocks() / 2, b.Blocks() - 1}) {
    if (start < 0) continue;
    int64_t count = std::min<int64_t>(4096, b.Blocks() - start + 8);
    if (b.Fill(dev, start, count, bits)) continue;
    FUZZ_CHECK(bits.size() == static_cast<size_t>((count + 7) / 8), "bitmap of the wrong size");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> image(data, size);
  const int64_t total = static_cast<int64_t>(size);
  for (int64_t sectorSize : {512, 4096}) {
    Window disk(image, 0, total);
    auto t = ReadPartitionTable(disk, sectorSize, total);
    if (!t) continue;
    for (const auto& p : t->partitions) {
      auto where = lib::fmt::Sprintf("partition %d at %d, %d bytes, on %d bytes", p.number, p.startingOffset,
                                     p.length, total);
      FUZZ_CHECK(p.startingOffset >= 0 && p.length >= 0, where);
      // MBR entries may name more than an image copied short holds; GPT ones may not.
      if (t->style == PartitionStyle::Gpt) {
        FUZZ_CHECK(p.startingOffset <= total && p.length <= total - p.startingOffset, where);
      }
      Volume(image, p.startingOffset, p.length);
    }
  }
  Volume(image, 0, total);
  return 0;
}
