/*
 * Answers the server's three data requests: import sources, snapshots of a vault and stored
 * objects of a snapshot. AnswerDataRequest starts a detached thread for each request, so a slow
 * scan or engine run does not hold up the caller. The handlers turn their failures into a reply
 * with a status and a message, so the server hears of those too. The reply is then written as JSON
 * behind the request's token and sent through LiveConn, whose lock keeps a send from overlapping
 * the moment the connection is given up.
 */
#include "quarnc/tasks/dispatch/datachannel.h"

#include <memory>
#include <mutex>
#include <thread>

#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/tasks/importer/importer.h"
#include "quarnc/tasks/snapshots/snapshots.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::tasks::dispatch {

namespace comms = quarnd::comms;

namespace {

// Works for any reply type with Status and Message members; the handlers add the payload
// afterwards, on success only.
template <typename R>
R Reply(int status, std::string message) {
  R r;
  r.Status = status;
  r.Message = std::move(message);
  return r;
}

// The connection as long as it lives: a reply sent after its end would reach a
// connection that is being torn down.
struct LiveConn : std::enable_shared_from_this<LiveConn> {
  // Held during the whole write, so the callback that clears conn waits for a send in progress,
  // and later sends find null.
  lib::sync::Mutex mu;
  job::WebsocketConn* conn GUARDED_BY(mu) = nullptr;
  lib::context::CallbackHandle onEnd;

  static std::shared_ptr<LiveConn> Watch(const Context& connCtx, job::WebsocketConn& c) {
    auto live = std::make_shared<LiveConn>();
    {
      lib::sync::MutexLock g(live->mu);
      // Set before the callback is registered. The other way round, a cancellation in between
      // would clear the pointer first and this line would bring it back.
      live->conn = &c;
    }
    // The callback holds a weak pointer because its handle is stored in the object itself: a
    // strong one could keep the object alive through its own callback.
    std::weak_ptr<LiveConn> w = live;
    live->onEnd = connCtx.OnCancel([w] {
      if (auto l = w.lock()) {
        lib::sync::MutexLock g(l->mu);
        l->conn = nullptr;
      }
    });
    return live;
  }

  Error Send(const Context& ctx, std::string_view text) {
    lib::sync::MutexLock g(mu);
    // Checked under the lock, so conn cannot be cleared between the test and the write. The
    // context's own error is preferred when it has one.
    if (!conn || ctx.Done()) return ctx.Err() ? ctx.Err() : lib::errors::New("The connection has ended");
    return conn->WriteText(ctx, text);
  }
};

// The JSON is made before the lock is taken, so a large reply does not delay the end of the
// connection while it is being written out.
template <typename R>
Error DataChannelResponder(const Context& ctx, LiveConn& conn, const std::string& token, const R& reply) {
  auto json = lib::json::Marshal(reply);
  if (!json) return json.error();
  if (ctx.Done()) return ctx.Err();
  return conn.Send(ctx, DataChannelMessage(token, *json));
}

}  // namespace

// Token "tok" and JSON {} give "DATA_CHANNEL tok {}". The token comes back unchanged.
std::string DataChannelMessage(std::string_view token, std::string_view json) {
  std::string m = "DATA_CHANNEL ";
  m += token;
  m += ' ';
  m += json;
  return m;
}

comms::DispatcherAdminSourcesResponse handleRequestImportScan(const Context& ctx) {
  auto found = importer::NewMultiImportSourceFinder().FindSources(ctx);
  if (!found) return Reply<comms::DispatcherAdminSourcesResponse>(500, found.error().Text());
  auto r = Reply<comms::DispatcherAdminSourcesResponse>(200, "OK");
  r.ImportSources = importer::SourceNames(*found);
  return r;
}

comms::DispatcherVaultSnapshotsResponse handleRequestVaultSnapshots(const Context& ctx,
                                                                    const config::CommandLineArguments& cfg,
                                                                    const std::string& vault) {
  auto list = snapshots::FindAllSnapshots_Public(ctx, cfg, vault);
  if (!list) {
    return Reply<comms::DispatcherVaultSnapshotsResponse>(
        500, lib::fmt::Sprintf("Failed to list snapshots in Storage Vault: %s", list.error().Text()));
  }
  auto r = Reply<comms::DispatcherVaultSnapshotsResponse>(200, "OK");
  r.Snapshots = std::move(*list);
  return r;
}

comms::DispatcherStoredObjectsResponse handleRequestStoredObjects(const Context& ctx,
                                                                  const config::CommandLineArguments& cfg,
                                                                  bool allowFilenames, const std::string& vault,
                                                                  const std::string& snapshot,
                                                                  const std::string& tree) {
  using R = comms::DispatcherStoredObjectsResponse;
  // Consent comes first: without it no profile is fetched and no engine started. Status 400 marks
  // a request that is turned down, 500 a step that failed.
  if (!allowFilenames) return Reply<R>(400, "Device does not consent to sharing filenames");
  auto profile = job::GetProfile(cfg);
  // The result stays in a named variable because dest below is a pointer obtained from it.
  if (!profile) return Reply<R>(500, profile.error().Text());
  const libquarn::DestinationConfig* dest = (*profile)->FindDestination(vault);
  if (!dest) return Reply<R>(400, "Invalid Storage Vault selected");
  auto env = process::quarnprocess::BuildEngine1Params(cfg, *dest, "");
  if (!env) return Reply<R>(500, env.error().Text());
  auto child = process::quarnprocess::New(&*env, {"engine", "browse-oneshot", snapshot, tree});
  auto res = child.RunWait(ctx);
  // The engine's own error output, when there is any, goes before the general error on a line of
  // its own, as it usually says more.
  if (res.Err) return Reply<R>(500, res.Stderr.empty() ? res.Err.Text() : res.Stderr + "\n" + res.Err.Text());
  std::vector<libquarn::StoredObject> objects;
  // A run that succeeds but prints something other than the expected JSON is still reported as a
  // failure.
  if (Error e = lib::json::Unmarshal(res.Stdout, objects)) return Reply<R>(500, e.Text());
  auto r = Reply<R>(200, "OK");
  r.StoredObjects = std::move(objects);
  return r;
}

void AnswerDataRequest(const Context& connCtx, const ServerCommand& c, job::WebsocketConn& conn,
                       const config::CommandLineArguments& cfg, std::function<bool()> allowFilenames) {
  // Watched before the thread starts, while the caller's reference to the connection is still
  // good. The thread gets only the shared LiveConn, never conn itself.
  auto live = LiveConn::Watch(connCtx, conn);
  // The thread may outlive this call, so it takes copies of the command and the configuration.
  std::thread([connCtx, c, live, cfg, allowFilenames = std::move(allowFilenames)] {
    // Refers to the thread's own copy of the command. The command must have at least its token:
    // at(0) throws on an empty list, before the switch could reach its default. For the three
    // kinds below, ParseServerCommand supplies as many parts as are read here.
    const std::string& token = c.Args.at(0);
    // Nobody else hears of a reply that could not be sent: the server asks again on
    // its next connection.
    switch (c.Kind) {
      case CommandKind::ImportSources:
        DataChannelResponder(connCtx, *live, token, handleRequestImportScan(connCtx)).Ignore();
        break;
      case CommandKind::VaultSnapshots:
        DataChannelResponder(connCtx, *live, token, handleRequestVaultSnapshots(connCtx, cfg, c.Args.at(1)))
            .Ignore();
        break;
      case CommandKind::JobFiles:
        // Consent is asked for here, on the thread and at the time of the request, and only for
        // this kind.
        DataChannelResponder(connCtx, *live, token,
                             handleRequestStoredObjects(connCtx, cfg, allowFilenames(), c.Args.at(1), c.Args.at(2),
                                                        c.Args.at(3)))
            .Ignore();
        break;
      default:
        break;
    }
  }).detach();
}

}  // namespace quarnc::tasks::dispatch
