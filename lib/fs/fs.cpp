/*
 * Wraps the Linux file calls and turns their failures into PathError values that keep the cause
 * findable, so callers can ask IsNotExist and its siblings instead of looking at errno. Lstat
 * takes the link's own information from StatAt, asks GetReparseType for the tag and lets
 * ActionForTag choose between that information, a folder view of it and Stat. LstatIn is a
 * shortcut for plain entries and hands the rest to Lstat. MkdirAll, RemoveIfExists and TempFile
 * build on the simpler wrappers and on NewUUID, which keeps a pool of random bytes per thread. The
 * volume part puts the platform's calls behind VolumePathApi, so that the choice between them runs
 * against any implementation.
 */
#include "lib/fs/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "lib/fs/native.h"
#include "lib/utf16le/utf16le.h"
#include "lib/winerror/winerror.h"

namespace lib::fs {

// ---- Errors ----

Error MakePathError(std::string op, std::string path, Error cause) {
  return errors::Make<PathError>(std::move(op), std::move(path), std::move(cause));
}

Error MakePathErrno(std::string op, std::string path, int err) {
  return MakePathError(std::move(op), std::move(path), errors::FromErrno(err));
}

// Both families of codes are checked because this layer raises both: the system calls bring errno
// values, while MkdirAll reports a Windows code for a non-folder in its way. ENOTDIR counts
// because a path below a plain file cannot exist.
bool IsNotExist(const Error& err) {
  return errors::Is(err, errors::FromErrno(ENOENT)) || errors::Is(err, errors::FromErrno(ENOTDIR)) ||
         errors::Is(err, winerror::Errno(winerror::kFileNotFound)) ||
         errors::Is(err, winerror::Errno(winerror::kPathNotFound));
}

// ENOTEMPTY counts as well, so the failed removal of a folder that still has entries also answers
// true here.
bool IsExist(const Error& err) {
  return errors::Is(err, errors::FromErrno(EEXIST)) || errors::Is(err, errors::FromErrno(ENOTEMPTY)) ||
         errors::Is(err, winerror::Errno(winerror::kFileExists)) ||
         errors::Is(err, winerror::Errno(winerror::kAlreadyExists));
}

bool IsPermission(const Error& err) {
  return errors::Is(err, errors::FromErrno(EACCES)) || errors::Is(err, errors::FromErrno(EPERM)) ||
         errors::Is(err, winerror::Errno(winerror::kAccessDenied));
}

// ---- Path wrappers ----

// The process's file-creation mask, read without changing it (umask(2) can only be
// read by setting it, which would race with files other threads create meanwhile).
mode_t ProcessUmask() {
  // Runs once, on the first call from whichever thread comes first; a umask changed later in the
  // process is not seen.
  static const mode_t mask = [] {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    // This usual mask stands when the status file cannot be opened or has no Umask line.
    mode_t m = 022;
    if (!f) return m;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned v = 0;
      // The blank in the format matches the tab after the colon, and %o reads the digits as octal:
      // "0022" gives 022.
      if (std::sscanf(line, "Umask: %o", &v) == 1) {
        m = static_cast<mode_t>(v & 0777);
        break;
      }
    }
    std::fclose(f);
    return m;
  }();
  return mask;
}

Error Chmod(std::string_view path, FileMode mode) {
  std::string p(path);
  // chmod(2) does not apply the umask by itself, so it is taken off here: with a mask of 022, 0666
  // becomes 0644.
  const mode_t m = static_cast<mode_t>(mode & 0777) & ~ProcessUmask();
  if (::chmod(p.c_str(), m) != 0) return MakePathErrno("chmod", p, errno);
  return nullptr;
}

Error Mkdir(std::string_view path, FileMode mode) {
  std::string p(path);
  // A mode without permission bits stands for 0777, not for a folder nobody can enter. The kernel
  // takes the umask off afterwards.
  if (::mkdir(p.c_str(), (mode & 0777) ? (mode & 0777) : 0777) != 0) return MakePathErrno("mkdir", p, errno);
  return nullptr;
}

Result<std::string> Readlink(std::string_view path) {
  std::string p(path);
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
    if (n < 0) return Fail(MakePathErrno("readlink", p, errno));
    // readlink cuts a long target silently and adds no terminator, so only a result shorter than
    // the buffer is known to be whole. A target of exactly 256 bytes fills the first buffer and is
    // read again with 512.
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

Error Remove(std::string_view path) {
  std::string p(path);
  if (::unlink(p.c_str()) == 0) return nullptr;
  // Saved at once, because the rmdir below overwrites errno. For a folder with entries rmdir's
  // ENOTEMPTY is reported; for a file that unlink refused, this value is.
  int e1 = errno;
  if (::rmdir(p.c_str()) == 0) return nullptr;
  int e2 = errno;
  // rmdir of a file gives ENOTDIR: then unlink's error is the real one.
  return MakePathErrno("remove", p, e2 != ENOTDIR ? e2 : e1);
}

Error RemoveAll(std::string_view path) {
  std::string p(path);
  if (p.empty()) return nullptr;
  std::error_code ec;
  std::filesystem::remove_all(p, ec);
  // The recursive removal may meet entries that somebody else deletes meanwhile; ENOENT means the
  // goal is reached.
  if (ec && ec.value() != ENOENT) return MakePathErrno("unlinkat", p, ec.value());
  return nullptr;
}

Error Rename(std::string_view oldPath, std::string_view newPath) {
  std::string o(oldPath), n(newPath);
  if (::rename(o.c_str(), n.c_str()) != 0) {
    // Both names go into the path field, giving "rename OLD NEW: cause".
    return MakePathError("rename", o + " " + n, errors::FromErrno(errno));
  }
  return nullptr;
}

Error Symlink(std::string_view target, std::string_view link) {
  std::string t(target), l(link);
  if (::symlink(t.c_str(), l.c_str()) != 0) return MakePathError("symlink", t + " " + l, errors::FromErrno(errno));
  return nullptr;
}

Result<FileInfoPtr> Stat(std::string_view path) {
  std::string p(path);
  auto r = StatAt(AT_FDCWD, p, true, BaseName(p));
  if (!r) return Fail(MakePathError("stat", p, r.error()));
  return r;
}

Result<FileInfoPtr> Lstat(std::string_view path) {
  std::string p(path);
  auto link = StatAt(AT_FDCWD, p, false, BaseName(p));
  // The link query's own error is dropped and Stat answers instead, so a missing path reads "stat
  // PATH: cause" from either function.
  if (!link) return Stat(path);
  auto rt = GetReparseType(path, **link);
  if (!rt) return Stat(path);
  if (!rt->isReparsePoint) return link;
  switch (ActionForTag(rt->tag)) {
    case LstatAction::Link: return link;
    case LstatAction::AlwaysDir: return FileInfoPtr(std::make_shared<const AlwaysDirFileInfo>(*link));
    case LstatAction::Follow: break;
  }
  return Stat(path);
}

Result<FileInfoPtr> LstatIn(int dirfd, std::string_view folder, const std::string& name) {
  std::string full(folder);
  // Adds a separator only where it is needed: "/a" and "b" give "/a/b", while "/" and "b" give
  // "/b", not "//b".
  if (full.empty() || full.back() != '/') full += '/';
  full += name;
  // Anything but a single plain name is resolved by its full path, since the shortcut below is for
  // one element directly inside dirfd.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return Lstat(full);
  auto link = StatAt(dirfd, name, false, name, &full);
  // Failures and reparse points take the long way, for the same error texts and rules.
  if (!link) return Lstat(full);
  const Win32FileAttributeData* rec = AttributeData(**link);
  // Without an attribute record nothing is known about reparse points, so such an entry takes the
  // long way too.
  if (rec && (rec->FileAttributes & kAttrReparsePoint) == 0) return link;
  return Lstat(full);
}

Error RemoveIfExists(std::string_view path) {
  Error err = Remove(path);
  if (err && IsNotExist(err)) return nullptr;
  return err;
}

Error MkdirAll(std::string_view path, FileMode mode) {
  if (auto st = Stat(path)) {
    if ((*st)->IsDir()) return nullptr;
    return MakePathError("mkdir", std::string(path), winerror::Errno(winerror::kPathNotFound));
  }
  std::string parent = ParentForMkdirAll(path);
  // The recursion ends at a parent that exists, is empty or is a bare volume name. For "/a/b" with
  // nothing there, "/a" is made first; its own parent is "".
  if (!parent.empty() && !IsVolumeName(parent)) {
    if (Error err = MkdirAll(parent, mode)) return err;
  }
  Error err = Mkdir(path, mode);
  if (err) {
    // Mkdir can fail although the folder is there: another process made it since the Stat above,
    // or the path ends in "/." and came into being with its parent.
    auto st = Lstat(path);
    if (st && (*st)->IsDir()) return nullptr;
    return err;
  }
  return nullptr;
}

// ---- Reparse points ----

LstatAction ActionForTag(uint32_t tag) {
  switch (tag) {
    case kReparseTagMountPoint:
    case kReparseTagSymlink: return LstatAction::Link;
    case kReparseTagDedup: return LstatAction::Follow;
    case kReparseTagContainerPlaceholder: return LstatAction::AlwaysDir;
    // Unlisted tags go by the directory bit: 0x9000001A has it and is shown as a folder,
    // 0x8000001B lacks it and is followed.
    default: return (tag & kReparseTagDirectoryBit) ? LstatAction::AlwaysDir : LstatAction::Follow;
  }
}

Result<ReparseType> GetReparseType(std::string_view path, const FileInfo& info) {
  const Win32FileAttributeData* rec = AttributeData(info);
  if (!rec) return Fail(errors::Errorf("Sys(): unexpected %s", TypeName(info.Sys())));
  // A plain entry is answered from info alone, without touching the disk.
  if ((rec->FileAttributes & kAttrReparsePoint) == 0) return ReparseType{};
  // The find record's tag. On Linux the only reparse points are symbolic links.
  std::string p(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return Fail(MakePathErrno("FindFirstFile", p, errno));
  // The entry may have been replaced since info was taken; what is no link now has no tag.
  if (!S_ISLNK(st.st_mode)) return ReparseType{};
  return ReparseType{kReparseTagSymlink, true};
}

// ---- Temporary files ----

std::string NewUUID() {
  // Random bytes come from the kernel a pool at a time, per thread: a restore names a
  // temporary file for every file it writes, on several threads, and a generator
  // behind one process-wide lock made them queue for it.
  constexpr size_t kPool = 512;
  thread_local uint8_t pool[kPool];
  // Starts as if used up, so each thread's first call fills its pool.
  thread_local size_t used = kPool;
  // One fill of 512 bytes serves 32 UUIDs of 16 bytes.
  if (used + 16 > kPool) {
    size_t got = 0;
    while (got < kPool) {
      ssize_t n = ::getrandom(pool + got, kPool - got, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        std::abort();  // no source of randomness: nothing sound to fall back on
      }
      got += static_cast<size_t>(n);
    }
    used = 0;
  }
  uint8_t u[16];
  std::memcpy(u, pool + used, 16);
  // Bytes handed out do not stay behind in the pool.
  std::memset(pool + used, 0, 16);
  used += 16;
  // Only the upper half of the byte is replaced: 0xab becomes 0x4b. Two lines on, the top two bits
  // are fixed the same way: 0x12 becomes 0x92.
  u[6] = static_cast<uint8_t>((u[6] & 0x0f) | 0x40);  // version 4
  u[8] = static_cast<uint8_t>((u[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits; 32 digits and 4 dashes
    // fill the 36 reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[u[i] >> 4]);
    out.push_back(kHex[u[i] & 0xf]);
  }
  return out;
}

Result<FilePtr> TempFile(std::string_view dir, std::string_view prefix) {
  std::string d = dir.empty() ? TempDir() : std::string(dir);
  std::string name = Join(d, std::string(prefix) + NewUUID());
  // O_EXCL makes an existing name an error instead of opening somebody else's file, and 0600 keeps
  // the content to this user.
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(MakePathErrno("open", name, errno));
  return std::make_unique<File>(fd, name, true);
}

// ---- Volume roots ----

namespace {

class LinuxVolumePathApi final : public VolumePathApi {
 public:
  bool HasClusterLibrary() override { return false; }
  // GetVolumeMountPointForWith takes this code as "no cluster here" and goes on with the plain
  // query.
  Call ClusterIsPathOnSharedVolume(std::span<const uint8_t>) override { return {0, winerror::kInvalidFunction}; }
  Call ClusterGetVolumePathName(std::span<const uint8_t>, std::span<uint8_t>, uint32_t) override {
    return {0, winerror::kInvalidFunction};
  }
  Call GetVolumePathNameW(std::span<const uint8_t> path16, std::span<uint8_t> buf, uint32_t chars) override {
    auto text = utf16le::UTF16LEBytesToString_SkipTrailingNulls(path16);
    if (!text) return {0, winerror::kInvalidParameter};
    std::string p = Clean(Abs(*text));
    // Climb to an existing ancestor, then up while the device stays the same.
    struct stat st {};
    while (::stat(p.c_str(), &st) != 0) {
      if (p == "/") return {0, winerror::FromLinux(errno)};
      p = Clean(p + "/..");
    }
    // The last folder on the same device is the mount point. From "/proc/self" the climb reaches
    // "/proc" and stops there, as "/" lies on another device; the answer is "/proc/".
    while (p != "/") {
      std::string up = Clean(p + "/..");
      struct stat ust {};
      if (::stat(up.c_str(), &ust) != 0 || ust.st_dev != st.st_dev) break;
      p = up;
    }
    std::string root = p == "/" ? "/" : p + "/";
    auto enc = utf16le::StringToUTF16LEBytes(root, true);
    // The size counts bytes and chars counts UTF-16 units of two bytes, so both limits are checked
    // before copying.
    if (enc.size() > buf.size() || enc.size() / 2 > chars) return {0, winerror::kInsufficientBuffer};
    std::copy(enc.begin(), enc.end(), buf.begin());
    return {1, 0};
  }
  uint32_t LastError() override { return 0; }
};

}  // namespace

VolumePathApi& PlatformVolumePathApi() {
  static LinuxVolumePathApi api;
  return api;
}

Result<std::string> GetVolumeMountPointFor(std::string_view path) {
  return GetVolumeMountPointForWith(PlatformVolumePathApi(), path);
}

Result<std::string> GetVolumeMountPointForWith(VolumePathApi& api, std::string_view path) {
  auto path16 = utf16le::StringToUTF16LEBytes(path, true);
  bool useCluster = false;
  if (api.HasClusterLibrary()) {
    auto c = api.ClusterIsPathOnSharedVolume(path16);
    if (c.code == 0) {
      useCluster = c.result != 0;
    } else if (c.code != winerror::kInvalidFunction) {
      return Fail(errors::Wrap(winerror::Errno(c.code), "ClusterIsPathOnSharedVolume"));
    }
  }
  // 260 UTF-16 units of two bytes. The vector starts zeroed, so the decoder can drop whatever the
  // call leaves unwritten.
  std::vector<uint8_t> buf(520);
  const char* fn = useCluster ? "ClusterGetVolumePathName" : "GetVolumePathNameW";
  auto c = useCluster ? api.ClusterGetVolumePathName(path16, buf, 260) : api.GetVolumePathNameW(path16, buf, 260);
  auto decode = [&]() -> Result<std::string> {
    auto s = utf16le::UTF16LEBytesToString_SkipTrailingNulls(buf);
    if (!s) return Fail(errors::Wrap(s.error(), fn));
    return s;
  };
  if (c.code == 0 && c.result != 0) return decode();
  // A zero result with no code is ambiguous, so the last error decides; when that is zero too, the
  // answer is an empty string and not a failure.
  if (c.code == 0) {
    uint32_t last = api.LastError();
    if (last == 0) return std::string();
    return Fail(errors::Wrap(winerror::Errno(last), fn));
  }
  // "More data" with a nonzero result still counts as success, and what the buffer holds is
  // returned.
  if (c.code == winerror::kMoreData && c.result != 0) return decode();
  return Fail(errors::Wrap(winerror::Errno(c.code), fn));
}

}  // namespace lib::fs
