// The disk list: the computer's physical disks with their partitions and the gaps
// between them in disk order, and a stable ID per disk. "windisk-browse" prints it as
// JSON for the disk-image editor; the disk-image item lists the disks again at backup
// time and hands the marked list to the engine.
#pragma once

#include <string>
#include <vector>

#include "engine1/archiver/ntDeviceParams/ntDeviceParams.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/ntapi/ntapi.h"
#include "machineid/wmi.h"

namespace quarnc::tasks::windiskbrowse {

using lib::Error;
using lib::Result;
// The engine reads the same records: one JSON form for the whole system.
using engine1::archiver::ntDeviceParams::Partition;
using engine1::archiver::ntDeviceParams::WinDisk;

inline constexpr int64_t kFlagSelected = 1;
inline constexpr int64_t kFlagRecovery = 2;
inline constexpr int64_t kFlagEfiSystem = 4;

inline constexpr const char* kDiskDriveQuery =
    "SELECT DeviceID,Model,Size,Caption,SerialNumber,TotalCylinders,TotalHeads,TotalSectors,TotalTracks,"
    "BytesPerSector,SectorsPerTrack,TracksPerCylinder FROM Win32_DiskDrive";

// The services the browse asks; the defaults are the platform's.
struct Sources {
  lib::ntapi::NtApi* nt = nullptr;
  lib::ntapi::VolumeApi* volumes = nullptr;
  machineid::WmiClient* wmi = nullptr;
};

// A partition whose table entry runs past the end of its disk: the list gives it the
// size that exists (its device's), the ID is still made from the table's length, so
// that items which chose the disk keep finding it.
struct ClippedPartition {
  size_t disk = 0, partition = 0;  // positions in the list and in the disk's records
  int64_t tableSize = 0;
};
// The one line that says so, naming the partition and what exists of it.
std::string ClippedText(const WinDisk& d, const Partition& p, int64_t tableSize);

// The disk list. The context is not consulted. Partitions that run past the end of
// their disk are added to clipped when it is given.
Result<std::vector<WinDisk>> Browse(const lib::context::Context& ctx, Sources sources = {},
                                    std::vector<ClippedPartition>* clipped = nullptr);

// The handler of "windisk-browse": prints the list's JSON and a line feed on standard
// output, nothing on failure.
template <typename CommandLineArguments>
Error BrowseTask(const lib::context::Context& ctx, const CommandLineArguments&);
Error PrintBrowse(const lib::context::Context& ctx, std::FILE* out);

// The byte string that the disk's ID is made of (see generateID).
std::string IDName(const WinDisk& d);
// The disk's ID: the version-5 UUID of IDName in the disk-list namespace.
std::string generateID(const WinDisk& d);

// Puts the collected partitions in disk order and fills the gaps up to the disk's size.
Result<std::vector<Partition>> FillGaps(const std::string& diskName, int64_t diskSize,
                                        const std::vector<std::pair<Partition, int64_t>>& collected);

template <typename CommandLineArguments>
Error BrowseTask(const lib::context::Context& ctx, const CommandLineArguments&) {
  return PrintBrowse(ctx, stdout);
}

}  // namespace quarnc::tasks::windiskbrowse
