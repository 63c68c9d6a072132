/*
 * Each round searches for the rules due next after lastRunTime, arms a timer for them and blocks
 * on the recalculation queue. The timer ends that wait by cancelling the round's own context, a
 * queued value by arriving. Either one moves lastRunTime, from which the next search starts.
 */
#include "quarnc/tasks/dispatch/schedule.h"

namespace quarnc::tasks::dispatch {

namespace {
int64_t UnixNow(const lib::clock::Clock& c) {
  return std::chrono::duration_cast<std::chrono::seconds>(c.Now().time_since_epoch()).count();
}
}  // namespace

void RunScheduleTimer(const lib::context::Context& ctx, lib::sync::Channel<bool>& recalculate,
                      std::atomic<int64_t>& lastRunTime, const ScheduleTimer& t) {
  auto& clock = ctx.Clock();
  while (!ctx.Done()) {
    const auto due = t.Due(lastRunTime.load());
    auto [waitCtx, stopWait] = lib::context::WithCancel(ctx);
    // Shared with the timer's function, which may still run after this round.
    struct Fire {
      std::atomic<bool> fired{false};
      lib::context::CancelFunc wake;
    };
    auto fire = std::make_shared<Fire>();
    fire->wake = stopWait;
    std::shared_ptr<lib::clock::Timer> timer;
    if (!due.empty()) {
      auto wait = std::chrono::seconds(due.front().Timestamp) - clock.Now().time_since_epoch();
      // A due time already past gives a negative wait, which is raised to zero so that the timer
      // fires at once.
      timer = clock.AfterFunc(std::max<lib::clock::Duration>(wait, lib::clock::Duration::zero()), [fire] {
        fire->fired = true;
        fire->wake();
      });
    }
    auto got = recalculate.Recv(waitCtx);
    if (timer) timer->Stop();
    stopWait();
    if (ctx.Done()) return;
    if (fire->fired) {
      const int64_t now = UnixNow(clock);
      const int64_t when = due.front().Timestamp;
      // Both bounds are exclusive: 299 s late still starts the rules, 300 s late does not.
      if (when > now - kScheduleSlackSeconds && when < now + kScheduleSlackSeconds) {
        for (const auto& e : due) t.Start(e.BackupRule);
        // Stores the due time rather than now, so rules due between the two are still found.
        lastRunTime = when;
      } else {
        lastRunTime = now;
      }
    }
    // A refresh that came with the timer still restarts the search from now.
    if (got && got->has_value()) lastRunTime = UnixNow(clock);
  }
}

}  // namespace quarnc::tasks::dispatch
