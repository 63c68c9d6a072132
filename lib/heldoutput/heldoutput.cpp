/*
 * Swaps descriptors 1 and 2 for files in memory and later puts them back, copying the held bytes
 * out if asked. Both swaps run under the two stdio locks with the buffers flushed, so that text
 * printed before a swap lands on the side it belongs to. Raw writers take StreamLock to keep out
 * of a swap.
 */
#include "lib/heldoutput/heldoutput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace lib::heldoutput {

namespace {

FILE* StreamOf(int fd) {
  if (fd == 1) return stdout;
  if (fd == 2) return stderr;
  return nullptr;
}

// Both streams' locks, stdout's first (the only order anyone takes both in), with
// their stdio buffers flushed: the descriptors can be swapped under it.
class BothLocked {
 public:
  BothLocked() {
    flockfile(stdout);
    flockfile(stderr);
    std::fflush(stdout);
    std::fflush(stderr);
  }
  ~BothLocked() {
    funlockfile(stderr);
    funlockfile(stdout);
  }
};

void CopyOut(int from, int to) {
  char buf[65536];
  off_t off = 0;
  for (;;) {
    // Reads from an offset of its own, since the held writes left the shared file position at the
    // end of the data.
    ssize_t n = ::pread(from, buf, sizeof(buf), off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    off += n;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;
      done += w;
    }
  }
}

void CloseAll(int (&fds)[2]) {
  for (int& fd : fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace

StreamLock::StreamLock(int fd) {
  if (FILE* f = StreamOf(fd)) {
    flockfile(f);
    file_ = f;
  }
}

StreamLock::~StreamLock() {
  if (file_) funlockfile(static_cast<FILE*>(file_));
}

Hold::Hold() {
  BothLocked l;
  for (int i = 0; i < 2; ++i) {
    mem_[i] = ::memfd_create(i == 0 ? "held-stdout" : "held-stderr", MFD_CLOEXEC);
    // Duplicates are numbered from 3 up, so a saved descriptor cannot take the place of a standard
    // one that is closed.
    saved_[i] = ::fcntl(i + 1, F_DUPFD_CLOEXEC, 3);
    if (mem_[i] < 0 || saved_[i] < 0) {
      CloseAll(mem_);
      CloseAll(saved_);
      return;
    }
  }
  if (::dup2(mem_[0], 1) < 0) {
    CloseAll(mem_);
    CloseAll(saved_);
    return;
  }
  if (::dup2(mem_[1], 2) < 0) {
    ::dup2(saved_[0], 1);
    CloseAll(mem_);
    CloseAll(saved_);
    return;
  }
  ok_ = true;
}

Hold::~Hold() { Release(false); }

void Hold::Release(bool keep) {
  if (!ok_) return;
  // Cleared first, so that the destructor does nothing after an explicit Release.
  ok_ = false;
  BothLocked l;
  for (int i = 0; i < 2; ++i) {
    ::dup2(saved_[i], i + 1);
    if (keep) CopyOut(mem_[i], i + 1);
  }
  CloseAll(mem_);
  CloseAll(saved_);
}

}  // namespace lib::heldoutput
