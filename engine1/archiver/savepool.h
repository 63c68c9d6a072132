// The machinery under an archiver's chunk saves: the chunk buffers with a bound on the
// bytes that wait for or are in a save, and the threads that run the saves. Both live
// as long as the archiver, so that buffers, compression contexts and threads are made
// once per backup rather than once per chunk or per file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include "lib/sync/thread_safety.h"

namespace engine1::archiver {

// Chunk buffers. Get hands out an idle buffer or a new one with the initial capacity;
// Put takes a buffer back once its chunk is saved, grown or not, and keeps it idle while
// the idle buffers stay within their count and byte limits (it is freed otherwise).
//
// Reserve and Release bound the bytes of chunks handed to saves: Reserve waits until
// n more bytes fit under the in-flight limit. One chunk always fits when nothing else is
// in flight, so a chunk larger than the limit is saved alone rather than never.
class chunkBuffers {
 public:
  chunkBuffers(size_t initialCapacity, size_t inFlightLimit, size_t maxIdle, size_t idleByteLimit);
  chunkBuffers(const chunkBuffers&) = delete;
  chunkBuffers& operator=(const chunkBuffers&) = delete;

  std::vector<uint8_t> Get();
  void Put(std::vector<uint8_t> b);

  // Waits (without regard to cancellation: every save ends) for room for n bytes.
  void Reserve(size_t n);
  void Release(size_t n);

  size_t InFlight() const;
  size_t Idle() const;
  size_t IdleBytes() const;

 private:
  const size_t initialCapacity_, inFlightLimit_, maxIdle_, idleByteLimit_;
  mutable lib::sync::Mutex mu_;
  std::condition_variable room_;
  size_t inFlight_ GUARDED_BY(mu_) = 0;
  size_t idleBytes_ GUARDED_BY(mu_) = 0;
  std::vector<std::vector<uint8_t>> idle_ GUARDED_BY(mu_);
};

// A fixed number of threads that run submitted work in submission order. Threads start
// when work arrives and no thread is free, up to the limit; Submit never waits. The
// destructor runs what is queued, then joins the threads.
class saveWorkers {
 public:
  explicit saveWorkers(int threads);
  ~saveWorkers();
  saveWorkers(const saveWorkers&) = delete;
  saveWorkers& operator=(const saveWorkers&) = delete;

  void Submit(std::move_only_function<void()> fn);
  int Threads() const;

 private:
  void Run();

  const int limit_;
  mutable lib::sync::Mutex mu_;
  std::condition_variable work_;
  std::deque<std::move_only_function<void()>> queue_ GUARDED_BY(mu_);
  int idle_ GUARDED_BY(mu_) = 0;
  bool stop_ GUARDED_BY(mu_) = false;
  std::vector<std::thread> threads_;
};

}  // namespace engine1::archiver
