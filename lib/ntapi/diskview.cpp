/*
 * Builds a picture of the computer's disks and answers questions about object names from it. Disks
 * finds the disks, Describe reads each one's partition table and file systems, and Disks then
 * numbers the volumes. Resolve, NamesIn and FindVolume each call Disks afresh and search the
 * result, so nothing is cached and a volume number holds only as long as the disks stay the same.
 * StretchReader and WindowFile at the end confine reads to one part of a descriptor; Describe uses
 * the first to read tables and file systems.
 */
#include "lib/ntapi/diskview.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "lib/fmt/sprintf.h"

namespace lib::ntapi::diskview {
namespace {

// A file that is missing or cannot be read gives an empty string, which the callers take as "not
// known".
std::string ReadLine(const std::string& path) {
  std::ifstream f(path);
  std::string s;
  std::getline(f, s);
  return s;
}

bool AllDigits(std::string_view s) {
  // At most 8 digits pass, so the largest value, 99999999, fits an int and std::stoi cannot throw.
  // An empty string is refused for the same reason.
  return !s.empty() && s.size() < 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "Harddisk12" -> 12; -1 for any other name.
int NumberAfter(std::string_view name, std::string_view prefix) {
  // "HarddiskVolume3" with the prefix "Harddisk" leaves "Volume3", which is not a number, so the
  // two kinds of name cannot be mixed up.
  if (name.substr(0, prefix.size()) != prefix || !AllDigits(name.substr(prefix.size()))) return -1;
  return std::stoi(std::string(name.substr(prefix.size())));
}

// Owns the descriptor and closes it on every return path of Describe. A copy would close it twice,
// so it must stay in one place.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Writes 16 bytes as lower-case GUID text. With windowsOrder the first three groups are stored
// little-endian and are turned round first: bytes 00 01 02 ... 0f give
// "03020100-0504-0706-0809-0a0b0c0d0e0f", without it "00010203-0405-0607-0809-0a0b0c0d0e0f".
std::string GuidText(const uint8_t* b, bool windowsOrder) {
  uint8_t r[16];
  std::memcpy(r, b, 16);
  if (windowsOrder) {
    std::reverse(r, r + 4);
    std::reverse(r + 4, r + 6);
    std::reverse(r + 6, r + 8);
  }
  std::string s;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += fmt::Sprintf("%02x", r[i]);
  }
  return s;
}

// The mount table's sources, resolved, for the machine's partitions.
std::vector<std::string> MountSources() {
  std::vector<std::string> out;
  std::ifstream mi("/proc/self/mountinfo");
  for (std::string line; std::getline(mi, line);) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    // The number of optional fields before the "-" varies, so the source is counted from the dash:
    // in "36 35 8:1 / /boot rw shared:1 - ext4 /dev/sda1 rw" it is the second word after it.
    auto dash = std::find(f.begin(), f.end(), "-");
    if (dash == f.end() || f.end() - dash < 3) continue;
    char real[PATH_MAX];
    const std::string& src = *(dash + 2);
    // Links are resolved so that the result can equal a plain "/dev/sda1" in Describe. A source
    // that is no path, such as "tmpfs", is kept as it stands.
    out.push_back(::realpath(src.c_str(), real) ? std::string(real) : src);
  }
  return out;
}

// The disks of the machine: /sys/block entries backed by hardware (loop, RAM and
// mapper devices have no "device" link), optical drives left out.
std::vector<std::pair<std::string, std::string>> MachineDisks() {
  std::vector<std::pair<std::string, std::string>> out;  // sys name, device path
  auto f = fs::Open("/sys/block");
  if (!f) return out;
  auto names = (*f)->Readdirnames(0);
  if (!names) return out;
  // A disk's number is its place in this list, so the order must not depend on how the folder
  // happens to be read.
  std::sort(names->begin(), names->end());
  for (const auto& n : *names) {
    if (n.rfind("sr", 0) == 0) continue;
    struct stat st {};
    if (::stat(("/sys/block/" + n + "/device").c_str(), &st) != 0) continue;
    out.emplace_back(n, "/dev/" + n);
  }
  return out;
}

// The kernel's device of partition number on the machine's disk sysName.
std::string MachinePartitionDevice(const std::string& sysName, uint32_t number) {
  auto f = fs::Open("/sys/block/" + sysName);
  if (!f) return {};
  auto names = (*f)->Readdirnames(0);
  if (!names) return {};
  for (const auto& n : *names) {
    // The device name is looked up, not composed, because the kernel names partitions in different
    // ways ("sda1", "nvme0n1p1"). Entries that are not partitions have no such file and give an
    // empty line.
    std::string p = ReadLine("/sys/block/" + sysName + "/" + n + "/partition");
    if (!p.empty() && AllDigits(p) && static_cast<uint32_t>(std::stoul(p)) == number) return "/dev/" + n;
  }
  return {};
}

// Gathers what can be learnt of one disk, from the least to the most demanding source, and returns
// early with what it has so far. Only a failed open sets openError; an unreadable table just
// leaves the partitions empty. An empty sysName means an entry of the device folder, for which
// neither /sys nor the mount table is asked.
ViewDisk Describe(int number, const std::string& path, const std::string& sysName) {
  ViewDisk d;
  d.number = number;
  d.path = path;
  d.sysName = sysName;
  if (!sysName.empty()) {
    // The kernel's records need no rights to read; "size" counts 512-byte units.
    std::string size = ReadLine("/sys/block/" + sysName + "/size");
    std::string ss = ReadLine("/sys/block/" + sysName + "/queue/logical_block_size");
    // Up to 16 digits are let through: even 9999999999999999 times 512 is about 5.1e18, still
    // below the int64_t limit of about 9.2e18.
    bool digits = !size.empty() && size.size() < 17 &&
                  std::all_of(size.begin(), size.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (digits) d.size = std::atoll(size.c_str()) * 512;
    if (AllDigits(ss)) d.sectorSize = std::atoll(ss.c_str());
  }
  Fd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (fd.fd < 0) {
    d.openError = errno;
    return d;
  }
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) return d;
  // fstat gives no useful size for a block device, so the kernel is asked; if that fails, the
  // values from /sys stay. An image file has its own length and keeps the default sector size of
  // 512.
  if (S_ISBLK(st.st_mode)) {
    uint64_t bytes = 0;
    if (::ioctl(fd.fd, BLKGETSIZE64, &bytes) == 0) d.size = static_cast<int64_t>(bytes);
    int ss = 512;
    if (::ioctl(fd.fd, BLKSSZGET, &ss) == 0 && ss > 0) d.sectorSize = ss;
  } else {
    d.size = st.st_size;
  }
  StretchReader whole(fd.fd, 0, d.size);
  auto t = ReadPartitionTable(whole, d.sectorSize, d.size);
  if (!t) return d;
  std::vector<std::string> mounted;
  if (!sysName.empty()) mounted = MountSources();
  for (const auto& e : t->partitions) {
    ViewPartition p;
    p.number = e.number;
    p.start = e.startingOffset;
    p.length = e.length;
    if (!sysName.empty()) p.device = MachinePartitionDevice(sysName, e.number);
    // Only what lies on the disk is read; an entry beyond its end has no file system.
    int64_t readable = std::max<int64_t>(0, std::min(e.length, d.size - e.startingOffset));
    StretchReader part(fd.fd, e.startingOffset, readable);
    if (auto facts = ReadFilesystemFacts(part, readable)) p.fs = *facts;
    // A mounted partition counts as a volume even when its file system is not one that
    // ReadFilesystemFacts knows.
    bool isMounted = !p.device.empty() && std::find(mounted.begin(), mounted.end(), p.device) != mounted.end();
    if (p.fs || isMounted) {
      static const uint8_t kZero[16] = {};
      // The GUID comes from the file system's own UUID, else from the GPT entry's id, else it is
      // made up. For signature 0x1234abcd and start 1048576 the made-up one is
      // "1234abcd-0000-0000-0000-000000100000".
      if (p.fs && p.fs->uuid) {
        p.guid = GuidText(p.fs->uuid->data(), false);
      } else if (t->style == PartitionStyle::Gpt && std::memcmp(e.gptId, kZero, 16) != 0) {
        p.guid = GuidText(e.gptId, true);
      } else {
        // An MBR volume: named after the disk's signature and where it starts, so the
        // name stays as long as the table does.
        p.guid = fmt::Sprintf("%08x-0000-0000-0000-%012x", t->mbrSignature, static_cast<uint64_t>(e.startingOffset));
      }
      p.volume = -1;  // numbered once all disks are known
    }
    d.partitions.push_back(std::move(p));
  }
  return d;
}

// The parts of an object name. A successful Parse sets just one of disk, volume and guid; the
// others keep -1 or empty, which match no disk or volume.
struct Parsed {
  int disk = -1;      // "\Device\HarddiskN[\PartitionM]"
  int partition = -1;
  int volume = -1;    // "\Device\HarddiskVolumeK"
  std::string guid;   // "\GLOBAL??\Volume{g}"
  bool diskFolder = false;
};

std::optional<Parsed> Parse(std::string_view name) {
  Parsed p;
  // Cuts the prefix off name itself, so the checks that follow see only the rest. When the prefix
  // does not match, name stays whole for the next try.
  auto strip = [&](std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return false;
    name.remove_prefix(prefix.size());
    return true;
  };
  if (strip("\\Device\\")) {
    if (int k = NumberAfter(name, "HarddiskVolume"); k >= 0) {
      p.volume = k;
      return p;
    }
    size_t slash = name.find('\\');
    int n = NumberAfter(name.substr(0, slash), "Harddisk");
    if (n < 0) return std::nullopt;
    p.disk = n;
    if (slash == std::string_view::npos) {
      p.diskFolder = true;
      return p;
    }
    int m = NumberAfter(name.substr(slash + 1), "Partition");
    if (m < 0) return std::nullopt;
    p.partition = m;
    return p;
  }
  if (strip("\\GLOBAL??\\") || strip("\\??\\")) {
    // The prefix and the closing brace take 8 characters, so "Volume{}" is refused: "Volume{ab}"
    // has 10, and the 2 from position 7 are the GUID.
    if (name.size() > 8 && name.substr(0, 7) == "Volume{" && name.back() == '}') {
      p.guid = std::string(name.substr(7, name.size() - 8));
      return p;
    }
  }
  return std::nullopt;
}

std::string ToLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Says what to open for a whole disk (p null) or a partition. A partition with a kernel device is
// opened through it from offset 0; any other becomes a window of the disk, cut at the disk's end:
// start 800000 and length 500000 on 1000000 bytes leave 200000, and a start beyond the end leaves
// 0.
Object DeviceOf(const ViewDisk& d, const ViewPartition* p) {
  Object o;
  o.kind = Object::Kind::Device;
  o.sectorSize = d.sectorSize;
  o.path = d.path;
  o.length = d.size;
  if (p) {
    o.partitionNumber = p->number;
    if (!p->device.empty()) {
      o.path = p->device;
      o.length = p->length;
    } else {
      o.window = true;
      o.offset = p->start;
      o.length = std::max<int64_t>(0, std::min(p->length, d.size - p->start));
    }
  }
  return o;
}

}  // namespace

std::string DeviceFolder() {
  const char* d = std::getenv("QUARN_DEVICE_DIR");
  // An empty setting counts as none. Trailing slashes go because FindVolume compares link targets
  // with this folder plus one "/"; a lone "/" is kept.
  std::string dir = d && *d ? d : "/dev";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// With a device folder the numbers come from the file names and may have gaps: Harddisk0 and
// Harddisk2 stay 0 and 2. Without one they count up from 0 in name order.
std::vector<ViewDisk> Disks() {
  std::vector<ViewDisk> disks;
  const char* setting = std::getenv("QUARN_DEVICE_DIR");
  if (setting && *setting) {
    std::string dir = DeviceFolder();
    auto f = fs::Open(dir);
    if (f) {
      if (auto names = (*f)->Readdirnames(0)) {
        std::vector<std::pair<int, std::string>> found;
        for (const auto& n : *names) {
          // A folder of that name is a plain part of the device folder, not a disk.
          struct stat st {};
          int k = NumberAfter(n, "Harddisk");
          // stat follows links, so a link to an image or a block device counts as a disk too.
          if (k < 0 || ::stat((dir + "/" + n).c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
            continue;
          }
          found.emplace_back(k, dir + "/" + n);
        }
        // Sorted by number, not by text, so Harddisk10 comes after Harddisk2.
        std::sort(found.begin(), found.end());
        for (const auto& [k, path] : found) disks.push_back(Describe(k, path, ""));
      }
    }
  } else {
    int k = 0;
    for (const auto& [sys, path] : MachineDisks()) disks.push_back(Describe(k++, path, sys));
  }
  int volume = 0;
  for (auto& d : disks) {
    for (auto& p : d.partitions) {
      // Describe left -1 on volumes and 0 elsewhere. The count runs on across disks: two volumes
      // on the first and one on the second become 1, 2 and 3.
      if (p.volume != 0) p.volume = ++volume;
    }
  }
  return disks;
}

// Takes one step only: a volume's GUID name, or the "PartitionM" name of a partition that is a
// volume, gives a Link to "\Device\HarddiskVolumeK", and resolving that target gives the Device.
// Nothing is returned for a name that the view does not have.
std::optional<Object> Resolve(std::string_view objectName) {
  auto parsed = Parse(objectName);
  if (!parsed) return std::nullopt;
  auto disks = Disks();
  if (parsed->disk >= 0) {
    auto d = std::find_if(disks.begin(), disks.end(), [&](const ViewDisk& x) { return x.number == parsed->disk; });
    if (d == disks.end()) return std::nullopt;
    if (parsed->diskFolder) {
      Object o;
      o.kind = Object::Kind::Folder;
      // A disk that could not be opened still has a folder, with "Partition0" alone in it and the
      // errno alongside.
      o.error = d->openError;
      o.names.push_back("Partition0");
      for (const auto& p : d->partitions) o.names.push_back(fmt::Sprintf("Partition%d", p.number));
      return o;
    }
    if (parsed->partition == 0) return DeviceOf(*d, nullptr);
    for (const auto& p : d->partitions) {
      if (static_cast<int>(p.number) != parsed->partition) continue;
      if (p.volume > 0) {
        Object o;
        o.kind = Object::Kind::Link;
        o.target = fmt::Sprintf("\\Device\\HarddiskVolume%d", p.volume);
        return o;
      }
      return DeviceOf(*d, &p);
    }
    return std::nullopt;
  }
  for (const auto& d : disks) {
    for (const auto& p : d.partitions) {
      if (p.volume <= 0) continue;
      if (parsed->volume == p.volume) return DeviceOf(d, &p);
      // Only the asked name needs lowering, as the stored GUID is written in lower case.
      if (!parsed->guid.empty() && ToLower(parsed->guid) == p.guid) {
        Object o;
        o.kind = Object::Kind::Link;
        o.target = fmt::Sprintf("\\Device\\HarddiskVolume%d", p.volume);
        return o;
      }
    }
  }
  return std::nullopt;
}

std::vector<std::string> NamesIn(std::string_view folder) {
  std::vector<std::string> names;
  bool device = folder == "\\Device";
  bool global = folder == "\\GLOBAL??" || folder == "\\??";
  // The folder name must match exactly; any other gives an empty list, without looking at the
  // disks.
  if (!device && !global) return names;
  for (const auto& d : Disks()) {
    if (device) names.push_back(fmt::Sprintf("Harddisk%d", d.number));
    for (const auto& p : d.partitions) {
      if (p.volume <= 0) continue;
      names.push_back(device ? fmt::Sprintf("HarddiskVolume%d", p.volume) : "Volume{" + p.guid + "}");
    }
  }
  return names;
}

// Turns the root into an object name, parses it and looks for the partition it means. Only
// partitions counted as volumes are found, even when the link names one by disk and partition.
std::optional<VolumeRef> FindVolume(std::string_view root) {
  std::string r(root);
  while (!r.empty() && (r.back() == '\\' || r.back() == '/')) r.pop_back();
  std::string object;
  if (r.size() == 2 && r[1] == ':' && fs::IsDriveLetter(r.substr(0, 1))) {
    // A drive letter exists only as a link of the device folder.
    auto t = fs::Readlink(DeviceFolder() + "/" + r);
    if (!t) return std::nullopt;
    std::string target = *t;
    // With the folder "/images", a link "C:" to "/images/HarddiskVolume1" or to "HarddiskVolume1"
    // becomes "\Device\HarddiskVolume1". A target that starts with a backslash is taken as a full
    // object name; one that still holds a "/" leads elsewhere and is refused.
    if (target.rfind(DeviceFolder() + "/", 0) == 0) target = target.substr(DeviceFolder().size() + 1);
    if (target.find('/') != std::string::npos && target.rfind("\\", 0) != 0) return std::nullopt;
    object = target.rfind("\\", 0) == 0 ? target : "\\Device\\" + target;
  } else if (r.rfind("\\\\?\\", 0) == 0 || r.rfind("\\\\.\\", 0) == 0) {
    object = "\\GLOBAL??\\" + r.substr(4);
  } else {
    return std::nullopt;
  }
  auto parsed = Parse(object);
  if (!parsed) return std::nullopt;
  for (const auto& d : Disks()) {
    for (const auto& p : d.partitions) {
      if (p.volume <= 0) continue;
      bool byVolume = parsed->volume == p.volume;
      bool byGuid = !parsed->guid.empty() && ToLower(parsed->guid) == p.guid;
      bool byPartition = parsed->disk == d.number && parsed->partition == static_cast<int>(p.number);
      // The disk and partition are copied, as the list from Disks ends with this loop.
      if (byVolume || byGuid || byPartition) return VolumeRef{d, p};
    }
  }
  return std::nullopt;
}

// Fills p as far as the stretch goes: at offset 600 of a length of 1000, a 512-byte p gets 400
// bytes. An error drops what was read before it, while an early end of the file gives a short
// count, or Eof if nothing was read.
Result<size_t> StretchReader::ReadAt(std::span<uint8_t> p, int64_t off) {
  if (off >= length_) return Fail(io::Eof());
  size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(p.size()), length_ - off));
  size_t got = 0;
  while (got < want) {
    ssize_t n = ::pread(fd_, p.data() + got, want - got, offset_ + off + static_cast<int64_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errors::FromErrno(errno));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got == 0 && !p.empty()) return Fail(io::Eof());
  return got;
}

// ---- WindowFile ----

Result<size_t> WindowFile::ReadAt(std::span<uint8_t> p, int64_t off) {
  if (off < 0) return Fail(errors::New("negative offset"));
  if (off >= length_) return Fail(io::Eof());
  // Cuts p at the window's end, then shifts to the disk's offset. The base class is named because
  // a plain ReadAt would call this method again.
  auto n = fs::File::ReadAt(p.first(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(p.size()), length_ - off))),
                            offset_ + off);
  return n;
}

// Goes through ReadAt so that the window's limits hold here too. The position is the window's own
// and moves only by what was read; a failure leaves it alone.
Result<size_t> WindowFile::Read(std::span<uint8_t> p) {
  if (p.empty()) return 0;
  auto n = ReadAt(p, pos_);
  if (n) pos_ += static_cast<int64_t>(*n);
  return n;
}

Result<size_t> WindowFile::Write(std::span<const uint8_t>) {
  return Fail(errors::Errorf("write %s: a partition of the disk view is read-only", Name()));
}

// A position past the end is allowed, and the next Read then gives Eof; one before the start is
// refused and changes nothing. In a window of 4096 bytes, -512 from the end gives 3584.
Result<int64_t> WindowFile::Seek(int64_t offset, io::Whence whence) {
  int64_t base = whence == io::Whence::Start ? 0 : whence == io::Whence::Current ? pos_ : length_;
  if (base + offset < 0) return Fail(errors::Errorf("seek %s: invalid argument", Name()));
  pos_ = base + offset;
  return pos_;
}

}  // namespace lib::ntapi::diskview
