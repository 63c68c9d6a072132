#include "quarnc/job/lifecycle.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "lib/lineproto/control.h"
#include "lib/retry/retry.h"
#include "quarnc/job/api.h"
#include "quarnc/job/controlstatements/controlstatements.h"
#include "quarnc/job/runningjobs/runningjobs.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/windowseventlog/windowseventlog.h"
#include "quarnc/terminator/terminator.h"

namespace quarnc::job {

namespace control = lib::lineproto::control;

namespace wel = tasks::windowseventlog;
using libquarn::Severity;

namespace {

std::function<void(int)>& ExitFn() {
  static std::function<void(int)> fn = [](int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
  };
  return fn;
}

// The job's creation, tried again while the server cannot be reached or its reply is
// lost, as the job's log lines are; a refusal by the server is final. A lost reply may
// come after the server made the job: before each further attempt, a running job that
// carries this process's cancel key is taken as this one, so that no second record is
// made while the first stays running.
lib::Result<std::string> CreateJob(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                                   libquarn::JobClassification classification, std::string_view sourceID,
                                   std::string_view destinationID) {
  auto term = terminator::ProcessTerminator();
  const std::string key = term ? term->Guid : std::string();
  std::string id;
  lib::Error refusal;
  bool tried = false;
  lib::Error err = lib::retry::Call(lib::context::WithoutCancel(ctx), [&](const lib::context::Context&) -> lib::retry::Outcome {
    if (tried && !key.empty()) {
      auto list = GetJobList(args);
      if (!list) return {list.error(), true};
      for (const auto& d : *list) {
        if (d.CancellationID == key && runningjobs::Running(d)) {
          id = d.GUID;
          return {};
        }
      }
    }
    tried = true;
    auto made = job_create(args, classification, sourceID, destinationID);
    if (made) {
      id = *made;
      return {};
    }
    const bool lost = lib::errors::As<ErrRemoteMalformed>(made.error()) != nullptr;
    if (!lost) refusal = made.error();
    return {made.error(), lost};
  });
  if (refusal) return lib::Fail(refusal);
  if (err) return lib::Fail(err);
  return id;
}

std::string Letter(Severity s) {
  char c = static_cast<char>(s);
  return c ? std::string(1, c) : std::string();
}

}  // namespace

void SetExitForTest(std::function<void(int)> exitFn) { ExitFn() = std::move(exitFn); }
void ExitProcess(int code) { ExitFn()(code); }

void JobToJobInProgress(const lib::context::Context& ctx, const config::CommandLineArguments& args,
                        std::string_view jobID,
                        const std::function<void(const lib::context::Context&, JobInProgress&)>& body) {
  JobInProgress jip(ctx, args, std::string(jobID));
  body(ctx, jip);
  for (const lib::Error& e : jip.WaitClose()) sz::Warning("Communication issue: " + e.Text());
}

void RunTaskFunc(const lib::context::Context& ctx, const config::CommandLineArguments& args, std::string_view sourceID,
                 std::string_view destinationID, libquarn::JobClassification classification, const TaskFunc& task) {
  auto jobID = CreateJob(ctx, args, classification, sourceID, destinationID);
  if (!jobID) {
    sz::Fatal(lib::fmt::Sprintf(sz::Tr("Couldn't get job token from backup server (%s)"), jobID.error().Text()));
    ExitFn()(1);
    return;
  }
  // Recorded for every kind of job: also one whose record is meant to outlive this
  // process (an update's, which its installer ends) stays running for ever when the
  // process ends before it handed the record over.
  auto running = runningjobs::Registration::Begin(args, *jobID);
  // The jobs that processes of this account left running are completed beside this one,
  // each call made once: what is left waits for the next pass.
  std::jthread sweep([sweepArgs = args] { runningjobs::CompleteAbandonedJobs(sweepArgs, false); });
  wel::Log(wel::kJobStarted, *jobID, "Started", "I");
  // The line by which this process names its server job to the parent that started it.
  controlstatements::PrintLine(control::Text(control::kJobRef, *jobID));

  CommandCompletion cc;
  JobToJobInProgress(ctx, args, *jobID, [&](const lib::context::Context& c, JobInProgress& jip) {
    auto term = terminator::ProcessTerminator();
    int handler = -1;
    if (term) handler = term->RegisterSignalHandler([&jip] { jip.LogInfo("Cancelling operation..."); });
    struct Unregister {
      std::shared_ptr<terminator::Terminator> t;
      int h;
      ~Unregister() {
        if (t) t->UnregisterSignalHandler(h);
      }
    } unregister{term, handler};
    cc = task(c, args, jip);
    if (cc.Sev == Severity::Info) {
      jip.LogInfo(sz::Tr("Operation completed successfully."));
    } else {
      // The severity is a word of the sentence, so it is read in the sentence's language.
      const std::string severity = cc.Sev == Severity::Error     ? sz::Tr("Error")
                                   : cc.Sev == Severity::Warning ? sz::Tr("Warning")
                                                                 : libquarn::Format(cc.Sev);
      jip.LogInfo(lib::fmt::Sprintf(sz::Tr("Operation completed (%s)."), severity));
    }
  });
  wel::Log(wel::kJobFinished, *jobID, "Finished", Letter(cc.Sev));

  // A cancelled job is still completed: the completion does not listen to ctx.
  lib::Error err = lib::retry::Call(lib::context::WithoutCancel(ctx),
                                    lib::retry::AnyErrorIsRetryable([&](const lib::context::Context&) {
                                      return SetJobStatus(args, *jobID, cc.GetJobStatus(), cc);
                                    }));
  // Left in the folder when the record could not be completed: whoever looks next
  // completes it.
  if (!err && running) running->Done();
  sweep.join();
  if (err) {
    sz::Fatal("Can't close job: " + err.Text());
    ExitFn()(1);
  }
}

Fields CompletionFields(const CommandCompletion& cc) {
  const reportedStats& s = cc.Stats;
  Fields f = {{"SetTotalDirs", std::to_string(s.Dirs)},
              {"SetTotalFiles", std::to_string(s.Files)},
              {"SetTotalSize", std::to_string(s.Size)},
              {"SetTotalChunks", std::to_string(s.Chunks)},
              {"SetUploadSize", std::to_string(s.UploadSize)},
              {"SetDownloadSize", std::to_string(s.DownloadSize)},
              {"SetDestSizeStart", std::to_string(s.RepoSizeMeasureStart)},
              {"SetDestSizeEnd", std::to_string(s.RepoSizeMeasureEnd)},
              {"SetDestSize", std::to_string(s.RepoSize)}};
  if (s.VaultStats.MeasureStarted != 0) {
    if (auto json = lib::json::Marshal(s.VaultStats)) f.emplace_back("SetVaultStats", *json);
  }
  if (cc.ExclusiveLock) f.emplace_back("ExclusiveLock", "1");
  if (!cc.SnapshotID.empty()) f.emplace_back("SnapshotID", cc.SnapshotID);
  return f;
}

lib::Error SetJobStatus(const config::Session& session, std::string_view jobID, libquarn::JobStatus status,
                        const CommandCompletion& cc) {
  return SetJobStatus(session, jobID, status, CompletionFields(cc));
}

std::optional<libquarn::BackupJobDetail> LastJobIn(const std::vector<libquarn::BackupJobDetail>& jobs,
                                                   std::string_view sourceID, std::string_view destinationID) {
  const libquarn::BackupJobDetail* best = nullptr;
  int64_t bestStart = 0;
  for (const auto& j : jobs) {
    if (j.SourceGUID != sourceID || j.DestinationGUID != destinationID) continue;
    if (j.StartTime >= bestStart) {
      best = &j;
      bestStart = j.StartTime;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

lib::Result<std::optional<libquarn::BackupJobDetail>> LastJobFor(const config::Session& session,
                                                                 std::string_view sourceID,
                                                                 std::string_view destinationID) {
  auto jobs = GetJobList(session);
  if (!jobs) return lib::Fail(jobs.error());
  return LastJobIn(*jobs, sourceID, destinationID);
}

}  // namespace quarnc::job
