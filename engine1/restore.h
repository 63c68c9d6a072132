// Putting a node of a snapshot back: onto disk, where it recreates its file, folder or
// link at a path and sets its permissions and times, or into a byte sink, where only
// its content is written. The restore commands choose the paths and the order; they
// set a folder's times after its children are restored (RestoreTimestamps).
#pragma once

#include <string_view>

#include "engine1/node.h"
#include "engine1/progress.h"
#include "engine1/restorecontent.h"
#include "lib/io/io.h"

namespace engine1 {

namespace repository {
class Repository;
}
class RepoAccess;

// A fresh multi-loader over repo for each content restore, its tasks ended when that
// restore returns. repo must outlive the restores.
BlobLoaderFactory MultiLoaders(RepoAccess& repo);
// The same over the repository object.
BlobLoaderFactory RepositoryLoaders(repository::Repository& repo);

// Restores node at path. A file's content is written under a temporary name in the
// same folder and renamed to path only when complete. Then the owner (only when the
// process may give files away), the permissions (not for links) and the times (not for
// folders) are set; every step runs and the first failure is the result.
[[nodiscard]] Error CreateAt(const Context& ctx, const Node& node, std::string_view path,
                             const BlobLoaderFactory& loaders, Progress* progress);

// Writes the content of a "file" or "winefs" node into w; other known types write
// nothing.
[[nodiscard]] Error StreamRestoreContentTo(const Context& ctx, const Node& node, lib::io::Writer& w,
                                           const BlobLoaderFactory& loaders, Progress* progress);

// Sets the access and modification times of path from the node, in nanoseconds
// (nothing for a link).
[[nodiscard]] Error RestoreTimestamps(const Node& node, std::string_view path);

}  // namespace engine1
