/*
 * Loads the service list from a JSON file whose path comes from an environment variable.
 */
#include "lib/services/services.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lib::services {

const lib::Error& ErrNotAvailable() {
  // One shared object, so each call returns a reference to the same error.
  static const lib::Error e = lib::errors::New("The service list is not available on this platform");
  return e;
}

lib::Result<std::vector<Service>> ListServices() {
  const char* file = std::getenv(kServicesFileEnv);
  // An empty path counts as unset; a path that cannot be opened gives a different error, which
  // names the file.
  if (!file || !*file) return lib::Fail(ErrNotAvailable());
  std::ifstream in(file, std::ios::binary);
  if (!in) return lib::Fail(lib::errors::New(std::string("open ") + file + ": cannot be read"));
  std::ostringstream s;
  s << in.rdbuf();
  ServiceList l;
  if (Error e = lib::json::Unmarshal(s.str(), l)) return lib::Fail(e);
  return l.Services;
}

}  // namespace lib::services
