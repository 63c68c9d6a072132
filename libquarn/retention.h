// Which backups of a Storage Vault survive when retention is applied.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lib/json/record.h"

namespace libquarn {

using RetentionMode = int64_t;
inline constexpr RetentionMode RetentionModeKeepEverything = 801;
inline constexpr RetentionMode RetentionModeKeepOnlyRanges = 802;

using RetentionRangeType = int64_t;
inline constexpr RetentionRangeType RetentionRangeMostRecentJobs = 900;
inline constexpr RetentionRangeType RetentionRangeNewerThan = 901;
inline constexpr RetentionRangeType RetentionRangeJobsSince = 902;
inline constexpr RetentionRangeType RetentionRangeFirstJobForEachLastDays = 903;
inline constexpr RetentionRangeType RetentionRangeUndefined904 = 904;
inline constexpr RetentionRangeType RetentionRangeFirstJobForLastMonths = 905;
inline constexpr RetentionRangeType RetentionRangeFirstJobForLastWeeks = 906;

// The bound that repair puts on counts and times of schedules and ranges (2^50).
inline constexpr int64_t kRepairBound = int64_t{1} << 50;

struct RetentionRange {
  RetentionRangeType Type = 0;
  int64_t Timestamp = 0;  // Unix seconds (901)
  int64_t Jobs = 0;       // 900
  int64_t Days = 0;       // 902, 903
  int64_t Weeks = 0;      // 902, 906
  int64_t Months = 0;     // 902, 905
  int64_t WeekOffset = 0;   // Sunday 0 .. Saturday 6 (906)
  int64_t MonthOffset = 0;  // day of the month (905), at most 30 after repair

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = RetentionRange;
    return Members(Member("Type", &T::Type), Member("Timestamp", &T::Timestamp), Member("Jobs", &T::Jobs),
                   Member("Days", &T::Days), Member("Weeks", &T::Weeks), Member("Months", &T::Months),
                   Member("WeekOffset", &T::WeekOffset), Member("MonthOffset", &T::MonthOffset));
  }

  // Type is 900 to 906.
  bool IsValid() const { return Type >= 900 && Type <= 906; }
  // Bounds the numbers (values below the bounds, negative ones included, stay).
  void repair();
  bool operator==(const RetentionRange&) const = default;
};

struct RetentionPolicy {
  RetentionMode Mode = 0;
  std::optional<std::vector<RetentionRange>> Ranges;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Mode", &RetentionPolicy::Mode), Member("Ranges", &RetentionPolicy::Ranges));
  }

  // Any mode but 802 becomes 801 without ranges; in 802 the ranges of an unknown type
  // are dropped and the others bounded. Never fails; a second repair changes nothing.
  void Repair();
  // Whether applying the policy deletes nothing: mode 801 (or a mode that repair makes
  // 801), or mode 802 without a range of a known type
  // (which read literally would delete every backup, so the retention runner keeps
  // everything and warns instead).
  bool KeepsEverything() const;
  bool operator==(const RetentionPolicy&) const = default;
};

}  // namespace libquarn
