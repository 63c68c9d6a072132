// The pack index of a snapshot: the set of packs that hold its trees and file
// contents, from which clean-up learns which packs the remaining snapshots need.
#pragma once

#include <functional>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine1/id.h"
#include "engine1/repoaccess.h"
#include "engine1/snapshot.h"

namespace engine1::packindex {

struct PackIndex {
  ID ThisSnapshot;
  // Pack IDs as 64 lower-case hex digits; absent only in documents made elsewhere.
  std::optional<std::set<std::string>> ReferencedPacks;

  // Stores the pack index as a new file of type packindex; its ID.
  Result<ID> Save(const Context& ctx, RepoAccess& repo) const;

  // The members the record reader fills itself; "rp", a set written as an object of
  // empty objects, is read by the codec below.
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("t", &PackIndex::ThisSnapshot));
  }
};

using WithPackindexFunc = std::function<Error(const ID& file, const PackIndex& pi)>;

// The packs this job wrote and the existing packs it reused; nothing is read.
PackIndex CreateFromJob(const ID& snapshot, const std::vector<ID>& newPacks, const std::set<ID>& existingPacks);

// Walks the snapshot's trees and looks every blob up in the index. An unreadable tree
// fails the generation, and so does a blob that no index holds (each reported on
// standard error): a pack index that leaves out a needed pack must never be stored.
// With missing given, blobs that no index holds are counted there instead, and the
// packs of the others are the result (a list that must not be stored when any is
// missing).
Result<PackIndex> GeneratePackIndexForSnapshot(const Context& ctx, RepoAccess& repo, const Snapshot& sn,
                                               uint64_t* missing = nullptr);

struct VisitOptions {
  // Snapshots that cannot be read: their pack indexes are visited and kept, as what
  // they name is all that is known of what they use.
  std::set<ID> keep;
  // Whether a stored pack index still covers its snapshot; one that does not is made
  // again from the snapshot's trees (and replaces it once stored).
  std::function<bool(const PackIndex&)> trusted;
  // Receives the snapshots whose trees need blobs that no index holds: their stored
  // lists and the packs of the blobs that are indexed are visited, nothing is stored.
  // (Also those whose trees cannot be read; the generation's error then does not end
  // the visit.)
  std::set<ID>* incomplete = nullptr;
  // Receives those of them of which no stored list is known either.
  std::set<ID>* blind = nullptr;
  // When given, receives the snapshots whose trees cannot be read, each with why, in
  // place of incomplete: a tree missing from every index is not the only cause.
  std::map<ID, Error>* unlisted = nullptr;
  // When given, receives the snapshots that have a pack index and a snapshot file but
  // were not among the snapshots given (a store's listing may show a new file only a
  // while after it was written): their pack indexes are kept and visited, as what they
  // name is what such a snapshot uses, and the visit names each. Without it they are
  // kept, silently, and not visited.
  std::set<ID>* notYetListed = nullptr;
};

// Hands the pack index of every given snapshot to fn, generating and storing the
// missing, unreadable and untrusted ones, and deletes the pack index files of
// snapshots not among them (nor kept) whose snapshot file is gone. A list made but not
// stored reaches fn under the null file ID.
Error WithAllPackIndexes(const Context& ctx, const std::function<void(const std::string&)>& log, RepoAccess& repo,
                         const std::vector<SnapshotPtr>& snapshots, const WithPackindexFunc& fn,
                         const VisitOptions& opts = {});

// Removes every pack index that names one of the packs, so that the next cleanup makes
// it again from its snapshot's trees and the index as they are then: blobs taken out of
// the index for those packs may live elsewhere by then, where the old list would not
// keep them. A pack index that cannot be read is removed too (it is made again alike).
Error RemovePackIndexesNaming(const Context& ctx, RepoAccess& repo, const std::set<ID>& packs);
Result<std::string> Encode(const PackIndex& pi);
Result<PackIndex> Decode(std::string_view text);

}  // namespace engine1::packindex

template <>
struct lib::json::Codec<engine1::packindex::PackIndex> {
  static void Write(lib::json::Writer& w, const engine1::packindex::PackIndex& p);
  static void Read(lib::json::Reader& r, engine1::packindex::PackIndex& p);
};
