/*
 * Builds the disk list from two sources: the NT object directory names the disks, partitions,
 * drive letters and volumes, and WMI supplies model, serial number and size. Browse first maps
 * device names to letters and volume GUIDs, then collects each disk's partitions, lets FillGaps
 * order them and add the unpartitioned ranges, and makes the ID. Only after that does it shrink
 * partitions that their device cannot fill. PrintBrowse warns about those and writes the list as
 * JSON.
 */
#include "quarnc/tasks/windiskbrowse/windiskbrowse.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "libquarn/crypto/primitives.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::windiskbrowse {

namespace errors = lib::errors;
namespace ntapi = lib::ntapi;

namespace {

// The namespace of the disk IDs, as its 16 bytes.
constexpr uint8_t kIDNamespace[16] = {0xab, 0x86, 0x8e, 0x48, 0x03, 0xa1, 0x49, 0x23,
                                      0xa3, 0xc3, 0x0e, 0xe7, 0x03, 0xea, 0x88, 0xd7};

// 16 lower-case hexadecimal digits, zero-padded; a negative value keeps its sign
// inside the 16 characters.
std::string Hex16(int64_t v) {
  if (v >= 0) return lib::fmt::Sprintf("%016x", static_cast<uint64_t>(v));
  // Subtracting as unsigned also works for the smallest int64_t, whose negation would overflow.
  // For example, -1 gives "-000000000000001".
  uint64_t magnitude = static_cast<uint64_t>(0) - static_cast<uint64_t>(v);
  return "-" + lib::fmt::Sprintf("%015x", magnitude);
}

// A missing key, text that does not start with a number, or a value out of range all give 0.
int64_t ToInt(const machineid::WmiRow& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end()) return 0;
  try {
    return std::stoll(it->second);
  } catch (...) {
    return 0;
  }
}

std::string ToText(const machineid::WmiRow& row, const char* key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

std::string TrimBlanks(std::string s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

Result<std::vector<std::string>> List(std::string_view dir, ntapi::NtApi& nt) { return ntapi::DirContents(dir, nt); }

}  // namespace

// The control bytes separate the fields, so text moving from one field to the next changes the
// result. Any change of order, separator or number format here gives existing disks new IDs. The
// gaps count as partitions too, whereas volume names and used sizes are left out.
std::string IDName(const WinDisk& d) {
  std::string n;
  n += d.DeviceName;
  // Appended as a character, because a string literal holding only a zero byte would add nothing.
  n += '\x00';
  n += d.Caption;
  n += '\x01';
  n += d.Model;
  n += '\x02';
  n += d.SerialNumber;
  n += '\x03';
  n += Hex16(d.Size);
  n += '\x04';
  for (const auto& p : d.Partitions) {
    n += '\x05';
    n += p.DeviceName;
    n += '\x06';
    n += p.Filesystem;
    n += '\x07';
    n += p.VolumeGuid;
    n += '\x08';
    n += p.VolumeSerial;
    n += '\x09';
    n += p.DriveLetter;
    n += '\x10';
    // The two numbers need no separator between them, since each is padded to a fixed width.
    n += Hex16(p.ReadOffset);
    n += Hex16(p.Size);
  }
  return n;
}

std::string generateID(const WinDisk& d) {
  std::string input(reinterpret_cast<const char*>(kIDNamespace), sizeof kIDNamespace);
  input += IDName(d);
  std::string h = libquarn::crypto::Sha1(input);
  auto* b = reinterpret_cast<uint8_t*>(h.data());
  // Puts version 5 in the high half of byte 6 and the variant in the top two bits of byte 8: 0xC7
  // becomes 0x57, and 0xFF becomes 0xBF. Only the first 16 of the hash's 20 bytes are used.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x50);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  std::string s;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += lib::fmt::Sprintf("%02x", b[i]);
  }
  return s;
}

// Walks the disk from offset 0, each time taking the unplaced partition with the lowest start at
// or after the current offset. On a disk of 100 with partitions at 10 (length 20) and 30 (length
// 50), the result is a gap 0 to 10, both partitions, and a gap of 20 at 80. A partition that
// starts inside an earlier one is never picked and ends in the "unused" error.
Result<std::vector<Partition>> FillGaps(const std::string& diskName, int64_t diskSize,
                                        const std::vector<std::pair<Partition, int64_t>>& collected) {
  auto gap = [&](int64_t at, int64_t size) {
    Partition g;
    // Partition0 is the whole disk on Windows, so a gap is read from there at its own offset.
    g.DeviceName = "\\Device\\" + diskName + "\\Partition0";
    g.Filesystem = "RAW";
    g.VolumeName = "Unpartitioned space";
    g.ReadOffset = at;
    g.Size = size;
    return g;
  };
  std::vector<Partition> out;
  std::set<std::string> used;
  std::vector<bool> picked(collected.size(), false);
  int64_t offset = 0;
  for (;;) {
    // Only partitions not yet placed are candidates: one of length 0 would otherwise be
    // found again at the same offset.
    std::optional<size_t> next;
    for (size_t i = 0; i < collected.size(); ++i) {
      if (picked[i] || collected[i].second < offset) continue;
      if (!next || collected[i].second < collected[*next].second) next = i;
    }
    if (!next) break;
    const auto& [part, start] = collected[*next];
    if (used.count(part.DeviceName)) return lib::Fail(errors::New("Partition reuse error (shouldn't happen)"));
    if (offset < start) {
      out.push_back(gap(offset, start - offset));
      offset = start;
    }
    out.push_back(part);
    used.insert(part.DeviceName);
    picked[*next] = true;
    offset += part.Size;
  }
  // Adds nothing when the last partition reaches or passes the disk's end, nor when the size is 0.
  if (offset < diskSize) out.push_back(gap(offset, diskSize - offset));
  bool allUsed = std::all_of(collected.begin(), collected.end(),
                             [&](const auto& c) { return used.count(c.first.DeviceName) > 0; });
  if (!allUsed) return lib::Fail(errors::New("Partition unused error (shouldn't happen)"));
  return out;
}

// Expects p.Size to be cut already, as Browse leaves it; the table's length is passed separately
// because the record no longer has it.
std::string ClippedText(const WinDisk& d, const Partition& p, int64_t tableSize) {
  return lib::fmt::Sprintf(
      "Partition '%s' of disk '%s' runs past the end of the disk: only %d of its %d bytes exist and are backed up",
      p.DeviceName, d.Caption.empty() ? d.DeviceName : d.Caption, p.Size, tableSize);
}

Result<std::vector<WinDisk>> Browse(const lib::context::Context&, Sources sources,
                                    std::vector<ClippedPartition>* clipped) {
  ntapi::NtApi& nt = sources.nt ? *sources.nt : ntapi::PlatformNtApi();
  ntapi::VolumeApi& vol = sources.volumes ? *sources.volumes : ntapi::PlatformVolumeApi();
  machineid::WmiClient& wmi = sources.wmi ? *sources.wmi : machineid::DefaultWmiClient();

  auto global = List("\\GLOBAL??", nt);
  if (!global) return lib::Fail(global.error());

  // Of two letters of one device the one that sorts last is kept.
  std::map<std::string, std::string> letters;
  static const std::regex kLetter("^[a-zA-Z]\\:$");
  for (const auto& name : *global) {
    if (!std::regex_match(name, kLetter)) continue;
    // Keyed by the link's target, the device name, so that a partition can be looked up by its
    // device below.
    if (auto t = ntapi::SymlinkTarget("\\GLOBAL??\\" + name, nt)) letters[*t] = name;
  }

  auto drives = wmi.Query(machineid::kDefaultNamespace, kDiskDriveQuery);
  if (!drives) return lib::Fail(errors::Wrapf(drives.error(), "Finding disk drives"));

  std::map<std::string, std::string> guids;
  static const std::regex kVolume("^Volume(\\{.+\\})$");
  for (const auto& name : *global) {
    if (!std::regex_match(name, kVolume)) continue;
    // Cuts off "Volume{" (7 characters) and the closing brace: "Volume{1234}" has 12 characters,
    // so 4 are taken from position 7, giving "1234".
    if (auto t = ntapi::SymlinkTarget("\\GLOBAL??\\" + name, nt)) guids[*t] = name.substr(7, name.size() - 8);
  }

  auto devices = List("\\Device", nt);
  if (!devices) return lib::Fail(errors::Wrapf(devices.error(), "Finding disk drives"));

  std::vector<WinDisk> result;
  static const std::regex kDisk("^Harddisk[0-9]+$");
  static const std::regex kPartition("^Partition[0-9]+$");
  for (const auto& diskName : *devices) {
    if (!std::regex_match(diskName, kDisk)) continue;
    WinDisk disk;
    // Skips the 8 characters of "Harddisk", so "Harddisk0" becomes PHYSICALDRIVE0, the form in
    // which WMI reports DeviceID.
    disk.DeviceName = "\\\\.\\PHYSICALDRIVE" + diskName.substr(8);
    for (const auto& row : *drives) {
      if (ToText(row, "DeviceID") != disk.DeviceName) continue;
      disk.Caption = ToText(row, "Caption");
      disk.Model = ToText(row, "Model");
      disk.SerialNumber = TrimBlanks(ToText(row, "SerialNumber"));
      disk.Size = ToInt(row, "Size");
      disk.Cylinders = ToInt(row, "TotalCylinders");
      disk.Heads = ToInt(row, "TotalHeads");
      disk.Sectors = ToInt(row, "TotalSectors");
      disk.SectorSize = ToInt(row, "BytesPerSector");
      break;
    }

    auto names = List("\\Device\\" + diskName, nt);
    if (!names) return lib::Fail(names.error());
    std::vector<std::pair<Partition, int64_t>> collected;
    std::map<std::string, int64_t> existing;  // device -> its length, where shorter than the table's
    for (const auto& partName : *names) {
      if (!std::regex_match(partName, kPartition) || partName == "Partition0") continue;
      std::string device = "\\Device\\" + diskName + "\\" + partName;
      // The letter and GUID maps hold link targets, so the partition's name has to be resolved the
      // same way. If that fails, the unresolved name is used.
      if (auto t = ntapi::SymlinkTarget(device, nt)) device = *t;

      auto h = ntapi::OpenSharedUnsafe(device, nt);
      if (!h) return lib::Fail(errors::Wrapf(h.error(), "Open"));
      auto info = ntapi::GetPartitionInfoEx(**h, nt);
      if (!info) info = ntapi::GetPartitionInfoLegacy(**h, nt);
      // The device holds what exists of the partition; a table entry can promise more.
      auto deviceEnd = (*h)->Seek(0, lib::io::Whence::End);
      (*h)->Close().Ignore();
      if (!info) return lib::Fail(errors::Wrapf(info.error(), "GetPartitionInfo"));

      Partition p;
      p.DeviceName = device;
      if (info->type == 239) p.Flags |= kFlagEfiSystem;
      if (info->type == 39) p.Flags |= kFlagRecovery;
      // A guess from the partition type, replaced below when the volume reports its real file
      // system.
      p.Filesystem = ntapi::GuessFilesystemFromPartitionType(ntapi::PartitionInfo{info->type});
      p.Size = info->length;

      std::string volumePath;
      if (auto g = guids.find(device); g != guids.end()) {
        p.VolumeGuid = g->second;
        volumePath = "\\\\.\\Volume{" + p.VolumeGuid + "}\\";
      }
      // A drive letter takes precedence over the GUID path for the queries below. Without a
      // letter, the volume's first mount point is shown in its place.
      if (auto l = letters.find(device); l != letters.end()) {
        p.DriveLetter = l->second;
        volumePath = l->second + "\\";
      } else if (!volumePath.empty()) {
        if (auto mounts = ntapi::GetVolumeMountPoints(volumePath, vol); mounts && !mounts->empty()) {
          p.DriveLetter = mounts->front();
        }
      }
      if (!volumePath.empty()) {
        if (auto v = ntapi::GetVolumeInformation(volumePath, vol)) {
          p.VolumeName = v->VolumeName;
          p.VolumeSerial = v->FormatVolumeSerial();
          p.Filesystem = v->Filesystem;
        }
        if (auto f = ntapi::GetFreeDiskSpace(volumePath, vol)) {
          p.BytesPerFilesystemCluster = f->BytesPerSector * f->SectorsPerCluster;
          // With 512-byte sectors, 8 per cluster and 100 free clusters, 409600 bytes are taken off
          // the size. The lower bound of 0 covers free space larger than the partition.
          p.UsedSize = std::max<int64_t>(0, p.Size - p.BytesPerFilesystemCluster * f->NumberOfFreeClusters);
        }
      }
      if (p.VolumeName.empty()) {
        if (p.Flags & kFlagEfiSystem) {
          p.VolumeName = "EFI ESP";
        } else if (p.Flags & kFlagRecovery) {
          p.VolumeName = "Recovery";
        }
      }
      // Only noted here: FillGaps and generateID must still see the table's length, otherwise the
      // gaps would shift and the ID would change.
      if (deviceEnd && *deviceEnd >= 0 && *deviceEnd < p.Size) existing[device] = *deviceEnd;
      collected.emplace_back(std::move(p), info->startingOffset);
    }
    auto ordered = FillGaps(diskName, disk.Size, collected);
    if (!ordered) return lib::Fail(ordered.error());
    disk.Partitions = std::move(*ordered);
    disk.ID = generateID(disk);
    for (size_t k = 0; k < disk.Partitions.size(); ++k) {
      Partition& p = disk.Partitions[k];
      // Gaps behind the start of the disk have a nonzero ReadOffset and are passed over; the loop
      // above sets none on real partitions.
      auto it = p.ReadOffset == 0 ? existing.find(p.DeviceName) : existing.end();
      if (it == existing.end()) continue;
      const int64_t tableSize = p.Size;
      p.Size = it->second;
      p.UsedSize = std::min(p.UsedSize, p.Size);
      // The disk is not in the list yet, so result.size() is the position it gets from the
      // push_back below.
      if (clipped) clipped->push_back({result.size(), k, tableSize});
    }
    result.push_back(std::move(disk));
  }
  return result;
}

Error PrintBrowse(const lib::context::Context& ctx, std::FILE* out) {
  std::vector<ClippedPartition> clipped;
  auto disks = Browse(ctx, {}, &clipped);
  if (!disks) return disks.error();
  for (const auto& c : clipped) {
    const WinDisk& d = (*disks)[c.disk];
    sz::Warning(ClippedText(d, d.Partitions[c.partition], c.tableSize));
  }
  // The text is complete before the first byte is written, so a failed conversion prints nothing.
  auto text = lib::json::Marshal(*disks);
  if (!text) return text.error();
  *text += '\n';
  // Output is buffered, so a write error may show only at the flush; both are checked.
  if (std::fwrite(text->data(), 1, text->size(), out) != text->size() || std::fflush(out) != 0) {
    return errors::New("write standard output: failed");
  }
  return nullptr;
}

}  // namespace quarnc::tasks::windiskbrowse
