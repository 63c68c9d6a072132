// Holding back what the process writes on standard output and standard error, for
// work whose lines must not be seen unless it is kept.
#pragma once

namespace lib::heldoutput {

// The stdio lock of stdout for descriptor 1, of stderr for 2 (nothing for any other),
// held for the object's life. Whoever writes to those descriptors without stdio holds
// it, as stdio does, so that Hold can swap the descriptors between two writes.
class StreamLock {
 public:
  explicit StreamLock(int fd);
  ~StreamLock();
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  void* file_ = nullptr;
};

// From construction until Release, standard output and standard error each go into a
// file in memory.
class Hold {
 public:
  Hold();
  // Release(false), when not released before.
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  // False when holding could not be set up; nothing was changed then.
  bool Ok() const { return ok_; }
  // Puts the descriptors back. With keep, what was held is written out first, ahead of
  // anything written after; without, it is dropped.
  void Release(bool keep);

 private:
  bool ok_ = false;
  int saved_[2] = {-1, -1};
  int mem_[2] = {-1, -1};
};

}  // namespace lib::heldoutput
