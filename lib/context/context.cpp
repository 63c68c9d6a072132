/*
 * Contexts are handles on a chain of State nodes, each pointing to its parent. WithCancel and
 * WithDeadline register a new node's Cancel with the nearest cancellable ancestor, so one
 * cancellation runs down the tree on the cancelling thread, while Err, Done and Cause look no
 * further up than the first cancellable node. A deadline is a timer that calls the same Cancel,
 * and whichever call comes first fixes the error. A node's mutex is released before its callbacks
 * run, because they lock it again to read the error.
 */
#include "lib/context/context.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/sync/thread_safety.h"

namespace lib::context {

const Error& Canceled() {
  static const Error e = lib::errors::New("context canceled");
  return e;
}
const Error& DeadlineExceeded() {
  static const Error e = lib::errors::New("context deadline exceeded");
  return e;
}

// The plain fields (deadline, clock, parent, key, value) are filled in before the node is linked
// or handed out, so they are read without the lock and must not change afterwards.
struct State : std::enable_shared_from_this<State> {
  lib::sync::Mutex mu;
  std::condition_variable cv;
  bool cancellable = false;
  // Set once err is, after it: a reader that sees true finds err set under mu.
  std::atomic<bool> done{false};
  Error err GUARDED_BY(mu);
  Error cause GUARDED_BY(mu);
  std::optional<TimePoint> deadline;
  std::shared_ptr<lib::clock::Clock> clock;
  std::shared_ptr<State> parent;  // for values and clock lookup
  std::string key;
  std::any value;
  bool hasValue = false;
  uint64_t nextId GUARDED_BY(mu) = 1;
  std::map<uint64_t, std::function<void()>> callbacks GUARDED_BY(mu);
  // While a cancelling thread runs callbacks: the thread and the callback it runs.
  std::thread::id runner GUARDED_BY(mu);
  uint64_t running GUARDED_BY(mu) = 0;
  CallbackHandle parentLink GUARDED_BY(mu);
  std::shared_ptr<lib::clock::Timer> timer GUARDED_BY(mu);

  // The first call wins. A later one returns at once, possibly while the first is still running
  // callbacks on its own thread.
  void Cancel(Error e, Error c) {
    std::map<uint64_t, std::function<void()>> cbs;
    std::shared_ptr<lib::clock::Timer> t;
    {
      lib::sync::MutexLock l(mu);
      if (err || !cancellable) return;
      err = std::move(e);
      cause = c ? std::move(c) : err;
      done.store(true, std::memory_order_release);
      // Taking the callbacks out under the lock makes each run at most once, and lets Reset tell
      // from a failed erase that a cancellation has claimed its callback.
      cbs.swap(callbacks);
      t = std::move(timer);
      runner = std::this_thread::get_id();
      cv.notify_all();
    }
    // Stopped outside the lock, since the timer's function calls Cancel, which takes mu.
    if (t) t->Stop();
    for (auto& [id, fn] : cbs) {
      {
        lib::sync::MutexLock l(mu);
        running = id;
      }
      fn();
    }
    {
      lib::sync::MutexLock l(mu);
      running = 0;
      runner = std::thread::id();
      cv.notify_all();
    }
    // The link to the parent is no longer needed.
    CallbackHandle link;
    {
      // The link is moved out under the lock but destroyed after it, at the end of the method: its
      // Reset locks the parent and may wait for a callback there.
      lib::sync::MutexLock l(mu);
      link = std::move(parentLink);
    }
  }
};

CallbackHandle& CallbackHandle::operator=(CallbackHandle&& o) noexcept {
  if (this != &o) {
    Reset();
    s_ = std::move(o.s_);
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

bool CallbackHandle::Reset() {
  if (!s_ || id_ == 0) {
    s_.reset();
    return false;
  }
  auto s = std::move(s_);
  uint64_t id = id_;
  id_ = 0;
  lib::sync::MutexLock l(s->mu);
  if (s->callbacks.erase(id)) return true;
  // Already taken by a cancellation: wait until it has run, unless we are inside it.
  if (s->runner != std::this_thread::get_id()) {
    while (!(s->runner == std::thread::id() || (s->running != id && s->running > id))) l.Wait(s->cv);
  }
  return false;
}

struct Factory {
  static Context Make(std::shared_ptr<State> s) { return Context(std::move(s)); }
};

namespace {

std::shared_ptr<State> Root() {
  static std::shared_ptr<State> r = [] {
    auto s = std::make_shared<State>();
    s->clock = lib::clock::Real();
    return s;
  }();
  return r;
}

// Clock and deadline are copied down, so reading them needs no walk up the parents; values are
// still looked up through the chain.
std::shared_ptr<State> Child(const Context& parent, bool cancellable) {
  auto s = std::make_shared<State>();
  s->parent = parent.StatePtr();
  s->clock = parent.ClockPtr();
  s->deadline = parent.Deadline();
  s->cancellable = cancellable;
  return s;
}

void Link(const Context& parent, const std::shared_ptr<State>& s) {
  // The callback holds the child weakly, so a registration on the parent does not keep an
  // abandoned child alive.
  std::weak_ptr<State> w = s;
  auto h = parent.OnCancel([w, parent] {
    if (auto c = w.lock()) c->Cancel(parent.Err(), parent.Cause());
  });
  lib::sync::MutexLock l(s->mu);
  // When the parent was already cancelled, OnCancel has run the callback and err is set, so the
  // handle is dropped instead of stored.
  if (!s->err) s->parentLink = std::move(h);
}

}  // namespace

Context::Context() : s_(Root()) {}
Context Context::Background() { return Context(); }

bool Context::Done() const {
  for (State* s = s_.get(); s; s = s->parent.get()) {
    if (s->cancellable) return s->done.load(std::memory_order_acquire);
  }
  return false;
}

Error Context::Err() const {
  for (State* s = s_.get(); s; s = s->parent.get()) {
    if (s->cancellable) {
      if (!s->done.load(std::memory_order_acquire)) return {};
      lib::sync::MutexLock l(s->mu);
      return s->err;
    }
  }
  return {};
}

Error Context::Cause() const {
  for (State* s = s_.get(); s; s = s->parent.get()) {
    if (s->cancellable) {
      lib::sync::MutexLock l(s->mu);
      return s->cause;
    }
  }
  return {};
}

std::optional<TimePoint> Context::Deadline() const { return s_->deadline; }

void Context::Wait() const {
  lib::sync::Mutex m;
  std::condition_variable cv;
  bool done = false;
  // The callback uses this frame's locals. The handle is declared after them, so its destructor
  // waits for a running callback before they go away.
  auto h = OnCancel([&] {
    lib::sync::MutexLock l(m);
    done = true;
    cv.notify_all();
  });
  lib::sync::MutexLock l(m);
  while (!done) l.Wait(cv);
}

CallbackHandle Context::OnCancel(std::function<void()> fn) const {
  State* s = s_.get();
  while (s && !s->cancellable) s = s->parent.get();
  if (!s) return {};  // never cancelled
  // Checking err and registering under one lock leaves no gap in which a cancellation could miss
  // the callback.
  lib::sync::MutexLock l(s->mu);
  if (s->err) {
    l.Unlock();
    fn();
    return {};
  }
  uint64_t id = s->nextId++;
  s->callbacks.emplace(id, std::move(fn));
  return CallbackHandle(s->shared_from_this(), id);
}

lib::clock::Clock& Context::Clock() const { return *s_->clock; }
std::shared_ptr<lib::clock::Clock> Context::ClockPtr() const { return s_->clock; }

// The nearest node with the key wins. The pointer leads into that node, so it is valid only while
// some context keeps the node alive.
const std::any* Context::Value(const std::string& key) const {
  for (State* s = s_.get(); s; s = s->parent.get()) {
    if (s->hasValue && s->key == key) return &s->value;
  }
  return nullptr;
}

void CancelFunc::operator()() const {
  if (s_) s_->Cancel(Canceled(), {});
}
void CancelFunc::operator()(Error cause) const {
  if (s_) s_->Cancel(Canceled(), std::move(cause));
}

WithCancelResult WithCancel(const Context& parent) {
  auto s = Child(parent, true);
  Link(parent, s);
  return {Factory::Make(s), CancelFunc(s)};
}

WithCancelResult WithDeadline(const Context& parent, TimePoint deadline) {
  auto pd = parent.Deadline();
  // With a parent due in 5s and a request for 10s, the child keeps 5s and needs no timer: the
  // parent's cancellation reaches it through the link.
  if (pd && *pd <= deadline) return WithCancel(parent);
  auto s = Child(parent, true);
  s->deadline = deadline;
  Link(parent, s);
  auto d = deadline - s->clock->Now();
  if (d <= Duration::zero()) {
    s->Cancel(DeadlineExceeded(), {});
  } else {
    std::weak_ptr<State> w = s;
    auto t = s->clock->AfterFunc(std::chrono::duration_cast<Duration>(d), [w] {
      if (auto c = w.lock()) c->Cancel(DeadlineExceeded(), {});
    });
    lib::sync::MutexLock l(s->mu);
    // The timer or the parent may have cancelled the node since AfterFunc. Cancel then found no
    // timer to stop, so it is stopped here.
    if (!s->err) s->timer = std::move(t);
    else t->Stop();
  }
  return {Factory::Make(s), CancelFunc(s)};
}

WithCancelResult WithTimeout(const Context& parent, Duration d) {
  return WithDeadline(parent, parent.Clock().Now() + std::chrono::duration_cast<TimePoint::duration>(d));
}

Context WithClock(const Context& parent, std::shared_ptr<lib::clock::Clock> clock) {
  auto s = Child(parent, false);
  s->clock = std::move(clock);
  return Factory::Make(s);
}

Context WithValue(const Context& parent, std::string key, std::any value) {
  auto s = Child(parent, false);
  s->key = std::move(key);
  s->value = std::move(value);
  s->hasValue = true;
  return Factory::Make(s);
}

Context WithoutCancel(const Context& parent) {
  auto s = Child(parent, false);
  s->deadline.reset();
  // Cut the cancellation chain while keeping values: a cancellable, never-cancelled
  // state stops the parent walk in Err().
  s->cancellable = true;
  return Factory::Make(s);
}

Error Sleep(const Context& ctx, Duration d) {
  // The error is checked before the duration, so a cancelled context reports its error even for a
  // zero wait.
  if (auto e = ctx.Err()) return e;
  if (d <= Duration::zero()) return {};
  // Shared, because a timer that fires as we stop it may still run after we return.
  struct Waiter {
    lib::sync::Mutex m;
    std::condition_variable cv;
    bool done GUARDED_BY(m) = false;
    void Wake() {
      lib::sync::MutexLock l(m);
      done = true;
      cv.notify_all();
    }
  };
  auto w = std::make_shared<Waiter>();
  auto t = ctx.Clock().AfterFunc(d, [w] { w->Wake(); });
  // If the context was cancelled after the first check, this wakes the waiter at once, so the
  // cancellation is not lost.
  auto h = ctx.OnCancel([w] { w->Wake(); });
  {
    lib::sync::MutexLock l(w->m);
    while (!w->done) l.Wait(w->cv);
  }
  t->Stop();
  h.Reset();
  return ctx.Err();
}

}  // namespace lib::context
