/*
 * Turns the process's environment variables into the engine's settings, and releases the locks the
 * process holds. ReadEnvironment collects the values through a caller-supplied lookup, and its
 * result then feeds both FromEnvironment, which builds the options, and SetLockIdentity, which
 * fills in the job details for locks. The unlock functions all end in the process's one lock
 * manager; the variant with a message runs the release through ReleaseWithNotice, which speaks up
 * only if it is slow.
 */
#include "engine1_cmd/config/config.h"

#include <sstream>

#include "engine1/index/boltidx/boltidx.h"
#include "engine1/lock.h"
#include "engine1/lockmanager.h"
#include "engine1/index/memoryidx/memoryidx.h"
#include "lib/semaphore/semaphore.h"
#include "lib/throttled/throttled.h"
#include "quarnc/sz/sz.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "lib/sync/thread_safety.h"


namespace engine1_cmd::config {

std::string ProcessGetenv(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Gives a limit only for a whole number above zero that fits in 64 bits; "0", "-5", "10k" and
// 9223372036854775808 all give nullopt, which FromEnvironment takes as no limit to set.
std::optional<int64_t> ParseSpeedLimit(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // Decimal only, with an optional sign.
  size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (size_t j = i; j < text.size(); ++j) {
    if (text[j] < '0' || text[j] > '9') return std::nullopt;
  }
  // from_chars takes a leading minus but not a plus, so "+500" is read from its "5"; a minus stays
  // and the sign check below refuses the value.
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v <= 0) return std::nullopt;
  return v;
}

lib::Result<EngineEnvironment> ReadEnvironment(const Getenv& getenv) {
  EngineEnvironment env;
  env.Repository = getenv("QUARN_ENGINE1_REPOSITORY");
  env.Password = getenv("QUARN_ENGINE1_PASSWORD");
  env.DeviceID = getenv("QUARN_DEVICE_ID");
  env.JobID = getenv("QUARN_JOB_ID");
  // A person at a terminal learns what to set; a parent always sets it.
  if (env.DeviceID.empty()) return Fail(lib::errors::New("Missing device ID: QUARN_DEVICE_ID is not set"));
  env.SourceID = getenv("QUARN_SOURCE_ID");
  env.DestinationID = getenv("QUARN_DESTINATION_ID");
  env.SpeedLimitBps = ParseSpeedLimit(getenv("QUARN_LIMIT_VAULT_SPEED_BPS"));
  // Presence is what counts for both switches: "0" or "false" turns them on too.
  env.ReduceDiskConcurrency = !getenv("QUARN_REDUCE_DISK_CONCURRENCY").empty();
  env.OnDiskIndexes = !getenv("QUARN_ON_DISK_INDEXES").empty();
  std::istringstream written(getenv("QUARN_ENGINE1_JUST_WRITTEN"));
  // Splits on runs of whitespace, so an empty variable adds no IDs.
  for (std::string id; written >> id;) env.JustWritten.push_back(id);
  return env;
}

GlobalOptions FromEnvironment(const EngineEnvironment& env) {
  GlobalOptions o;
  o.Repo = env.Repository;
  o.Password = env.Password;
  o.DeviceID = env.DeviceID;
  o.JobID = env.JobID;
  o.BackupReduceDiskConcurrency = env.ReduceDiskConcurrency;
  o.JustWritten = env.JustWritten;
  if (env.OnDiskIndexes) {
    o.IndexStorageType = std::make_shared<engine1::index::boltidx::BoltIndexFactory>();
  } else {
    o.IndexStorageType = std::make_shared<engine1::index::memoryidx::MemoryIndexFactory>();
  }
  o.Vlimit.ConnLimit = lib::semaphore::Must(kConnectionLimit);
  o.Vlimit.SpeedLimit = std::make_shared<lib::throttled::Domain>();
  if (env.SpeedLimitBps) o.Vlimit.SpeedLimit->SetLimit(*env.SpeedLimitBps);
  o.Vlimit.SanitiseErrors = true;
  return o;
}

Error UnlockAll(const lib::context::Context& ctx) {
  return engine1::ProcessLockManager().UnlockAndDeregisterAll(ctx);
}

void SetLockIdentity(const EngineEnvironment& env) {
  engine1::LockInfoAboutJob& job = engine1::LockInfoAboutThisJob();
  job.Device = env.DeviceID;
  job.JobID = env.JobID;
  job.SourceID = env.SourceID;
  job.DestinationID = env.DestinationID;
}

Error UnlockAll_BackgroundContext() { return UnlockAll(lib::context::Context::Background()); }

Error ReleaseWithNotice(const std::function<Error()>& release, const std::function<void()>& notice,
                        lib::clock::Clock& clock) {
  struct Shared {
    lib::sync::Mutex mu;
    bool done GUARDED_BY(mu) = false;
  };
  // The callback shares ownership, so the state is still there if it runs after this function has
  // returned.
  auto shared = std::make_shared<Shared>();
  auto timer = clock.AfterFunc(std::chrono::seconds(30), [shared, notice] {
    lib::sync::MutexLock l(shared->mu);
    // Called with the lock held: a notice under way finishes before the release is marked done,
    // and none can start after that.
    if (!shared->done) notice();
  });
  Error e = release();
  {
    lib::sync::MutexLock l(shared->mu);
    shared->done = true;
  }
  timer->Stop();
  return e;
}

Error UnlockAll_BackgroundContext_WithMessage(lib::clock::Duration) {
  return ReleaseWithNotice(
      [] { return UnlockAll_BackgroundContext(); },
      [] {
        std::printf("%s\n", quarnc::sz::Tr("Waiting to finish cleaning up the Storage Vault...").c_str());
        // Output to a pipe is buffered, and the line has to show while the release is still
        // running.
        std::fflush(stdout);
      },
      *lib::clock::Real());
}

}  // namespace engine1_cmd::config
