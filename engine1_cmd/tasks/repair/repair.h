// The verbs that look after a Storage Vault's repository as a whole: "lockaudit" and
// "unlock" deal with its lock files, "rebuild-index" builds its index again from the
// pack headers, "deepverify" reads and checks every blob, snapshot and index file and
// takes what is damaged out of the index, so that the next backup stores it again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine1/blob.h"
#include "engine1/id.h"
#include "engine1/tree.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/tasks.h"

namespace engine1::repository {
class Repository;
}

namespace engine1_cmd::tasks::repair {

class CmdLockAudit final : public commandInterface {
 public:
  explicit CmdLockAudit(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return false; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
};

class CmdUnlock final : public commandInterface {
 public:
  explicit CmdUnlock(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return true; }
  bool ShouldReduceCPUPriority() const override { return false; }

  bool RemoveAll = false;
  // Wins over RemoveAll.
  bool RemoveOnlyExpired = false;
  config::GlobalOptions* global;
};

// Makes "unlock" and parses its flags; the positional rest is ignored by Execute.
lib::Result<Created> NewCmdUnlock(config::GlobalOptions* global, const std::vector<std::string>& args);

class CmdRebuildIndex final : public commandInterface {
 public:
  explicit CmdRebuildIndex(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return true; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
};

class CmdDeepVerify final : public commandInterface {
 public:
  explicit CmdDeepVerify(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return true; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
};

// One pack file as its header reads.
struct Result {
  engine1::ID PackID;
  int64_t Size = 0;
  std::vector<engine1::Blob> Entries;
  Error Err;  // why the header could not be read
};

// Pack readers of AllPacks and of the deep verification, for a store that round trips
// (a service) or not (a folder). A folder's reader is busy opening and hashing what it
// reads, so a core each; a service's waits for its answers most of the time, so more
// than the cores, and never fewer than the ten a service was always read with, up to a
// bound that keeps the open requests and their buffers in hand.
int PackReaders(bool roundTrips);
inline constexpr int kLeastServicePackReaders = 10;
inline constexpr int kMostServicePackReaders = 32;

// Hands every pack ID to emit; an error of emit ends the listing and is returned.
using PackLister = std::function<Error(const lib::context::Context&, const std::function<Error(const engine1::ID&)>& emit)>;

// Runs work for every pack that list names, on `workers` tasks at once. The first error
// of work stops the rest. The listing's error comes first, then work's.
Error EachPackInParallel(const lib::context::Context& ctx, const PackLister& list, int workers,
                         const std::function<Error(const lib::context::Context&, const engine1::ID&)>& work);

// Reads the header of every pack file with PackReaders tasks and calls fn with each,
// one call at a time, in the order the reads finish. The first error of fn stops the
// reading. The listing's error comes first, then fn's.
Error AllPacks(const lib::context::Context& ctx, engine1::repository::Repository& repo,
               const std::function<Error(const Result&)>& fn);

// Who uses a blob: a snapshot and a path in it ("" for the snapshot's own tree).
struct Use {
  engine1::ID snapshot;
  std::string path;
};
using Uses = std::map<engine1::BlobHandle, std::vector<Use>>;

// Finds again, under one snapshot's root tree, the paths that use a blob `named` says is
// damaged or missing, going down only into the sub-trees `leads` says lead to one, and
// adds them to uses in the order of the trees' entries, depth first. A tree that load
// gives no nodes for is passed over. Only one loaded tree is held at a time: what is
// still to visit is kept as folder paths and tree IDs.
void NameUses(const lib::context::Context& ctx, const engine1::ID& snapshot, const engine1::ID& root,
              const std::function<lib::Result<engine1::TreePtr>(const engine1::ID&)>& load,
              const std::function<bool(const engine1::BlobHandle&)>& named,
              const std::function<bool(const engine1::ID&)>& leads, Uses& uses);

}  // namespace engine1_cmd::tasks::repair
