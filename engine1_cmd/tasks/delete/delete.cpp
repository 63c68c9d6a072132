/*
 * Removes paths from a snapshot by writing a new snapshot and then deleting the old one. A tree's
 * ID comes from its content, so taking out an entry gives new trees from its folder up to the
 * root. deleteOne builds these in a TreeNodeCache, starting each path from the root that the path
 * before produced, and FlushTreeNodes writes the cached trees that the final root reaches. The new
 * snapshot and its packindex are saved before the old snapshot goes, and the cleanup steps come
 * last, all under one exclusive lock.
 */
#include "engine1_cmd/tasks/delete/delete.h"

#include <set>

#include "engine1/packindex/packindex.h"
#include "engine1/repository/repository.h"
#include "engine1/snapshot.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/config/repo.h"
#include "engine1_cmd/progress/progress.h"
#include "engine1_cmd/tasks/backup/backup.h"
#include "engine1_cmd/tasks/cleanup/cleanup.h"
#include "lib/fmt/sprintf.h"
#include "lib/lineproto/control.h"
#include "lib/sync/scope_guard.h"
#include "quarnc/sz/sz.h"

namespace engine1_cmd::tasks::del {

namespace control = lib::lineproto::control;

using engine1::ID;
using engine1::Node;
using engine1::NodePtr;
using engine1::Tree;
using engine1::TreePtr;
using quarnc::sz::Tr;

// Looks in the cache first, because a tree made by deleteOne exists nowhere else until the flush.
// The pointer is shared with the cache, so a caller must copy the tree before changing it.
lib::Result<TreePtr> TreeNodeCache::LoadTree(const Context& ctx, const ID& id) {
  if (auto it = trees_.find(id); it != trees_.end()) return it->second;
  auto t = engine1::LoadTree(ctx, repo_, id);
  if (!t) return Fail(lib::errors::Wrap(t.error(), "Load"));
  auto stored = StoreTree(ctx, *t);
  if (!stored) return Fail(lib::errors::Wrap(stored.error(), "StoreTree"));
  return *t;
}

// Keeps the tree in memory only. It must not change afterwards, or it would no longer match the ID
// it is stored under.
lib::Result<ID> TreeNodeCache::StoreTree(const Context&, TreePtr tree) {
  auto id = engine1::TreeID(*tree);
  if (!id) return Fail(id.error());
  trees_[*id] = std::move(tree);
  return *id;
}

// Saves a parent before its children. Until the whole flush has succeeded, no snapshot names the
// new root, so a failure half way leaves only trees that nothing refers to.
Error TreeNodeCache::FlushTreeNodes(const Context& ctx, const ID& id) {
  auto it = trees_.find(id);
  // A tree that is not cached was either never loaded or has been written earlier in this flush,
  // so the walk stops here and does not go through untouched folders.
  if (it == trees_.end()) return {};
  // Keeps the tree alive after it is erased from the map below, while its nodes are still being
  // walked.
  TreePtr tree = it->second;
  auto saved = engine1::SaveTree(ctx, repo_, *tree);
  if (!saved) return lib::errors::Wrap(saved.error(), "Save");
  // The parent already holds the ID worked out in memory; if the save gave another one, the parent
  // would point to a tree that was never stored.
  if (!saved->Equal(id)) {
    return lib::errors::Errorf("Rebuild tree ID mismatch (expected %s, got %s)", id.String(), saved->String());
  }
  // Written once: identical folders reached again share this tree.
  trees_.erase(id);
  if (!tree->Nodes) return {};
  for (const NodePtr& n : *tree->Nodes) {
    if (n->Type != "dir") continue;
    if (!n->Subtree) return lib::errors::Errorf("Dir node (%s) has null subtree", n->Name);
    if (Error e = FlushTreeNodes(ctx, *n->Subtree)) return lib::errors::Wrapf(e, "Flush(%s)", n->Name);
  }
  return {};
}

// Gives the ID of a new root without the entry at path. For "a/b" it loads the root and a, takes b
// out of a copy of a, points a copy of the root at the new a, and returns the ID of that copy. The
// new trees are only in the cache; the caller must flush them.
lib::Result<ID> deleteOne(const Context& ctx, const ID& root, const std::string& path, TreeNodeCache& cache,
                          engine1::Progress* progress, engine1::Stat& removed) {
  // There is always at least one part. A path with a leading slash starts with an empty part,
  // which is looked up like any other name.
  const std::vector<std::string> parts = cleanup::splitAt(path, '/');
  // The trees from the root down to the one that holds the entry, and each entry's place.
  std::vector<TreePtr> trees;
  std::vector<size_t> places;
  ID current = root;
  NodePtr entry;
  for (size_t i = 0; i < parts.size(); i++) {
    auto tree = cache.LoadTree(ctx, current);
    if (!tree) return Fail(lib::errors::Wrapf(tree.error(), "Loading <tree/%s> for '%s'", current.Str(), parts[i]));
    // The search needs the nodes in order of name; taking one out or replacing one in its place,
    // as done below, keeps that order.
    auto found = (*tree)->BinarySearch(parts[i]);
    if (found.err) return Fail(lib::errors::New(lib::fmt::Sprintf(Tr("The selected file '%s' was not found"), path)));
    trees.push_back(*tree);
    places.push_back(found.index);
    entry = found.node;
    // The last part may name a file as well as a folder, so it must not reach the folder check.
    if (i + 1 == parts.size()) break;
    if (entry->Type == "dir") {
      if (!entry->Subtree) {
        return Fail(lib::errors::Errorf("<tree/%s> has nil subtree for directory '%s'", current.Str(), parts[i]));
      }
      current = *entry->Subtree;
    } else {
      return Fail(lib::errors::Errorf("'%s' is a file, expected a directory", parts[i]));
    }
  }

  engine1::Stat counts;
  if (entry->Type == "dir") {
    // The folder itself adds one: with 2 folders and 5 files below it, 3 folders and 5 files are
    // counted. If its totals are not known, the counts stay 0; the tree is not walked to find
    // them.
    if (entry->DirRecursiveCountKnown) {
      counts.Dirs = entry->DirRecursiveDirectories + 1;
      counts.Files = entry->DirRecursiveFiles;
      counts.Bytes = entry->DirRecursiveBytes;
    }
  } else if (entry->Type == "file") {
    counts.Files = 1;
    counts.Bytes = entry->Size;
  }

  auto changed = std::make_shared<Tree>(*trees.back());
  changed->Nodes->erase(changed->Nodes->begin() + static_cast<std::ptrdiff_t>(places.back()));
  auto below = cache.StoreTree(ctx, changed);
  if (!below) return Fail(lib::errors::Wrap(below.error(), "Saving"));
  // Starts one level above the tree just changed and ends at the root: three trees give levels 1
  // and 0. An entry directly in the root gives one tree and no pass. Testing before the decrement
  // keeps the unsigned level from wrapping.
  for (size_t level = trees.size() - 1; level-- > 0;) {
    auto up = std::make_shared<Tree>(*trees[level]);
    // The copied tree still shares its node objects with the cached one, so the node is copied as
    // well before its subtree changes; otherwise the cached tree would change under its old ID.
    auto node = std::make_shared<Node>(*(*up->Nodes)[places[level]]);
    node->Subtree = *below;
    (*up->Nodes)[places[level]] = node;
    below = cache.StoreTree(ctx, up);
    if (!below) return Fail(lib::errors::Wrap(below.error(), "Saving"));
  }

  // Reported only once the new root exists, so a path that failed adds nothing to the totals.
  engine1::Report(progress, counts);
  removed.Files += counts.Files;
  removed.Dirs += counts.Dirs;
  removed.Bytes += counts.Bytes;
  return *below;
}

lib::Result<Created> NewCmdDelete(config::GlobalOptions* global, const std::vector<std::string>& args) {
  auto cmd = std::make_unique<CmdDelete>(global);
  lib::flags::FlagSet fs("remove", lib::flags::ErrorHandling::ExitOnError);
  std::string id;
  fs.StringVar(&id, "snapshotid", "", "Delete file(s) inside this snapshot");
  fs.Var(&cmd->filename, "filename", "");
  if (Error e = fs.Parse(args)) return Fail(e);
  if (id.empty()) return Fail(lib::errors::New("Invalid arguments"));
  auto parsed = config::ParseSelectedSnapshot(id);
  if (!parsed) return Fail(parsed.error());
  cmd->snapshotId = *parsed;
  return Created{std::move(cmd), fs.Args()};
}

Error CmdDelete::Execute(const Context& ctx, const std::vector<std::string>&) {
  auto opened = config::OpenRepository(ctx, *global);
  if (!opened) return lib::errors::Wrap(opened.error(), Tr("Couldn't connect to Storage Vault"));
  std::shared_ptr<engine1::repository::Repository> repo = *opened;
  lib::sync::ScopeGuard closeRepo([&] { repo->Close().Ignore(); });

  auto view = config::LockView(*repo);
  if (!view) return view.error();
  // The caller asked for data to go: a vault held by someone else is a failure, never
  // a silent skip.
  auto got = config::LockRepoExclusive_WithAutoUnlock(ctx, config::EngineLockOps(*view), false, {});
  if (!got) return got.error();
  // No error but also no lock means that someone else holds the vault.
  if (!*got) return lib::errors::New("The Storage Vault is locked by another process");
  config::EngineLock lock = **got;
  // Runs before closeRepo, while the repository is still open, and without the cancellation of
  // ctx, so that a cancelled run gives its lock back too.
  lib::sync::ScopeGuard unlock([&] { config::UnlockRepo(lib::context::WithoutCancel(ctx), lock).Ignore(); });
  config::WhileLocked held(ctx, lock, repo.get());
  return held.Run([&](const Context& ctx) -> Error {

    if (Error e = repo->LoadIndex(ctx)) return e;
    backup::Out(lib::fmt::Sprintf(Tr("Removing %d path(s) from <snapshot/%s>..."), filename.items.size(),
                                  snapshotId.Str()) +
                "\n");
    engine1::RepositoryAccess access(*repo);
    auto loaded = config::LoadSelectedSnapshot(ctx, access, snapshotId);
    if (!loaded) return loaded.error();
    engine1::Snapshot sn = **loaded;
    if (!sn.Tree) return lib::errors::Errorf("<snapshot/%s> has no tree", snapshotId.Str());

    auto progress = progress::NewDeleteProgress(engine1::Stat{}, progress::TrackBackend(repo->Backend()));
    progress->Start();

    TreeNodeCache cache(access);
    engine1::Stat removed;
    ID root = *sn.Tree;
    // Each path is looked up in the result of the one before, so the same path given twice fails
    // the second time as not found. Nothing has been written at this point, so one failing path
    // leaves the snapshot as it was.
    for (const std::string& path : filename.items) {
      auto next = deleteOne(ctx, root, path, cache, progress.get(), removed);
      if (!next) return lib::errors::Wrapf(next.error(), Tr("Error deleting file '%s'"), path);
      root = *next;
    }
    if (Error e = cache.FlushTreeNodes(ctx, root)) return e;

    sn.Tree = root;
    // The min stops each figure at zero: with 3 files recorded and 5 removed, 0 are left.
    sn.Stats.Dirs -= std::min(sn.Stats.Dirs, removed.Dirs);
    sn.Stats.Files -= std::min(sn.Stats.Files, removed.Files);
    sn.Stats.Bytes -= std::min(sn.Stats.Bytes, removed.Bytes);

    // The new trees and the index that finds them must be stored before a snapshot names them. If
    // a step up to here fails, the old snapshot is still in place.
    if (Error e = repo->SaveFullIndex(ctx)) return lib::errors::Wrap(e, "SaveFullIndex");
    if (Error e = repo->Flush(ctx)) return lib::errors::Wrap(e, "Flush");
    if (Error e = repo->SaveIndex(ctx)) return lib::errors::Wrap(e, "SaveIndex");
    auto newID = engine1::SaveSnapshot(ctx, access, sn);
    if (!newID) return lib::errors::Wrap(newID.error(), "Save");
    auto pi = engine1::packindex::GeneratePackIndexForSnapshot(ctx, access, sn);
    if (!pi) return lib::errors::Wrap(pi.error(), "Packindex");
    if (auto saved = pi->Save(ctx, access); !saved) return lib::errors::Wrap(saved.error(), "Save");
    // Only now, with the new snapshot and its packindex saved, may the old one go. Stopping just
    // before this leaves two snapshots, never none.
    if (Error e = repo->Backend().Remove(ctx, engine1::Handle{engine1::SnapshotFile, snapshotId.String()})) {
      return lib::errors::Wrap(e, "Remove");
    }
    // Printed before the cleanup, so the caller learns the new ID even if the cleanup then fails;
    // the old ID is already gone.
    backup::Out(control::Text(control::kSnapshotID, newID->String()) + "\n");
    backup::Out(lib::fmt::Sprintf(Tr("Backup job saved (%s)."), newID->Str()) + "\n");

    cleanup::CmdCleanupConfiguration req;
    req.ReallyDelete = true;
    req.DeleteSnapshots = {snapshotId.String()};
    req.ErrorIfLocked = true;
    // The snapshot just saved shares the data of the one it replaces, and the vault's
    // listing may not show it yet, nor other snapshots written a moment ago: each is
    // read by its name and keeps what it uses.
    req.JustWritten = global->JustWritten;
    req.JustWritten.push_back(newID->String());
    std::set<ID> notListed;
    // Gives the snapshots that remain and takes notListed to fill; ValidatePackindex needs both,
    // so the two calls must keep this order.
    auto remaining = cleanup::ApplyDeleteSnapshotFiles(ctx, req, *repo, false, nullptr, &notListed);
    if (!remaining) return remaining.error();
    if (Error e = cleanup::ValidatePackindex(ctx, req, *repo, *remaining, {}, notListed)) return e;
    progress->Done();
    return {};
  });
}

}  // namespace engine1_cmd::tasks::del
