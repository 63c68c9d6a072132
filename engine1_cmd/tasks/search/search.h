// The "find" verb: searches snapshots for files and folders whose names match, at
// every depth, and prints the hits keyed by snapshot ID.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine1/id.h"
#include "engine1/node.h"
#include "engine1/repoaccess.h"
#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/tasks.h"
#include "libquarn/engine1records.h"

namespace engine1_cmd::tasks::search {

using applyfilterFn = std::function<bool(std::string_view name)>;

using SearchResult = libquarn::Engine1Search;

// The matcher of the flags: a regular expression (unanchored) first, then an exact or a
// substring comparison, either without regard to letter case. An expression that does
// not compile fails with the compiler's text.
lib::Result<applyfilterFn> ChooseMatcher(const std::string& filename, bool byregex, bool exactmatch,
                                         bool caseignore);

// Where a folder below the searched tree cannot be read; the search goes on without it.
using WarnFn = std::function<void(const std::string& line)>;

// One match as the search comes to it: the folder names from the snapshot root down to
// the match's folder, and the matching node; neither outlives the call.
using HitFn = std::function<void(const std::vector<std::string>& parentPath, const engine1::Node& node)>;

// Searches the tree and everything below it, handing each match over as it is found: a
// matching folder before the matches inside it, a folder's contents before its later
// siblings. Only the tree itself failing to load fails the search.
Error SearchForFile(const lib::context::Context& ctx, engine1::RepoAccess& repo, const engine1::ID& tree,
                    const applyfilterFn& match, const std::vector<std::string>& parentPath, const HitFn& hit,
                    const WarnFn& warn = {});

// The printed form of a match.
SearchResult ToSearchResult(const std::vector<std::string>& parentPath, const engine1::Node& node);

class CmdSearch final : public commandInterface {
 public:
  explicit CmdSearch(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return false; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
  std::string filename;
  std::vector<std::string> snapshotId;
  bool byregex = false;
  bool exactmatch = false;
  bool caseignore = false;
  // Standard output and standard error unless a test replaces them.
  std::function<void(std::string_view)> out;
  WarnFn warn;
};

// Makes "find" from its flags; a malformed flag ends the process (exit code 2).
lib::Result<Created> NewCmdSearch(config::GlobalOptions* global, const std::vector<std::string>& args);

}  // namespace engine1_cmd::tasks::search
