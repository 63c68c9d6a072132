// The entry of torvik's engine mode: one process runs one verb against one Storage
// Vault, with its settings from the environment the parent sets.
#pragma once

#include "lib/context/context.h"
#include "lib/errors/errors.h"

namespace engine1_cmd {

// Runs the verb named by the process's argument list (program name, verb, the verb's
// arguments; the mode word already removed). Printing a failure and choosing the exit
// code is the caller's.
[[nodiscard]] lib::Error Engine1_cmd_main(const lib::context::Context& root);

}  // namespace engine1_cmd
