// What a volume's own first sectors say about it: the file system's name, label,
// serial number, UUID and free space, for the file systems known here (ext2/3/4, FAT12,
// FAT16 and FAT32). Read from the bytes, so it works for image files and unmounted
// partitions alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/errors/errors.h"
#include "lib/io/io.h"

namespace lib::ntapi {

struct FilesystemFacts {
  std::string name;    // as Windows names it: "ext2", "ext3", "ext4", "FAT", "FAT32"
  std::string label;   // trailing blanks and NULs removed
  uint32_t serial = 0;
  std::optional<std::array<uint8_t, 16>> uuid;  // RFC 4122 byte order, when the file system has one
  int64_t bytesPerSector = 512;
  int64_t sectorsPerCluster = 0;
  int64_t totalClusters = 0;
  int64_t freeClusters = 0;
};

// The facts of the file system on dev (of size bytes), or nothing when none that is
// known is there. Read errors other than a short device are errors, and so is a
// superblock or boot sector whose counts describe more than the device holds
// (ErrImplausibleSuperblock()).
Result<std::optional<FilesystemFacts>> ReadFilesystemFacts(io::ReaderAt& dev, int64_t size);

}  // namespace lib::ntapi
