// The "cleanup" verb: deletes the snapshots its caller names, makes sure every remaining
// snapshot has a pack index, removes the packs that no remaining snapshot needs (with
// the index rewritten without them), empties the vault's temporary folder and reports
// the vault's size and content. Its snapshot-deletion and pack-index steps serve the
// "remove" verb too. The "dedupsize" verb prints the content measurement alone.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine1/id.h"
#include "engine1/snapshot.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/config/locks.h"
#include "engine1_cmd/tasks/tasks.h"
#include "lib/json/record.h"
#include "libquarn/contentmeasurement.h"

namespace engine1::repository {
class Repository;
}

namespace engine1_cmd::tasks::cleanup {

using lib::context::Context;

// The request on standard input.
struct CmdCleanupConfiguration {
  bool ReallyDelete = false;
  std::vector<std::string> DeleteSnapshots;
  bool ErrorIfLocked = false;
  // Snapshots the caller wrote a moment ago (the backup job naming its own to the
  // retention step after it). A store's listing may not show them yet: each is read by
  // its name and remains, and what it may use stays.
  std::vector<std::string> JustWritten;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("ReallyDelete", &CmdCleanupConfiguration::ReallyDelete),
                   Member("DeleteSnapshots", &CmdCleanupConfiguration::DeleteSnapshots),
                   Member("ErrorIfLocked", &CmdCleanupConfiguration::ErrorIfLocked),
                   Member("JustWritten", &CmdCleanupConfiguration::JustWritten));
  }
};

// The first JSON value of the text; "Malformed request: %s" when there is none or it
// is not such an object.
lib::Result<CmdCleanupConfiguration> DecodeRequest(std::string_view text);

// "<packindex/%s> says <snapshot/%s> depends on missing pack <data/%s>"
class ErrPackidxForSnapshotPointsToMissingPack final : public lib::errors::ErrorBase {
 public:
  ErrPackidxForSnapshotPointsToMissingPack(engine1::ID packindex, engine1::ID snapshot, engine1::ID pack)
      : Packindex(packindex), Snapshot(snapshot), Pack(pack) {}
  std::string Text() const override;
  engine1::ID Packindex, Snapshot, Pack;
};
// "Some backup snapshots are non-restorable! ..." (translated)
Error ErrSomethingNonrestorable();

// The text's parts between the separators (one part, the whole text, without any).
std::vector<std::string> splitAt(std::string_view text, char sep);

// Pack ID → referenced by a remaining snapshot's pack index.
using PackIsReferenced = std::map<engine1::ID, bool>;

// Deletes the requested snapshot files, newest first; the snapshots kept, newest first.
// With unreadable given, a snapshot file that fails its check does not fail the step:
// it is deleted when requested, else it goes into unreadable.
// With requireEvery, a requested ID that names no snapshot fails it before anything is
// deleted (a caller that removed the file itself already passes false).
// A snapshot of "JustWritten" that the listing does not show is read by its name (one
// that is gone is no longer there to keep); notListed, when given, receives those read.
lib::Result<std::vector<engine1::SnapshotPtr>> ApplyDeleteSnapshotFiles(const Context& ctx,
                                                                        const CmdCleanupConfiguration& req,
                                                                        engine1::repository::Repository& repo,
                                                                        bool requireEvery = false,
                                                                        std::vector<engine1::UnreadableSnapshot>* unreadable = nullptr,
                                                                        std::set<engine1::ID>* notListed = nullptr);
// Checks the index against the packs on storage, visits (and makes or deletes) the pack
// indexes and, with "ReallyDelete", prunes the packs that no pack index names.
// notListed: remaining snapshots that the listing did not show (read by their names):
// packs of theirs not listed yet raise no alarm, and when their trees cannot be walked
// (their index not listed yet either) nothing is pruned.
Error ValidatePackindex(const Context& ctx, const CmdCleanupConfiguration& req, engine1::repository::Repository& repo,
                        const std::vector<engine1::SnapshotPtr>& remaining,
                        const std::vector<engine1::UnreadableSnapshot>& unreadable = {},
                        const std::set<engine1::ID>& notListed = {});
// Stores an index without the unreferenced packs, removes the index files it
// supersedes, then the unreferenced packs.
Error RemoveUneededPacksFromRepo(const Context& ctx, engine1::repository::Repository& repo,
                                 const PackIsReferenced& packs);

// The content measurement under an exclusive lock, over the snapshots given.
lib::Result<libquarn::ContentMeasurement> generateDedupSizeStatistics(const Context& ctx,
                                                                      engine1::repository::Repository& repo,
                                                                      const config::EngineLock& lock,
                                                                      const std::vector<engine1::SnapshotPtr>& snapshots,
                                                                      const std::set<engine1::ID>& unreadable = {});

class CmdCleanup final : public commandInterface {
 public:
  explicit CmdCleanup(config::GlobalOptions* global) : global(global) {}
  // Reads the request from standard input, then Run.
  Error Execute(const Context& ctx, const std::vector<std::string>& args) override;
  Error Run(const Context& ctx, const CmdCleanupConfiguration& req);
  bool SafeForExtraStdoutMessages() const override { return true; }
  bool ShouldReduceCPUPriority() const override { return false; }
  config::GlobalOptions* global;
};

class CmdDedupSize final : public commandInterface {
 public:
  explicit CmdDedupSize(config::GlobalOptions* global) : global(global) {}
  Error Execute(const Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return false; }
  bool ShouldReduceCPUPriority() const override { return false; }
  config::GlobalOptions* global;
};

}  // namespace engine1_cmd::tasks::cleanup
