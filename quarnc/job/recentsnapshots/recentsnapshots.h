// The snapshots that this account's jobs wrote to each Storage Vault within the last
// hour, kept on this computer. A store may list a file only a while after it was
// written: a clean-up that relies on the vault's listing alone knows nothing of a
// snapshot written a moment ago, and would free the data that snapshot shares with the
// ones it deletes. Every clean-up a job starts names these snapshots to the engine,
// which reads each by its name. Clean-ups started on other computers cannot know them.
//
// One file in the account's private state folder ("quarn/recent-snapshots"), replaced
// whole (written, synced, renamed over the old one, its folder synced) under a lock
// that every job of the account shares; entries go once they are older than the hour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/json/record.h"
#include "quarnc/config/config.h"

namespace quarnc::job::recentsnapshots {

// As long as a snapshot is named: longer than any listing delay a store is known for,
// and the clean-up's grace for young packs.
inline constexpr int64_t kWindowSeconds = 3600;

struct Entry {
  std::string Server;
  std::string Username;
  std::string Vault;     // the profile's Storage Vault ID
  std::string Snapshot;  // the snapshot's full ID
  int64_t Written = 0;   // Unix seconds
  bool operator==(const Entry&) const = default;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Server", &Entry::Server), Member("Username", &Entry::Username),
                   Member("Vault", &Entry::Vault), Member("Snapshot", &Entry::Snapshot),
                   Member("Written", &Entry::Written));
  }
};

// The file's entries that are still within the window at now (an entry dated more than
// the window ahead, left by a clock set back, goes too). Unreadable text gives none.
std::vector<Entry> Current(std::string_view text, int64_t now);

// Records that the session's job wrote the snapshot to the vault at now.
lib::Error Record(const config::Session& session, std::string_view vault, std::string_view snapshot, int64_t now);
// The same into the file at path (its lock file beside it), for a caller with a
// folder of its own.
lib::Error RecordIn(const std::string& path, const Entry& entry, int64_t now);

// The snapshots the session's jobs wrote to the vault within the window at now, oldest
// first; none when nothing is recorded or the record cannot be read.
std::vector<std::string> Recent(const config::Session& session, std::string_view vault, int64_t now);
std::vector<std::string> RecentIn(const std::string& path, const config::Session& session, std::string_view vault,
                                  int64_t now);

// The record's file.
lib::Result<std::string> FilePath();

}  // namespace quarnc::job::recentsnapshots
