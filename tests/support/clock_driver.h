// Runs tasks that wait on a FakeClock and moves the clock whenever every running task
// is waiting on it, so that code with real-world delays runs in no real time.
#pragma once

#include <functional>
#include <vector>

#include "lib/clock/clock.h"

namespace tests::support {

// Starts each task on its own thread and returns when all have ended. The clock is
// advanced to its next timer only while at least (running tasks + otherTimers) timers
// are pending, i.e. while each running task is blocked in a wait on this clock;
// otherTimers counts timers that are not a task's wait (deadlines, for example).
void DriveUntilDone(lib::clock::FakeClock& clock, std::vector<std::function<void()>> tasks, size_t otherTimers = 0);

}  // namespace tests::support
