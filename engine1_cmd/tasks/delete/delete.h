// The "remove" verb: deletes chosen files and folders from one snapshot by storing
// changed copies of the trees on their paths and the snapshot under a new ID, then
// prunes the vault as the cleanup verb does.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine1/id.h"
#include "engine1/progress.h"
#include "engine1/repoaccess.h"
#include "engine1/tree.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/tasks.h"
#include "lib/flagstringslice/flagstringslice.h"

namespace engine1_cmd::tasks::del {

using lib::context::Context;

// Trees by the ID that their stored form has or would have: every tree loaded on the
// paths and every changed tree. Trees are values: identical folders share one ID, so a
// held tree is never changed in place.
class TreeNodeCache {
 public:
  explicit TreeNodeCache(engine1::RepoAccess& repo) : repo_(repo) {}
  lib::Result<engine1::TreePtr> LoadTree(const Context& ctx, const engine1::ID& id);
  // Caches the tree under its computed ID; nothing is written.
  lib::Result<engine1::ID> StoreTree(const Context& ctx, engine1::TreePtr tree);
  // Writes the cached trees under id, depth first; unchanged stored trees are skipped.
  Error FlushTreeNodes(const Context& ctx, const engine1::ID& id);

 private:
  engine1::RepoAccess& repo_;
  std::map<engine1::ID, engine1::TreePtr> trees_;
};

// Removes one path ("a/b/c", relative to the root) below root; the new root's ID. The
// removed entry's counts are reported to progress and added to removed.
lib::Result<engine1::ID> deleteOne(const Context& ctx, const engine1::ID& root, const std::string& path,
                                   TreeNodeCache& cache, engine1::Progress* progress, engine1::Stat& removed);

class CmdDelete final : public commandInterface {
 public:
  explicit CmdDelete(config::GlobalOptions* global) : global(global) {}
  Error Execute(const Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return true; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
  lib::flagstringslice::FlagStringSlice filename;
  engine1::ID snapshotId;
};

// The "remove" flag set: "snapshotid" (required) and repeatable "filename".
lib::Result<Created> NewCmdDelete(config::GlobalOptions* global, const std::vector<std::string>& args);

}  // namespace engine1_cmd::tasks::del
