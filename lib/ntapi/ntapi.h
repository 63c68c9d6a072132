// Native volume and partition access: native statuses, the object manager's
// directories and symbolic links, raw opens of disks and volumes, partition
// information, the offset of a volume's first cluster, the volume bitmap, volume
// information, mount points and free space.
//
// The system calls sit behind NtApi (native calls and device controls) and VolumeApi
// (the volume functions of kernel32). On Linux the stand-ins serve block devices and
// image files: partition tables are parsed from the bytes (MBR and GPT), the bitmap
// comes from the file system where it is known (ext2/3/4), else every cluster counts as
// used.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/fs/fs.h"

namespace lib::ntapi {

// ---- Native statuses ----

using NTSTATUS = uint32_t;
inline bool Success(NTSTATUS s) { return static_cast<int32_t>(s) >= 0; }
inline constexpr NTSTATUS kStatusNoMoreEntries = 0x8000001A;

// A native status as an error.
class StatusError : public errors::ErrorBase {
 public:
  explicit StatusError(NTSTATUS s) : s_(s) {}
  std::string Text() const override;
  bool SameValue(const errors::ErrorBase& other) const override;
  NTSTATUS Status() const { return s_; }

 private:
  NTSTATUS s_;
};
Error StatusAsError(NTSTATUS s);

// ---- Native records (Windows x64 layouts) ----

struct UnicodeString {
  uint16_t Length = 0;         // bytes, without the terminator
  uint16_t MaximumLength = 0;  // bytes
  char16_t* Buffer = nullptr;
};
static_assert(sizeof(UnicodeString) == 16);

struct ObjectAttributes {
  uint32_t Length = 48;
  void* RootDirectory = nullptr;
  UnicodeString* ObjectName = nullptr;
  uint32_t Attributes = 0x40;  // OBJ_CASE_INSENSITIVE
  void* SecurityDescriptor = nullptr;
  void* SecurityQualityOfService = nullptr;
};
static_assert(sizeof(ObjectAttributes) == 48);

// OBJECT_DIRECTORY_INFORMATION: one entry of a directory listing.
struct ObjectDirectoryInformation {
  UnicodeString Name;
  UnicodeString TypeName;
};

// RtlInitUnicodeString: a string over a zero-terminated buffer; fails (with
// ERROR_INVALID_PARAMETER) for a text too long for a UNICODE_STRING.
Error InitUnicodeString(UnicodeString& dst, char16_t* src);

// ---- Opening devices ----

using OpenForBackupMode = int;

// Access, attribute, share, disposition and option values that the opens use.
inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kSynchronize = 0x00100000;
inline constexpr uint32_t kFileAttributeNormal = 0x80;
inline constexpr uint32_t kFileShareReadWrite = 3;
inline constexpr uint32_t kFileOpen = 1;
inline constexpr uint32_t kFileOpenIf = 3;
inline constexpr uint32_t kOpenOptions = 0x860;  // synchronous, non-directory, random access

// ---- Device controls ----

inline constexpr uint32_t kFsctlLockVolume = 0x00090018;
inline constexpr uint32_t kIoctlDiskGetPartitionInfo = 0x00074004;
inline constexpr uint32_t kIoctlDiskGetPartitionInfoEx = 0x00070048;
inline constexpr uint32_t kFsctlGetRetrievalPointerBase = 0x00090234;
inline constexpr uint32_t kFsctlGetVolumeBitmap = 0x0009006F;

// The calls of ntdll and DeviceIoControl. Each yields its result and the reported
// error code (the thread's last error, cleared before the call).
class NtApi {
 public:
  struct Call {
    uint64_t result = 0;  // NTSTATUS for native calls, BOOL for DeviceIoControl
    uint32_t code = 0;
  };
  virtual ~NtApi() = default;
  virtual Call NtCreateFile(int* fd, uint32_t access, const ObjectAttributes& oa, uint32_t fileAttributes,
                            uint32_t share, uint32_t disposition, uint32_t options) = 0;
  virtual Call NtOpenDirectoryObject(uintptr_t* handle, uint32_t access, const ObjectAttributes& oa) = 0;
  virtual Call NtQueryDirectoryObject(uintptr_t handle, std::span<uint8_t> buffer, bool single, bool restart,
                                      uint32_t* context, uint32_t* returned) = 0;
  virtual Call NtOpenSymbolicLinkObject(uintptr_t* handle, uint32_t access, const ObjectAttributes& oa) = 0;
  virtual Call NtQuerySymbolicLinkObject(uintptr_t handle, UnicodeString& target, uint32_t* returned) = 0;
  virtual void CloseHandle(uintptr_t handle) = 0;
  virtual Call DeviceIoControl(fs::File& device, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out,
                               uint32_t* returned) = 0;
  // The thread's last error, read after a call that reported 0 and failed.
  virtual uint32_t LastError() = 0;
  // The open file over a descriptor that NtCreateFile gave (a platform may hand out
  // files of its own kind, such as a window of a disk).
  virtual fs::FilePtr Adopt(int fd, std::string name) { return std::make_unique<fs::File>(fd, std::move(name)); }
};
NtApi& PlatformNtApi();

// ---- Partitions ----

struct PartitionInfo {
  uint8_t PartitionType = 0;
  int64_t StartingOffset = 0;
  int64_t PartitionLength = 0;
  int PartitionNumber = 0;
};
struct PartitionResult {
  uint8_t type = 0;
  int64_t startingOffset = 0;
  int64_t length = 0;
  uint32_t number = 0;
};
std::string GuessFilesystemFromPartitionType(const PartitionInfo& p);
// The partition type of a PARTITION_INFORMATION_EX (2048-byte buffer).
uint8_t mbr_partition_type(std::span<const uint8_t> info);
uint8_t gpt_partition_type(std::span<const uint8_t> info);
// The MBR type byte of the same kind as a GPT partition-type GUID (16 bytes, Windows
// byte order), 0 when there is none.
uint8_t MbrTypeForGptType(std::span<const uint8_t> guid);
// Parses a GUID text ("c12a7328-f81f-11d2-ba4b-00a0c93ec93b") into its 16 bytes in
// Windows byte order.
std::vector<uint8_t> GuidBytes(std::string_view text);

// ---- Operations ----

Result<std::vector<std::string>> DirContents(std::string_view path, NtApi& api = PlatformNtApi());
Result<std::string> SymlinkTarget(std::string_view path, NtApi& api = PlatformNtApi());
Result<fs::FilePtr> CreateFile(std::string_view path, uint32_t access, uint32_t fileAttributes, uint32_t share,
                               uint32_t disposition, uint32_t options, NtApi& api = PlatformNtApi());
Result<fs::FilePtr> OpenSharedUnsafe(std::string_view path, NtApi& api = PlatformNtApi());
Result<fs::FilePtr> OpenForBackup(std::string_view path, OpenForBackupMode mode, NtApi& api = PlatformNtApi());
Error LockVolume(fs::File& h, NtApi& api = PlatformNtApi());
Result<PartitionResult> GetPartitionInfoLegacy(fs::File& h, NtApi& api = PlatformNtApi());
Result<PartitionResult> GetPartitionInfoEx(fs::File& h, NtApi& api = PlatformNtApi());
Result<int64_t> GetRetrievalPointerBase(fs::File& h, NtApi& api = PlatformNtApi());

// ---- Volume bitmap ----

struct VolumeBitmapBuffer {
  int64_t StartingLcn = 0;
  int64_t LcnsRemainingAfterward = 0;
  std::vector<uint8_t> Buffer;  // bit (n - StartingLcn): 1 in use, 0 free
};
inline constexpr size_t kVolumeBitmapOutputSize = 0x800010;
Result<VolumeBitmapBuffer> GetVolumeBitmap(fs::File& h, int64_t startingLcn, NtApi& api = PlatformNtApi());

// ---- Volumes ----

struct VolumeInformation {
  std::string VolumeName;
  int64_t VolumeSerial = 0;
  int64_t MaxNameComponentLength = 0;
  int64_t FilesystemFlags = 0;
  std::string Filesystem;
  std::string FormatVolumeSerial() const;
};

struct FreeDiskSpaceResult {
  int64_t SectorsPerCluster = 0;
  int64_t BytesPerSector = 0;
  int64_t NumberOfFreeClusters = 0;
  int64_t TotalNumberOfClusters = 0;
};

// The volume functions of kernel32 (reported error code 0 on success).
class VolumeApi {
 public:
  virtual ~VolumeApi() = default;
  virtual uint32_t GetVolumeInformationW(std::span<const uint8_t> root16, std::span<char16_t> name, uint32_t* serial,
                                         uint32_t* maxComponent, uint32_t* flags, std::span<char16_t> fsName) = 0;
  // Fills a multi-string; *returned is the units used (with the terminators).
  virtual uint32_t GetVolumePathNamesForVolumeNameW(std::span<const uint8_t> name16, std::span<char16_t> buf,
                                                    uint32_t length, uint32_t* returned) = 0;
  virtual uint32_t GetDiskFreeSpaceW(std::span<const uint8_t> root16, uint32_t* sectorsPerCluster,
                                     uint32_t* bytesPerSector, uint32_t* freeClusters, uint32_t* totalClusters) = 0;
};
VolumeApi& PlatformVolumeApi();

Result<VolumeInformation> GetVolumeInformation(std::string_view root, VolumeApi& api = PlatformVolumeApi());
Result<std::vector<std::string>> GetVolumeMountPoints(std::string_view volumeName, VolumeApi& api = PlatformVolumeApi());
Result<FreeDiskSpaceResult> GetFreeDiskSpace(std::string_view root, VolumeApi& api = PlatformVolumeApi());

}  // namespace lib::ntapi
