// The snapshots of a Storage Vault and the file tree of one snapshot, read by running
// the engine as a short-lived child (not in stream mode, not inside a job).
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/engine1records.h"
#include "quarnc/config/config.h"
#include "quarnd/comms/comms.h"

namespace quarnc::tasks::snapshots {

// Every snapshot of the vault, read without taking the vault's lock. What the engine
// writes on standard error is passed on to this process's standard error when it
// succeeds, and becomes part of the error when it fails.
lib::Result<libquarn::Engine1SnapshotList> FindAllSnapshots(const lib::context::Context& ctx,
                                                            const config::CommandLineArguments& args,
                                                            std::string_view vaultID);

// The same list as the dispatcher reports it to the server. A snapshot whose time
// cannot be read is left out, with a warning naming it on standard error.
lib::Result<std::vector<quarnd::comms::VaultSnapshot>> FindAllSnapshots_Public(
    const lib::context::Context& ctx, const config::CommandLineArguments& args, std::string_view vaultID);
// The conversion FindAllSnapshots_Public makes; its warnings go to warnings.
std::vector<quarnd::comms::VaultSnapshot> PublicSnapshots(const libquarn::Engine1SnapshotList& list,
                                                          std::FILE* warnings);

// "destination-snapshot-list": the snapshot list of SelectedDestination as JSON, one line.
lib::Error PrintSnapshotsInDestination(const lib::context::Context& ctx, const config::CommandLineArguments& args);
// "destination-snapshot-files": every node of SelectedSnapshot's tree, as the engine prints it.
lib::Error PrintFilesInDestinationSnapshot(const lib::context::Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::snapshots
