/*
 * Finds out from an ext file system's own records which blocks are in use. Open checks the
 * superblock and notes where each block group keeps its bitmap; Fill later reads those bitmaps for
 * a range of blocks. The two must be given the same device, since only positions are kept in
 * between.
 */
#include "lib/ntapi/extbitmap.h"

#include <algorithm>
#include <cstring>

#include "lib/ntapi/le.h"
#include "lib/ntapi/parttable.h"

namespace lib::ntapi {
namespace {

using le::Get16;
using le::Get32;

// Each of these changes how the bitmaps are found or read: the first scatters the descriptor
// table, the second widens block numbers, the third lets one bit stand for several blocks, and the
// last marks a bitmap not yet written.
constexpr uint32_t kIncompatMetaBg = 0x10;
constexpr uint32_t kIncompat64Bit = 0x80;
constexpr uint32_t kRoCompatBigalloc = 0x200;
constexpr uint16_t kBgBlockUninit = 0x2;

}  // namespace

const Error& ErrImplausibleSuperblock() {
  static const Error e = errors::New("the file system's superblock does not fit its device");
  return e;
}

Result<std::optional<ExtBitmap>> ExtBitmap::Open(io::ReaderAt& dev, int64_t size) {
  uint8_t sb[1024];
  if (Error err = ReadExactlyAt(dev, sb, 1024)) {
    if (err == io::ErrUnexpectedEof()) return std::optional<ExtBitmap>();
    return Fail(err);
  }
  if (Get16(sb + 0x38) != 0xEF53) return std::optional<ExtBitmap>();
  uint32_t incompat = Get32(sb + 0x60), roCompat = Get32(sb + 0x64);
  if ((incompat & kIncompatMetaBg) || (roCompat & kRoCompatBigalloc)) return std::optional<ExtBitmap>();
  uint32_t logBlock = Get32(sb + 0x18);
  if (logBlock > 6) return std::optional<ExtBitmap>();
  ExtBitmap b;
  b.blockSize_ = int64_t{1024} << logBlock;
  b.blocks_ = Get32(sb + 0x04);
  bool is64 = (incompat & kIncompat64Bit) != 0;
  if (is64) b.blocks_ |= static_cast<int64_t>(Get32(sb + 0x150)) << 32;
  b.firstDataBlock_ = Get32(sb + 0x14);
  b.blocksPerGroup_ = Get32(sb + 0x20);
  // A group size of 0 would divide by zero below. A 64-bit count with its top bit set is negative
  // here and is refused as well.
  if (b.blocksPerGroup_ <= 0 || b.blocks_ <= b.firstDataBlock_) return std::optional<ExtBitmap>();
  size_t descSize = 32;
  if (is64) {
    descSize = Get16(sb + 0xFE);
    if (descSize < 32 || descSize > 1024) return std::optional<ExtBitmap>();
  }
  // The descriptor table is sized from these counts: they must describe blocks that
  // the device holds before anything is allocated for them.
  if (b.blocks_ > std::max<int64_t>(size, 0) / b.blockSize_) {
    return Fail(errors::Wrapf(ErrImplausibleSuperblock(), "ext superblock: %d blocks of %d bytes on %d bytes",
                              b.blocks_, b.blockSize_, size));
  }
  // Rounded up, as the last group may be partial: 100000 blocks in groups of 32768 make 4 groups.
  int64_t groupCount = (b.blocks_ - b.firstDataBlock_ + b.blocksPerGroup_ - 1) / b.blocksPerGroup_;
  std::vector<uint8_t> gdt(static_cast<size_t>(groupCount) * descSize);
  // The table starts in the block after the superblock's: byte 2048 for 1 KiB blocks (first data
  // block 1), byte 4096 for 4 KiB blocks (first data block 0).
  if (Error err = ReadExactlyAt(dev, gdt, (b.firstDataBlock_ + 1) * b.blockSize_)) return Fail(err);
  b.groups_.reserve(static_cast<size_t>(groupCount));
  for (int64_t g = 0; g < groupCount; ++g) {
    const uint8_t* d = gdt.data() + static_cast<size_t>(g) * descSize;
    int64_t block = Get32(d);
    // Only descriptors of 64 bytes or more have the high half; in shorter ones this offset could
    // lie in the next descriptor.
    if (is64 && descSize >= 64) block |= static_cast<int64_t>(Get32(d + 0x20)) << 32;
    bool uninit = (Get16(d + 0x12) & kBgBlockUninit) != 0;
    if (block <= 0 || block >= b.blocks_) uninit = true;  // nothing trustworthy to read
    b.groups_.push_back({block, uninit});
  }
  return std::optional<ExtBitmap>(std::move(b));
}

// Walks the blocks in rising order and holds one group's bitmap at a time, so each is read at most
// once per call. Blocks outside the file system come out as used. A count of 10 gives 2 bytes
// whose last 6 bits stay 0. After an error, out is only partly filled.
Error ExtBitmap::Fill(io::ReaderAt& dev, int64_t start, int64_t count, std::vector<uint8_t>& out) const {
  out.assign(static_cast<size_t>((count + 7) / 8), 0);
  std::vector<uint8_t> bitmap(static_cast<size_t>(blockSize_));
  int64_t loaded = -1;
  for (int64_t i = 0; i < count; ++i) {
    int64_t blk = start + i;
    bool used = true;
    if (blk >= firstDataBlock_ && blk < blocks_) {
      int64_t rel = blk - firstDataBlock_;
      int64_t g = rel / blocksPerGroup_;
      int64_t bit = rel % blocksPerGroup_;
      const Group& grp = groups_[static_cast<size_t>(g)];
      // One bitmap block covers blockSize_ * 8 blocks; a bit beyond that would be read outside the
      // buffer.
      if (!grp.uninit && bit < blockSize_ * 8) {
        if (loaded != g) {
          if (Error err = ReadExactlyAt(dev, bitmap, grp.bitmapBlock * blockSize_)) return err;
          loaded = g;
        }
        used = (bitmap[static_cast<size_t>(bit / 8)] >> (bit % 8)) & 1;
      }
    }
    if (used) out[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(1u << (i % 8));
  }
  return nullptr;
}

}  // namespace lib::ntapi
