// How the stored data of a Storage Vault is shared between the Protected Items whose
// snapshots it holds: the engine measures it, the job process and the server keep it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json/record.h"

namespace libquarn {

// The data used by one set of users.
struct ContentMeasurementComponent {
  int64_t Bytes = 0;
  // Usage labels ("CURRENT/item", "HISTORIC/item"); null when absent.
  std::optional<std::vector<std::string>> UsedBy;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Bytes", &ContentMeasurementComponent::Bytes),
                   Member("UsedBy", &ContentMeasurementComponent::UsedBy));
  }
  bool operator==(const ContentMeasurementComponent&) const = default;
};

struct ContentMeasurement {
  int64_t MeasureStarted = 0;    // Unix seconds
  int64_t MeasureCompleted = 0;  // Unix seconds
  // One per distinct set of users; null when absent.
  std::optional<std::vector<ContentMeasurementComponent>> Components;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("MeasureStarted", &ContentMeasurement::MeasureStarted),
                   Member("MeasureCompleted", &ContentMeasurement::MeasureCompleted),
                   Member("Components", &ContentMeasurement::Components));
  }
  bool operator==(const ContentMeasurement&) const = default;
};

}  // namespace libquarn
