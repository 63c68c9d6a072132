// The entry of torvik's engine mode: one process runs one verb against one Storage
// Vault, with its settings from the environment the parent sets.
#pragma once

#include <chrono>
#include <string>

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace engine1_cmd {

// Runs the verb named by the process's argument list (program name, verb, the verb's
// arguments; the mode word already removed). Printing a failure and choosing the exit
// code is the caller's.
[[nodiscard]] lib::Error Engine1_cmd_main(const lib::context::Context& root);

// The line a verb ends with when its vault has not answered for limit: in minutes when
// the limit is whole minutes, else in seconds.
std::string SilenceLine(std::chrono::seconds limit);

}  // namespace engine1_cmd
