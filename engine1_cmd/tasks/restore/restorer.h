// Walks the tree of one snapshot and rebuilds the items its filter accepts: into a
// folder, nowhere (content loaded and dropped), as the input of one program run per
// item, or as the entries of one tar stream into one program. Also counts those items ahead of a
// restore.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine1/id.h"
#include "engine1/node.h"
#include "engine1/progress.h"
#include "engine1/repoaccess.h"
#include "engine1/restorecontent.h"
#include "engine1/snapshot.h"
#include "engine1/walk/walk.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/flags/flags.h"
#include "lib/fs/actas.h"
#include "lib/sync/channel.h"
#include "libquarn/commandoptions.h"
#include "lib/sync/thread_safety.h"

namespace engine1::repository {
class Repository;
}

namespace engine1_cmd::tasks::restore {

using lib::Error;
using lib::context::Context;

// "Invalid restore type selected"
const Error& ErrInvalidRestoreType();
// Restore kinds 0, 2 and 3 with an empty destination path: nothing is restored.
const Error& ErrNoRestoreDestination();

class Restorer;
class tarballRestore;

// Loads through another loader as the process itself (lib::fs::ActAsProcess): a task
// that writes as an account still reads the vault, which may be the process's alone,
// with the process's rights.
class ProcessLoader final : public engine1::BlobLoader {
 public:
  explicit ProcessLoader(engine1::BlobLoader& inner) : inner_(inner) {}
  lib::Result<lib::bufferpool::Buffer> LoadBlob(const Context& ctx, engine1::BlobType t, const engine1::ID& id) override {
    lib::fs::ActAsProcess self;
    return inner_.LoadBlob(ctx, t, id);
  }
  lib::Result<lib::bufferpool::Buffer> LoadBlobAdmitted(const Context& ctx, engine1::BlobType t, const engine1::ID& id,
                                                        const engine1::crypto::AdmitFunc& admit) override {
    lib::fs::ActAsProcess self;
    return inner_.LoadBlobAdmitted(ctx, t, id, admit);
  }
  std::optional<engine1::BlobPlace> Place(engine1::BlobType t, const engine1::ID& id) override {
    lib::fs::ActAsProcess self;
    return inner_.Place(t, id);
  }
  std::vector<lib::Result<lib::bufferpool::Buffer>> LoadBlobs(const Context& ctx, engine1::BlobType t,
                                                              const std::vector<engine1::ID>& ids) override {
    lib::fs::ActAsProcess self;
    return inner_.LoadBlobs(ctx, t, ids);
  }
  void Release(lib::bufferpool::Buffer&& bytes) override { inner_.Release(std::move(bytes)); }

 private:
  engine1::BlobLoader& inner_;
};
// The item's content comes from the loader given with it.
using restoreTargetFn =
    std::function<Error(Restorer&, const Context&, const engine1::walk::TreeJob&, engine1::BlobLoader&)>;

class Restorer {
 public:
  // Loads the snapshot; its load failure is the error.
  static lib::Result<std::unique_ptr<Restorer>> NewRestorer(const Context& ctx, engine1::repository::Repository& repo,
                                                             const engine1::ID& id);

  // Counts the selected items: folders in Dirs, everything else in Files, Bytes and
  // Blobs. A tree that cannot be loaded ends the count with its error and the counts so
  // far.
  std::pair<engine1::Stat, Error> GetRestoreStat(const Context& ctx);

  // Restores every selected item. Failed items are reported on standard error and
  // counted as errors without failing the restore; an unknown kind, a tree that cannot
  // be loaded or a cancelled context does fail it.
  [[nodiscard]] Error RestoreTo(const Context& ctx, const libquarn::RestoreJobAdvancedOptions& opts);

  void SetProgress(engine1::Progress* p) { progress_ = p; }
  // The entries other than folders that RestoreTo found in place and kept, since it
  // was not to overwrite: neither restored nor failed.
  uint64_t Kept() const { return kept_.load(); }
  // Folders that were already there and kept as they are (never counted as restored).
  uint64_t KeptFolders() const { return keptFolders_.load(); }
  const engine1::Snapshot& Snapshot() const { return *sn_; }

  // True for the items to restore (tree path, node); accepts all by default.
  std::function<bool(std::string_view, const engine1::Node&)> SelectFilter;

  // Where the per-item error lines go (standard error by default).
  std::function<void(const std::string&)> errOut;

  // How far content is loaded ahead of the item being restored; unset, the vault's
  // kind chooses (ReadAheadLimits::Remote for one whose loads are round trips).
  std::optional<engine1::ReadAheadLimits> readAhead;
  // Items handed from the walk to the restoring task ahead of it; unset, the vault's
  // kind chooses: a remote one's batches are taken from a longer queue.
  std::optional<size_t> readAheadItems;
  static constexpr size_t kReadAheadItems = 512;
  static constexpr size_t kRemoteReadAheadItems = 2048;
  // Freed pages the heap keeps during a restore from a vault whose loads are round
  // trips.
  static constexpr size_t kRemoteKeptPages = 64u << 20;
  static constexpr size_t kWalkAhead = 256;
  // How many files and folders a restore into a folder works on at once (each item is
  // still finished and reported in walk order); 1 restores one item at a time.
  int fileWriters = kFileWriters;
  static constexpr int kFileWriters = 8;

 private:
  Restorer(engine1::repository::Repository& repo, std::unique_ptr<engine1::RepositoryAccess> access,
           engine1::SnapshotPtr sn);
  // warn: whether the walk writes the folders it cannot go into (see walk::Tree).
  Error walk(const Context& ctx, const std::function<void(const engine1::walk::TreeJob&)>& handle, bool warn = true);
  Error restoreNodeAsFile(const Context& ctx, const engine1::walk::TreeJob& job, bool overwrite,
                          engine1::BlobLoader& content);
  Error restoreNodeAsNull(const Context& ctx, const engine1::walk::TreeJob& job, engine1::BlobLoader& content);
  Error restoreNodeAsProcess(const Context& ctx, const engine1::walk::TreeJob& job, engine1::BlobLoader& content);
  // Restores the handed-over items in order through target; see RestoreTo.
  struct Pending;
  void writeItems(const Context& ctx, lib::sync::Channel<Pending>& pending, const restoreTargetFn& target);
  void finishItem(const engine1::walk::TreeJob& job, const Error& err);
  void reportError(const std::string& line);
  // Whether the content of a selected item is worth loading ahead: not for an item that
  // a restore which keeps existing entries will skip.
  bool wantsContent(const engine1::walk::TreeJob& job) const;
  // Refuses an item whose folders below the target include a symbolic link.
  Error checkParents(std::string_view treePath);
  // Notes that the folders down to the tree path parent are all real folders.
  void rememberChecked(std::string parent);
  // When something other than a folder stands where a folder above target would be
  // restored: the item's error, which names that entry the first time and is silent
  // for every other item beneath it.
  std::optional<Error> blockedByNonFolder(const std::string& target);
  Error blockedFolder(const std::string& folder, bool link = false);

  engine1::repository::Repository& repo_;
  std::unique_ptr<engine1::RepositoryAccess> access_;
  engine1::SnapshotPtr sn_;
  engine1::RepoBlobLoader direct_;
  // The vault as the process reads it, whatever account the restoring task writes as.
  ProcessLoader vault_;
  engine1::Progress* progress_ = nullptr;
  std::atomic<uint64_t> kept_{0};
  std::atomic<uint64_t> keptFolders_{0};
  libquarn::RestoreJobAdvancedOptions opts_{-1, false, {}};
  std::shared_ptr<tarballRestore> tar_;
  // Guards the folders' records while files are restored side by side.
  lib::sync::Mutex fsMu_;
  // Folders under the target that this restore created.
  std::set<std::string> madeDirs_ GUARDED_BY(fsMu_);
  // Folders of the snapshot that could not be restored because something else stands
  // in their place, already said.
  std::set<std::string> blockedFolders_ GUARDED_BY(fsMu_);
  // The tree paths of folders whose folders were found to be real folders, all there;
  // cleared whenever this restore makes a link, and when full. More than one, since the
  // helpers restore the items of a few folders at once.
  struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, PathHash, std::equal_to<>> checkedParents_ GUARDED_BY(fsMu_);
  // The restore folder was not there when the restore began.
  bool freshTarget_ = false;
  // The account whose folder a restore run by root writes into, as which it writes
  // there: none when the folder is root's own.
  std::optional<lib::fs::Account> account_;
  static constexpr size_t kCheckedParents = 256;
};

// An error when the path to dest goes through a symbolic link that an account other
// than root and the one running the restore could have made or changed (it lies in a
// folder that account owns or may write); links only those two could make are
// followed. A missing part of the path is fine: the restore makes it.
Error CheckDestinationPath(std::string_view dest);

// The local account other than root that owns the restore folder dest, or the deepest
// entry on the way to it that is there (each as named: a link is judged by its own
// owner, never by where it leads): such an account may move and swap what lies
// beneath, so a restore run by root writes there as that account. None when every
// entry on the way is root's or the running account's.
std::optional<lib::fs::Account> DestinationAccount(std::string_view dest);

// The target path of an item under dest, or an error when the item's tree path or
// name could lead outside dest ("..", ".", separators, absolute forms, empty names, NUL
// bytes), by the path rules of this platform.
lib::Result<std::string> SafeTargetPath(std::string_view dest, std::string_view treePath, std::string_view name);

// The path rules a target is checked by: Linux separates on "/" alone (a backslash is a
// byte of a name); Windows separates on both slashes, and a colon names a drive or a
// stream, so no name below dest may hold one.
enum class PathRules { Linux, Windows };
// SafeTargetPath by the given rules; under the Windows rules the result is joined with
// backslashes.
lib::Result<std::string> SafeTargetPathBy(PathRules rules, std::string_view dest, std::string_view treePath,
                                          std::string_view name);

}  // namespace engine1_cmd::tasks::restore
