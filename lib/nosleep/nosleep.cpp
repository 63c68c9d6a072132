/*
 * Holds a keep-awake request on a detached thread, since Windows ties a continuous execution state
 * to the thread that set it. PreventSleep returns once that thread reports its first call. The
 * thread then waits on the context before clearing the request.
 */
#include "lib/nosleep/nosleep.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/sync/thread_safety.h"

namespace lib::nosleep {
namespace {

lib::sync::Mutex g_mu;
std::vector<uint32_t> g_calls GUARDED_BY(g_mu);
SetThreadExecutionStateFunc g_fn GUARDED_BY(g_mu);

uint32_t Call(uint32_t flags) {
  SetThreadExecutionStateFunc fn;
  {
    lib::sync::MutexLock l(g_mu);
    g_calls.push_back(flags);
    // Copied out so the function runs without g_mu held and may itself call RecordedCalls.
    fn = g_fn;
  }
  return fn ? fn(flags) : kEsContinuous;
}

}  // namespace

lib::Error PreventSleep(const lib::context::Context& ctx) {
  if (auto e = ctx.Err()) return e;
  struct Start {
    lib::sync::Mutex m;
    std::condition_variable cv;
    bool done GUARDED_BY(m) = false;
    lib::Error err GUARDED_BY(m);
  };
  // Shared ownership, because the detached thread may still be releasing the mutex when the caller
  // returns.
  auto st = std::make_shared<Start>();
  std::thread([ctx, st] {
    lib::Error err;
    if (Call(kEsContinuous | kEsSystemRequired | kEsAwayModeRequired) == 0)
      err = lib::errors::New("SetThreadExecutionState failure");
    {
      lib::sync::MutexLock l(st->m);
      st->err = err;
      st->done = true;
      st->cv.notify_all();
    }
    if (err) return;
    ctx.Wait();
    Call(kEsContinuous);
  }).detach();
  lib::sync::MutexLock l(st->m);
  while (!st->done) l.Wait(st->cv);
  return st->err;
}

void SetExecutionStateForTest(SetThreadExecutionStateFunc f) {
  lib::sync::MutexLock l(g_mu);
  g_fn = std::move(f);
}

std::vector<uint32_t> RecordedCalls() {
  lib::sync::MutexLock l(g_mu);
  return g_calls;
}

void ClearRecordedCalls() {
  lib::sync::MutexLock l(g_mu);
  g_calls.clear();
}

}  // namespace lib::nosleep
