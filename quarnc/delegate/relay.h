// The relay: keeps one dispatcher running under the saved credentials, relaunching it
// 15 seconds after every end, and copies each of its lines to every listener that
// logged in on the relay's socket with the access key. Each listener has a queue of
// its own that the relay fills without ever waiting, so one that stops reading holds
// up neither the dispatcher nor the others: a listener whose queue stays full for 10
// seconds is closed and dropped, and so is one whose queue would grow past its memory
// bound within that time, since it could only go on with lines missing.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/localsocket/localsocket.h"
#include "lib/sync/task_count.h"
#include "lib/sync/thread_safety.h"
#include "quarnc/delegate/creds.h"
#include "quarnc/process/process.h"

namespace quarnc::delegate {

using lib::Error;
using lib::context::Context;

inline constexpr const char* kRpcEndpointEnv = "QUARN_DISPATCH_LOCALMESSAGE_RPC_ENDPOINT";
// A listener's queue is full at this many lines; past it the 10 seconds run.
inline constexpr size_t kListenerQueueLines = 2048;
// What a full queue may still take during those 10 seconds.
inline constexpr size_t kListenerQueueBytes = 16 << 20;

struct RelayHooks {
  // Runs the dispatcher to its end, each line of both streams to the callback.
  std::function<Error(const Context&, const process::LaunchableProcess&, const process::LineFunc&)> RunChild;
  // One event of the delegate ("I" or "W").
  std::function<void(std::string_view text, std::string_view severity)> Event;
  // Whether the process that a job's cancel key names still runs (it serves its cancel
  // pipe): asked of the jobs that outlived their dispatcher.
  std::function<bool(std::string_view key)> JobRuns;
};
// How often the jobs that outlived their dispatcher are looked at.
inline constexpr std::chrono::seconds kOutlivingJobsPoll{2};
RelayHooks DefaultRelayHooks();

// Waits for one read of at most buf.size() bytes; the connection is closed when none
// came within the time on the context's clock.
lib::Result<size_t> ReadWithin(const Context& ctx, lib::localsocket::Conn& c, std::span<char> buf,
                               lib::clock::Duration limit);

class DispatchProxyServer : public std::enable_shared_from_this<DispatchProxyServer> {
 public:
  static lib::Result<std::shared_ptr<DispatchProxyServer>> NewDispatchProxyServer(const std::string& pipeName,
                                                                                  const std::string& accessKey,
                                                                                  const UplevelCreds& creds,
                                                                                  RelayHooks hooks);
  ~DispatchProxyServer();

  void SetPreventViewFilenames(bool prevent);
  // Starts the supervision and the accepting on tasks of their own; returns at once.
  void Start(const Context& ctx);
  void LoginClient(std::unique_ptr<lib::localsocket::Conn> c);
  void GotLine(const std::string& line);
  // Ends the relay for good: no further launch, every listener closed, the running
  // dispatcher stopped through its cancel key. Returns once the dispatcher has ended
  // and every task of the relay with it. Not for the relay's own tasks (its hooks).
  void Stop();

  size_t Listeners() const;
  // Whether key is the cancel key of a job that a dispatcher of this relay announced
  // ("DCONTROL JOBTERMKEY") and that has not ended ("DCONTROL JOBEND", or its process
  // gone once it outlived its dispatcher): the only keys that a cancel on another
  // account's behalf may reach.
  bool IsRunningJobKey(std::string_view key) const;
  // The running jobs (cancel key by job reference) that it knows of: after Stop, those
  // that outlive the relay, for the relay that takes its place.
  using JobKeys = std::map<std::string, std::string, std::less<>>;
  JobKeys RunningJobs() const;
  // Takes on the jobs of a relay that this one replaces (before Start): their keys stay
  // cancellable, and every listener gets each one's end once its process has gone.
  void AdoptJobs(const JobKeys& jobs);
  std::string LocalRpcKey() const;
  const UplevelCreds& Creds() const { return dprocCreds_; }

  // The dispatcher's command line and environment for a run with that key.
  process::LaunchableProcess launchDproc(const std::string& rpcKey) const REQUIRES_SHARED(mu_);

 private:
  struct Listener;
  DispatchProxyServer(std::unique_ptr<lib::localsocket::Listener> server, std::string accessKey, UplevelCreds creds,
                      RelayHooks hooks);
  void childProcessWorker(const Context& ctx);
  void acceptLoop();
  void writerLoop(std::shared_ptr<Listener> l);
  void drop(const std::shared_ptr<Listener>& l);
  // Keeps jobKeys_ up to date with one line of the dispatcher.
  void noteJobLine(std::string_view line);
  // The dispatcher has ended: its jobs run on (they are started to outlive it), and
  // are followed until their processes end, when every listener is told.
  void followOutlivingJobs(const Context& ctx);
  void outlivingJobsWorker(const Context& ctx);

  mutable lib::sync::SharedMutex mu_;
  const UplevelCreds dprocCreds_;
  bool lastKnownPreventViewFilenames_ GUARDED_BY(mu_) = false;
  std::unique_ptr<lib::localsocket::Listener> server_;
  const std::string accessKey_;
  lib::context::CancelFunc stopFn_ GUARDED_BY(mu_);
  Context runCtx_ GUARDED_BY(mu_);
  std::string localRpcKey_ GUARDED_BY(mu_);
  bool hasClosed_ GUARDED_BY(mu_) = false;
  bool started_ GUARDED_BY(mu_) = false;
  std::vector<std::shared_ptr<Listener>> clients_ GUARDED_BY(mu_);
  // The running jobs' cancel keys by job reference, as the dispatcher announced them.
  mutable lib::sync::Mutex jobsMu_;
  std::map<std::string, std::string, std::less<>> jobKeys_ GUARDED_BY(jobsMu_);
  // The references in jobKeys_ whose dispatcher has ended, and whether a task follows them.
  std::vector<std::string> outliving_ GUARDED_BY(jobsMu_);
  bool following_ GUARDED_BY(jobsMu_) = false;
  RelayHooks hooks_;
  lib::sync::TaskCount tasks_;
};

}  // namespace quarnc::delegate
