/*
 * Checks the descriptor text and the decoding of the disk list against literal expected values.
 * The descriptor tests work on a disk filled in by hand, and the last test feeds LoadFrom both
 * well-formed and broken JSON, so no device is needed. A change to the descriptor's wording or
 * line order has to be repeated in the expected text here.
 */
#include "engine1/archiver/ntDeviceParams/ntDeviceParams.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine1::archiver::ntDeviceParams {
namespace {

TEST(Descriptor, ExtentNamesAndLines) {
  EXPECT_EQ(ExtentName(0), "disk-f0000.vmdk");
  EXPECT_EQ(ExtentName(1), "disk-f0001.vmdk");
  EXPECT_EQ(ExtentName(9), "disk-f0009.vmdk");
  // Four digits are a minimum width, so a larger index grows the name instead of being cut.
  EXPECT_EQ(ExtentName(10000), "disk-f10000.vmdk");
  EXPECT_EQ(ZeroExtentLine(1048576), "RW 2048 ZERO");
  EXPECT_EQ(ZeroExtentLine(1000), "RW 1 ZERO");
  EXPECT_EQ(ZeroExtentLine(511), "RW 0 ZERO");
  EXPECT_EQ(FlatExtentLine(1073741824, 1), "RW 2097152 FLAT \"disk-f0001.vmdk\" 0");
  EXPECT_EQ(FlatExtentLine(1000, 3), "RW 1 FLAT \"disk-f0003.vmdk\" 0");
}

TEST(Descriptor, WholeTextOfTheWorkedExample) {
  WinDisk d;
  d.ID = "6f1c2d3e-aaaa-5bbb-8ccc-0123456789ab";
  d.Cylinders = 261;
  d.Heads = 255;
  d.Sectors = 63;
  d.SectorSize = 512;
  // The sizes are 2048, 2097152 and 4096 sectors of 512 bytes. The flat extent carries index 1
  // because it is the second entry, although it is the first one with a file.
  const std::string text =
      DescriptorText(d, {ZeroExtentLine(1048576), FlatExtentLine(1073741824, 1), ZeroExtentLine(2097152)});
  // Written line by line from the format's table.
  const std::string want =
      "# Disk DescriptorFile\n"
      "version=1\n"
      "encoding=\"UTF-8\"\n"
      "CID=6f1c2d3e\n"
      "parentCID=ffffffff\n"
      "createType=\"custom\"\n"
      "\n"
      "# Extent description\n"
      "RW 2048 ZERO\n"
      "RW 2097152 FLAT \"disk-f0001.vmdk\" 0\n"
      "RW 4096 ZERO\n"
      "\n"
      "# The disk Data Base\n"
      "#DDB\n"
      "\n"
      "ddb.virtualHWVersion = \"4\"\n"
      "ddb.adapterType=\"ide\"\n"
      "ddb.geometry.cylinders=\"261\"\n"
      "ddb.geometry.heads=\"255\"\n"
      "ddb.geometry.sectors=\"63\"\n"
      "ddb.uuid.image=\"6f1c2d3e-aaaa-5bbb-8ccc-0123456789ab\"\n"
      "ddb.uuid.parent=\"00000000-0000-0000-0000-000000000000\"\n"
      "ddb.uuid.modification=\"00000000-0000-0000-0000-000000000000\"\n"
      "ddb.uuid.parentmodification=\"00000000-0000-0000-0000-000000000000\"\n"
      "ddb.geometry.biosCylinders=\"1024\"\n"
      "ddb.geometry.biosHeads=\"255\"\n"
      "ddb.geometry.biosSectors=\"63\"\n";
  EXPECT_EQ(text, want);
  // The fixed text has 24 lines, and each extent line adds one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24 + 3);

  // 4096-byte sectors scale the sector count; negative values keep their sign; a
  // short ID is used whole.
  d.SectorSize = 4096;
  d.Cylinders = -1;
  d.ID = "abc";
  const std::string other = DescriptorText(d, {});
  // 63 * (4096 / 512) = 504. The newlines around the pattern make it match a whole line only.
  EXPECT_NE(other.find("\nddb.geometry.sectors=\"504\"\n"), std::string::npos);
  EXPECT_NE(other.find("\nddb.geometry.cylinders=\"-1\"\n"), std::string::npos);
  EXPECT_NE(other.find("\nCID=abc\n"), std::string::npos);
  // Without extent lines the heading is followed straight by the blank line that closes the
  // section.
  EXPECT_NE(other.find("# Extent description\n\n# The disk Data Base\n"), std::string::npos);
  EXPECT_EQ(std::count(other.begin(), other.end(), '\n'), 24);
}

TEST(DiskList, DecodedFromTheBrowsersRecords) {
  auto disks = LoadFrom(R"([{"ID":"id-1","Caption":"Disk","Partitions":[
      {"DeviceName":"\\Device\\HarddiskVolume3","Filesystem":"NTFS","Size":1048576,"Flags":3,
       "BytesPerFilesystemCluster":4096,"ReadOffset":0,"UsedSize":5,"VolumeGuid":"g"},
      {"DeviceName":"\\Device\\Harddisk0\\Partition0","Size":512,"ReadOffset":1048576}],
      "Cylinders":1,"Heads":2,"Sectors":3,"SectorSize":512,"Model":"m"}])");
  ASSERT_TRUE(disks) << disks.error().Text();
  ASSERT_EQ(disks->size(), 1u);
  const WinDisk& d = (*disks)[0];
  EXPECT_TRUE(d.TakesPart());
  ASSERT_EQ(d.Partitions.size(), 2u);
  // The doubled backslashes are JSON escapes in the raw literal above and C++ escapes here; both
  // mean single ones.
  EXPECT_EQ(d.Partitions[0].DeviceName, "\\Device\\HarddiskVolume3");
  EXPECT_TRUE(d.Partitions[0].Chosen());
  // The first entry's Flags of 3 include the chosen bit; this one has no Flags member and keeps
  // the default 0.
  EXPECT_FALSE(d.Partitions[1].Chosen());
  EXPECT_EQ(d.Partitions[1].ReadOffset, 1048576);
  EXPECT_EQ(d.Sectors, 3);
  // Cut-off JSON and a string in place of a number fail the whole decode, while an empty array is
  // a valid list of no disks.
  EXPECT_FALSE(LoadFrom("{"));
  EXPECT_FALSE(LoadFrom(R"([{"Partitions":[{"Size":"big"}]}])"));
  EXPECT_TRUE(LoadFrom("[]")->empty());
}

}  // namespace
}  // namespace engine1::archiver::ntDeviceParams
