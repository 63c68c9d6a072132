// The time-zone check of every torvik process: the zone database is the zip file named
// by ZONEINFO (by default the copy in the installation folder, which is the working
// directory), and the process refuses to run without it.
#pragma once

#include <memory>
#include <string>

#include "lib/errors/errors.h"

namespace cctz {
class ZoneInfoSource;
}

namespace quarnc::checktimezone {

inline constexpr const char* kDefaultZoneinfo = "vendor/tzdata/zoneinfo.zip";
// A named zone that only the full database provides.
inline constexpr const char* kProbeZone = "America/New_York";

inline constexpr const char* kMissingMessage =
    "The environment variable ZONEINFO was set to a non-existent path. Please set ZONEINFO to "
    "vendor/tzdata/zoneinfo.zip and retry.";
// Without ZONEINFO the default is relative to the working folder: a torvik started
// elsewhere is told where it must run. %s is the working folder.
inline constexpr const char* kNotInInstallationFolderMessage =
    "torvik runs in its installation folder, and its time-zone data was not found there: "
    "vendor/tzdata/zoneinfo.zip is missing in the working folder %s.";
inline constexpr const char* kUnloadableMessage = "Unable to load the timezone database.";

// From now on the zone library reads named zones from the zip at path (the local zone
// still comes from the system). Call before any zone is loaded: loaded zones are kept.
void UseZoneinfoZip(const std::string& path);

// One zone file read out of the zip; null when the zip or the entry cannot be read.
std::unique_ptr<cctz::ZoneInfoSource> OpenZoneFromZip(const std::string& zip_path, const std::string& name);

// The check without its ending: sets ZONEINFO to the default when it is empty, then
// fails with kMissingMessage (kNotInInstallationFolderMessage when ZONEINFO was not
// set) when the file cannot be examined, or with
// kUnloadableMessage when the probe zone does not load from it.
lib::Error Check();

// The check: returns only when it passes; otherwise writes the message through the
// diagnostic log and ends the process with exit code 1, running no clean-up.
void Assert();

}  // namespace quarnc::checktimezone
