#include "lib/ntapi/superblock.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/ntapi/extbitmap.h"
#include "lib/ntapi/le.h"
#include "lib/ntapi/parttable.h"

namespace lib::ntapi {
namespace {

using le::Get16;
using le::Get32;

constexpr uint32_t kCompatJournal = 0x4;
constexpr uint32_t kIncompatExtents = 0x40;
constexpr uint32_t kIncompat64Bit = 0x80;
constexpr uint32_t kIncompatFlexBg = 0x200;

std::string Trimmed(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  s.erase(std::find(s.begin(), s.end(), '\0'), s.end());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// nothing: not ext; an error for a failed read, or for counts the device cannot hold.
Result<std::optional<FilesystemFacts>> Ext(io::ReaderAt& dev, int64_t size) {
  uint8_t sb[1024];
  if (Error err = ReadExactlyAt(dev, sb, 1024)) {
    if (err == io::ErrUnexpectedEof()) return std::optional<FilesystemFacts>();
    return Fail(err);
  }
  if (Get16(sb + 0x38) != 0xEF53) return std::optional<FilesystemFacts>();
  uint32_t logBlock = Get32(sb + 0x18);
  if (logBlock > 6) return std::optional<FilesystemFacts>();
  uint32_t compat = Get32(sb + 0x5C), incompat = Get32(sb + 0x60);
  FilesystemFacts f;
  if (incompat & (kIncompatExtents | kIncompat64Bit | kIncompatFlexBg)) {
    f.name = "ext4";
  } else if (compat & kCompatJournal) {
    f.name = "ext3";
  } else {
    f.name = "ext2";
  }
  int64_t blockSize = int64_t{1024} << logBlock;
  f.bytesPerSector = 512;
  f.sectorsPerCluster = blockSize / 512;
  f.totalClusters = Get32(sb + 0x04);
  f.freeClusters = Get32(sb + 0x0C);
  if (incompat & kIncompat64Bit) {
    f.totalClusters |= static_cast<int64_t>(Get32(sb + 0x150)) << 32;
    f.freeClusters |= static_cast<int64_t>(Get32(sb + 0x158)) << 32;
  }
  // Counts of 64 bits can read as negative; either way they must fit the device.
  if (f.totalClusters < 0 || f.totalClusters > std::max<int64_t>(size, 0) / blockSize || f.freeClusters < 0 ||
      f.freeClusters > f.totalClusters) {
    return Fail(errors::Wrapf(ErrImplausibleSuperblock(), "ext superblock: %d blocks (%d free) of %d bytes on %d bytes",
                              f.totalClusters, f.freeClusters, blockSize, size));
  }
  std::array<uint8_t, 16> uuid;
  std::memcpy(uuid.data(), sb + 0x68, 16);
  if (std::any_of(uuid.begin(), uuid.end(), [](uint8_t b) { return b != 0; })) f.uuid = uuid;
  // The serial is the UUID's first four bytes, as they read in the UUID's text.
  f.serial = (uint32_t{uuid[0]} << 24) | (uint32_t{uuid[1]} << 16) | (uint32_t{uuid[2]} << 8) | uuid[3];
  f.label = Trimmed(sb + 0x78, 16);
  return std::optional<FilesystemFacts>(std::move(f));
}

Result<std::optional<FilesystemFacts>> Fat(io::ReaderAt& dev, int64_t size) {
  uint8_t bs[512];
  if (Error err = ReadExactlyAt(dev, bs, 0)) {
    if (err == io::ErrUnexpectedEof()) return std::optional<FilesystemFacts>();
    return Fail(err);
  }
  if (bs[510] != 0x55 || bs[511] != 0xAA) return std::optional<FilesystemFacts>();
  if (bs[0] != 0xEB && bs[0] != 0xE9) return std::optional<FilesystemFacts>();
  uint32_t bps = Get16(bs + 11), spc = bs[13], reserved = Get16(bs + 14), fats = bs[16], rootEntries = Get16(bs + 17);
  uint32_t total = Get16(bs + 19) ? Get16(bs + 19) : Get32(bs + 32);
  uint32_t fatSize = Get16(bs + 22) ? Get16(bs + 22) : Get32(bs + 36);
  bool validBps = bps == 512 || bps == 1024 || bps == 2048 || bps == 4096;
  bool validSpc = spc != 0 && (spc & (spc - 1)) == 0;
  if (!validBps || !validSpc || reserved == 0 || fats == 0 || fatSize == 0 || total == 0) {
    return std::optional<FilesystemFacts>();
  }
  // The FAT is read into memory by these counts: the volume they describe must fit
  // the device first.
  if (uint64_t{total} > static_cast<uint64_t>(std::max<int64_t>(size, 0)) / bps) {
    return Fail(errors::Wrapf(ErrImplausibleSuperblock(), "FAT boot sector: %d sectors of %d bytes on %d bytes", total,
                              bps, size));
  }
  uint64_t rootSectors = (uint64_t{rootEntries} * 32 + bps - 1) / bps;
  uint64_t meta = reserved + uint64_t{fats} * fatSize + rootSectors;
  if (meta >= total) return std::optional<FilesystemFacts>();
  uint64_t clusters = (total - meta) / spc;
  // A FAT32 boot sector has no 16-bit FAT size and no root folder entries; between
  // FAT12 and FAT16 the count of clusters decides.
  int width = Get16(bs + 22) == 0 && rootEntries == 0 ? 32 : clusters < 4085 ? 12 : 16;
  const uint8_t* ext = width == 32 ? bs + 64 : bs + 36;  // drive number, reserved, signature, serial, label, type
  FilesystemFacts f;
  f.name = width == 32 ? "FAT32" : "FAT";
  f.bytesPerSector = bps;
  f.sectorsPerCluster = spc;
  f.totalClusters = static_cast<int64_t>(clusters);
  if (ext[2] == 0x29) {
    f.serial = Get32(ext + 3);
    f.label = Trimmed(ext + 7, 11);
    if (f.label == "NO NAME") f.label.clear();
  }
  // Free clusters: counted in the first FAT (the FAT32 hint sector may be stale).
  uint64_t fatBytes = std::min<uint64_t>(uint64_t{fatSize} * bps, (clusters + 2) * width / 8 + 2);
  std::vector<uint8_t> fat(fatBytes);
  if (Error err = ReadExactlyAt(dev, fat, static_cast<int64_t>(reserved) * bps)) {
    if (err == io::ErrUnexpectedEof()) return std::optional<FilesystemFacts>();
    return Fail(err);
  }
  int64_t free = 0;
  for (uint64_t c = 2; c < clusters + 2; ++c) {
    uint32_t v = 0;
    if (width == 12) {
      uint64_t at = c + c / 2;
      if (at + 1 >= fat.size()) break;
      uint32_t pair = Get16(fat.data() + at);
      v = (c & 1) ? pair >> 4 : pair & 0xFFF;
    } else if (width == 16) {
      if (c * 2 + 2 > fat.size()) break;
      v = Get16(fat.data() + c * 2);
    } else {
      if (c * 4 + 4 > fat.size()) break;
      v = Get32(fat.data() + c * 4) & 0x0FFFFFFF;
    }
    if (v == 0) ++free;
  }
  f.freeClusters = free;
  return std::optional<FilesystemFacts>(std::move(f));
}

}  // namespace

Result<std::optional<FilesystemFacts>> ReadFilesystemFacts(io::ReaderAt& dev, int64_t size) {
  auto e = Ext(dev, size);
  if (!e || *e) return e;
  return Fat(dev, size);
}

}  // namespace lib::ntapi
