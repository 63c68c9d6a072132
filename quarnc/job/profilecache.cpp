/*
 * Fetches and stores the user profile at the server and keeps one shared copy of it in the
 * process. Replies are checked and repaired before they reach the cache, and profile and hash are
 * replaced together under one lock, so the hash belongs to the profile beside it. A store sends
 * the hash its edit is based on and keeps the one the server returns, which the next store then
 * needs.
 */
#include "quarnc/job/profilecache.h"

#include <utility>

#include "quarnc/job/api.h"

namespace quarnc::job {

namespace {
bool IsSuccessStatus(int64_t status) { return status >= 200 && status <= 299; }
}  // namespace

// The function-local static gives every caller the same object, which the comparison in
// MutateProfile relies on.
const lib::Error& ErrProfileUnchanged() {
  static const lib::Error e = lib::errors::New("26f1e082-8d8e-4ec4-9ea5-f180f022dfbb");
  return e;
}

lib::Result<FetchedProfile> FetchProfile(const config::Session& session) {
  auto body = remoteCall(session, "api/v1/user/get-profile-and-hash");
  if (!body) return lib::Fail(body.error());
  return ProfileFromReply(*body);
}

lib::Result<FetchedProfile> ProfileFromReply(std::string_view body) {
  quarnd::comms::GetProfileAndHashResponseMessage m;
  if (lib::Error e = m.UnmarshalJSON(body)) return lib::Fail(e);
  auto* reply = &m;
  // Tested before the range check, so a reply without a status counts as malformed, while 403,
  // say, is a refusal carrying the server's message.
  if (reply->Status == 0) return lib::Fail(RemoteMalformed(lib::errors::New("Missing status")));
  if (!IsSuccessStatus(reply->Status)) return lib::Fail(lib::errors::New(reply->Message));
  if (!reply->Profile || reply->Profile->Username.empty()) {
    return lib::Fail(RemoteMalformed(lib::errors::New("Bad profile")));
  }
  FetchedProfile out{std::move(*reply->Profile), std::move(reply->ProfileHash)};
  out.profile.Repair();
  return out;
}

lib::Result<std::string> StoreProfileJSON(const config::Session& session, std::string_view profileJSON,
                                          std::string_view basedOnHash) {
  auto reply = setProfile_json_nomutex_INTERNAL(session, profileJSON, basedOnHash);
  if (!reply) return lib::Fail(reply.error());
  if (reply->Status == 0) return lib::Fail(RemoteMalformed(nullptr));
  if (!IsSuccessStatus(reply->Status)) return lib::Fail(lib::errors::New(reply->Message));
  // An empty hash is refused because the cache would otherwise send it as the base of the next
  // store.
  if (reply->ProfileHash.empty()) return lib::Fail(RemoteMalformed(lib::errors::New("Invalid hash")));
  return std::move(reply->ProfileHash);
}

// The inner block releases the reader lock before GetProfile_noCache takes the writer lock on the
// same mutex; holding both would deadlock.
lib::Result<ProfilePtr> ProfileCache::GetProfile(const config::Session& session) {
  {
    lib::sync::ReaderLock l(mu_);
    if (profile_) return profile_;
  }
  return GetProfile_noCache(session);
}

lib::Result<ProfilePtr> ProfileCache::GetProfile_noCache(const config::Session& session) {
  // The fetch runs without the lock: readers of the cached copy need not wait for it.
  auto fetched = FetchProfile(session);
  if (!fetched) return lib::Fail(fetched.error());
  auto p = std::make_shared<const libquarn::UserProfileConfig>(std::move(fetched->profile));
  lib::sync::WriterLock l(mu_);
  profile_ = p;
  hash_ = std::move(fetched->hash);
  return p;
}

lib::Error ProfileCache::SetProfile(const config::Session& session, libquarn::UserProfileConfig profile) {
  // No secret leaves the process in an older format.
  profile.UpgradeEncryptionFormats(session.Password);
  auto json = profile.ToJSON();
  if (!json) return json.error();
  lib::sync::WriterLock l(mu_);
  // The write lock spans the call, so hash_ cannot change between being sent and being replaced. A
  // failure leaves the cached pair as it was.
  auto hash = StoreProfileJSON(session, *json, hash_);
  if (!hash) return hash.error();
  profile_ = std::make_shared<const libquarn::UserProfileConfig>(std::move(profile));
  hash_ = std::move(*hash);
  return nullptr;
}

// The callback runs with mu_ held, so it must not call back into this cache, whose methods all
// lock it.
lib::Error ProfileCache::MutateProfile(const config::Session& session, const ProfileMutator& change) {
  lib::sync::WriterLock l(mu_);
  auto fetched = FetchProfile(session);
  if (!fetched) return fetched.error();
  fetched->profile.UpgradeEncryptionFormats(session.Password);
  libquarn::UserProfileConfig edited = fetched->profile;
  if (lib::Error e = change(edited)) {
    // Returns before anything is cached, so the fetched copy and its upgraded formats are dropped.
    if (e == ErrProfileUnchanged()) return nullptr;
    return e;
  }
  auto json = edited.ToJSON();
  if (!json) return json.error();
  // Sends the fetched hash, not hash_, which may belong to an older profile.
  auto hash = StoreProfileJSON(session, *json, fetched->hash);
  if (!hash) return hash.error();
  profile_ = std::make_shared<const libquarn::UserProfileConfig>(std::move(edited));
  hash_ = std::move(*hash);
  return nullptr;
}

// The returned pointer keeps its profile alive after a later store replaces the cached one.
ProfilePtr ProfileCache::Cached() const {
  lib::sync::ReaderLock l(mu_);
  return profile_;
}

std::string ProfileCache::CachedHash() const {
  lib::sync::ReaderLock l(mu_);
  return hash_;
}

ProfileCache& ProcessProfileCache() {
  static ProfileCache* c = new ProfileCache();  // never destroyed: tasks may outlive main's return
  return *c;
}

lib::Result<ProfilePtr> GetProfile(const config::Session& session) {
  return ProcessProfileCache().GetProfile(session);
}
lib::Result<ProfilePtr> GetProfile_noCache(const config::Session& session) {
  return ProcessProfileCache().GetProfile_noCache(session);
}
lib::Error SetProfile(const config::Session& session, libquarn::UserProfileConfig profile) {
  return ProcessProfileCache().SetProfile(session, std::move(profile));
}
lib::Error MutateProfile(const config::Session& session, const ProfileMutator& change) {
  return ProcessProfileCache().MutateProfile(session, change);
}

}  // namespace quarnc::job
