// The virtual file system of a files-mode backup: the backup roots (folders and files on
// several drives, shares or snapshots) joined into one tree whose top levels are virtual
// folders leading down to the roots, and the two walks over it: the job walk that feeds
// the archiver's pipeline (children before their folder) and the callback walk of the
// counting scan.
//
// VFS paths are names joined by the style's separator; the top is the empty path. A disk
// path is the path on disk an item is read from. Windows paths (drive letters, shares,
// shadow-copy devices, "C__" names) are handled under PathStyle::Windows(); the platform
// style is that of this system's paths.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine1/filter/filter.h"
#include "engine1/node.h"
#include "engine1/filter/rewrite/rewrite.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/fs/fileinfo.h"
#include "lib/sync/channel.h"
#include "lib/sync/thread_safety.h"

namespace engine1::pipe {

struct PathStyle {
  char sep = '/';
  bool windows = false;  // drive letters, shares and device roots; "C__" names
  static PathStyle Platform() { return {filter::rewrite::kPlatformSeparator, false}; }
  static PathStyle Windows() { return {'\\', true}; }
};

// ---- Root preparation (pure) ----

// Under the platform style only "/" is a separator.
std::string stripTrailingDirectorySlashes(std::string_view p, PathStyle style = PathStyle::Windows());
// "c:\x" -> "C:\x": the first byte upper-cased when the second is ":".
std::string driveLettersUppercase(std::string_view p);
// Each of : * ? " < > | becomes "__".
std::string filterSpecialPathCharacters(std::string_view p);
// The disk path of a backup root: trailing separators removed, cleaned lexically, and a
// share root, bare drive or shadow-copy device root given its separator back.
std::string makeWellFormedDiskPath(std::string_view p, PathStyle style = PathStyle::Platform());
// The VFS path under which a root (given as its disk path) is placed.
std::string makeVfsPath(std::string_view diskPath, const filter::rewrite::RewriteRootPathSet& rewrites,
                        PathStyle style = PathStyle::Platform());

// ---- The tree ----

// A virtual folder's file information: a folder 0755 at the Unix epoch.
class VfsVirtualDirInfo : public lib::fs::FileInfo {
 public:
  VfsVirtualDirInfo(std::string fullVfsPath, std::string fullDiskPath, char sep)
      : fullVfsPath_(std::move(fullVfsPath)), fullDiskPath_(std::move(fullDiskPath)), sep_(sep) {}
  std::string Name() const override;
  int64_t Size() const override { return 0; }
  lib::fs::FileMode Mode() const override { return 0x800001ED; }
  lib::fs::Time ModTime() const override { return lib::fs::Time{}; }
  bool IsDir() const override { return true; }
  const std::any& Sys() const override { return sys_; }

 private:
  std::string fullVfsPath_;
  std::string fullDiskPath_;
  char sep_;
  std::any sys_;
};

class Vfs {
 public:
  // A real node stands for a disk path and has no children map; a virtual node has an
  // empty realpath and a children map.
  std::string realpath;
  std::optional<std::map<std::string, std::unique_ptr<Vfs>>> children;
  PathStyle style = PathStyle::Platform();

  static std::unique_ptr<Vfs> Virtual(PathStyle style);
  static std::unique_ptr<Vfs> Real(std::string realpath, PathStyle style);

  lib::Error AddChild(std::string_view vfsPath, std::unique_ptr<Vfs> node);
  // The disk path of a VFS path; empty for a virtual folder.
  std::string Diskpath(std::string_view vfsPath) const;
  struct StatResult {
    lib::fs::FileInfoPtr info;
    std::string diskPath;
  };
  lib::Result<StatResult> LStat(std::string_view vfsPath) const;
  // LStat of each child of a folder, by position; "" for a name that is no child (it
  // is not looked at). The children of a disk folder are looked up relative to it.
  std::vector<lib::Result<StatResult>> LStatChildren(std::string_view vfsPath,
                                                     const std::vector<std::string>& names) const;
  // Child names in byte order.
  // ctx bears the clock of the retry wait of a busy disk folder.
  lib::Result<std::vector<std::string>> Subdirs(
      std::string_view vfsPath, const lib::context::Context& ctx = lib::context::Context::Background()) const;

  struct SearchResult {
    const Vfs* node;
    std::string consumed;
    std::string rest;
  };
  SearchResult search(std::string_view vfsPath) const;
};

// Builds the tree and writes every warning, with a line feed, to standard error.
std::unique_ptr<Vfs> NewVfs(std::vector<std::string> roots, const filter::rewrite::RewriteRootPathSet& rewrites,
                            PathStyle style = PathStyle::Platform());
std::pair<std::vector<std::string>, std::unique_ptr<Vfs>> newVfs_CollectWarnings(
    std::vector<std::string> roots, const filter::rewrite::RewriteRootPathSet& rewrites,
    PathStyle style = PathStyle::Platform());
void flattenEmptyComponents(Vfs& node);

// The names of a disk folder in byte order; a "resource busy" failure is retried once
// after 50 ms (on the context's clock).
lib::Result<std::vector<std::string>> readRealDirNames(const lib::context::Context& ctx, std::string_view path);
lib::Result<std::vector<std::string>> readRealDirNames_once(std::string_view path);
// The reader behind readRealDirNames (tests replace it).
using DirReader = std::function<lib::Result<std::vector<std::string>>(std::string_view)>;
void SetDirReaderForTest(DirReader r);

// ---- Listings the scan keeps for the walk ----

// A folder's child names in byte order and, by position, each child's information or
// why it has none.
struct FolderListing {
  lib::Result<std::vector<std::string>> names{std::vector<std::string>{}};
  std::vector<lib::Result<Vfs::StatResult>> stats;
};

// The folder listings of the counting scan, each taken once by the job walk of the same
// backup, so that an entry costs one stat and one attribute look-up per backup rather
// than one for the count and one for the walk. The disk paths are not kept (the walk
// has them from the tree of the roots). Bounded in entries: a folder that does not fit
// is listed again by the walk. Safe to use from several tasks.
class KeptListings {
 public:
  // A few dozen bytes an entry: the bound keeps the listings of the largest trees from
  // taking more than a small part of the backup's memory.
  static constexpr size_t kDefaultMaxEntries = 500000;

  explicit KeptListings(size_t maxEntries = kDefaultMaxEntries) : max_(maxEntries) {}

  // False when the listing did not fit and was dropped.
  bool Keep(const std::string& vfsPath, FolderListing listing);
  // The folder's listing, which is no longer kept; nullopt when none was.
  std::optional<FolderListing> Take(const std::string& vfsPath);
  bool Contains(const std::string& vfsPath) const;
  // Entries in the listings kept now.
  size_t Entries() const;
  // Bytes that the kept listings' entries take (without the map that holds them).
  size_t Bytes() const;

 private:
  // A folder whose entries are all plain disk entries is kept packed: each entry's
  // name and facts as the difference from the entry before it, in variable-length
  // numbers (a tenth of the information itself, whose fields are mostly alike from
  // one entry to the next). Any other folder is kept as it was listed.
  struct Kept {
    std::string packed;
    size_t count = 0;
    std::unique_ptr<FolderListing> listing;
    size_t Entries() const { return listing ? listing->stats.size() : count; }
  };

  mutable lib::sync::Mutex mu_;
  size_t max_;
  size_t entries_ GUARDED_BY(mu_) = 0;
  size_t bytes_ GUARDED_BY(mu_) = 0;
  std::unordered_map<std::string, Kept> kept_ GUARDED_BY(mu_);
};

// ---- The job walk ----

// The results of a folder's entries, each set once, in any order, by the task that
// stored the entry, and awaited by the folder's task all at once: one allocation and at
// most one wake-up per folder instead of a queue for every entry. A null node means the
// entry failed.
using engine1::NodePtr;
class FolderResults {
 public:
  explicit FolderResults(size_t n) : nodes_(n), left_(n) {}
  FolderResults(const FolderResults&) = delete;
  FolderResults& operator=(const FolderResults&) = delete;

  size_t Size() const { return nodes_.size(); }
  // Entry i's result; each i once.
  void Set(size_t i, NodePtr node);
  bool Ready() const { return left_.load(std::memory_order_acquire) == 0; }
  // Until every entry's result is set; the context's error when it ends first.
  lib::Error Wait(const lib::context::Context& ctx);
  // The results, once Ready.
  std::vector<NodePtr>& Nodes() { return nodes_; }

 private:
  std::vector<NodePtr> nodes_;
  std::atomic<size_t> left_;
  lib::sync::Mutex mu_;
  std::condition_variable cv_;
};

// Where an item's result goes: its place among its folder's results.
struct ResultSlot {
  std::shared_ptr<FolderResults> of;
  size_t index = 0;

  void Set(NodePtr node) const { of->Set(index, std::move(node)); }
  // The item's result once its whole folder's are set; the context's error when it ends
  // first.
  lib::Result<NodePtr> Wait(const lib::context::Context& ctx) const;
  // The item's result when its folder's are all set.
  std::optional<NodePtr> TryGet() const;
};
// A slot with a folder of its own, for an item outside any folder (the top of a walk).
ResultSlot NewResultSlot();

class Job {
 public:
  virtual ~Job() = default;
  virtual std::string DiskPath() const = 0;
  virtual lib::Error Error() const = 0;
  virtual lib::fs::FileInfoPtr Info() const = 0;
  virtual const ResultSlot& Result() const = 0;
  virtual std::string VfsPath() const = 0;
  // The item's node made from its file information.
  virtual lib::Result<NodePtr> MakeNode() const = 0;
};
using JobPtr = std::shared_ptr<Job>;

// An item that is not a folder.
class Entry : public Job {
 public:
  std::string vfspath;
  std::string diskpath;
  lib::fs::FileInfoPtr info;
  lib::Error error;
  ResultSlot result;
  // The parent snapshot's node of the same path, when the archiver reuses it.
  NodePtr Node;
  // The paths are Windows paths, named by the Windows rules.
  bool windowsPaths = false;

  std::string DiskPath() const override { return diskpath; }
  lib::Error Error() const override { return error; }
  lib::fs::FileInfoPtr Info() const override { return info; }
  const ResultSlot& Result() const override { return result; }
  std::string VfsPath() const override { return vfspath; }
  // Named by the last element of the disk path.
  lib::Result<NodePtr> MakeNode() const override;
};

// A folder; Entries holds the results of its allowed children in walk order.
class Dir : public Job {
 public:
  std::string vfspath;
  lib::Error error;
  lib::fs::FileInfoPtr info;
  std::shared_ptr<FolderResults> Entries = std::make_shared<FolderResults>(0);
  ResultSlot result;
  bool windowsPaths = false;

  // A folder's node is named by its VFS path; asking for its disk path is a fault.
  [[noreturn]] std::string DiskPath() const override;
  lib::Error Error() const override { return error; }
  lib::fs::FileInfoPtr Info() const override { return info; }
  const ResultSlot& Result() const override { return result; }
  std::string VfsPath() const override { return vfspath; }
  // Named by the last element of the VFS path.
  lib::Result<NodePtr> MakeNode() const override;
};

using JobQueue = lib::sync::Channel<JobPtr>;

// Walks the tree of the roots and sends one job per allowed item, a folder's subtree
// before the folder; closes the job queue when it returns. The folders found in known
// (when given) are not listed again but taken from it.
void Walk(const lib::context::Context& ctx, const std::vector<std::string>& roots, const filter::FilterSet& fs,
          JobQueue& out, ResultSlot topResult, PathStyle style = PathStyle::Platform(),
          KeptListings* known = nullptr);

// ---- The callback walk ----

class MiniWalker {
 public:
  const Vfs* vfs = nullptr;
  const filter::FilterSet* Fs = nullptr;
  std::function<lib::Error(const lib::fs::FileInfo&, const std::string& vfsPath, const std::string& diskPath)> Cb;
  std::function<void(const lib::Error&)> Log;
  // When set, the listing of every folder read in full is kept here for a later walk.
  KeptListings* Keep = nullptr;

  // Normally started at the empty path; logs "Operation interrupted" once when the
  // context ended.
  void Walk(const lib::context::Context& ctx, std::string_view vfsPath) const;
  // The same calls as Walk, made by several tasks at once and in no fixed order (a
  // folder may come before its entries): Cb and Log must be safe to call from them.
  void WalkParallel(const lib::context::Context& ctx, std::string_view vfsPath, int tasks) const;

 private:
  struct Item {
    std::string vfsPath;
    std::optional<lib::Result<Vfs::StatResult>> st;  // when already known
  };
  void walk(const lib::context::Context& ctx, const std::string& vfsPath) const;
  // One item, and below it everything (more null: entries in name order, a folder
  // after its entries) or all but the folders among a folder's entries, which go to
  // more.
  void visit(const lib::context::Context& ctx, Item item, std::vector<Item>* more) const;
};

}  // namespace engine1::pipe
