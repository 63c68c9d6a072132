// Faults injected under the local-folder backend, in the way storage engines test
// themselves: a chosen call of the backend's own file-system work fails, is dropped
// while reported done, or is the moment the power goes. What a power loss takes is
// what was never made durable: a name that entered a folder or left it since that
// folder was last synced. The record of such changes lives in a state folder that
// every process given it shares, so a power loss also takes what an earlier process
// left undurable.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"

namespace libquarn::storage::local {

// List is one file reported by a listing: a dropped one is left out of it, as a store
// whose listing shows a new file only a while after it was written leaves it out.
enum class FsOp { Write, Read, Rename, Sync, Remove, List };

// What a chosen call does in place of its work: fails with an I/O error; is reported
// done without being done; or loses the power (the process ends at once).
enum class FaultAction { Error, Drop, PowerLoss };

struct FaultRule {
  FsOp op;
  // The nth call of the operation whose vault-relative path holds match; 0 is every one.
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
  // "write|read|rename|sync|remove|list N error|drop|powerloss [path part]", or
  // "list N younger SECONDS [path part]": a listing leaves out such a file written less
  // than SECONDS ago.
  static lib::Result<std::unique_ptr<FaultLayer>> FromPlan(const std::string& stateDir);

  void Add(FaultRule r);
  // Counts the call and gives the fault chosen for it; a power loss ends the process
  // here, after dropping what was not durable.
  // ageSeconds: the file's age, where the caller knows it.
  std::optional<FaultAction> Before(FsOp op, std::string_view rel, std::optional<int64_t> ageSeconds = std::nullopt);
  static lib::Error InjectedError(FsOp op, std::string_view rel);

  // The journal of name changes: a name entered a folder (a file moved into place, a
  // folder made); a name is about to leave one (a copy is kept to bring it back); a
  // folder was synced, making every change of its names before it durable.
  void Added(const std::string& fsPath);
  void Removing(const std::string& fsPath);
  void Synced(const std::string& fsDir);

  // Drops every name change that no later sync of its folder made durable: added names
  // go, removed ones come back. The journal then starts again.
  static lib::Error PowerLoss(const std::string& stateDir);

 private:
  [[noreturn]] void LosePower();
  void Append(const std::string& line);

  std::string stateDir_;
  std::mutex mu_;
  std::vector<FaultRule> rules_;
  std::vector<int> calls_;
  int copies_ = 0;
};

}  // namespace libquarn::storage::local
