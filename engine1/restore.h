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

// Restores node at path. A file's content is written under a temporary name in the
// same folder and renamed to path only when complete. Then the owner (only when the
// process may give files away), the permissions (not for links) and the times (not for
// folders) are set; every step runs and the first failure is the result.
[[nodiscard]] Error CreateAt(const Context& ctx, const Node& node, std::string_view path,
                             BlobLoader& loader, Progress* progress);

// Writes the content of a "file" or "winefs" node into w; other known types write
// nothing. Content blobs come from loader (for a whole restore, the item's loader of a
// ContentReadAhead), one after another, each reported to progress once written.
[[nodiscard]] Error StreamRestoreContentTo(const Context& ctx, const Node& node, lib::io::Writer& w,
                                           BlobLoader& loader, Progress* progress);

// True for a node whose restore writes content blobs: a "file" or "winefs" node with a
// size and content.
bool HasRestoreContent(const Node& node);

// Sets the access and modification times of path from the node, in nanoseconds
// (nothing for a link).
[[nodiscard]] Error RestoreTimestamps(const Node& node, std::string_view path);

}  // namespace engine1
