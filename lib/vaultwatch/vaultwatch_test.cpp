#include "lib/vaultwatch/vaultwatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "lib/clock/clock.h"

namespace lib::vaultwatch {
namespace {

using namespace std::chrono_literals;

// The watcher on a fake clock, moved on one of its steps at a time: whether it found
// the vault silent, and after how long.
TEST(VaultWatch, SilentOnlyWhenRequestsWaitAndNothingMovesForTheLimit) {
  struct Case {
    const char* what;
    bool waiting;
    bool moving;
    bool silent;
  };
  const Case cases[] = {
      {"a request waits and nothing moves", true, false, true},
      {"a request waits while bytes move", true, true, false},
      {"nothing is asked of the vault", false, false, false},
  };
  constexpr auto kLimit = 120s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto clock = std::make_shared<lib::clock::FakeClock>();
    auto [ctx, cancel] = lib::context::WithCancel(lib::context::WithClock(lib::context::Context::Background(), clock));
    std::optional<Waiting> w;
    if (c.waiting) w.emplace();
    std::atomic<bool> silent{false};
    std::atomic<int64_t> silentAt{0};
    const auto start = clock->Monotonic();
    std::thread watcher([&, ctx = ctx] {
      Watch(ctx, kLimit, [&] {
        silentAt = std::chrono::duration_cast<std::chrono::seconds>(clock->Elapsed(start)).count();
        silent = true;
      });
    });
    // Three times the limit, one step of the watcher at a time.
    while (!silent && clock->Elapsed(start) < 3 * kLimit) {
      while (!silent && clock->PendingTimers() == 0) std::this_thread::yield();
      if (silent) break;
      if (c.moving) Moved();
      clock->AdvanceToNext();
    }
    cancel();
    watcher.join();
    EXPECT_EQ(silent.load(), c.silent);
    if (c.silent) {
      // Within a step or two of the limit, not before it.
      EXPECT_GE(silentAt.load(), 120);
      EXPECT_LE(silentAt.load(), 120 + 12);
    }
  }
}

}  // namespace
}  // namespace lib::vaultwatch
