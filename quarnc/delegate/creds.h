// The credentials this computer is signed in with and the file-name consent, as the
// delegate keeps them in "config.dat". The file is encrypted under a random key of
// this machine kept apart from it ("delegate.key" in the machine-wide configuration
// folder), so that a copy of the application-data folder alone does not open it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/json.h"
#include "lib/localsocket/localsocket.h"

namespace quarnc::delegate {

struct UplevelCreds {
  std::string Username;
  std::string Password;
  std::string Server;
  bool AutoLogin = false;
  bool operator==(const UplevelCreds&) const = default;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = UplevelCreds;
    return Members(Member("Username", &T::Username), Member("Password", &T::Password), Member("Server", &T::Server),
                   Member("AutoLogin", &T::AutoLogin));
  }
};

struct DelegateServerConfig {
  UplevelCreds Creds;
  std::optional<bool> PreventViewFilenames;  // unset until first settled
  // The local accounts (uids) that turned automatic sign-in on for themselves: beside
  // root and the administrators, the only ones whose GUIs are handed the password.
  std::vector<int64_t> AutoLoginAccounts;
  // Set by every save of this build. A file without it was written when automatic
  // sign-in was one choice for every account, and says nothing of who made it.
  std::optional<bool> AutoLoginPerAccount;
  // Automatic sign-in that such a file had for every account, which now holds only for
  // root and the administrators: each other account is told once (its uid then noted in
  // AutoLoginToldAgain) that it must choose it again.
  bool AutoLoginLapsed = false;
  std::vector<int64_t> AutoLoginToldAgain;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DelegateServerConfig;
    return Members(Member("Creds", &T::Creds), Member("PreventViewFilenames", &T::PreventViewFilenames),
                   Member("AutoLoginAccounts", &T::AutoLoginAccounts, kOmitEmpty),
                   Member("AutoLoginPerAccount", &T::AutoLoginPerAccount, kOmitEmpty),
                   Member("AutoLoginLapsed", &T::AutoLoginLapsed, kOmitEmpty),
                   Member("AutoLoginToldAgain", &T::AutoLoginToldAgain, kOmitEmpty));
  }
};

struct DownlevelCreds {
  std::string SocketName;
  std::string AccessKey;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = DownlevelCreds;
    return Members(Member("SocketName", &T::SocketName), Member("AccessKey", &T::AccessKey));
  }
};

struct StateResponse {
  int CurrentState = 0;
  UplevelCreds Creds;
  bool PreventViewFilenames = false;
  // Once, to an account whose automatic sign-in an upgrade could not keep.
  bool AutoLoginLapsed = false;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = StateResponse;
    return Members(Member("CurrentState", &T::CurrentState), Member("Creds", &T::Creds),
                   Member("PreventViewFilenames", &T::PreventViewFilenames),
                   Member("AutoLoginLapsed", &T::AutoLoginLapsed, kOmitEmpty));
  }
};

// A cancel that the delegate passes on: the credentials of the account whose job it is,
// and the job's cancel key.
struct CancelRequest {
  UplevelCreds Creds;
  std::string Key;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = CancelRequest;
    return Members(Member("Creds", &T::Creds), Member("Key", &T::Key));
  }
};

// APPDATA + "/torvik/config.dat", computed afresh on every call.
std::string diskConfigFilePath();
// SystemConfigDir() + "/torvik/delegate.key".
std::string diskKeyFilePath();

// Reads the key; fails when it is missing or not 32 bytes.
lib::Result<std::string> LoadDiskKey();
// The key, made (32 random bytes, folder 0700, file 0600) when there is none.
lib::Result<std::string> LoadOrMakeDiskKey();

lib::Result<DelegateServerConfig> LoadDiskConfig();
// Replaces "config.dat" whole (mode 0600), making the key first when needed.
lib::Error SaveDiskConfig(const DelegateServerConfig& c);


// True when server, user name and password are those this computer is signed in with
// (read from "config.dat" now; the password compared in constant time). False when
// nobody is signed in or the file cannot be read. The elevator asks this of callers
// that are not administrators.
bool IsSignedInAccount(std::string_view server, std::string_view username, std::string_view password);

// The group whose members are this computer's administrators (with root, which always
// is one): the setting QUARN_ELEVATOR_GROUP, else this default. They alone may sign the
// computer in to an account or out of it, and have the elevator run any step.
inline constexpr const char* kDefaultAdministratorsGroup = "sudo";
std::string AdministratorsGroup();
// Whether the socket peer is root or was a member of AdministratorsGroup() when it
// connected.
bool IsAdministrator(const lib::localsocket::PeerCred& peer);

}  // namespace quarnc::delegate
