// The operating-system description that a device reports, from the registry's
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion" values (on Linux the registry
// stand-in answers them from /etc/os-release and the kernel release).
#pragma once

#include <string>

#include "lib/errors/errors.h"
#include "lib/json/record.h"

namespace lib::osinfo {

struct OSInfo {
  std::string Version;       // "version", from "ReleaseId"
  std::string Distribution;  // "distribution", from "ProductName"
  std::string Build;         // "build", from "CurrentBuild"

  std::string String() const;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("version", &OSInfo::Version, kOmitEmpty),
                   Member("distribution", &OSInfo::Distribution, kOmitEmpty),
                   Member("build", &OSInfo::Build, kOmitEmpty));
  }
  bool operator==(const OSInfo&) const = default;
};

// Reads one string value of the CurrentVersion key.
lib::Result<std::string> registryGetOSVersionValue(const std::string& name);

// An error only when all three texts are empty and reading "CurrentBuild" failed.
lib::Result<OSInfo> Get();
// {"version","distribution","build"} in that order, each left out when empty.
std::string ToJSON(const OSInfo& info);
lib::Result<std::string> GetJSON();

}  // namespace lib::osinfo
