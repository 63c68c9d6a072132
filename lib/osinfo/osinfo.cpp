/*
 * Reads three string values of one registry key into an OSInfo and renders it as one line of text
 * or as JSON. GetJSON chains Get and ToJSON and passes on Get's error.
 */
#include "lib/osinfo/osinfo.h"

#include "lib/json/json.h"
#include "lib/registry/registry.h"

namespace lib::osinfo {

std::string OSInfo::String() const {
  if (!Distribution.empty()) {
    if (!Version.empty()) return lib::fmt::Sprintf("%s version %s", Distribution, Version);
    return Distribution;
  }
  // Without a distribution the build wins over the version, so version "12" with build "6.1" gives
  // "6.1".
  if (!Build.empty()) return Build;
  if (!Version.empty()) return Version;
  return "unknown operating system";
}

lib::Result<std::string> registryGetOSVersionValue(const std::string& name) {
  auto k = lib::registry::Key::Open(lib::registry::Root::kLocalMachine,
                                    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", lib::registry::kQueryValue);
  if (!k) return lib::Fail(k.error());
  return k->GetStringValue(name);
}

lib::Result<OSInfo> Get() {
  OSInfo info;
  info.Version = registryGetOSVersionValue("ReleaseId").value_or("");
  info.Distribution = registryGetOSVersionValue("ProductName").value_or("");
  auto build = registryGetOSVersionValue("CurrentBuild");
  info.Build = build.value_or("");
  // build is tested as well, since a value that was read, though empty, holds no error to return.
  if (info.Version.empty() && info.Distribution.empty() && info.Build.empty() && !build) return lib::Fail(build.error());
  return info;
}

std::string ToJSON(const OSInfo& info) {
  lib::json::Writer w;
  lib::json::Write(w, info);
  return w.Take();
}

lib::Result<std::string> GetJSON() {
  auto info = Get();
  if (!info) return lib::Fail(info.error());
  return ToJSON(*info);
}

}  // namespace lib::osinfo
