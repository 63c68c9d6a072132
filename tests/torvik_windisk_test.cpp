// Disk images end to end: "windisk-browse" and "run-backup" of a disk-image item through
// the elevator, over sparse disk images in a device folder of the test's own
// (QUARN_DEVICE_DIR), the stand-in shadow-copy library and the real engine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "lib/json/value.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "tests/support/backup_server.h"
#include "tests/support/disk_images.h"
#include "tests/support/engine_output.h"
#include "tests/support/eventually.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
namespace ts = tests::support;
using ts::ReadWhole;
using ts::TorvikRun;

constexpr const char* kUser = "disk01";
constexpr const char* kPassword = "pw-disk-1";
constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kDisk = 64 * kMiB;
// The partitions touch, so the 64 MiB disk splits into four records: a gap from 0 to 1 MiB, the
// first partition from 1 to 9, the data partition from 9 to 49, and a tail of 15 MiB up to 64.
constexpr int64_t kEspStart = kMiB, kEspLength = 8 * kMiB;
constexpr int64_t kDataStart = 9 * kMiB, kDataLength = 40 * kMiB;

// Returns the first field of that name, or "" when there is none, so a missing field and an empty
// one look alike to the tests.
std::string Field(const ts::FormFields& f, const std::string& name) {
  for (const auto& [k, v] : f)
    if (k == name) return v;
  return "";
}

// Reads up to n bytes from offset at. The result is cut to what was really read, so a range past
// the end gives a shorter string and not one padded with zeros that could match by chance.
std::string Bytes(const std::string& path, int64_t at, int64_t n) {
  std::ifstream f(path, std::ios::binary);
  f.seekg(at);
  std::string s(static_cast<size_t>(n), '\0');
  f.read(s.data(), n);
  s.resize(static_cast<size_t>(f.gcount()));
  return s;
}

// SetUp builds one disk with two file systems, the WMI answer that describes it, and a backup
// server. A backup test then calls Scenario, Profile, StartElevator and RunBackup in that order,
// and reads the result through LastJob, Messages, Restore and Count. The client gets no device
// folder for a backup, so the disk can be reached through the elevator alone.
class TorvikWindisk : public ts::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    ASSERT_FALSE(srv_.Start());
    fs::create_directories(dev_);
    image_ = dev_ + "/Harddisk0";
    // The partitioned image has to exist before the file systems are placed in it at their byte
    // offsets.
    ts::WriteGptImage(image_, kDisk,
                      {{.start = kEspStart, .length = kEspLength, .gptType = ts::kGptEsp, .uniqueGuid = {}},
                       {.start = kDataStart, .length = kDataLength, .gptType = ts::kGptBasicData, .uniqueGuid = {}}});
    ts::MakeFat(image_, kEspStart, kEspLength, "", "0e5f0e5f");
    ts::MakeExt4(image_, kDataStart, kDataLength, "data", "7d1c9f2e-5a6b-4c7d-8e9f-a0b1c2d3e4f5");
    // Some content in the data volume's blocks, so the images differ from zeros.
    std::string cmd = "PATH=\"$PATH:/usr/sbin:/sbin\" debugfs -w -R 'write /etc/services services' '" + image_ +
                      "?offset=" + std::to_string(kDataStart) + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // A drive letter is a link in the device folder. D: leads to the second partition; the first
    // has no letter, so by default it gets no shadow copy.
    Link("D:", "HarddiskVolume2");
    // The serial number is padded with blanks on purpose, as the disk list must show it trimmed.
    // The geometry covers whole cylinders: 128520 sectors of 512 bytes are 65802240 bytes, less
    // than the 67108864 of Size, so the tail record would come out short if its end were taken
    // from the geometry.
    std::ofstream(wmi_) << R"({"root\\cimv2": {"SELECT DeviceID,Model,Size,Caption,SerialNumber,TotalCylinders,)"
                        << R"(TotalHeads,TotalSectors,TotalTracks,BytesPerSector,SectorsPerTrack,TracksPerCylinder )"
                        << R"(FROM Win32_DiskDrive": [{"DeviceID": "\\\\.\\PHYSICALDRIVE0", "Model": "Sparse Disk", )"
                        << R"("Caption": "Sparse Disk", "SerialNumber": " SD-64 ", "Size": )" << kDisk
                        << R"(, "TotalCylinders": 8, "TotalHeads": 255, "TotalSectors": 128520, "BytesPerSector": 512}]}})";
    Scenario("");
  }
  void TearDown() override {
    // The elevator works in the pipe folder, so it is stopped before the base class tears down.
    // This also runs after a failed ASSERT, when the test could not stop it.
    StopElevator();
    PipeDirTest::TearDown();
  }

  void Link(const std::string& name, const std::string& target) {
    // create_symlink fails if the name exists, so an earlier link goes first. A relative target is
    // resolved inside the device folder.
    fs::remove(dev_ + "/" + name);
    fs::create_symlink(target, dev_ + "/" + name);
  }
  void Scenario(const std::string& text) { ts::WriteFile(scenario_, "log " + calls_ + "\n" + text); }
  // The view of the machine given to the elevator and to a direct browse: devices, WMI, the
  // library's scenario, registry and event log.
  std::map<std::string, std::string> DeviceEnv() const {
    return {{"QUARN_DEVICE_DIR", dev_},
            {"QUARN_WMI_FILE", wmi_},
            {"QUARN_SHADOWKIT_SCENARIO", scenario_},
            {"QUARN_PIPE_DIR", dir_},
            {"QUARN_REGISTRY_FILE", base_ + "/registry.json"},
            {"QUARN_EVENTLOG_FILE", base_ + "/events.jsonl"},
            {"PATH", "/usr/bin:/bin:/usr/sbin:/sbin"}};
  }

  // The elevator, serving the device folder to the runs it starts.
  void StartElevator() {
    // The strings are built before the fork and the child only points into its own copy of them.
    // The child leaves with _exit, so that it runs none of the test program's exit handlers and
    // flushes none of its buffers if the start fails.
    std::vector<std::string> envs;
    for (const auto& [k, v] : DeviceEnv()) envs.push_back(k + "=" + v);
    const std::string bin = ts::BuildDir() + "/torvik/torvik";
    elevator_ = ::fork();
    if (elevator_ == 0) {
      if (::chdir((ts::BuildDir() + "/torvik").c_str()) != 0) ::_exit(126);
      std::vector<char*> argv = {const_cast<char*>(bin.c_str()), const_cast<char*>("cmd"),
                                 const_cast<char*>("-Action=elevator-server"), const_cast<char*>("-ValidateConfig=false"),
                                 nullptr};
      std::vector<char*> envp;
      for (auto& e : envs) envp.push_back(e.data());
      envp.push_back(nullptr);
      ::execve(bin.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    // The pipe's file shows that the server is ready; without this wait the first client could
    // come too early.
    ASSERT_TRUE(tests::support::Eventually([&] { return fs::exists(dir_ + "/quarnc.elevator.v1"); }));
  }
  void StopElevator() {
    if (elevator_ <= 0) return;
    ::kill(elevator_, SIGTERM);
    ::waitpid(elevator_, nullptr, 0);
    elevator_ = -1;
  }

  TorvikRun Browse(bool elevate) {
    std::vector<std::string> args = {"cmd", "-Action=windisk-browse", "-ValidateConfig=false"};
    if (!elevate) return ts::RunTorvik(args, DeviceEnv());
    args.push_back("-Elevate");
    // The elevated client is told just the pipe folder, so whatever it prints about disks has to
    // come from the elevator.
    return ts::RunTorvik(args, {{"QUARN_PIPE_DIR", dir_}});
  }

  // Stores a profile with one source, one local vault and one rule joining them. engineProps goes
  // in as raw JSON and must be a complete object. The first call creates the account; later ones
  // replace its profile.
  void Profile(const std::string& engineProps) {
    std::string json = lib::fmt::Sprintf(
                        R"({"Username":"%s","Sources":{"I1":{"Description":"Disks","Engine":"engine1/windisk",)"
                        R"("EngineProps":%s}},)"
                        R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"}},)"
                        R"("BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}})",
                        kUser, engineProps, vault_);
    if (haveAccount_) {
      srv_.SetProfile(kUser, json);
    } else {
      srv_.AddAccount(kUser, kPassword, json);
      haveAccount_ = true;
    }
  }
  // Runs rule R1 with the password on standard input, ended by a newline. A cancelKey goes into
  // the environment, where "terminate-other" can find the run by the same key.
  TorvikRun RunBackup(const std::string& cancelKey = "") {
    std::map<std::string, std::string> env = {{"QUARN_PIPE_DIR", dir_},
                                              {"QUARN_EVENTLOG_FILE", base_ + "/events.jsonl"},
                                              {"QUARN_REGISTRY_FILE", base_ + "/registry.json"}};
    if (!cancelKey.empty()) env["QUARN_TERMINATE"] = cancelKey;
    return ts::RunTorvik({"cmd", "-Action=run-backup", "-Username=" + std::string(kUser), "-Server=" + srv_.URL(),
                          "-PasswordOnStdin", "-BackupRule=R1"},
                         env, std::string(kPassword) + "\n");
  }
  ts::BackupServer::Job LastJob() {
    auto jobs = srv_.Jobs(kUser);
    EXPECT_FALSE(jobs.empty());
    // An empty job is returned instead of calling back() on an empty list, so the checks that
    // follow fail in an orderly way.
    return jobs.empty() ? ts::BackupServer::Job{} : jobs.back();
  }
  static std::string Messages(const ts::BackupServer::Job& j) {
    std::string out;
    // The newline after each message lets a test search for "text\n" and so pin the end of a
    // message.
    for (const auto& e : j.Entries) out += e.Message + "\n";
    return out;
  }
  // Restores the job's snapshot into a folder of its own: the folder, or empty.
  std::string Restore(const ts::BackupServer::Job& job) {
    const std::string snapshot = Field(job.Completion, "SnapshotID");
    EXPECT_FALSE(snapshot.empty());
    auto env = ts::VaultEnv(R"({"DestinationType":1002,"LocalcopyPath":")" + vault_ + R"("})");
    // The vault key comes from the profile the job stored.
    libquarn::UserProfileConfig stored;
    // The server's copy of the profile is read because it holds the encryption key, itself
    // encrypted with the account's password. The engine gets the decrypted key as its vault
    // password.
    EXPECT_FALSE(stored.InitFromJSON(srv_.Profile(kUser)->JSON));
    const auto& v = stored.Destinations->at("V1");
    env["QUARN_ENGINE1_PASSWORD"] =
        libquarn::crypto::DecryptString(v.EncryptedEncryptionKey, kPassword, int(v.EncryptionKeyEncryptionMethod))
            .value();
    // Part of the snapshot ID is in the folder name, so restores of different snapshots don't mix.
    const std::string dst = base_ + "/restored-" + snapshot.substr(0, 8);
    TorvikRun rr = ts::RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", snapshot}, env);
    EXPECT_EQ(rr.code, 0) << rr.out << rr.err;
    return rr.code == 0 ? dst : "";
  }
  size_t Count(const std::string& text) const {
    std::string calls = ReadWhole(calls_);
    size_t n = 0;
    for (size_t p = calls.find(text); p != std::string::npos; p = calls.find(text, p + 1)) ++n;
    return n;
  }

  ts::TempDir tmp_{"torvik-windisk"};
  // Members are initialised in the order they are declared, so base_ must follow tmp_ and come
  // before the paths built from it.
  const std::string base_ = tmp_.Path();
  const std::string dev_ = base_ + "/dev";
  const std::string wmi_ = base_ + "/wmi.json";
  const std::string scenario_ = base_ + "/scenario";
  const std::string calls_ = base_ + "/calls.log";
  const std::string vault_ = base_ + "/vault";
  std::string image_;
  // -1 means that no elevator is running.
  pid_t elevator_ = -1;
  bool haveAccount_ = false;
  ts::BackupServer srv_;
};

// The ID's name from the printed fields, following the disk list's layout, hashed by
// the openssl program.
std::string IndependentID(const lib::json::Value& disk, const std::string& scratch) {
  auto text = [](const lib::json::Value& v, const char* k) { return v.Find(k)->Text(); };
  // Sizes and offsets are hashed as 16 hex digits: 64 MiB, 67108864, becomes "0000000004000000".
  // The fixed width lets a partition's offset and size stand side by side without a separator.
  auto hex = [](const lib::json::Value& v, const char* k) {
    return lib::fmt::Sprintf("%016x", static_cast<uint64_t>(*v.Find(k)->AsInt64()));
  };
  // The separators are added as single characters. Written as a string literal, "\0" would add
  // nothing and the first two fields would run together.
  std::string name = text(disk, "DeviceName") + '\0' + text(disk, "Caption") + '\1' + text(disk, "Model") + '\2' +
                     text(disk, "SerialNumber") + '\3' + hex(disk, "Size") + '\4';
  for (const auto& p : disk.Find("Partitions")->AsArray()) {
    name += '\5' + text(p, "DeviceName") + '\6' + text(p, "Filesystem") + '\7' + text(p, "VolumeGuid") + '\x08' +
            text(p, "VolumeSerial") + '\x09' + text(p, "DriveLetter") + '\x10' + hex(p, "ReadOffset") + hex(p, "Size");
  }
  const unsigned char ns[16] = {0xab, 0x86, 0x8e, 0x48, 0x03, 0xa1, 0x49, 0x23,
                                0xa3, 0xc3, 0x0e, 0xe7, 0x03, 0xea, 0x88, 0xd7};
  // A name-based UUID hashes the 16 namespace bytes followed by the name. The length is given
  // because a binary array has no terminator.
  ts::WriteFile(scratch, std::string(reinterpret_cast<const char*>(ns), 16) + name);
  EXPECT_EQ(std::system(("openssl dgst -sha1 -binary < '" + scratch + "' > '" + scratch + ".sha1'").c_str()), 0);
  std::string h = ReadWhole(scratch + ".sha1");
  if (h.size() != 20) return "";
  // Of the 20 hash bytes the first 16 make the ID. Byte 6 gets version 5 in its upper half, so
  // 0xA7 becomes 0x57, and byte 8 gets the variant in its top two bits, so 0xC4 becomes 0x84.
  h[6] = static_cast<char>((h[6] & 0x0F) | 0x50);
  h[8] = static_cast<char>((h[8] & 0x3F) | 0x80);
  std::string id;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += lib::fmt::Sprintf("%02x", static_cast<unsigned char>(h[i]));
  }
  return id;
}

TEST_F(TorvikWindisk, BrowsePrintsTheDiskListDirectAndThroughTheElevator) {
  TorvikRun direct = Browse(false);
  ASSERT_EQ(direct.code, 0) << direct.err;
  EXPECT_EQ(direct.err, "");
  auto doc = lib::json::Value::Parse(direct.out);
  ASSERT_TRUE(doc) << direct.out;
  ASSERT_EQ(doc->AsArray().size(), 1u);
  const auto& disk = doc->AsArray()[0];
  EXPECT_EQ(disk.Find("SerialNumber")->Text(), "SD-64");
  const auto& parts = disk.Find("Partitions")->AsArray();
  // The unpartitioned stretches before and after the partitions are records too, which makes four
  // out of two partitions.
  ASSERT_EQ(parts.size(), 4u) << direct.out;
  EXPECT_EQ(parts[0].Find("VolumeName")->Text(), "Unpartitioned space");
  EXPECT_EQ(parts[1].Find("VolumeName")->Text(), "EFI ESP");
  EXPECT_EQ(*parts[1].Find("Flags")->AsInt64(), 4);
  EXPECT_EQ(parts[2].Find("DeviceName")->Text(), "\\Device\\HarddiskVolume2");
  EXPECT_EQ(parts[2].Find("DriveLetter")->Text(), "D:");
  // The first eight digits of the ext4 UUID, 7d1c9f2e, in upper case with a dash in the middle.
  EXPECT_EQ(parts[2].Find("VolumeSerial")->Text(), "7D1C-9F2E");
  EXPECT_EQ(parts[2].Find("Filesystem")->Text(), "ext4");
  EXPECT_EQ(*parts[3].Find("ReadOffset")->AsInt64(), kDataStart + kDataLength);
  // Computing the ID a second way from the printed fields catches a change in the field order or
  // separators, which would give known disks new IDs.
  EXPECT_EQ(disk.Find("ID")->Text(), IndependentID(disk, base_ + "/name"));
  EXPECT_EQ(direct.out.back(), '\n');

  // The editor's way: elevated, the elevator's own device folder.
  StartElevator();
  TorvikRun elevated = Browse(true);
  ASSERT_EQ(elevated.code, 0) << elevated.err;
  // Equal output, although the client had no device folder, means the list was made on the
  // elevator's side.
  EXPECT_EQ(elevated.out, direct.out);
}

TEST_F(TorvikWindisk, RunBackupImagesEveryRecordWithTheLetteredVolumeFromItsShadowCopy) {
  Link("HarddiskVolumeShadowCopy1", "HarddiskVolume2");
  // The library reports this device path as the copy of D:\. It links to the live volume, so the
  // stored image can be compared with the disk image byte by byte.
  Scenario("mount D:\\ \\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy1\\\n");
  Profile(R"({"INCLUDE-1":"/"})");
  StartElevator();
  TorvikRun r = RunBackup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  auto job = LastJob();
  // The tests here expect 5000 after a clean run, 7001 when a warning was logged and 7002 when the
  // selection was refused.
  EXPECT_EQ(Field(job.Completion, "SetStatus"), "5000") << Messages(job);
  // The copy is freed with flag=1 because the engine succeeded; failed runs free it with flag=0.
  // The total of one shows that the partition without a letter got no copy.
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=1\n"), 1u) << ReadWhole(calls_);
  EXPECT_EQ(Count("shadowkit_snapshot_free"), 1u) << ReadWhole(calls_);
  EXPECT_EQ(Messages(job).find("without VSS"), std::string::npos) << Messages(job);

  // The stored images are the disk's bytes, record by record.
  auto disks = lib::json::Value::Parse(Browse(false).out);
  ASSERT_TRUE(disks);
  const std::string id = disks->AsArray()[0].Find("ID")->Text();
  const std::string dst = Restore(job);
  ASSERT_FALSE(dst.empty());
  // Start and length of the records in disk order. Together they cover the disk without a gap, so
  // matching files mean that no byte was lost.
  const std::vector<std::pair<int64_t, int64_t>> records = {
      {0, kEspStart}, {kEspStart, kEspLength}, {kDataStart, kDataLength}, {kDataStart + kDataLength, kDisk - kDataStart - kDataLength}};
  for (size_t k = 0; k < records.size(); ++k) {
    // The restored folder is named after the disk's ID, and the files are numbered by record from
    // 0: the data partition, record 2, is disk-f0002.vmdk.
    std::string extent = dst + "/" + id + "/" + lib::fmt::Sprintf("disk-f%04d.vmdk", k);
    ASSERT_TRUE(fs::exists(extent)) << extent;
    // EXPECT_TRUE over == instead of EXPECT_EQ keeps a mismatch from printing up to 40 MiB of
    // binary data.
    EXPECT_TRUE(ReadWhole(extent) == Bytes(image_, records[k].first, records[k].second)) << extent;
  }
}

// An MBR entry of 100 MiB from 16 MiB on a 64 MiB disk: 48 MiB of it exist.
TEST_F(TorvikWindisk, APartitionPastTheEndOfItsDiskIsListedAndStoredAsFarAsItExists) {
  // 16 MiB to the disk's end at 64 MiB leaves 48 MiB, the 50331648 bytes in the warning; the table
  // claims 104857600.
  constexpr int64_t kStart = 16 * kMiB, kTable = 100 * kMiB, kExists = kDisk - kStart;
  fs::remove(image_);
  ts::WriteMbrImage(image_, kDisk, {{kStart, kTable, "", "", 0x83}});
  // One line for each of the 48 existing MiB, written as a block 1 MiB into the partition so that
  // its content isn't all zeros. The stream's scope closes the file before torvik reads it.
  std::string marks;
  for (int64_t at = kStart; at < kDisk; at += kMiB) marks += "mark " + std::to_string(at) + "\n";
  {
    std::fstream f(image_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(kStart + kMiB);
    f << marks;
  }
  const std::string warning = "Partition '\\Device\\Harddisk0\\Partition1' of disk 'Sparse Disk' runs past the end of the "
                              "disk: only 50331648 of its 104857600 bytes exist and are backed up";
  TorvikRun b = Browse(false);
  ASSERT_EQ(b.code, 0) << b.err;
  // Browsing still succeeds; the warning goes to standard error and leaves the JSON on standard
  // output intact.
  EXPECT_EQ(b.err, "WARNING: " + warning + "\n");
  auto doc = lib::json::Value::Parse(b.out);
  ASSERT_TRUE(doc) << b.out;
  const auto& parts = doc->AsArray()[0].Find("Partitions")->AsArray();
  // The gap before the partition and the partition itself. There is no tail record, since the
  // partition covers the disk to its end.
  ASSERT_EQ(parts.size(), 2u) << b.out;
  EXPECT_EQ(*parts[0].Find("Size")->AsInt64(), kStart);
  EXPECT_EQ(*parts[1].Find("Size")->AsInt64(), kExists);

  Profile(R"({"INCLUDE-1":"/"})");
  StartElevator();
  RunBackup();
  auto job = LastJob();
  EXPECT_EQ(Field(job.Completion, "SetStatus"), "7001") << Messages(job);
  EXPECT_NE(Messages(job).find(warning + "\n"), std::string::npos) << Messages(job);
  const std::string dst = Restore(job);
  ASSERT_FALSE(dst.empty());
  const std::string folder = dst + "/" + doc->AsArray()[0].Find("ID")->Text();
  EXPECT_TRUE(ReadWhole(folder + "/disk-f0001.vmdk") == Bytes(image_, kStart, kExists));
  // The descriptor counts sectors of 512 bytes: 50331648 / 512 = 98304. It has to name the size
  // that exists, or the extent file would be shorter than declared.
  EXPECT_NE(ReadWhole(folder + "/disk.vmdk").find("\nRW 98304 FLAT \"disk-f0001.vmdk\" 0\n"), std::string::npos)
      << ReadWhole(folder + "/disk.vmdk");
}

TEST_F(TorvikWindisk, TheEngineReadsTheShadowCopysDevice) {
  // No object behind the shadow copy's name: the engine, and only the engine, fails.
  Scenario("mount D:\\ \\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy1\\\n");
  Profile(R"({"INCLUDE-1":"/"})");
  StartElevator();
  TorvikRun r = RunBackup();
  auto job = LastJob();
  // No link is made for the copy's device here. An engine that read the live volume instead would
  // succeed and end with 5000.
  EXPECT_NE(Field(job.Completion, "SetStatus"), "5000") << Messages(job);
  EXPECT_NE(Messages(job).find("Error backing up disk 'Sparse Disk' partition 'disk-f0002.vmdk': OpenForBackup: "
                               "NtCreateFile: The object name is not found"),
            std::string::npos)
      << Messages(job);
  // The copy itself was made without trouble, but the engine's failure decides the flag.
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=0\n"), 1u) << ReadWhole(calls_);
}

TEST_F(TorvikWindisk, AVolumeWithoutShadowCopyIsImagedLiveWithAWarning) {
  // The first attempt to create a snapshot fails with error 5. The volume must then be read live,
  // with a warning, and the job must still store a snapshot.
  Scenario("fail new 1 5\n");
  Profile(R"({"INCLUDE-1":"/"})");
  StartElevator();
  TorvikRun r = RunBackup();
  auto job = LastJob();
  EXPECT_EQ(Field(job.Completion, "SetStatus"), "7001") << Messages(job);
  EXPECT_NE(Messages(job).find("Backing up volume [D:] without VSS.\n"), std::string::npos) << Messages(job);
  EXPECT_EQ(Messages(job).find("Error backing up disk"), std::string::npos) << Messages(job);
  EXPECT_FALSE(Field(job.Completion, "SnapshotID").empty());
  // No snapshot was created, so there is none to free.
  EXPECT_EQ(Count("shadowkit_snapshot_free"), 0u) << ReadWhole(calls_);

  // A library whose copy of a volume is the volume's own path (no device): live too,
  // and the copy is still released once, after the engine's clean run.
  Scenario("");
  RunBackup();
  job = LastJob();
  EXPECT_EQ(Field(job.Completion, "SetStatus"), "7001") << Messages(job);
  EXPECT_NE(Messages(job).find("Backing up volume [D:] without VSS.\n"), std::string::npos) << Messages(job);
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=1\n"), 1u) << ReadWhole(calls_);
}

TEST_F(TorvikWindisk, BadSelectionsFailBeforeAnyShadowCopy) {
  struct Case {
    std::string props, message;
  };
  // A disk that doesn't exist, and two properties the engine doesn't know. Each has to be refused
  // from the settings and the disk list alone.
  const Case cases[] = {
      {R"({"INCLUDE-1":"/no-such-disk"})", "Disk 'no-such-disk' selected, but does not exist on the local system"},
      {R"({"INCLUDE-1":"/","EXCLUDE-2":"/"})", "Protected Item using unsupported setting or feature: Unknown property 'EXCLUDE-2'"},
      {R"({"INCLUDE-1":"/","COMPRESSION":"1"})", "Unknown property 'COMPRESSION'"},
  };
  StartElevator();
  for (const auto& c : cases) {
    Profile(c.props);
    RunBackup();
    auto job = LastJob();
    EXPECT_EQ(Field(job.Completion, "SetStatus"), "7002") << c.props;
    EXPECT_NE(Messages(job).find(c.message), std::string::npos) << Messages(job);
    // Checked inside the loop, so a case that does reach the library is named by its properties.
    EXPECT_EQ(Count("shadowkit_snapshot_new"), 0u) << c.props;
  }
}

TEST_F(TorvikWindisk, CancelBeforeTheNextRecordFreesTheShadowCopiesAsFailed) {
  // Both volumes lettered: the second shadow copy keeps failing, and the job is
  // cancelled while it waits to try again.
  Link("E:", "HarddiskVolume1");
  Link("HarddiskVolumeShadowCopy1", "HarddiskVolume1");
  // The first perform_a works and the next two fail, so one good copy is held while the second
  // volume is being retried.
  Scenario("mount E:\\ \\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy1\\\nfail perform_a 2 5\nfail perform_a 3 5\n");
  Profile(R"({"INCLUDE-1":"/"})");
  StartElevator();
  TorvikRun r;
  // RunBackup blocks until the job ends, so it runs in a thread while this one watches the log and
  // cancels.
  std::thread job([&] { r = RunBackup("windisk-cancel-key"); });
  // The release of snapshot 3 means that the second failed attempt is over and the job is waiting,
  // the moment at which the cancel must take effect.
  const bool waiting = tests::support::Eventually([&] { return Count("shadowkit_snapshot_free\tref=3") > 0; });
  // EXPECT and not ASSERT: returning before join would destroy a running std::thread, which ends
  // the whole test program.
  EXPECT_TRUE(waiting) << ReadWhole(calls_);
  ts::RunTorvik({"cmd", "-Action=terminate-other", "-ValidateConfig=false", "-ExtraData=windisk-cancel-key"},
                {{"QUARN_PIPE_DIR", dir_}});
  job.join();
  auto j = LastJob();
  // The good copy must not be left behind by the cancel, and is freed once, as failed.
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=0\n"), 1u) << ReadWhole(calls_);
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=1"), 0u) << ReadWhole(calls_);
  EXPECT_NE(Field(j.Completion, "SetStatus"), "5000") << Messages(j);
  // The engine never ran: no snapshot.
  EXPECT_EQ(Field(j.Completion, "SnapshotID"), "");
}

}  // namespace
