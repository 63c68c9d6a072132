// A device registered to the account: its name, operating system and a summary of its
// Protected Items. Carried unchanged; no repair touches it.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "lib/json/record.h"
#include "lib/osinfo/osinfo.h"
#include "libquarn/sourceconfig.h"

namespace libquarn {

struct DeviceConfig {
  std::string FriendlyName;
  std::optional<lib::osinfo::OSInfo> PlatformVersion;
  std::optional<std::map<std::string, SourceBasicInfo>> Sources;  // by Protected Item ID

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DeviceConfig;
    return Members(Member("FriendlyName", &T::FriendlyName), Member("PlatformVersion", &T::PlatformVersion, kOmitEmpty),
                   Member("Sources", &T::Sources, kOmitEmpty));
  }
  bool operator==(const DeviceConfig&) const = default;
};

}  // namespace libquarn
