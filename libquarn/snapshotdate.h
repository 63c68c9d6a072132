// When a snapshot's date is not to be believed.
#pragma once

#include <cstdint>

#include "lib/json/time.h"

namespace libquarn {

// How far a snapshot's date may lie past the reader's clock before it is taken as
// written under a clock that ran ahead, or by hand: such a snapshot is shown and kept,
// and may be restored and deleted by its ID, but is no item's newest, no parent, and
// never the reason another snapshot goes.
inline constexpr int64_t kSnapshotDateSkewSeconds = 3600;
inline bool DatedAhead(const lib::json::Time& t, int64_t nowUnix) {
  return static_cast<__int128>(t.Unix()) > static_cast<__int128>(nowUnix) + kSnapshotDateSkewSeconds;
}

}  // namespace libquarn
