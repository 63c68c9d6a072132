/*
 * Turns statx results into NativeFileInfo objects. StatAt starts from a path relative to a folder
 * and StatFd from an open descriptor; both look for the marker attribute on regular files and
 * folders alone, then hand the raw statx and that one flag to the constructor. The constructor
 * derives size, attributes, mode and times from them through the small helpers. A process-wide
 * flag remembers when the kernel lacks getxattrat, so later look-ups go straight to the path
 * route.
 */
#include "lib/fs/native.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include "lib/winefs/marker.h"

namespace lib::fs {
namespace {

Time FromStatx(const struct statx_timestamp& ts) {
  return Time(std::chrono::duration_cast<Time::duration>(std::chrono::seconds(ts.tv_sec) +
                                                         std::chrono::nanoseconds(ts.tv_nsec)));
}

// The attribute's presence looked up relative to an open folder, where the kernel can
// (getxattrat, since Linux 6.13): one path element to resolve instead of the whole path.
// nullopt when the kernel cannot.
std::optional<bool> MarkerAt(int dirfd, const std::string& path, bool follow) {
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
  constexpr long kGetxattrat = 464;  // the same number in both tables
  // The kernel reads this struct directly, so field order and widths are fixed; its size goes
  // along as the last argument.
  struct Args {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
  };
  // Relaxed order is enough because no other data is published through the flag; threads that race
  // here just make one more failing call.
  static std::atomic<bool> missing{false};
  if (missing.load(std::memory_order_relaxed)) return std::nullopt;
  // A null buffer of size 0 asks for the value's length alone, so an attribute with an empty value
  // returns 0 and still counts as present.
  Args args{0, 0, 0};
  long n = ::syscall(kGetxattrat, dirfd, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, winefs::kMarkerAttribute,
                     &args, sizeof args);
  if (n >= 0) return true;
  if (errno == ENOSYS) {
    missing.store(true, std::memory_order_relaxed);
    return std::nullopt;
  }
  // A filter of system calls may refuse it outright, an older kernel its arguments.
  if (errno == EPERM || errno == EINVAL || errno == E2BIG) return std::nullopt;
  // Other errors, such as ENODATA for a file without the attribute, are a definite no, and the
  // caller does not go on to the path route.
  return false;
#else
  (void)dirfd, (void)path, (void)follow;
  return std::nullopt;
#endif
}

bool HasEfsMarker(int dirfd, const std::string& path, bool follow, const std::string* attrPath) {
  // Only regular files and folders can carry the marker; symbolic links cannot hold
  // user attributes.
  if (dirfd != AT_FDCWD && (path.empty() || path[0] != '/')) {
    // The condition tests whether there was an answer, not what it was: a returned false ends the
    // search here.
    if (auto at = MarkerAt(dirfd, path, follow)) return *at;
  }
  std::string full = attrPath ? *attrPath : path;
  if (!attrPath && dirfd != AT_FDCWD && (path.empty() || path[0] != '/')) {
    // The /proc link leads to the open folder: dirfd 7 with "a/b" becomes "/proc/self/fd/7/a/b".
    full = "/proc/self/fd/" + std::to_string(dirfd) + "/" + path;
  }
  ssize_t n = follow ? getxattr(full.c_str(), winefs::kMarkerAttribute, nullptr, 0)
                     : lgetxattr(full.c_str(), winefs::kMarkerAttribute, nullptr, 0);
  return n >= 0;
}

}  // namespace

namespace {

Time ModTimeOf(const struct statx& st) { return FromStatx(st.stx_mtime); }

int64_t SizeOf(const struct statx& st) {
  return (st.stx_mode & S_IFMT) == S_IFDIR ? 0 : static_cast<int64_t>(st.stx_size);
}

uint32_t AttributesOf(const struct statx& st, bool encrypted) {
  uint32_t attrs = 0;
  // A symbolic link gets the reparse flag alone, so its permission bits and blocks are never
  // looked at.
  const uint32_t type = st.stx_mode & S_IFMT;
  if (type == S_IFLNK) return kAttrReparsePoint;
  if ((st.stx_mode & S_IWUSR) == 0) attrs |= kAttrReadonly;
  if (type == S_IFDIR) attrs |= kAttrDirectory;
  if (type == S_IFREG) {
    attrs |= kAttrArchive;
    // stx_blocks counts 512-byte units whatever the file system's block size: 8 blocks are 4096
    // bytes, sparse for a size of 10000 but not for 100.
    if (st.stx_blocks * 512 < st.stx_size) attrs |= kAttrSparseFile;
  }
  if (st.stx_attributes & STATX_ATTR_COMPRESSED) attrs |= kAttrCompressed;
  if (encrypted) attrs |= kAttrEncrypted;
  return attrs;
}

FileMode ModeOf(const struct statx& st, uint32_t attrs) {
  const uint32_t type = st.stx_mode & S_IFMT;
  // Block devices and sockets stay Disk here and are told apart by the flags added below.
  HandleKind kind = HandleKind::Disk;
  if (type == S_IFCHR) kind = HandleKind::CharDevice;
  if (type == S_IFIFO) kind = HandleKind::Pipe;
  FileMode mode = ModeFromAttributes(attrs, kind);
  // The attributes know only read-only or not; here the permission bits themselves
  // are at hand, and a restore on this system puts them back.
  if (type != S_IFLNK) mode = (mode & ~ModePerm) | (st.stx_mode & 0777);
  if (type == S_IFCHR || type == S_IFBLK) mode |= ModeDevice;
  if (type == S_IFSOCK) mode |= ModeSocket;
  return mode;
}

Win32FileAttributeData RecordOf(const struct statx& st, uint32_t attrs) {
  Win32FileAttributeData rec;
  rec.FileAttributes = attrs;
  // Not every file system records a birth time; the mask bit says whether the field was filled,
  // and the change time stands in otherwise.
  rec.CreationTime = FiletimeFromTime(FromStatx((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime));
  rec.LastAccessTime = FiletimeFromTime(FromStatx(st.stx_atime));
  rec.LastWriteTime = FiletimeFromTime(ModTimeOf(st));
  uint64_t sz = static_cast<uint64_t>(SizeOf(st));
  // 5 GiB is 0x140000000, which splits into High 1 and Low 0x40000000.
  rec.FileSizeHigh = static_cast<uint32_t>(sz >> 32);
  rec.FileSizeLow = static_cast<uint32_t>(sz & 0xFFFFFFFFu);
  return rec;
}

}  // namespace

NativeFileInfo::NativeFileInfo(std::string name, const struct statx& st, bool encrypted)
    : SimpleFileInfo(std::move(name), SizeOf(st), ModeOf(st, AttributesOf(st, encrypted)), ModTimeOf(st),
                     RecordOf(st, AttributesOf(st, encrypted))) {
  // Major goes in the upper half and minor in the lower, so 8:1 becomes 0x800000001. rdev below
  // uses the system's own makedev layout, so the two values are not comparable.
  unix_.dev = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
  unix_.ino = st.stx_ino;
  unix_.nlink = st.stx_nlink;
  unix_.uid = st.stx_uid;
  unix_.gid = st.stx_gid;
  unix_.rdev = makedev(st.stx_rdev_major, st.stx_rdev_minor);
  // The whole mode word is kept, including the type and the setuid, setgid and sticky bits that
  // ModeOf's 0777 mask leaves out.
  unix_.mode = st.stx_mode;
  unix_.blocks = static_cast<int64_t>(st.stx_blocks);
}

Result<FileInfoPtr> StatAt(int dirfd, const std::string& path, bool follow, std::string name,
                           const std::string* attrPath) {
  struct statx st {};
  int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  if (path.empty()) return Fail(errors::FromErrno(ENOENT));
  if (statx(dirfd, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
    return Fail(errors::FromErrno(errno));
  }
  uint32_t type = st.stx_mode & S_IFMT;
  // With follow false a link keeps its own type here, so it is never asked for the attribute, nor
  // are devices, pipes and sockets.
  bool enc = (type == S_IFREG || type == S_IFDIR) && HasEfsMarker(dirfd, path, follow, attrPath);
  return std::make_shared<const NativeFileInfo>(std::move(name), st, enc);
}

Result<FileInfoPtr> StatFd(int fd, std::string name) {
  struct statx st {};
  // The empty path with AT_EMPTY_PATH makes statx describe the descriptor itself.
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
    return Fail(errors::FromErrno(errno));
  }
  uint32_t type = st.stx_mode & S_IFMT;
  bool enc = false;
  if (type == S_IFREG || type == S_IFDIR) enc = fgetxattr(fd, winefs::kMarkerAttribute, nullptr, 0) >= 0;
  return std::make_shared<const NativeFileInfo>(std::move(name), st, enc);
}

std::string BaseName(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Stripping stops at one character, so "///" arrives here as "/", while "a/b//" has become "a/b"
  // and yields "b".
  if (path == "/") return "/";
  auto pos = path.rfind('/');
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

}  // namespace lib::fs
