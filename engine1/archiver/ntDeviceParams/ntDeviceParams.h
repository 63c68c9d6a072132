// The disk list of a disk-image backup (the disk browser's records, JSON keys = field
// names) and the virtual disk descriptor ("disk.vmdk") that lays a disk's entries end
// to end as flat and zero extents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/json.h"

namespace engine1::archiver::ntDeviceParams {

using lib::Error;
using lib::Result;

// Partition flags.
inline constexpr int64_t kFlagChosen = 1;
inline constexpr int64_t kFlagRecovery = 2;

struct Partition {
  std::string DeviceName;
  std::string Filesystem;
  std::string VolumeName;
  std::string VolumeGuid;
  std::string VolumeSerial;
  std::string DriveLetter;
  int64_t ReadOffset = 0;
  int64_t Size = 0;
  int64_t UsedSize = 0;
  int64_t Flags = 0;
  int64_t BytesPerFilesystemCluster = 0;

  bool Chosen() const { return (Flags & kFlagChosen) != 0; }

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("DeviceName", &Partition::DeviceName), Member("Filesystem", &Partition::Filesystem),
                   Member("VolumeName", &Partition::VolumeName), Member("VolumeGuid", &Partition::VolumeGuid),
                   Member("VolumeSerial", &Partition::VolumeSerial), Member("DriveLetter", &Partition::DriveLetter),
                   Member("ReadOffset", &Partition::ReadOffset), Member("Size", &Partition::Size),
                   Member("UsedSize", &Partition::UsedSize), Member("Flags", &Partition::Flags),
                   Member("BytesPerFilesystemCluster", &Partition::BytesPerFilesystemCluster));
  }
};

struct WinDisk {
  std::string ID;
  std::string DeviceName;
  std::string Caption;
  std::string Model;
  std::string SerialNumber;
  int64_t Size = 0;
  std::vector<Partition> Partitions;
  int64_t Flags = 0;
  int64_t Cylinders = 0;
  int64_t Heads = 0;
  int64_t Sectors = 0;
  int64_t SectorSize = 0;

  // At least one entry is chosen.
  bool TakesPart() const;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("ID", &WinDisk::ID), Member("DeviceName", &WinDisk::DeviceName),
                   Member("Caption", &WinDisk::Caption), Member("Model", &WinDisk::Model),
                   Member("SerialNumber", &WinDisk::SerialNumber), Member("Size", &WinDisk::Size),
                   Member("Partitions", &WinDisk::Partitions), Member("Flags", &WinDisk::Flags),
                   Member("Cylinders", &WinDisk::Cylinders), Member("Heads", &WinDisk::Heads),
                   Member("Sectors", &WinDisk::Sectors), Member("SectorSize", &WinDisk::SectorSize));
  }
};

using MultiDeviceParams = std::vector<WinDisk>;

// Decodes the disk list: one JSON array of disks.
Result<MultiDeviceParams> LoadFrom(std::string_view data);

// ---- The descriptor ----

// "disk-f%04d.vmdk"
std::string ExtentName(size_t k);
// "RW <sectors> ZERO" and "RW <sectors> FLAT "<name>" 0", sectors = size / 512.
std::string ZeroExtentLine(int64_t size);
std::string FlatExtentLine(int64_t size, size_t k);
// The whole descriptor text of the disk with these extent lines, one per entry.
std::string DescriptorText(const WinDisk& disk, const std::vector<std::string>& extentLines);

}  // namespace engine1::archiver::ntDeviceParams
