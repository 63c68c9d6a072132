// Which snapshots of one Storage Vault retention may remove. Each Protected Item is
// judged under its own override for the vault, else the vault's default policy. Pure
// code: the caller gives "now" and the local zone, so the same inputs always give the
// same answer. Error texts are not translated.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <cctz/time_zone.h>

#include "lib/errors/errors.h"
#include "lib/json/time.h"
#include "libquarn/engine1records.h"
#include "libquarn/retention.h"
#include "libquarn/userprofile.h"

namespace quarnc::tasks::retention::ranges {

using lib::Error;
using lib::Result;

// The moment retention is judged at, and the zone whose calendar "now" is read in
// (age ranges and the current month). Snapshots keep their own offsets.
struct Now {
  lib::json::Time Instant;
  cctz::time_zone Zone;

  static Now Local();
};

// One snapshot of one Protected Item; Time keeps the offset its text was written with.
struct Event {
  std::string ID;
  lib::json::Time Time;
};
using Events = std::vector<Event>;

struct RemovableSnapshots {
  std::set<std::string> IDs;
  // One line per item whose policy could not be applied as written and so kept
  // everything; the caller logs them.
  std::vector<std::string> Warnings;
};

// The removable snapshots of every item in the vault. Fails with "Invalid Storage Vault
// selected." for a vault the profile lacks, or with "Protected Item <ID>: ..." for an
// item whose policy is malformed. A snapshot whose time does not read, or lies ahead of
// now (see DatedAhead), is kept with a warning and judged as if it were not there.
Result<RemovableSnapshots> FindRemovableSnapshots(const libquarn::UserProfileConfig& profile,
                                                  const std::string& vault_id,
                                                  const libquarn::Engine1SnapshotList& snapshots, const Now& now);
Result<RemovableSnapshots> FindRemovableSnapshots(const libquarn::UserProfileConfig& profile,
                                                  const std::string& vault_id,
                                                  const libquarn::Engine1SnapshotList& snapshots);

// The removable snapshots of one item, newest first; sorts events newest first. The
// newest snapshot is never removable, and a keep-only-ranges policy without ranges
// removes nothing (see KeepsEverything of the policy).
Result<std::vector<std::string>> GetRemovable(Events& events, const libquarn::RetentionPolicy& policy,
                                              const Now& now);

// A strictly later time first; events with equal times end in any order.
void NewestFirst(Events& events);

// The snapshots that ranges 903, 906 and 905 keep, over events sorted newest first; in no
// order. Each bucket keeps its oldest event.
std::vector<std::string> findSnapshotsMeetingFirstJobForEachLastXDays(const Now& now, int64_t days,
                                                                      const Events& events);
std::vector<std::string> findSnapshotsMeetingFirstJobForEachLastXWeeks(const Now& now, int64_t weeks,
                                                                       int64_t weekday, const Events& events);
std::vector<std::string> findSnapshotsMeetingFirstJobForEachLastXMonths(const Now& now, int64_t months,
                                                                        int64_t day_of_month, const Events& events);

}  // namespace quarnc::tasks::retention::ranges
