// What /proc says about processes that a test did not start itself: the children of a
// process, and whether a process still runs (a zombie, or one with SIGKILL on the way,
// runs no more of its code).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/eventually.h"

namespace tests::support {

// The processes whose parent is pid, as a walk of /proc finds them now.
std::vector<pid_t> ChildrenOf(pid_t pid);
// The process and every process below it, pid first.
std::vector<pid_t> ProcessTree(pid_t pid);
// The program file's name ("torvik"), empty when the process is gone.
std::string ProcessName(pid_t pid);
// True while the process exists, is no zombie and has no SIGKILL pending.
bool Runs(pid_t pid);
// Waits until none of the processes runs; false when one still does after the limit.
bool WaitGone(const std::vector<pid_t>& pids, std::chrono::milliseconds limit = kWaitLimit);
// Waits until a child of pid runs whose command line holds every one of words (each
// one a whole argument); its ID, or -1 after the limit.
pid_t WaitChild(pid_t pid, const std::vector<std::string>& words,
                std::chrono::milliseconds limit = kWaitLimit);
// Waits until a child of pid runs a program of its own: its command line is no longer
// pid's (a child just forked, before its exec, is not one yet); its ID, or -1.
pid_t WaitStartedChild(pid_t pid, std::chrono::milliseconds limit = kWaitLimit);

}  // namespace tests::support
