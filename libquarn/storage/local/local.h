// A vault in a folder of the local file system or of a Windows network share (type
// 1002). Every file is written to a temporary copy first and then moved into place
// without ever replacing a stored file.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "libquarn/storage/common/common.h"
#include "libquarn/storage/local/faults.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::local {

using common::StorageLocation;
using lib::Error;
using lib::Result;
using lib::context::Context;

class Local final : public StorageLocation {
 public:
  Local(std::string baseDir, std::shared_ptr<lib::throttled::Domain> td,
        std::shared_ptr<lib::semaphore::Semaphore> sem);

  LIBQUARN_STORAGE_LOCATION_OVERRIDES
  ::lib::Result<std::vector<::lib::bufferpool::Buffer>> LoadMultiBuffers(
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs)
      override;
  ::libquarn::storage::common::LoadResult LoadSplit(const ::lib::context::Context& ctx, std::string_view path,
                                                    std::span<uint8_t> head, std::span<uint8_t> rest,
                                                    int64_t off) override;

  // The file-system path of a relative path: cleaned as if it began at the vault's
  // folder (".." never leads above it) and joined under it.
  std::string FsPath(std::string_view rel) const;
  // Checks (creating when missing) the folder at a file-system path.
  Error CheckDir(const std::string& fsPath);
  // Called by Save after its check that the target is free and before the move into
  // place, with the target's file-system path: a test makes the target appear there,
  // as a racing save of another process would.
  void SetBeforeRename(std::function<void(const std::string&)> fn) { beforeRename_ = std::move(fn); }
  // Makes the names a folder holds durable: a file whose bytes were synced before its
  // move into place can still lose its name to a power loss until its folder is synced.
  static Error SyncFolderOnDisk(const std::string& fsDir);
  // Replaces how Save and CheckDir sync a folder (given its file-system path): a test
  // records which folders were synced and when, or makes a sync fail.
  void SetSyncFolder(std::function<Error(const std::string&)> fn) { syncFolder_ = std::move(fn); }
  // Puts the fault-injecting layer under every file-system call of the backend.
  // (The layer is the process's, beneath lib/fs; paths below this vault's folder are
  // matched as the vault names them.)
  void SetFaults(std::shared_ptr<FaultLayer> f);

 private:
  ::libquarn::storage::common::LoadResult LoadSplitStreamed(const ::lib::context::Context& ctx, std::string_view path,
                                                            std::span<uint8_t> head, std::span<uint8_t> rest,
                                                            int64_t off);
  class Token;
  Error Walk(const std::string& fsDir, const std::string& relPrefix, bool recursive, bool top,
             const common::StatListFunc& fn);

  std::shared_ptr<std::atomic<int64_t>> writtenBytes_;
  std::shared_ptr<std::atomic<int64_t>> readBytes_;
  std::string baseDir_;
  std::shared_ptr<lib::throttled::Domain> td_;
  std::shared_ptr<lib::semaphore::Semaphore> sem_;
  lib::sync::Mutex knownDirectoriesMut_;
  std::set<std::string> knownDirectories_ GUARDED_BY(knownDirectoriesMut_);
  std::function<void(const std::string&)> beforeRename_;
  std::function<Error(const std::string&)> syncFolder_;
  Error SyncFolder(const std::string& fsDir);
  // The fault chosen for a call on a file-system path, if any.
  std::optional<FaultAction> Fault(FsOp op, const std::string& fsPath, std::optional<int64_t> ageSeconds = std::nullopt);
  Error Injected(FsOp op, const std::string& fsPath) const;
};

// Opens the vault's folder. The share password must already be plain text (format
// 0); with a share user name the process first logs in to the share. Null limits
// are unlimited; the sanitise flag is not used here.
Result<std::shared_ptr<Local>> Open(const Context& ctx, std::string_view path, std::string_view smbUsername,
                                    std::string_view smbPassword, uint64_t smbPasswordFormat,
                                    std::shared_ptr<lib::throttled::Domain> td,
                                    std::shared_ptr<lib::semaphore::Semaphore> sem, bool sanitiseErrors);

}  // namespace libquarn::storage::local
