// Direct access to the engine for one Storage Vault, without a job: the engine's
// information server with this process's standard streams, and the engine environment
// of the vault printed as shell assignments for a user at a command line.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks::profile {

// "infoserver": runs "engine infoserver" for SelectedDestination. The child reads this
// process's standard input from the byte after the password line and writes to this
// process's own output streams; its failure is the action's.
lib::Error TaskInfoServer(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// "diagnostic-params": prints the engine environment of SelectedDestination, one line
// per variable, in the form that ParamsForm ("-ExtraData") names.
lib::Error TaskGetParams(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// The lines of "diagnostic-params": "bash" gives export lines quoted for a POSIX shell,
// "cmd" set lines whose quotes keep the command interpreter from acting on & | < >, and
// anything else NAME=value.
std::string FormatParams(const std::map<std::string, std::string>& env, std::string_view form);

}  // namespace quarnc::tasks::profile
