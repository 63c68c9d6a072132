// The schedule timer: sleeps until the next due rules, starts them, searches again; a
// value on the recalculation queue makes it search again at once from that moment.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/context/context.h"
#include "lib/sync/channel.h"
#include "libquarn/scheduler.h"

namespace quarnc::tasks::dispatch {

// Runs farther than this from their due time (a wake-up from sleep, a moved clock)
// are skipped rather than made up.
inline constexpr int64_t kScheduleSlackSeconds = 300;

struct ScheduleTimer {
  // The rules due earliest strictly after the time (Unix seconds), all at one time.
  std::function<std::vector<libquarn::BackupJobRuntime>(int64_t after)> Due;
  // Starts one rule's backup; must not wait for it.
  std::function<void(const std::string& rule)> Start;
};

// Runs until ctx is cancelled, on ctx's clock. lastRunTime is written only here.
void RunScheduleTimer(const lib::context::Context& ctx, lib::sync::Channel<bool>& recalculate,
                      std::atomic<int64_t>& lastRunTime, const ScheduleTimer& t);

}  // namespace quarnc::tasks::dispatch
