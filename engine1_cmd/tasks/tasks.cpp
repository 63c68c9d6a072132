/*
 * Turns an engine verb and its arguments into a command object that is ready to execute. Create
 * scans the rows of Table for an exact name, uses HelpOf to refuse a flag given to a verb that has
 * none, and then calls the row's constructor. Verbs are made through FromOptions or a constructor
 * of their own module, except browse-oneshot, whose constructor is here because its arguments go
 * into the command itself. Nothing is executed: the caller gets the command with the arguments to
 * hand to Execute, or an error.
 */
#include "engine1_cmd/tasks/tasks.h"

#include "engine1_cmd/tasks/backup/backup.h"
#include "engine1_cmd/tasks/browse/browse.h"
#include "engine1_cmd/tasks/cleanup/cleanup.h"
#include "engine1_cmd/tasks/create/create.h"
#include "engine1_cmd/tasks/dbg/dbg.h"
#include "engine1_cmd/tasks/delete/delete.h"
#include "engine1_cmd/tasks/key/key.h"
#include "engine1_cmd/tasks/repair/repair.h"
#include "engine1_cmd/tasks/restore/restore.h"
#include "engine1_cmd/tasks/search/search.h"
#include "engine1_cmd/tasks/help.h"
#include "lib/fmt/sprintf.h"

namespace engine1_cmd::tasks {

namespace {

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
  // A missing tree becomes an empty string, the same as a tree given as an empty argument.
  std::string tree = args.size() == 2 ? args[1] : "";
  // Both values go in through the command's constructor, so the argument list for Execute is left
  // empty.
  return Created{std::make_unique<browse::CmdBrowseOneShot>(global, args[0], std::move(tree)), {}};
}

}  // namespace

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid. The help table has to list the same verbs in the same order, which the tests compare.
const std::vector<Verb>& Table() {
  // verb, line-safe, low CPU priority, constructor
  static const std::vector<Verb> table = {
      {kLs, false, false, FromOptions<browse::CmdLs>},
      {kCat, false, false, FromOptions<dbg::CmdCat>},
      {kKey, true, false, FromOptions<key::CmdKey>},
      {kFind, false, false, search::NewCmdSearch},
      {kInit, true, false, FromOptions<create::CmdInit>},
      {kList, false, false, dbg::NewCmdList},
      {kBackup, true, true, backup::NewCmdBackup},
      {kRemove, true, false, del::NewCmdDelete},
      {kUnlock, true, false, repair::NewCmdUnlock},
      {kCleanup, true, false, FromOptions<cleanup::CmdCleanup>},
      {kRestore, true, false, restore::NewCmdRestore},
      {kDedupSize, false, false, FromOptions<cleanup::CmdDedupSize>},
      {kLockAudit, false, false, FromOptions<repair::CmdLockAudit>},
      {kSnapshots, false, false, browse::NewCmdSnapshots},
      {kDeepVerify, true, false, FromOptions<repair::CmdDeepVerify>},
      {kInfoServer, false, false, FromOptions<browse::CmdInfoServer>},
      {kRebuildIndex, true, false, FromOptions<repair::CmdRebuildIndex>},
      {kBrowseOneShot, false, false, MakeBrowseOneShot},
  };
  return table;
}

lib::Result<Created> Create(std::string_view verb, config::GlobalOptions* global,
                            const std::vector<std::string>& args) {
  for (const Verb& v : Table()) {
    if (verb != v.name) continue;
    // A verb without flags of its own would take a flag as an argument, or pass it over
    // and run: what was asked for is not what would be done.
    const VerbHelp* help = HelpOf(verb);
    // Only the first argument is looked at. A lone "-" and "--" go on to the verb, and a verb
    // without a help entry skips the check.
    if (help && help->flags.empty() && !args.empty() && args[0].size() > 1 && args[0][0] == '-' && args[0] != "--") {
      std::string_view name(args[0]);
      // One or two dashes go, then everything from "=": "--fast" becomes "fast" and "-f=1" becomes
      // "f". The message puts a single dash back in either case.
      name.remove_prefix(name.size() > 2 && name[1] == '-' ? 2 : 1);
      name = name.substr(0, name.find('='));
      return Fail(lib::errors::Errorf("flag provided but not defined: -%s", name));
    }
    return v.make(global, args);
  }
  // An empty verb or one in another case ends here too, before any constructor has run.
  return Fail(lib::errors::Errorf("Unrecognized action '%s'", verb));
}

}  // namespace engine1_cmd::tasks
