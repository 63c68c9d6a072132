#include "lib/cpus/cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace lib::cpus {
namespace {

// The processors the calling thread may use now, in order.
std::vector<int> Mask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<int> out;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &set)) out.push_back(i);
  }
  return out;
}

// Runs f on a new thread allowed only the given processors, as `taskset` would start
// the process.
template <class F>
void PinnedTo(const std::vector<int>& cpus, F f) {
  std::thread t([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
    f();
  });
  t.join();
}

TEST(AllowedCores, CountsTheAffinityMaskNotTheMachine) {
  const std::vector<int> mine = Mask();
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ(Allowed(), static_cast<int>(mine.size()));
  PinnedTo({mine[0]}, [] { EXPECT_EQ(Allowed(), 1); });
  if (mine.size() >= 3) {
    PinnedTo({mine[0], mine[2]}, [] { EXPECT_EQ(Allowed(), 2); });
    // Threads started by a pinned thread inherit its mask, and so count the same.
    PinnedTo({mine[1], mine[2]}, [] {
      int inner = 0;
      std::thread([&] { inner = Allowed(); }).join();
      EXPECT_EQ(inner, 2);
    });
  }
}

}  // namespace
}  // namespace lib::cpus
