/*
 * Decodes the JSON disk list of a disk-image backup and renders the text of a disk's VMDK
 * descriptor. The caller makes one zero or flat extent line per partition entry and passes them in
 * disk order to DescriptorText, which sets them between a fixed header and the disk's geometry. A
 * flat line names its file through ExtentName, so the data must be stored under the same index.
 */
#include "engine1/archiver/ntDeviceParams/ntDeviceParams.h"

#include "lib/fmt/sprintf.h"

namespace engine1::archiver::ntDeviceParams {

bool WinDisk::TakesPart() const {
  for (const auto& p : Partitions) {
    if (p.Chosen()) return true;
  }
  return false;
}

Result<MultiDeviceParams> LoadFrom(std::string_view data) {
  MultiDeviceParams disks;
  if (Error err = lib::json::Unmarshal(data, disks)) return lib::Fail(err);
  return disks;
}

std::string ExtentName(size_t k) { return lib::fmt::Sprintf("disk-f%04d.vmdk", k); }

// The division drops a remainder: 1000 bytes give 1 sector, 511 give 0.
std::string ZeroExtentLine(int64_t size) { return lib::fmt::Sprintf("RW %d ZERO", size / 512); }

std::string FlatExtentLine(int64_t size, size_t k) {
  return lib::fmt::Sprintf("RW %d FLAT \"%s\" %d", size / 512, ExtentName(k), 0);
}

std::string DescriptorText(const WinDisk& disk, const std::vector<std::string>& extentLines) {
  std::string t;
  auto line = [&t](std::string_view s) {
    t.append(s);
    t.push_back('\n');
  };
  line("# Disk DescriptorFile");
  line("version=1");
  line("encoding=\"UTF-8\"");
  // The disk browser's IDs are 36 characters; a shorter one is used whole.
  line("CID=" + disk.ID.substr(0, 8));
  line("parentCID=ffffffff");
  line("createType=\"custom\"");
  line("");
  line("# Extent description");
  for (const auto& e : extentLines) line(e);
  line("");
  line("# The disk Data Base");
  line("#DDB");
  line("");
  line("ddb.virtualHWVersion = \"4\"");
  line("ddb.adapterType=\"ide\"");
  line(lib::fmt::Sprintf("ddb.geometry.cylinders=\"%d\"", disk.Cylinders));
  line(lib::fmt::Sprintf("ddb.geometry.heads=\"%d\"", disk.Heads));
  // Restates the geometry in 512-byte sectors: 63 sectors of 4096 bytes become 63 * 8 = 504. A
  // SectorSize below 512 gives 0.
  line(lib::fmt::Sprintf("ddb.geometry.sectors=\"%d\"", disk.Sectors * (disk.SectorSize / 512)));
  line("ddb.uuid.image=\"" + disk.ID + "\"");
  line("ddb.uuid.parent=\"00000000-0000-0000-0000-000000000000\"");
  line("ddb.uuid.modification=\"00000000-0000-0000-0000-000000000000\"");
  line("ddb.uuid.parentmodification=\"00000000-0000-0000-0000-000000000000\"");
  line("ddb.geometry.biosCylinders=\"1024\"");
  line("ddb.geometry.biosHeads=\"255\"");
  line("ddb.geometry.biosSectors=\"63\"");
  return t;
}

}  // namespace engine1::archiver::ntDeviceParams
