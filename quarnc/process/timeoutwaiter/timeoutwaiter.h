// Waiting for a started child with a time limit, for callers that have asked the child
// to end (closed its input) and must not hang when it does not.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace quarnc::process::timeoutwaiter {

// Waits until the child has ended and collects it; kills it (SIGKILL) when the limit
// passes first. Reports nothing: the exit status is dropped.
void WaitWithTimeout(pid_t pid, std::chrono::milliseconds limit);

}  // namespace quarnc::process::timeoutwaiter
