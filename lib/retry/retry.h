// Runs one fallible operation again under a retry policy until it succeeds, fails in
// a way that must not be retried, runs out of attempts or time, or is cancelled. The
// operation says with each failure whether it may be retried. All waits go through
// the clock of the caller's context and end early when it is cancelled.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace lib::retry {

using lib::Error;
using lib::context::Context;
using Duration = std::chrono::nanoseconds;

// True when the attempt's error may be retried; read only when the error is not null.
using RetryPolicy = bool;

struct Outcome {
  Error err;
  RetryPolicy retry = false;
};

// One attempt.
using RunFunc = std::function<Outcome(const Context&)>;

class Retryer {
 public:
  virtual ~Retryer() = default;
  virtual Error Perform(const Context& ctx, const RunFunc& attempt) const = 0;
};

// Waits 0, d, 2d, ... after successive failures; gives up after MaxAttempts attempts
// (the wait after the last attempt is still taken). A MaxAttempts of zero or less
// runs nothing and fails.
class IncreasingDelayRetryer final : public Retryer {
 public:
  IncreasingDelayRetryer(int64_t maxAttempts, Duration attemptDelay)
      : MaxAttempts(maxAttempts), AttemptDelay(attemptDelay) {}
  Error Perform(const Context& ctx, const RunFunc& attempt) const override;

  int64_t MaxAttempts;
  Duration AttemptDelay;
};

// Retries at a fixed pace until at least MinAttempts attempts were made and strictly
// more than MaxTimeLimit has passed since the start.
class TimeBoundRetryer final : public Retryer {
 public:
  TimeBoundRetryer(int64_t minAttempts, Duration maxTimeLimit, Duration retryDelay)
      : MinAttempts(minAttempts), MaxTimeLimit(maxTimeLimit), RetryDelay(retryDelay) {}
  Error Perform(const Context& ctx, const RunFunc& attempt) const override;

  int64_t MinAttempts;
  Duration MaxTimeLimit;
  Duration RetryDelay;
};

// "Retried %d times over %s: %s"; unwraps to the inner error.
class RetriedError final : public lib::errors::ErrorBase {
 public:
  RetriedError(Error inner, int64_t totalAttempts, Duration totalDuration)
      : inner_(std::move(inner)), totalAttempts_(totalAttempts), totalDuration_(totalDuration) {}
  std::string Text() const override;
  Error Unwrap() const override { return inner_; }
  int64_t TotalAttempts() const { return totalAttempts_; }
  Duration TotalDuration() const { return totalDuration_; }

 private:
  Error inner_;
  int64_t totalAttempts_;
  Duration totalDuration_;
};

// The default policy: IncreasingDelayRetryer {10 attempts, 10 seconds}.
Error Call(const Context& ctx, const RunFunc& attempt);

// An operation whose every failure may be retried.
RunFunc AnyErrorIsRetryable(std::function<Error(const Context&)> op);

}  // namespace lib::retry
