/*
 * Keeps one shared closed-channel error, built on the first call.
 */
#include "lib/sync/channel.h"

namespace lib::sync {

const lib::Error& ErrClosed() {
  static const lib::Error e = lib::errors::New("send on closed channel");
  return e;
}

}  // namespace lib::sync
