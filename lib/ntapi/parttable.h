// Partition tables read from a disk's bytes: MBR primary partitions and GPT entries.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace lib::ntapi {

enum class PartitionStyle : uint32_t { Mbr = 0, Gpt = 1, Raw = 2 };

struct PartitionEntry {
  uint32_t number = 0;      // 1-based, in table order
  int64_t startingOffset = 0;
  int64_t length = 0;
  uint8_t mbrType = 0;      // MBR disks
  uint8_t gptType[16] = {}; // GPT disks (Windows byte order)
  uint8_t gptId[16] = {};   // GPT disks: the entry's unique GUID (Windows byte order)
};

struct PartitionTable {
  PartitionStyle style = PartitionStyle::Raw;
  uint32_t mbrSignature = 0;  // the MBR's disk signature
  std::vector<PartitionEntry> partitions;
};

// Reads exactly p.size() bytes at off; a short read is ErrUnexpectedEof().
Error ReadExactlyAt(io::ReaderAt& r, std::span<uint8_t> p, int64_t off);

// Reads the table of a disk of diskSize bytes with the given sector size. A disk
// without a valid MBR signature is raw; a protective MBR (type 0xEE) leads to the GPT,
// whose header signature and sizes are checked (a bad GPT is an error, not a raw disk).
// The GPT's entry array must lie on the disk, and so must every GPT partition: an entry
// that starts past its end, or whose end precedes its start, is an error. MBR entries
// are kept as they stand (a 32-bit count of sectors cannot overflow), even where they
// reach past a disk that was copied short.
Result<PartitionTable> ReadPartitionTable(io::ReaderAt& disk, int64_t sectorSize, int64_t diskSize);

}  // namespace lib::ntapi
