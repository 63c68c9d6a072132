/*
 * Each task runs on its own thread against one shared cancellable context; a failure is stored
 * under mu_ before that context is cancelled with it, and Wait joins the threads.
 */
#include "lib/sync/task_group.h"

#include <exception>

namespace lib::sync {

TaskGroup::TaskGroup(const lib::context::Context& parent) {
  auto r = lib::context::WithCancel(parent);
  ctx_ = r.ctx;
  cancel_ = r.cancel;
}

TaskGroup::~TaskGroup() { Wait().Ignore(); }

void TaskGroup::Go(std::function<lib::Error(const lib::context::Context&)> fn) {
  MutexLock l(mu_);
  threads_.emplace_back([this, fn = std::move(fn)] {
    lib::Error e;
    try {
      e = fn(ctx_);
    } catch (const std::exception& ex) {
      e = lib::errors::New(std::string("task failed: ") + ex.what());
    }
    if (e) {
      {
        MutexLock l2(mu_);
        if (!first_) first_ = e;
      }
      cancel_(e);
    }
  });
}

lib::Error TaskGroup::Wait() {
  for (;;) {
    std::vector<std::jthread> ts;
    {
      // Threads are joined outside mu_, since a failing task needs it to store its error; tasks
      // added meanwhile are picked up next round.
      MutexLock l(mu_);
      if (threads_.empty()) break;
      ts.swap(threads_);
    }
    for (auto& t : ts) t.join();
  }
  cancel_();
  MutexLock l(mu_);
  return first_;
}

}  // namespace lib::sync
