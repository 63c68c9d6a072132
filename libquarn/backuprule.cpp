/*
 * Brings stored backup rules into a form that later code can rely on: lists present, schedules
 * valid and bounded, times in seconds.
 */
#include "libquarn/backuprule.h"

namespace libquarn {

// For example, 1700000000000 becomes 1700000000 after one division, while 9999999999 stays as it
// is.
int64_t repairMsTimestamp(int64_t t) {
  while (t > 9999999999) t /= 1000;
  return t;
}

void ScheduleConfig::repair() {
  constexpr uint64_t bound = uint64_t{1} << 50;
  if (SecondsPast > bound) SecondsPast = bound;
  if (FrequencyType == FrequencyTypePeriodic) {
    if (Offset < 0) Offset = 0;
    // SecondsPast is at most 2^50 here, so it fits the signed remainder.
    if (SecondsPast != 0) Offset %= static_cast<int64_t>(SecondsPast);
  } else {
    Offset = 0;
  }
}

void BackupRuleConfig::Repair() {
  if (!PreExec) PreExec.emplace();
  if (!PostExec) PostExec.emplace();
  if (!Schedules) Schedules.emplace();
  std::vector<ScheduleConfig> kept;
  kept.reserve(Schedules->size());
  for (auto& s : *Schedules) {
    if (!s.isValid()) continue;
    s.repair();
    kept.push_back(s);
  }
  *Schedules = std::move(kept);
  CreateTime = repairMsTimestamp(CreateTime);
  ModifyTime = repairMsTimestamp(ModifyTime);
}

}  // namespace libquarn
