// Queries of the system's management instrumentation. Linux has none: the default
// client answers every query with "not available on this platform", except those of
// Win32_DiskDrive, which it answers from the disk view of lib/ntapi (model, serial and
// size from /sys/block; the whole size, not one rounded to the geometry). When
// QUARN_WMI_FILE names a JSON file, queries are answered from it instead:
//
//   {"root\\cimv2": {"SELECT UUID FROM Win32_ComputerSystemProduct": [{"UUID": "..."}],
//                    "SELECT * FROM Win32_DiskDrive": {"error": "Access denied"}}}
//
// namespace, then the query text exactly, then either the rows (objects whose values
// are texts, numbers or booleans, all given as text) or an error. A namespace or
// query the file does not hold fails with "Invalid namespace" or "Invalid query".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"

namespace machineid {

inline constexpr const char* kDefaultNamespace = "root\\cimv2";
inline constexpr const char* kWmiFileEnv = "QUARN_WMI_FILE";

// One returned object: property name to its value as text.
using WmiRow = std::map<std::string, std::string>;

class WmiClient {
 public:
  virtual ~WmiClient() = default;
  virtual lib::Result<std::vector<WmiRow>> Query(std::string_view ns, std::string_view query) = 0;
};

// The fixture client over the file at path (read at each query).
std::unique_ptr<WmiClient> NewFileWmiClient(std::string path);
// The process's client: the fixture of QUARN_WMI_FILE when set, else the client that
// has no instrumentation to ask.
WmiClient& DefaultWmiClient();
// Replaces the process's client (tests); null returns to the default.
void SetWmiClientForTest(WmiClient* c);

}  // namespace machineid
