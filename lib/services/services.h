// The computer's services as the service control manager lists them. This platform has
// no such manager: the list comes from a JSON file named by QUARN_SERVICES_FILE (the
// same file that the stand-ins of "sc", "net" and "corvane" read and change), and
// without that file it is "not available on this platform".
//
// The file: {"Services": [{"Name": "...", "State": "running" | "stopped",
//                          "AppParameters": "..."}, ...]}
#pragma once

#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/record.h"

namespace lib::services {

inline constexpr const char* kServicesFileEnv = "QUARN_SERVICES_FILE";

struct Service {
  std::string Name;
  std::string State;
  std::string AppParameters;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Name", &Service::Name), Member("State", &Service::State),
                   Member("AppParameters", &Service::AppParameters));
  }
};

struct ServiceList {
  std::vector<Service> Services;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Services", &ServiceList::Services));
  }
};

// "The service list is not available on this platform": there is no service manager,
// so no service can be installed either.
const lib::Error& ErrNotAvailable();

// Every service of the computer, in the manager's order; ErrNotAvailable without the
// file.
lib::Result<std::vector<Service>> ListServices();

}  // namespace lib::services
