/*
 * Derives the device ID by joining the machine GUID, the hardware UUID and optional registry
 * entropy into one text and hashing it. The hardware UUID comes from the first source that
 * answers: the override, the WMI query, then the registry's last hardware configuration. One
 * missing identifier is tolerated, two are not. A change to the source order, the letter case or
 * the separators changes the IDs of existing devices.
 */
#include "machineid/machineid.h"

#include <algorithm>

#include "lib/registry/registry.h"
#include "libquarn/crypto/primitives.h"
#include "machineid/wmi.h"

namespace machineid {
namespace {

using lib::registry::Key;
using lib::registry::Root;

// The 64-bit view matters to a 32-bit process, whose reads under SOFTWARE Windows would otherwise
// redirect to a separate set of keys.
constexpr uint32_t kAccess = lib::registry::kQueryValue | lib::registry::kWow64_64Key;

lib::Result<std::string> readDirect(std::string_view keyPath, std::string_view valueName) {
  auto k = Key::Open(Root::kLocalMachine, keyPath, kAccess);
  if (!k) return lib::Fail(k.error());
  return k->GetStringValue(valueName);
}

}  // namespace

lib::Result<std::string> registryReadSubtle(std::string_view keyPath, std::string_view valueName) {
  auto k = Key::Open(Root::kLocalMachine, keyPath, kAccess);
  if (!k) return lib::Fail(k.error());
  auto names = k->ReadValueNames();
  if (!names) return lib::Fail(names.error());
  for (const auto& n : *names) {
    if (n == valueName) return k->GetStringValue(n);
  }
  return lib::Fail(lib::errors::New("not found"));
}

lib::Result<std::string> getCryptoUUID() {
  auto guid = readDirect("SOFTWARE\\Microsoft\\Cryptography", "MachineGuid");
  if (!guid) return guid;
  // 32 hex digits and 4 hyphens make 36. Only the length is checked, and GetMachineID treats a
  // GUID of another length as missing.
  if (guid->size() != 36) return lib::Fail(lib::errors::New("Unexpected GUID length"));
  return guid;
}

lib::Result<std::string> getSMBiosUUID_Overridden() {
  return registryReadSubtle("SOFTWARE\\torvik", "DeviceIdentificationHardwareIDOverride");
}

lib::Result<std::string> getSMBiosUUID_Wmic() {
  auto rows = DefaultWmiClient().Query(kDefaultNamespace, "SELECT UUID FROM Win32_ComputerSystemProduct");
  if (!rows) return lib::Fail(rows.error());
  if (rows->empty()) return lib::Fail(lib::errors::New("No UUID in output"));
  auto it = rows->front().find("UUID");
  // A missing or empty UUID is an error here, so that getSMBiosUUID goes on to the registry.
  if (it == rows->front().end() || it->second.empty()) return lib::Fail(lib::errors::New("No UUID in output"));
  return it->second;
}

// Drops the braces and raises ASCII letters to upper case: "{ab-cd}" becomes "AB-CD".
lib::Result<std::string> getSMBiosUUID_Registry() {
  auto v = readDirect("SYSTEM\\HardwareConfig", "LastConfig");
  if (!v) return v;
  std::string out;
  for (char c : *v) {
    if (c == '{' || c == '}') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  }
  return out;
}

lib::Result<std::string> getSMBiosUUID() {
  if (auto o = getSMBiosUUID_Overridden()) return o;
  auto wmi = getSMBiosUUID_Wmic();
  if (wmi) return wmi;
  if (auto r = getSMBiosUUID_Registry()) return r;
  // The query is the real source; its failure says more than the fallback's.
  return wmi;
}

lib::Result<std::string> getExtraMixDataFrom(std::string_view keyPath) {
  return registryReadSubtle(keyPath, "DeviceIdentificationEntropy");
}

lib::Result<std::string> getExtraMixData() {
  if (auto e = getExtraMixDataFrom("SOFTWARE\\torvik")) return e;
  return getExtraMixDataFrom("SOFTWARE\\quarnbackup");
}

// The separators stay when a part is missing, so a GUID alone and a UUID alone give different
// texts: "xGxx" and "xxUx". Null entropy adds nothing, while an empty one still adds its closing
// "x".
std::string IdentityText(std::string_view guid, std::string_view uuid, const std::string* entropy) {
  std::string text = "x";
  text += guid;
  text += "x";
  text += uuid;
  text += "x";
  if (entropy) {
    text += *entropy;
    text += "x";
  }
  return text;
}

lib::Result<std::string> GetMachineID() {
  auto guid = getCryptoUUID();
  auto uuid = getSMBiosUUID();
  // Failed reads become empty texts, which keep their place in the hashed text.
  std::string g = guid ? *guid : "", u = uuid ? *uuid : "";
  if (g.empty() && u.empty()) return lib::Fail(lib::errors::New(kNoSources));
  auto entropy = getExtraMixData();
  std::string text = IdentityText(g, u, entropy ? &*entropy : nullptr);
  return libquarn::crypto::HexEncode(libquarn::crypto::Sha1(text));
}

}  // namespace machineid
