/*
 * Two retry loops run an attempt, stop on success with an empty error, and otherwise differ in how
 * they report failure. The increasing-delay loop wraps early stops in RetriedError, with a count
 * that leaves out the attempt that just failed, while the time-bound loop wraps only once its
 * limits are passed. Elapsed time comes from the monotonic clock.
 */
#include "lib/retry/retry.h"

#include "lib/format/format.h"

namespace lib::retry {

std::string RetriedError::Text() const {
  return lib::fmt::Sprintf("Retried %d times over %s: %s", totalAttempts_, lib::format::Duration(totalDuration_),
                           inner_.Text());
}

Error IncreasingDelayRetryer::Perform(const Context& ctx, const RunFunc& attempt) const {
  auto& clock = ctx.Clock();
  const auto start = clock.Monotonic();
  auto since = [&] { return std::chrono::duration_cast<Duration>(clock.Elapsed(start)); };
  // Without this check the loop would be skipped and the still empty last would be wrapped.
  if (MaxAttempts <= 0) return lib::errors::Errorf("Retried %d times: no attempt was permitted", MaxAttempts);
  Duration wait{0};
  Error last;
  for (int64_t i = 0; i < MaxAttempts;) {
    Outcome o = attempt(ctx);
    last = o.err;
    if (!last) return {};
    // Checked before the retry flag, so cancellation replaces the attempt's own error.
    if (auto e = ctx.Err()) return lib::errors::Make<RetriedError>(e, i, since());
    if (!o.retry) return lib::errors::Make<RetriedError>(last, i, since());
    Error slept = lib::context::Sleep(ctx, wait);
    i++;
    wait += AttemptDelay;
    // i has already advanced, so i - 1 matches the counts above: a wait cut short after the second
    // attempt reports 1.
    if (slept) return lib::errors::Make<RetriedError>(ctx.Err() ? ctx.Err() : slept, i - 1, since());
  }
  return lib::errors::Wrapf(last, "Retried %d times", MaxAttempts);
}

Error TimeBoundRetryer::Perform(const Context& ctx, const RunFunc& attempt) const {
  auto& clock = ctx.Clock();
  const auto start = clock.Monotonic();
  int64_t n = 0;
  Error last;
  for (;;) {
    if (last) {
      auto e = std::chrono::duration_cast<Duration>(clock.Elapsed(start));
      // No wait follows the final attempt, because the limits are checked before sleeping.
      if (e > MaxTimeLimit && n >= MinAttempts) return lib::errors::Make<RetriedError>(last, n, e);
      if (auto err = lib::context::Sleep(ctx, RetryDelay)) return err;
    }
    Outcome o = attempt(ctx);
    if (!o.err) return {};
    if (!o.retry) return o.err;
    last = o.err;
    n++;
    if (auto err = ctx.Err()) return err;
  }
}

Error Call(const Context& ctx, const RunFunc& attempt) {
  return IncreasingDelayRetryer(10, std::chrono::seconds(10)).Perform(ctx, attempt);
}

RunFunc AnyErrorIsRetryable(std::function<Error(const Context&)> op) {
  return [op = std::move(op)](const Context& ctx) { return Outcome{op(ctx), true}; };
}

}  // namespace lib::retry
