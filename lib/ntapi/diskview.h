// The disk view of the native object namespace on Linux: the computer's disks as
// "\Device\HarddiskN" folders whose "PartitionM" entries are the partition-table
// entries ("Partition0" the whole disk), partitions that hold a file system as links
// to "\Device\HarddiskVolumeK", and their "\GLOBAL??\Volume{GUID}" links.
//
// The disks are the entries "Harddisk<N>" (disk images or block devices) of the device
// folder when QUARN_DEVICE_DIR names one; else the disks of /sys/block, numbered in the
// order of their names, whose partitions are the kernel's partition devices. Linux has
// no drive letters: "\GLOBAL??\X:" exists only where the device folder holds a link
// "X:" to a name of the view. Volume facts (label, serial, file system, free space)
// come from the file system's own first sectors where it is known.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/fs/fs.h"
#include "lib/ntapi/parttable.h"
#include "lib/ntapi/superblock.h"

namespace lib::ntapi::diskview {

// The folder that the device namespace maps to: QUARN_DEVICE_DIR, else /dev.
std::string DeviceFolder();

struct ViewPartition {
  uint32_t number = 0;   // the entry's number in the table, from 1
  int64_t start = 0;     // bytes on the disk
  int64_t length = 0;
  std::string device;    // the kernel's partition device; empty: read as a window of the disk
  int volume = 0;        // K of "\Device\HarddiskVolumeK"; 0 when no file system is known there
  std::string guid;      // the volume's GUID, lower case, without braces (volumes only)
  std::optional<FilesystemFacts> fs;
};

struct ViewDisk {
  int number = 0;
  std::string path;      // image file or block device
  std::string sysName;   // the /sys/block name on a machine ("sda"), else empty
  int64_t size = 0;
  int64_t sectorSize = 512;
  std::vector<ViewPartition> partitions;
  int openError = 0;     // errno of opening the disk (its partitions are then unknown)
};

// The disks as they are now, in disk number order. Disks whose table cannot be read are
// listed without partitions.
std::vector<ViewDisk> Disks();

// What an object name of the view is.
struct Object {
  enum class Kind { Folder, Link, Device };
  Kind kind = Kind::Device;
  int error = 0;                   // errno: the object exists but cannot be read (a disk without access)
  std::vector<std::string> names;  // Folder: its entries
  std::string target;              // Link: the object name it points at
  // Device: the file to open, and the window of it that the device is.
  std::string path;
  int64_t offset = 0;
  int64_t length = 0;
  bool window = false;             // a stretch of the disk at path, not a device of its own
  uint32_t partitionNumber = 0;    // 0: a whole disk
  int64_t sectorSize = 512;
};
std::optional<Object> Resolve(std::string_view objectName);

// The names the view adds to the listing of "\Device" or "\GLOBAL??".
std::vector<std::string> NamesIn(std::string_view folder);

// A volume named by a root as the volume functions get it: "X:\" (through the device
// folder's drive-letter link), "\\?\Volume{GUID}\" or "\\.\Volume{GUID}\".
struct VolumeRef {
  ViewDisk disk;
  ViewPartition partition;
};
std::optional<VolumeRef> FindVolume(std::string_view root);

// Reads a stretch [offset, offset + length) of a descriptor, counting from its start,
// without moving the descriptor's position.
class StretchReader final : public io::ReaderAt {
 public:
  explicit StretchReader(int fd, int64_t offset = 0, int64_t length = INT64_MAX)
      : fd_(fd), offset_(offset), length_(length) {}
  Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override;

 private:
  int fd_;
  int64_t offset_, length_;
};

// A window of an open disk: reads, seeks and positions stay inside [offset,
// offset + length) and count from its start.
class WindowFile final : public fs::File {
 public:
  WindowFile(int fd, std::string name, const Object& o)
      : fs::File(fd, std::move(name)), offset_(o.offset), length_(o.length), number_(o.partitionNumber),
        sectorSize_(o.sectorSize) {}
  Result<size_t> Read(std::span<uint8_t> p) override;
  Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override;
  Result<size_t> Write(std::span<const uint8_t> p) override;
  Result<int64_t> Seek(int64_t offset, io::Whence whence) override;

  int64_t Offset() const { return offset_; }
  int64_t Length() const { return length_; }
  uint32_t PartitionNumber() const { return number_; }
  int64_t SectorSize() const { return sectorSize_; }

 private:
  int64_t offset_, length_;
  uint32_t number_;
  int64_t sectorSize_;
  int64_t pos_ = 0;
};

}  // namespace lib::ntapi::diskview
