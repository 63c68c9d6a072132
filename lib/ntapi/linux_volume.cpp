// The Linux stand-in of the volume functions: volume information and free space from
// statfs of the root, mount points of a volume (a device path) from the mount table.
// Volumes of the disk view (drive-letter links, "\\?\Volume{GUID}\") answer from their
// file system's own first sectors.
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "lib/ntapi/diskview.h"
#include "lib/ntapi/ntapi.h"
#include "lib/utf16le/utf16le.h"
#include "lib/winerror/winerror.h"

namespace lib::ntapi {
namespace {

// Text that cannot be decoded becomes an empty string instead of an error, so the callers have no
// separate decode failure to handle.
std::string Decode(std::span<const uint8_t> b) {
  auto s = utf16le::UTF16LEBytesToString_SkipTrailingNulls(b);
  return s ? *s : std::string();
}

std::string FilesystemName(int64_t type) {
  // The cast keeps the low 32 bits. Where f_type is a signed 32-bit field, 0x9123683E arrives as a
  // negative int64_t and would match no case without it.
  switch (static_cast<uint32_t>(type)) {
    case 0xEF53: return "ext4";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "XFS";
    case 0x4D44: return "FAT";
    case 0x5346544E: return "NTFS";
    case 0x2011BAB0: return "exFAT";
    case 0x01021994: return "tmpfs";
    case 0x794C7630: return "overlay";
    case 0x65735546: return "fuseblk";
    case 0x9FA0: return "proc";
    case 0x6969: return "NFS";
    case 0xFF534D42:
    case 0xFE534D42: return "CIFS";
    default: return "unknown";
  }
}

// Mount-table fields are escaped as octal (\040 for a blank).
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Three more characters must follow the backslash, otherwise it is kept. In "my\040disk" the
    // digits are octal for 32, which gives "my disk", and i moves past them.
    if (s[i] == '\\' && i + 3 < s.size()) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Clips the text and terminates it: 262 units take at most 261 of text. dst must hold at least one
// unit, since size() - 1 wraps around on an empty span.
void Copy(std::span<char16_t> dst, const std::string& s) {
  std::u16string u = utf16le::ToUTF16(s);
  size_t n = std::min(u.size(), dst.size() - 1);
  std::copy(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(n), dst.begin());
  dst[n] = u'\0';
}

// The root of a mounted volume of the disk view: its first mount folder, else empty.
std::string MountedRoot(const diskview::VolumeRef& v);

// The interface returns 32-bit counts, so a larger value is pinned to 4294967295 rather than
// wrapped to a small one.
uint32_t Cap32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

class LinuxVolumeApi final : public VolumeApi {
 public:
  uint32_t GetVolumeInformationW(std::span<const uint8_t> root16, std::span<char16_t> name, uint32_t* serial,
                                 uint32_t* maxComponent, uint32_t* flags, std::span<char16_t> fsName) override {
    std::string root = Decode(root16);
    if (auto v = diskview::FindVolume(root)) {
      // A parsed file system answers directly, so the volume need not be mounted. Without one,
      // statfs needs a mount folder, and a volume with neither reports kNotReady.
      if (v->partition.fs) {
        const auto& f = *v->partition.fs;
        *serial = f.serial;
        *maxComponent = 255;
        *flags = 0x3;
        Copy(name, f.label);
        Copy(fsName, f.name);
        return 0;
      }
      root = MountedRoot(*v);
      if (root.empty()) return winerror::kNotReady;
    }
    struct statfs st {};
    if (::statfs(root.c_str(), &st) != 0) return winerror::FromLinux(errno);
    int v[2];
    static_assert(sizeof(v) == sizeof(st.f_fsid));
    // The identifier is opaque, so its bytes are copied out and both halves are folded into one
    // 32-bit serial by XOR.
    std::memcpy(v, &st.f_fsid, sizeof v);
    *serial = static_cast<uint32_t>(v[0]) ^ static_cast<uint32_t>(v[1]);
    *maxComponent = static_cast<uint32_t>(st.f_namelen);
    *flags = 0x3;  // case-sensitive search, case-preserved names
    Copy(name, "");
    Copy(fsName, FilesystemName(st.f_type));
    return 0;
  }

  uint32_t GetVolumePathNamesForVolumeNameW(std::span<const uint8_t> name16, std::span<char16_t> buf,
                                            uint32_t length, uint32_t* returned) override {
    std::string name = Decode(name16);
    if (auto v = diskview::FindVolume(name)) {
      // Only the kernel's partitions are mounted; a disk image's never are.
      if (v->partition.device.empty()) {
        *returned = 0;
        return 0;
      }
      name = v->partition.device;
    }
    char real[PATH_MAX];
    // Both sides of the comparison are resolved, so a symlink matches the device it points to. A
    // name that realpath cannot resolve is compared as it stands.
    if (::realpath(name.c_str(), real)) name = real;
    std::ifstream mi("/proc/self/mountinfo");
    std::u16string multi;
    for (std::string line; std::getline(mi, line);) {
      std::istringstream in(line);
      std::vector<std::string> f;
      for (std::string w; in >> w;) f.push_back(w);
      // The optional fields before the dash vary in number, so the source is found relative to the
      // dash. In "36 35 8:1 / /mnt rw - ext4 /dev/sda1 rw" the dash is f[6], the source f[8] and
      // the mount point f[4]. A line without a dash leaves dash at f.size() and is skipped.
      size_t dash = 0;
      while (dash < f.size() && f[dash] != "-") ++dash;
      if (dash + 2 >= f.size() || f.size() < 5) continue;
      std::string source = Unescape(f[dash + 2]);
      if (::realpath(source.c_str(), real)) source = real;
      if (source != name) continue;
      std::string mp = Unescape(f[4]);
      if (mp != "/") mp += "/";
      multi += utf16le::ToUTF16(mp);
      multi.push_back(u'\0');
    }
    if (multi.empty()) {
      *returned = 0;
      return 0;
    }
    // The second zero ends the list. Mounts at / and /mnt/a give 2 + 8 + 1 = 11 units.
    multi.push_back(u'\0');
    *returned = static_cast<uint32_t>(multi.size());
    if (multi.size() > length || multi.size() > buf.size()) return winerror::kMoreData;
    std::copy(multi.begin(), multi.end(), buf.begin());
    return 0;
  }

  uint32_t GetDiskFreeSpaceW(std::span<const uint8_t> root16, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector,
                             uint32_t* freeClusters, uint32_t* totalClusters) override {
    std::string root = Decode(root16);
    if (auto v = diskview::FindVolume(root)) {
      if (v->partition.fs) {
        const auto& f = *v->partition.fs;
        *bytesPerSector = Cap32(static_cast<uint64_t>(f.bytesPerSector));
        *sectorsPerCluster = Cap32(static_cast<uint64_t>(f.sectorsPerCluster));
        *freeClusters = Cap32(static_cast<uint64_t>(f.freeClusters));
        *totalClusters = Cap32(static_cast<uint64_t>(f.totalClusters));
        return 0;
      }
      root = MountedRoot(*v);
      if (root.empty()) return winerror::kNotReady;
    }
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0) return winerror::FromLinux(errno);
    // f_bavail and f_blocks count units of f_frsize, so that is the cluster size to report. A
    // 4096-byte unit becomes 8 sectors of 512 bytes.
    uint64_t cluster = st.f_frsize ? st.f_frsize : st.f_bsize;
    *bytesPerSector = 512;
    *sectorsPerCluster = Cap32(cluster >= 512 ? cluster / 512 : 1);
    *freeClusters = Cap32(st.f_bavail);
    *totalClusters = Cap32(st.f_blocks);
    return 0;
  }
};

// Looks the device path up through the platform API and keeps the first string, since the view
// stops at the first zero. A failure, including a list over 4096 units, gives an empty string.
std::string MountedRoot(const diskview::VolumeRef& v) {
  if (v.partition.device.empty()) return {};
  std::vector<uint8_t> bytes = utf16le::StringToUTF16LEBytes(v.partition.device, true);
  std::vector<char16_t> buf(4096);
  uint32_t returned = 0;
  if (PlatformVolumeApi().GetVolumePathNamesForVolumeNameW(bytes, buf, static_cast<uint32_t>(buf.size()), &returned) != 0 ||
      returned == 0) {
    return {};
  }
  return utf16le::FromUTF16(std::u16string_view(buf.data()));
}

}  // namespace

VolumeApi& PlatformVolumeApi() {
  static LinuxVolumeApi api;
  return api;
}

}  // namespace lib::ntapi
