// The delegate: the per-machine service that owns the saved credentials and the
// file-name consent, keeps one relay running for the signed-in account, answers the
// HTTP API on "quarn.delegate.authentication.v1" and keeps the GUI a single instance
// through the fence on "quarnc.fence.v1".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/localsocket/localsocket.h"
#include "lib/sync/channel.h"
#include "lib/sync/thread_safety.h"
#include "quarnc/config/config.h"
#include "quarnc/delegate/creds.h"
#include "quarnc/delegate/http.h"
#include "quarnc/delegate/legacy/legacy.h"
#include "quarnc/delegate/limits.h"
#include "quarnc/delegate/relay.h"
#include "quarnc/job/profilecache.h"

namespace quarnc::delegate {

inline constexpr const char* kAuthPipe = "quarn.delegate.authentication.v1";
inline constexpr const char* kFencePipe = "quarnc.fence.v1";
inline constexpr const char* kRelayPipePrefix = "quarn.dispatch-server.v3.";

struct DelegateHooks {
  RelayHooks Relay = DefaultRelayHooks();
  std::function<lib::Result<job::ProfilePtr>(const config::Session&)> FetchProfile =
      [](const config::Session& s) { return job::GetProfile_noCache(s); };
  legacy::Hooks Legacy = legacy::DefaultHooks();
};

// The longest user name and server address that a sign-in may name.
inline constexpr size_t kUsernameBound = 256;
inline constexpr size_t kServerBound = 2048;

// The refusal of a change of the computer's sign-in by a caller that is not one of its
// administrators.
const lib::Error& ErrNotAuthorised();

class DelegateServer : public std::enable_shared_from_this<DelegateServer> {
 public:
  static lib::Result<std::shared_ptr<DelegateServer>> NewDelegateServer(const Context& ctx, const std::string& deviceID,
                                                                        DelegateHooks hooks = {});
  // Serves the fence and the API until the API's listener fails.
  Error Run();

  // mayChangeSignIn false: only the saved credentials are launched (with their saved
  // automatic sign-in); any other fails with ErrNotAuthorised().
  lib::Result<DownlevelCreds> checkAndLaunch(const Context& ctx, const std::string& username,
                                             const std::string& password, const std::string& server, bool autoLogin,
                                             bool fromDisk, bool mayChangeSignIn = true);
  void wipe();
  HttpReply Route(const HttpRequest& req, const lib::localsocket::PeerCred& peer);

  // The fence's side of one GUI connection.
  Error FenceClientConnectionWorker(lib::localsocket::Conn& c);

 private:
  // A line for the master, with the time by which its fence child must have passed it
  // on and the answer whether it did.
  struct FenceHandover {
    std::string text;
    Context limit;
    lib::sync::Channel<bool> taken{1};
  };
  using FenceQueue = lib::sync::Channel<std::shared_ptr<FenceHandover>>;
  DelegateServer(const Context& ctx, std::string deviceID, DelegateHooks hooks);
  void Event(const std::string& text, std::string_view severity = "I") const;
  void importLegacyServices(const Context& ctx);
  void save() REQUIRES(adsMut_);
  // Stops the relay; the jobs that outlive it, for a relay of the same account that
  // takes its place.
  DispatchProxyServer::JobKeys stopRelay() REQUIRES(adsMut_);
  // A running relay is launched again, to pass on a changed consent.
  void restartRelayLater() REQUIRES(adsMut_);
  // How a request proved the saved password: given, wrong or missing, or not checked
  // because its account guessed too often (429).
  enum class Proof { Given, Wrong, TooMany };
  // The password the request carries against the saved one.
  Proof passwordProof(const HttpRequest& req, const lib::localsocket::PeerCred& peer) REQUIRES(adsMut_);
  // Whether c are the saved credentials; a user name or server that are not the saved
  // ones guess no password.
  Proof signInProof(const UplevelCreds& c, const lib::localsocket::PeerCred& peer) REQUIRES(adsMut_);
  // Runs check unless the peer's account is held back, and counts a failure against it.
  // right checks the password, once a guess was reserved for it.
  Proof judgeGuess(const lib::localsocket::PeerCred& peer, const std::function<bool()>& right);
  // Whether "/state" hands the peer the password (admin: whether it is an
  // administrator).
  bool autoLoginFor(const lib::localsocket::PeerCred& peer, bool admin) const REQUIRES(adsMut_);
  // Adds the peer to the accounts that turned automatic sign-in on; false when it was
  // one already.
  bool noteAutoLoginAccount(const lib::localsocket::PeerCred& peer) REQUIRES(adsMut_);
  // At start: reads a credentials file of the earlier build (see AutoLoginPerAccount).
  void readEarlierAutoLogin() REQUIRES(adsMut_);
  void forgetLapsedAutoLogin() REQUIRES(adsMut_);
  // Whether /state tells this account, now and never again, that its automatic sign-in
  // did not survive the upgrade.
  bool tellLapsedAutoLogin(const lib::localsocket::PeerCred& peer, bool unlocked) REQUIRES(adsMut_);
  // Whether c are the saved credentials (the password compared in constant time).
  bool savedSignInLocked(const UplevelCreds& c) const REQUIRES(adsMut_);
  // 403 "not authorised" for a caller that may not do what, with a warning event that
  // names its uid (as many as the account's refusal events allow). Takes no lock.
  HttpReply refused(const lib::localsocket::PeerCred& peer, const std::string& what);
  // A warning event of a refusal, bounded per account.
  void refusalEvent(const lib::localsocket::PeerCred& peer, const std::string& text);
  HttpReply delegateRunBackup(const HttpRequest& req, const lib::localsocket::PeerCred& peer);
  // Accepts fence connections until the listener fails or is closed; that error.
  Error FenceListenWorker();
  Error FenceMasterWorker(lib::localsocket::Conn& c, const std::shared_ptr<FenceQueue>& q, const Context& ctx);
  // limit: the one hand-over limit of this GUI, however often the master changes.
  Error FenceChildWorker(lib::localsocket::Conn& c, const std::shared_ptr<FenceQueue>& q, const Context& ctx,
                        const Context& limit);

  std::unique_ptr<lib::localsocket::Listener> fenceSock_;
  lib::sync::Mutex fenceMasterMut_;
  // One master per account (peer uid): a GUI is a single instance among its own
  // account's, and no other account hears of its start or holds it up.
  std::map<uid_t, std::shared_ptr<FenceQueue>> fenceMasters_ GUARDED_BY(fenceMasterMut_);
  std::unique_ptr<lib::localsocket::Listener> sock_;
  const std::string deviceID_;
  // The saved sign-in and consent, and the relay that runs under them.
  mutable lib::sync::Mutex adsMut_;
  DelegateServerConfig config_ GUARDED_BY(adsMut_);
  DownlevelCreds adsSock_ GUARDED_BY(adsMut_);
  std::shared_ptr<DispatchProxyServer> dps_ GUARDED_BY(adsMut_);
  const Context backgroundDelegateserverCtx_;
  DelegateHooks hooks_;
  GuessLimit guesses_;
  RefusalEvents refusals_;
};

// The action "delegate-server".
Error TaskLaunchDelegateServer(const Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::delegate
