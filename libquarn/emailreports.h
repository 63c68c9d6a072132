// The settings of the e-mail reports about an account's jobs: stored, compared,
// repaired and passed on; this system sends no e-mail itself.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lib/json/record.h"
#include "libquarn/backuprule.h"
#include "quarnd/search/search.h"

namespace libquarn {

using EmailReportType = int64_t;

struct EmailReportConfig {
  EmailReportType ReportType = 0;
  // Not repaired or validated.
  std::optional<std::vector<ScheduleConfig>> SummaryFrequency;
  quarnd::search::SearchClause Filter;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = EmailReportConfig;
    return Members(Member("ReportType", &T::ReportType), Member("SummaryFrequency", &T::SummaryFrequency),
                   Member("Filter", &T::Filter));
  }
  bool Equals(const EmailReportConfig& other) const;
};

struct UserCustomEmailSettings {
  std::optional<std::vector<EmailReportConfig>> Reports;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Reports", &UserCustomEmailSettings::Reports));
  }
  // An absent report list becomes empty.
  void Repair();
  // The same reports in the same order (absent and empty lists are equal).
  bool Equals(const UserCustomEmailSettings& other) const;
};

struct DefaultEmailReportPolicy : UserCustomEmailSettings {
  bool ShouldOverrideDefaultReports = false;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("ShouldOverrideDefaultReports", &DefaultEmailReportPolicy::ShouldOverrideDefaultReports),
                   EmbedBase<UserCustomEmailSettings>());
  }
  bool Equals(const DefaultEmailReportPolicy& other) const;
};

}  // namespace libquarn
