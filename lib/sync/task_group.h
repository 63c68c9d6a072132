// Runs tasks on their own threads, joins them all, and keeps the first error. The
// group's context is cancelled when a task fails, so that the others stop early.
#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/sync/thread_safety.h"

namespace lib::sync {

class TaskGroup {
 public:
  explicit TaskGroup(const lib::context::Context& parent);
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  // Joins every task that is still running.
  ~TaskGroup();

  // The context that every task should use.
  const lib::context::Context& Context() const { return ctx_; }
  // Starts fn on a new thread. A fault (exception) in fn is recorded as its error.
  void Go(std::function<lib::Error(const lib::context::Context&)> fn);
  // Waits for all tasks; the first error, or null.
  lib::Error Wait();

 private:
  lib::context::Context ctx_;
  lib::context::CancelFunc cancel_;
  Mutex mu_;
  lib::Error first_ GUARDED_BY(mu_);
  std::vector<std::jthread> threads_ GUARDED_BY(mu_);
};

}  // namespace lib::sync
