// Makes the packs that hold the trees of some snapshots local before a command reads
// many of those trees from a remote vault: the backend's pack cache is turned on and
// every tree of the snapshots is walked once, so that each tree blob passes through it.
#pragma once

#include <functional>
#include <vector>

#include "engine1/repoaccess.h"

namespace engine1::treecache {

// Nothing is done for an empty list. repository::ErrCacheUnavailable() when the
// backend cannot cache; "Snapshot: ..." when a record cannot be loaded, "Missing tree in
// snapshot" for a record without a tree; the context's error when cancelled (a cache
// cut short is not reported as built). Unreadable trees inside a walk are no failure.
// No new pack enters the cache after the call.
Error Cache(const Context& ctx, RepoAccess& repo, const std::vector<ID>& snapshots, const std::function<void()>& start);

}  // namespace engine1::treecache
