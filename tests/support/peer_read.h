// Whether the peer of a local stream socket has read everything written to it: the
// bytes still queued toward it, as the kernel counts them. A test that must send in
// two parts waits on this between them instead of sleeping.
#pragma once

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include "tests/support/eventually.h"

namespace tests::support {

// Waits until nothing written on fd is left for its peer to read; false after the
// limit, or when the count cannot be had.
inline bool WaitPeerRead(int fd, std::chrono::milliseconds limit = kWaitLimit) {
  return Eventually(
      [fd] {
        int queued = 0;
        return ::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued == 0;
      },
      limit);
}

}  // namespace tests::support
