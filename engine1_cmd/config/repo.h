// Opening the Storage Vault of an engine process and measuring it for the parent.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine1/backend.h"
#include "engine1/index/indexcommon/indexcommon.h"
#include "engine1_cmd/config/config.h"
#include "lib/clock/clock.h"
#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace engine1::repository {
class Repository;
}

namespace engine1_cmd::config {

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
