// The Linux side of the file layer: file information made from statx.
#pragma once

#include <sys/stat.h>

#include <string>

#include "lib/errors/errors.h"
#include "lib/fs/fileinfo.h"

namespace lib::fs {

// File information of a file of the local disk. The attribute record is derived from
// statx (read-only when the owner-write bit is clear, directory, reparse point for a
// symbolic link, sparse when fewer blocks are allocated than the size needs, compressed,
// encrypted for files that carry the raw-EFS marker), and the mode word follows the
// Windows rule over that record; special files add their device, pipe or socket flags.
class NativeFileInfo final : public SimpleFileInfo {
 public:
  NativeFileInfo(std::string name, const struct statx& st, bool encrypted);
  // The same information again, from what an earlier one was made of.
  NativeFileInfo(std::string name, int64_t size, FileMode mode, Time mtime, const Win32FileAttributeData& rec,
                 const UnixStat& unix)
      : SimpleFileInfo(std::move(name), size, mode, mtime, rec), unix_(unix) {}
  const UnixStat& unix() const { return unix_; }

 private:
  UnixStat unix_;
};

// statx of path relative to dirfd (AT_FDCWD for the current folder); follow chooses
// whether a symbolic link at the end is followed. name is the entry's name to report.
// Failures are errno values (not yet wrapped).
// attrPath, when given, is the same file's whole path, for the attribute look-up where
// the system cannot make it relative to dirfd.
Result<FileInfoPtr> StatAt(int dirfd, const std::string& path, bool follow, std::string name,
                           const std::string* attrPath = nullptr);
// statx of an open descriptor.
Result<FileInfoPtr> StatFd(int fd, std::string name);

// The last element of a path ("/" for the root, "." for an empty path).
std::string BaseName(std::string_view path);

}  // namespace lib::fs
