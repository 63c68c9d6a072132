// The diagnostic verbs: "cat" prints one repository object, decoded or as stored, and
// "list" prints the stored files of one file type (or of all) with an ID check or
// their sizes. Neither changes the repository.
#pragma once

#include <string>
#include <vector>

#include "engine1_cmd/config/config.h"
#include "engine1_cmd/tasks/tasks.h"

namespace engine1_cmd::tasks::dbg {

class CmdCat final : public commandInterface {
 public:
  explicit CmdCat(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return false; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
};

class CmdList final : public commandInterface {
 public:
  explicit CmdList(config::GlobalOptions* global) : global(global) {}
  Error Execute(const lib::context::Context& ctx, const std::vector<std::string>& args) override;
  bool SafeForExtraStdoutMessages() const override { return false; }
  bool ShouldReduceCPUPriority() const override { return false; }

  config::GlobalOptions* global;
  bool Stat = false;
  bool NoLock = false;
};

// Makes "list" and parses its flags.
lib::Result<Created> NewCmdList(config::GlobalOptions* global, const std::vector<std::string>& args);

}  // namespace engine1_cmd::tasks::dbg
