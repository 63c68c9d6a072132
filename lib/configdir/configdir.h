// The machine-wide and per-user configuration folders: the values of PROGRAMDATA and
// APPDATA, empty when unset; nothing is checked or created.
#pragma once

#include <string>

namespace lib::configdir {

std::string SystemConfigDir();
std::string UserConfigDir();

}  // namespace lib::configdir
