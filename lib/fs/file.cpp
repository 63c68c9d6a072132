// Open files over Linux descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "lib/fs/fs.h"
#include "lib/fs/native.h"

namespace lib::fs {

// Takes ownership of fd, which Close or the destructor gives back.
File::File(int fd, std::string name, bool deleteOnClose)
    : fd_(fd), name_(std::move(name)), deleteOnClose_(deleteOnClose) {}

// A close error is lost here, so a caller that needs it must call Close first.
File::~File() {
  if (fd_ >= 0) Close().Ignore();
}

// The descriptor is given up even when close fails, since Linux has released the number by then
// and a second try could close another file. Calling Close again returns EBADF.
Error File::Close() {
  if (fd_ < 0) return MakePathErrno("close", name_, EBADF);
  int rc = ::close(fd_);
  // Saved before unlink, which may overwrite errno.
  int err = errno;
  fd_ = -1;
  if (deleteOnClose_) {
    ::unlink(name_.c_str());
    deleteOnClose_ = false;
  }
  if (rc != 0 && err != EINTR) return MakePathErrno("close", name_, err);
  return nullptr;
}

// One successful read, which may fill only part of p. End of file is reported as the Eof error,
// and 0 comes back only for an empty buffer.
Result<size_t> File::Read(std::span<uint8_t> p) {
  if (fd_ < 0) return Fail(MakePathErrno("read", name_, EBADF));
  if (p.empty()) return 0;
  for (;;) {
    ssize_t n = ::read(fd_, p.data(), p.size());
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0) return Fail(io::Eof());
    if (errno == EINTR) continue;
    return Fail(MakePathErrno("read", name_, errno));
  }
}

// Reads until p is full or the file ends, without moving the descriptor's position. For a 120-byte
// file, 100 bytes asked at offset 80 give 40, and at offset 120 give Eof.
Result<size_t> File::ReadAt(std::span<uint8_t> p, int64_t off) {
  if (fd_ < 0) return Fail(MakePathErrno("read", name_, EBADF));
  if (off < 0) return Fail(MakePathError("readat", name_, errors::New("negative offset")));
  size_t got = 0;
  while (got < p.size()) {
    ssize_t n = ::pread(fd_, p.data() + got, p.size() - got, off + static_cast<int64_t>(got));
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    // Bytes already read are returned rather than dropped; a lasting error shows on the next call,
    // which starts where this one stopped.
    if (got > 0) return got;
    return Fail(MakePathErrno("read", name_, errno));
  }
  if (got == 0 && !p.empty()) return Fail(io::Eof());
  return got;
}

namespace {

// Writes all of p, at off when off >= 0, else at the descriptor's position.
int WriteFully(int fd, std::span<const uint8_t> p, int64_t off) {
  // Returns 0 or an errno value. Short writes are continued from done, so a failure may leave the
  // first part of p written.
  size_t done = 0;
  while (done < p.size()) {
    ssize_t n = off < 0 ? ::write(fd, p.data() + done, p.size() - done)
                        : ::pwrite(fd, p.data() + done, p.size() - done, off + static_cast<int64_t>(done));
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it becomes EIO instead of looping forever.
    return n < 0 ? errno : EIO;
  }
  return 0;
}

}  // namespace

// Returns the full size or an error; how much was written before a failure is not told.
Result<size_t> File::Write(std::span<const uint8_t> p) {
  if (fd_ < 0) return Fail(MakePathErrno("write", name_, EBADF));
  if (int e = WriteFully(fd_, p, -1)) return Fail(MakePathErrno("write", name_, e));
  return p.size();
}

Error File::WriteAt(std::span<const uint8_t> p, int64_t off) {
  if (fd_ < 0) return MakePathErrno("write", name_, EBADF);
  if (off < 0) return MakePathError("writeat", name_, errors::New("negative offset"));
  if (int e = WriteFully(fd_, p, off)) return MakePathErrno("write", name_, e);
  return nullptr;
}

Result<int64_t> File::Seek(int64_t offset, io::Whence whence) {
  if (fd_ < 0) return Fail(MakePathErrno("seek", name_, EBADF));
  int w = whence == io::Whence::Start ? SEEK_SET : whence == io::Whence::Current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, offset, w);
  if (r < 0) return Fail(MakePathErrno("seek", name_, errno));
  return static_cast<int64_t>(r);
}

Result<FileInfoPtr> File::Stat() const {
  if (fd_ < 0) return Fail(MakePathErrno("stat", name_, EBADF));
  auto r = StatFd(fd_, BaseName(name_));
  if (!r) return Fail(MakePathError("stat", name_, r.error()));
  return r;
}

// Offset 0 with length 0 covers the whole file. This is only a hint to the kernel, so its result
// is ignored.
void File::WillRead() {
  if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_WILLNEED);
}

// Makes the file's content durable, but not its name: a new entry needs a sync of its folder too.
Error File::Sync() {
  if (fd_ < 0) return MakePathErrno("sync", name_, EBADF);
  if (::fsync(fd_) != 0) return MakePathErrno("sync", name_, errno);
  return nullptr;
}

Error File::Truncate(int64_t size) {
  if (fd_ < 0) return MakePathErrno("truncate", name_, EBADF);
  if (::ftruncate(fd_, size) != 0) return MakePathErrno("truncate", name_, errno);
  return nullptr;
}

// Returns with at least one name in pending_, or with direntsDone_ set, or with an error. The loop
// goes on when a block held nothing but "." and "..".
Error File::ReadDirents() {
  // getdents64 straight on the descriptor, so the File keeps sole ownership of it.
  alignas(8) char buf[8192];
  for (;;) {
    long n = syscall(SYS_getdents64, fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return MakePathErrno("readdirent", name_, errno);
    }
    if (n == 0) {
      direntsDone_ = true;
      return nullptr;
    }
    long off = 0;
    while (off < n) {
      auto* d = reinterpret_cast<struct dirent64*>(buf + off);
      std::string nm(d->d_name);
      if (nm != "." && nm != "..") pending_.push_back(std::move(nm));
      // Records vary in length, so d_reclen is the only way to the next one.
      off += d->d_reclen;
    }
    if (!pending_.empty()) return nullptr;
  }
}

// With n above 0 gives at most n names and keeps the rest in pending_ for the next call; otherwise
// gives all that remain. For a folder of a, b and c, calls with n = 2 give a and b, then c, then
// Eof.
Result<std::vector<std::string>> File::Readdirnames(int n) {
  if (fd_ < 0) return Fail(MakePathErrno("readdirent", name_, EBADF));
  std::vector<std::string> out;
  auto want = [&] { return n <= 0 || out.size() < static_cast<size_t>(n); };
  for (;;) {
    while (pendingPos_ < pending_.size() && want()) out.push_back(std::move(pending_[pendingPos_++]));
    if (!want() || direntsDone_) break;
    // Reached only when every pending name has been handed out, so nothing is lost by clearing.
    pending_.clear();
    pendingPos_ = 0;
    if (Error err = ReadDirents()) {
      if (!out.empty()) return out;
      return Fail(err);
    }
  }
  if (n > 0 && out.empty()) return Fail(io::Eof());
  return out;
}

// Names that vanish before they are looked up are skipped, so the result can be shorter than n, or
// even empty, without the folder being at its end.
Result<std::vector<FileInfoPtr>> File::Readdir(int n) {
  auto names = Readdirnames(n);
  if (!names) return Fail(names.error());
  std::vector<FileInfoPtr> out;
  out.reserve(names->size());
  for (auto& nm : *names) {
    auto fi = StatAt(fd_, nm, false, nm);
    if (!fi) {
      // An entry removed meanwhile is left out, as a listing taken a moment later would.
      if (errors::Is(fi.error(), errors::FromErrno(ENOENT))) continue;
      return Fail(MakePathError("lstat", Join(name_, nm), fi.error()));
    }
    out.push_back(std::move(*fi));
  }
  return out;
}

Result<FilePtr> OpenFile(std::string_view path, int flags, uint32_t perm) {
  std::string p(path);
  int fd;
  // An open interrupted by a signal is tried again. O_CLOEXEC is added to any flags so that the
  // descriptor does not leak into programs started by exec.
  do {
    fd = ::open(p.c_str(), flags | O_CLOEXEC, perm);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail(MakePathErrno("open", p, errno));
  return std::make_unique<File>(fd, p);
}

Result<FilePtr> Open(std::string_view path) { return OpenFile(path, O_RDONLY, 0); }

// Empties an existing file; the permissions apply only to a new one and are narrowed by the umask.
Result<FilePtr> Create(std::string_view path) { return OpenFile(path, O_RDWR | O_CREAT | O_TRUNC, 0666); }

}  // namespace lib::fs
