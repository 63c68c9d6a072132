// What is known about the contents of a Storage Vault: its measured size, which
// Protected Items use its stored data, and its last successful deep verification.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json/record.h"

namespace libquarn {

struct SizeMeasurement {
  int64_t Size = 0;
  int64_t MeasureStarted = 0;    // Unix seconds
  int64_t MeasureCompleted = 0;  // Unix seconds

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = SizeMeasurement;
    return Members(Member("Size", &T::Size), Member("MeasureStarted", &T::MeasureStarted),
                   Member("MeasureCompleted", &T::MeasureCompleted));
  }
  bool operator==(const SizeMeasurement&) const = default;
};

// The stored data whose users are exactly UsedBy ("CURRENT/<item ID>" for the newest
// snapshot of an item, "HISTORIC/<item ID>" for its older ones, in ascending byte
// order; a single empty text for data that no snapshot uses).
struct ContentMeasurementComponent {
  int64_t Bytes = 0;
  std::optional<std::vector<std::string>> UsedBy;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ContentMeasurementComponent;
    return Members(Member("Bytes", &T::Bytes), Member("UsedBy", &T::UsedBy));
  }
  bool operator==(const ContentMeasurementComponent&) const = default;
};

struct ContentMeasurement {
  int64_t MeasureStarted = 0;
  int64_t MeasureCompleted = 0;
  std::optional<std::vector<ContentMeasurementComponent>> Components;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ContentMeasurement;
    return Members(Member("MeasureStarted", &T::MeasureStarted), Member("MeasureCompleted", &T::MeasureCompleted),
                   Member("Components", &T::Components));
  }
  bool operator==(const ContentMeasurement&) const = default;
};

struct DestinationStatistics {
  SizeMeasurement ClientProvidedSize;
  ContentMeasurement ClientProvidedContent;
  std::string LastSuccessfulDeepVerify_GUID;  // empty: none recorded
  int64_t LastSuccessfulDeepVerify_StartTime = 0;
  int64_t LastSuccessfulDeepVerify_EndTime = 0;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DestinationStatistics;
    return Members(Member("ClientProvidedSize", &T::ClientProvidedSize),
                   Member("ClientProvidedContent", &T::ClientProvidedContent),
                   Member("LastSuccessfulDeepVerify_GUID", &T::LastSuccessfulDeepVerify_GUID, kOmitEmpty),
                   Member("LastSuccessfulDeepVerify_StartTime", &T::LastSuccessfulDeepVerify_StartTime, kOmitEmpty),
                   Member("LastSuccessfulDeepVerify_EndTime", &T::LastSuccessfulDeepVerify_EndTime, kOmitEmpty));
  }
  bool operator==(const DestinationStatistics&) const = default;
};

}  // namespace libquarn
