/*
 * Recycles chunk buffers, bounds the bytes handed to saves, and runs the saves on threads started
 * on demand. The two classes share no state, and each guards its own with one mutex. Every Reserve
 * needs one Release of the same count: a missing one can block later callers, and a surplus one
 * would wrap the unsigned counter.
 */
#include "engine1/archiver/savepool.h"

#include "lib/protecttrace/protecttrace.h"
#include "lib/sync/thread_safety.h"

namespace engine1::archiver {

chunkBuffers::chunkBuffers(size_t initialCapacity, size_t inFlightLimit, size_t maxIdle, size_t idleByteLimit)
    : initialCapacity_(initialCapacity), inFlightLimit_(inFlightLimit), maxIdle_(maxIdle),
      idleByteLimit_(idleByteLimit) {}

std::vector<uint8_t> chunkBuffers::Get() {
  {
    lib::sync::MutexLock l(mu_);
    if (!idle_.empty()) {
      auto b = std::move(idle_.back());
      idle_.pop_back();
      idleBytes_ -= b.capacity();
      return b;
    }
  }
  std::vector<uint8_t> b;
  b.reserve(initialCapacity_);
  return b;
}

void chunkBuffers::Put(std::vector<uint8_t> b) {
  // Clearing keeps the capacity, which is what the idle byte count measures. A buffer refused
  // below is freed as the parameter goes away.
  b.clear();
  lib::sync::MutexLock l(mu_);
  if (idle_.size() >= maxIdle_ || idleBytes_ + b.capacity() > idleByteLimit_) return;
  idleBytes_ += b.capacity();
  idle_.push_back(std::move(b));
}

void chunkBuffers::Reserve(size_t n) {
  lib::sync::MutexLock l(mu_);
  while (!(inFlight_ == 0 || inFlight_ + n <= inFlightLimit_)) l.Wait(room_);
  inFlight_ += n;
}

void chunkBuffers::Release(size_t n) {
  {
    lib::sync::MutexLock l(mu_);
    inFlight_ -= n;
  }
  // Waiters may need different amounts, so all wake and check their own; a single wake-up could
  // reach one that still does not fit.
  room_.notify_all();
}

size_t chunkBuffers::InFlight() const {
  lib::sync::MutexLock l(mu_);
  return inFlight_;
}

size_t chunkBuffers::Idle() const {
  lib::sync::MutexLock l(mu_);
  return idle_.size();
}

size_t chunkBuffers::IdleBytes() const {
  lib::sync::MutexLock l(mu_);
  return idleBytes_;
}

saveWorkers::saveWorkers(int threads) : limit_(threads < 1 ? 1 : threads) {}

saveWorkers::~saveWorkers() {
  {
    lib::sync::MutexLock l(mu_);
    stop_ = true;
  }
  work_.notify_all();
  for (auto& t : threads_) t.join();
}

void saveWorkers::Submit(std::move_only_function<void()> fn) {
  lib::sync::MutexLock l(mu_);
  queue_.push_back(std::move(fn));
  // Each idle thread takes one queued item; a thread starts for the rest.
  if (queue_.size() > static_cast<size_t>(idle_) && static_cast<int>(threads_.size()) < limit_) {
    threads_.emplace_back([this] { Run(); });
    return;
  }
  work_.notify_one();
}

int saveWorkers::Threads() const {
  lib::sync::MutexLock l(mu_);
  return static_cast<int>(threads_.size());
}

void saveWorkers::Run() {
  lib::sync::MutexLock l(mu_);
  for (;;) {
    ++idle_;
    while (!(stop_ || !queue_.empty())) l.Wait(work_);
    --idle_;
    // An empty queue here means stop_ is set; while work remains, a stopping thread keeps taking
    // it.
    if (queue_.empty()) return;
    auto fn = std::move(queue_.front());
    queue_.pop_front();
    l.Unlock();
    lib::protecttrace::DeferHandler([&] { fn(); });
    // Destroys the work and its captures before the lock is taken again, so their destructors do
    // not run under mu_.
    fn = nullptr;
    l.Lock();
  }
}

}  // namespace engine1::archiver
