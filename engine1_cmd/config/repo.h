// Opening the Storage Vault of an engine process and measuring it for the parent.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine1/backend.h"
#include "engine1/id.h"
#include "engine1/repoaccess.h"
#include "engine1/snapshot.h"
#include "engine1/index/indexcommon/indexcommon.h"
#include "engine1_cmd/config/config.h"
#include "lib/clock/clock.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/sync/thread_safety.h"

namespace engine1::repository {
class Repository;
}

namespace engine1_cmd::config {

// The snapshot that a verb was asked for by its ID: "Invalid snapshot selected" for a
// text that is no snapshot ID, "Snapshot %s is not in this Storage Vault" (the ID) for
// one the vault does not hold; any other load failure unchanged.
lib::Result<engine1::ID> ParseSelectedSnapshot(std::string_view text);
lib::Result<engine1::SnapshotPtr> LoadSelectedSnapshot(const lib::context::Context& ctx, engine1::RepoAccess& access,
                                                       const engine1::ID& id);

// Opens the options' vault and its repository with the vault's key: "Invalid Storage
// Vault specified" without a location, the backend's error when it cannot be opened,
// "Can't access Storage Vault: %s" without a key or when no key file opens with it.
// Takes no lock; the caller closes the repository on every way out.
lib::Result<std::shared_ptr<engine1::repository::Repository>> OpenRepository(const lib::context::Context& ctx,
                                                                             const GlobalOptions& global);

// Opens the repository's storage from the vault's storage location JSON under the
// process's access limits.
using BackendOpener = std::function<lib::Result<std::shared_ptr<engine1::Backend>>(
    const lib::context::Context& ctx, const std::string& location_json,
    const libquarn::storage::common::AccessLimitations& limits)>;

// The engine backend over the storage factory: the JSON decoded as a storage location
// record and opened under the limits; a decoding or opening failure unchanged.
lib::Result<std::shared_ptr<engine1::Backend>> OpenEngineBackend(
    const lib::context::Context& ctx, const std::string& location_json,
    const libquarn::storage::common::AccessLimitations& limits);

// Replaces the process's opener (tests); null restores OpenEngineBackend.
void SetBackendOpener(BackendOpener opener);

// The engine backend of the options' vault; the opener's error unchanged.
lib::Result<std::shared_ptr<engine1::Backend>> OpenBackend(const lib::context::Context& ctx,
                                                           const GlobalOptions& global);

// The snapshots whose trees have been pre-loaded; only ever grows.
class CachedSnapshotSet {
 public:
  // Adds the ID; false when it was there already.
  bool Add(const engine1::ID& id);

 private:
  lib::sync::Mutex mu_;
  std::set<std::string> ids_ GUARDED_BY(mu_);
};

// Pre-loads the trees of the snapshots into the vault's cache layer: nothing for an
// empty list or as soon as one of them is found in the set (the IDs before it stay
// recorded); otherwise the tree cache runs, calling notice when it starts building. A
// vault that cannot cache (a local or network folder) is success without caching.
lib::Error MaybeBuildCache(const lib::context::Context& ctx, CachedSnapshotSet& cached, engine1::RepoAccess& repo,
                           const std::vector<engine1::ID>& snapshots, const std::function<void()>& notice);
// The same with the process's set.
lib::Error MaybeBuildCache(const lib::context::Context& ctx, const GlobalOptions& global,
                           engine1::repository::Repository& repo, const std::vector<engine1::ID>& snapshots,
                           const std::function<void()>& notice);

// Measures the whole vault for the parent: "Checking Storage Vault free space...", then
// (for a size above 0) "This Storage Vault contains %s.", then
// "CONTROL REPOUSAGE start,end,size" (Unix seconds, bytes), each a line on out.
lib::Result<int64_t> HandleVaultStorageStats(const lib::context::Context& ctx, engine1::Backend& be,
                                             const std::function<void(const std::string&)>& out,
                                             lib::clock::Clock& clock);
// The same on standard output and the real clock, for the repository's vault.
lib::Result<int64_t> HandleVaultStorageStats(const lib::context::Context& ctx, const GlobalOptions& global,
                                             engine1::repository::Repository& repo);
// The same on standard output and the real clock.
lib::Result<int64_t> HandleVaultStorageStats(const lib::context::Context& ctx, engine1::Backend& be);

}  // namespace engine1_cmd::config
