// "torvik engine backup --save-nt-devices": partitions read from their devices into
// extent files with a virtual disk descriptor, as a disk-image job runs it. The
// devices are image files in a device folder of the test's own (QUARN_DEVICE_DIR);
// the file system is a real ext4 made by mke2fs, checked again by e2fsck and debugfs.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::RunEngine;
using tests::support::TorvikRun;

const char* const kDiskID = "5a2d9c1e-0b7f-5d3a-9e8c-1f2a3b4c5d6e";
// 64 MiB is 67108864 bytes: 131072 sectors of 512 bytes, the count in the golden extent line, and
// 16384 blocks of 4096.
constexpr int64_t kImageSize = 64 << 20;

const auto& Read = tests::support::ReadWhole;
using tests::support::SnapshotID;

// Replaces what the file held. The stream is flushed and closed when the function returns, so a
// program started next sees the whole content.
void Write(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// The standard fixes the output of mt19937, so one seed gives the same bytes on every run and a
// failure can be repeated. Each byte is the low eight bits of one 32-bit draw.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

// Standard output and exit code of a shell command.
std::pair<int, std::string> Shell(const std::string& cmd) {
  // Only standard output comes back through the pipe. A caller that wants error text in its
  // failure message adds 2>&1, and one that parses the output sends errors to /dev/null.
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {-1, ""};
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = ::pclose(p);
  // A command ended by a signal has no exit code and yields -1, as a failed popen does, so neither
  // can pass a check for 0.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Inside single quotes the shell leaves spaces and dollar signs alone. The string itself must hold
// no single quote, which would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Fixture with a vault and a device folder of its own for each test. A test puts image files in
// the device folder, hands Backup a JSON disk list that names them, and compares what Restore
// brings back with the bytes it wrote.
struct DiskImage : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(vault.init.code, 0) << vault.init.err;
    // Device names map to paths below this folder: \Device\Harddisk0\Partition0 is the file
    // Harddisk0/Partition0, and \Device\HarddiskVolume3 lies directly in it.
    fs::create_directories(devices + "/Harddisk0");
    env = vault.env;
    env["QUARN_DEVICE_DIR"] = devices;
  }

  // An ext4 file system with a few files, in an image whose every byte was 0xAA
  // before: what the file system leaves free keeps that pattern.
  void MakeVolume() {
    fs::create_directories(base + "/src/sub");
    // Kept in source so that the file can later be read out of the restored file system and
    // compared. At 3 MiB it fills 768 blocks.
    source = RandomBytes(3 << 20, 7);
    Write(base + "/src/b.bin", source);
    Write(base + "/src/sub/c.txt", "hello\n");
    volume = devices + "/HarddiskVolume3";
    Write(volume, std::string(kImageSize, '\xAA'));
    // nodiscard matters: a discard could clear the blocks of the image file and with them the 0xAA
    // pattern. The -d option fills the file system from a folder without mounting it, and -b 4096
    // fixes the block size that the tests step by.
    auto [code, out] = Shell("mke2fs -q -F -t ext4 -b 4096 -E nodiscard -d " + Quote(base + "/src") + " " +
                             Quote(volume) + " 2>&1");
    ASSERT_EQ(code, 0) << out;
    // Read back only after mke2fs has run, so image is the exact volume that the backup will see.
    image = Read(volume);
    ASSERT_EQ(static_cast<int64_t>(image.size()), kImageSize);
  }

  // The volume after an unchosen 1 MiB stretch of the whole disk.
  std::string DiskList(const std::string& driveLetter = "") const {
    // The unchosen stretch has Flags 0 and the volume Flags 1. The list calls the file system NTFS
    // although the image is ext4, and the tests expect its free blocks to be found all the same.
    // Backslashes are doubled for JSON, since the raw strings pass them through unchanged.
    return std::string(R"([{"ID":")") + kDiskID + R"(","DeviceName":"\\\\.\\PHYSICALDRIVE0","Caption":"Test disk",)" +
           R"("Partitions":[{"DeviceName":"\\Device\\Harddisk0\\Partition0","Filesystem":"RAW",)" +
           R"("VolumeName":"Unpartitioned space","ReadOffset":0,"Size":1048576,"Flags":0},)" +
           R"({"DeviceName":"\\Device\\HarddiskVolume3","Filesystem":"NTFS","VolumeName":"Data","DriveLetter":")" +
           driveLetter + R"(","ReadOffset":0,"Size":)" + std::to_string(kImageSize) +
           R"(,"Flags":1,"BytesPerFilesystemCluster":4096}],)" +
           R"("Cylinders":8,"Heads":255,"Sectors":63,"SectorSize":512}])";
  }

  TorvikRun Backup(const std::string& list, bool forensic = false) {
    std::vector<std::string> args = {"backup", "--save-nt-devices", "-c", "item-disk"};
    // Goes in after the first two arguments, so that -c and its value stay side by side.
    if (forensic) args.insert(args.begin() + 2, "--forensic-mode");
    return RunEngine(args, env, list);
  }
  std::string Restore(const std::string& id) {
    // The start of the snapshot ID names the target, so two restores within one test land in
    // separate folders.
    std::string dst = base + "/restore-" + id.substr(0, 12);
    TorvikRun r = vault.Restore(id, dst);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    return dst;
  }
  size_t Snapshots() const { return vault.Snapshots(); }

  // Members are built in this order, and each path needs the one above it: base comes from tmp,
  // devices and vault from base. Being first, tmp is also destroyed last, after the vault that
  // lives inside it.
  tests::support::TempDir tmp{"torvik-disk"};
  const std::string base = tmp.Path();
  const std::string devices = base + "/dev";
  tests::support::LocalVault vault{base};
  std::string volume, image, source;
  std::map<std::string, std::string> env;
};

// The free blocks that dumpe2fs lists for the file system in path.
std::vector<bool> FreeBlocks(const std::string& path, size_t blocks) {
  // One flag per block, false unless dumpe2fs lists the block as free. If the command fails, the
  // expectation below is recorded and no block counts as free.
  std::vector<bool> free(blocks, false);
  auto [code, out] = Shell("dumpe2fs " + Quote(path) + " 2>/dev/null");
  EXPECT_EQ(code, 0);
  std::istringstream in(out);
  static const std::regex range("([0-9]+)(-([0-9]+))?");
  for (std::string line; std::getline(in, line);) {
    // The two leading spaces pick the line of each block group. The total in the superblock part
    // starts at the left margin, and its number must not be taken for a block.
    auto at = line.find("  Free blocks: ");
    if (at == std::string::npos) continue;
    // 15 is the length of the searched label, so the list starts at its first number.
    std::string list = line.substr(at + 15);
    for (std::sregex_iterator it(list.begin(), list.end(), range), end; it != end; ++it) {
      size_t a = std::stoul((*it)[1]);
      // "5-9" gives a = 5 and b = 9. A lone "12" leaves the third group unmatched, so the range is
      // just block 12. An empty list has no match and marks nothing.
      size_t b = (*it)[3].matched ? std::stoul((*it)[3]) : a;
      for (size_t i = a; i <= b && i < blocks; ++i) free[i] = true;
    }
  }
  return free;
}

// The sizes are in sectors of 512 bytes: the unchosen 1048576 bytes become 2048 ZERO, and the
// volume becomes 131072 FLAT. The volume's extent is f0001 because files are numbered by place in
// the list, counting entries that are not stored.
const std::string kGoldenDescriptor =
    "# Disk DescriptorFile\n"
    "version=1\n"
    "encoding=\"UTF-8\"\n"
    "CID=5a2d9c1e\n"
    "parentCID=ffffffff\n"
    "createType=\"custom\"\n"
    "\n"
    "# Extent description\n"
    "RW 2048 ZERO\n"
    "RW 131072 FLAT \"disk-f0001.vmdk\" 0\n"
    "\n"
    "# The disk Data Base\n"
    "#DDB\n"
    "\n"
    "ddb.virtualHWVersion = \"4\"\n"
    "ddb.adapterType=\"ide\"\n"
    "ddb.geometry.cylinders=\"8\"\n"
    "ddb.geometry.heads=\"255\"\n"
    "ddb.geometry.sectors=\"63\"\n"
    "ddb.uuid.image=\"5a2d9c1e-0b7f-5d3a-9e8c-1f2a3b4c5d6e\"\n"
    "ddb.uuid.parent=\"00000000-0000-0000-0000-000000000000\"\n"
    "ddb.uuid.modification=\"00000000-0000-0000-0000-000000000000\"\n"
    "ddb.uuid.parentmodification=\"00000000-0000-0000-0000-000000000000\"\n"
    "ddb.geometry.biosCylinders=\"1024\"\n"
    "ddb.geometry.biosHeads=\"255\"\n"
    "ddb.geometry.biosSectors=\"63\"\n";

// Backs up and restores the volume, then checks it three ways: block by block against the image,
// as a file system with e2fsck, and by reading one file out of it.
TEST_F(DiskImage, FreeBlocksOfAnExt4VolumeAreStoredAsZeros) {
  MakeVolume();
  TorvikRun r = Backup(DiskList());
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  // The total counts the one extent; disk.vmdk, stored beside it, is not included.
  EXPECT_NE(r.out.find("CONTROL TOTALDIRS 0\nCONTROL TOTALFILES 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Backed up 1 partition(s) from 1 disk(s)\n"), std::string::npos) << r.out;
  const std::string id = SnapshotID(r.out);
  ASSERT_EQ(id.size(), 64u) << r.out;

  const std::string folder = Restore(id) + "/" + kDiskID;
  EXPECT_EQ(Read(folder + "/disk.vmdk"), kGoldenDescriptor);
  EXPECT_FALSE(fs::exists(folder + "/disk-f0000.vmdk"));
  const std::string extent = folder + "/disk-f0001.vmdk";
  const std::string stored = Read(extent);
  ASSERT_EQ(stored.size(), image.size());
  // The free list comes from the source volume, not from the restored extent, so an error in the
  // extent cannot hide itself.
  const auto free = FreeBlocks(volume, image.size() / 4096);
  size_t freeCount = 0, patterned = 0;
  for (size_t b = 0; b < free.size(); ++b) {
    std::string_view got(stored.data() + b * 4096, 4096), was(image.data() + b * 4096, 4096);
    if (free[b]) {
      ++freeCount;
      // An assertion rather than an expectation: the first wrong block ends the test instead of
      // thousands of them printing 4096 bytes each.
      ASSERT_EQ(got, std::string(4096, '\0')) << "free block " << b;
      // Adds one when the source block still holds a 0xAA byte. On an image whose free space was
      // already zero, the comparison above would prove nothing.
      patterned += was.find('\xAA') != std::string_view::npos;
    } else {
      ASSERT_EQ(got, was) << "used block " << b;
    }
  }
  EXPECT_GT(freeCount, 1000u);
  EXPECT_GT(patterned, 1000u);  // the zeros are not what the image held there
  // -f checks even a file system marked clean, and -n opens it read-only, so the extent reaches
  // debugfs unchanged.
  auto [fsck, fsckOut] = Shell("e2fsck -fn " + Quote(extent) + " 2>&1");
  EXPECT_EQ(fsck, 0) << fsckOut;
  auto [cat, content] = Shell("debugfs -R 'cat /b.bin' " + Quote(extent) + " 2>/dev/null");
  EXPECT_EQ(cat, 0);
  // Compared as a bool so that a failure prints the length and not 3 MiB of binary data.
  EXPECT_TRUE(content == source) << content.size();

  // Forensic mode keeps the free blocks as they are.
  r = Backup(DiskList(), true);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string forensic = Read(Restore(SnapshotID(r.out)) + "/" + kDiskID + "/disk-f0001.vmdk");
  EXPECT_TRUE(forensic == image);
}

// An entry larger than its device fails that entry: no extent shorter than its line,
// on every reader (the device read whole, forensic, and the free-block path of ext4).
TEST_F(DiskImage, AnEntryLargerThanItsDeviceFailsThatEntry) {
  MakeVolume();
  const std::string whole = RandomBytes(1 << 20, 5);
  // The device holds 1048576 bytes, while longRaw below claims 4194304.
  Write(devices + "/Harddisk0/Partition0", whole);
  const std::string disk = R"([{"ID":")" + std::string(kDiskID) + R"(","Caption":"Short disk","Partitions":[)";
  const std::string tail = R"(],"Cylinders":8,"Heads":255,"Sectors":63,"SectorSize":512}])";
  const std::string longRaw = R"({"DeviceName":"\\Device\\Harddisk0\\Partition0","Size":4194304,"Flags":1})";
  // Claims 128 MiB for a 64 MiB volume. Its cluster size and the missing forensic flag send it
  // through the free-block reader.
  const std::string longVolume = R"({"DeviceName":"\\Device\\HarddiskVolume3","Filesystem":"NTFS","Size":)" +
                                 std::to_string(2 * kImageSize) + R"(,"Flags":1,"BytesPerFilesystemCluster":4096})";
  const std::string shortLine = "Error backing up disk 'Short disk' partition 'disk-f0000.vmdk': the device ends after ";
  struct Case {
    const char* what;
    std::string entry;
    bool forensic;
    std::string line;
  } cases[] = {
      {"device read whole", longRaw, false, shortLine + "1048576 of the entry's 4194304 bytes\n"},
      {"forensic", longRaw, true, shortLine + "1048576 of the entry's 4194304 bytes\n"},
      {"free blocks as zeros", longVolume, false,
       shortLine + std::to_string(kImageSize) + " of the entry's " + std::to_string(2 * kImageSize) + " bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Snapshots();
    TorvikRun r = Backup(disk + c.entry + tail, c.forensic);
    // The short entry is the only one chosen, so nothing is left to store: exit code 1, no
    // snapshot ID and no new snapshot.
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    EXPECT_EQ(SnapshotID(r.out), "");
    EXPECT_EQ(Snapshots(), before);
  }

  // Beside a whole entry, the short one is left out: its descriptor line stays ZERO.
  TorvikRun r = Backup(disk + R"({"DeviceName":"\\Device\\Harddisk0\\Partition0","Size":512,"Flags":1},)" + longRaw +
                       tail);
  // One stored entry is enough for exit code 0; the failed one shows only as an error line and in
  // the descriptor.
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("partition 'disk-f0001.vmdk': the device ends after 1048576 of the entry's 4194304 bytes\n"),
            std::string::npos)
      << r.err;
  const std::string folder = Restore(SnapshotID(r.out)) + "/" + kDiskID;
  EXPECT_TRUE(Read(folder + "/disk-f0000.vmdk") == whole.substr(0, 512));
  EXPECT_FALSE(fs::exists(folder + "/disk-f0001.vmdk"));
  // 512 bytes are 1 sector and the claimed 4194304 bytes are 8192. The ZERO line keeps the size
  // from the list, not the 1048576 bytes that the device had.
  EXPECT_NE(Read(folder + "/disk.vmdk").find("\nRW 1 FLAT \"disk-f0000.vmdk\" 0\nRW 8192 ZERO\n"), std::string::npos)
      << Read(folder + "/disk.vmdk");
}

TEST_F(DiskImage, AVolumeInUseIsReadWholeInARollingWay) {
  MakeVolume();
  int held = ::open(volume.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // While this shared lock is held, another process cannot get an exclusive flock on the file. It
  // must stay open through both backups below.
  ASSERT_EQ(::flock(held, LOCK_SH), 0);
  TorvikRun r = Backup(DiskList());
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string line =
      "Couldn't get exclusive read access to disk 'Test disk' partition 'disk-f0001.vmdk': OpenForBackup: "
      "NtCreateFile: Filesystem sharing violation. Continuing with backup in a rolling way\n";
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("rolling way"), std::string::npos) << r.err;
  // The whole image comes back, with 0xAA in its free blocks: in a rolling read they are not
  // replaced by zeros.
  EXPECT_TRUE(Read(Restore(SnapshotID(r.out)) + "/" + kDiskID + "/disk-f0001.vmdk") == image);

  // With a drive letter the line is a warning.
  r = Backup(DiskList("E:"));
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("rolling way"), std::string::npos) << r.out;
  ::close(held);
}

// One disk of the table: its entries as JSON, its sector size and count.
std::string Disk(const std::string& id, const std::string& partitions, int64_t sectorSize = 512, int64_t sectors = 63) {
  return R"({"ID":")" + id + R"(","Caption":"Disk )" + id + R"(","Partitions":[)" + partitions +
         R"(],"Cylinders":1,"Heads":1,"Sectors":)" + std::to_string(sectors) +
         R"(,"SectorSize":)" + std::to_string(sectorSize) + "}";
}
// The device name goes into the JSON as it is, so callers pass each backslash already doubled.
// Extra fields in more must begin with a comma.
std::string Entry(const std::string& device, int64_t size, int64_t flags, const std::string& more = "") {
  return R"({"DeviceName":")" + device + R"(","Size":)" + std::to_string(size) + R"(,"Flags":)" +
         std::to_string(flags) + more + "}";
}

// Each case backs up one list into the same vault, so snapshots are counted relative to the number
// before the case.
TEST_F(DiskImage, TableOfDiskLists) {
  const std::string whole = RandomBytes(8192, 3);
  Write(devices + "/Harddisk0/Partition0", whole);
  // An ext superblock that fits its device but whose group descriptors lie at its end:
  // the bitmap cannot be read.
  std::string broken(8 << 20, '\x11');
  // Writes v with its lowest byte first, as ext stores numbers: 2048 becomes 00 08 00 00.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) broken[at + i] = static_cast<char>(v >> (8 * i));
  };
  put32(1024 + 0x04, 2048);              // blocks: the whole 8 MiB
  // The descriptors would start at block 2048, which is byte 8388608, exactly where the device
  // ends.
  put32(1024 + 0x14, 2047);              // first data block: the descriptors follow it
  put32(1024 + 0x18, 2);                 // 4096-byte blocks
  put32(1024 + 0x20, 32768);             // blocks per group
  // The ext magic number 0xEF53, low byte first. Without it the volume would not be recognised as
  // ext at all.
  broken[1024 + 0x38] = '\x53';
  broken[1024 + 0x39] = '\xEF';
  put32(1024 + 0x5C, 0);
  put32(1024 + 0x60, 0);                 // no incompatible features
  put32(1024 + 0x64, 0);
  // Block 1 is where descriptors usually lie with 4096-byte blocks. A reader that looked here
  // would get a bitmap block far beyond the 2048 that exist, so it fails as well.
  put32(4096, 0xFFFFFF00);               // where the descriptors would be, were they read here
  // These two bytes are the flags of the group descriptor; zero means that none of them marks the
  // bitmap as not yet written.
  broken[4096 + 0x12] = 0;
  broken[4096 + 0x13] = 0;
  Write(devices + "/HarddiskVolume7", broken);
  const std::string recovery = R"(,"Filesystem":"NTFS","VolumeName":"Recovery","BytesPerFilesystemCluster":4096)";
  // 1000 bytes are one sector of 512 and 488 bytes more. The case expects this line, an extent
  // with all 1000 bytes, and a descriptor that counts just the 1 whole sector.
  const std::string sector = "Partition <Disk d1/disk-f0000.vmdk> does not contain an integral number of sectors\n";
  const std::string bitmapWarning = "Failed to read free disk space extents from volume '\\Device\\HarddiskVolume7' ";

  // The strings in out and err must appear in that stream, and those in notErr must not. The
  // descriptor counts in 512-byte units whatever the disk's sector size: 63 sectors of 4096 bytes
  // are expected as 63 * 8 = 504.
  struct Case {
    const char* what;
    std::string list;
    int code;
    std::vector<std::string> out, err, notErr;
    std::map<std::string, std::string> files;  // restored path -> content, "" for absent
    std::string descriptorHas;
  } cases[] = {
      {"1000-byte entry",
       "[" + Disk("d1", Entry("\\\\Device\\\\Harddisk0\\\\Partition0", 1000, 1)) + "]",
       0,
       {"Backed up 1 partition(s) from 1 disk(s)\n"},
       {sector},
       {},
       {{"d1/disk-f0000.vmdk", whole.substr(0, 1000)}},
       "\nRW 1 FLAT \"disk-f0000.vmdk\" 0\n"},
      {"4096-byte sectors",
       "[" + Disk("d1", Entry("\\\\Device\\\\Harddisk0\\\\Partition0", 4096, 1, R"(,"ReadOffset":4096)"), 4096, 63) +
           "]",
       0,
       {"Backed up 1 partition(s) from 1 disk(s)\n"},
       {},
       {sector},
       {{"d1/disk-f0000.vmdk", whole.substr(4096)}},
       "\nddb.geometry.sectors=\"504\"\n"},
      {"same disk twice",
       "[" + Disk("d1", Entry("\\\\Device\\\\Harddisk0\\\\Partition0", 512, 1)) + "," +
           Disk("d1", Entry("\\\\Device\\\\Harddisk0\\\\Partition0", 512, 1)) + "]",
       1,
       {},
       {"Error saving tree"},
       {},
       {},
       ""},
      {"small recovery partition without bitmap",
       "[" + Disk("d2", Entry("\\\\Device\\\\HarddiskVolume7", 8 << 20, 3, recovery)) + "]",
       0,
       {"Backed up 1 partition(s) from 1 disk(s)\n"},
       {},
       {bitmapWarning},
       {{"d2/disk-f0000.vmdk", broken}},
       "\nRW 16384 FLAT \"disk-f0000.vmdk\" 0\n"},
      // Above 1 GiB the warning comes; the device holds far less than the entry, which
      // fails it.
      {"large recovery partition without bitmap",
       "[" + Disk("d2", Entry("\\\\Device\\\\HarddiskVolume7", int64_t{2} << 30, 3, recovery)) + "]",
       1,
       {},
       {bitmapWarning + "<Disk d2/disk-f0000.vmdk>: ",
        "Error backing up disk 'Disk d2' partition 'disk-f0000.vmdk': the device ends after 8388608 of the entry's "
        "2147483648 bytes\n"},
       {},
       {},
       ""},
      {"second entry missing",
       "[" + Disk("d3", Entry("\\\\Device\\\\Harddisk0\\\\Partition0", 512, 1) + "," +
                            Entry("\\\\Device\\\\HarddiskVolume99", 512, 1, R"(,"Filesystem":"NTFS")")) +
           "]",
       0,
       {"Backed up 1 partition(s) from 1 disk(s)\n"},
       {"Error backing up disk 'Disk d3' partition 'disk-f0001.vmdk': "},
       {},
       {{"d3/disk-f0000.vmdk", whole.substr(0, 512)}, {"d3/disk-f0001.vmdk", ""}},
       "\nRW 1 FLAT \"disk-f0000.vmdk\" 0\nRW 1 ZERO\n"},
      {"every chosen entry missing",
       "[" + Disk("d4", Entry("\\\\Device\\\\HarddiskVolume98", 512, 1)) + "]",
       1,
       {},
       {"Error backing up disk 'Disk d4' partition 'disk-f0000.vmdk': ",
        "Backed up 0 partition(s) from 1 disk(s)\n"},
       {},
       {},
       ""},
      {"nothing chosen",
       "[" + Disk("d5", Entry("\\\\Device\\\\HarddiskVolume98", 512, 0)) + "]",
       0,
       {"CONTROL TOTALFILES 0\n"},
       {"Backed up 0 partition(s) from 0 disk(s)\n"},
       {},
       {},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Snapshots();
    TorvikRun r = Backup(c.list);
    ASSERT_EQ(r.code, c.code) << r.out << r.err;
    for (const auto& s : c.out) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    for (const auto& s : c.err) EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
    for (const auto& s : c.notErr) EXPECT_EQ(r.err.find(s), std::string::npos) << s << "\n" << r.err;
    const std::string id = SnapshotID(r.out);
    // A failed backup must leave nothing behind, even when part of the list was good, as with the
    // disk named twice.
    if (c.code != 0) {
      EXPECT_EQ(id, "");
      EXPECT_EQ(Snapshots(), before);
      continue;
    }
    // Holds for the list with nothing chosen too: it exits with 0 and still makes a snapshot.
    ASSERT_EQ(id.size(), 64u) << r.out;
    // A case without files is not restored, so its descriptorHas would go unchecked.
    if (c.files.empty()) continue;
    const std::string dst = Restore(id);
    std::string folder;
    for (const auto& [path, want] : c.files) {
      // The part before the slash is the disk's folder. The last one is used for the descriptor
      // below, so the paths of a case must all belong to one disk.
      folder = dst + "/" + path.substr(0, path.find('/'));
      if (want.empty()) {
        EXPECT_FALSE(fs::exists(dst + "/" + path)) << path;
      } else {
        EXPECT_TRUE(Read(dst + "/" + path) == want) << path;
      }
    }
    if (!c.descriptorHas.empty()) {
      EXPECT_NE(Read(folder + "/disk.vmdk").find(c.descriptorHas), std::string::npos) << Read(folder + "/disk.vmdk");
    }
  }
}

}  // namespace
