// Tasks on threads of their own that are waited for as a whole. A task that ends
// leaves nothing behind to join, so a long-lived owner can start any number of them.
// The count may be destroyed once Wait has returned; what a task itself uses it keeps
// alive through its function's captures.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace lib::sync {

class TaskCount {
 public:
  // Starts fn on a new thread.
  void Go(std::function<void()> fn) {
    {
      std::lock_guard l(s_->mu);
      s_->n++;
    }
    std::thread([s = s_, fn = std::move(fn)]() mutable {
      fn();
      // What fn held goes before the task counts as ended.
      fn = nullptr;
      std::lock_guard l(s->mu);
      if (--s->n == 0) s->cv.notify_all();
    }).detach();
  }
  // Waits until every task started so far, and every task those started, has ended.
  void Wait() {
    std::unique_lock l(s_->mu);
    s_->cv.wait(l, [&] { return s_->n == 0; });
  }

 private:
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    size_t n = 0;
  };
  std::shared_ptr<State> s_ = std::make_shared<State>();
};

}  // namespace lib::sync
