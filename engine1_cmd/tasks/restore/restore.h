// The "restore" verb: restores one snapshot, or the items under chosen tree paths, into
// a folder or nowhere, with progress and totals on standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/restore/restorer.h"
#include "engine1_cmd/tasks/tasks.h"
#include "lib/flagstringslice/flagstringslice.h"

namespace engine1_cmd::tasks::restore {

// "Malformed request (missing argument)"
const Error& ErrMissingArgument();

// The tree path an include names, in the form of the snapshot's tree paths (names
// joined by "/", no leading "/"): leading "/" and "./", a trailing "/", doubled "/" and
// "." components do not change what it names. "" names the whole snapshot.
std::string normaliseInclude(std::string_view path);

class CmdRestore final : public commandInterface {
 public:
  explicit CmdRestore(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return true; }
  bool ShouldReduceCPUPriority() const override { return false; }

  lib::flagstringslice::FlagStringSlice Include;
  uint64_t KnownFileCount = 0;
  uint64_t KnownByteCount = 0;
  uint64_t KnownDirCount = 0;
  bool NoLock = false;
  // Where the data goes; its flags are the ones every parent passes on.
  libquarn::RestoreJobAdvancedOptions RestoreOpts;
  config::GlobalOptions* global;
};

// Parses the verb's flags ("restore" flag set); the positional rest is passed on.
lib::Result<Created> NewCmdRestore(config::GlobalOptions* global, const std::vector<std::string>& args);

}  // namespace engine1_cmd::tasks::restore
