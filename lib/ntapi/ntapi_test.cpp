/*
 * Checks the device, partition, object-directory and volume calls of lib::ntapi in two ways:
 * against fakes that return scripted buffers and codes, and against the default API over temporary
 * files, a loop device and the machine's own /dev and root. The fakes pin down byte layouts and
 * error texts, while the file-backed tests pin down sharing, locking and creation. Sharing lasts
 * as long as a handle, so the order in which handles are reset matters in the opening tests. Table
 * and superblock tests build small images byte by byte, then alter a few fields to reach one
 * refusal at a time.
 */
#include "lib/ntapi/ntapi.h"

#include "lib/ntapi/diskview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "lib/fs/testutil_test.h"
#include "lib/ntapi/detectfilesystem/detectfilesystem.h"
#include "lib/ntapi/extbitmap.h"
#include "lib/ntapi/parttable.h"
#include "lib/ntapi/superblock.h"
#include "lib/utf16le/utf16le.h"
#include "lib/winerror/winerror.h"

namespace lib::ntapi {
namespace {

using fs::testing::TempFolder;
using Bytes = std::vector<uint8_t>;

// Stores v low byte first, as the on-disk and Windows structures expect. The buffer must already
// reach at + 8, since indexing neither grows nor checks it.
void Put64(Bytes& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Answers device controls from scripted output buffers and counts native opens.
class ScriptedNtApi : public NtApi {
 public:
  Bytes out;
  // The first value is the control's own result and the second its error code; {1, 5} therefore
  // means a nonzero result with error 5.
  Call reply{1, 0};
  uint32_t returnedBytes = 0;
  uint32_t lastError = 0;
  int creates = 0;
  std::vector<std::string> names;  // directory entries, in the order to give them
  // Fails with "object name not found" whatever is asked, after counting the call, so a test can
  // tell a refusal made before the native call from one made by it.
  Call NtCreateFile(int*, uint32_t, const ObjectAttributes&, uint32_t, uint32_t, uint32_t, uint32_t) override {
    ++creates;
    return {0xC0000034, 0};
  }
  Call NtOpenDirectoryObject(uintptr_t* h, uint32_t, const ObjectAttributes&) override {
    *h = 7;
    return {0, 0};
  }
  // Gives one name per call and uses *ctx as the index of the next one, so the caller must hand
  // the same context back. The characters go at byte 64, clear of the information structure at the
  // start, and the structure points at them inside the caller's own buffer.
  Call NtQueryDirectoryObject(uintptr_t, std::span<uint8_t> buf, bool, bool, uint32_t* ctx, uint32_t*) override {
    if (*ctx >= names.size()) return {kStatusNoMoreEntries, 0};
    std::u16string n = utf16le::ToUTF16(names[(*ctx)++]);
    auto* s = reinterpret_cast<char16_t*>(buf.data() + 64);
    std::memcpy(s, n.data(), n.size() * 2);
    ObjectDirectoryInformation info{{static_cast<uint16_t>(n.size() * 2), 0, s}, {}};
    std::memcpy(buf.data(), &info, sizeof info);
    return {0, 0};
  }
  Call NtOpenSymbolicLinkObject(uintptr_t*, uint32_t, const ObjectAttributes&) override { return {0xC0000022, 0}; }
  Call NtQuerySymbolicLinkObject(uintptr_t, UnicodeString&, uint32_t*) override { return {0, 0}; }
  void CloseHandle(uintptr_t) override { ++closes; }
  // Copies no more than the smaller of the two buffers, so a short output span is not overrun. The
  // byte count reported is scripted separately and need not match what was copied.
  Call DeviceIoControl(fs::File&, uint32_t, std::span<const uint8_t>, std::span<uint8_t> o, uint32_t* r) override {
    std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), o.size())), o.begin());
    *r = returnedBytes;
    return reply;
  }
  uint32_t LastError() override { return lastError; }
  int closes = 0;
};

// Supplies a real open file for calls that need one; the scripted API ignores it.
fs::FilePtr DevNull() { return std::move(*fs::Open("/dev/null")); }

TEST(NtStatus, TextsAndSuccess) {
  EXPECT_EQ(StatusAsError(0xC0000034).Text(), "The object name is not found");
  // A status without a text of its own falls back to eight hex digits, padded with zeros as in
  // 0x0000ABCD.
  EXPECT_EQ(StatusAsError(0xC0000001).Text(), "Error 0xC0000001");
  EXPECT_EQ(StatusAsError(0xC000003B).Text(), "The object path component was not a directory object");
  EXPECT_EQ(StatusAsError(0x0000ABCD).Text(), "Error 0x0000ABCD");
  // Success goes by the top bit: 0x103 has it clear and passes, while 0x80000005 is negative as a
  // signed status and does not.
  EXPECT_TRUE(Success(0x00000103));
  EXPECT_TRUE(Success(0));
  EXPECT_FALSE(Success(0x80000005));
  // The two errors are built separately, so the match has to be by status value and has to see
  // through the wrapping.
  EXPECT_TRUE(errors::Is(errors::Wrap(StatusAsError(0xC0000022), "x"), StatusAsError(0xC0000022)));
}

TEST(Records, PartitionTypesAndSerials) {
  ScriptedNtApi api;
  auto dev = DevNull();
  // GPT, EFI system partition, offset 1 MiB, 100 MiB long, number 1.
  api.out.assign(2048, 0);
  Put32(api.out, 0, 1);
  Put64(api.out, 8, 1 << 20);
  Put64(api.out, 16, 100 << 20);
  Put32(api.out, 24, 1);
  // c12a7328-f81f-11d2-ba4b-00a0c93ec93b in Windows byte order.
  Bytes efi = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11, 0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
  // The first three GUID groups are stored low byte first and the last two as written: c12a7328
  // becomes 28 73 2A C1, while ba4b stays BA 4B.
  EXPECT_EQ(GuidBytes("c12a7328-f81f-11d2-ba4b-00a0c93ec93b"), efi);
  std::copy(efi.begin(), efi.end(), api.out.begin() + 32);
  auto p = GetPartitionInfoEx(*dev, api);
  ASSERT_TRUE(p);
  // The result carries one MBR-style type for both table styles, so the EFI GUID comes back as
  // 0xEF.
  EXPECT_EQ(p->type, 0xEF);
  EXPECT_EQ(p->startingOffset, 1 << 20);
  EXPECT_EQ(p->length, 100 << 20);
  EXPECT_EQ(p->number, 1u);
  EXPECT_EQ(GuessFilesystemFromPartitionType({p->type, 0, 0, 0}), "FAT");
  // Other GUIDs: basic data and recovery; an unknown one gives 0.
  EXPECT_EQ(MbrTypeForGptType(GuidBytes("ebd0a0a2-b9e5-4433-87c0-68b6b72699c7")), 0x07);
  EXPECT_EQ(MbrTypeForGptType(GuidBytes("de94bba4-06d1-4d40-a16a-bfd50179d6ac")), 0x27);
  EXPECT_EQ(MbrTypeForGptType(GuidBytes("0fc63daf-8483-4772-8e79-3d69d8477de4")), 0);
  // MBR style: the byte at 32. Raw: 0, no file-system text.
  Put32(api.out, 0, 0);
  // This overwrites the first byte of the GUID, because the two styles share the space from byte
  // 32 on.
  api.out[32] = 0x83;
  EXPECT_EQ(GetPartitionInfoEx(*dev, api)->type, 0x83);
  // The 0x83 is still in the buffer, so a type of 0 shows that the raw style does not read it.
  Put32(api.out, 0, 2);
  EXPECT_EQ(GetPartitionInfoEx(*dev, api)->type, 0);
  EXPECT_EQ(GuessFilesystemFromPartitionType({0, 0, 0, 0}), "");

  // Legacy layout: offset 0, length 8, number 20, type 24.
  api.out.assign(2048, 0);
  // 32256 is 63 sectors of 512 bytes. The number sits at 20 here and at 24 in the extended layout,
  // so the two readers cannot share offsets.
  Put64(api.out, 0, 32256);
  Put64(api.out, 8, 1000);
  Put32(api.out, 20, 3);
  api.out[24] = 0x07;
  auto l = GetPartitionInfoLegacy(*dev, api);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->type, 0x07);
  EXPECT_EQ(l->startingOffset, 32256);
  EXPECT_EQ(l->length, 1000);
  EXPECT_EQ(l->number, 3u);

  // Judging the control: an error code, FALSE with a last error, FALSE without one.
  api.reply = {1, 5};
  EXPECT_EQ(GetPartitionInfoEx(*dev, api).error().Text(), "DeviceIoControl: Access is denied.");
  api.reply = {0, 0};
  // With a zero result and no code in the reply, the reason is taken from LastError().
  api.lastError = 1;
  EXPECT_EQ(LockVolume(*dev, api).Text(), "DeviceIoControl: Incorrect function.");
  api.lastError = 0;
  // A zero result with a last error of 0 is not a failure. The value is 0 even though the scripted
  // buffer still begins with 32256.
  auto zero = GetRetrievalPointerBase(*dev, api);
  ASSERT_TRUE(zero);
  EXPECT_EQ(*zero, 0);

  struct Serial {
    int64_t v;
    std::string want;
  };
  // The serial prints as two groups of four upper-case hex digits with leading zeros kept, and a
  // serial of 0 prints as nothing.
  for (auto [v, want] : std::vector<Serial>{{0x1A2B3C4D, "1A2B-3C4D"}, {0, ""}, {0xF, "0000-000F"}}) {
    VolumeInformation vi;
    vi.VolumeSerial = v;
    EXPECT_EQ(vi.FormatVolumeSerial(), want);
  }
  struct G {
    uint8_t t;
    const char* want;
  };
  for (auto [t, want] : std::vector<G>{{0x0C, "FAT"}, {0x27, "NTFS"}, {0x8E, "Linux (LVM)"}, {0xFC, "VMware"},
                                       {0xFD, "Linux (RAID)"}, {0xE8, "LUKS"}, {0x05, ""}}) {
    EXPECT_EQ(GuessFilesystemFromPartitionType({t, 0, 0, 0}), want);
  }
}

TEST(Opening, ModesAndSharing) {
  ScriptedNtApi api;
  // The accepted modes run from 1 to 6; these values lie just outside, plus a negative one.
  for (int mode : {0, 7, -1}) {
    auto r = OpenForBackup("x", mode, api);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Text(), "bad type");
  }
  // No native open was tried for the bad modes, so the range check must stay ahead of the open.
  EXPECT_EQ(api.creates, 0);
  EXPECT_EQ(OpenForBackup("\\Device\\nope", 4, api).error().Text(),
            "OpenForBackup: NtCreateFile: The object name is not found");
  // OpenSharedUnsafe adds no prefix of its own, unlike OpenForBackup above.
  EXPECT_EQ(OpenSharedUnsafe("\\Device\\nope", api).error().Text(), "NtCreateFile: The object name is not found");

  // The stand-in over an image file.
  TempFolder tmp;
  std::string img = tmp / "disk.img";
  fs::testing::WriteFile(img, std::string(4096, 'x'));
  // Mode 1 shares, so this handle and the next can be open together. Both stay open on purpose, to
  // stand in the way of the exclusive and locking opens below.
  auto shared1 = OpenForBackup(img, 1);
  ASSERT_TRUE(shared1) << shared1.error().Text();
  auto shared2 = OpenSharedUnsafe(img);
  ASSERT_TRUE(shared2);
  // Exclusive while others have it open: a sharing violation.
  auto excl = OpenForBackup(img, 4);
  ASSERT_FALSE(excl);
  EXPECT_EQ(excl.error().Text(), "OpenForBackup: NtCreateFile: Filesystem sharing violation");
  // Locking the volume while another handle is open fails.
  auto locked = OpenForBackup(img, 2);
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().Text(), "LockVolume: DeviceIoControl: Access is denied.");
  // Both handles have to go before the next step, as either one would block the lock or the
  // exclusive open.
  shared1->reset();
  shared2->reset();
  auto alone = OpenForBackup(img, 3);
  ASSERT_TRUE(alone) << alone.error().Text();
  alone->reset();
  // Mode 5 is exclusive in both directions: while it is held, even a shared open fails.
  auto exclusive = OpenForBackup(img, 5);
  ASSERT_TRUE(exclusive) << exclusive.error().Text();
  EXPECT_FALSE(OpenSharedUnsafe(img));
  exclusive->reset();
  // FILE_OPEN_IF creates what is missing.
  auto created = OpenForBackup(tmp / "new.img", 6);
  ASSERT_TRUE(created);
  EXPECT_TRUE(fs::Stat(tmp / "new.img").has_value());
}

// QUARN_DEVICE_DIR for the length of a test.
class DeviceDirFor {
 public:
  explicit DeviceDirFor(const std::string& dir) {
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // a change to the same variable.
    if (const char* old = std::getenv("QUARN_DEVICE_DIR")) old_ = old;
    ::setenv("QUARN_DEVICE_DIR", dir.c_str(), 1);
  }
  // Restores the earlier value, or removes the variable if there was none, so that later tests in
  // the process see the environment unchanged.
  ~DeviceDirFor() {
    if (old_) ::setenv("QUARN_DEVICE_DIR", old_->c_str(), 1);
    else ::unsetenv("QUARN_DEVICE_DIR");
  }

 private:
  // Empty means the variable was not set, which differs from being set to an empty string.
  std::optional<std::string> old_;
};

TEST(Opening, DeviceNamespaceIsTheDeviceFolderAndNothingIsCreatedThere) {
  TempFolder tmp;
  DeviceDirFor devices(tmp.path());
  fs::testing::WriteFile(tmp / "HarddiskVolume3", std::string(8192, 'v'));
  // An Error converts to true when something went wrong, so ASSERT_FALSE here means the folder was
  // made.
  ASSERT_FALSE(fs::Mkdir(tmp / "Harddisk0", 0755));
  fs::testing::WriteFile(tmp / "Harddisk0/Partition0", std::string(4096, 'd'));
  // Each handle closes at the end of its round, so the exclusive modes do not collide with the
  // round before.
  for (int mode = 1; mode <= 6; ++mode) {
    auto f = OpenForBackup("\\Device\\HarddiskVolume3", mode);
    ASSERT_TRUE(f) << mode << ": " << f.error().Text();
    uint8_t b[4];
    ASSERT_TRUE((*f)->Read(b));
    EXPECT_EQ(b[0], 'v');
  }
  // Further backslash-separated parts of the object path become subfolders of the device folder.
  auto whole = OpenSharedUnsafe("\\Device\\Harddisk0\\Partition0");
  ASSERT_TRUE(whole) << whole.error().Text();
  whole->reset();

  // A device that is not there is an error in every mode, and nothing is made: not
  // through the object path nor through a native path in the device folder.
  for (int mode = 1; mode <= 6; ++mode) {
    auto missing = OpenForBackup("\\Device\\HarddiskVolume9", mode);
    ASSERT_FALSE(missing) << mode;
    EXPECT_THAT(missing.error().Text(), ::testing::HasSubstr("The object name is not found")) << mode;
    EXPECT_FALSE(OpenForBackup(tmp / "HarddiskVolume8", mode)) << mode;
  }
  // Lstat does not follow links, so even a dangling link left behind would be noticed.
  EXPECT_FALSE(fs::Lstat(tmp / "HarddiskVolume9").has_value());
  EXPECT_FALSE(fs::Lstat(tmp / "HarddiskVolume8").has_value());
  // The list is exact and sorted, and it does not descend into Harddisk0. A stray file left by any
  // of the opens above would break it.
  EXPECT_EQ(DirContents("\\Device").value(), (std::vector<std::string>{"Harddisk0", "HarddiskVolume3"}));
}

// A loop device over an image file, detached at the end.
class LoopDevice {
 public:
  // Does not throw on failure: fd_ stays -1 and why_ tells the reason, which lets the test skip
  // where loop devices are not available.
  explicit LoopDevice(const std::string& image) {
    int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
      why_ = std::string("no /dev/loop-control: ") + std::strerror(errno);
      return;
    }
    // LOOP_CTL_GET_FREE only names a free device and does not reserve it, so another process can
    // take it before LOOP_SET_FD. A new number is asked for each time, up to ten times.
    for (int attempt = 0; attempt < 10 && fd_ < 0; ++attempt) {
      int n = ::ioctl(control, LOOP_CTL_GET_FREE);
      if (n < 0) {
        why_ = std::string("LOOP_CTL_GET_FREE: ") + std::strerror(errno);
        break;
      }
      std::string dev = "/dev/loop" + std::to_string(n);
      int fd = ::open(dev.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) {
        why_ = "open " + dev + ": " + std::strerror(errno);
        continue;
      }
      int img = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
      int rc = ::ioctl(fd, LOOP_SET_FD, img);
      // Saved at once, because the close that follows may change errno. The image descriptor can
      // be closed here since an attached loop device holds its own reference to the file.
      int e = errno;
      ::close(img);
      if (rc != 0) {
        ::close(fd);
        why_ = std::string("LOOP_SET_FD: ") + std::strerror(e);
        if (e == EBUSY) continue;  // taken by another process meanwhile
        break;
      }
      // Setting fd_ also ends the loop, through its condition. The descriptor stays open until the
      // destructor, which needs it to detach.
      fd_ = fd;
      number_ = n;
    }
    ::close(control);
  }
  ~LoopDevice() {
    if (fd_ >= 0) {
      ::ioctl(fd_, LOOP_CLR_FD, 0);
      ::close(fd_);
    }
  }
  bool Ok() const { return fd_ >= 0; }
  const std::string& Why() const { return why_; }
  // 7 is the Linux major number for loop devices, and the loop number serves as the minor.
  dev_t Device() const { return makedev(7, static_cast<unsigned>(number_)); }

 private:
  int fd_ = -1;
  int number_ = -1;
  std::string why_;
};

TEST(Opening, ExclusiveOpensOfABlockDevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  TempFolder tmp;
  std::string content;
  // Makes 256 runs of 256 equal bytes, 65536 in all, so data read from the wrong place would not
  // compare equal.
  for (int i = 0; i < 256; ++i) content += std::string(256, static_cast<char>(i));
  fs::testing::WriteFile(tmp / "volume.img", content);
  // Declared after the temporary folder and so destroyed before it: the device is detached before
  // its image file is deleted.
  LoopDevice loop(tmp / "volume.img");
  if (!loop.Ok()) GTEST_SKIP() << "no loop device: " << loop.Why();
  // The nodes get a folder of their own, so the device namespace does not include the image file.
  ASSERT_FALSE(fs::Mkdir(tmp / "dev", 0755));
  DeviceDirFor devices(tmp / "dev");
  std::string node = tmp / "dev/HarddiskVolume3";
  ASSERT_EQ(::mknod(node.c_str(), S_IFBLK | 0600, loop.Device()), 0) << std::strerror(errno);
  std::string second = tmp / "dev/HarddiskVolume4";  // another node of the same device
  ASSERT_EQ(::mknod(second.c_str(), S_IFBLK | 0600, loop.Device()), 0) << std::strerror(errno);

  // The three exclusive modes take turns. Each handle is released at the end of its round, without
  // which the next round would meet a sharing violation.
  for (int mode : {4, 5, 6}) {
    auto f = OpenForBackup("\\Device\\HarddiskVolume3", mode);
    ASSERT_TRUE(f) << mode << ": " << f.error().Text();
    std::vector<uint8_t> got(content.size());
    ASSERT_TRUE(io::ReadFull(**f, got)) << mode;
    EXPECT_EQ(io::AsText(got), content) << mode;
    // While it is held, no other exclusive open succeeds, through either node: the
    // kernel's claim covers the device, the lock its node.
    auto again = OpenForBackup("\\Device\\HarddiskVolume4", 4);
    ASSERT_FALSE(again) << mode;
    EXPECT_EQ(again.error().Text(), "OpenForBackup: NtCreateFile: Filesystem sharing violation");
    EXPECT_FALSE(OpenForBackup(node, 5)) << mode;
    EXPECT_FALSE(OpenSharedUnsafe(node)) << mode;
  }
  // Released with the handle: shared and exclusive opens work again.
  auto shared = OpenSharedUnsafe("\\Device\\HarddiskVolume4");
  ASSERT_TRUE(shared) << shared.error().Text();
  shared->reset();
  auto excl = OpenForBackup("\\Device\\HarddiskVolume3", 4);
  ASSERT_TRUE(excl) << excl.error().Text();
  excl->reset();
  // A missing device stays missing; the device nodes stay device nodes.
  EXPECT_FALSE(OpenForBackup("\\Device\\HarddiskVolume5", 4));
  EXPECT_FALSE(fs::Lstat(tmp / "dev/HarddiskVolume5").has_value());
  struct stat st {};
  // Mode 6 may create what is missing, so this confirms that the node was opened as it was and not
  // replaced by a regular file.
  ASSERT_EQ(::stat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISBLK(st.st_mode));
}

// An MBR disk image with two primary partitions, and a GPT one with an EFI partition.
Bytes MbrImage() {
  Bytes d(1 << 20, 0);
  // Fills one of the four 16-byte slots from 0x1BE on; slot 2, for example, begins at 446 + 32 =
  // 478.
  auto entry = [&](int i, uint8_t type, uint32_t lba, uint32_t count) {
    size_t at = 0x1BE + 16 * static_cast<size_t>(i);
    d[at + 4] = type;
    Put32(d, at + 8, lba);
    Put32(d, at + 12, count);
  };
  // Slot 1 stays empty so that numbering by slot can be told from numbering by position. Both
  // partitions start at or after sector 2048, where this 1 MiB image ends, which is allowed for
  // MBR entries.
  entry(0, 0x07, 2048, 100);
  entry(2, 0x83, 4096, 200);
  d[510] = 0x55;
  d[511] = 0xAA;
  return d;
}

Bytes GptImage() {
  Bytes d(1 << 20, 0);
  size_t at = 0x1BE;
  // Type 0xEE marks the MBR as protective, and the entry covers sectors 1 to 2047, the rest of the
  // image.
  d[at + 4] = 0xEE;
  Put32(d, at + 8, 1);
  Put32(d, at + 12, 2047);
  d[510] = 0x55;
  d[511] = 0xAA;
  std::memcpy(d.data() + 512, "EFI PART", 8);
  Put64(d, 512 + 72, 2);   // entries at LBA 2
  Put32(d, 512 + 80, 4);   // four entries
  Put32(d, 512 + 84, 128);
  Bytes efi = GuidBytes("c12a7328-f81f-11d2-ba4b-00a0c93ec93b");
  std::copy(efi.begin(), efi.end(), d.begin() + 1024 + 128);  // the second entry
  Put64(d, 1024 + 128 + 32, 34);
  // The last sector is inclusive, so 34 to 1033 makes 1000 sectors.
  Put64(d, 1024 + 128 + 40, 1033);
  return d;
}

TEST(PartitionTables, FromTheBytes) {
  io::BytesReader mbr(MbrImage());
  auto t = ReadPartitionTable(mbr, 512, MbrImage().size());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->style, PartitionStyle::Mbr);
  ASSERT_EQ(t->partitions.size(), 2u);
  EXPECT_EQ(t->partitions[0].number, 1u);
  EXPECT_EQ(t->partitions[0].startingOffset, 2048 * 512);
  EXPECT_EQ(t->partitions[0].length, 100 * 512);
  // The number comes from the slot, so the second partition found is number 3.
  EXPECT_EQ(t->partitions[1].number, 3u);
  EXPECT_EQ(t->partitions[1].mbrType, 0x83);

  io::BytesReader gpt(GptImage());
  t = ReadPartitionTable(gpt, 512, GptImage().size());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->style, PartitionStyle::Gpt);
  ASSERT_EQ(t->partitions.size(), 1u);
  EXPECT_EQ(t->partitions[0].number, 2u);
  EXPECT_EQ(t->partitions[0].startingOffset, 34 * 512);
  EXPECT_EQ(t->partitions[0].length, 1000 * 512);
  EXPECT_EQ(MbrTypeForGptType(t->partitions[0].gptType), 0xEF);

  Bytes broken = GptImage();
  // With the protective MBR still in place, a damaged GPT signature is an error and must not pass
  // for a raw disk.
  broken[512] = 'X';
  io::BytesReader bad(broken);
  EXPECT_EQ(ReadPartitionTable(bad, 512, broken.size()).error().Text(), "GPT header signature missing");
  io::BytesReader raw(Bytes(4096, 0));
  EXPECT_EQ(ReadPartitionTable(raw, 512, 4096)->style, PartitionStyle::Raw);

  // The stand-in reports the style of an image file's own table.
  TempFolder tmp;
  auto img = GptImage();
  fs::testing::WriteFile(tmp / "gpt.img", io::AsText(img));
  auto f = OpenSharedUnsafe(tmp / "gpt.img");
  ASSERT_TRUE(f);
  auto ex = GetPartitionInfoEx(**f);
  ASSERT_TRUE(ex) << ex.error().Text();
  // An image file stands for a whole disk: the length is the file's size and the partition number
  // is 0.
  EXPECT_EQ(ex->length, 1 << 20);
  EXPECT_EQ(ex->number, 0u);
  EXPECT_EQ(GetPartitionInfoLegacy(**f).error().Text(), "DeviceIoControl: Incorrect function.");
  EXPECT_EQ(*GetRetrievalPointerBase(**f), 0);
}

// A table whose addresses leave the disk, or overflow on the way there, is refused;
// so is an entry that ends before it starts (one that ends a sector early is a
// partition of no bytes).
TEST(PartitionTables, AddressesOutsideTheDiskAreRefused) {
  struct Case {
    const char* what;
    uint64_t entriesLba, first, last;
    const char* error;  // empty: accepted as a partition of no bytes
  };
  // The image has 1048576 / 512 = 2048 sectors, so 2047 is the last valid one and an end at 2048
  // is one too far. Multiplied by 512 in 64 bits, 2^60 wraps to 0 and 2^62 + 10 wraps to 5120.
  // Both would look like offsets on the disk, which is why the sector numbers are compared before
  // any product is taken.
  for (const Case& c : std::vector<Case>{
           {"entries past the end", uint64_t{1} << 60, 34, 40, "GPT header: the entries at sector 1152921504606846976 reach past the disk's end"},
           {"start overflows", 2, (uint64_t{1} << 62) + 10, (uint64_t{1} << 62) + 10,
            "Partition unused error: GPT entry 2 spans sectors 4611686018427387914 to 4611686018427387914 of a disk of 2048"},
           {"end past the disk", 2, 34, 2048, "Partition unused error: GPT entry 2 spans sectors 34 to 2048 of a disk of 2048"},
           {"ends before it starts", 2, 40, 10, "Partition unused error: GPT entry 2 spans sectors 40 to 10 of a disk of 2048"},
           {"empty", 2, 40, 39, ""},
       }) {
    Bytes d = GptImage();
    Put64(d, 512 + 72, c.entriesLba);
    Put64(d, 1024 + 128 + 32, c.first);
    Put64(d, 1024 + 128 + 40, c.last);
    io::BytesReader r(d);
    auto t = ReadPartitionTable(r, 512, static_cast<int64_t>(d.size()));
    if (*c.error) {
      ASSERT_FALSE(t) << c.what;
      EXPECT_EQ(t.error().Text(), c.error) << c.what;
    } else {
      ASSERT_TRUE(t) << c.what << ": " << t.error().Text();
      // The empty partition is still listed, with a length of 39 - 40 + 1 = 0 sectors.
      ASSERT_EQ(t->partitions.size(), 1u) << c.what;
      EXPECT_EQ(t->partitions[0].length, 0) << c.what;
    }
  }
}

// Superblocks that claim more than their device holds are refused before anything is
// sized from them, and the volume bitmap then reads the volume whole, every cluster in
// use, as for a file system that is not known.
TEST(Superblocks, CountsBeyondTheDeviceAreRefused) {
  Bytes ext(2048, 0);
  // The superblock starts at byte 1024 with its block count at 4. Its block size is 1024 bytes, so
  // this device of 2048 bytes has room for 2 blocks, not 4294967295.
  Put32(ext, 1024 + 0x04, 0xFFFFFFFF);
  Put32(ext, 1024 + 0x20, 1);
  ext[1024 + 0x38] = 0x53;
  ext[1024 + 0x39] = 0xEF;
  io::BytesReader er(ext);
  auto bm = ExtBitmap::Open(er, 2048);
  ASSERT_FALSE(bm);
  EXPECT_TRUE(errors::Is(bm.error(), ErrImplausibleSuperblock()));
  EXPECT_EQ(bm.error().Text(),
            "ext superblock: 4294967295 blocks of 1024 bytes on 2048 bytes: the file system's superblock does not fit "
            "its device");

  // A 64-bit count whose high word reads as negative.
  Bytes ext64 = ext;
  // The low word is 64 and the high word all ones, which reads as -4294967232 in a signed 64-bit
  // count. A check against the upper bound alone would let it through.
  Put32(ext64, 1024 + 0x04, 64);
  Put32(ext64, 1024 + 0x60, 0x80);
  Put32(ext64, 1024 + 0x150, 0xFFFFFFFF);
  io::BytesReader e64(ext64);
  auto extFacts = ReadFilesystemFacts(e64, 2048);
  ASSERT_FALSE(extFacts);
  EXPECT_TRUE(errors::Is(extFacts.error(), ErrImplausibleSuperblock())) << extFacts.error().Text();

  Bytes fat(512, 0);
  fat[0] = 0xEB;
  fat[11] = 0x00;
  fat[12] = 0x02;  // 512 bytes a sector
  fat[13] = 1;
  fat[14] = 1;
  fat[16] = 1;
  // The 16-bit sector count is left at 0, so this 32-bit one is used: 4294967295 sectors on a
  // device of one. The FAT size must not be 0 either, or the sector would count as not FAT at all
  // instead of being refused.
  Put32(fat, 32, 0xFFFFFFFF);
  Put32(fat, 36, 0x10000000);
  fat[510] = 0x55;
  fat[511] = 0xAA;
  io::BytesReader fr(fat);
  auto facts = ReadFilesystemFacts(fr, 512);
  ASSERT_FALSE(facts);
  EXPECT_TRUE(errors::Is(facts.error(), ErrImplausibleSuperblock())) << facts.error().Text();

  TempFolder tmp;
  fs::testing::WriteFile(tmp / "ext.img", io::AsText(ext));
  auto f = OpenSharedUnsafe(tmp / "ext.img");
  ASSERT_TRUE(f);
  auto whole = GetVolumeBitmap(**f, 0);
  ASSERT_TRUE(whole) << whole.error().Text();
  EXPECT_EQ(whole->LcnsRemainingAfterward, 4);  // 2048 bytes of 512-byte clusters
  // Four clusters fit in one byte, and all its bits are set, including the four past the volume's
  // end.
  EXPECT_EQ(whole->Buffer, Bytes{0xFF});
}

TEST(ObjectManager, DirectoriesAndLinks) {
  ScriptedNtApi api;
  // Deliberately unsorted, since DirContents has to do the sorting.
  api.names = {"Harddisk0", "Cdrom0", "Afd"};
  auto names = DirContents("\\Device", api);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"Afd", "Cdrom0", "Harddisk0"}));
  // The directory handle is closed exactly once after the listing.
  EXPECT_EQ(api.closes, 1);
  EXPECT_EQ(SymlinkTarget("\\GLOBAL??\\C:", api).error().Text(), "NtOpenSymbolicLinkObject: Access Denied");
  EXPECT_FALSE(SymlinkTarget(std::string(600, 'a'), api));

  // The stand-in: \Device lists /dev in order, with the disk view's names.
  auto dev = DirContents("\\Device");
  ASSERT_TRUE(dev) << dev.error().Text();
  auto d = fs::Open("/dev");
  auto want = *(*d)->Readdirnames(0);
  // Names that /dev already has are not added again, as the listing shows each name once.
  for (const auto& n : diskview::NamesIn("\\Device")) {
    if (std::find(want.begin(), want.end(), n) == want.end()) want.push_back(n);
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(*dev, want);
  EXPECT_EQ(DirContents("\\Device\\no-such-dir").error().Text(), "NtOpenDirectoryObject: The object name is not found");

  TempFolder tmp;
  ASSERT_FALSE(fs::Symlink("/dev/null", tmp / "link"));
  auto t = SymlinkTarget(tmp / "link");
  ASSERT_TRUE(t) << t.error().Text();
  // A target under /dev comes back as an object path under \Device.
  EXPECT_EQ(*t, "\\Device\\null");
}

// Answers the volume queries with fixed values, and keeps the volume name it was asked for so a
// test can see how it was rewritten.
class VolumeFake : public VolumeApi {
 public:
  // The whole mount point list as the API returns it: each string ends in a null, and one more
  // null ends the list.
  std::u16string multi;
  std::string asked;
  uint32_t GetVolumeInformationW(std::span<const uint8_t>, std::span<char16_t> name, uint32_t* serial, uint32_t*,
                                 uint32_t*, std::span<char16_t> fsName) override {
    // No terminating null is copied, so the rest of the caller's buffers must already be zero for
    // the names to end correctly.
    std::u16string n = u"Data", f = u"NTFS";
    std::copy(n.begin(), n.end(), name.begin());
    std::copy(f.begin(), f.end(), fsName.begin());
    *serial = 0x1A2B3C4D;
    return 0;
  }
  uint32_t GetVolumePathNamesForVolumeNameW(std::span<const uint8_t> n, std::span<char16_t> buf, uint32_t len,
                                            uint32_t* returned) override {
    asked = *utf16le::UTF16LEBytesToString_SkipTrailingNulls(n);
    // The length counts characters, not bytes.
    EXPECT_EQ(len, 2046u);
    std::copy(multi.begin(), multi.end(), buf.begin());
    *returned = static_cast<uint32_t>(multi.size());
    return 0;
  }
  uint32_t GetDiskFreeSpaceW(std::span<const uint8_t>, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) override {
    *a = 8;
    *b = 512;
    *c = 100;
    *d = 1000;
    return 0;
  }
};

TEST(Volumes, InformationMountPointsFreeSpace) {
  VolumeFake api;
  auto vi = GetVolumeInformation("C:\\", api);
  ASSERT_TRUE(vi);
  EXPECT_EQ(vi->VolumeName, "Data");
  EXPECT_EQ(vi->Filesystem, "NTFS");
  EXPECT_EQ(vi->FormatVolumeSerial(), "1A2B-3C4D");
  EXPECT_EQ(*detectfilesystem::DetectFilesystem("C:\\", api), "NTFS");

  api.multi = std::u16string(u"C:\\") + u'\0' + u"D:\\mnt\\" + u'\0' + u'\0';
  auto mps = GetVolumeMountPoints("\\\\.\\Volume{abc}\\", api);
  ASSERT_TRUE(mps);
  EXPECT_EQ(api.asked, "\\\\?\\Volume{abc}\\");
  EXPECT_EQ(*mps, (std::vector<std::string>{"C:\\", "D:\\mnt\\"}));
  // A returned length of 0 must give an empty list, not a list holding one empty string.
  api.multi.clear();
  EXPECT_TRUE(GetVolumeMountPoints("\\\\?\\Volume{abc}\\", api)->empty());

  auto fr = GetFreeDiskSpace("C:\\", api);
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->SectorsPerCluster, 8);
  EXPECT_EQ(fr->TotalNumberOfClusters, 1000);

  // The stand-in on this machine's root.
  auto root = GetVolumeInformation("/");
  ASSERT_TRUE(root) << root.error().Text();
  EXPECT_FALSE(root->Filesystem.empty());
  auto free = GetFreeDiskSpace("/");
  ASSERT_TRUE(free);
  EXPECT_GT(free->TotalNumberOfClusters, 0);
  // Code 2 is the Windows "file not found" error, which can still be read from the wrapped result.
  EXPECT_EQ(winerror::CodeOf(GetVolumeInformation("/no/such/root").error()), 2u);
}

}  // namespace
}  // namespace lib::ntapi
