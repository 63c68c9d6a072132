/*
 * Turns the first sectors of a disk into a list of partitions. The MBR is read first and decides
 * the path: without its signature the disk is raw, without a protective entry its own four slots
 * are the answer, and otherwise the GPT header and entry array are read. Sizes and addresses from
 * the GPT are checked before they are used to allocate, seek or multiply.
 */
#include "lib/ntapi/parttable.h"

#include <cstring>

#include "lib/ntapi/le.h"

namespace lib::ntapi {
namespace {

using le::Get32;
using le::Get64;

}  // namespace

Error ReadExactlyAt(io::ReaderAt& r, std::span<uint8_t> p, int64_t off) {
  auto n = r.ReadAt(p, off);
  // End of file is folded into the same error as a short read, so callers have one value to test
  // for.
  if (!n) return n.error() == io::Eof() ? io::ErrUnexpectedEof() : n.error();
  if (*n != p.size()) return io::ErrUnexpectedEof();
  return nullptr;
}

Result<PartitionTable> ReadPartitionTable(io::ReaderAt& disk, int64_t sectorSize, int64_t diskSize) {
  PartitionTable t;
  // Also catches zero and negative sizes, which would break the division below.
  if (sectorSize < 512) sectorSize = 512;
  if (sectorSize > 65536) return Fail(errors::Errorf("sector size of %d bytes", sectorSize));
  if (diskSize < 0) diskSize = 0;
  // Sectors wholly on the disk; every GPT address is checked against this before it is
  // multiplied, so no product can overflow.
  const uint64_t diskSectors = static_cast<uint64_t>(diskSize / sectorSize);
  std::vector<uint8_t> mbr(512);
  if (Error err = ReadExactlyAt(disk, mbr, 0)) {
    if (err == io::ErrUnexpectedEof()) return t;  // too small for a table: raw
    return Fail(errors::Wrap(err, "read MBR"));
  }
  if (mbr[510] != 0x55 || mbr[511] != 0xAA) return t;
  // Kept for GPT disks too, as it is set before the style is known.
  t.mbrSignature = Get32(mbr.data() + 440);
  bool protective = false;
  std::vector<PartitionEntry> primaries;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint8_t* e = mbr.data() + 0x1BE + 16 * i;
    uint8_t type = e[4];
    uint32_t lba = Get32(e + 8), count = Get32(e + 12);
    // An unused slot is skipped but still counts towards the numbers of those after it.
    if (type == 0 || count == 0) continue;
    if (type == 0xEE) protective = true;
    PartitionEntry p;
    p.number = i + 1;
    p.mbrType = type;
    // A 32-bit count times at most 65536 stays below 2^48.
    p.startingOffset = static_cast<int64_t>(lba) * sectorSize;
    p.length = static_cast<int64_t>(count) * sectorSize;
    primaries.push_back(p);
  }
  if (!protective) {
    t.style = PartitionStyle::Mbr;
    t.partitions = std::move(primaries);
    return t;
  }
  std::vector<uint8_t> hdr(static_cast<size_t>(sectorSize));
  if (Error err = ReadExactlyAt(disk, hdr, sectorSize)) return Fail(errors::Wrap(err, "read GPT header"));
  if (std::memcmp(hdr.data(), "EFI PART", 8) != 0) return Fail(errors::New("GPT header signature missing"));
  uint64_t entriesLba = Get64(hdr.data() + 72);
  uint32_t count = Get32(hdr.data() + 80);
  uint32_t entrySize = Get32(hdr.data() + 84);
  // The lower bound keeps every field read below inside its entry, and the upper ones limit the
  // array to 16384 * 4096 bytes, 64 MiB.
  if (entrySize < 128 || entrySize > 4096 || count > 16384) {
    return Fail(errors::Errorf("GPT header: %d entries of %d bytes", count, entrySize));
  }
  const uint64_t entryBytes = uint64_t{count} * entrySize;
  // The first test must come first: it keeps the subtraction from wrapping below zero.
  if (entriesLba >= diskSectors || entryBytes > (diskSectors - entriesLba) * static_cast<uint64_t>(sectorSize)) {
    return Fail(errors::Errorf("GPT header: the entries at sector %d reach past the disk's end", entriesLba));
  }
  std::vector<uint8_t> entries(static_cast<size_t>(entryBytes));
  if (Error err = ReadExactlyAt(disk, entries, static_cast<int64_t>(entriesLba) * sectorSize)) {
    return Fail(errors::Wrap(err, "read GPT entries"));
  }
  t.style = PartitionStyle::Gpt;
  static const uint8_t kZero[16] = {};
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = entries.data() + static_cast<size_t>(i) * entrySize;
    if (std::memcmp(e, kZero, 16) == 0) continue;
    uint64_t first = Get64(e + 32), last = Get64(e + 40);
    // An entry that ends one sector before it starts is empty, not invalid.
    const bool empty = first != 0 && last == first - 1 && first <= diskSectors;
    // The last sector is inclusive, so it must be below the sector count.
    if (!empty && (last < first || last >= diskSectors)) {
      return Fail(errors::Errorf("Partition unused error: GPT entry %d spans sectors %d to %d of a disk of %d",
                                 i + 1, first, last, diskSectors));
    }
    PartitionEntry p;
    p.number = i + 1;
    std::memcpy(p.gptType, e, 16);
    std::memcpy(p.gptId, e + 16, 16);
    p.startingOffset = static_cast<int64_t>(first) * sectorSize;
    // For an empty entry such as 40 to 39 the unsigned difference wraps and adding 1 brings it
    // back to 0.
    p.length = static_cast<int64_t>(last - first + 1) * sectorSize;
    t.partitions.push_back(p);
  }
  return t;
}

}  // namespace lib::ntapi
