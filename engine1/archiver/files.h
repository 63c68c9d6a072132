// Files mode of the archiver: the disk walk of the backup roots merged with the walk of
// the parent snapshot's tree (both in the same order, children before their folder), so
// that a file whose size and times are unchanged keeps its stored chunks unread, and the
// counting scan that runs beforehand. The pipeline itself is Archiver::Snapshot.
#pragma once

#include <string>
#include <vector>

#include "engine1/archiver/archiver.h"
#include "engine1/filter/filter.h"
#include "engine1/pipe/pipe.h"
#include "engine1/progress.h"
#include "engine1/walk/walk.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/sync/channel.h"

namespace engine1::archiver {

// Duplicates removed (first one kept), then each path made absolute and cleaned; a path
// whose absolute form cannot be computed stays as it is.
std::vector<std::string> NormalisePaths(const std::vector<std::string>& paths);

// Counts folders (the top and every virtual folder included), files and the bytes of
// regular files below the roots, reporting each item to the progress as it is found.
// Problems are written to standard error; it never fails. The folders' listings are
// kept in keep when it is given, for the backup's walk.
Result<engine1::Stat> Scan(const Context& ctx, const std::vector<std::string>& roots, const filter::FilterSet& fs,
                           engine1::Progress* p, pipe::KeptListings* keep = nullptr);

using MergedQueue = lib::sync::Channel<pipe::JobPtr>;

// A disk job paired, or not, with the parent snapshot's job of the same path.
struct archiveJob {
  bool hasOld = false;
  walk::TreeJob old;
  pipe::JobPtr new_;

  // The disk job; for an unchanged regular file an Entry that carries the old node.
  pipe::JobPtr Copy() const;
};

struct archivePipe {
  lib::sync::Channel<walk::TreeJob>* Old = nullptr;
  pipe::JobQueue* New = nullptr;

  // Merges the two streams into out and closes out, however it ends.
  void compare(const Context& ctx, MergedQueue& out);
};

// The folder part of a path as compared by the merge: "." for a single element.
std::string parentDirOf(const std::string& path);

}  // namespace engine1::archiver
