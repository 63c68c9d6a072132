// The dispatcher's local RPC: HTTP on a local socket of its own, through which the
// delegate has the dispatcher start a backup that a user asked for (it then runs as a
// job of the dispatcher, reported through "DCONTROL" lines like any other), and which
// can switch the file-name consent of the running dispatcher.
#pragma once

#include <string>

#include "quarnc/delegate/http.h"
#include "quarnc/delegate/relay.h"
#include "quarnc/tasks/dispatch/dispatch.h"

namespace quarnc::tasks::dispatch {

inline constexpr const char* kRpcPipePrefix = "quarn.dispatch-rpc.v1.";

// The answer to one request; "/run-backup" returns only once its job process ended.
delegate::HttpReply LocalRpcRoute(DispatcherServer& d, const delegate::HttpRequest& req);

}  // namespace quarnc::tasks::dispatch
