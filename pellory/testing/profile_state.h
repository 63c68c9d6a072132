// Server states for tests, set through the profile manager as a refresh would set them:
// nothing of them is held as the user's change.
#pragma once

#include <functional>

#include "pellory/core/profilemanager.h"

namespace pellory::testing {

inline void serverProfile(const UserProfileConfig& p, ProfileManager* m = ProfileManager::instance()) {
  m->adopt(p, m->profileHash);
}

inline void changeServerProfile(const std::function<void(UserProfileConfig&)>& change,
                                ProfileManager* m = ProfileManager::instance()) {
  UserProfileConfig p = m->profile();
  change(p);
  m->adopt(p, m->profileHash);
}

}  // namespace pellory::testing
