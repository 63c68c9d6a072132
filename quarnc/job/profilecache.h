// The process's copy of the user profile, with the hash the server gave with it. The
// server owns the profile; edits go back with the hash they are based on, so that the
// server refuses an edit of a profile that changed in between.
//
// Profiles handed out are immutable and shared: a caller that wants to change one
// copies it and stores the copy with SetProfile, or edits through MutateProfile, which
// runs the whole read-modify-write under the cache's write lock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/errors/errors.h"
#include "lib/sync/thread_safety.h"
#include "libquarn/userprofile.h"
#include "quarnc/config/config.h"

namespace quarnc::job {

using ProfilePtr = std::shared_ptr<const libquarn::UserProfileConfig>;

// Returned by a MutateProfile callback that changed nothing: nothing is stored and
// MutateProfile succeeds. Recognised by identity; it never leaves the process.
const lib::Error& ErrProfileUnchanged();

// The callback of MutateProfile edits the copy of the freshly fetched profile it is
// handed; any error other than ErrProfileUnchanged is returned and nothing is stored.
using ProfileMutator = std::function<lib::Error(libquarn::UserProfileConfig& profile)>;

class ProfileCache {
 public:
  // The cached profile, fetched on first use.
  lib::Result<ProfilePtr> GetProfile(const config::Session& session);
  // Fetches afresh; a success replaces the cache, a failure leaves it as it was.
  lib::Result<ProfilePtr> GetProfile_noCache(const config::Session& session);
  // Stores the whole profile (its secrets first brought to the current format with
  // the account password), based on the cached hash (empty when nothing is cached).
  lib::Error SetProfile(const config::Session& session, libquarn::UserProfileConfig profile);
  // Fetch afresh, upgrade the secret formats, edit, store with the fetched hash, all
  // under the write lock: two edits of one process never overlap.
  lib::Error MutateProfile(const config::Session& session, const ProfileMutator& change);

  // What is cached now (null and empty at first).
  ProfilePtr Cached() const;
  std::string CachedHash() const;

 private:
  mutable lib::sync::SharedMutex mu_;
  ProfilePtr profile_ GUARDED_BY(mu_);
  std::string hash_ GUARDED_BY(mu_);
};

// The process's one cache.
ProfileCache& ProcessProfileCache();

// The process's cache, as every action and job uses it.
lib::Result<ProfilePtr> GetProfile(const config::Session& session);
lib::Result<ProfilePtr> GetProfile_noCache(const config::Session& session);
lib::Error SetProfile(const config::Session& session, libquarn::UserProfileConfig profile);
lib::Error MutateProfile(const config::Session& session, const ProfileMutator& change);

// The server's profile and its hash, checked (a reply without a status, a refusal,
// a missing profile or user name) and repaired. No cache is involved.
struct FetchedProfile {
  libquarn::UserProfileConfig profile;
  std::string hash;
};
lib::Result<FetchedProfile> FetchProfile(const config::Session& session);
// The same from the reply's text, for a caller that also needs the reply as it came.
lib::Result<FetchedProfile> ProfileFromReply(std::string_view body);
// Stores the profile's JSON based on the given hash; the server's new hash.
lib::Result<std::string> StoreProfileJSON(const config::Session& session, std::string_view profileJSON,
                                          std::string_view basedOnHash);

}  // namespace quarnc::job
