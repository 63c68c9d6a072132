#include "lib/fs/backupwrite.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lib/fs/backupstream.h"
#include "lib/utf16le/utf16le.h"

namespace lib::fs {

namespace {

std::string DirName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return "";
  return std::string(path.substr(0, slash + 1));
}

std::string BaseOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Word-wide through memcmp: a block of data usually differs within its first bytes,
// and a zero block is compared at memory speed.
bool AllZero(std::span<const uint8_t> p) {
  return p.empty() || (p[0] == 0 && std::memcmp(p.data(), p.data() + 1, p.size() - 1) == 0);
}

uint64_t Le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

std::string RestoreTempPath(std::string_view path) {
  return DirName(path) + "." + BaseOf(path) + ".restore-" + NewUUID();
}

Result<std::unique_ptr<RestoreFile>> RestoreFile::Create(std::string_view path, uint32_t perm) {
  // A file without a name needs neither a name made up for it nor a rename into place
  // (the costliest step of restoring a small file), and a crash leaves nothing behind.
  std::string dir = DirName(path);
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, perm & 07777);
  if (fd >= 0) return std::unique_ptr<RestoreFile>(new RestoreFile(fd, std::string(path), ""));
  // Only a file system without such files (or an old kernel) takes the named way; any
  // other failure, a missing folder above all, is reported as the create's.
  const int e = errno;
  std::string temp = RestoreTempPath(path);
  if (e != EOPNOTSUPP && e != EISDIR && e != EINVAL) return Fail(MakePathErrno("open", temp, e));
  fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perm & 07777);
  if (fd < 0) return Fail(MakePathErrno("open", temp, errno));
  return std::unique_ptr<RestoreFile>(new RestoreFile(fd, std::string(path), std::move(temp)));
}

int RestoreFile::LinkAs(const std::string& to) const {
  if (::linkat(fd_, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
  // Naming the open file directly needs a privilege; its entry under /proc does not.
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) return errno;
  std::string self = "/proc/self/fd/" + std::to_string(fd_);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

RestoreFile::~RestoreFile() { Close().Ignore(); }

Error RestoreFile::WriteRun(std::span<const uint8_t> p, int64_t at) const {
  while (!p.empty()) {
    ssize_t n = ::pwrite(fd_, p.data(), p.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return MakePathErrno("write", Named(), errno);
    }
    at += n;
    p = p.subspan(static_cast<size_t>(n));
  }
  return nullptr;
}

// Consecutive data blocks go out in one call (a blob is one run unless it holds a
// block of zeros), so that a large file costs a write per run, not per block.
Error RestoreFile::WriteBlocksAt(std::span<const uint8_t> p, int64_t start, bool& lastSkipped) const {
  constexpr size_t kBlock = static_cast<size_t>(kRestoreHoleBlock);
  size_t run = 0;  // where the run of data blocks not yet written begins in p
  size_t at = 0;
  while (at < p.size()) {
    size_t n = std::min(kBlock, p.size() - at);
    if (AllZero(p.subspan(at, n))) {
      if (at > run) {
        if (Error err = WriteRun(p.subspan(run, at - run), start + static_cast<int64_t>(run))) return err;
      }
      run = at + n;
      lastSkipped = true;
    } else {
      lastSkipped = false;
    }
    at += n;
  }
  if (at > run) {
    if (Error err = WriteRun(p.subspan(run, at - run), start + static_cast<int64_t>(run))) return err;
  }
  return nullptr;
}

Error RestoreFile::WriteBlocks(std::span<const uint8_t> p) {
  if (Error err = WriteBlocksAt(p, offset_, skipped_)) return err;
  offset_ += static_cast<int64_t>(p.size());
  return nullptr;
}

// A piece that begins or ends inside a block leaves out its part of that block when
// the part is all zeros: the block's other part is another piece's, and the block is
// written (not a hole) exactly when one of the two parts holds data, as Write would.
Error RestoreFile::WriteAt(std::span<const uint8_t> p, int64_t at) {
  if (done_ || ended_ || fd_ < 0 || at < 0 || offset_ != 0 || !pending_.empty()) {
    return MakePathErrno("write", Named(), EBADF);
  }
  positional_.store(true);
  const int64_t end = at + static_cast<int64_t>(p.size());
  for (int64_t seen = atEnd_.load(); seen < end && !atEnd_.compare_exchange_weak(seen, end);) {
  }
  constexpr int64_t kBlock = kRestoreHoleBlock;
  auto part = [&](size_t n) -> Error {
    std::span<const uint8_t> piece = p.first(n);
    Error err = AllZero(piece) ? nullptr : WriteRun(piece, at);
    p = p.subspan(n);
    at += static_cast<int64_t>(n);
    return err;
  };
  if (Error err = part(std::min(p.size(), static_cast<size_t>((kBlock - at % kBlock) % kBlock)))) return err;
  const size_t whole = p.size() / static_cast<size_t>(kBlock) * static_cast<size_t>(kBlock);
  bool lastSkipped = false;
  if (Error err = WriteBlocksAt(p.first(whole), at, lastSkipped)) return err;
  p = p.subspan(whole);
  at += static_cast<int64_t>(whole);
  return part(p.size());
}

Result<size_t> RestoreFile::Write(std::span<const uint8_t> p) {
  if (done_ || ended_ || fd_ < 0) return lib::Fail(MakePathErrno("write", Named(), EBADF));
  size_t total = p.size();
  constexpr size_t kBlock = static_cast<size_t>(kRestoreHoleBlock);
  while (!p.empty()) {
    // Whole blocks of the file go straight through; pieces of one are gathered first,
    // so that a hole is judged on the whole block however the content arrives.
    if (pending_.empty() && p.size() >= kBlock) {
      size_t whole = p.size() / kBlock * kBlock;
      if (Error err = WriteBlocks(p.first(whole))) return lib::Fail(err);
      p = p.subspan(whole);
      continue;
    }
    size_t n = std::min(kBlock - pending_.size(), p.size());
    pending_.insert(pending_.end(), p.begin(), p.begin() + static_cast<ptrdiff_t>(n));
    p = p.subspan(n);
    if (pending_.size() == kBlock) {
      Error err = WriteBlocks(pending_);
      pending_.clear();
      if (err) return lib::Fail(err);
    }
  }
  return total;
}

Error RestoreFile::EndContent() {
  if (ended_) return endErr_;
  ended_ = true;
  if (done_ || fd_ < 0) return endErr_ = MakePathErrno("close", Named(), EBADF);
  if (!pending_.empty()) {
    endErr_ = WriteBlocks(pending_);
    pending_.clear();
  }
  if (!endErr_ && skipped_ && ::ftruncate(fd_, offset_) != 0) endErr_ = MakePathErrno("truncate", Named(), errno);
  // Pieces written side by side may have left their last bytes out as zeros.
  if (!endErr_ && positional_.load() && ::ftruncate(fd_, atEnd_.load()) != 0) {
    endErr_ = MakePathErrno("truncate", Named(), errno);
  }
  return endErr_;
}

Error RestoreFile::SetOwner(uint32_t uid, uint32_t gid) {
  if (Error err = EndContent()) return err;
  if (::fchown(fd_, uid, gid) != 0) return MakePathErrno("lchown", path_, errno);
  return nullptr;
}

Error RestoreFile::SetMode(FileMode mode) {
  if (Error err = EndContent()) return err;
  if (::fchmod(fd_, static_cast<mode_t>(mode & 0777) & ~ProcessUmask()) != 0) {
    return MakePathErrno("chmod", path_, errno);
  }
  modeSet_ = true;
  return nullptr;
}

Error RestoreFile::SetTimes(const struct timespec& atime, const struct timespec& mtime) {
  if (Error err = EndContent()) return err;
  struct timespec ts[2] = {atime, mtime};
  if (::futimens(fd_, ts) != 0) return MakePathErrno("utimensat", path_, errno);
  return nullptr;
}

Error RestoreFile::Commit() {
  if (done_) return MakePathErrno("close", Named(), EBADF);
  Error err = EndContent();
  done_ = true;
  // The temporary copy was private while it was incomplete; in place, the file gets the
  // permissions a newly created file of this process would have.
  if (!err && !modeSet_ && ::fchmod(fd_, 0666 & ~ProcessUmask()) != 0) err = MakePathErrno("chmod", Named(), errno);
  if (!err && temp_.empty()) {
    int e = LinkAs(path_);
    if (e == EEXIST) {
      // Something has the name already: the file gets a temporary name beside it and
      // replaces it by a rename, as a named temporary file would.
      temp_ = RestoreTempPath(path_);
      e = LinkAs(temp_);
      if (e != 0) {
        err = MakePathErrno("link", temp_, e);
        temp_.clear();
      }
    } else if (e != 0) {
      err = MakePathErrno("link", path_, e);
    }
  }
  if (::close(fd_) != 0 && !err) err = MakePathErrno("close", Named(), errno);
  fd_ = -1;
  if (!err && !temp_.empty()) err = Rename(temp_, path_);
  if (err && !temp_.empty()) ::unlink(temp_.c_str());
  return err;
}

Error RestoreFile::Close() {
  if (done_) return nullptr;
  done_ = true;
  Error err;
  if (fd_ >= 0 && ::close(fd_) != 0) err = MakePathErrno("close", Named(), errno);
  fd_ = -1;
  // A file without a name goes with its last handle.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  return err;
}

Error UtimesNano(std::string_view path, const struct timespec& atime, const struct timespec& mtime) {
  std::string p(path);
  struct timespec ts[2] = {atime, mtime};
  if (::utimensat(AT_FDCWD, p.c_str(), ts, 0) != 0) return MakePathErrno("utimensat", p, errno);
  return nullptr;
}

Error Lchown(std::string_view path, uint32_t uid, uint32_t gid) {
  std::string p(path);
  if (::lchown(p.c_str(), uid, gid) != 0) return MakePathErrno("lchown", p, errno);
  return nullptr;
}

// ---- BackupStreamWriter ----

Error BackupStreamWriter::Fail(Error e) {
  if (!err_) err_ = e;
  return err_;
}

Error BackupStreamWriter::StreamEnded() {
  if (id_ == kBackupAlternateData) {
    // ":NAME:$DATA" names the attribute NAME.
    std::string attr = name_;
    if (!attr.empty() && attr.front() == ':') attr.erase(0, 1);
    constexpr std::string_view kSuffix = ":$DATA";
    if (attr.size() >= kSuffix.size() && attr.compare(attr.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
      attr.resize(attr.size() - kSuffix.size());
    }
    if (attr.empty()) return nullptr;
    if (::fsetxattr(f_.Fd(), attr.c_str(), value_.data(), value_.size(), 0) != 0) {
      return Fail(MakePathErrno("setxattr", f_.Name(), errno));
    }
  }
  value_.clear();
  return nullptr;
}

Result<size_t> BackupStreamWriter::Write(std::span<const uint8_t> p) {
  if (err_) return lib::Fail(err_);
  size_t total = p.size();
  while (!p.empty()) {
    if (inHeader_) {
      size_t want = kStreamHeaderSize + (head_.size() >= kStreamHeaderSize ? nameSize_ : 0) - head_.size();
      size_t n = std::min(want, p.size());
      head_.insert(head_.end(), p.begin(), p.begin() + static_cast<ptrdiff_t>(n));
      p = p.subspan(n);
      if (head_.size() == kStreamHeaderSize) {
        id_ = static_cast<uint32_t>(Le(head_.data(), 4));
        attrs_ = static_cast<uint32_t>(Le(head_.data() + 4, 4));
        size_ = Le(head_.data() + 8, 8);
        nameSize_ = static_cast<uint32_t>(Le(head_.data() + 16, 4));
        if (nameSize_ > 65536) return lib::Fail(Fail(errors::Errorf("backup stream: stream name of %d bytes", nameSize_)));
        if (size_ > static_cast<uint64_t>(INT64_MAX)) {
          return lib::Fail(Fail(errors::Errorf("backup stream: stream size %d too large", size_)));
        }
      }
      if (head_.size() < kStreamHeaderSize || head_.size() < kStreamHeaderSize + nameSize_) continue;
      auto name = utf16le::UTF16LEBytesToString(std::span(head_).subspan(kStreamHeaderSize));
      if (!name) return lib::Fail(Fail(errors::Wrap(name.error(), "backup stream name")));
      name_ = std::move(*name);
      head_.clear();
      inHeader_ = false;
      left_ = size_;
      offGot_ = 0;
      if (id_ == kBackupData && (attrs_ & kStreamSparseAttribute)) sparse_ = true;
      if (id_ == kBackupSparseBlock && size_ < 8) {
        return lib::Fail(Fail(errors::Errorf("backup stream: sparse block of %d bytes", size_)));
      }
      if (id_ == kBackupAlternateData && size_ > XATTR_SIZE_MAX) {
        return lib::Fail(Fail(errors::Errorf("backup stream: named stream %q of %d bytes", name_, size_)));
      }
    }
    if (left_ == 0) {
      if (Error err = StreamEnded()) return lib::Fail(err);
      inHeader_ = true;
      continue;
    }
    size_t n = static_cast<size_t>(std::min<uint64_t>(left_, p.size()));
    std::span<const uint8_t> chunk = p.first(n);
    if (id_ == kBackupData) {
      if (Error err = f_.WriteAt(chunk, dataEnd_)) return lib::Fail(Fail(err));
      dataEnd_ += static_cast<int64_t>(n);
    } else if (id_ == kBackupSparseBlock) {
      size_t used = 0;
      while (offGot_ < 8 && used < chunk.size()) offBuf_[offGot_++] = chunk[used++];
      if (offGot_ == 8 && used > 0) {
        blockPos_ = static_cast<int64_t>(Le(offBuf_, 8));
        if (blockPos_ < 0) return lib::Fail(Fail(errors::Errorf("backup stream: sparse block at offset %d", blockPos_)));
      }
      if (used < chunk.size()) {
        auto rest = chunk.subspan(used);
        if (Error err = f_.WriteAt(rest, blockPos_)) return lib::Fail(Fail(err));
        blockPos_ += static_cast<int64_t>(rest.size());
      }
      dataEnd_ = std::max(dataEnd_, blockPos_);
    } else if (id_ == kBackupAlternateData) {
      value_.insert(value_.end(), chunk.begin(), chunk.end());
    }
    left_ -= n;
    p = p.subspan(n);
  }
  // A stream that ended exactly here is finished at once, so that its attribute is set
  // even when nothing follows.
  if (!inHeader_ && left_ == 0) {
    if (Error err = StreamEnded()) return lib::Fail(err);
    inHeader_ = true;
  }
  return total;
}

Error BackupStreamWriter::Close() {
  if (err_) return err_;
  if (!inHeader_ || !head_.empty()) return Fail(io::ErrUnexpectedEof());
  if (sparse_) {
    int64_t size = std::max(sparseSize_, dataEnd_);
    if (Error err = f_.Truncate(size)) return Fail(err);
  }
  return nullptr;
}

}  // namespace lib::fs
