/*
 * Normalizes a retention policy in place and answers whether it would delete nothing, an answer
 * that is the same before and after repair.
 */
#include "libquarn/retention.h"

#include <algorithm>

namespace libquarn {

void RetentionRange::repair() {
  for (int64_t* v : {&Timestamp, &Jobs, &Days, &Weeks, &Months}) *v = std::min(*v, kRepairBound);
  WeekOffset = std::min<int64_t>(WeekOffset, 6);
  MonthOffset = std::min<int64_t>(MonthOffset, 30);
}

void RetentionPolicy::Repair() {
  if (Mode != RetentionModeKeepOnlyRanges) {
    Mode = RetentionModeKeepEverything;
    // Leaves an empty list rather than no list, so policies repaired to 801 compare equal whatever
    // ranges they had.
    Ranges.emplace();
    return;
  }
  std::vector<RetentionRange> kept;
  if (Ranges) {
    kept.reserve(Ranges->size());
    for (auto& r : *Ranges) {
      if (!r.IsValid()) continue;
      r.repair();
      kept.push_back(r);
    }
  }
  Ranges = std::move(kept);
}

bool RetentionPolicy::KeepsEverything() const {
  // Any other mode is repaired to 801; ranges of an unknown type are dropped by repair.
  if (Mode != RetentionModeKeepOnlyRanges) return true;
  // An empty list also gives true here, since none_of holds for no elements.
  return !Ranges || std::none_of(Ranges->begin(), Ranges->end(), [](const RetentionRange& r) { return r.IsValid(); });
}

}  // namespace libquarn
