#include "lib/nosleep/nosleep.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace lib::nosleep {
namespace {

std::mutex g_mu;
std::vector<uint32_t> g_calls;
SetThreadExecutionStateFunc g_fn;

uint32_t Call(uint32_t flags) {
  SetThreadExecutionStateFunc fn;
  {
    std::lock_guard l(g_mu);
    g_calls.push_back(flags);
    fn = g_fn;
  }
  return fn ? fn(flags) : kEsContinuous;
}

}  // namespace

lib::Error PreventSleep(const lib::context::Context& ctx) {
  if (auto e = ctx.Err()) return e;
  struct Start {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    lib::Error err;
  };
  auto st = std::make_shared<Start>();
  std::thread([ctx, st] {
    lib::Error err;
    if (Call(kEsContinuous | kEsSystemRequired | kEsAwayModeRequired) == 0)
      err = lib::errors::New("SetThreadExecutionState failure");
    {
      std::lock_guard l(st->m);
      st->err = err;
      st->done = true;
      st->cv.notify_all();
    }
    if (err) return;
    ctx.Wait();
    Call(kEsContinuous);
  }).detach();
  std::unique_lock l(st->m);
  st->cv.wait(l, [&] { return st->done; });
  return st->err;
}

void SetExecutionStateForTest(SetThreadExecutionStateFunc f) {
  std::lock_guard l(g_mu);
  g_fn = std::move(f);
}

std::vector<uint32_t> RecordedCalls() {
  std::lock_guard l(g_mu);
  return g_calls;
}

void ClearRecordedCalls() {
  std::lock_guard l(g_mu);
  g_calls.clear();
}

}  // namespace lib::nosleep
