// The Linux stand-in of the native calls and device controls: object-manager paths
// map to the device folder, QUARN_DEVICE_DIR or /dev ("\Device\sda1" is /dev/sda1;
// "\", "\Device" and "\GLOBAL??" list it), beside the disk view's names (diskview.h),
// devices are block devices or image files, exclusive opens and volume locks are
// advisory locks, partition information comes from the partition table in the bytes
// of the disk, and the volume bitmap from an ext2/3/4 file system, else every cluster
// counts as used.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "lib/ntapi/diskview.h"
#include "lib/ntapi/extbitmap.h"
#include "lib/ntapi/le.h"
#include "lib/ntapi/ntapi.h"
#include "lib/ntapi/parttable.h"
#include "lib/utf16le/utf16le.h"
#include "lib/winerror/winerror.h"
#include "lib/sync/thread_safety.h"

namespace lib::ntapi {
namespace {

constexpr NTSTATUS kStatusUnsuccessful = 0xC0000001;
constexpr NTSTATUS kStatusBufferTooSmall = 0xC0000023;

NTSTATUS StatusFromErrno(int e) {
  switch (e) {
    case ENOENT: return 0xC0000034;
    case ENOTDIR: return 0xC000003A;
    case EACCES:
    case EPERM:
    case EROFS: return 0xC0000022;
    case EBUSY:
    case EWOULDBLOCK: return 0xC0000043;
    case EINVAL: return 0xC000000D;
    default: return kStatusUnsuccessful;
  }
}

std::string NameOf(const ObjectAttributes& oa) {
  if (!oa.ObjectName || !oa.ObjectName->Buffer) return {};
  return utf16le::FromUTF16(std::u16string_view(oa.ObjectName->Buffer, oa.ObjectName->Length / 2));
}

std::string DeviceDir() { return diskview::DeviceFolder(); }

bool IsObjectPath(const std::string& obj, size_t* prefixLength = nullptr) {
  for (const char* prefix : {"\\Device", "\\GLOBAL??", "\\??"}) {
    size_t n = std::strlen(prefix);
    if (obj.compare(0, n, prefix) == 0 && (obj.size() == n || obj[n] == '\\')) {
      if (prefixLength) *prefixLength = n;
      return true;
    }
  }
  return obj == "\\";
}

// "\Device\x\y" and "\GLOBAL??\x" to <device folder>/x/y; other paths are native
// paths already.
std::string DevPath(const std::string& obj) {
  size_t n = 0;
  if (!IsObjectPath(obj, &n)) return obj;
  std::string rest = obj.substr(n);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return DeviceDir() + rest;
}

// A link of the device folder whose target is a name of the disk view (a drive letter
// "X:" -> "HarddiskVolume2", a fixture's shadow copy): that name as an object name.
std::optional<std::string> ViewLinkTarget(const std::string& obj) {
  if (!IsObjectPath(obj)) return std::nullopt;
  auto t = fs::Readlink(DevPath(obj));
  if (!t || t->empty() || (*t)[0] == '/') return std::nullopt;
  std::string target = (*t)[0] == '\\' ? *t : "\\Device\\" + *t;
  if (!diskview::Resolve(target)) return std::nullopt;
  return target;
}

// Whether a native path lies in the device folder (nothing is ever created there).
bool InDeviceDir(const std::string& path) {
  std::string dir = DeviceDir();
  std::string p = fs::Clean(path);
  return p == dir || (p.size() > dir.size() && p.compare(0, dir.size(), dir) == 0 && p[dir.size()] == '/');
}

std::string ObjectPathOf(const std::string& dev) {
  std::string dir = DeviceDir();
  if (dev.size() <= dir.size() || dev.compare(0, dir.size(), dir) != 0 || dev[dir.size()] != '/') return dev;
  std::string rest = dev.substr(dir.size());
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return "\\Device" + rest;
}

std::string ReadSysText(const std::string& path) {
  std::ifstream f(path);
  std::string s;
  std::getline(f, s);
  return s;
}

// What the stand-in knows about an open device.
struct DeviceFacts {
  bool block = false;
  int64_t size = 0;
  int64_t sectorSize = 512;
  // For a partition of a disk: its disk and its number there.
  std::string diskPath;
  uint32_t partitionNumber = 0;
  int64_t partitionStart = 0;
};

int Describe(int fd, DeviceFacts* f) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) {
    f->size = st.st_size;
    return 0;
  }
  if (!S_ISBLK(st.st_mode)) return ENOTTY;
  f->block = true;
  uint64_t bytes = 0;
  if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0) return errno;
  f->size = static_cast<int64_t>(bytes);
  int ss = 512;
  if (::ioctl(fd, BLKSSZGET, &ss) == 0 && ss > 0) f->sectorSize = ss;
  std::string sys = "/sys/dev/block/" + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  std::string part = ReadSysText(sys + "/partition");
  if (!part.empty()) {
    f->partitionNumber = static_cast<uint32_t>(std::stoul(part));
    // "start" counts 512-byte units whatever the sector size.
    f->partitionStart = static_cast<int64_t>(std::stoll(ReadSysText(sys + "/start"))) * 512;
    std::string parentDev = ReadSysText(sys + "/../dev");  // "MAJ:MIN"
    std::string uevent;
    std::ifstream ue(sys + "/../uevent");
    for (std::string line; std::getline(ue, line);) {
      if (line.rfind("DEVNAME=", 0) == 0) f->diskPath = "/dev/" + line.substr(8);
    }
  }
  return 0;
}

using le::Put32;
using le::Put64;

class LinuxNtApi final : public NtApi {
 public:
  Call NtCreateFile(int* fd, uint32_t access, const ObjectAttributes& oa, uint32_t, uint32_t share,
                    uint32_t disposition, uint32_t) override {
    std::string name = NameOf(oa);
    // Names of the disk view, links followed (a partition's link to its volume).
    std::optional<diskview::Object> view;
    for (int hops = 0; hops < 8; ++hops) {
      if (auto viaFolder = ViewLinkTarget(name)) name = *viaFolder;
      view = diskview::Resolve(name);
      if (!view || view->kind != diskview::Object::Kind::Link) break;
      name = view->target;
    }
    if (view && view->kind == diskview::Object::Kind::Folder) return {0xC0000024, 0};  // type mismatch
    if (view && view->kind == diskview::Object::Kind::Link) return {0xC0000034, 0};
    const std::string path = view ? view->path : DevPath(name);
    int flags = O_CLOEXEC | ((access & kGenericWrite) ? O_RDWR : O_RDONLY);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // FILE_OPEN_IF makes a missing file, but never anything in the device namespace:
    // devices are there or they are not (a mistyped device name is an error).
    if (disposition == kFileOpenIf && !exists && !IsObjectPath(name) && !InDeviceDir(path)) flags |= O_CREAT;
    // An exclusive open of an existing block device also claims it in the kernel
    // (O_EXCL without O_CREAT): a device that is mounted or claimed is refused.
    if (share == 0 && exists && S_ISBLK(st.st_mode)) flags |= O_EXCL;
    int f = ::open(path.c_str(), flags, 0600);
    if (f < 0) return {StatusFromErrno(errno), 0};
    // Sharing: an exclusive open holds an exclusive lock, a shared open a shared one.
    if (::flock(f, (share == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      int e = errno;
      ::close(f);
      return {StatusFromErrno(e == EWOULDBLOCK ? EBUSY : e), 0};
    }
    *fd = f;
    if (view && view->window) {
      lib::sync::MutexLock lk(mu_);
      windows_[f] = *view;
    }
    return {0, 0};
  }

  fs::FilePtr Adopt(int fd, std::string name) override {
    lib::sync::MutexLock lk(mu_);
    auto it = windows_.find(fd);
    if (it == windows_.end()) return std::make_unique<fs::File>(fd, std::move(name));
    diskview::Object o = std::move(it->second);
    windows_.erase(it);
    lk.Unlock();
    return std::make_unique<diskview::WindowFile>(fd, std::move(name), o);
  }

  Call NtOpenDirectoryObject(uintptr_t* handle, uint32_t, const ObjectAttributes& oa) override {
    std::string obj = NameOf(oa);
    std::vector<std::string> listed;
    if (auto view = diskview::Resolve(obj)) {
      if (view->kind != diskview::Object::Kind::Folder) return {0xC0000039, 0};
      // A disk that cannot be opened (no administrator rights) has no partitions to list.
      if (view->error != 0) return {StatusFromErrno(view->error), 0};
      listed = std::move(view->names);
    } else {
      std::string dir = (obj == "\\GLOBAL??" || obj == "\\??") ? DeviceDir() : DevPath(obj);
      auto f = fs::Open(dir);
      if (!f) return {StatusFromErrno(fs::IsNotExist(f.error()) ? ENOENT : EACCES), 0};
      auto st = (*f)->Stat();
      if (!st || !(*st)->IsDir()) return {0xC0000039, 0};
      auto names = (*f)->Readdirnames(0);
      if (!names) return {kStatusUnsuccessful, 0};
      listed = std::move(*names);
      for (auto& n : diskview::NamesIn(obj)) {
        if (std::find(listed.begin(), listed.end(), n) == listed.end()) listed.push_back(std::move(n));
      }
    }
    auto names = &listed;
    lib::sync::MutexLock lk(mu_);
    *handle = ++next_;
    dirs_[*handle] = std::move(*names);
    return {0, 0};
  }

  Call NtQueryDirectoryObject(uintptr_t handle, std::span<uint8_t> buffer, bool, bool restart, uint32_t* context,
                              uint32_t* returned) override {
    lib::sync::MutexLock lk(mu_);
    auto it = dirs_.find(handle);
    if (it == dirs_.end()) return {0xC0000008, 0};  // invalid handle
    if (restart) *context = 0;
    if (*context >= it->second.size()) return {kStatusNoMoreEntries, 0};
    std::u16string name = utf16le::ToUTF16(it->second[*context]);
    std::u16string type = u"Device";
    size_t need = 2 * sizeof(ObjectDirectoryInformation) + (name.size() + type.size() + 2) * 2;
    if (need > buffer.size()) return {kStatusBufferTooSmall, 0};
    // The entry, an empty terminating entry, then the two strings.
    auto* strings = reinterpret_cast<char16_t*>(buffer.data() + 2 * sizeof(ObjectDirectoryInformation));
    std::memset(buffer.data(), 0, need);
    std::memcpy(strings, name.data(), name.size() * 2);
    char16_t* typeAt = strings + name.size() + 1;
    std::memcpy(typeAt, type.data(), type.size() * 2);
    ObjectDirectoryInformation info;
    info.Name = {static_cast<uint16_t>(name.size() * 2), static_cast<uint16_t>(name.size() * 2 + 2), strings};
    info.TypeName = {static_cast<uint16_t>(type.size() * 2), static_cast<uint16_t>(type.size() * 2 + 2), typeAt};
    std::memcpy(buffer.data(), &info, sizeof info);
    ++*context;
    if (returned) *returned = static_cast<uint32_t>(need);
    return {0, 0};
  }

  Call NtOpenSymbolicLinkObject(uintptr_t* handle, uint32_t, const ObjectAttributes& oa) override {
    if (auto view = diskview::Resolve(NameOf(oa))) {
      if (view->kind != diskview::Object::Kind::Link) return {0xC0000024, 0};
      lib::sync::MutexLock lk(mu_);
      *handle = ++next_;
      links_[*handle] = view->target;
      return {0, 0};
    }
    std::string path = DevPath(NameOf(oa));
    auto t = fs::Readlink(path);
    if (!t) return {StatusFromErrno(fs::IsNotExist(t.error()) ? ENOENT : EINVAL), 0};
    std::string target = *t;
    if (target.empty() || target[0] != '/') {
      target = fs::Clean(path.substr(0, path.rfind('/') + 1) + target);
    }
    lib::sync::MutexLock lk(mu_);
    *handle = ++next_;
    links_[*handle] = ObjectPathOf(target);
    return {0, 0};
  }

  Call NtQuerySymbolicLinkObject(uintptr_t handle, UnicodeString& target, uint32_t* returned) override {
    lib::sync::MutexLock lk(mu_);
    auto it = links_.find(handle);
    if (it == links_.end()) return {0xC0000008, 0};
    std::u16string t = utf16le::ToUTF16(it->second);
    if (t.size() * 2 > target.MaximumLength) return {kStatusBufferTooSmall, 0};
    std::memcpy(target.Buffer, t.data(), t.size() * 2);
    target.Length = static_cast<uint16_t>(t.size() * 2);
    if (returned) *returned = target.Length;
    return {0, 0};
  }

  void CloseHandle(uintptr_t handle) override {
    lib::sync::MutexLock lk(mu_);
    dirs_.erase(handle);
    links_.erase(handle);
  }

  Call DeviceIoControl(fs::File& device, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out,
                       uint32_t* returned) override {
    int fd = device.Fd();
    switch (code) {
      case kFsctlLockVolume:
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return {0, winerror::kAccessDenied};
        return {1, 0};
      case kIoctlDiskGetPartitionInfo:
      case kIoctlDiskGetPartitionInfoEx:
        return PartitionInfo(device, code == kIoctlDiskGetPartitionInfoEx, out, returned);
      case kFsctlGetRetrievalPointerBase:
        if (out.size() < 8) return {0, winerror::kInsufficientBuffer};
        // The file systems known here count clusters from the start of the volume.
        Put64(out, 0, 0);
        *returned = 8;
        return {1, 0};
      case kFsctlGetVolumeBitmap: return VolumeBitmap(device, in, out, returned);
      default: return {0, winerror::kInvalidFunction};
    }
  }

  uint32_t LastError() override { return 0; }

 private:
  Call PartitionInfo(fs::File& device, bool ex, std::span<uint8_t> out, uint32_t* returned) {
    const int fd = device.Fd();
    DeviceFacts f;
    if (int e = Describe(fd, &f)) return {0, winerror::FromLinux(e)};
    auto* window = dynamic_cast<diskview::WindowFile*>(&device);
    if (window) {
      // A window of a disk image: the descriptor is the whole disk's.
      f.diskPath.clear();
      f.sectorSize = window->SectorSize();
      f.partitionNumber = window->PartitionNumber();
      f.partitionStart = window->Offset();
      f.size = window->Length();
    }
    if (out.size() < 48) return {0, winerror::kInsufficientBuffer};
    std::fill(out.begin(), out.end(), 0);
    PartitionStyle style = PartitionStyle::Raw;
    PartitionEntry entry;
    entry.startingOffset = 0;
    entry.length = f.size;
    if (f.partitionNumber != 0) {
      // A partition: its entry in the disk's table.
      int dfd = window ? ::dup(fd) : ::open(f.diskPath.c_str(), O_RDONLY | O_CLOEXEC);
      if (dfd < 0) return {0, winerror::FromLinux(errno)};
      DeviceFacts whole;
      int de = Describe(dfd, &whole);
      diskview::StretchReader disk(dfd);
      auto t = de ? Result<PartitionTable>(Fail(errors::New("the disk's size is unknown")))
                  : ReadPartitionTable(disk, f.sectorSize, whole.size);
      ::close(dfd);
      if (!t) return {0, winerror::kInvalidData};
      style = t->style;
      entry.number = f.partitionNumber;
      entry.startingOffset = f.partitionStart;
      for (const auto& p : t->partitions) {
        if (p.number == f.partitionNumber) {
          entry.length = p.length;
          entry.mbrType = p.mbrType;
          std::memcpy(entry.gptType, p.gptType, 16);
        }
      }
    } else {
      // A whole disk or an image file: the style of its own table, partition 0.
      diskview::StretchReader disk(fd);
      auto t = ReadPartitionTable(disk, f.sectorSize, f.size);
      if (t) style = t->style;
    }
    if (!ex) {
      if (style == PartitionStyle::Gpt) return {0, winerror::kInvalidFunction};
      Put64(out, 0, entry.startingOffset);
      Put64(out, 8, entry.length);
      Put32(out, 16, static_cast<uint32_t>(entry.startingOffset / f.sectorSize));
      Put32(out, 20, entry.number);
      out[24] = entry.mbrType;
      *returned = 32;
      return {1, 0};
    }
    Put32(out, 0, static_cast<uint32_t>(style));
    Put64(out, 8, entry.startingOffset);
    Put64(out, 16, entry.length);
    Put32(out, 24, entry.number);
    if (style == PartitionStyle::Mbr) out[32] = entry.mbrType;
    if (style == PartitionStyle::Gpt) std::memcpy(out.data() + 32, entry.gptType, 16);
    *returned = 144;
    return {1, 0};
  }

  Call VolumeBitmap(fs::File& device, std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t* returned) {
    const int fd = device.Fd();
    if (in.size() < 8 || out.size() < 24) return {0, winerror::kInvalidParameter};
    int64_t start = 0;
    for (int i = 0; i < 8; ++i) start |= static_cast<int64_t>(in[i]) << (8 * i);
    if (start < 0) return {0, winerror::kInvalidParameter};
    DeviceFacts f;
    if (int e = Describe(fd, &f)) return {0, winerror::FromLinux(e)};
    if (auto* window = dynamic_cast<diskview::WindowFile*>(&device)) {
      f.size = window->Length();
      f.sectorSize = window->SectorSize();
    }
    io::ReaderAt& dev = device;
    auto ext = ExtBitmap::Open(dev, f.size);
    if (!ext) {
      if (!errors::Is(ext.error(), ErrImplausibleSuperblock())) return {0, winerror::kCrc};
      ext = std::optional<ExtBitmap>();  // read whole, as an unknown file system
    }
    // Without a known file system: one cluster per sector, all in use.
    int64_t total = *ext ? (*ext)->Blocks() : (f.size + f.sectorSize - 1) / f.sectorSize;
    start &= ~int64_t{7};  // the reply starts on a byte boundary
    if (start >= total) return {0, winerror::kInvalidParameter};
    int64_t remaining = total - start;
    int64_t capacityBits = static_cast<int64_t>(out.size() - 16) * 8;
    int64_t bits = std::min(remaining, capacityBits);
    std::vector<uint8_t> map;
    if (*ext) {
      if (Error err = (*ext)->Fill(dev, start, bits, map)) return {0, winerror::kCrc};
    } else {
      map.assign(static_cast<size_t>((bits + 7) / 8), 0xFF);
    }
    Put64(out, 0, start);
    Put64(out, 8, remaining);
    std::memcpy(out.data() + 16, map.data(), map.size());
    *returned = static_cast<uint32_t>(16 + map.size());
    if (remaining > capacityBits) return {0, winerror::kMoreData};
    return {1, 0};
  }

  lib::sync::Mutex mu_;
  uintptr_t next_ GUARDED_BY(mu_) = 0;
  std::map<uintptr_t, std::vector<std::string>> dirs_ GUARDED_BY(mu_);
  std::map<uintptr_t, std::string> links_ GUARDED_BY(mu_);
  // Windows of disks opened and not yet adopted, by descriptor.
  std::map<int, diskview::Object> windows_ GUARDED_BY(mu_);
};

}  // namespace

NtApi& PlatformNtApi() {
  static LinuxNtApi api;
  return api;
}

}  // namespace lib::ntapi
