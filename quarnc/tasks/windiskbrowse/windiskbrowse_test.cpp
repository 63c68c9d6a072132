/*
 * Runs the disk browse, and the gap filling and ID code behind it, against image files instead of
 * real drives. DiskFolder owns a temporary device folder and a JSON file of drive records: a test
 * writes images named HarddiskN, calls WriteWmi with matching numbers and sizes, then Run, which
 * points two environment variables at them for one browse. The images decide the partitions, while
 * the records supply model, serial number and size. Expected offsets and sizes follow from the
 * byte layout that each test writes, and unpartitioned gaps appear in the partition list beside
 * the real partitions.
 */
#include "quarnc/tasks/windiskbrowse/windiskbrowse.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "lib/json/record.h"
#include "tests/support/disk_images.h"
#include "tests/support/local_account.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quarnc::tasks::windiskbrowse {
namespace {

namespace ts = tests::support;
constexpr int64_t kMiB = 1 << 20;
// Widened to 64 bits because sizes are built by multiplying it: 100 * kGiB is 107374182400, far
// beyond a 32-bit int.
constexpr int64_t kGiB = int64_t{1} << 30;

// One drive record for WriteWmi. The number ties it to the image HarddiskN; model and serial are
// pasted into JSON unescaped, so they must be given in already escaped form.
struct Drive {
  int number;
  int64_t size;
  std::string model = "Virtual Disk";
  std::string serial = "SER-1";
};

// A device folder of disk images and a WMI fixture describing its drives.
class DiskFolder {
 public:
  DiskFolder() : devDir_(tmp_.Path() + "/dev"), wmiFile_(tmp_.Path() + "/wmi.json") {
    ::mkdir(devDir_.c_str(), 0755);
    // An empty record list still makes a valid file, so a browse can query it before a test has
    // described any drive.
    WriteWmi({});
  }
  std::string Image(int n) const { return devDir_ + "/Harddisk" + std::to_string(n); }
  const std::string& Dir() const { return devDir_; }
  // Replaces the whole file, so each call must list every drive the next browse should know.
  void WriteWmi(const std::vector<Drive>& drives) {
    std::ostringstream rows;
    for (size_t i = 0; i < drives.size(); ++i) {
      const auto& d = drives[i];
      // The raw strings hold JSON escapes: the four backslashes before the dot decode to two,
      // giving \\.\PHYSICALDRIVE0 for number 0. The geometry is the same for every drive, whatever
      // its Size: 209712510 sectors of 512 bytes make 107372805120 bytes, not the 107374182400 of
      // a 100 GiB disk, so a size test shows which of the two was used.
      rows << (i ? "," : "") << R"({"DeviceID": "\\\\.\\PHYSICALDRIVE)" << d.number << R"(", "Model": ")" << d.model
           << R"(", "Caption": ")" << d.model << R"(", "SerialNumber": ")" << d.serial << R"(", "Size": )" << d.size
           << R"(, "TotalCylinders": 13054, "TotalHeads": 255, "TotalSectors": 209712510, "BytesPerSector": 512})";
    }
    // The temporary stream is closed at the end of this statement, so the records are on disk
    // before a browse reads them.
    std::ofstream(wmiFile_) << R"({"root\\cimv2": {")" << kDiskDriveQuery << R"(": [)" << rows.str() << "]}}";
  }
  // Removes an older link of that name first, since symlink refuses an existing path. A relative
  // target is resolved inside the device folder.
  void Link(const std::string& name, const std::string& target) {
    ::unlink((devDir_ + "/" + name).c_str());
    ASSERT_EQ(::symlink(target.c_str(), (devDir_ + "/" + name).c_str()), 0);
  }
  Result<std::vector<WinDisk>> Run() {
    ts::ScopedEnv dev("QUARN_DEVICE_DIR", &devDir_);
    ts::ScopedEnv wmi("QUARN_WMI_FILE", &wmiFile_);
    return Browse(lib::context::Context::Background());
  }
  // The browse as the account, in a child: "disks N" or "error: TEXT".
  std::string RunAs(const ts::LocalAccount& who) {
    ::chmod(tmp_.Path().c_str(), 0755);  // the folder of images is open to the account
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    // Only the child changes account; the parent keeps its rights for later chmod calls and for
    // cleaning up.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(out[0]);
      // Stays as the answer if the account change fails, so the caller's comparison shows that
      // cause.
      std::string said = "could not become " + who.name;
      if (who.Become()) {
        auto r = Run();
        said = r ? "disks " + std::to_string(r->size()) : "error: " + r.error().Text();
      }
      // The child then leaves through _exit, which skips destructors and exit handlers; otherwise
      // it would also remove the temporary folder that the parent still uses.
      [[maybe_unused]] ssize_t w = ::write(out[1], said.data(), said.size());
      ::_exit(0);
    }
    ::close(out[1]);
    std::string got;
    char buf[512];
    // Ends when read gives 0, which needs every write end closed: the parent has closed its own
    // copy above, and the child's goes when it exits.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    // The wait only reaps the child; the outcome is in the text, not in the exit status.
    int st = 0;
    ::waitpid(pid, &st, 0);
    return got;
  }

 private:
  // Declared before the two paths, because members are constructed in this order and both paths
  // are built from it.
  ts::TempDir tmp_;
  std::string devDir_, wmiFile_;
};

// The layout of the issue's example: an ESP at 1 MiB, an ext4 data partition, 10 GiB
// free at the end of a 100 GiB disk.
struct StandardDisk {
  static constexpr int64_t kDisk = 100 * kGiB;
  static constexpr int64_t kEspStart = kMiB, kEspLength = 260 * kMiB;
  static constexpr int64_t kDataStart = kEspStart + kEspLength;
  // Whatever remains between the ESP and the last 10 GiB: in MiB, 102400 - 10240 - 261 = 91899.
  static constexpr int64_t kDataLength = kDisk - 10 * kGiB - kDataStart;
  static void Make(const std::string& path) {
    // The partition table goes in first, then each file system is made inside the byte range its
    // entry covers.
    ts::WriteGptImage(path, kDisk,
                      {{kEspStart, kEspLength, ts::kGptEsp, ""}, {kDataStart, kDataLength, ts::kGptBasicData, ""}});
    ts::MakeFat(path, kEspStart, kEspLength, "", "0badf00d", true);
    ts::MakeExt4(path, kDataStart, kDataLength, "data", "3c9d1f2e-5a6b-4c7d-8e9f-a0b1c2d3e4f5");
  }
};

TEST(WindiskBrowse, GptDiskListsGapsPartitionsAndVolumeFacts) {
  DiskFolder f;
  StandardDisk::Make(f.Image(0));
  f.WriteWmi({{0, StandardDisk::kDisk}});
  auto disks = f.Run();
  ASSERT_TRUE(disks) << disks.error().Text();
  ASSERT_EQ(disks->size(), 1u);
  const WinDisk& d = disks->front();
  EXPECT_EQ(d.DeviceName, "\\\\.\\PHYSICALDRIVE0");
  EXPECT_EQ(d.Model, "Virtual Disk");
  EXPECT_EQ(d.Size, StandardDisk::kDisk);
  EXPECT_EQ(d.Flags, 0);
  // Two partitions and two gaps: the list covers the disk from its first byte to its last.
  ASSERT_EQ(d.Partitions.size(), 4u);

  const Partition& lead = d.Partitions[0];
  EXPECT_EQ(lead.DeviceName, "\\Device\\Harddisk0\\Partition0");
  EXPECT_EQ(lead.Filesystem, "RAW");
  EXPECT_EQ(lead.VolumeName, "Unpartitioned space");
  EXPECT_EQ(lead.ReadOffset, 0);
  EXPECT_EQ(lead.Size, kMiB);

  const Partition& esp = d.Partitions[1];
  EXPECT_EQ(esp.DeviceName, "\\Device\\HarddiskVolume1");
  EXPECT_EQ(esp.Filesystem, "FAT32");
  // The file system was made with an empty label, so this name does not come from the volume.
  EXPECT_EQ(esp.VolumeName, "EFI ESP");
  EXPECT_EQ(esp.Flags, kFlagEfiSystem);
  EXPECT_EQ(esp.VolumeSerial, "0BAD-F00D");
  EXPECT_EQ(esp.Size, StandardDisk::kEspLength);
  // Zero although the ESP starts at 1 MiB: a volume is read from its own device, while a gap is
  // read from the whole disk and so carries its position there.
  EXPECT_EQ(esp.ReadOffset, 0);
  EXPECT_EQ(esp.DriveLetter, "");
  EXPECT_GT(esp.BytesPerFilesystemCluster, 0);
  EXPECT_EQ(esp.BytesPerFilesystemCluster % 512, 0);
  EXPECT_GT(esp.UsedSize, 0);
  EXPECT_LT(esp.UsedSize, esp.Size / 10);

  const Partition& data = d.Partitions[2];
  EXPECT_EQ(data.DeviceName, "\\Device\\HarddiskVolume2");
  EXPECT_EQ(data.Filesystem, "ext4");
  EXPECT_EQ(data.VolumeName, "data");
  EXPECT_EQ(data.VolumeGuid, "3c9d1f2e-5a6b-4c7d-8e9f-a0b1c2d3e4f5");
  // The first eight hex digits of the file system's UUID, in upper case and split in the middle.
  EXPECT_EQ(data.VolumeSerial, "3C9D-1F2E");
  EXPECT_EQ(data.Flags, 0);
  EXPECT_EQ(data.Size, StandardDisk::kDataLength);
  EXPECT_EQ(data.BytesPerFilesystemCluster, 4096);
  EXPECT_GT(data.UsedSize, 0);
  EXPECT_LT(data.UsedSize, data.Size / 10);

  const Partition& tail = d.Partitions[3];
  EXPECT_EQ(tail.DeviceName, "\\Device\\Harddisk0\\Partition0");
  // Start plus length of the data partition is 90 GiB, which leaves the 10 GiB checked next.
  EXPECT_EQ(tail.ReadOffset, StandardDisk::kDataStart + StandardDisk::kDataLength);
  EXPECT_EQ(tail.Size, 10 * kGiB);
  EXPECT_EQ(d.ID, generateID(d));
}

// The ID's name, written out field by field from the layout of the disk list, and its
// hash taken by the openssl program.
TEST(WindiskBrowse, IDIsTheVersion5UUIDOfTheDiskName) {
  WinDisk d;
  d.DeviceName = "\\\\.\\PHYSICALDRIVE3";
  d.Caption = "Cap";
  d.Model = "Mod";
  d.SerialNumber = "S1";
  d.Size = 4096;
  Partition p;
  p.DeviceName = "\\Device\\HarddiskVolume7";
  p.Filesystem = "ext4";
  p.VolumeGuid = "g";
  p.VolumeSerial = "ABCD-0123";
  p.DriveLetter = "C:";
  p.ReadOffset = 0;
  p.Size = -5;  // the sign stays inside the 16 characters
  p.VolumeName = "not part of the ID";
  d.Partitions = {p};
  // Numbers take 16 characters in hex: 4096 is 0x1000 padded with zeros, and -5 is a minus sign
  // with 15 digits. The NUL is added as a char because a C string would end at it. Some literals
  // are split because a hex escape takes every hex digit that follows: "\x06" joined to "ext4"
  // would swallow the e.
  std::string name = std::string("\\\\.\\PHYSICALDRIVE3") + '\0' + "Cap\x01Mod\x02S1\x03" + "0000000000001000\x04" +
                     "\x05\\Device\\HarddiskVolume7\x06" "ext4\x07g\x08" "ABCD-0123\x09" "C:\x10" +
                     "0000000000000000" + "-000000000000005";
  ASSERT_EQ(IDName(d), name);

  ts::TempDir tmp;
  std::string in = tmp.Path() + "/name", out = tmp.Path() + "/digest";
  // A version 5 UUID hashes the 16 raw bytes of a namespace followed by the name, so these bytes
  // go into the file first.
  const unsigned char ns[16] = {0xab, 0x86, 0x8e, 0x48, 0x03, 0xa1, 0x49, 0x23,
                                0xa3, 0xc3, 0x0e, 0xe7, 0x03, 0xea, 0x88, 0xd7};
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(ns), 16);
    f << name;
  }
  ASSERT_EQ(std::system(("openssl dgst -sha1 -binary < '" + in + "' > '" + out + "'").c_str()), 0);
  std::ifstream f(out, std::ios::binary);
  std::string h((std::istreambuf_iterator<char>(f)), {});
  // SHA-1 gives 20 bytes, of which the UUID uses the first 16.
  ASSERT_EQ(h.size(), 20u);
  // The high half of byte 6 becomes the version, 5, and the top two bits of byte 8 become binary
  // 10, the variant: 0xFF would turn into 0x5F and 0xBF.
  h[6] = static_cast<char>((h[6] & 0x0F) | 0x50);
  h[8] = static_cast<char>((h[8] & 0x3F) | 0x80);
  char text[37];
  // Unsigned, because a negative char would be sign-extended and print as eight hex digits instead
  // of two.
  auto b = reinterpret_cast<const unsigned char*>(h.data());
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  EXPECT_EQ(generateID(d), text);
}

TEST(WindiskBrowse, DisksWithoutPartitionsOrWmiRecordsAndTheirOrder) {
  DiskFolder f;
  ts::WriteGptImage(f.Image(10), 64 * kMiB, {});
  {
    std::ofstream(f.Image(2));  // resized below: a blank disk
  }
  // Growing the empty file fills it with zeros, so it holds no partition table.
  ASSERT_EQ(::truncate(f.Image(2).c_str(), 32 * kMiB), 0);
  // Only disk 10 gets a record. The serial's backslash and t reach the file as a JSON escape and
  // decode to a tab, which stops the trimming at the end.
  f.WriteWmi({{10, 64 * kMiB, "Ten", "  padded serial \\t "}});
  auto disks = f.Run();
  ASSERT_TRUE(disks) << disks.error().Text();
  ASSERT_EQ(disks->size(), 2u);
  // Byte order of the object names: 10 before 2.
  EXPECT_EQ((*disks)[0].DeviceName, "\\\\.\\PHYSICALDRIVE10");
  EXPECT_EQ((*disks)[1].DeviceName, "\\\\.\\PHYSICALDRIVE2");
  // Blanks trimmed, other white space kept.
  EXPECT_EQ((*disks)[0].SerialNumber, "padded serial \t");
  // A partition table without entries leaves one gap as large as the whole disk.
  ASSERT_EQ((*disks)[0].Partitions.size(), 1u);
  EXPECT_EQ((*disks)[0].Partitions[0].DeviceName, "\\Device\\Harddisk10\\Partition0");
  EXPECT_EQ((*disks)[0].Partitions[0].Size, 64 * kMiB);
  // Unknown to WMI: size 0, no gap, empty texts.
  EXPECT_EQ((*disks)[1].Size, 0);
  EXPECT_EQ((*disks)[1].Model, "");
  EXPECT_TRUE((*disks)[1].Partitions.empty());

  auto json = lib::json::Marshal(*disks);
  ASSERT_TRUE(json);
  // A disk without partitions must give an empty array, not null.
  EXPECT_NE(json->find(R"("Partitions":[])"), std::string::npos) << *json;
  // Position 1 is just after the opening bracket, so ID has to be the first field of the first
  // disk.
  EXPECT_EQ(json->find(R"({"ID":")"), 1u) << *json;
}

TEST(WindiskBrowse, LabelKeepsTheIDWhileADriveLetterChangesIt) {
  DiskFolder f;
  StandardDisk::Make(f.Image(0));
  f.WriteWmi({{0, StandardDisk::kDisk}});
  auto first = f.Run();
  ASSERT_TRUE(first) << first.error().Text();
  auto again = f.Run();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->front().ID, first->front().ID);

  // The offset suffix makes e2label work on the file system inside the image. The sbin folders are
  // added because an ordinary account's PATH may lack them.
  ASSERT_EQ(std::system(("PATH=\"$PATH:/usr/sbin:/sbin\" e2label '" + f.Image(0) + "?offset=" +
                         std::to_string(StandardDisk::kDataStart) + "' relabelled >/dev/null 2>&1")
                            .c_str()),
            0);
  auto relabelled = f.Run();
  ASSERT_TRUE(relabelled);
  EXPECT_EQ(relabelled->front().Partitions[2].VolumeName, "relabelled");
  EXPECT_EQ(relabelled->front().ID, first->front().ID);

  // The link's name is the drive letter and its target the volume's name. The letter is part of
  // the hashed name, unlike the label, so the ID must change.
  f.Link("D:", "HarddiskVolume2");
  auto lettered = f.Run();
  ASSERT_TRUE(lettered);
  EXPECT_EQ(lettered->front().Partitions[2].DriveLetter, "D:");
  EXPECT_EQ(lettered->front().Partitions[2].VolumeName, "relabelled");
  EXPECT_NE(lettered->front().ID, first->front().ID);
}

TEST(WindiskBrowse, MbrDiskGuessesFromTheTypeWhereNoFileSystemIsKnown) {
  DiskFolder f;
  // The three partitions touch, at 1 to 17, 17 to 25 and 25 to 29 MiB, so gaps remain only before
  // the first and after the last: five entries.
  ts::WriteMbrImage(f.Image(0), 64 * kMiB, {{kMiB, 16 * kMiB, "", "", 0x06}, {17 * kMiB, 8 * kMiB, "", "", 0x83},
                                           {25 * kMiB, 4 * kMiB, "", "", 0x27}});
  ts::MakeFat(f.Image(0), kMiB, 16 * kMiB, "SMALLFAT", "00c0ffee");
  f.WriteWmi({{0, 64 * kMiB}});
  auto disks = f.Run();
  ASSERT_TRUE(disks) << disks.error().Text();
  const auto& parts = disks->front().Partitions;
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[1].DeviceName, "\\Device\\HarddiskVolume1");
  EXPECT_EQ(parts[1].Filesystem, "FAT");
  EXPECT_EQ(parts[1].VolumeName, "SMALLFAT");
  EXPECT_EQ(parts[1].VolumeSerial, "00C0-FFEE");
  // The last group matches the partition's start in hex: 1 MiB is 0x100000.
  EXPECT_EQ(parts[1].VolumeGuid, "12345678-0000-0000-0000-000000100000");
  // No file system: the partition itself, the guess from its type.
  EXPECT_EQ(parts[2].DeviceName, "\\Device\\Harddisk0\\Partition2");
  EXPECT_EQ(parts[2].Filesystem, "Linux");
  EXPECT_EQ(parts[2].VolumeGuid, "");
  EXPECT_EQ(parts[2].UsedSize, 0);
  EXPECT_EQ(parts[3].Filesystem, "NTFS");
  EXPECT_EQ(parts[3].VolumeName, "Recovery");
  EXPECT_EQ(parts[3].Flags, kFlagRecovery);
  EXPECT_EQ(parts[4].ReadOffset, 29 * kMiB);
  EXPECT_EQ(parts[4].Size, 35 * kMiB);
}

// Every one of the four primary slots holds a partition: the last slot is read like the
// others, its file system found, and the space after it is the only gap left.
TEST(WindiskBrowse, MbrDiskWithAllFourPrimarySlotsFilled) {
  DiskFolder f;
  ts::WriteMbrImage(f.Image(0), 64 * kMiB,
                    {{kMiB, 8 * kMiB, "", "", 0x83}, {9 * kMiB, 8 * kMiB, "", "", 0x83},
                     {17 * kMiB, 8 * kMiB, "", "", 0x27}, {25 * kMiB, 16 * kMiB, "", "", 0x06}});
  ts::MakeFat(f.Image(0), 25 * kMiB, 16 * kMiB, "FOURTH", "0badf00d");
  f.WriteWmi({{0, 64 * kMiB}});
  auto disks = f.Run();
  ASSERT_TRUE(disks) << disks.error().Text();
  const auto& parts = disks->front().Partitions;
  ASSERT_EQ(parts.size(), 6u);
  for (size_t i = 1; i <= 4; ++i) EXPECT_FALSE(parts[i].DeviceName.empty()) << i;
  // Index 0 is the leading gap, so slot n stands at index n; this is the third slot, of type 0x27.
  EXPECT_EQ(parts[3].Flags, kFlagRecovery);
  EXPECT_EQ(parts[4].Size, 16 * kMiB);
  EXPECT_EQ(parts[4].Filesystem, "FAT");
  EXPECT_EQ(parts[4].VolumeName, "FOURTH");
  EXPECT_EQ(parts[4].VolumeSerial, "0BAD-F00D");
  // The fourth partition ends at 25 + 16 = 41 MiB, leaving 64 - 41 = 23 MiB.
  EXPECT_EQ(parts[5].ReadOffset, 41 * kMiB);
  EXPECT_EQ(parts[5].Size, 23 * kMiB);
}

TEST(WindiskBrowse, ZeroLengthPartitionBrowsesAndAnOverlapFails) {
  DiskFolder f;
  // Both entries start at 1 MiB, but the first covers no bytes, so they do not overlap.
  ts::WriteGptImage(f.Image(0), 64 * kMiB, {{kMiB, 0, ts::kGptLinux, ""}, {kMiB, 8 * kMiB, ts::kGptLinux, ""}});
  f.WriteWmi({{0, 64 * kMiB}});
  auto disks = f.Run();
  ASSERT_TRUE(disks) << disks.error().Text();
  const auto& parts = disks->front().Partitions;
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[1].DeviceName, "\\Device\\Harddisk0\\Partition1");
  EXPECT_EQ(parts[1].Size, 0);
  EXPECT_EQ(parts[2].DeviceName, "\\Device\\Harddisk0\\Partition2");
  EXPECT_EQ(parts[3].ReadOffset, 9 * kMiB);

  // The first partition runs to 9 MiB and the second starts at 4 MiB. The disk size is unchanged,
  // so the drive record still fits.
  ts::WriteGptImage(f.Image(0), 64 * kMiB, {{kMiB, 8 * kMiB, ts::kGptLinux, ""}, {4 * kMiB, 8 * kMiB, ts::kGptLinux, ""}});
  auto overlap = f.Run();
  ASSERT_FALSE(overlap);
  EXPECT_EQ(overlap.error().Text(), "Partition unused error (shouldn't happen)");
}

TEST(WindiskBrowse, FillGapsRefusesOneDeviceTwice) {
  Partition a;
  a.DeviceName = "\\Device\\HarddiskVolume1";
  a.Size = 10;
  // The ranges 0 to 10 and 10 to 20 do not overlap, so the repeated device name is all there is to
  // refuse.
  auto r = FillGaps("Harddisk0", 100, {{a, 0}, {a, 10}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Partition reuse error (shouldn't happen)");
}

// Without the rights to read a disk its partitions are unknown: the browse fails
// rather than show the disk as empty.
// Root reads every disk: under root the browse runs as an ordinary account, which first
// lists the readable disk (so that its folder is open to it) and then fails on it.
TEST(WindiskBrowse, UnreadableDiskFailsTheBrowse) {
  DiskFolder f;
  StandardDisk::Make(f.Image(0));
  f.WriteWmi({{0, StandardDisk::kDisk}});
  if (::geteuid() != 0) {
    // Mode 0 shuts out the file's owner too, unless that is root.
    ASSERT_EQ(::chmod(f.Image(0).c_str(), 0), 0);
    auto r = f.Run();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Text(), "NtOpenDirectoryObject: Access Denied");
    return;
  }
  std::string why;
  auto plain = ts::TestAccount(why);
  ASSERT_TRUE(plain) << why;
  ASSERT_EQ(::chmod(f.Image(0).c_str(), 0644), 0);
  ASSERT_EQ(f.RunAs(*plain), "disks 1");
  ASSERT_EQ(::chmod(f.Image(0).c_str(), 0), 0);
  EXPECT_EQ(f.RunAs(*plain), "error: NtOpenDirectoryObject: Access Denied");
}

TEST(WindiskBrowse, FailuresOfTheListsEndTheBrowse) {
  DiskFolder f;
  StandardDisk::Make(f.Image(0));
  std::string missing = f.Dir() + "/nothing.json";
  // Set here rather than through Run, which would point the variables back at the folder's own
  // files.
  ts::ScopedEnv dev("QUARN_DEVICE_DIR", &f.Dir());
  ts::ScopedEnv wmi("QUARN_WMI_FILE", &missing);
  auto r = Browse(lib::context::Context::Background());
  ASSERT_FALSE(r);
  // Compares only the beginning, since the text after the prefix depends on the cause.
  EXPECT_EQ(r.error().Text().rfind("Finding disk drives: ", 0), 0u) << r.error().Text();

  std::string gone = f.Dir() + "/absent";
  ts::ScopedEnv noDev("QUARN_DEVICE_DIR", &gone);
  auto none = Browse(lib::context::Context::Background());
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace quarnc::tasks::windiskbrowse
