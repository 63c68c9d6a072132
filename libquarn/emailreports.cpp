/*
 * Compares e-mail report settings by value and fills in an absent report list. Each comparison of
 * lists goes through SameList, which takes the element test as an argument.
 */
#include "libquarn/emailreports.h"

namespace libquarn {

namespace {

template <typename T, typename Eq>
bool SameList(const std::optional<std::vector<T>>& a, const std::optional<std::vector<T>>& b, Eq eq) {
  // An absent list has length 0, so with equal sizes the loop dereferences only lists that are
  // present.
  size_t n = a ? a->size() : 0, m = b ? b->size() : 0;
  if (n != m) return false;
  for (size_t i = 0; i < n; ++i)
    if (!eq((*a)[i], (*b)[i])) return false;
  return true;
}

}  // namespace

bool EmailReportConfig::Equals(const EmailReportConfig& o) const {
  return ReportType == o.ReportType &&
         SameList(SummaryFrequency, o.SummaryFrequency,
                  [](const ScheduleConfig& x, const ScheduleConfig& y) {
                    // These three fields alone decide whether two schedules are equal.
                    return x.FrequencyType == y.FrequencyType && x.SecondsPast == y.SecondsPast && x.Offset == y.Offset;
                  }) &&
         Filter.Equals(o.Filter);
}

void UserCustomEmailSettings::Repair() {
  if (!Reports) Reports.emplace();
}

bool UserCustomEmailSettings::Equals(const UserCustomEmailSettings& o) const {
  return SameList(Reports, o.Reports, [](const EmailReportConfig& x, const EmailReportConfig& y) { return x.Equals(y); });
}

bool DefaultEmailReportPolicy::Equals(const DefaultEmailReportPolicy& o) const {
  // The base class must be named: a plain Equals(o) would call this method again without end.
  return ShouldOverrideDefaultReports == o.ShouldOverrideDefaultReports && UserCustomEmailSettings::Equals(o);
}

}  // namespace libquarn
