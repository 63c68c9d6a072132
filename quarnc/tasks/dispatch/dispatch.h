// The dispatcher: the long-running process of a signed-in account. It keeps the
// websocket to the backup server and follows its commands, runs the profile's
// schedules and boot triggers, starts one torvik child per job and reports each as
// "DCONTROL" lines on standard output, refreshes the profile every ten minutes and
// tells the delegate it is alive with a "PING" every 15 seconds.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/localsocket/localsocket.h"
#include "lib/sync/channel.h"
#include "lib/sync/task_count.h"
#include "quarnc/config/config.h"
#include "quarnc/job/websocket.h"
#include "quarnc/process/process.h"
#include "quarnc/tasks/dispatch/commands.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::tasks::dispatch {

using lib::Error;
using lib::context::Context;

inline constexpr const char* kStreamPath = "api/v1/dispatcher/stream";
inline constexpr const char* kConsentEnv = "QUARN_DISPATCH_FILENAME_CONSENT";

// What the dispatcher reaches outside itself; the defaults are the real ones.
struct Hooks {
  // Writes one whole line (line feed included) in one write; false when the reader
  // is gone. Default: standard output under one lock, so lines of tasks never mix.
  std::function<bool(std::string_view)> Write;
  // The system's uptime in whole seconds. Default: /proc/uptime.
  std::function<lib::Result<int64_t>()> Uptime;
  // Runs one child to its end, each output line to the handler. Default: the runner.
  std::function<Error(const Context&, const process::LaunchableProcess&, const process::LineFunc&)> RunChild;
  // Ends the process at once. Default: _Exit.
  std::function<void(int)> Exit;
  // A data-channel request ("IMPORT_SOURCES", "VAULT_SNAPSHOTS", "JOB_FILES") with the
  // connection's context; empty: the data channel answers them.
  std::function<void(const Context&, const ServerCommand&, job::WebsocketConn&)> DataRequest;
  // Completes the jobs of the account whose processes ended without completing them.
  // Default: those the account's running-jobs folder holds; empty: none.
  std::function<void(const config::CommandLineArguments&)> CompleteAbandonedJobs;
};
Hooks DefaultHooks();

// The server job a job process names: the first "CONTROL JOBREF" line of its output,
// which it prints before it starts any step. A later line of the same form is output of
// a step, which may quote any text, and names nothing.
class AnnouncedJob {
 public:
  void See(const std::string& line);
  // The job named, or none: what the dispatcher completes when the process dies.
  const std::vector<std::string>& Jobs() const { return jobs_; }
  std::vector<std::string> Take() { return std::move(jobs_); }

 private:
  std::vector<std::string> jobs_;
};

// Reads /proc/uptime.
lib::Result<int64_t> SystemUptime();

// How long the dispatcher waits before it connects to the server again: 30 s and a
// random part of up to 10 s, so that the devices a server restart dropped do not all
// come back in the same second.
std::chrono::microseconds ReconnectWait(std::mt19937_64& rng);

class DispatcherServer : public std::enable_shared_from_this<DispatcherServer> {
 public:
  static std::shared_ptr<DispatcherServer> NewDispatcherServer(const config::CommandLineArguments& cfg,
                                                               bool allowFilenames, Hooks hooks = DefaultHooks());

  // The start sequence; returns when every worker has ended, or with the failure of
  // the first profile fetch (already written as the fatal line).
  Error Run(const Context& ctx);

  void RefreshProfileNow();
  void ProfileRefreshWorker(const Context& ctx);
  void maybePCHasJustBooted(const Context& ctx);
  void pcHasJustBooted(const Context& ctx);
  void SpawnBackupNow_IfLastJobMissed(const Context& ctx, const std::string& rule);
  void WebsocketWorker(const Context& ctx);
  void singleWebsocketWorker(const Context& connCtx, job::WebsocketConn& conn);
  void ScheduledJobWorker(const Context& ctx);

  // Acts on one server message (the command reader's step).
  void HandleMessage(const Context& connCtx, std::string_view message, job::WebsocketConn* conn);

  // Runs one child and writes its "DCONTROL" lines; returns when it has ended.
  void SpawnProc(const Context& ctx, const ChildJob& child);
  void SpawnNow(const Context& ctx, const std::string& rule);
  void SpawnCancel(const std::string& key);
  // A backup of one item to one vault with options, as the local RPC asks for it;
  // returns when its job process has ended.
  void SpawnCustomNow(const Context& ctx, const std::string& item, const std::string& vault,
                      const libquarn::BackupJobAdvancedOptions& options);
  // Serves the local RPC until ctx ends; at once when there is no endpoint key.
  Error LocalconnWorker(const Context& ctx);

  // Waits until every task that this record started has ended (for tests; a running
  // dispatcher never waits for its tasks).
  void WaitTasks();

  bool AllowFilenames() const { return allowFilenames_.load(); }
  void SetAllowFilenames(bool v) { allowFilenames_ = v; }
  // Writes one protocol line (without its line feed).
  bool WriteLine(std::string_view line) const;

 private:
  DispatcherServer(const config::CommandLineArguments& cfg, bool allowFilenames, Hooks hooks);
  // The jobs of a child that ended (how) without completing them are completed as
  // failed, each with one line that says how its process ended: those it named, or
  // else the running ones that carry its cancel key.
  void completeAbandonedJobs(std::vector<std::string> jobs, const std::string& key, const Error& how);
  // At the start and every few minutes, the jobs that processes of this account left.
  void AbandonedJobsWorker(const Context& ctx);
  // A job record of the refused child's kind, failed with the refusal's text.
  void recordRefusal(const ChildJob& child);
  // Runs fn on a task of its own that keeps this record alive.
  void Go(std::function<void(DispatcherServer&)> fn);
  // Ends the process at once (hooks_.Exit), with the local RPC's socket and lock file
  // gone first: nothing else ends them on this way out.
  void exitNow(int code);

  const config::CommandLineArguments cfg_;
  Hooks hooks_;
  lib::sync::Channel<bool> recalculateNextTime_{16};
  std::atomic<int64_t> lastRunTime_;
  std::atomic<bool> allowFilenames_;
  std::atomic<bool> sweeping_{false};
  lib::sync::TaskCount tasks_;
  lib::sync::Mutex rpcMu_;
  std::shared_ptr<lib::localsocket::Listener> rpcListener_ GUARDED_BY(rpcMu_);
};

// The action "dispatch".
Error DispatchTask(const Context& ctx, const config::CommandLineArguments& args);

}  // namespace quarnc::tasks::dispatch
