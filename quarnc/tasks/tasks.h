// The action table of torvik's "cmd" mode: the name given with "-Action" mapped to the
// handler that performs it. Names are matched byte for byte; there are no aliases or
// prefixes. An action whose subsystem is not part of this build keeps its row, and its
// handler fails with a clear error instead of the action being unknown.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"

namespace quarnc::tasks {

using lib::Error;

// The body of one action. The record is the invocation's own, shared by reference:
// a handler may complete it (a login handler sets the credentials it read).
using ActionHandler = std::function<Error(const lib::context::Context& ctx, const config::CommandLineArguments& args)>;
using HandlerFunc = Error (*)(const lib::context::Context& ctx, const config::CommandLineArguments& args);

struct Action {
  const char* name;
  // The handler's own name (for the reader of the table and its tests).
  const char* handler_name;
  // Null when the handler is not part of this build.
  HandlerFunc handler;
};

// All 61 rows, in name order.
const std::vector<Action>& ActionTable();

// The handler of the action, or none for a name without a row (the empty name
// included). A row whose handler is not built gives a handler that fails with
// "The action '%s' is not available in this build".
std::optional<ActionHandler> GetActionHandler(std::string_view name);

// Whether the system's own callers run the action through the elevator ("-Elevate"):
// the only actions the elevator runs for them.
bool IsElevatedAction(std::string_view name);

// "terminate-other": cancels the process whose cancel key is in "-ExtraData"
// (CancelKey), and succeeds whether or not that process was reached.
Error TaskTerminateOther(const lib::context::Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks
