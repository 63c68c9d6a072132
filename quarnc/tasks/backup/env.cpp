/*
 * Prepares what an engine run needs from the profile, and seals vault keys that are stored in the
 * clear. buildEngine1ParamsForBackup only reads the profile it is given and turns limits into
 * environment variables; encryptAllUnencryptedKeys changes the stored profile and runs before a
 * job is created.
 */
#include "quarnc/tasks/backup/env.h"

#include <set>

#include "lib/fs/fs.h"
#include "libquarn/crypto/crypto.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/sz/sz.h"

namespace quarnc::tasks::backup {

using libquarn::Severity;

engineParams buildEngine1ParamsForBackup(const config::CommandLineArguments& args,
                                         const libquarn::BackupJobAdvancedOptions& options, job::JobInProgress& jip,
                                         std::string_view sourceID, std::string_view destinationID,
                                         const libquarn::UserProfileConfig& profile) {
  engineParams out;
  out.Result.Sev = Severity::Info;
  // Each failure leaves through here, so that Result is at Error whenever Err is set.
  auto fail = [&](lib::Error e) {
    libquarn::Update(out.Result.Sev, Severity::Error);
    out.Err = std::move(e);
    return out;
  };

  const libquarn::DestinationConfig* dest = nullptr;
  if (profile.Destinations) {
    auto it = profile.Destinations->find(std::string(destinationID));
    if (it != profile.Destinations->end()) dest = &it->second;
  }
  if (!dest) return fail(lib::errors::New(sz::Tr("Invalid Storage Vault selected.")));
  if (!profile.Sources || !profile.Sources->contains(std::string(sourceID))) {
    return fail(lib::errors::New(sz::Tr("Invalid Protected Item selected.")));
  }

  auto base = process::quarnprocess::BuildEngine1Params(args, *dest, jip.JobID());
  if (!base) return fail(base.error());
  out.Env = std::move(*base);
  out.Env["QUARN_SOURCE_ID"] = std::string(sourceID);
  out.Env["QUARN_DESTINATION_ID"] = std::string(destinationID);

  if (profile.AllProtectedItemsQuotaEnabled) {
    int64_t used = 0;
    for (const auto& [id, source] : *profile.Sources) {
      // The item's own last size is left out, since this run is measured against the whole room
      // the other items leave.
      if (id != sourceID) used += source.Statistics.LastBackupJob.TotalSize;
    }
    if (profile.Devices) {
      for (const auto& [id, device] : *profile.Devices) {
        // The current device's items were already counted from profile.Sources, so counting its
        // device entry too would charge them twice.
        if (id == args.CurrentDeviceID || !device.Sources) continue;
        for (const auto& [sid, info] : *device.Sources) used += info.Size;
      }
    }
    // With a quota of 1000, other items at 300 and other devices at 200, the engine may use 500.
    // Usage equal to the quota leaves 0, which is refused below.
    const int64_t room = profile.AllProtectedItemsQuotaBytes - used;
    if (room < 1) {
      jip.LogCC(sz::Tr("There's no free quota to run this job. Reduce the size of other Protected Items before retrying."),
                Severity::Error, out.Result);
      out.Result.QuotaFailure = true;
      return fail(lib::errors::New("Quota exceeded"));
    }
    out.Env["QUARN_PROTECTION_LIMIT"] = std::to_string(room);
  }

  // An enabled limit is passed on even when it is 0, whereas the options below leave their
  // variable unset unless they are above 0.
  if (dest->StorageLimitEnabled) out.Env["QUARN_STORAGE_LIMIT"] = std::to_string(dest->StorageLimitBytes);
  if (options.StopAfter > 0) out.Env["QUARN_STOP_AFTER"] = std::to_string(options.StopAfter);
  if (options.LimitVaultSpeedBps > 0) out.Env["QUARN_LIMIT_VAULT_SPEED_BPS"] = std::to_string(options.LimitVaultSpeedBps);
  if (options.ReduceDiskConcurrency) out.Env["QUARN_REDUCE_DISK_CONCURRENCY"] = "1";
  if (options.UseOnDiskIndexes) out.Env["QUARN_ON_DISK_INDEXES"] = "1";
  return out;
}

lib::Error encryptAllUnencryptedKeys(const config::CommandLineArguments& args) {
  // The cache hands out profiles whose secrets are already sealed in memory; which
  // vaults the server still holds in the clear only the server's own copy tells.
  auto stored = job::FetchProfile(args);
  if (!stored) return stored.error();
  std::set<std::string> plain;
  if (stored->profile.Destinations) {
    for (const auto& [id, vault] : *stored->profile.Destinations) {
      if (vault.EncryptionKeyEncryptionMethod == uint64_t(libquarn::crypto::kFormatPlain)) plain.insert(id);
    }
  }
  // The usual case once all keys are sealed: the profile is not touched.
  if (plain.empty()) return nullptr;

  // Vaults may arrive here sealed already or still plain, so both cases are handled, and plain,
  // taken from the server's copy, tells which sealed ones are new.
  return job::MutateProfile(args, [&](libquarn::UserProfileConfig& p) -> lib::Error {
    bool changed = false;
    if (p.Destinations) {
      for (auto& [id, vault] : *p.Destinations) {
        if (vault.EncryptionKeyEncryptionMethod != uint64_t(libquarn::crypto::kFormatPlain)) {
          // Sealed on the way in from a plain key the server holds.
          if (plain.contains(id)) changed = true;
          continue;
        }
        std::string key = vault.EncryptedEncryptionKey;
        if (key.empty()) {
          // A repository that exists was made with the key it has, even an empty one;
          // a new key would lock every snapshot in it away.
          if (vault.RepoInitTimestamp != 0) continue;
          // No repository exists yet, so a random key can be chosen freely.
          key = lib::fs::NewUUID();
        }
        auto sealed = libquarn::crypto::EncryptString(key, args.Password, libquarn::crypto::kFormatMethodARecoverable);
        if (!sealed) return sealed.error();
        vault.EncryptedEncryptionKey = std::move(*sealed);
        vault.EncryptionKeyEncryptionMethod = libquarn::crypto::kFormatMethodARecoverable;
        changed = true;
      }
    }
    // Reports the unchanged profile as such when the only plain vaults were initialised ones with
    // an empty key, which are left as they are.
    return changed ? lib::Error() : job::ErrProfileUnchanged();
  });
}

}  // namespace quarnc::tasks::backup
