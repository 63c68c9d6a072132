// Reading a file's content for backup: through the backup-stream route when the backup
// privilege is on, else (or when that route fails) through a plain open; through the
// raw EFS export for encrypted files; or as an empty file.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/fs/backupstream.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"

namespace lib::fs {

// The system's half of the backup route: the open with backup semantics (CreateFileW
// with FILE_FLAG_BACKUP_SEMANTICS and the sequential-scan hint) and the backup-API
// reader over it (BackupRead, security data left out). On Linux the reader produces
// the backup-stream format from the file: its data (sparse ranges from SEEK_DATA and
// SEEK_HOLE as sparse blocks), then its extended attributes as named streams.
class BackupApi {
 public:
  virtual ~BackupApi() = default;
  virtual Result<FilePtr> CreateFile(const std::string& path) = 0;
  // The reader borrows f; a failing read is a path error "BackupRead NAME: cause".
  virtual std::unique_ptr<io::ReadCloser> BackupRead(File& f) = 0;
};
BackupApi& PlatformBackupApi();

// The reader behind every FileForBackup (interface in fs.h).

// The data stream of a backup stream that is not sparse.
class windowsBackupFileStream : public FileForBackup {
 public:
  windowsBackupFileStream(FilePtr f, std::unique_ptr<io::ReadCloser> bfr);
  ~windowsBackupFileStream() override;
  Result<size_t> Read(std::span<uint8_t> p) override;
  Error Close() override;
  Result<FileInfoPtr> Stat() const override;
  void WillRead() override {
    if (f_) f_->WillRead();
  }
  BackupStreamReader& bsr() { return *bsr_; }
  // Hands the handle and the backup-API reader over (the stream is then closed).
  std::pair<FilePtr, std::unique_ptr<io::ReadCloser>> Release();

 protected:
  FilePtr f_;
  std::unique_ptr<io::ReadCloser> bfr_;
  std::unique_ptr<BackupStreamReader> bsr_;
};

// A sparse data stream: the blocks' bytes at their offsets, zeros elsewhere, up to the
// file's size.
class windowsBackupSparseStream final : public windowsBackupFileStream {
 public:
  Result<size_t> Read(std::span<uint8_t> p) override;
  // Fills min(n, p.size()) zero bytes and moves the position on by as many.
  Result<size_t> ReadZeroes(int64_t n, std::span<uint8_t> p);

 private:
  friend Result<std::unique_ptr<windowsBackupSparseStream>> NewWindowsBackupSparseStream(
      FilePtr f, std::unique_ptr<io::ReadCloser> bfr);
  using windowsBackupFileStream::windowsBackupFileStream;
  Error nextSparseHeader();

  int64_t readPtr_ = 0;
  int64_t expectSize_ = 0;
  std::optional<BackupHeader> currentStreamHeader_;
};

// Takes f and bfr; on failure both are closed.
Result<std::unique_ptr<windowsBackupSparseStream>> NewWindowsBackupSparseStream(FilePtr f,
                                                                               std::unique_ptr<io::ReadCloser> bfr);

Result<std::unique_ptr<FileForBackup>> OpenForBackup(std::string_view path);
Result<std::unique_ptr<FileForBackup>> OpenForBackupWith(BackupApi& api, std::string_view path);
// The encrypted raw form of the file (lib/winefs); Stat is that of the path as given.
Result<std::unique_ptr<FileForBackup>> OpenForBackup_WinEFS(std::string_view path);
// A reader that is empty from the start; Stat is that of the file.
std::unique_ptr<FileForBackup> OpenZeroByteFile(std::string_view path);

}  // namespace lib::fs
