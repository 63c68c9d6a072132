/*
 * Reports the first number in a policy that makes no sense, as an error, or nullptr when there is
 * none. The policy check walks the ranges in order and hands each to the range check, which reads
 * just the fields tied to that type. Neither changes its input, so negative counts, which repair
 * leaves as they are, surface here.
 */
#include "libquarn/retentioncheck.h"

namespace libquarn {

namespace {

lib::Error Negative(const char* range, const char* what, int64_t v) {
  return lib::errors::Errorf("the range \"%s\" has a negative number of %s (%d)", range, what, v);
}

}  // namespace

lib::Error CheckRetentionRange(const RetentionRange& r) {
  switch (r.Type) {
    case RetentionRangeMostRecentJobs:
      if (r.Jobs < 0) return Negative("the most recent jobs", "jobs", r.Jobs);
      return nullptr;
    case RetentionRangeJobsSince:
      if (r.Months < 0) return Negative("jobs since a time", "months", r.Months);
      if (r.Weeks < 0) return Negative("jobs since a time", "weeks", r.Weeks);
      if (r.Days < 0) return Negative("jobs since a time", "days", r.Days);
      return nullptr;
    case RetentionRangeFirstJobForEachLastDays:
      if (r.Days < 0) return Negative("the first job of each day", "days", r.Days);
      return nullptr;
    case RetentionRangeFirstJobForLastMonths:
      if (r.Months < 0) return Negative("the first job of each month", "months", r.Months);
      // Days count from 1, so an unset MonthOffset of 0 is refused, while the weekday below
      // accepts 0 as Sunday.
      if (r.MonthOffset < 1 || r.MonthOffset > 31)
        return lib::errors::Errorf(
            "the range \"the first job of each month\" is taken on day %d of the month, which is not 1 to 31",
            r.MonthOffset);
      return nullptr;
    case RetentionRangeFirstJobForLastWeeks:
      if (r.Weeks < 0) return Negative("the first job of each week", "weeks", r.Weeks);
      if (r.WeekOffset < 0 || r.WeekOffset > 6)
        return lib::errors::Errorf(
            "the range \"the first job of each week\" is taken on weekday %d, which is not 0 (Sunday) to 6 "
            "(Saturday)",
            r.WeekOffset);
      return nullptr;
    // 901 and 904 land here with the unknown types, which pass because repair drops them.
    default:
      return nullptr;
  }
}

lib::Error CheckRetentionPolicy(const RetentionPolicy& p) {
  // Ranges under another mode go unchecked, since repair discards them.
  if (p.Mode != RetentionModeKeepOnlyRanges || !p.Ranges) return nullptr;
  for (const RetentionRange& r : *p.Ranges)
    if (lib::Error e = CheckRetentionRange(r)) return e;
  return nullptr;
}

}  // namespace libquarn
