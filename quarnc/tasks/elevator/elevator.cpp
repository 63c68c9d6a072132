#include "quarnc/tasks/elevator/elevator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "lib/flags/flags.h"
#include "lib/localsocket/localsocket.h"
#include "quarnc/delegate/creds.h"
#include "quarnc/delegate/limits.h"
#include "quarnc/job/runners.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/quarnc.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/tasks.h"
#include "quarnc/tasks/windowseventlog/windowseventlog.h"
#include "quarnc/terminator/terminator.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::tasks::elevator {

namespace link = ::quarnc::elevator;
namespace errors = lib::errors;
using lib::context::Context;
using lib::fmt::Sprintf;
using sz::Tr;

namespace {

void Unsupported(const Transmit& transmit) {
  transmit(link::kUpdateStderr, Tr("Unsupported command") + "\n", 0);
  transmit(link::kUpdateExit, "", 1);
}

void Busy(const Transmit& transmit) { transmit(link::kUpdateBusy, Tr("The elevator is busy"), 0); }

// The connections being served. The server waits for all of them on its way out, and
// when it stops, ends those still waiting for their command (a running command is
// cancelled with the server's context and still sends its result).
class Connections {
 public:
  Connections(const ElevatorServer& server, CommandSlots& slots) : server_(server), slots_(slots) {}

  // Serves conn on a task of its own. It holds a command slot only once its command
  // line came and its caller may run it: until then it holds one of its account's
  // few waiting places, and beyond those it is answered "busy" at once.
  void Serve(const Context& ctx, std::unique_ptr<lib::localsocket::Conn> conn) {
    const uid_t account = conn->Peer().uid;
    // Root and the administrators are bounded by nothing but their own good sense.
    const bool privileged = server_.Privileged(conn->Peer());
    {
      lib::sync::MutexLock lock(mu_);
      int& mine = waiting_[account];
      if (stopping_ || (!privileged && (mine >= kMaxWaitingPerAccount || waitingAll_ >= kMaxWaiting))) {
        if (mine == 0) waiting_.erase(account);
        // A new connection's buffer takes the short answer without waiting.
        Busy([&conn](int type, const std::string& str, int64_t num) {
          auto text = link::ElevatorProcessUpdate{type, str, num}.Serialize();
          if (text) conn->Write(*text + "\n").Ignore();
        });
        conn->Close();
        return;
      }
      ++mine;
      ++waitingAll_;
      ++running_;
    }
    std::thread([this, ctx, conn = std::shared_ptr<lib::localsocket::Conn>(std::move(conn)), account] {
      bool waiting = true;
      auto leave = [&] {
        if (!waiting) return;
        waiting = false;
        lib::sync::MutexLock lock(mu_);
        if (--waiting_[account] <= 0) waiting_.erase(account);
        --waitingAll_;
      };
      ServeOne(ctx, *conn, leave);
      leave();
      conn->Close();
      lib::sync::MutexLock lock(mu_);
      --running_;
      cv_.notify_all();
    }).detach();
  }

  void Stop() {
    lib::sync::MutexLock lock(mu_);
    stopping_ = true;
    for (auto* c : reading_) c->Close();
  }

  void Wait() {
    lib::sync::MutexLock lock(mu_);
    while (running_ != 0) lock.Wait(cv_);
  }

 private:
  void ServeOne(const Context& ctx, lib::localsocket::Conn& conn, const std::function<void()>& leaveWaiting) {
    // Only our own program is served; anyone else learns nothing, not even whether a
    // command would have been read.
    if (!server_.TrustPeer(conn.Peer())) return;
    std::optional<std::string> line;
    {
      lib::sync::MutexLock lock(mu_);
      if (stopping_) return;
      reading_.insert(&conn);
      lock.Unlock();
      // A client that says nothing is closed soon: it holds only a waiting place of
      // its account, and only for this long.
      auto [limited, stopLimit] = lib::context::WithTimeout(ctx, server_.CommandLineLimit);
      auto closeOnLimit = limited.OnCancel([&conn] { conn.Close(); });
      // Exactly one command per connection: what follows its line is never looked at.
      link::LineReader reader(conn);
      auto next = reader.Next();
      closeOnLimit.Reset();
      stopLimit();
      lock.Lock();
      reading_.erase(&conn);
      if (!next || !*next) return;
      line = std::move(**next);
    }
    auto cmd = link::NewElevatorCommand(*line);
    if (!cmd) return;
    Transmit transmit = [&conn](int type, const std::string& str, int64_t num) {
      // A client that has gone away misses the rest; the command still runs to its end.
      auto text = link::ElevatorProcessUpdate{type, str, num}.Serialize();
      if (text) conn.Write(*text + "\n").Ignore();
    };
    // A ping starts nothing and is answered for anyone, without a slot; every step runs
    // with root's rights, so only a caller that holds those rights already may ask for
    // one.
    if (cmd->CommandType == link::kCommandPing) return Execute(ctx, *cmd, transmit);
    if (!server_.AllowCaller(conn.Peer(), *cmd)) return Unsupported(transmit);
    const uid_t account = conn.Peer().uid;
    const bool privileged = server_.Privileged(conn.Peer());
    const bool slot = slots_.Take(ctx, account, privileged, server_.SlotWaitLimit);
    leaveWaiting();
    if (!slot) return Busy(transmit);
    if (server_.Run) {
      server_.Run(ctx, *cmd, transmit);
    } else {
      Execute(ctx, *cmd, transmit);
    }
    slots_.Release(account, privileged);
  }

  const ElevatorServer& server_;
  CommandSlots& slots_;
  std::map<uid_t, int> waiting_;  // guarded by mu_
  int waitingAll_ = 0;
  lib::sync::Mutex mu_;
  std::condition_variable cv_;
  int running_ GUARDED_BY(mu_) = 0;
  bool stopping_ GUARDED_BY(mu_) = false;
  std::set<lib::localsocket::Conn*> reading_ GUARDED_BY(mu_);
};

}  // namespace

bool CommandSlots::freeFor(uid_t account, bool privileged) const {
  if (all_ >= kMaxConcurrentCommands) return false;
  if (privileged) return true;
  auto it = held_.find(account);
  return ordinary_ < kMaxOrdinaryCommands && (it == held_.end() || it->second < kMaxCommandsPerAccount);
}

bool CommandSlots::Take(const Context& ctx, uid_t account, bool privileged, std::chrono::milliseconds limit) {
  auto wake = ctx.OnCancel([this] {
    lib::sync::MutexLock l(mu_);
    cv_.notify_all();
  });
  lib::sync::MutexLock l(mu_);
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ctx.Done() && !freeFor(account, privileged)) {
    if (l.WaitUntil(cv_, until) == std::cv_status::timeout && !ctx.Done() && !freeFor(account, privileged)) return false;
  }
  if (ctx.Done()) return false;
  all_++;
  if (!privileged) {
    ordinary_++;
    held_[account]++;
  }
  return true;
}

void CommandSlots::Release(uid_t account, bool privileged) {
  lib::sync::MutexLock l(mu_);
  all_--;
  if (!privileged) {
    ordinary_--;
    if (--held_[account] <= 0) held_.erase(account);
  }
  cv_.notify_all();
}

bool ElevatorServer::IsRootOrAdministrator(const lib::localsocket::PeerCred& peer) {
  return peer.uid == 0 || delegate::IsAdministrator(peer);
}

bool ElevatorServer::CallerIsAdministrator(const lib::localsocket::PeerCred& peer, const link::ElevatorCommand&) {
  return delegate::IsAdministrator(peer);
}

namespace {

// The flags of a forwarded "cmd" argument list (args[0] is "cmd"), read by the front
// end's own parser.
Error ParseForwardedFlags(const std::vector<std::string>& args, config::CommandLineArguments& record,
                          FrontEndFlags& own) {
  lib::flags::FlagSet fs("cmd", lib::flags::ErrorHandling::ContinueOnError);
  fs.SetOutput([](std::string_view) {});
  fs.SetUsage([] {});
  DeclareFlags(fs, record, own);
  return fs.Parse({args.begin() + 1, args.end()});
}

}  // namespace

bool ElevatorServer::ForSignedInAccount(const lib::localsocket::PeerCred& peer, const link::ElevatorCommand& cmd) {
  if (cmd.CommandType != link::kCommandRun || !cmd.Args || cmd.Args->empty() || (*cmd.Args)[0] != "cmd") return false;
  // Read as the child will read them, so the values judged are the ones it acts on.
  config::CommandLineArguments record;
  FrontEndFlags own;
  if (ParseForwardedFlags(*cmd.Args, record, own)) return false;
  if (!own.PasswordOnStdin || record.Username.empty()) return false;
  std::string_view password(cmd.Stdin);
  const size_t nl = password.find('\n');
  if (nl == std::string_view::npos) return false;
  password = password.substr(0, nl);
  if (!password.empty() && password.back() == '\r') password.remove_suffix(1);
  // A guess of the saved password like one sent to the delegate, and counted with
  // those: the account's block holds here as there, whichever it guesses through.
  static delegate::GuessLimit guesses(*lib::clock::Real(), delegate::GuessStateFile());
  // Reserved before the check: guesses sent side by side are counted as they come, not
  // once each has been checked.
  const delegate::GuessLimit::Guess guess = guesses.Reserve(peer.uid);
  if (!guess.allowed) return false;
  if (delegate::IsSignedInAccount(record.ServerURL, record.Username, password)) {
    guesses.Succeeded(peer.uid);
    return true;
  }
  if (guess.blocked) {
    tasks::windowseventlog::Log(tasks::windowseventlog::kDelegate, "", delegate::GuessesBlockedText(peer.uid), "W");
  }
  return false;
}

bool ElevatorServer::CallerIsAdministratorOrSignedIn(const lib::localsocket::PeerCred& peer,
                                                     const link::ElevatorCommand& cmd) {
  return CallerIsAdministrator(peer, cmd) || ForSignedInAccount(peer, cmd);
}

Error CheckProgramFolder(const std::string& program) {
  // Names the elevator and its children start are looked up in this folder first, and
  // its file is what they run: whoever could change either would run code as root.
  std::filesystem::path file(program);
  for (const std::string& path : {file.parent_path().string(), file.string()}) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return errors::PathError("stat", path, errno);
    if (st.st_uid != 0) return errors::Errorf("%s belongs to the account with uid %d, not to root", path, st.st_uid);
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return errors::Errorf("%s can be changed by accounts other than root", path);
  }
  return nullptr;
}

bool ElevatorServer::RunsElevatorProgram(const lib::localsocket::PeerCred& peer) {
  auto same = link::RunsThisProgram(peer.pid);
  return same && *same;
}

Error ElevatorServer::ServerLoop(const Context& ctx) {
  lib::localsocket::ServerOptions opts;
  // The elevator serves every account of this computer; it trusts a client by the
  // program it runs, not by its account.
  opts.allowAllLocalAccounts = true;
  opts.maxConnectionsPerAccount = kMaxConnectionsPerAccount;
  auto listener = lib::localsocket::NewServer(link::kPipeName, opts);
  if (!listener) return listener.error();
  CommandSlots slots;
  Connections conns(*this, slots);
  // A cancelled elevator could only fail every command it took: it stops accepting.
  auto stopOnCancel = ctx.OnCancel([&] { (*listener)->Close(); });
  for (;;) {
    // Accepting never waits for a slot: a connection holds none until its command has
    // come, so idle connections cannot keep anyone else from being heard.
    auto conn = (*listener)->Accept();
    if (conn) {
      conns.Serve(ctx, std::move(*conn));
      continue;
    }
    stopOnCancel.Reset();
    (*listener)->Close();
    if (ctx.Done()) conns.Stop();
    conns.Wait();
    if (ctx.Done()) return nullptr;
    return errors::New(Sprintf(Tr("Failed to accept connection to elevator (%s)"), conn.error().Text()));
  }
}

Error CheckCommand(const link::ElevatorCommand& cmd) {
  if (cmd.CommandType != link::kCommandRun) return errors::Errorf("command type %d runs nothing", cmd.CommandType);
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& args = cmd.Args ? *cmd.Args : kNone;
  if (args.empty() || args[0] != "cmd") return errors::New("only cmd invocations are run");
  // The child reads the same flags the same way.
  config::CommandLineArguments record;
  FrontEndFlags own;
  if (Error e = ParseForwardedFlags(args, record, own)) return e;
  if (own.Elevate) return errors::New("the invocation would be forwarded to the elevator again");
  if (!IsElevatedAction(own.Action)) return errors::Errorf("the action %q is not run elevated", own.Action);
  if (cmd.Env) {
    for (const auto& [name, value] : *cmd.Env) {
      if (name == "QUARN_SUBPROCESS") continue;
      if (name == terminator::kEnvKey && terminator::IsWellFormedKey(value)) continue;
      return errors::Errorf("the environment entry %q is not taken", name);
    }
  }
  return nullptr;
}

void Execute(const Context& ctx, const link::ElevatorCommand& cmd, const Transmit& transmit) {
  if (cmd.CommandType == link::kCommandPing) {
    transmit(link::kUpdateStderr, Tr("Elevator") + "\n", 0);
    transmit(link::kUpdateExit, "", 0);
    return;
  }
  if (CheckCommand(cmd)) return Unsupported(transmit);

  const std::vector<std::string>& args = *cmd.Args;
  process::Environment env;
  if (cmd.Env) env.insert(cmd.Env->begin(), cmd.Env->end());
  process::LaunchableProcess child;
  if (args.size() < 2 || args[1] == "stream") {
    child = process::quarnprocess::New(&env, args);
    child.SetStdinString(cmd.Stdin);
  } else {
    child = job::StreamModeProcess(env, args, cmd.Stdin);
  }
  // Its own program file, the one its clients were checked against, wherever the
  // working folder and PATH would lead.
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) child.Command = self.string();
  Error e = child.Run(
      ctx, [&](const std::string& line) { transmit(link::kUpdateStdout, line, 0); },
      [&](const std::string& line) { transmit(link::kUpdateStderr, line, 0); });
  if (e && errors::Is(e, process::ErrCouldntStartProcess())) {
    transmit(link::kUpdateStderr, Tr("Couldn't start engine"), 0);
  }
  transmit(link::kUpdateExit, "", e ? 1 : 0);
}

Error PrepareElevatorFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return errors::PathError("readlink", "/proc/self/exe", ec.value());
  if (Error e = CheckProgramFolder(self.string())) return e;
  // Programs started by bare name are looked up in the working folder first, which for
  // the system is its installation folder, never that of whoever started the elevator.
  if (::chdir(self.parent_path().c_str()) != 0) return errors::PathError("chdir", self.parent_path().string(), errno);
  return nullptr;
}

Error TaskElevatorServer(const Context& ctx, const config::CommandLineArguments&) {
  ElevatorServer server;
  Error e = PrepareElevatorFolder();
  if (!e) e = server.ServerLoop(ctx);
  if (e) sz::Warning(Sprintf(Tr("Abandoning elevator server (%s)"), e.Text()));
  return nullptr;
}

Error TaskElevatorTests(const Context&, const config::CommandLineArguments&) {
  link::ElevatorCommand ping;
  ping.CommandType = link::kCommandPing;
  Error e = ping.TrySubmitCommand([](int type, const std::string& line, int64_t num) {
    std::string text = Sprintf("DEBUG: {%d %s %d}\n", type, line, num);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  });
  if (e) sz::Warning(Sprintf(Tr("Abandoning elevator client (%s)"), e.Text()));
  return nullptr;
}

}  // namespace quarnc::tasks::elevator
