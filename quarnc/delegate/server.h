// The delegate: the per-machine service that owns the saved credentials and the
// file-name consent, keeps one relay running for the signed-in account, answers the
// HTTP API on "quarn.delegate.authentication.v1" and keeps the GUI a single instance
// through the fence on "quarnc.fence.v1".
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/localsocket/localsocket.h"
#include "lib/sync/channel.h"
#include "quarnc/config/config.h"
#include "quarnc/delegate/creds.h"
#include "quarnc/delegate/http.h"
#include "quarnc/delegate/legacy/legacy.h"
#include "quarnc/delegate/relay.h"
#include "quarnc/job/profilecache.h"

namespace quarnc::delegate {

inline constexpr const char* kAuthPipe = "quarn.delegate.authentication.v1";
inline constexpr const char* kFencePipe = "quarnc.fence.v1";
inline constexpr const char* kRelayPipePrefix = "quarn.dispatch-server.v3.";

struct DelegateHooks {
  RelayHooks Relay = DefaultRelayHooks();
  std::function<lib::Result<job::ProfilePtr>(const config::CommandLineArguments&)> FetchProfile =
      [](const config::CommandLineArguments& a) { return job::GetProfile_noCache(a); };
  legacy::Hooks Legacy = legacy::DefaultHooks();
};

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
  void save();  // under adsMut_
  void stopRelay();  // under adsMut_
  void restartRelayLater();
  bool passwordMatches(const HttpRequest& req);  // under adsMut_
  // Whether c are the saved credentials (the password compared in constant time).
  bool isSavedSignIn(const UplevelCreds& c);
  // The same, with adsMut_ held.
  bool savedSignInLocked(const UplevelCreds& c) const;
  // 403 "not authorised" for a caller that may not do what, with a warning event that
  // names its uid. Takes no lock.
  HttpReply refused(const lib::localsocket::PeerCred& peer, const std::string& what) const;
  HttpReply delegateRunBackup(const HttpRequest& req);
  // Accepts fence connections until the listener fails or is closed; that error.
  Error FenceListenWorker();
  Error FenceMasterWorker(lib::localsocket::Conn& c, const std::shared_ptr<FenceQueue>& q);
  Error FenceChildWorker(lib::localsocket::Conn& c, const std::shared_ptr<FenceQueue>& q);

  std::unique_ptr<lib::localsocket::Listener> fenceSock_;
  std::mutex fenceMasterMut_;
  std::shared_ptr<FenceQueue> fenceMaster_;
  std::unique_ptr<lib::localsocket::Listener> sock_;
  const std::string deviceID_;
  std::mutex adsMut_;
  DelegateServerConfig config_;
  DownlevelCreds adsSock_;
  std::shared_ptr<DispatchProxyServer> dps_;
  const Context backgroundDelegateserverCtx_;
  DelegateHooks hooks_;
};

// The action "delegate-server".
Error TaskLaunchDelegateServer(const Context& ctx, config::CommandLineArguments& args);

}  // namespace quarnc::delegate
