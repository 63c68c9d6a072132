#include "quarnc/tasks/dispatch/dispatch.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "lib/fmt/sprintf.h"
#include "lib/fs/fs.h"
#include "lib/json/json.h"
#include "lib/lineproto/control.h"
#include "lib/lineproto/dcontrol.h"
#include "lib/retry/retry.h"
#include "lib/osinfo/osinfo.h"
#include "quarnc/tasks/dispatch/datachannel.h"
#include "quarnc/tasks/dispatch/schedule.h"
#include "quarnc/tasks/update/update.h"
#include "lib/version/version.h"
#include "libquarn/scheduler.h"
#include "quarnc/job/api.h"
#include "quarnc/job/lifecycle.h"
#include "quarnc/job/profilecache.h"
#include "quarnc/job/runningjobs/runningjobs.h"
#include "quarnc/process/quarnprocess/quarnprocess.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"
#include "quarnc/terminator/terminator.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::tasks::dispatch {

namespace {

using namespace std::chrono_literals;
namespace control = lib::lineproto::control;
namespace dcontrol = lib::lineproto::dcontrol;

// The server says something at least this often ("KA" at the least).
constexpr auto kReadLimit = 120s;

// Lines of several tasks never interleave: each goes out whole under one lock.
bool WriteStdoutLocked(std::string_view text) {
  static lib::sync::Mutex mu;
  lib::sync::MutexLock l(mu);
  return stdio::WriteStdout(text);
}

int64_t UnixNow(const Context& ctx) {
  return std::chrono::duration_cast<std::chrono::seconds>(ctx.Clock().Now().time_since_epoch()).count();
}

// The rule's Protected Item belongs to this device.
bool OwnedHere(const libquarn::UserProfileConfig& p, const libquarn::BackupRuleConfig& rule,
               const std::string& device) {
  if (!p.Sources) return false;
  auto it = p.Sources->find(rule.Source);
  return it != p.Sources->end() && it->second.OwnerDevice == device;
}

}  // namespace

lib::Result<int64_t> SystemUptime() {
  std::ifstream in("/proc/uptime");
  double up = -1;
  if (!(in >> up) || up < 0) return lib::Fail(lib::errors::New("The system's uptime cannot be read"));
  return static_cast<int64_t>(up);
}

Hooks DefaultHooks() {
  Hooks h;
  h.Write = WriteStdoutLocked;
  h.Uptime = SystemUptime;
  h.RunChild = [](const Context& ctx, const process::LaunchableProcess& p, const process::LineFunc& line) {
    return p.Run(ctx, line, line);
  };
  h.Exit = [](int code) { std::_Exit(code); };
  h.CompleteAbandonedJobs = [](const config::CommandLineArguments& cfg) {
    job::runningjobs::CompleteAbandonedJobs(cfg);
  };
  return h;
}

DispatcherServer::DispatcherServer(const config::CommandLineArguments& cfg, bool allowFilenames, Hooks hooks)
    : cfg_(cfg),
      hooks_(std::move(hooks)),
      lastRunTime_(std::chrono::duration_cast<std::chrono::seconds>(
                       lib::clock::Real()->Now().time_since_epoch())
                       .count()),
      allowFilenames_(allowFilenames) {}

std::shared_ptr<DispatcherServer> DispatcherServer::NewDispatcherServer(const config::CommandLineArguments& cfg,
                                                                        bool allowFilenames, Hooks hooks) {
  return std::shared_ptr<DispatcherServer>(new DispatcherServer(cfg, allowFilenames, std::move(hooks)));
}

void DispatcherServer::exitNow(int code) {
  {
    lib::sync::MutexLock l(rpcMu_);
    if (rpcListener_) rpcListener_->Close();
  }
  hooks_.Exit(code);
}

void DispatcherServer::Go(std::function<void(DispatcherServer&)> fn) {
  tasks_.Go([self = shared_from_this(), fn = std::move(fn)] { fn(*self); });
}

void DispatcherServer::WaitTasks() { tasks_.Wait(); }

bool DispatcherServer::WriteLine(std::string_view line) const {
  // Every GUI reads these lines as the dispatcher's own: a value that holds a line
  // feed would add lines of its own (a forged job start or sign-out), so the whole
  // line is refused. Every reader (the relay, the GUI) ends a line at a line feed
  // alone, so a carriage return travels as the text it is: a child's progress that
  // writes over itself, a name that holds one.
  if (line.find('\n') != std::string_view::npos) {
    sz::Warning(lib::fmt::Sprintf(sz::Tr("Refused to report a line that holds a line break: %s"),
                                  lib::fmt::Quote(line.substr(0, 120))));
    return false;
  }
  std::string text(line);
  text += '\n';
  return hooks_.Write(text);
}

Error DispatcherServer::Run(const Context& ctx) {
  lastRunTime_ = UnixNow(ctx);
  if (auto p = job::GetProfile(cfg_); !p) {
    sz::Fatal(p.error().Text());
    return p.error();
  }
  // An update's installer stops the dispatcher that started it: the new one completes
  // the waiting job once it has settled.
  Go([ctx](DispatcherServer& d) {
    if (lib::context::Sleep(ctx, 15s)) return;
    config::CommandLineArguments a = d.cfg_;
    update::CleanUpSoftwareUpdates(ctx, a).Ignore();
    update::CleanUpSoftwareUpdates_Elevate(ctx, a);
  });

  // The delegate ends the dispatcher through its cancel key: at once, before any
  // other handler, and with a code that says it did not end of its own accord.
  if (auto t = terminator::ProcessTerminator()) {
    t->RegisterSignalHandler([self = shared_from_this()] { self->exitNow(1); });
  }
  Go([ctx](DispatcherServer& d) { d.maybePCHasJustBooted(ctx); });

  std::vector<std::thread> workers;
  auto self = shared_from_this();
  workers.emplace_back([self, ctx] { self->WebsocketWorker(ctx); });
  workers.emplace_back([self, ctx] { self->ProfileRefreshWorker(ctx); });
  workers.emplace_back([self, ctx] { self->ScheduledJobWorker(ctx); });
  workers.emplace_back([self, ctx] { self->AbandonedJobsWorker(ctx); });
  // Without an endpoint key, or without its socket, the dispatcher has no local RPC.
  workers.emplace_back([self, ctx] { self->LocalconnWorker(ctx).Ignore(); });
  workers.emplace_back([self, ctx] {
    stdio::Heartbeat(ctx, "PING", self->hooks_.Write, [self] { self->exitNow(0); });
  });
  for (auto& w : workers) w.join();
  return {};
}

void DispatcherServer::RefreshProfileNow() {
  auto p = job::GetProfile_noCache(cfg_);
  if (!p) {
    if (p.error().Text().find("ERR_UNKNOWN_DEVICE") != std::string::npos) {
      WriteLine(dcontrol::Flag(dcontrol::kLogout));
    }
    return;
  }
  recalculateNextTime_.Send(Context::Background(), true).Ignore();
  WriteLine(dcontrol::Flag(dcontrol::kProfileUpdate));
}

void DispatcherServer::ProfileRefreshWorker(const Context& ctx) {
  while (!lib::context::Sleep(ctx, 600s)) RefreshProfileNow();
}

void DispatcherServer::maybePCHasJustBooted(const Context& ctx) {
  auto up = hooks_.Uptime();
  if (up && *up <= 600) pcHasJustBooted(ctx);
}

void DispatcherServer::pcHasJustBooted(const Context& ctx) {
  auto p = job::GetProfile(cfg_);
  if (!p || !(*p)->BackupRules) return;
  for (const auto& [id, rule] : *(*p)->BackupRules) {
    // Only this device's items: a rule of another computer's item would back up
    // this computer under that item's name.
    if (!OwnedHere(**p, rule, cfg_.CurrentDeviceID)) continue;
    if (rule.EventTriggers.OnPCBoot) {
      Go([ctx, id](DispatcherServer& d) { d.SpawnNow(ctx, id); });
    }
    if (rule.EventTriggers.OnPCBootIfLastJobMissed) {
      Go([ctx, id](DispatcherServer& d) { d.SpawnBackupNow_IfLastJobMissed(ctx, id); });
    }
  }
}

void DispatcherServer::SpawnBackupNow_IfLastJobMissed(const Context& ctx, const std::string& ruleID) {
  auto p = job::GetProfile(cfg_);
  if (!p || !(*p)->BackupRules) return;
  auto it = (*p)->BackupRules->find(ruleID);
  if (it == (*p)->BackupRules->end()) return;
  auto last = job::LastJobFor(cfg_, it->second.Source, it->second.Destination);
  if (!last || !*last || (*last)->Status != libquarn::JobStatus::Missed) return;
  SpawnNow(ctx, ruleID);
}

std::chrono::microseconds ReconnectWait(std::mt19937_64& rng) {
  std::uniform_int_distribution<int64_t> extra(0, 10'000'000 - 1);
  return 30s + std::chrono::microseconds(extra(rng));
}

void DispatcherServer::WebsocketWorker(const Context& ctx) {
  std::mt19937_64 rng(std::random_device{}());
  for (bool first = true;; first = false) {
    if (!first && lib::context::Sleep(ctx, ReconnectWait(rng))) return;
    // A server that takes the connection but never answers the login would otherwise
    // leave the dispatcher without a connection for good: the read limit applies to
    // the login too.
    auto [loginCtx, endLogin] = lib::context::WithTimeout(ctx, kReadLimit);
    auto conn = job::ConnectWebsocket(loginCtx, cfg_, kStreamPath);
    endLogin();
    if (!conn) {
      if (ctx.Done()) return;
      continue;
    }
    auto [connCtx, cancelConn] = lib::context::WithCancel(ctx);
    singleWebsocketWorker(connCtx, **conn);
    cancelConn();
    if (ctx.Done()) return;
  }
}

void DispatcherServer::singleWebsocketWorker(const Context& connCtx, job::WebsocketConn& conn) {
  struct CloseOnExit {
    job::WebsocketConn& c;
    ~CloseOnExit() { c.Close(); }
  } closer{conn};
  std::vector<std::string> hello = {"APPVERSION " + std::string(lib::version::kVersion),
                                    "APPPLATFORM windows-x86_64/amd64", "DEVICEID " + cfg_.CurrentDeviceID};
  if (AllowFilenames()) hello.push_back("ALLOWS_FILENAMES");
  if (auto os = lib::osinfo::GetJSON()) hello.push_back("APPPLATFORM_VERSION " + *os);
  for (const auto& h : hello) {
    if (conn.WriteText(connCtx, h)) return;
  }
  for (;;) {
    auto [readCtx, cancelRead] = lib::context::WithTimeout(connCtx, kReadLimit);
    auto msg = conn.ReadMessage(readCtx);
    cancelRead();
    if (!msg) return;
    HandleMessage(connCtx, *msg, &conn);
  }
}

void DispatcherServer::HandleMessage(const Context& connCtx, std::string_view message, job::WebsocketConn* conn) {
  auto c = ParseServerCommand(message);
  if (!c) return;
  // Jobs outlive the connection and the dispatcher's own cancellation: only their
  // cancel keys stop them.
  const Context jobCtx = lib::context::WithoutCancel(connCtx);
  switch (c->Kind) {
    case CommandKind::KeepAlive:
      return;
    case CommandKind::TerminateProcess:
      exitNow(0);
      return;
    case CommandKind::ProfileUpdated:
      Go([](DispatcherServer& d) { d.RefreshProfileNow(); });
      return;
    case CommandKind::NewsUpdate:
      WriteLine(dcontrol::Flag(dcontrol::kNewsUpdate));
      return;
    case CommandKind::Cancel:
      Go([key = c->Args.at(0)](DispatcherServer& d) { d.SpawnCancel(key); });
      return;
    case CommandKind::RunBackup:
      // As every command of the server: a rule ID it may not name is refused, with a
      // record. The profile (fetched on the task) names the rule's item for the GUIs.
      Go([jobCtx, cmd = *c](DispatcherServer& d) {
        auto p = job::GetProfile(d.cfg_);
        if (auto child = ChildForCommand(cmd, d.cfg_, p ? p->get() : nullptr)) d.SpawnProc(jobCtx, *child);
      });
      return;
    case CommandKind::ImportSources:
    case CommandKind::VaultSnapshots:
    case CommandKind::JobFiles:
      if (!conn) return;
      if (hooks_.DataRequest) {
        hooks_.DataRequest(connCtx, *c, *conn);
      } else {
        AnswerDataRequest(connCtx, *c, *conn, cfg_, [self = shared_from_this()] { return self->AllowFilenames(); });
      }
      return;
    default:
      break;
  }
  if (auto child = ChildForCommand(*c, cfg_, nullptr)) {
    Go([jobCtx, child = std::move(*child)](DispatcherServer& d) { d.SpawnProc(jobCtx, child); });
  }
}

void DispatcherServer::ScheduledJobWorker(const Context& ctx) {
  ScheduleTimer t;
  t.Due = [this](int64_t after) {
    auto p = job::GetProfile(cfg_);
    if (!p) return std::vector<libquarn::BackupJobRuntime>{};
    auto zone = libquarn::ScheduleZone::LoadOrLocal((*p)->LocalTimezone);
    return libquarn::GetNextBackupJobRuntime(**p, cfg_.CurrentDeviceID, after, zone);
  };
  t.Start = [this, ctx](const std::string& rule) {
    Go([ctx, rule](DispatcherServer& d) { d.SpawnNow(ctx, rule); });
  };
  RunScheduleTimer(ctx, recalculateNextTime_, lastRunTime_, t);
}

void DispatcherServer::SpawnNow(const Context& ctx, const std::string& rule) {
  auto p = job::GetProfile(cfg_);
  SpawnProc(ctx, BackupRuleChild(cfg_, rule, p ? p->get() : nullptr));
}

void DispatcherServer::SpawnProc(const Context& ctx, const ChildJob& child) {
  if (!child.Refused.empty()) {
    sz::Warning(child.Refused);
    // On a task of its own: a server that is away may keep it retrying for minutes.
    Go([child](DispatcherServer& d) { d.recordRefusal(child); });
    return;
  }
  const std::string ref = lib::fs::NewUUID();
  process::Environment env;
  auto p = process::quarnprocess::New(&env, child.Args);
  p.SetStdinString(child.Stdin);
  // A job reports to the server itself and is stopped through its key: it runs on when
  // the dispatcher ends, whatever ends it.
  p.OutlivesParent = true;
  // A job whose start cannot be reported is not started: no GUI could follow it.
  if (!WriteLine(dcontrol::FormatJob(dcontrol::kJobStart, ref, child.Description))) return;
  if (const std::string& key = env[terminator::kEnvKey]; !key.empty()) {
    WriteLine(dcontrol::FormatJob(dcontrol::kJobTermKey, ref, key));
  }
  const std::string msg = dcontrol::FormatJob(dcontrol::kJobMsg, ref, "");  // each line follows
  AnnouncedJob announced;
  Error e = hooks_.RunChild(ctx, p, [&](const std::string& line) {
    announced.See(line);
    WriteLine(msg + line);
  });
  WriteLine(dcontrol::FormatJob(dcontrol::kJobEnd, ref, e ? "1" : "0"));
  // On a task of its own: a server that is away may keep it retrying for minutes,
  // which must hold up neither the job's end nor a caller waiting for it.
  if (e && !child.JobOutlivesProcess) {
    Go([jobs = announced.Take(), key = env[terminator::kEnvKey], e](DispatcherServer& d) {
      d.completeAbandonedJobs(jobs, key, e);
    });
  }
}

void AnnouncedJob::See(const std::string& line) {
  if (!jobs_.empty()) return;
  if (auto named = control::ParseText(line, control::kJobRef); named && !named->empty()) jobs_.emplace_back(*named);
}

void DispatcherServer::completeAbandonedJobs(std::vector<std::string> jobs, const std::string& key, const Error& how) {
  const auto* end = lib::errors::As<process::ExitError>(how);
  if (!end) return;
  // Nothing cancels this: the records must not stay running for ever. Each step is
  // retried on its own, so that a retried completion does not log its line twice.
  const Context bg = Context::Background();
  if (jobs.empty() && !key.empty()) {
    // Ended between creating its job and naming it: the job carries the child's key.
    lib::retry::Call(bg, lib::retry::AnyErrorIsRetryable([&](const Context&) -> Error {
      auto list = job::GetJobList(cfg_);
      if (!list) return list.error();
      for (const auto& d : *list) {
        if (d.CancellationID == key && job::runningjobs::Running(d)) jobs.push_back(d.GUID);
      }
      return {};
    })).Ignore();
  }
  const std::string text =
      end->Signal() ? lib::fmt::Sprintf(sz::Tr("The job's process ended unexpectedly (signal %d)."), end->Signal())
                    : lib::fmt::Sprintf(sz::Tr("The job's process ended unexpectedly (exit code %d)."), end->Code());
  // Through the job's entry in the running-jobs folder, where it wrote one: a sweep of
  // another process that found it first completes it instead, never both.
  for (const auto& id : jobs) job::runningjobs::CompleteJobOfEndedProcess(cfg_, id, text, key);
}

void DispatcherServer::AbandonedJobsWorker(const Context& ctx) {
  if (!hooks_.CompleteAbandonedJobs) return;
  do {
    // On a task of its own, one at a time: a server that is away keeps a sweep
    // retrying for minutes, which must not hold up the dispatcher's end.
    if (!sweeping_.exchange(true)) {
      Go([](DispatcherServer& d) {
        d.hooks_.CompleteAbandonedJobs(d.cfg_);
        d.sweeping_ = false;
      });
    }
  } while (!lib::context::Sleep(ctx, job::runningjobs::kSweepPeriod));
}

namespace {

// What a child's arguments say of the job it would have made: its kind by the action,
// its Protected Item and Storage Vault by their flags.
struct RefusedJob {
  libquarn::JobClassification Classification = libquarn::JobClassification::Default;
  std::string SourceID, DestinationID;
};

RefusedJob RefusedJobOf(const std::vector<std::string>& args) {
  using C = libquarn::JobClassification;
  static const std::map<std::string_view, C> kKinds = {
      {"run-backup", C::Backup},       {"restore", C::Restore},       {"run-retention", C::Cleanup},
      {"run-unlock", C::Unlock},       {"delete-snapshot", C::Delete}, {"update-software", C::Update},
      {"import-apply", C::Import},     {"run-reindex", C::Reindex},   {"run-deepverify", C::Verify},
  };
  RefusedJob j;
  for (size_t i = 0; i + 1 < args.size(); i++) {
    if (args[i] == "-Action") {
      if (auto k = kKinds.find(args[i + 1]); k != kKinds.end()) j.Classification = k->second;
    } else if (args[i] == "-Source") {
      j.SourceID = args[i + 1];
    } else if (args[i] == "-Destination") {
      j.DestinationID = args[i + 1];
    }
  }
  return j;
}

}  // namespace

void DispatcherServer::recordRefusal(const ChildJob& child) {
  const RefusedJob what = RefusedJobOf(child.Args);
  const Context bg = Context::Background();
  std::string jobID;
  Error err = lib::retry::Call(bg, lib::retry::AnyErrorIsRetryable([&](const Context&) -> Error {
    auto id = job::job_create(cfg_, what.Classification, what.SourceID, what.DestinationID);
    if (!id) return id.error();
    jobID = *id;
    return {};
  }));
  if (err) {
    sz::Warning("Communication issue: " + err.Text());
    return;
  }
  job::runningjobs::FailJob(cfg_, jobID, child.Refused);
}

void DispatcherServer::SpawnCustomNow(const Context& ctx, const std::string& item, const std::string& vault,
                                      const libquarn::BackupJobAdvancedOptions& options) {
  SpawnProc(ctx, CustomBackupChild(cfg_, item, vault, &options));
}

void DispatcherServer::SpawnCancel(const std::string& key) {
  if (key.empty()) return;
  // A key that no process owns is dropped once the retries are spent.
  terminator::TerminateOther(key).Ignore();
}

Error DispatchTask(const Context& ctx, const config::CommandLineArguments& args) {
  const char* consent = std::getenv(kConsentEnv);
  auto d = DispatcherServer::NewDispatcherServer(args, consent && std::string_view(consent) == "allow");
  const bool failed = static_cast<bool>(d->Run(ctx));
  // The fatal line is out; a failed start must not look like success. Either way the
  // process ends here, at once: tasks may still be waiting for job children, which run
  // on as processes of their own, and must not meet the program's teardown.
  std::fflush(nullptr);
  std::_Exit(failed ? 1 : 0);
}

}  // namespace quarnc::tasks::dispatch
