// The root of a user profile: the account's settings and, keyed by ID, its Storage
// Vaults, Protected Items, backup rules and devices. Read from the server, repaired so
// that every later reader can rely on its defaults, edited, and written back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock/clock.h"
#include "lib/errors/errors.h"
#include "lib/json/record.h"
#include "libquarn/backuprule.h"
#include "libquarn/destinationconfig.h"
#include "libquarn/deviceconfig.h"
#include "libquarn/emailreports.h"
#include "libquarn/sourceconfig.h"
#include "libquarn/userpolicy.h"

namespace libquarn {

inline constexpr std::string_view kDefaultLanguageCode = "en_US";
inline constexpr std::string_view kDefaultTimezone = "UTC";

struct UserProfileConfig {
  std::string Username;
  std::string AccountName;
  std::string LocalTimezone;
  std::string LanguageCode;
  std::optional<std::vector<std::string>> Emails;
  std::optional<std::map<std::string, UserCustomEmailSettings>> OverrideEmailSettings;  // by address
  bool SendEmailReports = false;
  std::optional<std::map<std::string, DestinationConfig>> Destinations;  // by Storage Vault ID
  std::optional<std::map<std::string, SourceConfig>> Sources;            // by Protected Item ID
  std::optional<std::map<std::string, BackupRuleConfig>> BackupRules;    // by rule ID
  std::optional<std::map<std::string, DeviceConfig>> Devices;            // by device ID
  bool IsSuspended = false;
  bool AllProtectedItemsQuotaEnabled = false;
  int64_t AllProtectedItemsQuotaBytes = 0;
  int64_t MaximumDevices = 0;
  std::string PolicyID;
  UserPolicy Policy;
  int64_t PasswordFormat = 0;
  std::string PasswordHash;
  std::string PasswordRecovery;  // secret
  int64_t CreateTime = 0;        // Unix seconds
  std::string CreationGUID;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = UserProfileConfig;
    return Members(Member("Username", &T::Username), Member("AccountName", &T::AccountName),
                   Member("LocalTimezone", &T::LocalTimezone), Member("LanguageCode", &T::LanguageCode),
                   Member("Emails", &T::Emails), Member("OverrideEmailSettings", &T::OverrideEmailSettings),
                   Member("SendEmailReports", &T::SendEmailReports), Member("Destinations", &T::Destinations),
                   Member("Sources", &T::Sources), Member("BackupRules", &T::BackupRules),
                   Member("Devices", &T::Devices), Member("IsSuspended", &T::IsSuspended),
                   Member("AllProtectedItemsQuotaEnabled", &T::AllProtectedItemsQuotaEnabled),
                   Member("AllProtectedItemsQuotaBytes", &T::AllProtectedItemsQuotaBytes),
                   Member("MaximumDevices", &T::MaximumDevices), Member("PolicyID", &T::PolicyID),
                   Member("Policy", &T::Policy), Member("PasswordFormat", &T::PasswordFormat),
                   Member("PasswordHash", &T::PasswordHash),
                   Member("PasswordRecovery", &T::PasswordRecovery, kOmitEmpty),
                   Member("CreateTime", &T::CreateTime), Member("CreationGUID", &T::CreationGUID));
  }

  // Decodes the document and repairs the record in every case; returns the decoding
  // error or none.
  lib::Error InitFromJSON(std::string_view data, const lib::clock::Clock& clock = *lib::clock::Real());
  // The profile's JSON document, as it stands (no repair).
  lib::Result<std::string> ToJSON() const;
  // Fills the defaults, splits e-mail entries that hold commas, repairs every vault,
  // item, rule and the policy, and deletes the rules whose Protected Item is gone.
  void Repair(const lib::clock::Clock& clock = *lib::clock::Real());
  // The profile of a new account of that user.
  void Reset(std::string_view username, const lib::clock::Clock& clock = *lib::clock::Real());
  // The Storage Vault of that ID, or null when the profile has none.
  const DestinationConfig* FindDestination(std::string_view id) const;

  // A description that no Protected Item / Storage Vault has: the name, else "name (n)".
  std::string GetUnusedSourceName(std::string_view wanted) const;
  std::string GetUnusedDestinationName(std::string_view wanted) const;
  // Both IDs name an existing Protected Item and Storage Vault.
  bool CanBackupPair(std::string_view sourceID, std::string_view destinationID) const;
  // The rule exists and both its Protected Item and its Storage Vault do.
  bool CanBackupRule(std::string_view ruleID) const;

  // The account password and the secrets kept under it (profilesecrets.cpp).
  // New hashes are made in format 102 when 100 (or 0) is asked for: 100 would keep the
  // login key itself. A failure leaves the password fields unchanged.
  lib::Error SetPass_Password(std::string_view password, int64_t format);
  lib::Error SetPass_Lkey(std::string_view loginKey, int64_t format);
  bool CheckPass_Password(std::string_view password) const;
  bool CheckPass_Lkey(std::string_view loginKey) const;
  // Seals plain secrets under the password (format 2002); changes nothing when the
  // password does not open the first 2002 secret. Errors are dropped.
  void UpgradeEncryptionFormats(std::string_view password);
  // Every secret ends in format 2002 under the new password (empty ones plain and
  // empty); a 2000 or 2001 secret fails. Recovery stays on, refreshed, when it was.
  lib::Error ReEncryptSecrets_ByPassword(std::string_view currentPassword, std::string_view newPassword);
  lib::Error ReEncryptSecrets_ByRKEY(std::string_view recoveryKey, std::string_view newPassword);
  // The stored recovery key opens the first encrypted vault key (true without one).
  bool IsRecoveryCodeValid() const;

 private:
  lib::Error reEncryptInternal(std::string_view oldRKEY, std::string_view newPassword,
                               bool preventChangeIfCurrentFormat);
  lib::Error reEncryptWithKeys(std::string_view oldRKEY, std::string_view newRKEY,
                               bool preventChangeIfCurrentFormat);
};

// None for a well-formed user name: at least 6 bytes of a-z, A-Z, 0-9, "_", "@", ".", "-".
lib::Error CheckIsWellFormedUsername(std::string_view username);

}  // namespace libquarn
