/*
 * Runs the tasks on their own threads while the calling thread polls a running count and steps the
 * fake clock.
 */
#include "tests/support/clock_driver.h"

#include <atomic>
#include <thread>

namespace tests::support {

void DriveUntilDone(lib::clock::FakeClock& clock, std::vector<std::function<void()>> tasks, size_t otherTimers) {
  std::atomic<size_t> running{tasks.size()};
  // Declared after running, so these threads are joined before the counter they decrement is
  // destroyed.
  std::vector<std::jthread> threads;
  threads.reserve(tasks.size());
  for (auto& t : tasks) {
    threads.emplace_back([&running, fn = std::move(t)] {
      fn();
      running.fetch_sub(1);
    });
  }
  while (size_t n = running.load()) {
    if (clock.PendingTimers() >= n + otherTimers && clock.AdvanceToNext()) continue;
    std::this_thread::yield();
  }
}

}  // namespace tests::support
