// A synchronous in-memory pipe without a buffer: a write returns once readers have taken
// all of its bytes.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>

#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/sync/thread_safety.h"

namespace lib::winefs {

// "io: read/write on closed pipe".
const Error& ErrClosedPipe();

class Pipe {
 public:
  // Takes bytes from the waiting write (at most p.size()); the writer's close error or
  // Eof() once the writing end is closed and no write waits.
  Result<size_t> Read(std::span<uint8_t> p);
  // Hands p to readers; ErrClosedPipe() when the reading end is or gets closed first.
  Result<size_t> Write(std::span<const uint8_t> p);
  // Closes the writing end; readers then see err (Eof() when null).
  void CloseWrite(Error err = nullptr);
  // Closes the reading end; writes then fail with ErrClosedPipe().
  void CloseRead();

 private:
  lib::sync::Mutex mu_;
  lib::sync::Mutex writeMu_;  // one write at a time
  std::condition_variable cv_;
  std::span<const uint8_t> pending_ GUARDED_BY(mu_);
  bool hasPending_ GUARDED_BY(mu_) = false;
  bool readClosed_ GUARDED_BY(mu_) = false;
  bool writeClosed_ GUARDED_BY(mu_) = false;
  Error writeErr_ GUARDED_BY(mu_);
};

}  // namespace lib::winefs
