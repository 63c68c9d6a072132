// The storage factory: turns a Storage Vault's location record into a working storage
// location. It is the one place that knows which backend serves which storage type,
// which backends are put under the prefix layer and with which folder, and how a
// spanned vault's targets are opened. It keeps no state.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "libquarn/destinationlocation.h"
#include "libquarn/storage/common/common.h"

namespace libquarn::storage {

using common::AccessLimitations;
using common::StorageLocation;

// Opens the location under the limitations; without them, under a new unlimited
// bandwidth domain, a semaphore without limit and no error sanitising. The same
// limitations go to every backend that the call opens, spanned targets included.
lib::Result<std::shared_ptr<StorageLocation>> Open(const lib::context::Context& ctx, DestinationLocation loc,
                                                   std::optional<AccessLimitations> limits = std::nullopt);

// The folder of an S3 vault: S3Subdir cleaned as a path, then stripped of every
// leading "." and "/"; "backup-data" when nothing is left.
std::string S3Prefix(std::string_view subdir);
// The folder of a B2 vault: Prefix stripped of every leading "/".
std::string B2Prefix(std::string_view prefix);

// The blob service domain of the public Azure cloud, for vaults that name no realm:
// QUARN_AZURE_PUBLIC_REALM when set, else the cloud's own.
std::string AzurePublicRealm();
// The B2 service's authorisation address: QUARN_B2_API_URL when set, else the
// service's own.
std::string B2APIURL();

}  // namespace libquarn::storage
