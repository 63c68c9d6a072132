// The account policy that the server sets: what the user may do on the client,
// account-wide defaults, mandatory exclusions and three default-setting modes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json/record.h"
#include "libquarn/emailreports.h"
#include "libquarn/retention.h"

namespace libquarn {

// 0: the account sets nothing. torvik acts on ModeScheduleSkipAlreadyRunning 3 and on
// ModeAdminViewFilenames 2 and 4 only.
using DefaultSettingMode = int64_t;

// Limits which storage provider codes may be used. The flag decides whether the list counts at
// all: codes listed while it is off restrict nothing.
struct StorageVaultProviderPolicy {
  bool ShouldRestrictProviderList = false;
  // Absent and empty are different states here, though TypeAllowed treats them alike. Code that
  // reads the list directly must check for a value or call Repair first.
  std::optional<std::vector<uint64_t>> AllowedProvidersWhenRestricted;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = StorageVaultProviderPolicy;
    // Each JSON name is tied to its field here. A field added to the struct but not to this list
    // takes no part in the JSON.
    return Members(Member("ShouldRestrictProviderList", &T::ShouldRestrictProviderList),
                   Member("AllowedProvidersWhenRestricted", &T::AllowedProvidersWhenRestricted));
  }
  // Turns an absent list into an empty one and leaves the flag alone, so an unrestricted policy
  // stays unrestricted. Calling it again changes nothing.
  void Repair();
  // True when unrestricted, or when the code is listed.
  bool TypeAllowed(uint64_t destinationType) const;
  // An absent list and an empty one compare as different, so a policy may no longer equal its
  // earlier self after Repair.
  bool operator==(const StorageVaultProviderPolicy&) const = default;
};

// The same scheme as for storage providers, with engine types named by text instead of by number.
struct ProtectedItemEngineTypePolicy {
  bool ShouldRestrictEngineTypeList = false;
  // Entries are compared whole, so a prefix or a pattern in the list matches nothing but that
  // exact text.
  std::optional<std::vector<std::string>> AllowedEngineTypeWhenRestricted;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ProtectedItemEngineTypePolicy;
    return Members(Member("ShouldRestrictEngineTypeList", &T::ShouldRestrictEngineTypeList),
                   Member("AllowedEngineTypeWhenRestricted", &T::AllowedEngineTypeWhenRestricted));
  }
  // Makes the list present without adding entries; under a restriction, that still allows no
  // engine type.
  void Repair();
  // True when unrestricted, or when the engine type is listed (case matters).
  bool TypeAllowed(std::string_view engineType) const;
  bool operator==(const ProtectedItemEngineTypePolicy&) const = default;
};

using ExtraFileExclusionOSRestriction = int64_t;

// One exclusion rule, with the systems it is meant for. It only carries the rule: the pattern is
// neither checked nor compiled here, so a malformed one goes unnoticed at this point.
struct ExtraFileExclusion {
  std::string Exclude;  // a path pattern, or a regular expression when Regex is set
  bool Regex = false;
  // The default 0 is among the codes that AppliesHere accepts, so a rule that names no system is
  // in force on this client.
  ExtraFileExclusionOSRestriction RestrictOS = 0;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = ExtraFileExclusion;
    return Members(Member("Exclude", &T::Exclude), Member("Regex", &T::Regex), Member("RestrictOS", &T::RestrictOS));
  }
  // This client applies the codes 0, 1 and 3 and ignores the others.
  bool AppliesHere() const { return RestrictOS == 0 || RestrictOS == 1 || RestrictOS == 3; }
  // Compares the rule as written: two rules that differ only in RestrictOS are unequal even if
  // both apply here, such as 0 and 1.
  bool operator==(const ExtraFileExclusion&) const = default;
};

// The flags start as false and the modes as 0, so a policy that was never filled in prevents
// nothing and sets no mode. Most flags name what is forbidden, so true takes a right away.
struct UserPolicy {
  bool PreventRequestStorageVault = false;
  bool PreventAddCustomStorageVault = false;
  bool PreventEditStorageVault = false;
  bool PreventDeleteStorageVault = false;
  // Held by value, so it is always there; only the list inside it can be absent.
  StorageVaultProviderPolicy StorageVaultProviders;
  bool PreventNewProtectedItem = false;
  bool PreventEditProtectedItem = false;
  bool PreventDeleteProtectedItem = false;
  ProtectedItemEngineTypePolicy ProtectedItemEngineTypes;
  // May stay absent even after Repair, unlike the allowed lists, so a reader must check for a
  // value before going through the rules.
  std::optional<std::vector<ExtraFileExclusion>> FileAndFolderMandatoryExclusions;
  // A plain integer rather than an enum, so a code this client does not know is still held as it
  // came.
  DefaultSettingMode ModeScheduleSkipAlreadyRunning = 0;
  DefaultSettingMode ModeAdminResetPassword = 0;
  DefaultSettingMode ModeAdminViewFilenames = 0;
  bool PreventDeleteSingleSnapshots = false;
  bool PreventChangeAccountPassword = false;
  bool PreventChangeEmailSettings = false;
  bool PreventChangeAccountName = false;
  bool PreventOpenAppUI = false;
  bool HideAppImport = false;
  bool HideAppVersion = false;
  bool PreventOpenWebUI = false;
  bool PreventViewDeviceNames = false;
  DefaultEmailReportPolicy DefaultEmailReports;
  // Repaired along with the lists, whether or not EnforceStorageVaultRetention is set.
  RetentionPolicy DefaultStorageVaultRetention;
  bool EnforceStorageVaultRetention = false;
  bool PreventProtectedItemRetention = false;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = UserPolicy;
    // The names are spelled out apart from the fields, so renaming a field does not change the
    // JSON. The exclusions and the three modes carry kOmitEmpty; the flags and nested policies do
    // not.
    return Members(
        Member("PreventRequestStorageVault", &T::PreventRequestStorageVault),
        Member("PreventAddCustomStorageVault", &T::PreventAddCustomStorageVault),
        Member("PreventEditStorageVault", &T::PreventEditStorageVault),
        Member("PreventDeleteStorageVault", &T::PreventDeleteStorageVault),
        Member("StorageVaultProviders", &T::StorageVaultProviders),
        Member("PreventNewProtectedItem", &T::PreventNewProtectedItem),
        Member("PreventEditProtectedItem", &T::PreventEditProtectedItem),
        Member("PreventDeleteProtectedItem", &T::PreventDeleteProtectedItem),
        Member("ProtectedItemEngineTypes", &T::ProtectedItemEngineTypes),
        Member("FileAndFolderMandatoryExclusions", &T::FileAndFolderMandatoryExclusions, kOmitEmpty),
        Member("ModeScheduleSkipAlreadyRunning", &T::ModeScheduleSkipAlreadyRunning, kOmitEmpty),
        Member("ModeAdminResetPassword", &T::ModeAdminResetPassword, kOmitEmpty),
        Member("ModeAdminViewFilenames", &T::ModeAdminViewFilenames, kOmitEmpty),
        Member("PreventDeleteSingleSnapshots", &T::PreventDeleteSingleSnapshots),
        Member("PreventChangeAccountPassword", &T::PreventChangeAccountPassword),
        Member("PreventChangeEmailSettings", &T::PreventChangeEmailSettings),
        Member("PreventChangeAccountName", &T::PreventChangeAccountName),
        Member("PreventOpenAppUI", &T::PreventOpenAppUI), Member("HideAppImport", &T::HideAppImport),
        Member("HideAppVersion", &T::HideAppVersion), Member("PreventOpenWebUI", &T::PreventOpenWebUI),
        Member("PreventViewDeviceNames", &T::PreventViewDeviceNames),
        Member("DefaultEmailReports", &T::DefaultEmailReports),
        Member("DefaultStorageVaultRetention", &T::DefaultStorageVaultRetention),
        Member("EnforceStorageVaultRetention", &T::EnforceStorageVaultRetention),
        Member("PreventProtectedItemRetention", &T::PreventProtectedItemRetention));
  }

  // Present allowed lists and report list, a repaired default retention; the
  // exclusions, modes and flags are left as they are.
  void Repair();
};

}  // namespace libquarn
