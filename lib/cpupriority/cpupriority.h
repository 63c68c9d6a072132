// The process's CPU priority: low (below normal, in background mode), normal and
// above normal, as Windows priority classes. On Linux the class is carried out with
// setpriority (nice value) on every thread of the process and ioprio for background
// mode.
#pragma once

#include <cstdint>
#include <functional>

#include "lib/errors/errors.h"

namespace lib::cpupriority {

using CpuPriority = int;
constexpr CpuPriority kLow = 0;
constexpr CpuPriority kNormal = 1;
constexpr CpuPriority kAboveNormal = 2;

// Windows priority-class values.
constexpr uint32_t kBelowNormalPriorityClass = 0x4000;
constexpr uint32_t kNormalPriorityClass = 0x20;
constexpr uint32_t kAboveNormalPriorityClass = 0x8000;
constexpr uint32_t kProcessModeBackgroundBegin = 0x100000;
constexpr uint32_t kProcessModeBackgroundEnd = 0x200000;

// "Unknown priority" for a level other than 0, 1 and 2; nothing is changed then.
// Background mode is entered by level 0 and left by 1 or 2, and only counted as
// changed after the system call succeeded.
lib::Error SetPriority(CpuPriority level);

// The system call that applies a priority-class value; the Linux one by default.
using SetPriorityClassFunc = std::function<lib::Error(uint32_t priorityClass)>;
void SetPriorityClassForTest(SetPriorityClassFunc f);  // null restores the real one
// Forgets background mode (tests).
void ResetForTest();

// The Linux form of a priority-class value.
lib::Error ApplyPriorityClass(uint32_t priorityClass);

}  // namespace lib::cpupriority
