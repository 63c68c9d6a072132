// A Protected Item: one thing the account backs up, with its engine's settings, its
// commands, its per-vault retention overrides and the record of its last backup job.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/json/record.h"
#include "libquarn/jobs.h"
#include "libquarn/retention.h"

namespace libquarn {

// Engine types (SourceConfig::Engine).
inline constexpr std::string_view EngineFile = "engine1/file";
inline constexpr std::string_view EngineMongoDB = "engine1/mongodb";

// Keys of EngineProps that this package's records read.
inline constexpr std::string_view EnginePropMongoDBAllSettings = "ALL_SETTINGS";
inline constexpr std::string_view EnginePropSMBAuthPrefix = "SMBAUTH";

using RetentionOverrides = std::map<std::string, RetentionPolicy>;  // by Storage Vault ID

struct SourceStatistics {
  BackupJobDetail LastBackupJob;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("LastBackupJob", &SourceStatistics::LastBackupJob));
  }
  bool operator==(const SourceStatistics&) const = default;
};

struct SourceConfig {
  std::string Engine;
  std::string Description;
  std::string OwnerDevice;  // a key of the profile's Devices
  int64_t CreateTime = 0;   // Unix seconds
  int64_t ModifyTime = 0;
  std::optional<std::vector<std::string>> PreExec;
  std::optional<std::vector<std::string>> PostExec;
  std::optional<std::map<std::string, std::string>> EngineProps;
  std::optional<RetentionOverrides> OverrideDestinationRetention;
  SourceStatistics Statistics;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = SourceConfig;
    return Members(Member("Engine", &T::Engine), Member("Description", &T::Description),
                   Member("OwnerDevice", &T::OwnerDevice), Member("CreateTime", &T::CreateTime),
                   Member("ModifyTime", &T::ModifyTime), Member("PreExec", &T::PreExec),
                   Member("PostExec", &T::PostExec), Member("EngineProps", &T::EngineProps),
                   Member("OverrideDestinationRetention", &T::OverrideDestinationRetention, kOmitEmpty),
                   Member("Statistics", &T::Statistics));
  }

  // A copy with maps of its own (present, even where this record's are absent).
  SourceConfig GetCopy() const;
  // Present lists and maps, repaired overrides, times in seconds; idempotent.
  void Repair();
  bool operator==(const SourceConfig&) const = default;
};

// The summary of one Protected Item under a device.
struct SourceBasicInfo {
  std::string Description;
  int64_t Size = 0;  // bytes, as the account-wide quota counts them
  std::optional<RetentionOverrides> OverrideDestinationRetention;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = SourceBasicInfo;
    return Members(Member("Description", &T::Description), Member("Size", &T::Size),
                   Member("OverrideDestinationRetention", &T::OverrideDestinationRetention, kOmitEmpty));
  }
  bool operator==(const SourceBasicInfo&) const = default;
};

}  // namespace libquarn
