#include "quarnc/delegate/server.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/httpclient/form.h"
#include "lib/sync/scope_guard.h"
#include "libquarn/crypto/primitives.h"
#include "quarnc/delegate/runbackup.h"
#include "quarnc/terminator/terminator.h"
#include "quarnc/tasks/windowseventlog/windowseventlog.h"

namespace quarnc::delegate {

using namespace std::chrono_literals;

namespace {

constexpr auto kFencePing = 15s;
constexpr auto kFenceHandover = 5s;

HttpReply Text(int status, std::string body) { return HttpReply{status, std::move(body)}; }

// The answer to a request that needs the password from an account that guessed it
// wrong too often of late: not checked at all.
HttpReply TooManyAttempts() { return Text(429, "Too many attempts"); }

template <typename T>
HttpReply Json(const T& v) {
  auto text = lib::json::Marshal(v);
  if (!text) return Text(500, "Internal error");
  return HttpReply{200, *text, "application/json"};
}

struct PasswordBody {
  std::string Password;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("Password", &PasswordBody::Password));
  }
};

// The "Password" of a request: a form field when the body is a form (as a route that
// takes form fields is sent), else a member of its JSON object. None when the body
// holds no readable password.
std::optional<std::string> RequestPassword(const HttpRequest& req) {
  if (req.Body.empty()) return std::nullopt;
  std::string_view type = req.ContentType;
  type = type.substr(0, type.find(';'));
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  if (::strcasecmp(std::string(type).c_str(), "application/x-www-form-urlencoded") == 0) {
    auto f = lib::httpclient::DecodeForm(req.Body);
    if (!f) return std::nullopt;
    for (const auto& [k, v] : *f) {
      if (k == "Password") return v;
    }
    return std::nullopt;
  }
  PasswordBody b;
  if (lib::json::Unmarshal(req.Body, b)) return std::nullopt;
  return b.Password;
}

std::string Uid(const lib::localsocket::PeerCred& p) { return lib::fmt::Sprintf("uid %d", static_cast<int>(p.uid)); }

}  // namespace

const Error& ErrNotAuthorised() {
  static const Error e = lib::errors::New("not authorised");
  return e;
}

bool DelegateServer::savedSignInLocked(const UplevelCreds& c) const {
  const UplevelCreds& saved = config_.Creds;
  return !saved.Username.empty() && c.Username == saved.Username && c.Server == saved.Server &&
         libquarn::crypto::ConstantTimeEqual(c.Password, saved.Password);
}

void DelegateServer::refusalEvent(const lib::localsocket::PeerCred& peer, const std::string& text) {
  refusals_.Refused(peer.uid, text);
}

HttpReply DelegateServer::refused(const lib::localsocket::PeerCred& peer, const std::string& what) {
  refusalEvent(peer, "Refused to " + what + " for " + Uid(peer) + ": not an administrator of this computer");
  return Text(403, ErrNotAuthorised().Text());
}

DelegateServer::DelegateServer(const Context& ctx, std::string deviceID, DelegateHooks hooks)
    : deviceID_(std::move(deviceID)),
      backgroundDelegateserverCtx_(ctx),
      hooks_(std::move(hooks)),
      guesses_(ctx.Clock(), GuessStateFile()),
      refusals_(ctx.Clock(), [this](const std::string& text) { Event(text, "W"); }) {}

void DelegateServer::Event(const std::string& text, std::string_view severity) const {
  hooks_.Relay.Event(text, severity);
}

lib::Result<std::shared_ptr<DelegateServer>> DelegateServer::NewDelegateServer(const Context& ctx,
                                                                              const std::string& deviceID,
                                                                              DelegateHooks hooks) {
  // Every local account's GUI signs in and keeps its single instance through these.
  const lib::localsocket::ServerOptions everyAccount{.allowAllLocalAccounts = true,
                                                    .maxConnectionsPerAccount = kConnectionsPerAccount};
  auto sock = lib::localsocket::NewServer(kAuthPipe, everyAccount);
  if (!sock) return lib::Fail(sock.error());
  auto fence = lib::localsocket::NewServer(kFencePipe, everyAccount);
  if (!fence) return lib::Fail(fence.error());
  std::shared_ptr<DelegateServer> d(new DelegateServer(ctx, deviceID, std::move(hooks)));
  d->sock_ = std::move(*sock);
  d->fenceSock_ = std::move(*fence);
  d->importLegacyServices(ctx);
  auto loaded = LoadDiskConfig();
  if (!loaded) {
    d->Event("Couldn't load saved credentials: " + loaded.error().Text(), "W");
    return d;
  }
  UplevelCreds c;
  {
    // Nobody else knows d yet; the lock keeps to the rule all the same.
    lib::sync::MutexLock l(d->adsMut_);
    d->config_ = *loaded;
    d->readEarlierAutoLogin();
    c = d->config_.Creds;
  }
  // After a sign-out the file keeps only the consent: nothing to launch.
  if (c.Username.empty()) return d;
  if (auto r = d->checkAndLaunch(ctx, c.Username, c.Password, c.Server, c.AutoLogin, true); !r) {
    d->Event("Failed to launch child process from saved credentials: " + r.error().Text(), "W");
  }
  return d;
}

void DelegateServer::importLegacyServices(const Context& ctx) {
  auto adopt = [](const std::string& username, const std::string& password, const std::string& server, bool autoLogin,
                  const std::string&) -> Error {
    // The consent stays as the user or the policy left it.
    DelegateServerConfig c;
    if (auto old = LoadDiskConfig()) c = *old;
    c.Creds = UplevelCreds{username, password, server, autoLogin};
    return SaveDiskConfig(c);
  };
  if (Error e = legacy::ImportPreLogonServices(ctx, adopt, hooks_.Legacy)) {
    Event("ordwyn.delegate service encountered error importing legacy Pre-Logon Service: " + e.Text());
  }
}

void DelegateServer::readEarlierAutoLogin() {
  if (config_.AutoLoginPerAccount) return;
  // The earlier build's one choice for every account: whoever made it, root and the
  // administrators still have it (they are handed the password anyway); the accounts
  // that it served besides are not named in the file, so none of them is guessed at.
  if (!config_.Creds.AutoLogin) return;
  config_.AutoLoginLapsed = true;
  config_.AutoLoginToldAgain.clear();
  save();
  Event("Automatic sign-in of the earlier version is kept for root and the administrators; "
        "every other account must turn it on again");
}

void DelegateServer::forgetLapsedAutoLogin() {
  config_.AutoLoginLapsed = false;
  config_.AutoLoginToldAgain.clear();
}

bool DelegateServer::tellLapsedAutoLogin(const lib::localsocket::PeerCred& peer, bool unlocked) {
  if (!config_.AutoLoginLapsed || unlocked || !config_.Creds.AutoLogin) return false;
  auto& told = config_.AutoLoginToldAgain;
  const auto uid = static_cast<int64_t>(peer.uid);
  if (std::find(told.begin(), told.end(), uid) != told.end()) return false;
  told.push_back(uid);
  save();
  return true;
}

void DelegateServer::save() {
  config_.AutoLoginPerAccount = true;
  if (Error e = SaveDiskConfig(config_)) Event("Couldn't save credentials: " + e.Text(), "W");
}

DispatchProxyServer::JobKeys DelegateServer::stopRelay() {
  DispatchProxyServer::JobKeys jobs;
  if (dps_) {
    dps_->Stop();
    jobs = dps_->RunningJobs();
  }
  dps_.reset();
  adsSock_ = {};
  return jobs;
}

lib::Result<DownlevelCreds> DelegateServer::checkAndLaunch(const Context&, const std::string& username,
                                                           const std::string& password, const std::string& server,
                                                           bool autoLogin, bool fromDisk, bool mayChangeSignIn) {
  bool skipCheck;
  {
    lib::sync::MutexLock l(adsMut_);
    skipCheck = fromDisk && config_.PreventViewFilenames.has_value();
  }
  job::ProfilePtr profile;
  if (!skipCheck) {
    auto p = hooks_.FetchProfile(config::Session{username, password, server, deviceID_});
    if (!p) return lib::Fail(p.error());
    profile = *p;
  }
  lib::sync::MutexLock l(adsMut_);
  const UplevelCreds saved = config_.Creds;
  const bool sameAsSaved = savedSignInLocked({username, password, server, false});
  // Judged again under the lock: an administrator may have changed the sign-in since.
  if (!mayChangeSignIn && !sameAsSaved) return lib::Fail(ErrNotAuthorised());
  if (!mayChangeSignIn) autoLogin = saved.AutoLogin;
  bool turnedPrevent = false;
  if (profile) {
    const int mode = static_cast<int>(profile->Policy.ModeAdminViewFilenames);
    if (mode == 4) {
      turnedPrevent = config_.PreventViewFilenames != true;
      config_.PreventViewFilenames = true;
    } else if (!config_.PreventViewFilenames) {
      if (mode == 0 || mode == 1 || mode == 3) config_.PreventViewFilenames = false;
      if (mode == 2) config_.PreventViewFilenames = true;
    }
  }
  const bool same = dps_ && sameAsSaved;
  // A policy that now forbids file names must reach the running dispatcher too.
  if (same && !turnedPrevent) return adsSock_;
  if (same) autoLogin = config_.Creds.AutoLogin;
  const bool sameAccount = dps_ && dps_->Creds().Username == username && dps_->Creds().Server == server;
  auto jobs = stopRelay();
  // The jobs of the account signed in again run on: the new relay answers for them.
  if (!sameAccount) jobs.clear();
  config_.Creds = UplevelCreds{username, password, server, autoLogin};
  // Whoever chose automatic sign-in chose it for these credentials only.
  if (!autoLogin || !sameAsSaved) {
    config_.AutoLoginAccounts.clear();
    forgetLapsedAutoLogin();
  }
  if (config_.Creds != saved || turnedPrevent) save();
  DownlevelCreds dc{kRelayPipePrefix + lib::fs::NewUUID(), lib::fs::NewUUID()};
  auto relay = DispatchProxyServer::NewDispatchProxyServer(dc.SocketName, dc.AccessKey, config_.Creds, hooks_.Relay);
  if (!relay) return lib::Fail(lib::errors::New("Launching dispatch proxy server: " + relay.error().Text()));
  (*relay)->AdoptJobs(jobs);
  (*relay)->SetPreventViewFilenames(config_.PreventViewFilenames.value_or(false));
  (*relay)->Start(backgroundDelegateserverCtx_);
  dps_ = *relay;
  adsSock_ = dc;
  return dc;
}

void DelegateServer::wipe() {
  lib::sync::MutexLock l(adsMut_);
  stopRelay();
  config_.Creds = {};
  config_.AutoLoginAccounts.clear();
  forgetLapsedAutoLogin();
  save();
}

bool DelegateServer::autoLoginFor(const lib::localsocket::PeerCred& peer, bool admin) const {
  if (!config_.Creds.AutoLogin) return false;
  if (peer.uid == 0 || admin) return true;
  const auto& a = config_.AutoLoginAccounts;
  return std::find(a.begin(), a.end(), static_cast<int64_t>(peer.uid)) != a.end();
}

bool DelegateServer::noteAutoLoginAccount(const lib::localsocket::PeerCred& peer) {
  auto& a = config_.AutoLoginAccounts;
  const auto uid = static_cast<int64_t>(peer.uid);
  if (std::find(a.begin(), a.end(), uid) != a.end()) return false;
  a.push_back(uid);
  return true;
}

DelegateServer::Proof DelegateServer::judgeGuess(const lib::localsocket::PeerCred& peer,
                                                 const std::function<bool()>& right) {
  // Root holds the credentials file and its key: it has nothing to guess.
  if (peer.uid == 0) return right() ? Proof::Given : Proof::Wrong;
  const GuessLimit::Guess guess = guesses_.Reserve(peer.uid);
  if (!guess.allowed) return Proof::TooMany;
  if (right()) {
    guesses_.Succeeded(peer.uid);
    return Proof::Given;
  }
  if (guess.blocked) Event(GuessesBlockedText(peer.uid), "W");
  return Proof::Wrong;
}

DelegateServer::Proof DelegateServer::passwordProof(const HttpRequest& req, const lib::localsocket::PeerCred& peer) {
  // Nobody signed in: there is no password to prove.
  if (!dps_ || config_.Creds.Password.empty()) return Proof::Wrong;
  // Held back: the password is not even looked at.
  if (peer.uid != 0 && !guesses_.Allowed(peer.uid)) return Proof::TooMany;
  // A request that carries no password guesses none.
  auto given = RequestPassword(req);
  if (!given) return Proof::Wrong;
  const std::string& saved = config_.Creds.Password;
  return judgeGuess(peer, [&] { return libquarn::crypto::ConstantTimeEqual(*given, saved); });
}

DelegateServer::Proof DelegateServer::signInProof(const UplevelCreds& c, const lib::localsocket::PeerCred& peer) {
  const UplevelCreds& saved = config_.Creds;
  if (saved.Username.empty() || c.Username != saved.Username || c.Server != saved.Server) return Proof::Wrong;
  if (peer.uid != 0 && !guesses_.Allowed(peer.uid)) return Proof::TooMany;
  return judgeGuess(peer, [&] { return libquarn::crypto::ConstantTimeEqual(c.Password, saved.Password); });
}

void DelegateServer::restartRelayLater() {
  // The consent is stored now, so the relaunch asks nothing of the server and can run
  // under the same lock as the change, which no sign-out can then overtake.
  if (!dps_) return;
  const UplevelCreds c = config_.Creds;
  const auto jobs = stopRelay();
  DownlevelCreds dc{kRelayPipePrefix + lib::fs::NewUUID(), lib::fs::NewUUID()};
  auto relay = DispatchProxyServer::NewDispatchProxyServer(dc.SocketName, dc.AccessKey, c, hooks_.Relay);
  if (!relay) {
    Event("Launching dispatch proxy server: " + relay.error().Text(), "W");
    return;
  }
  (*relay)->AdoptJobs(jobs);
  (*relay)->SetPreventViewFilenames(config_.PreventViewFilenames.value_or(false));
  (*relay)->Start(backgroundDelegateserverCtx_);
  dps_ = *relay;
  adsSock_ = dc;
}

HttpReply DelegateServer::Route(const HttpRequest& req, const lib::localsocket::PeerCred& peer) {
  const std::string& p = req.Path;
  if (req.Method != "POST") return Text(404, "404 NOT FOUND");
  if (p == "/auth") {
    UplevelCreds c;
    if (Error e = lib::json::Unmarshal(req.Body, c)) {
      refusalEvent(peer, "Parsing JSON message from client " + Uid(peer) + ": " + EventQuote(e.Text()));
      return Text(400, "Invalid request");
    }
    // Bounded before anything else reads them, and the checks' texts that quote them
    // with them.
    if (c.Username.size() > kUsernameBound || c.Server.size() > kServerBound) {
      refusalEvent(peer, "Refused a sign-in from client " + Uid(peer) + ": too long a user name or server address");
      return Text(400, "Invalid request");
    }
    // Nothing that the front end would refuse reaches the server check, which would
    // otherwise fetch whatever address a caller names, as root.
    config::CommandLineArguments given;
    given.Username = c.Username;
    given.ServerURL = c.Server;
    if (Error e = given.CheckValid()) {
      refusalEvent(peer, "Refused a sign-in from client " + Uid(peer) + ": " + EventQuote(e.Text()));
      return Text(400, "Invalid request");
    }
    c.Server = given.ServerURL;
    // Whoever picks the saved sign-in picks the server that root's dispatcher obeys:
    // only an administrator may change it. The saved one stays open to every account,
    // whose GUI then only listens to the running dispatcher.
    const bool admin = IsAdministrator(peer);
    const std::string signIn = "sign this computer in as " + EventQuote(c.Username) + " on " + EventQuote(c.Server);
    if (!admin) {
      Proof proof;
      {
        lib::sync::MutexLock l(adsMut_);
        proof = signInProof(c, peer);
      }
      if (proof == Proof::TooMany) return TooManyAttempts();
      if (proof != Proof::Given) return refused(peer, signIn);
    }
    auto r = checkAndLaunch(backgroundDelegateserverCtx_, c.Username, c.Password, c.Server, c.AutoLogin, false, admin);
    if (!r && lib::errors::Is(r.error(), ErrNotAuthorised())) return refused(peer, signIn);
    if (!r) return Text(403, r.error().Text());
    if (admin && c.AutoLogin) {
      lib::sync::MutexLock l(adsMut_);
      if (config_.Creds.AutoLogin && noteAutoLoginAccount(peer)) save();
    }
    Event("Signed in as " + c.Username + " on " + c.Server + " for " + Uid(peer));
    return Json(*r);
  }
  if (p == "/unauth") {
    if (!IsAdministrator(peer)) return refused(peer, "sign this computer out");
    wipe();
    Event("Signed out by " + Uid(peer));
    return Text(200, "OK");
  }
  if (p == "/state") {
    StateResponse s;
    const bool admin = IsAdministrator(peer);
    {
      lib::sync::MutexLock l(adsMut_);
      if (!config_.PreventViewFilenames) config_.PreventViewFilenames = false;
      s.PreventViewFilenames = *config_.PreventViewFilenames;
      if (dps_) {
        // The password goes only to the accounts that chose to be signed in without it
        // (and to root and the administrators, who may sign the computer in anyway):
        // every other account is signed in and types it.
        const bool unlocked = autoLoginFor(peer, admin);
        s.CurrentState = unlocked ? 2 : 1;
        s.Creds.Username = config_.Creds.Username;
        s.Creds.Server = config_.Creds.Server;
        if (unlocked) {
          s.Creds.Password = config_.Creds.Password;
          s.Creds.AutoLogin = true;
        }
        s.AutoLoginLapsed = tellLapsedAutoLogin(peer, unlocked);
      }
    }
    return Json(s);
  }
  if (p == "/lock" || p == "/unlock") {
    const bool on = p == "/unlock";
    // The group lookup may take a while: not under the lock every request needs.
    const bool admin = IsAdministrator(peer);
    lib::sync::MutexLock l(adsMut_);
    if (!dps_) return Text(400, "");
    // Handing the password to every GUI of the computer is the account owner's choice;
    // taking it back is theirs or an administrator's.
    if (on || !admin) {
      const Proof proof = passwordProof(req, peer);
      if (proof == Proof::TooMany) return TooManyAttempts();
      if (proof != Proof::Given) return refused(peer, on ? "turn automatic sign-in on" : "turn automatic sign-in off");
    }
    // Each account chooses for itself; an administrator turning it off does so for all.
    auto& accounts = config_.AutoLoginAccounts;
    if (on) {
      noteAutoLoginAccount(peer);
    } else if (admin) {
      accounts.clear();
    } else {
      std::erase(accounts, static_cast<int64_t>(peer.uid));
    }
    config_.Creds.AutoLogin = on || (!admin && !accounts.empty());
    if (!config_.Creds.AutoLogin) forgetLapsedAutoLogin();
    save();
    Event(std::string(on ? "Automatic sign-in turned on by " : "Automatic sign-in turned off by ") + Uid(peer));
    return Text(200, "");
  }
  if (p == "/allow-view-filenames" || p == "/prevent-view-filenames") {
    const bool prevent = p == "/prevent-view-filenames";
    const bool admin = IsAdministrator(peer);
    lib::sync::MutexLock l(adsMut_);
    // Either way the dispatcher is restarted: not for any passer-by.
    if (!prevent || !admin) {
      const Proof proof = passwordProof(req, peer);
      if (proof == Proof::TooMany) return TooManyAttempts();
      if (proof != Proof::Given) {
        return refused(peer, prevent ? "hide file names from the server" : "show file names to the server");
      }
    }
    config_.PreventViewFilenames = prevent;
    save();
    Event(std::string(prevent ? "File names hidden from the server by " : "File names shown to the server by ") +
          Uid(peer));
    restartRelayLater();
    return Text(200, "");
  }
  if (p == "/run-backup") return Gzip(req, delegateRunBackup(req, peer));
  if (p == "/cancel") {
    CancelRequest c;
    if (lib::json::Unmarshal(req.Body, c) || !terminator::IsWellFormedKey(c.Key)) return Text(400, "Invalid request");
    // The jobs run as root: cancelled for an administrator, or for whoever holds the
    // credentials that the running dispatcher obeys (the GUI of that account).
    const bool admin = IsAdministrator(peer);
    Proof proof = Proof::Given;
    bool job;
    {
      lib::sync::MutexLock l(adsMut_);
      if (!admin) proof = dps_ ? signInProof(c.Creds, peer) : Proof::Wrong;
      job = dps_ && dps_->IsRunningJobKey(c.Key);
    }
    if (proof == Proof::TooMany) return TooManyAttempts();
    if (proof != Proof::Given) return refused(peer, "cancel a job");
    // Root's other processes have cancel keys too (the dispatcher itself, elevated
    // steps): only a job the dispatcher runs may be ended on a caller's behalf.
    if (!job) return Text(404, "No such job");
    if (Error e = terminator::TerminateOther(backgroundDelegateserverCtx_, c.Key)) return Text(404, e.Text());
    Event("Cancelled job " + c.Key + " for " + Uid(peer));
    return Text(200, "OK");
  }
  return Text(404, "404 NOT FOUND");
}

Error DelegateServer::Run() {
  auto self = shared_from_this();
  // The service's stop (SIGTERM) ends the listeners, and with them Run.
  auto stop = backgroundDelegateserverCtx_.OnCancel([self] {
    self->sock_->Close();
    self->fenceSock_->Close();
  });
  Error fenceEnd;
  std::thread fence([self, &fenceEnd] {
    fenceEnd = self->FenceListenWorker();
    // Without its fence no GUI can start, while its socket file would stay and hold
    // every one that tries: the service ends as a whole and is restarted.
    self->sock_->Close();
  });
  Error e = ServeHttp(*sock_, [self](const HttpRequest& r, const lib::localsocket::PeerCred& p) {
    return self->Route(r, p);
  });
  fenceSock_->Close();
  fence.join();
  std::fprintf(stderr, "Delegate hosting auth endpoint: %s\n", e ? e.Text().c_str() : "");
  {
    lib::sync::MutexLock l(adsMut_);
    stopRelay();
  }
  if (backgroundDelegateserverCtx_.Done()) return {};
  // Ended by anything but the service's stop: a failure, so that the service manager
  // starts it again.
  if (fenceEnd) return lib::errors::New("Fence shutting down: " + fenceEnd.Text());
  return lib::errors::New("Delegate hosting auth endpoint: " + (e ? e.Text() : std::string("ended")));
}

Error DelegateServer::FenceListenWorker() {
  for (;;) {
    auto c = fenceSock_->Accept();
    if (!c) {
      std::fprintf(stderr, "Fence shutting down: %s\n", c.error().Text().c_str());
      return c.error();
    }
    std::thread([self = shared_from_this(), conn = std::move(*c)]() mutable {
      const lib::localsocket::PeerCred peer = conn->Peer();
      Error e = self->FenceClientConnectionWorker(*conn);
      conn->Close();
      // Any account may open and drop fence connections as fast as it likes: what
      // their ends write is bounded per account like every refusal.
      if (e) self->refusalEvent(peer, "Fence: " + e.Text());
    }).detach();
  }
}

Error DelegateServer::FenceClientConnectionWorker(lib::localsocket::Conn& c) {
  const uid_t account = c.Peer().uid;
  // A connection closed to make room for another account's (or at the service's
  // stop) ends its task at once, whatever it waits for: its descriptor counts until then.
  auto [ctx, closed] = lib::context::WithCancel(backgroundDelegateserverCtx_);
  lib::sync::ScopeGuard forget([&c] { c.OnClose(nullptr); });
  c.OnClose(closed);
  std::shared_ptr<FenceQueue> q;
  bool master = false;
  {
    lib::sync::MutexLock l(fenceMasterMut_);
    auto& m = fenceMasters_[account];
    if (m) {
      q = m;
    } else {
      q = m = std::make_shared<FenceQueue>(0);
      master = true;
    }
  }
  Error e;
  if (master) {
    e = FenceMasterWorker(c, q, ctx);
  } else {
    auto [limit, cancel] = lib::context::WithTimeout(ctx, kFenceHandover);
    e = FenceChildWorker(c, q, ctx, limit);
    cancel();
  }
  closed();
  return e;
}

namespace {

// Waits until the fence child has answered every line written to it (one line feed
// each, once the line is on its way to its GUI), or the limit passes: false then, and
// when the connection ends. pending counts the lines not yet answered.
bool WaitAnswered(lib::localsocket::Conn& c, size_t& pending, const Context& limit) {
  char buf[64];
  while (pending > 0) {
    if (limit.Done()) return false;
    pollfd p{c.Fd(), POLLIN, 0};
    // The limit runs on the context's clock: look at it now and then.
    if (::poll(&p, 1, 10) <= 0) continue;
    ssize_t n = ::recv(c.Fd(), buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    const auto lines = static_cast<size_t>(std::count(buf, buf + n, '\n'));
    pending -= std::min(pending, lines);
  }
  return true;
}

}  // namespace

Error DelegateServer::FenceMasterWorker(lib::localsocket::Conn& c, const std::shared_ptr<FenceQueue>& q,
                                        const Context& ctx) {
  struct Clear {
    DelegateServer& d;
    const std::shared_ptr<FenceQueue>& q;
    uid_t account;
    ~Clear() {
      lib::sync::MutexLock l(d.fenceMasterMut_);
      // A master that was replaced while it hung leaves its successor in place.
      if (auto it = d.fenceMasters_.find(account); it != d.fenceMasters_.end() && it->second == q) {
        d.fenceMasters_.erase(it);
      }
      q->Close();
    }
  } clear{*this, q, c.Peer().uid};
  if (Error e = c.Write("YOUARE SERVER\n")) return e;
  size_t pending = 1;
  auto next = ctx.Clock().Now() + kFencePing;
  for (;;) {
    auto [tctx, cancel] = lib::context::WithDeadline(ctx, next);
    auto v = q->Recv(tctx);
    cancel();
    if (v) {
      if (!*v) return {};
      const auto& h = **v;
      Error e = c.Write(h->text);
      pending++;
      // A write lands in the socket whether or not anyone reads it: the hand-over
      // counts once the fence child has passed the line on.
      const bool answered = !e && WaitAnswered(c, pending, h->limit);
      (void)h->taken.Send(Context::Background(), answered);
      if (e) return e;
      if (!answered) return lib::errors::New("The window that was first did not answer within the time limit");
      continue;
    }
    if (ctx.Err()) return {};
    if (ctx.Clock().Now() < next) continue;  // woken before the tick
    if (Error e = c.Write("PING\n")) return e;
    pending++;
    next += kFencePing;
  }
}

Error DelegateServer::FenceChildWorker(lib::localsocket::Conn& c, const std::shared_ptr<FenceQueue>& q,
                                       const Context& ctx, const Context& limit) {
  auto h = std::make_shared<FenceHandover>();
  h->text = "SHOWMAINWINDOW\n";
  h->limit = limit;
  bool taken = false;
  if (!q->Send(limit, h)) {
    auto answer = h->taken.Recv(limit);
    taken = answer && *answer && **answer;
  }
  if (taken) return c.Write("YOUARE CLIENT\n");
  // Closed while it waited: nothing to take over for.
  if (ctx.Err()) return {};
  // The master did not take the hand-over in time (hung, or ending): this GUI takes
  // its place, so that a master that hangs never keeps every later GUI out. One that
  // took over meanwhile is handed over to within what is left of the same limit: past
  // it this GUI is master whatever came, so that a row of connections that never
  // answer costs one limit, not one each.
  const uid_t account = c.Peer().uid;
  std::shared_ptr<FenceQueue> mine = std::make_shared<FenceQueue>(0);
  std::shared_ptr<FenceQueue> other;
  {
    lib::sync::MutexLock l(fenceMasterMut_);
    auto& m = fenceMasters_[account];
    if (m == q || !m || limit.Done()) {
      m = mine;
    } else {
      other = m;
    }
  }
  q->Close();
  if (other) return FenceChildWorker(c, other, ctx, limit);
  return FenceMasterWorker(c, mine, ctx);
}

Error TaskLaunchDelegateServer(const Context& ctx, const config::CommandLineArguments& args) {
  tasks::windowseventlog::Log(tasks::windowseventlog::kDelegate, "", "ordwyn.delegate service is preparing to start.",
                              "I");
  auto d = DelegateServer::NewDelegateServer(ctx, args.CurrentDeviceID);
  if (!d) return d.error();
  return (*d)->Run();
}

}  // namespace quarnc::delegate
