// The restore side of the file-system layer: a file written under a temporary name and
// moved into place only when complete, with runs of zeros left as holes; the times,
// owner and extended attributes of a restored entry.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"

namespace lib::fs {

// The temporary name beside path under which its content is written: the same folder,
// ".", the base name, ".restore-" and a random UUID.
std::string RestoreTempPath(std::string_view path);

// A file being restored. Its content goes to a new file without a name in path's
// folder, or where the file system has no such files under RestoreTempPath(path);
// Commit gives it its name (replacing a file there), so a restore that fails midway
// never leaves a partial file under the real name. Whole blocks of zeros are not
// written but skipped, so that they become holes of a sparse file. The owner, mode
// and times can be set before Commit, on the open file: no lookup of its name, and
// the file appears complete.
class RestoreFile final : public io::WriteCloser {
 public:
  // Creates the new file with the permission bits perm.
  static Result<std::unique_ptr<RestoreFile>> Create(std::string_view path, uint32_t perm);
  // Removes the temporary file unless it was committed.
  ~RestoreFile() override;
  RestoreFile(const RestoreFile&) = delete;
  RestoreFile& operator=(const RestoreFile&) = delete;

  Result<size_t> Write(std::span<const uint8_t> p) override;
  // The content's bytes from offset at on, for several writers of one file at once
  // (each with ranges no other one writes), in place of Write: one stream of writes
  // into the page cache is a copy on one core, the restore's slowest step for a large
  // file. Runs of zeros are not written, as a new file reads zeros where nothing was:
  // the blocks that hold only zeros stay holes, as with Write. EndContent gives the
  // file the length of the furthest piece.
  [[nodiscard]] Error WriteAt(std::span<const uint8_t> p, int64_t at);
  // The content ends here: the last piece of a block is written and the length set
  // (a trailing hole). Writes fail afterwards. Commit and the setters below do it
  // first; a failure is returned again by each of them.
  [[nodiscard]] Error EndContent();
  // As Lchown, Chmod and UtimesNano of path do, with their errors (naming path).
  [[nodiscard]] Error SetOwner(uint32_t uid, uint32_t gid);
  [[nodiscard]] Error SetMode(FileMode mode);
  [[nodiscard]] Error SetTimes(const struct timespec& atime, const struct timespec& mtime);
  // Ends the content, gives the file its name (a file of that name is replaced) and
  // closes it. Without SetMode the file gets the permissions a newly created file of
  // this process would have. A failure of any step, the close included, is returned
  // and the new file is removed.
  [[nodiscard]] Error Commit();
  // Gives up: closes and removes the temporary file. Nothing happens after Commit.
  Error Close() override;

  const std::string& Path() const { return path_; }
  // The temporary name, empty while the file has none.
  const std::string& TempPath() const { return temp_; }
  // Bytes of content so far.
  int64_t Size() const { return std::max(offset_ + static_cast<int64_t>(pending_.size()), atEnd_.load()); }

 private:
  RestoreFile(int fd, std::string path, std::string temp) : fd_(fd), path_(std::move(path)), temp_(std::move(temp)) {}
  // Writes p (whole blocks, the last one possibly short) at offset_, leaving its zero
  // blocks as holes, and moves offset_ past it.
  Error WriteBlocks(std::span<const uint8_t> p);
  // Writes p, which begins at the block boundary at, leaving its zero blocks as holes;
  // lastSkipped tells whether its last block was one.
  Error WriteBlocksAt(std::span<const uint8_t> p, int64_t at, bool& lastSkipped) const;
  Error WriteRun(std::span<const uint8_t> p, int64_t at) const;
  // The path that errors of the content name.
  const std::string& Named() const { return temp_.empty() ? path_ : temp_; }
  // Gives the file without a name the name to (0 or an errno).
  int LinkAs(const std::string& to) const;

  int fd_;
  std::string path_;
  std::string temp_;
  int64_t offset_ = 0;  // where pending_ begins, always at a block boundary
  std::vector<uint8_t> pending_;
  bool skipped_ = false;  // the last block written was left as a hole
  // The furthest end of a piece written by WriteAt, and whether any was.
  std::atomic<int64_t> atEnd_{0};
  std::atomic<bool> positional_{false};
  bool ended_ = false;    // EndContent ran; endErr_ is its result
  Error endErr_;
  bool modeSet_ = false;
  bool done_ = false;
};

// The size of the blocks that RestoreFile leaves as holes when they hold only zeros.
inline constexpr int64_t kRestoreHoleBlock = 4096;

// Sets the access and modification times of path (links followed), in nanoseconds.
Error UtimesNano(std::string_view path, const struct timespec& atime, const struct timespec& mtime);
// Sets the owner and group of path itself (a link is not followed).
Error Lchown(std::string_view path, uint32_t uid, uint32_t gid);

// ---- Backup streams written back ----

// The system's BackupWrite: applies a backup stream (backupstream.h) to an open file,
// the reverse of BackupApi's reader. The data stream is written as the file's
// content, sparse blocks at their offsets (the gaps become holes, the length comes
// from the end of the last block or the file's size given by the caller), and each
// named stream ":NAME:$DATA" becomes the extended attribute NAME. Other streams
// (security data and the like) are passed over. The writer borrows f.
class BackupStreamWriter final : public io::WriteCloser {
 public:
  explicit BackupStreamWriter(File& f) : f_(f) {}
  // Accepts the stream in pieces of any size.
  Result<size_t> Write(std::span<const uint8_t> p) override;
  // Ends the stream: a header or stream cut short is ErrUnexpectedEof(); the attribute
  // of the last named stream is set. Does not close the file.
  Error Close() override;
  // The length the file gets when its data came in sparse blocks (0: the end of the
  // last block).
  void SetSparseSize(int64_t size) { sparseSize_ = size; }

 private:
  Error StreamEnded();
  Error Fail(Error e);

  File& f_;
  std::vector<uint8_t> head_;  // bytes of the header being read
  bool inHeader_ = true;
  uint32_t id_ = 0, attrs_ = 0;
  uint64_t size_ = 0, left_ = 0;
  uint32_t nameSize_ = 0;
  std::string name_;
  std::vector<uint8_t> value_;  // a named stream's data
  uint8_t offBuf_[8]{};
  int offGot_ = 0;  // bytes of a sparse block's offset read
  int64_t blockPos_ = 0;
  int64_t dataEnd_ = 0;
  bool sparse_ = false;
  int64_t sparseSize_ = 0;
  Error err_;
};

}  // namespace lib::fs
