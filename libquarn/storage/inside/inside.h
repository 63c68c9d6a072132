// Confines a storage location to one folder of it, so that a vault's repository lives
// under the folder its location names and several vaults can share one bucket,
// container or account. No path given to the layer, however written, reaches
// anything outside the folder.
#pragma once

#include <memory>
#include <string>

#include "libquarn/storage/common/common.h"

namespace libquarn::storage::inside {

using common::StorageLocation;
using lib::Error;
using lib::Result;
using lib::context::Context;

struct PrefixEnforcer {
  // Cleaned as a slash-separated path; may be absolute (an SFTP home folder).
  std::string Prefix;
  // The path in the target: p cleaned as if it began at the prefix's root (".." never
  // climbs above it; "" and "." are the prefix itself), joined under the prefix.
  std::string Fullpath(std::string_view p) const;
};

// With an empty prefix the target itself; otherwise the layer over it. Never fails.
std::shared_ptr<StorageLocation> Open(const lib::context::Context& ctx, std::shared_ptr<StorageLocation> target,
                                      std::string_view prefix);

class InsideBackend final : public StorageLocation {
 public:
  InsideBackend(std::shared_ptr<StorageLocation> target, std::string prefix);
  const PrefixEnforcer& Enforcer() const { return pfx_; }

  LIBQUARN_STORAGE_LOCATION_OVERRIDES
  ::lib::Result<std::vector<::lib::bufferpool::Buffer>> LoadMultiBuffers(
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs)
      override;

 private:
  std::shared_ptr<StorageLocation> target_;
  PrefixEnforcer pfx_;
};

}  // namespace libquarn::storage::inside
