/*
 * Turns a stored profile document into a record whose optional containers are all present and
 * whose basic defaults are filled, and answers small questions about it. Decoding ends in Repair,
 * which can also be run after edits and is the last step of Reset. Repair creates each container
 * before a later step dereferences it, and has the Protected Items in place before it drops the
 * rules that point to none. The lookups do not depend on a repair: they treat an absent container
 * as empty. The user name check stands apart and reads no profile.
 */
#include "libquarn/userprofile.h"

#include <unordered_set>

#include "lib/fs/fs.h"
#include "libquarn/jobs.h"

namespace libquarn {

lib::Error UserProfileConfig::InitFromJSON(std::string_view data, const lib::clock::Clock& clock) {
  lib::Error err = lib::json::Unmarshal(data, *this);
  // Runs before the error is returned, so a caller can dereference the containers even after a
  // failed decode.
  Repair(clock);
  return err;
}

lib::Result<std::string> UserProfileConfig::ToJSON() const { return lib::json::Marshal(*this); }

// The pointer refers to the map's own element: it stays valid while other vaults are added and
// dangles once this one is erased or the map is rebuilt, as Reset does.
const DestinationConfig* UserProfileConfig::FindDestination(std::string_view id) const {
  if (!Destinations) return nullptr;
  auto it = Destinations->find(std::string(id));
  return it == Destinations->end() ? nullptr : &it->second;
}

namespace {

// Entries holding commas are replaced by their pieces, appended after the entries that
// hold none; an override under a cut entry moves to each piece.
void SplitEmails(std::vector<std::string>& emails, std::map<std::string, UserCustomEmailSettings>& overrides) {
  std::vector<std::string> kept, pieces;
  bool cut = false;
  for (const auto& entry : emails) {
    if (entry.find(',') == std::string::npos) {
      kept.push_back(entry);
      continue;
    }
    cut = true;
    // Looked up once, before the cut. Inserting into a std::map leaves the iterator valid, so each
    // piece can copy the value, and the old key is erased after the last piece.
    auto ov = overrides.find(entry);
    size_t start = 0;
    for (;;) {
      size_t comma = entry.find(',', start);
      // Pieces are taken as they are, without trimming or dropping: "a,,b" gives "a", "" and "b".
      std::string piece = entry.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (ov != overrides.end()) overrides.insert_or_assign(piece, ov->second);
      pieces.push_back(std::move(piece));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // A piece may equal the whole entry only when the entry holds no comma.
    if (ov != overrides.end()) overrides.erase(entry);
  }
  if (!cut) return;
  kept.insert(kept.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  emails = std::move(kept);
}

// Counts up from 2 until a candidate is free: with "A" and "A (2)" taken, asking for "A" gives "A
// (3)". The comparison is exact, so "a" does not block "A".
template <typename M>
std::string UnusedName(const M& items, std::string_view wanted) {
  // The views point into the descriptions held by items, which must not change while the set is in
  // use.
  std::unordered_set<std::string_view> taken;
  for (const auto& [id, v] : items) taken.insert(v.Description);
  std::string candidate(wanted);
  for (uint64_t n = 2; taken.contains(candidate); ++n)
    candidate = std::string(wanted) + " (" + std::to_string(n) + ")";
  return candidate;
}

template <typename M>
bool Has(const std::optional<M>& m, std::string_view key) {
  return m && m->find(std::string(key)) != m->end();
}

}  // namespace

void UserProfileConfig::Repair(const lib::clock::Clock& clock) {
  if (LanguageCode.empty()) LanguageCode = kDefaultLanguageCode;
  if (LocalTimezone.empty()) LocalTimezone = kDefaultTimezone;
  if (CreateTime == 0) CreateTime = UnixNow(clock);
  // Made only when absent, so repairing again keeps the profile's identity.
  if (CreationGUID.empty()) CreationGUID = lib::fs::NewUUID();
  if (!Emails) Emails.emplace();
  if (!OverrideEmailSettings) OverrideEmailSettings.emplace();
  // Needs both containers created above, since it edits the two together.
  SplitEmails(*Emails, *OverrideEmailSettings);
  if (!Destinations) Destinations.emplace();
  for (auto& [id, d] : *Destinations) d.Repair();
  if (!Sources) Sources.emplace();
  for (auto& [id, s] : *Sources) s.Repair();
  if (!BackupRules) BackupRules.emplace();
  // The loop advances by hand because erase returns the next element; incrementing the erased
  // iterator would be undefined.
  for (auto it = BackupRules->begin(); it != BackupRules->end();) {
    it->second.Repair();
    // A rule without its Protected Item can never run; one whose vault is gone is kept
    // so that the user sees it and can point it elsewhere.
    if (!Sources->contains(it->second.Source)) it = BackupRules->erase(it);
    else ++it;
  }
  if (!Devices) Devices.emplace();
  Policy.Repair();
  CreateTime = repairMsTimestamp(CreateTime);
}

// Fields not assigned here, such as AccountName and Emails, keep their values on a record that was
// already in use.
void UserProfileConfig::Reset(std::string_view username, const lib::clock::Clock& clock) {
  Username = username;
  LocalTimezone = kDefaultTimezone;
  LanguageCode = kDefaultLanguageCode;
  CreateTime = UnixNow(clock);
  CreationGUID = lib::fs::NewUUID();
  // On an optional that already holds a map, emplace destroys the old map and starts an empty one.
  Sources.emplace();
  Destinations.emplace();
  BackupRules.emplace();
  Devices.emplace();
  Repair(clock);
}

std::string UserProfileConfig::GetUnusedSourceName(std::string_view wanted) const {
  return Sources ? UnusedName(*Sources, wanted) : std::string(wanted);
}

std::string UserProfileConfig::GetUnusedDestinationName(std::string_view wanted) const {
  return Destinations ? UnusedName(*Destinations, wanted) : std::string(wanted);
}

bool UserProfileConfig::CanBackupPair(std::string_view sourceID, std::string_view destinationID) const {
  return Has(Sources, sourceID) && Has(Destinations, destinationID);
}

// A rule that Repair kept although its vault is gone gives false here.
bool UserProfileConfig::CanBackupRule(std::string_view ruleID) const {
  if (!BackupRules) return false;
  auto it = BackupRules->find(std::string(ruleID));
  return it != BackupRules->end() && CanBackupPair(it->second.Source, it->second.Destination);
}

lib::Error CheckIsWellFormedUsername(std::string_view username) {
  if (username.size() < 6) return lib::errors::New("Usernames must be at least 6 characters");
  // The bytes are read as unsigned and compared with plain ASCII ranges, so the locale has no
  // influence and the bytes of a UTF-8 letter, 0x80 and up, are refused.
  for (unsigned char c : username) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
              c == '.' || c == '-';
    if (!ok) return lib::errors::New("Disallowed character in username");
  }
  return nullptr;
}

}  // namespace libquarn
