// Visits every node of a snapshot from its root tree and hands the caller one job per
// node, depth first in name order, every folder after its contents and the root last;
// the trees of folders are loaded in parallel ahead of the walk.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/node.h"
#include "engine1/repoaccess.h"
#include "engine1/tree.h"
#include "lib/context/context.h"
#include "lib/sync/channel.h"

namespace engine1::walk {

struct TreeJob {
  std::string Path;
  lib::Error Error;
  NodePtr Node;  // absent for the root
  TreePtr Tree;  // the root, and folders whose tree loaded
};

inline constexpr int kTreeLoaders = 20;
// Room for walk jobs waiting for their consumer: a hand-over would switch threads for
// every entry.
inline constexpr size_t kJobQueue = 256;

// The nodes of the trees loaded ahead of the walk and not yet reached by it: about
// 15 MB of decoded trees, room for a few dozen folders of a thousand files ahead, or
// thousands of small ones.
inline constexpr size_t kWindowNodes = 32768;

// The deepest folder a walk goes into, counted from the root (whose entries lie at
// level 1). No real file system nests this deep; a vault that does was written to
// exhaust its readers, and the folder beyond is a job with an error of its own.
inline constexpr size_t kMaxDepth = 4096;
// The longest path a walk gives an entry, in bytes (a Windows path at its longest, in
// UTF-8, fits): the walk holds one path at a time, and each job its own, so that a
// vault of deep folders with long names costs no more than this per job. An entry
// whose path would be longer is a job with an error of its own, its path cut to fit.
inline constexpr size_t kMaxPathBytes = 128 * 1024;

// Walks the snapshot whose root tree is root and sends one job per node into jobs;
// failures travel in the jobs. Closes jobs and returns once the walk has ended and its
// loaders are done. Paths are joined with "/" and cleaned (this platform's own form
// too, so platformSpecificPaths changes nothing here). Besides the trees of the
// folders the walk is in, at most about windowNodes nodes are held loaded ahead. The
// folders it cannot go into are also written to the standard error, unless warn is
// false (a walk that goes before another over the same trees, which says it).
void Tree(const Context& ctx, RepoAccess& repo, const ID& root, bool platformSpecificPaths,
          lib::sync::Channel<TreeJob>& jobs, size_t windowNodes = kWindowNodes, bool warn = true);

// What a visit of EveryTree is given for each tree: its ID and its load's result (a
// tree, or the reason it could not be loaded). It returns the subtrees to load next;
// the caller sees to it that none is given twice.
using TreeVisit = std::function<std::vector<ID>(const ID& id, const Result<TreePtr>& tree)>;
// Loads every tree reached from roots and hands each to visit, loaders at a time and in
// no set order (visit is called on the loaders' tasks). No walk holds trees ahead here,
// but the loads side by side are held to about windowNodes entries as their decodings
// go, as a walk's loads ahead are: one that does not fit is given up and loaded again,
// alone in the window (which may take eight windows) once it is empty, or beside it as
// the one load at a time held to no window, so that besides the window at most one tree
// of any size (up to the entry bound) is held. A tree is let go as its visit returns. Returns
// once every tree has been visited, or ctx has ended.
void EveryTree(const Context& ctx, RepoAccess& repo, const std::vector<ID>& roots, const TreeVisit& visit,
               int loaders, size_t windowNodes = kWindowNodes);

// Translates the warning about an unloadable folder tree; the engine's entry installs
// the message catalogue here.
void SetMessageTranslator(std::function<std::string(std::string_view)> tr);

}  // namespace engine1::walk
