// Registry values on Linux: one JSON file store (QUARN_REGISTRY_FILE) with typed
// values and both registry views, overlaid with the well-known system values that the
// Linux system answers (operating-system name, version and build from /etc/os-release
// and the kernel, the machine's ID, the hardware UUID where readable).
//
// Key paths and value names match without regard to letter case and keep the case
// they were written with. The 32-bit view of HKEY_LOCAL_MACHINE\SOFTWARE lives under
// SOFTWARE\WOW6432Node, as on a 64-bit system; everything else is shared by both
// views. System values are read-only.
//
// The files are read at every operation and rewritten whole (under a lock file, through
// a temporary file and a rename), so several processes may share them. Every root but
// HKEY_CURRENT_USER lives in one machine-wide file, /etc/quarn/registry.json, that
// administrators write and every account reads (mode 0644); HKEY_CURRENT_USER lives in
// the account's own "quarn/registry.json" under $XDG_CONFIG_HOME (default
// $HOME/.config, mode 0600). QUARN_REGISTRY_FILE, when set, names one file for all.
// The hardware UUID that an administrator's process read is kept in the machine-wide
// file, so that accounts that may not read it see the same value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"

namespace lib::registry {

using lib::Error;
using lib::Result;

enum class Root { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kCurrentConfig };

// Access rights and view flags, with their Windows values.
constexpr uint32_t kQueryValue = 0x0001;
constexpr uint32_t kSetValue = 0x0002;
constexpr uint32_t kCreateSubKey = 0x0004;
constexpr uint32_t kEnumerateSubKeys = 0x0008;
constexpr uint32_t kWow64_64Key = 0x0100;
constexpr uint32_t kWow64_32Key = 0x0200;
constexpr uint32_t kRead = 0x20019;
constexpr uint32_t kWrite = 0x20006;
constexpr uint32_t kAllAccess = 0xF003F;

enum ValueType : uint32_t { kNone = 0, kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7, kQword = 11 };

// A missing key or value is the Windows error ERROR_FILE_NOT_FOUND (compare with
// lib::errors::Is against lib::winerror::Errno(lib::winerror::kFileNotFound)); an
// operation that the key was not opened for is ERROR_ACCESS_DENIED.
// "unexpected key value type": a value read as a type it does not have.
const Error& ErrUnexpectedType();
bool IsNotExist(const Error& e);

// The view a key gets when its access names none: the 64-bit view unless a 32-bit
// program sets it during start-up.
void SetDefaultView(uint32_t viewFlag);

class Key {
 public:
  static Result<Key> Open(Root root, std::string_view path, uint32_t access);
  // Opens the key, creating it and its parents when missing; `existed` tells which.
  static Result<Key> Create(Root root, std::string_view path, uint32_t access, bool* existed = nullptr);

  // String values, plain or expandable, as stored (no expansion).
  Result<std::string> GetStringValue(std::string_view name) const;
  Result<uint64_t> GetIntegerValue(std::string_view name) const;  // DWORD or QWORD
  Result<std::vector<uint8_t>> GetBinaryValue(std::string_view name) const;
  Result<std::vector<std::string>> GetStringsValue(std::string_view name) const;
  Result<ValueType> GetValueType(std::string_view name) const;
  // Names as stored, in the order they were first written (system values first).
  Result<std::vector<std::string>> ReadValueNames() const;
  Result<std::vector<std::string>> ReadSubKeyNames() const;

  Error SetStringValue(std::string_view name, std::string_view value) const;
  Error SetExpandStringValue(std::string_view name, std::string_view value) const;
  Error SetDWordValue(std::string_view name, uint32_t value) const;
  Error SetQWordValue(std::string_view name, uint64_t value) const;
  Error SetBinaryValue(std::string_view name, std::span<const uint8_t> value) const;
  Error SetStringsValue(std::string_view name, const std::vector<std::string>& value) const;
  Error DeleteValue(std::string_view name) const;

  // The stored path, with the root's full name ("HKEY_LOCAL_MACHINE\SOFTWARE\x").
  const std::string& Path() const { return path_; }

 private:
  Key(std::string path, uint32_t access) : path_(std::move(path)), access_(access) {}
  struct Stored;
  Result<Stored> Find(std::string_view name) const;
  Error Set(std::string_view name, uint32_t type, const void* data) const;
  std::string path_;
  uint32_t access_;
};

inline constexpr const char* kMachineRegistryFile = "/etc/quarn/registry.json";
// The files in use now.
std::string MachineFilePath();
std::string UserFilePath();
// Copies the machine-wide keys kept in an account's own file `from` into the
// machine-wide file `to`, leaving keys that `to` already has as they are.
Error AdoptMachineKeys(const std::string& from, const std::string& to);

// Deletes a key that has no subkeys (view flags as for Open).
Error DeleteKey(Root root, std::string_view path, uint32_t viewFlags = 0);

// The Linux facts behind the system values; empty texts are values that do not exist.
struct System {
  std::string productName;    // os-release NAME
  std::string releaseId;      // os-release VERSION_ID
  std::string currentBuild;   // the kernel release
  std::string machineGuid;    // /etc/machine-id as 8-4-4-4-12
  std::string lastConfig;     // "{" hardware UUID "}" when readable
};
System ReadSystem();
// Replaces the system facts (tests); nullopt returns to the real ones.
void SetSystemForTest(std::optional<System> s);
// The value of one key of an os-release text ("" when absent), unquoted.
std::string OsReleaseField(std::string_view text, std::string_view key);

}  // namespace lib::registry
