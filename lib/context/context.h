// Cancellation: a Context is passed first to every operation that can block. It is
// cancelled by its cancel function, by its parent, or by its deadline; waits wake on
// cancellation. Contexts carry the clock that their deadlines and sleeps use.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/clock/clock.h"
#include "lib/errors/errors.h"

namespace lib::context {

using lib::clock::Duration;
using lib::clock::TimePoint;
using lib::errors::Error;

// "context canceled" and "context deadline exceeded"; compared by identity.
const Error& Canceled();
const Error& DeadlineExceeded();

struct State;

// Unregisters a cancellation callback when destroyed (or on Reset). After Reset
// returns, the callback is not running and will not run.
class CallbackHandle {
 public:
  CallbackHandle() = default;
  CallbackHandle(std::shared_ptr<State> s, uint64_t id) : s_(std::move(s)), id_(id) {}
  CallbackHandle(CallbackHandle&& o) noexcept : s_(std::move(o.s_)), id_(o.id_) { o.id_ = 0; }
  CallbackHandle& operator=(CallbackHandle&& o) noexcept;
  ~CallbackHandle() { Reset(); }
  // True when the callback was removed before it ran.
  bool Reset();

 private:
  std::shared_ptr<State> s_;
  uint64_t id_ = 0;
};

class Context {
 public:
  // The empty context: never cancelled, real clock.
  Context();
  static Context Background();

  // Null until cancelled; then Canceled(), DeadlineExceeded() or the parent's error.
  Error Err() const;
  // Reads one flag, without taking a lock: channels ask it on every operation.
  bool Done() const;
  // The cause given at cancellation, else Err().
  Error Cause() const;
  std::optional<TimePoint> Deadline() const;
  // Blocks until cancelled.
  void Wait() const;
  // Runs fn once when the context is cancelled (at once, on this thread, when it is
  // already). fn must not block for long.
  CallbackHandle OnCancel(std::function<void()> fn) const;

  lib::clock::Clock& Clock() const;
  std::shared_ptr<lib::clock::Clock> ClockPtr() const;

  // A value stored with WithValue under key, looked up through the parents.
  const std::any* Value(const std::string& key) const;

  const std::shared_ptr<State>& StatePtr() const { return s_; }

 private:
  explicit Context(std::shared_ptr<State> s) : s_(std::move(s)) {}
  std::shared_ptr<State> s_;
  friend struct Factory;
};

// Cancels a context with Canceled() (or the given cause); later calls do nothing.
class CancelFunc {
 public:
  CancelFunc() = default;
  explicit CancelFunc(std::shared_ptr<State> s) : s_(std::move(s)) {}
  void operator()() const;
  void operator()(Error cause) const;

 private:
  std::shared_ptr<State> s_;
};

struct WithCancelResult {
  Context ctx;
  CancelFunc cancel;
};

WithCancelResult WithCancel(const Context& parent);
WithCancelResult WithDeadline(const Context& parent, TimePoint deadline);
WithCancelResult WithTimeout(const Context& parent, Duration d);
// A child that uses another clock for its own deadlines and sleeps.
Context WithClock(const Context& parent, std::shared_ptr<lib::clock::Clock> clock);
Context WithValue(const Context& parent, std::string key, std::any value);
// A context that keeps the parent's values and clock but is never cancelled by it.
Context WithoutCancel(const Context& parent);

// Waits d on the context's clock; the context's error when cancelled first.
Error Sleep(const Context& ctx, Duration d);

}  // namespace lib::context
