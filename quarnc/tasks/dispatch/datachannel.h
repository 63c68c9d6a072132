// The server's questions on the dispatcher websocket ("IMPORT_SOURCES",
// "VAULT_SNAPSHOTS", "JOB_FILES"): each is answered on the connection it came on with
// "DATA_CHANNEL ", its token, a blank and the reply record's JSON. Listing file names
// needs the device's consent.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"
#include "quarnc/job/websocket.h"
#include "quarnc/tasks/dispatch/commands.h"
#include "quarnd/comms/comms.h"

namespace quarnc::tasks::dispatch {

using lib::Error;
using lib::context::Context;

quarnd::comms::DispatcherAdminSourcesResponse handleRequestImportScan(const Context& ctx);
quarnd::comms::DispatcherVaultSnapshotsResponse handleRequestVaultSnapshots(const Context& ctx,
                                                                            const config::CommandLineArguments& cfg,
                                                                            const std::string& vault);
quarnd::comms::DispatcherStoredObjectsResponse handleRequestStoredObjects(const Context& ctx,
                                                                          const config::CommandLineArguments& cfg,
                                                                          bool allowFilenames,
                                                                          const std::string& vault,
                                                                          const std::string& snapshot,
                                                                          const std::string& tree);

// The reply record as the message the server reads.
std::string DataChannelMessage(std::string_view token, std::string_view json);

// Answers one request on a task of its own under the connection's context; the reply
// is dropped when the connection has ended meanwhile.
void AnswerDataRequest(const Context& connCtx, const ServerCommand& c, job::WebsocketConn& conn,
                       const config::CommandLineArguments& cfg, std::function<bool()> allowFilenames);

}  // namespace quarnc::tasks::dispatch
