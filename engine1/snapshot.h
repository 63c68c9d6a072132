// The record of one backup of one Protected Item, stored as one encrypted JSON file of
// type snapshot whose name is the snapshot's ID.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine1/id.h"
#include "engine1/progress.h"
#include "engine1/repoaccess.h"
#include "lib/json/record.h"
#include "lib/json/time.h"

namespace engine1 {

struct Snapshot {
  lib::json::Time Time;
  std::optional<engine1::ID> Parent;
  std::optional<engine1::ID> Tree;
  std::string SourceRef;  // the Protected Item's ID
  std::string Hostname;
  std::string Username;
  uint32_t UID = 0;
  uint32_t GID = 0;
  engine1::Stat Stats;

  // The snapshot's own ID, known once it has been loaded or saved; never stored.
  const std::optional<engine1::ID>& ID() const { return id_; }
  void SetRawID(const engine1::ID& id) { id_ = id; }
  // "<Snapshot %s at %s>"
  std::string String() const;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("time", &Snapshot::Time), Member("parent", &Snapshot::Parent, kOmitEmpty),
                   Member("tree", &Snapshot::Tree), Member("comment", &Snapshot::SourceRef),
                   Member("hostname", &Snapshot::Hostname, kOmitEmpty),
                   Member("username", &Snapshot::Username, kOmitEmpty), Member("uid", &Snapshot::UID, kOmitEmpty),
                   Member("gid", &Snapshot::GID, kOmitEmpty), Member("s", &Snapshot::Stats));
  }

 private:
  std::optional<engine1::ID> id_;
};

using SnapshotPtr = std::shared_ptr<Snapshot>;

// A new record for a run that starts now: local time, host name and account name.
Result<SnapshotPtr> NewSnapshot();
// The file text of a snapshot (no white space, no final line feed).
Result<std::string> EncodeSnapshot(const Snapshot& sn);
// Keys match exactly or, failing that, without regard to letter case.
Result<SnapshotPtr> DecodeSnapshot(std::string_view text);
Result<SnapshotPtr> LoadSnapshot(const Context& ctx, RepoAccess& repo, const ID& id);
Result<SnapshotPtr> LoadSnapshot_knownLength(const Context& ctx, RepoAccess& repo, const ID& id, int64_t length);
// Every snapshot of the repository, five at a time, in the order their loads finished.
// One failed load fails the whole call.
Result<std::vector<SnapshotPtr>> LoadAllSnapshots(const Context& ctx, RepoAccess& repo);
// A snapshot file whose stored bytes fail their check, and why.
struct UnreadableSnapshot {
  ID id;
  Error err;
};
// As LoadAllSnapshots, but a file that fails its check (it stays so) is recorded in
// unreadable instead of failing the call; other failures still fail it.
Result<std::vector<SnapshotPtr>> LoadReadableSnapshots(const Context& ctx, RepoAccess& repo,
                                                      std::vector<UnreadableSnapshot>* unreadable);
// Stores the record (SaveJSONUnpacked) and sets its own ID.
Result<engine1::ID> SaveSnapshot(const Context& ctx, RepoAccess& repo, Snapshot& sn);

}  // namespace engine1

// Snapshot texts are read with the letter-case fallback for keys.
template <>
struct lib::json::Codec<engine1::Snapshot> {
  static void Write(lib::json::Writer& w, const engine1::Snapshot& s);
  static void Read(lib::json::Reader& r, engine1::Snapshot& s);
};
