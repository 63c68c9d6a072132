// A Storage Vault: a repository on one storage location, with its commands, key,
// limit, statistics and default retention. The location is embedded: its members
// stand in the vault's own object and its fields are reached directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json/record.h"
#include "libquarn/destinationlocation.h"
#include "libquarn/retention.h"
#include "libquarn/statistics.h"

namespace libquarn {

struct DestinationConfig : DestinationLocation {
  std::string Description;
  int64_t CreateTime = 0;  // Unix seconds
  int64_t ModifyTime = 0;
  std::optional<std::vector<std::string>> PreExec;
  std::optional<std::vector<std::string>> PostExec;
  uint64_t EncryptionKeyEncryptionMethod = 0;  // secret format of the next field
  std::string EncryptedEncryptionKey;          // secret
  int64_t RepoInitTimestamp = 0;               // 0: no repository yet
  bool StorageLimitEnabled = false;
  int64_t StorageLimitBytes = 0;
  DestinationStatistics Statistics;
  RetentionPolicy DefaultRetention;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DestinationConfig;
    return Members(Member("Description", &T::Description), Member("CreateTime", &T::CreateTime),
                   Member("ModifyTime", &T::ModifyTime), Member("PreExec", &T::PreExec),
                   Member("PostExec", &T::PostExec), EmbedBase<DestinationLocation>(),
                   Member("EncryptionKeyEncryptionMethod", &T::EncryptionKeyEncryptionMethod),
                   Member("EncryptedEncryptionKey", &T::EncryptedEncryptionKey),
                   Member("RepoInitTimestamp", &T::RepoInitTimestamp),
                   Member("StorageLimitEnabled", &T::StorageLimitEnabled),
                   Member("StorageLimitBytes", &T::StorageLimitBytes),
                   Member("Statistics", &T::Statistics, kOmitEmpty),
                   Member("DefaultRetention", &T::DefaultRetention));
  }

  DestinationLocation& Location() { return *this; }
  const DestinationLocation& Location() const { return *this; }

  // Repairs the default retention and the location (span targets too), makes the
  // command lists present and the times seconds. Never fails; idempotent.
  void Repair();
  bool operator==(const DestinationConfig&) const = default;
};

}  // namespace libquarn
