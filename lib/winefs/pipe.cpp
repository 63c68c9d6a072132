/*
 * Passes a writer's bytes straight to readers on other threads. Write publishes a view of its
 * caller's buffer and sleeps until readers have shrunk it to nothing or the reading end closes, so
 * the buffer stays valid while Read copies from it. Both sides wait on one condition variable,
 * hence notify_all.
 */
#include "lib/winefs/pipe.h"

#include <algorithm>
#include <cstring>

#include "lib/sync/thread_safety.h"

namespace lib::winefs {

const Error& ErrClosedPipe() {
  static const Error e = errors::New("io: read/write on closed pipe");
  return e;
}

Result<size_t> Pipe::Read(std::span<uint8_t> p) {
  lib::sync::MutexLock lk(mu_);
  for (;;) {
    if (readClosed_) return Fail(ErrClosedPipe());
    // Checked before writeClosed_, so a write already waiting is still delivered after CloseWrite.
    if (hasPending_ && !pending_.empty()) {
      size_t n = std::min(p.size(), pending_.size());
      std::memcpy(p.data(), pending_.data(), n);
      pending_ = pending_.subspan(n);
      if (pending_.empty()) cv_.notify_all();
      return n;
    }
    if (writeClosed_) return Fail(writeErr_ ? writeErr_ : io::Eof());
    lk.Wait(cv_);
  }
}

Result<size_t> Pipe::Write(std::span<const uint8_t> p) {
  // Held through the whole wait, during which mu_ is released; otherwise a second writer could
  // replace pending_.
  lib::sync::MutexLock wl(writeMu_);
  lib::sync::MutexLock lk(mu_);
  if (readClosed_ || writeClosed_) return Fail(ErrClosedPipe());
  if (p.empty()) return 0;
  pending_ = p;
  hasPending_ = true;
  cv_.notify_all();
  while (!(pending_.empty() || readClosed_)) lk.Wait(cv_);
  size_t taken = p.size() - pending_.size();
  hasPending_ = false;
  pending_ = {};
  if (taken < p.size()) return Fail(ErrClosedPipe());
  return taken;
}

void Pipe::CloseWrite(Error err) {
  lib::sync::MutexLock lk(mu_);
  if (!writeClosed_) {
    writeClosed_ = true;
    writeErr_ = std::move(err);
  }
  cv_.notify_all();
}

void Pipe::CloseRead() {
  lib::sync::MutexLock lk(mu_);
  readClosed_ = true;
  cv_.notify_all();
}

}  // namespace lib::winefs
