#pragma once
// Waiting on a condition that another process or thread makes true, instead of a fixed
// sleep: polls every 5 ms until it holds or the limit has passed.
#include <chrono>
#include <functional>
#include <thread>

namespace tests::support {

// How long a test waits for an event before it gives up. It only bounds a wait that
// fails: generous, for a machine loaded far beyond its cores, and the one bound for
// every test that waits on another process or thread.
inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(120);

inline bool Eventually(const std::function<bool()>& fits, std::chrono::milliseconds limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!fits()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // not a wait: the poll of every bounded wait
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tests::support
