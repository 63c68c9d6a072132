// File information: one directory entry's name, size, mode word, modification time and
// the system's own attribute data (the Windows attribute record).
#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "lib/errors/errors.h"

namespace lib::fs {

using Time = std::chrono::system_clock::time_point;

// The mode word. The repository stores it in its nodes, so its layout is fixed.
using FileMode = uint32_t;
inline constexpr FileMode ModeDir = 0x80000000;
inline constexpr FileMode ModeAppend = 0x40000000;
inline constexpr FileMode ModeExclusive = 0x20000000;
inline constexpr FileMode ModeTemporary = 0x10000000;
inline constexpr FileMode ModeSymlink = 0x08000000;
inline constexpr FileMode ModeDevice = 0x04000000;
inline constexpr FileMode ModeNamedPipe = 0x02000000;
inline constexpr FileMode ModeSocket = 0x01000000;
inline constexpr FileMode ModeSetuid = 0x00800000;
inline constexpr FileMode ModeSetgid = 0x00400000;
inline constexpr FileMode ModeCharDevice = 0x00200000;
inline constexpr FileMode ModeSticky = 0x00100000;
inline constexpr FileMode ModeIrregular = 0x00080000;
inline constexpr FileMode ModePerm = 0x1FF;
inline constexpr FileMode ModeType = ModeDir | ModeSymlink | ModeNamedPipe | ModeSocket | ModeDevice |
                                     ModeCharDevice | ModeIrregular;

// Windows file attribute bits.
inline constexpr uint32_t kAttrReadonly = 0x1;
inline constexpr uint32_t kAttrHidden = 0x2;
inline constexpr uint32_t kAttrSystem = 0x4;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
inline constexpr uint32_t kAttrNormal = 0x80;
inline constexpr uint32_t kAttrTemporary = 0x100;
inline constexpr uint32_t kAttrSparseFile = 0x200;
inline constexpr uint32_t kAttrReparsePoint = 0x400;
inline constexpr uint32_t kAttrCompressed = 0x800;
inline constexpr uint32_t kAttrEncrypted = 0x4000;

// A FILETIME: 100-nanosecond intervals since 1601-01-01 UTC.
using Filetime = uint64_t;
Filetime FiletimeFromTime(Time t);
Time TimeFromFiletime(Filetime ft);

// The Windows attribute record of a file (WIN32_FILE_ATTRIBUTE_DATA). This is what
// FileInfo::Sys() holds for files of the local disk; on Linux it is made from statx.
struct Win32FileAttributeData {
  uint32_t FileAttributes = 0;
  Filetime CreationTime = 0;
  Filetime LastAccessTime = 0;
  Filetime LastWriteTime = 0;
  uint32_t FileSizeHigh = 0;
  uint32_t FileSizeLow = 0;
};

// What kind of object an open handle reports, for the mode rule.
enum class HandleKind { Unknown, Disk, CharDevice, Pipe };

// The Windows rule for the mode word: 0444 with the read-only bit, else 0666; a reparse
// point adds the symbolic-link flag and nothing else; otherwise a folder adds the
// directory flag and 0111; a handle reported as a character device or a pipe adds the
// character-device or named-pipe flag.
FileMode ModeFromAttributes(uint32_t attributes, HandleKind kind = HandleKind::Unknown);

class FileInfo {
 public:
  virtual ~FileInfo() = default;
  virtual std::string Name() const = 0;
  virtual int64_t Size() const = 0;
  virtual FileMode Mode() const = 0;
  virtual Time ModTime() const = 0;
  virtual bool IsDir() const { return (Mode() & ModeDir) != 0; }
  // The system's own data: a Win32FileAttributeData for files of the local disk.
  virtual const std::any& Sys() const = 0;
};
using FileInfoPtr = std::shared_ptr<const FileInfo>;

inline bool IsRegular(FileMode m) { return (m & ModeType) == 0; }
// The attribute record in info's system data, or null when it holds something else.
const Win32FileAttributeData* AttributeData(const FileInfo& info);

// Linux facts that the attribute record has no room for.
struct UnixStat {
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint64_t nlink = 0;
  uint32_t uid = 0;
  uint32_t gid = 0;
  uint64_t rdev = 0;
  uint32_t mode = 0;      // st_mode
  int64_t blocks = 0;     // 512-byte blocks allocated
};
// The native facts of info when it was made from the local disk, else null.
const UnixStat* Unix(const FileInfo& info);

// File information given as plain values (tests, synthetic entries).
class SimpleFileInfo : public FileInfo {
 public:
  SimpleFileInfo(std::string name, int64_t size, FileMode mode, Time mtime, std::any sys = {})
      : name_(std::move(name)), size_(size), mode_(mode), mtime_(mtime), sys_(std::move(sys)) {}
  std::string Name() const override { return name_; }
  int64_t Size() const override { return size_; }
  FileMode Mode() const override { return mode_; }
  Time ModTime() const override { return mtime_; }
  const std::any& Sys() const override { return sys_; }

 private:
  std::string name_;
  int64_t size_;
  FileMode mode_;
  Time mtime_;
  std::any sys_;
};

// File information that always presents a directory: IsDir is true, Mode is the
// directory flag alone; the rest is that of the wrapped information.
class AlwaysDirFileInfo : public FileInfo {
 public:
  explicit AlwaysDirFileInfo(FileInfoPtr fi) : fi_(std::move(fi)) {}
  std::string Name() const override { return fi_->Name(); }
  int64_t Size() const override { return fi_->Size(); }
  FileMode Mode() const override { return ModeDir; }
  Time ModTime() const override { return fi_->ModTime(); }
  bool IsDir() const override { return true; }
  const std::any& Sys() const override { return fi_->Sys(); }
  const FileInfoPtr& Wrapped() const { return fi_; }

 private:
  FileInfoPtr fi_;
};

// The type name of what a std::any holds, readable (for "%T"-style messages).
std::string TypeName(const std::any& a);

}  // namespace lib::fs
