// Keeps the computer awake while the engine works. The request belongs to one thread
// that lives until the context ends. On Linux the power request is a no-op recorder
// (tests read what was asked).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace lib::nosleep {

constexpr uint32_t kEsContinuous = 0x80000000;
constexpr uint32_t kEsSystemRequired = 0x00000001;
constexpr uint32_t kEsAwayModeRequired = 0x00000040;

// Returns once the request is in force (or has failed); the request is withdrawn when
// the context ends. A context that has already ended gives its error and asks nothing.
lib::Error PreventSleep(const lib::context::Context& ctx);

// The power request: gives the previous state, 0 on failure (as the system call).
using SetThreadExecutionStateFunc = std::function<uint32_t(uint32_t flags)>;
// The recorder that stands in for the system call; null restores it.
void SetExecutionStateForTest(SetThreadExecutionStateFunc f);
// Every flag value the recorder was called with, in order.
std::vector<uint32_t> RecordedCalls();
void ClearRecordedCalls();

}  // namespace lib::nosleep
