// When a schedule entry next fires, and which backup rules of a device are due next.
// Both are pure computations over the profile; the dispatcher arms its timer for the
// answer. Daily, weekly and monthly schedules count local clock time in a zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cctz/time_zone.h>

#include "lib/json/record.h"
#include "libquarn/backuprule.h"

namespace libquarn {

struct UserProfileConfig;

// The local calendar fields of an instant. Weekday: Sunday 0 ... Saturday 6.
struct LocalTime {
  int64_t Year = 0;
  int Month = 0;
  int Day = 0;
  int Weekday = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// A time zone of the database, with exactly the calendar operations the scheduler
// needs. Instants are Unix seconds; years are 64-bit, so schedules millions of years
// ahead stay exact (under the zone's rule for the far future). Construction and
// addition give nothing when the instant does not fit in 64 bits.
class ScheduleZone {
 public:
  // UTC.
  ScheduleZone();
  explicit ScheduleZone(cctz::time_zone tz);

  // A named zone of the database (read from the product's zone zip once
  // quarnc/checktimezone has been set up); nothing when the name does not load.
  static std::optional<ScheduleZone> Load(const std::string& name);
  // The profile's zone, else the computer's own.
  static ScheduleZone LoadOrLocal(const std::string& name);

  // The local view of an instant.
  LocalTime View(int64_t t) const;
  // The instant of a local clock time, the fields normalised first (day 0 of March is
  // the last of February, second 90000 is 01:00 of the next day). A clock time that
  // a change skips or repeats takes the offset of the period in which the time read
  // as UTC, less that period's offset, falls.
  std::optional<int64_t> Construct(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                                   int64_t second) const;
  // Adds calendar days and months to the instant's local date, keeping its local
  // clock time; a day that the month lacks carries into the next.
  std::optional<int64_t> AddDate(int64_t t, int64_t months, int64_t days) const;

  const cctz::time_zone& Zone() const { return tz_; }

 private:
  int64_t offsetForLocal(int64_t local) const;
  int64_t transitionInstant(const cctz::time_zone::civil_transition& tr) const;

  cctz::time_zone tz_;
  // Far-future local times are folded back by whole 400-year cycles into
  // [foldStart_, foldEnd_), where the database still lists the transitions of the
  // zone's rule; the calendar and the rule repeat every 400 years.
  bool fold_ = false;
  int64_t foldStart_ = 0;
  int64_t foldEnd_ = 0;
};

// The first run of a schedule strictly after now; 0 when it never runs again, when
// the kind is unknown, or when the answer would not fit in 64 bits.
int64_t GetNextScheduleRuntime(ScheduleFrequencyType frequencyType, uint64_t secondsPast, int64_t offset,
                               int64_t now, const ScheduleZone& zone);

// One due rule.
struct BackupJobRuntime {
  std::string BackupRule;  // rule ID
  int64_t Timestamp = 0;   // Unix seconds

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = BackupJobRuntime;
    return Members(Member("BackupRule", &T::BackupRule), Member("Timestamp", &T::Timestamp));
  }
  bool operator==(const BackupJobRuntime&) const = default;
};

// The rules of this device (through their Protected Item's OwnerDevice) that are due
// earliest after now, all with that one Timestamp; one entry per schedule that gives
// it, so a rule whose schedules coincide is listed more than once. Empty when nothing
// is scheduled.
std::vector<BackupJobRuntime> GetNextBackupJobRuntime(const UserProfileConfig& profile, std::string_view deviceID,
                                                      int64_t now, const ScheduleZone& zone);

}  // namespace libquarn
