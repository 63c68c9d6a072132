/*
 * Carries a backup request from a user's process to the running dispatcher, with the delegate in
 * between. TaskRunBackupByDelegate posts a form to the auth pipe; delegateRunBackup decodes it,
 * demands the password, and posts the job as JSON to the dispatcher's local RPC, answering only
 * once that call returns. PeerWatch ties the second call to the first, so a caller that hangs up
 * cancels it.
 */
#include "quarnc/delegate/runbackup.h"

#include <poll.h>

#include <atomic>
#include <thread>

#include "lib/fmt/sprintf.h"
#include "lib/httpclient/form.h"
#include "libquarn/crypto/gzip.h"
#include "quarnc/delegate/client.h"
#include "quarnc/delegate/server.h"
#include "quarnc/tasks/dispatch/messages/messages.h"

namespace quarnc::delegate {

namespace {

HttpReply Text(int status, std::string body) { return HttpReply{status, std::move(body)}; }

// A context that ends when the caller on fd hangs up (or when the guard goes).
class PeerWatch {
 public:
  // A negative fd starts no thread: the context then ends only with the guard.
  explicit PeerWatch(int fd) {
    auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
    ctx_ = ctx;
    cancel_ = cancel;
    if (fd < 0) return;
    watcher_ = std::thread([this, fd] {
      while (!stop_) {
        pollfd p{fd, POLLRDHUP, 0};
        // The 100 ms timeout bounds how long the destructor's join waits for the loop to see
        // stop_. Only hang-up is asked for, so unread input does not wake it.
        int n = ::poll(&p, 1, 100);
        if (n > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) {
          cancel_();
          return;
        }
      }
    });
  }
  ~PeerWatch() {
    stop_ = true;
    // The thread uses stop_ and cancel_ through this, so it must end before the members go.
    if (watcher_.joinable()) watcher_.join();
    cancel_();
  }
  const lib::context::Context& Ctx() const { return ctx_; }

 private:
  lib::context::Context ctx_;
  lib::context::CancelFunc cancel_;
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

}  // namespace

HttpReply Gzip(const HttpRequest& req, HttpReply reply) {
  if (req.AcceptEncoding.find("gzip") == std::string::npos) return reply;
  auto z = libquarn::crypto::GzipCompress(reply.Body, 9);
  // Compression is optional: on failure the plain reply goes out, without the encoding header.
  if (!z) return reply;
  reply.Body = std::move(*z);
  reply.ContentEncoding = "gzip";
  return reply;
}

HttpReply DelegateServer::delegateRunBackup(const HttpRequest& req, const lib::localsocket::PeerCred& peer) {
  auto form = lib::httpclient::DecodeForm(req.Body);
  if (!form) return Text(500, form.error().Text());
  auto field = [&](std::string_view name) -> std::string {
    // The first of several equal names wins; a missing field reads the same as an empty one.
    for (const auto& [k, v] : *form) {
      if (k == name) return v;
    }
    return "";
  };
  tasks::dispatch::messages::CustomBackup2Arguments a;
  a.SourceID = field("Source");
  a.DestinationID = field("Destination");
  if (const std::string o = field("Options"); !o.empty()) {
    if (Error e = lib::json::Unmarshal(o, a.Options)) return Text(500, e.Text());
  }
  std::string key;
  {
    // Held only to read the relay: the backup may run for hours, and sign-ins,
    // sign-outs and state requests must not wait for it.
    lib::sync::MutexLock l(adsMut_);
    // Comes before the proof, which would report a missing relay as a wrong password, and before
    // dps_ is dereferenced.
    if (!dps_) return Text(400, "not logged in");
    // Starting a backup is the account owner's choice, as is showing file names.
    const Proof proof = passwordProof(req, peer);
    if (proof == Proof::TooMany) return Text(429, "Too many attempts");
    if (proof != Proof::Given) return Text(403, "not authorised");
    // Copied out, since the relay may be replaced once the lock is released.
    key = dps_->LocalRpcKey();
  }
  auto body = lib::json::Marshal(a);
  if (!body) return Text(500, body.error().Text());
  PeerWatch caller(req.PeerFd);
  auto r = PostLocal(caller.Ctx(), kDispatchRpcPipePrefix + key, "/run-backup", *body, "application/json");
  if (!r) return Text(500, r.error().Text());
  // A dispatcher's 404, say, reaches the caller as a 500 with the text "Unexpected HTTP 404".
  if (r->Status != 200) return Text(500, lib::fmt::Sprintf("Unexpected HTTP %d", r->Status));
  return Text(200, "OK\n");
}

lib::Error TaskRunBackupByDelegate(const lib::context::Context& ctx, const config::CommandLineArguments& args) {
  const libquarn::BackupJobAdvancedOptions& options = args;
  auto o = lib::json::Marshal(options);
  if (!o) return o.error();
  const std::string form = lib::httpclient::EncodeForm({{"Source", args.SelectedSource},
                                                        {"Destination", args.SelectedDestination},
                                                        {"Options", *o},
                                                        {"Password", args.Password}});
  // The content type matters: by it RequestPassword looks for the password among form fields
  // instead of in JSON.
  auto r = PostLocal(ctx, kAuthPipe, "/run-backup", form, "application/x-www-form-urlencoded");
  if (!r) return r.error();
  if (r->Status == 200) return nullptr;
  return lib::errors::New(lib::fmt::Sprintf("Unexpected HTTP %d: %s", r->Status, filterString(r->Body)));
}

}  // namespace quarnc::delegate
