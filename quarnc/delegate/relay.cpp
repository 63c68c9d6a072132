#include "quarnc/delegate/relay.h"

#include <algorithm>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/fs/fs.h"
#include "lib/lineproto/dcontrol.h"
#include "quarnc/delegate/http.h"
#include "libquarn/crypto/primitives.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/tasks/dispatch/dispatch.h"
#include "quarnc/tasks/windowseventlog/windowseventlog.h"
#include "quarnc/terminator/terminator.h"

namespace quarnc::delegate {

using namespace std::chrono_literals;
namespace dcontrol = lib::lineproto::dcontrol;

namespace {
constexpr auto kRelaunchWait = 15s;
constexpr auto kLoginLimit = 10s;
constexpr auto kStalledLimit = 10s;
}  // namespace

RelayHooks DefaultRelayHooks() {
  RelayHooks h;
  h.RunChild = [](const Context& ctx, const process::LaunchableProcess& p, const process::LineFunc& line) {
    return p.Run(ctx, line, line);
  };
  h.Event = [](std::string_view text, std::string_view severity) {
    tasks::windowseventlog::Log(tasks::windowseventlog::kDelegate, "", text, severity);
  };
  h.JobRuns = [](std::string_view key) {
    return lib::localsocket::IsServed(std::string(terminator::kPipePrefix) + std::string(key));
  };
  return h;
}

lib::Result<size_t> ReadWithin(const Context& ctx, lib::localsocket::Conn& c, std::span<char> buf,
                               lib::clock::Duration limit) {
  auto timer = ctx.Clock().AfterFunc(limit, [&c] { c.Close(); });
  auto n = c.Read(buf);
  // Stop returns false once the close has run or is running; the connection is then
  // no use whatever the read returned.
  if (!timer->Stop()) return lib::Fail(lib::errors::New("No data within the time limit"));
  return n;
}

struct DispatchProxyServer::Listener {
  explicit Listener(std::unique_ptr<lib::localsocket::Conn> c) : conn(std::move(c)) {}
  std::unique_ptr<lib::localsocket::Conn> conn;
  lib::sync::Mutex mu;
  std::condition_variable cv;
  std::deque<std::string> queue GUARDED_BY(mu);
  size_t queuedBytes GUARDED_BY(mu) = 0;
  bool ended GUARDED_BY(mu) = false;
  bool stalled GUARDED_BY(mu) = false;  // ended for not taking its lines
  std::shared_ptr<lib::clock::Timer> stallTimer GUARDED_BY(mu);

  // Writes text whole; false once the peer is gone or the listener ended. A write that
  // waits for room looks at the end every 100 ms, as a blocked send would not.
  bool Send(std::string_view text) {
    while (!text.empty()) {
      {
        lib::sync::MutexLock l(mu);
        if (ended) return false;
      }
      ssize_t n = ::send(conn->Fd(), text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        text.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{conn->Fd(), POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    return true;
  }

  void End(bool stall = false) {
    {
      lib::sync::MutexLock l(mu);
      if (stall && !ended) stalled = true;
      ended = true;
    }
    cv.notify_all();
    conn->Close();
  }
};

DispatchProxyServer::DispatchProxyServer(std::unique_ptr<lib::localsocket::Listener> server, std::string accessKey,
                                         UplevelCreds creds, RelayHooks hooks)
    : dprocCreds_(std::move(creds)),
      server_(std::move(server)),
      accessKey_(std::move(accessKey)),
      hooks_(std::move(hooks)) {
  clients_.reserve(4);
}

DispatchProxyServer::~DispatchProxyServer() = default;

lib::Result<std::shared_ptr<DispatchProxyServer>> DispatchProxyServer::NewDispatchProxyServer(
    const std::string& pipeName, const std::string& accessKey, const UplevelCreds& creds, RelayHooks hooks) {
  // Every local account's GUI listens, as every one of them signs in through here.
  auto l = lib::localsocket::NewServer(
      pipeName, {.allowAllLocalAccounts = true, .maxConnectionsPerAccount = kConnectionsPerAccount});
  if (!l) return lib::Fail(l.error());
  return std::shared_ptr<DispatchProxyServer>(
      new DispatchProxyServer(std::move(*l), accessKey, creds, std::move(hooks)));
}

void DispatchProxyServer::SetPreventViewFilenames(bool prevent) {
  lib::sync::WriterLock l(mu_);
  lastKnownPreventViewFilenames_ = prevent;
}

size_t DispatchProxyServer::Listeners() const {
  lib::sync::ReaderLock l(mu_);
  return clients_.size();
}

std::string DispatchProxyServer::LocalRpcKey() const {
  lib::sync::ReaderLock l(mu_);
  return localRpcKey_;
}

process::LaunchableProcess DispatchProxyServer::launchDproc(const std::string& rpcKey) const {
  process::Environment env;
  env[kRpcEndpointEnv] = rpcKey;
  env[tasks::dispatch::kConsentEnv] = lastKnownPreventViewFilenames_ ? "deny" : "allow";
  env["QUARN_DISPATCH_PREVENT_UPDATE_HELPER"] = "1";
  auto p = process::quarnprocess::New(&env, {"cmd", "-Action", "dispatch", "-Username", dprocCreds_.Username,
                                              "-Server", dprocCreds_.Server, "-PasswordOnStdin"});
  p.SetStdinString(dprocCreds_.Password);
  return p;
}

void DispatchProxyServer::Start(const Context& ctx) {
  Context run;
  {
    lib::sync::WriterLock l(mu_);
    auto [c, cancel] = lib::context::WithCancel(ctx);
    run = c;
    runCtx_ = c;
    stopFn_ = cancel;
    started_ = true;
    // Made now rather than at the launch, so that a listener that logs in before the
    // first launch is told the key that dispatcher gets.
    localRpcKey_ = lib::fs::NewUUID();
    if (hasClosed_) cancel();
  }
  auto self = shared_from_this();
  // The supervisor's own copy: runCtx_ is read under mu_ only.
  tasks_.Go([self, run] { self->childProcessWorker(run); });
  tasks_.Go([self] { self->acceptLoop(); });
  // The jobs taken on from the relay this one replaced have no dispatcher to end them.
  bool adopted;
  {
    lib::sync::MutexLock l(jobsMu_);
    adopted = !outliving_.empty() && !following_;
    if (adopted) following_ = true;
  }
  if (adopted) tasks_.Go([self, run] { self->outlivingJobsWorker(run); });
}

void DispatchProxyServer::childProcessWorker(const Context& ctx) {
  for (bool first = true;; first = false) {
    process::LaunchableProcess p;
    lib::context::WithCancelResult run;
    {
      lib::sync::WriterLock l(mu_);
      if (hasClosed_) return;
      hooks_.Event("Launching child process...", "I");
      if (!first) localRpcKey_ = lib::fs::NewUUID();
      p = launchDproc(localRpcKey_);
      run = lib::context::WithCancel(ctx);
    }
    Error e = hooks_.RunChild(run.ctx, p, [this](const std::string& line) { GotLine(line); });
    followOutlivingJobs(ctx);
    hooks_.Event("Child process terminated (" + (e ? e.Text() : std::string()) + ")", "I");
    {
      lib::sync::ReaderLock l(mu_);
      if (hasClosed_ || run.ctx.Done()) return;
    }
    hooks_.Event("Waiting to relaunch child process...", "I");
    if (lib::context::Sleep(ctx, kRelaunchWait)) return;
  }
}

void DispatchProxyServer::acceptLoop() {
  for (;;) {
    auto c = server_->Accept();
    if (!c) return;
    auto conn = std::make_shared<std::unique_ptr<lib::localsocket::Conn>>(std::move(*c));
    tasks_.Go([self = shared_from_this(), conn] { self->LoginClient(std::move(*conn)); });
  }
}

void DispatchProxyServer::LoginClient(std::unique_ptr<lib::localsocket::Conn> c) {
  std::string buf(accessKey_.size(), '\0');
  Context ctx;
  {
    lib::sync::ReaderLock l(mu_);
    ctx = runCtx_;
  }
  // A relay that stops ends the wait for the key at once.
  auto stop = ctx.OnCancel([conn = c.get()] { conn->Close(); });
  auto n = ReadWithin(ctx, *c, std::span<char>(buf.data(), buf.size()), kLoginLimit);
  stop.Reset();
  if (!n || ctx.Done()) {
    c->Close();
    return;
  }
  // Bytes the one read did not fill stay zero, so a key in two parts is refused.
  if (!libquarn::crypto::ConstantTimeEqual(buf, accessKey_)) {
    c->Close();
    return;
  }
  auto l = std::make_shared<Listener>(std::move(c));
  {
    lib::sync::WriterLock lock(mu_);
    if (hasClosed_) {
      l->conn->Close();
      return;
    }
    // Queued under the lock that adds it, so no relayed line comes before these.
    lib::sync::MutexLock ll(l->mu);
    l->queue.push_back(dcontrol::Flag(dcontrol::kYouAreListening) + "\n");
    const std::string_view allow = lastKnownPreventViewFilenames_ ? dcontrol::kPrevent : dcontrol::kAllow;
    l->queue.push_back(dcontrol::Text(dcontrol::kAllowFilenames, allow) + "\n");
    l->queue.push_back(dcontrol::Text(dcontrol::kRPCEndpoint, localRpcKey_) + "\n");
    for (const auto& t : l->queue) l->queuedBytes += t.size();
    clients_.push_back(l);
  }
  tasks_.Go([self = shared_from_this(), l] { self->writerLoop(l); });
}

void DispatchProxyServer::writerLoop(std::shared_ptr<Listener> l) {
  for (;;) {
    std::string text;
    {
      lib::sync::MutexLock lock(l->mu);
      while (!l->ended && l->queue.empty()) lock.Wait(l->cv);
      if (l->ended) break;
      text = std::move(l->queue.front());
      l->queue.pop_front();
      l->queuedBytes -= text.size();
      // Below the mark again: the stall is over.
      if (l->stallTimer && l->queue.size() < kListenerQueueLines && l->stallTimer->Stop()) l->stallTimer.reset();
    }
    if (!l->Send(text)) break;
  }
  drop(l);
}

void DispatchProxyServer::drop(const std::shared_ptr<Listener>& l) {
  l->End();
  bool stalled;
  {
    lib::sync::MutexLock ll(l->mu);
    if (l->stallTimer) l->stallTimer->Stop();
    l->stallTimer.reset();
    stalled = l->stalled;
  }
  {
    lib::sync::WriterLock lock(mu_);
    std::erase(clients_, l);
  }
  if (stalled) hooks_.Event("Closed a listener that stopped taking the dispatcher's lines", "W");
}

bool DispatchProxyServer::IsRunningJobKey(std::string_view key) const {
  if (key.empty()) return false;
  lib::sync::MutexLock l(jobsMu_);
  return std::any_of(jobKeys_.begin(), jobKeys_.end(), [&](const auto& j) { return j.second == key; });
}

DispatchProxyServer::JobKeys DispatchProxyServer::RunningJobs() const {
  lib::sync::MutexLock l(jobsMu_);
  return jobKeys_;
}

void DispatchProxyServer::AdoptJobs(const JobKeys& jobs) {
  lib::sync::MutexLock l(jobsMu_);
  for (const auto& [ref, key] : jobs) {
    if (jobKeys_.emplace(ref, key).second) outliving_.push_back(ref);
  }
}

void DispatchProxyServer::noteJobLine(std::string_view line) {
  if (auto key = dcontrol::ParseJob(line, dcontrol::kJobTermKey); key && !key->text.empty()) {
    lib::sync::MutexLock l(jobsMu_);
    jobKeys_[std::string(key->ref)] = std::string(key->text);
  } else if (auto end = dcontrol::ParseJob(line, dcontrol::kJobEnd)) {
    lib::sync::MutexLock l(jobsMu_);
    if (auto it = jobKeys_.find(end->ref); it != jobKeys_.end()) jobKeys_.erase(it);
  }
}

void DispatchProxyServer::followOutlivingJobs(const Context& ctx) {
  {
    lib::sync::MutexLock l(jobsMu_);
    outliving_.clear();
    for (const auto& [ref, key] : jobKeys_) outliving_.push_back(ref);
    if (outliving_.empty() || following_) return;
    following_ = true;
  }
  tasks_.Go([self = shared_from_this(), ctx] { self->outlivingJobsWorker(ctx); });
}

void DispatchProxyServer::outlivingJobsWorker(const Context& ctx) {
  for (;;) {
    std::vector<std::string> ended;
    {
      lib::sync::MutexLock l(jobsMu_);
      std::vector<std::string> still;
      for (std::string& ref : outliving_) {
        auto it = jobKeys_.find(ref);
        if (it == jobKeys_.end()) continue;  // its end was announced after all
        if (hooks_.JobRuns && hooks_.JobRuns(it->second)) {
          still.push_back(std::move(ref));
          continue;
        }
        jobKeys_.erase(it);
        ended.push_back(std::move(ref));
      }
      outliving_.swap(still);
      if (outliving_.empty()) following_ = false;
    }
    // No dispatcher is left to say how it ended: its record on the server tells.
    for (const auto& ref : ended) GotLine(dcontrol::FormatJob(dcontrol::kJobEnd, ref, "1"));
    {
      lib::sync::MutexLock l(jobsMu_);
      if (!following_) return;
    }
    if (lib::context::Sleep(ctx, kOutlivingJobsPoll)) {
      lib::sync::MutexLock l(jobsMu_);
      following_ = false;
      return;
    }
  }
}

void DispatchProxyServer::GotLine(const std::string& line) {
  noteJobLine(line);
  std::string text = line + "\n";
  // Never waits on a listener: each one's queue takes the line at once, and one that
  // cannot keep up is ended rather than lose a line and go on.
  std::vector<std::shared_ptr<Listener>> overflowing;
  {
    lib::sync::ReaderLock lock(mu_);
    for (const auto& l : clients_) {
      lib::sync::MutexLock ll(l->mu);
      if (l->ended) continue;
      if (l->queuedBytes + text.size() > kListenerQueueBytes) {
        overflowing.push_back(l);
        continue;
      }
      l->queue.push_back(text);
      l->queuedBytes += text.size();
      if (l->queue.size() >= kListenerQueueLines && !l->stallTimer) {
        l->stallTimer = runCtx_.Clock().AfterFunc(kStalledLimit, [w = std::weak_ptr<Listener>(l)] {
          if (auto s = w.lock()) s->End(true);
        });
      }
      ll.Unlock();
      l->cv.notify_one();
    }
  }
  for (const auto& l : overflowing) l->End(true);
}

void DispatchProxyServer::Stop() {
  std::vector<std::shared_ptr<Listener>> clients;
  {
    lib::sync::WriterLock lock(mu_);
    hasClosed_ = true;
    server_->Close();
    clients.swap(clients_);
    if (started_) stopFn_();
  }
  for (auto& l : clients) l->End();
  // The dispatcher has ended, and no task of the relay touches its hooks any more.
  tasks_.Wait();
}

}  // namespace quarnc::delegate
