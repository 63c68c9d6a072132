/*
 * Looks each folder up with getenv at every call, mapping its null to an empty string.
 */
#include "lib/configdir/configdir.h"

#include <cstdlib>

namespace lib::configdir {
namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

std::string SystemConfigDir() { return Env("PROGRAMDATA"); }
std::string UserConfigDir() { return Env("APPDATA"); }

}  // namespace lib::configdir
