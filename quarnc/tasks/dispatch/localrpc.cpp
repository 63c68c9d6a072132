#include "quarnc/tasks/dispatch/localrpc.h"

#include <cstdlib>
#include <thread>

#include "lib/lineproto/dcontrol.h"
#include "lib/localsocket/localsocket.h"
#include "lib/fmt/sprintf.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/dispatch/commands.h"
#include "quarnc/tasks/dispatch/messages/messages.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::tasks::dispatch {

namespace dcontrol = lib::lineproto::dcontrol;

namespace {

delegate::HttpReply Reply(int status, std::string body) { return delegate::HttpReply{status, std::move(body)}; }

}  // namespace

delegate::HttpReply LocalRpcRoute(DispatcherServer& d, const delegate::HttpRequest& req) {
  const std::string& p = req.Path;
  const bool post = req.Method == "POST";
  if (post && p.starts_with("/prevent-view-filenames")) {
    d.WriteLine(dcontrol::Text(dcontrol::kAllowFilenames, dcontrol::kPrevent));
    d.SetAllowFilenames(false);
    return Reply(200, "");
  }
  if (post && p.starts_with("/allow-view-filenames")) {
    d.WriteLine(dcontrol::Text(dcontrol::kAllowFilenames, dcontrol::kAllow));
    d.SetAllowFilenames(true);
    return Reply(200, "");
  }
  if (post && p.starts_with("/run-backup")) {
    messages::CustomBackup2Arguments a;
    if (Error e = lib::json::Unmarshal(req.Body, a)) return Reply(500, e.Text());
    // Judged as a server command's IDs are: such a backup would start nothing.
    const std::string_view ids[] = {a.SourceID, a.DestinationID};
    if (auto id = IDWithControlCharacter(ids)) {
      return Reply(500, lib::fmt::Sprintf(sz::Tr("The request named an ID that holds a control character: %s"), *id));
    }
    // The backup outlives the request's connection; only its cancel key stops it.
    d.SpawnCustomNow(lib::context::WithoutCancel(Context::Background()), a.SourceID, a.DestinationID, a.Options);
    return Reply(200, "OK\n");
  }
  return Reply(404, "404 NOT FOUND");
}

Error DispatcherServer::LocalconnWorker(const Context& ctx) {
  const char* key = std::getenv(delegate::kRpcEndpointEnv);
  if (!key || !*key) return lib::errors::New("No local RPC");
  // Only the dispatcher's own account may start backups or change the consent here:
  // the key is known to every listener of the relay, whoever runs it.
  auto l = lib::localsocket::NewServer(std::string(kRpcPipePrefix) + key);
  if (!l) return l.error();
  std::shared_ptr<lib::localsocket::Listener> listener(std::move(*l));
  {
    lib::sync::MutexLock lock(rpcMu_);
    rpcListener_ = listener;
  }
  auto self = shared_from_this();
  std::thread server([listener, self] {
    delegate::ServeHttp(*listener, [self](const delegate::HttpRequest& r, const lib::localsocket::PeerCred&) {
      return LocalRpcRoute(*self, r);
    }).Ignore();
  });
  ctx.Wait();
  listener->Close();
  server.join();
  lib::sync::MutexLock lock(rpcMu_);
  rpcListener_.reset();
  return {};
}

}  // namespace quarnc::tasks::dispatch
