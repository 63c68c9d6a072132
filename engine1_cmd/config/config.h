// What every engine verb shares: the process's options read from the environment that
// the parent sets, and (with the repository) the opening of the vault and its locks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/clock/clock.h"
#include "lib/context/context.h"
#include "engine1/index/indexcommon/indexcommon.h"
#include "lib/errors/errors.h"
#include "libquarn/storage/common/common.h"

namespace engine1_cmd::config {

using lib::Error;

// The engine's environment as the parent sets it.
struct EngineEnvironment {
  std::string Repository;     // "QUARN_ENGINE1_REPOSITORY"
  std::string Password;       // "QUARN_ENGINE1_PASSWORD"
  std::string DeviceID;       // "QUARN_DEVICE_ID"
  std::string JobID;          // "QUARN_JOB_ID"
  std::string SourceID;       // "QUARN_SOURCE_ID"
  std::string DestinationID;  // "QUARN_DESTINATION_ID"
  // "QUARN_LIMIT_VAULT_SPEED_BPS" when it is a decimal number above 0; else unlimited.
  std::optional<int64_t> SpeedLimitBps;
  bool ReduceDiskConcurrency = false;  // "QUARN_REDUCE_DISK_CONCURRENCY" not empty
  bool OnDiskIndexes = false;          // "QUARN_ON_DISK_INDEXES" not empty
  // "QUARN_ENGINE1_JUST_WRITTEN": snapshots that the parent's jobs wrote a moment ago,
  // separated by blanks (see GlobalOptions::JustWritten).
  std::vector<std::string> JustWritten;
};

// Reads a variable; absent and empty are the same.
using Getenv = std::function<std::string(const char* name)>;
std::string ProcessGetenv(const char* name);

// The bandwidth limit of "QUARN_LIMIT_VAULT_SPEED_BPS": a signed 64-bit decimal above
// 0; anything else (empty, not a number, out of range, 0 or less) is unlimited.
std::optional<int64_t> ParseSpeedLimit(const std::string& text);

// The engine's environment read in the order the entry needs it: "Missing device ID"
// when there is no device, before the rest is read.
lib::Result<EngineEnvironment> ReadEnvironment(const Getenv& getenv = ProcessGetenv);

// The engine process's options, one per process, read-only for the verbs.
struct GlobalOptions {
  std::string Repo;      // the vault's storage location as JSON; empty when not given
  std::string Password;  // the vault's key text
  std::string DeviceID;  // never empty once the entry has accepted it
  std::string JobID;
  // One file worker instead of ten in a backup.
  bool BackupReduceDiskConcurrency = false;
  // Snapshots written a moment ago that the vault's listing may not show yet: a verb
  // that prunes names them to its clean-up step, which reads each by its name.
  std::vector<std::string> JustWritten;
  // Makes the repository's index stores: in memory, or in temporary on-disk files.
  std::shared_ptr<engine1::index::IndexFactory> IndexStorageType;
  // Handed to the storage factory: one bandwidth domain for every transfer of the
  // process, 10 concurrent storage connections, error texts sanitised.
  libquarn::storage::common::AccessLimitations Vlimit;
};

// The number of concurrent storage connections of an engine process.
inline constexpr int64_t kConnectionLimit = 10;

GlobalOptions FromEnvironment(const EngineEnvironment& env);

// Makes device, job, Protected Item and Storage Vault the process-wide identity that
// every lock file of the process carries. Once, before any verb runs.
void SetLockIdentity(const EngineEnvironment& env);

// Releases every repository lock that the process still holds, in the order taken;
// the first failure stops it and is returned.
[[nodiscard]] Error UnlockAll(const lib::context::Context& ctx);
// UnlockAll with a context that is never cancelled, for after the verb's context ended.
[[nodiscard]] Error UnlockAll_BackgroundContext();
// As above; when the release takes longer than 30 seconds, one notice line goes to
// standard output meanwhile. The duration argument is not used.
[[nodiscard]] Error UnlockAll_BackgroundContext_WithMessage(lib::clock::Duration unused);
// The same with the notice, the release and the clock supplied.
[[nodiscard]] Error ReleaseWithNotice(const std::function<Error()>& release, const std::function<void()>& notice,
                                      lib::clock::Clock& clock);

}  // namespace engine1_cmd::config
