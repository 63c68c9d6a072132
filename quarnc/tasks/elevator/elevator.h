// The elevator: a torvik process with administrator rights (root here) that serves the
// local socket "quarnc.elevator.v1" to every local account and runs the steps that need
// those rights for the processes that forward them. It serves only clients that run
// its own program file, and of their commands runs only "cmd" invocations of the
// actions that the system forwards to it, each as a torvik child whose output lines and
// result go back over the connection.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "quarnc/config/config.h"
#include "quarnc/delegate/creds.h"
#include "lib/localsocket/localsocket.h"
#include "quarnc/elevator/elevator.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::tasks::elevator {

using lib::Error;

// Commands run at the same time; more wait for one of them to end.
inline constexpr int kMaxConcurrentCommands = 16;
// Of those, the most that the accounts other than root and the administrators hold
// together: the rest are kept for root and the administrators, whose steps (a software
// update among them) no number of other accounts can keep waiting.
inline constexpr int kMaxOrdinaryCommands = 12;
// The most that one of those accounts (peer uid) holds: well below their share, so
// that one account, or two, never hold what the others need.
inline constexpr int kMaxCommandsPerAccount = 4;
// Connections of one account that hold no slot yet (their command line still to come,
// or waiting for a slot), and of all accounts: more are answered "busy" at once. An
// idle connection holds only one of these, and only until CommandLineLimit.
inline constexpr int kMaxWaitingPerAccount = 8;
inline constexpr int kMaxWaiting = 256;
// Connections one account may have open at once, waiting or served; more are closed.
inline constexpr int kMaxConnectionsPerAccount = 64;

// The elevator's command slots, shared out as the constants above say.
class CommandSlots {
 public:
  // Takes a slot for the account (privileged: root or an administrator), waiting until
  // one is free; false when ctx ends or limit passes first.
  bool Take(const lib::context::Context& ctx, uid_t account, bool privileged, std::chrono::milliseconds limit);
  void Release(uid_t account, bool privileged);

 private:
  bool freeFor(uid_t account, bool privileged) const REQUIRES(mu_);
  lib::sync::Mutex mu_;
  std::condition_variable cv_;
  int all_ GUARDED_BY(mu_) = 0;
  int ordinary_ GUARDED_BY(mu_) = 0;
  std::map<uid_t, int> held_ GUARDED_BY(mu_);  // by the accounts that are not privileged
};

// Hands one update to the client: type, line and number of an ElevatorProcessUpdate.
using Transmit = std::function<void(int type, const std::string& line, int64_t num)>;

// Nothing when program (the elevator's own file) and its folder belong to root and no
// other account can change them; otherwise why the elevator must not serve from there.
Error CheckProgramFolder(const std::string& program);

class ElevatorServer {
 public:
  // Whether a client is served: by default, when it runs the elevator's own program
  // file. Anyone else is closed without a byte read.
  std::function<bool(const lib::localsocket::PeerCred&)> TrustPeer = RunsElevatorProgram;

  static bool RunsElevatorProgram(const lib::localsocket::PeerCred& peer);

  // Whether a trusted client's command is run for its caller; a caller that may not
  // gets "Unsupported command". By default callers with administrator rights (root or
  // a member of the administrators' group, as delegate::IsAdministrator judges it), and
  // anyone's request for the account that this computer is signed in to
  // (ForSignedInAccount), which a user's GUI needs for the steps of that account's own
  // jobs.
  std::function<bool(const lib::localsocket::PeerCred&, const ::quarnc::elevator::ElevatorCommand&)> AllowCaller =
      CallerIsAdministratorOrSignedIn;

  static bool CallerIsAdministrator(const lib::localsocket::PeerCred& peer,
                                    const ::quarnc::elevator::ElevatorCommand& cmd);
  // Whether cmd's "-Server" and "-Username" are those the delegate is signed in with
  // and its password line is that account's password: then whoever sends it already
  // holds what the signed-in account's jobs run with. Each check counts as a guess of
  // the peer's account against the limit that the delegate's checks count into.
  static bool ForSignedInAccount(const lib::localsocket::PeerCred& peer,
                                 const ::quarnc::elevator::ElevatorCommand& cmd);
  static bool CallerIsAdministratorOrSignedIn(const lib::localsocket::PeerCred& peer,
                                              const ::quarnc::elevator::ElevatorCommand& cmd);

  // Whether a caller is root or an administrator, for whom a share of the slots is
  // kept (by default root and the members of the administrators' group).
  std::function<bool(const lib::localsocket::PeerCred&)> Privileged = IsRootOrAdministrator;
  static bool IsRootOrAdministrator(const lib::localsocket::PeerCred& peer);

  // How long a client has to send its command line before it is closed.
  std::chrono::milliseconds CommandLineLimit{5000};
  // Runs a command that was given a slot; unset, Execute.
  std::function<void(const lib::context::Context&, const ::quarnc::elevator::ElevatorCommand&, const Transmit&)> Run;

  // How long a command waits for a slot before it is answered "busy".
  std::chrono::milliseconds SlotWaitLimit{30000};

  // Serves the pipe until accepting fails, or until ctx is cancelled: then it stops
  // accepting, lets the running commands (cancelled with ctx) send their results and
  // returns nothing.
  Error ServerLoop(const lib::context::Context& ctx);
};

// Nothing when the elevator runs cmd; otherwise why not. Runs only "cmd" invocations
// of an action that the system forwards to the elevator (found with the front end's
// own flag parser), never one that would forward itself again, with no environment
// entries but "QUARN_SUBPROCESS" and a "QUARN_TERMINATE" cancel key of UUID form.
Error CheckCommand(const ::quarnc::elevator::ElevatorCommand& cmd);

// Runs a received command under ctx and reports through transmit, the 13003 result
// last. A refused command gets "Unsupported command" and a result of 1.
void Execute(const lib::context::Context& ctx, const ::quarnc::elevator::ElevatorCommand& cmd,
             const Transmit& transmit);

// "elevator-server": serves until the process ends; a failure to serve is a warning,
// and the action succeeds.
Error TaskElevatorServer(const lib::context::Context& ctx, const config::CommandLineArguments& args);
// "elevator-tests": pings the elevator and prints each update as "DEBUG: {type line
// number}".
Error TaskElevatorTests(const lib::context::Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::elevator
