#pragma once
// Waiting on a condition that another process or thread makes true, instead of a fixed
// sleep: polls every 5 ms until it holds or the limit has passed.
#include <chrono>
#include <functional>
#include <thread>

namespace tests::support {

inline bool Eventually(const std::function<bool()>& fits,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!fits()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tests::support
