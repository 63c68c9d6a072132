// A vault spread over several storage locations (type 1006): every object lives whole
// on one target. Reads look the object up on all targets at once; new objects go to a
// target that a background checker picks from the targets' free space.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "lib/freespace/freespace.h"
#include "libquarn/storage/common/common.h"

namespace libquarn::storage::spanned {

using common::StorageLocation;
using lib::Error;
using lib::Result;
using lib::context::Context;

struct TargetFreeSpace {
  bool Unlimited = false;
  float UsedPercent = 0;
  uint64_t AvailableBytes = 0;
};

// The free space of a spanned vault, with each target's own figures.
class StorageFreeSpaceInfo final : public lib::freespace::Information {
 public:
  bool Unlimited = false;
  float UsedPercent = 0;
  uint64_t AvailableBytes = 0;
  std::vector<TargetFreeSpace> Targets;
  uint64_t Available() const override { return AvailableBytes; }
  bool IsUnlimited() const override { return Unlimited; }
  float Usage() const override { return UsedPercent; }
};

// The combined record: unlimited when any target is; otherwise the summed available
// bytes and the usage of the whole: 1 - sum(available) / sum(available / (1 - usage)),
// each target's capacity estimated from what is free and the share that is used.
StorageFreeSpaceInfo Combine(const std::vector<std::shared_ptr<lib::freespace::Information>>& infos);

class FreeSpaceChecker {
 public:
  static constexpr int32_t kRandom = 800;
  static constexpr int32_t kFixed = 801;
  // Starts the worker at once; its waits use the context's clock.
  FreeSpaceChecker(const Context& ctx, std::vector<std::shared_ptr<StorageLocation>> targets);
  ~FreeSpaceChecker();
  // One recalculation; the time until the next.
  std::chrono::nanoseconds recalculateNow();
  size_t GetLSDForWrite();
  int32_t Strategy() const { return state_.load() >> 32; }
  // Stops the worker; it asks no target again.
  void Stop();

 private:
  void worker(Context ctx);
  std::vector<std::shared_ptr<StorageLocation>> knownLSDs_;
  // Strategy in the high half, cacheIndex in the low half: one atomic word, so a reader
  // never sees an index of another strategy.
  std::atomic<uint64_t> state_;
  lib::context::CancelFunc stopWorker_;
  std::thread thread_;
};

class SpannedBackend final : public StorageLocation {
 public:
  SpannedBackend(const Context& ctx, std::vector<std::shared_ptr<StorageLocation>> targets);
  ~SpannedBackend() override;
  LIBQUARN_STORAGE_LOCATION_OVERRIDES
  ::lib::Result<std::vector<::lib::bufferpool::Buffer>> LoadMultiBuffers(
      const ::lib::context::Context& ctx, const std::vector<::libquarn::storage::common::LoadMultiParams>& reqs)
      override;
  FreeSpaceChecker& Checker() { return *fsc_; }

 private:
  struct Found {
    std::shared_ptr<StorageLocation> target;  // null: no target holds the path
    std::vector<Error> errs;                   // targets that could not answer
  };
  Found find(const Context& ctx, std::string_view path);
  std::vector<std::shared_ptr<StorageLocation>> targets_;
  std::unique_ptr<FreeSpaceChecker> fsc_;
};

// No target: an error; one: that target itself; more: the spanned layer over them.
Result<std::shared_ptr<StorageLocation>> Open(const Context& ctx, std::vector<std::shared_ptr<StorageLocation>> targets);

}  // namespace libquarn::storage::spanned
