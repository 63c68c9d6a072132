// The file-system layer: path forms (the Windows long-path form among them), the path
// wrappers every caller goes through, open files, link information that understands
// reparse points, temporary files and the root of the volume that holds a path.
//
// On Linux the wrappers hand the native path to the system; FixPath is the Windows
// long-path form as a pure function. File information carries the Windows attribute
// record (made from statx) as its system data; see native.h for the rule.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/fs/fileinfo.h"
#include "lib/io/io.h"

namespace lib::fs {

// ---- Errors ----

// The error of a failed file operation: "OP PATH: cause", the cause findable through it.
class PathError : public errors::ErrorBase {
 public:
  PathError(std::string op, std::string path, Error cause)
      : op_(std::move(op)), path_(std::move(path)), cause_(std::move(cause)) {}
  std::string Text() const override { return op_ + " " + path_ + ": " + cause_.Text(); }
  Error Unwrap() const override { return cause_; }
  const std::string& Op() const { return op_; }
  const std::string& Path() const { return path_; }

 private:
  std::string op_;
  std::string path_;
  Error cause_;
};
Error MakePathError(std::string op, std::string path, Error cause);
Error MakePathErrno(std::string op, std::string path, int err);

// Whether the error means that the path does not exist (ENOENT, ENOTDIR or the Windows
// codes 2 and 3), that it exists already, or that access was denied.
bool IsNotExist(const Error& err);
bool IsExist(const Error& err);
bool IsPermission(const Error& err);

// ---- Path forms ----

// The Windows long-path form: "\\?\" + Abs(path), "\\?\UNC\server\share..." for a path
// that begins with two backslashes, unchanged when it begins "\\?\".
std::string FixPath(std::string_view path);
// The same with an explicit absolute form (pure; Windows rules when abs is WindowsAbs).
std::string FixPathWith(std::string_view path, std::string_view abs);
// The path itself when absolute; else joined to the current folder and cleaned; the path
// itself when the current folder cannot be found.
std::string Abs(std::string_view path);
// Windows' absolute form of path for the current folder cwd (a Windows path):
// separators become backslashes, "." and ".." are resolved.
std::string WindowsAbs(std::string_view path, std::string_view cwd);
// Cleans a slash-separated path lexically (as Go's path.Clean).
std::string Clean(std::string_view path);
// Joins path elements with "/" and cleans the result; empty elements are skipped.
std::string Join(std::string_view a, std::string_view b);

// True when the text is exactly one ASCII letter.
bool IsDriveLetter(std::string_view s);
// Compares two paths loosely: backslashes count as slashes and trailing separators are
// ignored; letter case counts.
bool EqualPath(std::string_view a, std::string_view b);
// Whether the text is just a volume name (C:, \\server\share, \\?\C:, \\?\UNC\s\share).
bool IsVolumeName(std::string_view path);

// ---- Drive letters ----

// Whether path is rooted at a drive letter: "X:" alone, "X:" and a separator, or the
// long-path form "\\?\X:" of either. ("X:rest" is relative to the drive's current
// folder, which this platform has not got.)
bool IsDriveRooted(std::string_view path);
// The native path that the drive-rooted Windows path "X:\rest" names here:
// drivesDir/X/rest, the letter in upper case (drive letters ignore case), either
// separator accepted, "." and ".." resolved inside the drive so that no path leaves its
// drive's folder. An empty drivesDir means that no drive exists: "PATH: " and
// ERROR_PATH_NOT_FOUND, as for a missing drive; a path that is not drive-rooted fails
// with ERROR_INVALID_NAME.
Result<std::string> DrivePathIn(std::string_view drivesDir, std::string_view path);
// DrivePathIn with the drives folder of the setting QUARN_DRIVES_DIR.
Result<std::string> DrivePath(std::string_view path);
// The native folder that a folder path of this computer names: a path from "/" as it
// stands, a drive-rooted one through DrivePath when that drive exists. Anything else (a
// relative path, a drive that is not there, a network name) names no folder here and
// gives nothing: used as it stands it would lie below whatever the working folder is.
std::optional<std::string> AbsolutePathHere(std::string_view path);

// The system's temporary folder (TMPDIR, else /tmp).
std::string TempDir();

// ---- Open files ----

class File;
using FilePtr = std::unique_ptr<File>;

// The reader of one file's content during a backup (see backup.h for the ways of
// opening one). Read gives Eof() at the end of the content.
class FileForBackup : public virtual io::ReadCloser {
 public:
  virtual Result<FileInfoPtr> Stat() const = 0;
  // The whole file will be read soon: the system may start reading it now.
  virtual void WillRead() {}
};

// An open file or folder. Read gives Eof() at the end; Write writes all or fails.
class File : public virtual FileForBackup,
             public virtual io::ReadWriteCloser,
             public virtual io::ReadSeekCloser,
             public virtual io::ReadSeekerAt {
 public:
  File(int fd, std::string name, bool deleteOnClose = false);
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const std::string& Name() const { return name_; }
  // The native handle; -1 once closed.
  int Fd() const { return fd_; }

  Result<size_t> Read(std::span<uint8_t> p) override;
  Result<size_t> ReadAt(std::span<uint8_t> p, int64_t off) override;
  Result<size_t> Write(std::span<const uint8_t> p) override;
  Error WriteAt(std::span<const uint8_t> p, int64_t off);
  Result<int64_t> Seek(int64_t offset, io::Whence whence) override;
  Result<FileInfoPtr> Stat() const override;
  void WillRead() override;
  Error Sync();
  Error Truncate(int64_t size);
  // Closes the handle (and removes a temporary file); a second Close fails.
  Error Close() override;

  // File information of up to n entries of an open folder (all remaining when n <= 0),
  // links not followed, "." and ".." left out. With n > 0, Eof() when none are left.
  Result<std::vector<FileInfoPtr>> Readdir(int n);
  Result<std::vector<std::string>> Readdirnames(int n);

 private:
  Error ReadDirents();

  int fd_;
  std::string name_;
  bool deleteOnClose_;
  // Directory reading state.
  std::vector<std::string> pending_;
  size_t pendingPos_ = 0;
  bool direntsDone_ = false;
};

// Opens path with the open flags (O_RDONLY, O_WRONLY|O_CREAT|O_TRUNC, ...; O_CLOEXEC is
// always added) and the permission bits for a new file.
Result<FilePtr> OpenFile(std::string_view path, int flags, uint32_t perm);
// Opens a file or folder for reading.
Result<FilePtr> Open(std::string_view path);
// Creates or truncates a file for reading and writing (0666 before the umask).
Result<FilePtr> Create(std::string_view path);

// ---- Path wrappers ----

// The process's file-creation mask, read once without changing it.
mode_t ProcessUmask();

// Sets the permission bits of mode (0777), less the process's umask: a mode stored
// elsewhere (a Windows snapshot records every writable file as 0666) never makes a
// file more open than one this process would create.
Error Chmod(std::string_view path, FileMode mode);
Error Mkdir(std::string_view path, FileMode mode);
Result<std::string> Readlink(std::string_view path);
Error Remove(std::string_view path);
// Removes the path and everything below it; a missing path is success.
Error RemoveAll(std::string_view path);
// Replaces a file that exists at newPath.
Error Rename(std::string_view oldPath, std::string_view newPath);
// The link records target as given (a relative target stays relative).
Error Symlink(std::string_view target, std::string_view link);
Result<FileInfoPtr> Stat(std::string_view path);
// Link information that follows some reparse points and not others (see ActionForTag).
Result<FileInfoPtr> Lstat(std::string_view path);
// Lstat of folder/name, looked up relative to dirfd, an open descriptor of that folder:
// the same result, for one path element to resolve instead of the whole path.
Result<FileInfoPtr> LstatIn(int dirfd, std::string_view folder, const std::string& name);

// Removes the path as given; a path that does not exist counts as success.
Error RemoveIfExists(std::string_view path);
// Creates a folder and its missing parents; an existing folder is success, an existing
// non-folder fails with "mkdir PATH: " and ERROR_PATH_NOT_FOUND.
Error MkdirAll(std::string_view path, FileMode mode);
// The text before the separator in front of the last name ("" when there is none).
std::string ParentForMkdirAll(std::string_view path);

// ---- Reparse points ----

inline constexpr uint32_t kReparseTagMountPoint = 0xA0000003;
inline constexpr uint32_t kReparseTagSymlink = 0xA000000C;
inline constexpr uint32_t kReparseTagDedup = 0x80000013;
inline constexpr uint32_t kReparseTagContainerPlaceholder = 0x80000018;
inline constexpr uint32_t kReparseTagDirectoryBit = 0x10000000;

enum class LstatAction {
  Link,       // the link information itself
  Follow,     // the information of what the reparse point stands for
  AlwaysDir,  // AlwaysDirFileInfo around the link information
};
LstatAction ActionForTag(uint32_t tag);

struct ReparseType {
  uint32_t tag = 0;
  bool isReparsePoint = false;
};
// The reparse tag of a path whose file information is info. The info's system data
// must be the attribute record ("Sys(): unexpected %T" otherwise).
Result<ReparseType> GetReparseType(std::string_view path, const FileInfo& info);

// ---- Temporary files ----

// A new, exclusive file named dir/prefix<uuid-v4> (dir empty: the temporary folder),
// removed when it is closed.
Result<FilePtr> TempFile(std::string_view dir, std::string_view prefix);

struct CopyToTempfileResult {
  std::string path;
  int64_t written = 0;
  Error err;
};
// Stores the stream in a new file "temp-<random number>" in dir, synced and closed.
// On failure: empty path, the bytes copied so far and the cause wrapped with the step
// ("TempFile", "Write", "Sync", "Close"); the file is removed.
[[nodiscard]] CopyToTempfileResult CopyToTempfile(std::string_view dir, io::Reader& r);
// Gives the file at src (open as fd) a second name in dir, chosen as CopyToTempfile
// chooses its own, and syncs it: a copy without copying, for a file that is not
// written to any more. written is the file's size. On failure: empty path and the
// cause wrapped with the step ("Stat", "TempFile", "Sync"); a name already made is
// removed again. A link refused across file systems (or by one without them) fails
// at "TempFile"; the caller may then copy instead.
[[nodiscard]] CopyToTempfileResult LinkToTempfile(std::string_view dir, const std::string& src, int fd);

// A new random version-4 UUID in its 36-character lower-case form.
std::string NewUUID();

// ---- Volume roots ----

// The calls behind GetVolumeMountPointFor: the optional failover-cluster functions and
// GetVolumePathNameW, each yielding its result and the reported error code.
class VolumePathApi {
 public:
  struct Call {
    uint64_t result = 0;
    uint32_t code = 0;
  };
  virtual ~VolumePathApi() = default;
  // Whether the cluster library and its "ClusterIsPathOnSharedVolume" are present.
  virtual bool HasClusterLibrary() = 0;
  virtual Call ClusterIsPathOnSharedVolume(std::span<const uint8_t> path16) = 0;
  virtual Call ClusterGetVolumePathName(std::span<const uint8_t> path16, std::span<uint8_t> buf,
                                        uint32_t chars) = 0;
  virtual Call GetVolumePathNameW(std::span<const uint8_t> path16, std::span<uint8_t> buf, uint32_t chars) = 0;
  // The thread's last error, read after a call that reported 0 with a zero result.
  virtual uint32_t LastError() = 0;
};
// The platform's calls: no cluster library; the volume path is the mount point that
// holds the path, with a trailing separator.
VolumePathApi& PlatformVolumePathApi();

Result<std::string> GetVolumeMountPointFor(std::string_view path);
Result<std::string> GetVolumeMountPointForWith(VolumePathApi& api, std::string_view path);

}  // namespace lib::fs
