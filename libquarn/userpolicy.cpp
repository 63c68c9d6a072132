/*
 * Gives an account policy the lists it lacks and decides whether a provider or engine type may be
 * used. UserPolicy's Repair leaves the work to its nested parts.
 */
#include "libquarn/userpolicy.h"

#include <algorithm>

namespace libquarn {

void StorageVaultProviderPolicy::Repair() {
  // Only an absent list becomes an empty one; existing entries stay.
  if (!AllowedProvidersWhenRestricted) AllowedProvidersWhenRestricted.emplace();
}

bool StorageVaultProviderPolicy::TypeAllowed(uint64_t t) const {
  if (!ShouldRestrictProviderList) return true;
  // With the restriction on, an absent list and an empty one both refuse every type, so Repair
  // changes no answer.
  return AllowedProvidersWhenRestricted &&
         std::find(AllowedProvidersWhenRestricted->begin(), AllowedProvidersWhenRestricted->end(), t) !=
             AllowedProvidersWhenRestricted->end();
}

void ProtectedItemEngineTypePolicy::Repair() {
  if (!AllowedEngineTypeWhenRestricted) AllowedEngineTypeWhenRestricted.emplace();
}

bool ProtectedItemEngineTypePolicy::TypeAllowed(std::string_view t) const {
  if (!ShouldRestrictEngineTypeList) return true;
  return AllowedEngineTypeWhenRestricted &&
         std::find(AllowedEngineTypeWhenRestricted->begin(), AllowedEngineTypeWhenRestricted->end(), t) !=
             AllowedEngineTypeWhenRestricted->end();
}

void UserPolicy::Repair() {
  StorageVaultProviders.Repair();
  ProtectedItemEngineTypes.Repair();
  DefaultStorageVaultRetention.Repair();
  DefaultEmailReports.Repair();
}

}  // namespace libquarn
