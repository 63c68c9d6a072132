// This device's ID: 40 lower-case hex characters, the SHA-1 of the installation's
// machine GUID and the hardware UUID (with optional extra entropy from the registry).
// It stays the same across runs, users and program versions, and depends on nothing
// the user can easily change.
#pragma once

#include <string>
#include <string_view>

#include "lib/errors/errors.h"

namespace machineid {

inline constexpr const char* kNoSources = "No UUID sources could be accessed.";

// Fails only with kNoSources, when neither identifier can be read.
lib::Result<std::string> GetMachineID();

// The parts of the ID, exposed for the tests and the diagnostics.
lib::Result<std::string> getCryptoUUID();
lib::Result<std::string> getSMBiosUUID();
lib::Result<std::string> getSMBiosUUID_Overridden();
lib::Result<std::string> getSMBiosUUID_Wmic();
lib::Result<std::string> getSMBiosUUID_Registry();
lib::Result<std::string> getExtraMixData();
lib::Result<std::string> getExtraMixDataFrom(std::string_view keyPath);
// Reads a string value only when a value of exactly that name (letter case included)
// is listed under the HKEY_LOCAL_MACHINE key; the registry itself matches names
// without regard to case.
lib::Result<std::string> registryReadSubtle(std::string_view keyPath, std::string_view valueName);
// The identity text that is hashed, for the given parts (empty texts for missing ones).
std::string IdentityText(std::string_view guid, std::string_view uuid, const std::string* entropy);

}  // namespace machineid
