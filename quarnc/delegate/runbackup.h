// A backup that a user starts in the GUI runs as a job of the dispatcher, not as a
// child of the GUI: the action "run-backup-delegate" asks the delegate, which passes
// the request to the local RPC of the dispatcher its relay runs. The action ends when
// the job's process has ended; the job's own record tells how it went.
#pragma once

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"
#include "quarnc/delegate/http.h"

namespace quarnc::delegate {

inline constexpr const char* kDispatchRpcPipePrefix = "quarn.dispatch-rpc.v1.";

// The action "run-backup-delegate".
lib::Error TaskRunBackupByDelegate(const lib::context::Context& ctx, const config::CommandLineArguments& args);

// The reply through the compressor when the request accepts gzip.
HttpReply Gzip(const HttpRequest& req, HttpReply reply);

}  // namespace quarnc::delegate
