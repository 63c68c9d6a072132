/*
 * Defines the JSON reading and writing functions for the profile records in one place, each
 * forwarding to the shared json templates, and adds a bounds-checked helper for weekday masks.
 */
#include "pellory/core/profilerecords.h"

namespace pellory {

// Defines the fromJson member that R must already declare, plus its free toJson. Uses take no
// semicolon, because the expansion ends in a closing brace.
#define PELLORY_JSON_CODEC(R)                                                \
  void R::fromJson(const QJsonObject& o) { json::readRecord(*this, o); } \
  QJsonObject toJson(const R& r) { return json::writeRecord(r); }

PELLORY_JSON_CODEC(ScheduleConfig)
PELLORY_JSON_CODEC(RetentionRange)
PELLORY_JSON_CODEC(RetentionPolicy)
PELLORY_JSON_CODEC(BackupRuleEventTriggers)
PELLORY_JSON_CODEC(BackupRuleConfig)
PELLORY_JSON_CODEC(SearchClause)
PELLORY_JSON_CODEC(EmailReportConfig)
PELLORY_JSON_CODEC(UserCustomEmailSettings)
PELLORY_JSON_CODEC(BackupJobProgress)
PELLORY_JSON_CODEC(BackupJobDetail)
PELLORY_JSON_CODEC(SourceStatistics)
PELLORY_JSON_CODEC(SourceConfig)
PELLORY_JSON_CODEC(WinSMBAuth)
PELLORY_JSON_CODEC(SwiftDestinationLocation)
PELLORY_JSON_CODEC(B2DestinationLocation)
PELLORY_JSON_CODEC(DestinationLocation)
PELLORY_JSON_CODEC(SizeMeasurement)
PELLORY_JSON_CODEC(ContentMeasurementComponent)
PELLORY_JSON_CODEC(ContentMeasurement)
PELLORY_JSON_CODEC(DestinationStatistics)
PELLORY_JSON_CODEC(DestinationConfig)
PELLORY_JSON_CODEC(OSInfo)
PELLORY_JSON_CODEC(SourceBasicInfo)
PELLORY_JSON_CODEC(DeviceConfig)
PELLORY_JSON_CODEC(StorageVaultProviderPolicy)
PELLORY_JSON_CODEC(ProtectedItemEngineTypePolicy)
PELLORY_JSON_CODEC(ExtraFileExclusion)
PELLORY_JSON_CODEC(DefaultEmailReportPolicy)
PELLORY_JSON_CODEC(UserPolicy)
PELLORY_JSON_CODEC(UserProfileConfig)

void setWeekdayBit(quint8& mask, int day) {
  // The bound also keeps the shift count valid. Day 3 gives 1u << 3 = 8, so mask 2 becomes 10;
  // bits already set stay set.
  if (day >= 0 && day <= 6) mask |= static_cast<quint8>(1u << day);
}

}  // namespace pellory
