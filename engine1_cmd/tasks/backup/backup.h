// The "backup" verb: one snapshot of one Protected Item in the process's Storage Vault,
// with the job's limits, the parent snapshot and the "CONTROL" lines the job reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine1/archiver/ntDeviceParams/ntDeviceParams.h"
#include "engine1/filter/filter.h"
#include "engine1/id.h"
#include "engine1/lock.h"
#include "engine1/progress.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/tasks.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace engine1_cmd::tasks::backup {

using lib::Error;
using lib::Result;
using lib::context::Context;

// "Backup job not found": the vault holds no snapshot of the Protected Item.
const Error& ErrBackupJobNotFound();

// One way of making the snapshot.
class backupMode {
 public:
  virtual ~backupMode() = default;
  // Whether the mode has begun to write into the vault.
  virtual bool DidActuallyTryToWriteThingsToTheVault() const = 0;
  // Begins what the mode can do before the vault is open and locked; Exec takes it up.
  virtual void Prepare(const Context&) {}
  [[nodiscard]] virtual Error Exec(const Context& ctx, engine1::repository::Repository& repo,
                                   const std::string& sourceRef, const std::optional<engine1::ID>& parent,
                                   int concurrency, bool hasProtectionLimit, uint64_t protectionLimit) = 0;
};

// Files mode: folders and files under the include paths.
class fileBackup final : public backupMode {
 public:
  // Both out of line, where the scan's type is complete.
  fileBackup();
  ~fileBackup() override;
  bool DidActuallyTryToWriteThingsToTheVault() const override { return didActuallyTryToWriteThingsToTheVault; }
  // Starts the scan of the include paths: it reads only the source, so it runs while
  // the vault is opened, locked (which waits the better part of a second) and its
  // index loaded. Its lines are held back until Exec reaches them.
  void Prepare(const Context& ctx) override;
  Error Exec(const Context& ctx, engine1::repository::Repository& repo, const std::string& sourceRef,
             const std::optional<engine1::ID>& parent, int concurrency, bool hasProtectionLimit,
             uint64_t protectionLimit) override;

  std::vector<std::string> target;
  bool didActuallyTryToWriteThingsToTheVault = false;
  bool force = false;
  std::string parentSnapshotID;
  engine1::filter::FilterSet fset = engine1::filter::NewFilterSet();
  bool noEFSWarning = false;
  size_t userExclusions = 0;

 private:
  class scanAhead;
  std::unique_ptr<scanAhead> scan_;
};

// Files mode from the positional arguments (standard base64 of each include path).
Result<std::unique_ptr<fileBackup>> newFileBackup(const std::vector<std::string>& args, bool force,
                                                  const std::string& parent, const std::vector<std::string>& excludes,
                                                  const std::vector<std::string>& regExcludes,
                                                  const std::string& rewriteRoots, bool noEFSWarning);

// Multi-stream mode: the standard output of the programs that the request on standard
// input names, one file each in the snapshot's root.
class stdinMultiBackup final : public backupMode {
 public:
  bool DidActuallyTryToWriteThingsToTheVault() const override { return didActuallyTryToWriteThingsToTheVault; }
  Error Exec(const Context& ctx, engine1::repository::Repository& repo, const std::string& sourceRef,
             const std::optional<engine1::ID>& parent, int concurrency, bool hasProtectionLimit,
             uint64_t protectionLimit) override;

  std::string multiParams;  // the request as read, decoded by the archiver
  bool didActuallyTryToWriteThingsToTheVault = false;
};

// Reads the request from standard input to its end; no positional argument is taken.
Result<std::unique_ptr<stdinMultiBackup>> newStdinMultiBackup(const std::vector<std::string>& args);

// Disk-image mode: the chosen partitions of the disk list on standard input, one
// folder per disk with its extent files and descriptor.
class ntdeviceBackup final : public backupMode {
 public:
  bool DidActuallyTryToWriteThingsToTheVault() const override { return didActuallyTryToWriteThingsToTheVault; }
  Error Exec(const Context& ctx, engine1::repository::Repository& repo, const std::string& sourceRef,
             const std::optional<engine1::ID>& parent, int concurrency, bool hasProtectionLimit,
             uint64_t protectionLimit) override;

  std::vector<engine1::archiver::ntDeviceParams::WinDisk> ntDevParams;
  bool didActuallyTryToWriteThingsToTheVault = false;
  bool forensicMode = false;
};

// Reads the disk list (JSON) from standard input; no positional argument is taken.
Result<std::unique_ptr<ntdeviceBackup>> newNtDeviceBackup(const std::vector<std::string>& args, bool forensicMode);

class CmdBackup final : public commandInterface {
 public:
  explicit CmdBackup(config::GlobalOptions* global) : global(global) {}
  Error Execute(const Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return true; }
  bool ShouldReduceCPUPriority() const override { return true; }

  std::string Parent;
  bool Force = false;
  std::vector<std::string> Excludes;
  std::vector<std::string> RegExcludes;
  std::string SourceRef;
  std::string RewriteRoots;
  bool NoEFSWarning = false;
  bool ForensicMode = false;
  config::GlobalOptions* global;
  int backupMode = 0;

 private:
  Result<std::unique_ptr<backup::backupMode>> newMode(const std::vector<std::string>& args);
  // Everything after the lock is taken.
  Error runLocked(const Context& ctx, engine1::repository::Repository& r, backup::backupMode& mode);

  // Kept until the command is destroyed: the process's lock manager refreshes and
  // finally releases the lock through the view, which works over the repository.
  std::shared_ptr<engine1::repository::Repository> repo_;
  std::shared_ptr<engine1::LockRepository> lockView_;
};

// Parses the flags after the verb; the positional rest is handed to Execute.
Result<Created> NewCmdBackup(config::GlobalOptions* global, const std::vector<std::string>& args);

// The newest snapshot of the Protected Item, or ErrBackupJobNotFound().
Result<engine1::ID> findLatestSnapshot(const Context& ctx, engine1::repository::Repository& repo,
                                       const std::string& sourceRef);

// Decimal texts of the limit variables.
Result<uint64_t> parseUint64(const std::string& s);
Result<int64_t> parseInt64(const std::string& s);

// Whole lines on standard output (flushed, as the job reads them as they come) and on
// standard error.
void Out(const std::string& line);
void ErrOut(const std::string& line);

}  // namespace engine1_cmd::tasks::backup
