// Faults injected beneath the file-system layer, in the way storage engines test
// themselves: a chosen call of a writer's steps (the whole write of a file, its data
// sync, its move into place, a folder's sync, a removal) or of the local-folder
// backend's reads and listings fails, is dropped while reported done, or is the moment
// the power goes. What a power loss takes follows the file system's rules: data written
// to a file since its last sync (dropped, cut at a random point or garbled), a name that
// entered a folder since that folder was last synced (it vanishes), a name that left one
// since (it comes back). The record of such changes lives in a state folder that every
// process given it shares, so a power loss also takes what an earlier process left
// undurable.
//
// Only test builds put the layer under a process (QUARN_TEST_STORAGE_FAULTS names the
// state folder, whose file "plan" holds the rules).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/sync/thread_safety.h"

namespace lib::fs {

// List is one file reported by a listing: a dropped one is left out of it, as a store
// whose listing shows a new file only a while after it was written leaves it out.
// Write is the whole write of one file (its bytes into a temporary file); DataSync the
// sync of a file's data; Rename its move into place; Sync the sync of a folder.
enum class FsOp { Write, Read, Rename, Sync, Remove, List, DataSync };

// What a chosen call does in place of its work: fails with an I/O error; is reported
// done without being done; or loses the power (the process ends at once).
enum class FaultAction { Error, Drop, PowerLoss };

// What a power loss makes of the data written to a file after its last sync: gone (the
// file as long as it was synced), cut at a random point between, or garbled in place.
enum class DataLoss { Drop, Cut, Garble };

struct FaultRule {
  FsOp op;
  // The nth call of the operation whose path holds match; 0 is every one. A part that
  // begins with "/" is looked for in the whole path of any file the process works on;
  // any other part only in the path below a folder given as a root (the vault's), as
  // it stands there ("data/" for the vault's packs).
  int nth = 1;
  FaultAction action = FaultAction::Error;
  std::string match;
  // When set, only a file younger than this many seconds is chosen (for a listing, one
  // that a store showing files only a while after they were written leaves out).
  std::optional<int64_t> youngerThan;
};

class FaultLayer {
 public:
  explicit FaultLayer(std::string stateDir) : stateDir_(std::move(stateDir)) {}
  // The rules of the file "plan" in the state folder, one a line:
  // "write|read|rename|sync|remove|list|datasync N error|drop|powerloss [path part]", or
  // "list N younger SECONDS [path part]": a listing leaves out such a file written less
  // than SECONDS ago; or "unsynced drop|cut|garble": what a power loss does to data
  // never synced (dropped when the plan does not say).
  static lib::Result<std::unique_ptr<FaultLayer>> FromPlan(const std::string& stateDir);

  void Add(FaultRule r);
  // Paths below root are matched by rules of relative parts in their form below it.
  void AddRoot(const std::string& root);
  // Counts the call on the file-system path and gives the fault chosen for it; a power
  // loss ends the process here, after dropping what was not durable.
  // ageSeconds: the file's age, where the caller knows it.
  std::optional<FaultAction> Before(FsOp op, std::string_view path, std::optional<int64_t> ageSeconds = std::nullopt);
  // The error of a call failed on purpose, naming the path as the rules see it.
  lib::Error InjectedError(FsOp op, std::string_view path) const;
  // How many calls were given a fault so far.
  int Chosen() const;

  // The journal of name changes: a name entered a folder (a file created or moved into
  // place, a folder made); a name is about to leave one (a copy is kept to bring it
  // back); a folder was synced, making every change of its names before it durable.
  void Added(const std::string& fsPath);
  void Removing(const std::string& fsPath);
  void Synced(const std::string& fsDir);
  // A file was moved from one name to another: the first left its folder, the second
  // entered its own.
  void Moved(const std::string& from, const std::string& to);
  // The journal of data: bytes were written to the open file fd (at path) and are not
  // durable; its data was synced, all of it now durable.
  void Written(int fd, const std::string& path);
  void DataSynced(int fd);

  // Drops every change that no later sync made durable: unsynced data goes (as the
  // plan's "unsynced" line says), added names go, removed ones come back. The journal
  // then starts again.
  static lib::Error PowerLoss(const std::string& stateDir);

 private:
  [[noreturn]] void LosePower();
  void Append(const std::string& line);
  // The path as the rules of relative parts see it; nothing when below no root.
  std::optional<std::string> Relative(std::string_view path) const REQUIRES(mu_);

  std::string stateDir_;
  mutable lib::sync::Mutex mu_;
  std::vector<FaultRule> rules_ GUARDED_BY(mu_);
  std::vector<int> calls_ GUARDED_BY(mu_);
  std::vector<std::string> roots_ GUARDED_BY(mu_);
  // Files this process wrote since their last sync, by device and inode.
  std::set<std::pair<dev_t, ino_t>> dirty_ GUARDED_BY(mu_);
  int copies_ GUARDED_BY(mu_) = 0;
  int chosen_ GUARDED_BY(mu_) = 0;
};

// The layer under this process's file operations: the one a test set, else (in test
// builds only) the one QUARN_TEST_STORAGE_FAULTS names the state folder of; else none.
FaultLayer* ActiveFaultLayer();
// Puts layer under this process's file operations (null takes it away again).
void SetFaultLayer(std::shared_ptr<FaultLayer> layer);
// The layer that QUARN_TEST_STORAGE_FAULTS asks for: null when it asks for none (or in a
// build without test hooks), the plan's error when its plan cannot be read.
lib::Result<FaultLayer*> FaultLayerFromEnvironment();

}  // namespace lib::fs
