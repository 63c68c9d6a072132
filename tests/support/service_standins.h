// Stand-ins for the service programs of the other platform, over one JSON fixture of
// the computer's services (QUARN_SERVICES_FILE, read by lib/services too):
//   corvane.exe get NAME AppParameters   prints the service's parameters (exit 1 when
//                                        there is no such service)
//   net.exe stop NAME                    marks it stopped
//   sc.exe delete NAME                   removes it; with the file "<fixture>.scfail"
//                                        it prints an access error and exits with 5
// Each run appends its arguments, one line, to "<name>.runs" in the stand-ins' folder.
// They need jq (scripts/packages.txt).
#pragma once

#include <string>
#include <vector>

namespace tests::support {

struct ServiceStandIns {
  // Writes the three scripts into dir and the fixture file with services.
  ServiceStandIns(const std::string& dir, const std::string& fixture, const std::string& servicesJson);
  // The service names the fixture now lists.
  std::vector<std::string> Names() const;
  void FailDelete(bool fail) const;
  std::vector<std::string> Runs(const std::string& program) const;
  std::string dir, fixture;
};

}  // namespace tests::support
