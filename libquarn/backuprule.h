// A backup rule: one Protected Item into one Storage Vault, with its job options,
// commands, schedules and start-up triggers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json/record.h"
#include "libquarn/commandoptions.h"

namespace libquarn {

// The repair of a stored Unix time that may have been written in milliseconds or a
// finer unit: divided by 1000 while above 9999999999.
int64_t repairMsTimestamp(int64_t t);

using ScheduleFrequencyType = uint64_t;
inline constexpr ScheduleFrequencyType FrequencyTypeOnce = 8010;
inline constexpr ScheduleFrequencyType FrequencyTypeDaily = 8011;
inline constexpr ScheduleFrequencyType FrequencyTypeHourly = 8012;
inline constexpr ScheduleFrequencyType FrequencyTypeWeekly = 8013;
inline constexpr ScheduleFrequencyType FrequencyTypeMonthly = 8014;
inline constexpr ScheduleFrequencyType FrequencyTypePeriodic = 8015;

// One schedule entry. SecondsPast: once only, the Unix time of the run; daily, weekly
// and monthly, local seconds after 00:00 of the day, the Sunday or the 1st; hourly,
// seconds after each whole UTC hour; periodic, the period, with runs at Offset + k x
// SecondsPast.
struct ScheduleConfig {
  ScheduleFrequencyType FrequencyType = 0;
  uint64_t SecondsPast = 0;
  int64_t Offset = 0;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ScheduleConfig;
    return Members(Member("FrequencyType", &T::FrequencyType), Member("SecondsPast", &T::SecondsPast),
                   Member("Offset", &T::Offset, kOmitEmpty));
  }

  // FrequencyType is 8010 to 8015.
  bool isValid() const { return FrequencyType >= FrequencyTypeOnce && FrequencyType <= FrequencyTypePeriodic; }
  // Bounds SecondsPast at 2^50 and brings Offset into the period (0 for other kinds).
  void repair();
  bool operator==(const ScheduleConfig&) const = default;
};

struct BackupRuleEventTriggers {
  bool OnPCBoot = false;
  bool OnPCBootIfLastJobMissed = false;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = BackupRuleEventTriggers;
    return Members(Member("OnPCBoot", &T::OnPCBoot, kOmitEmpty),
                   Member("OnPCBootIfLastJobMissed", &T::OnPCBootIfLastJobMissed, kOmitEmpty));
  }
  bool operator==(const BackupRuleEventTriggers&) const = default;
};

// The options are embedded: their six members stand in the rule's own object, and
// FromFlagSet and ToFlags are theirs.
struct BackupRuleConfig : BackupJobAdvancedOptions {
  std::string Description;
  int64_t CreateTime = 0;  // Unix seconds
  int64_t ModifyTime = 0;
  std::optional<std::vector<std::string>> PreExec;
  std::optional<std::vector<std::string>> PostExec;
  std::string Source;       // Protected Item ID
  std::string Destination;  // Storage Vault ID
  std::optional<std::vector<ScheduleConfig>> Schedules;
  BackupRuleEventTriggers EventTriggers;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = BackupRuleConfig;
    return Members(Member("Description", &T::Description), Member("CreateTime", &T::CreateTime),
                   Member("ModifyTime", &T::ModifyTime), Member("PreExec", &T::PreExec),
                   Member("PostExec", &T::PostExec), Member("Source", &T::Source),
                   Member("Destination", &T::Destination), EmbedBase<BackupJobAdvancedOptions>(),
                   Member("Schedules", &T::Schedules), Member("EventTriggers", &T::EventTriggers));
  }

  BackupJobAdvancedOptions& Options() { return *this; }
  const BackupJobAdvancedOptions& Options() const { return *this; }

  // Present lists, only valid schedules (each repaired), times in seconds. Source and
  // Destination are not checked here.
  void Repair();
  bool operator==(const BackupRuleConfig&) const = default;
};

}  // namespace libquarn
