#include "engine1_cmd/tasks/tasks.h"

#include "engine1_cmd/tasks/backup/backup.h"
#include "engine1_cmd/tasks/browse/browse.h"
#include "engine1_cmd/tasks/cleanup/cleanup.h"
#include "engine1_cmd/tasks/create/create.h"
#include "engine1_cmd/tasks/delete/delete.h"
#include "engine1_cmd/tasks/restore/restore.h"
#include "engine1_cmd/tasks/search/search.h"
#include "lib/fmt/sprintf.h"

namespace engine1_cmd::tasks {

namespace {

// A verb whose command is not part of this build yet.
template <const char* kVerb>
lib::Result<Created> NotBuilt(config::GlobalOptions*, const std::vector<std::string>&) {
  return Fail(lib::errors::Errorf("The engine verb '%s' is not available in this build", kVerb));
}

constexpr char kLs[] = "ls";
constexpr char kCat[] = "cat";
constexpr char kKey[] = "key";
constexpr char kFind[] = "find";
constexpr char kInit[] = "init";
constexpr char kList[] = "list";
constexpr char kBackup[] = "backup";
constexpr char kRemove[] = "remove";
constexpr char kUnlock[] = "unlock";
constexpr char kCleanup[] = "cleanup";
constexpr char kRestore[] = "restore";
constexpr char kDedupSize[] = "dedupsize";
constexpr char kLockAudit[] = "lockaudit";
constexpr char kSnapshots[] = "snapshots";
constexpr char kDeepVerify[] = "deepverify";
constexpr char kInfoServer[] = "infoserver";
constexpr char kRebuildIndex[] = "rebuild-index";
constexpr char kBrowseOneShot[] = "browse-oneshot";

// "browse-oneshot" takes a snapshot ID and optionally a tree ID; the table checks the
// count before the command exists.
lib::Result<Created> MakeBrowseOneShot(config::GlobalOptions* global, const std::vector<std::string>& args) {
  if (args.size() != 1 && args.size() != 2) {
    return Fail(lib::errors::New("Usage: browse-oneshot snapshotid [tree]"));
  }
  std::string tree = args.size() == 2 ? args[1] : "";
  return Created{std::make_unique<browse::CmdBrowseOneShot>(global, args[0], std::move(tree)), {}};
}

}  // namespace

const std::vector<Verb>& Table() {
  // verb, line-safe, low CPU priority, constructor
  static const std::vector<Verb> table = {
      {kLs, false, false, FromOptions<browse::CmdLs>},
      {kCat, false, false, NotBuilt<kCat>},
      {kKey, true, false, NotBuilt<kKey>},
      {kFind, false, false, search::NewCmdSearch},
      {kInit, true, false, FromOptions<create::CmdInit>},
      {kList, false, false, NotBuilt<kList>},
      {kBackup, true, true, backup::NewCmdBackup},
      {kRemove, true, false, del::NewCmdDelete},
      {kUnlock, true, false, NotBuilt<kUnlock>},
      {kCleanup, true, false, FromOptions<cleanup::CmdCleanup>},
      {kRestore, true, false, restore::NewCmdRestore},
      {kDedupSize, false, false, FromOptions<cleanup::CmdDedupSize>},
      {kLockAudit, false, false, NotBuilt<kLockAudit>},
      {kSnapshots, false, false, browse::NewCmdSnapshots},
      {kDeepVerify, true, false, NotBuilt<kDeepVerify>},
      {kInfoServer, false, false, FromOptions<browse::CmdInfoServer>},
      {kRebuildIndex, true, false, NotBuilt<kRebuildIndex>},
      {kBrowseOneShot, false, false, MakeBrowseOneShot},
  };
  return table;
}

lib::Result<Created> Create(std::string_view verb, config::GlobalOptions* global,
                            const std::vector<std::string>& args) {
  for (const Verb& v : Table()) {
    if (verb == v.name) return v.make(global, args);
  }
  return Fail(lib::errors::Errorf("Unrecognized action '%s'", verb));
}

}  // namespace engine1_cmd::tasks
