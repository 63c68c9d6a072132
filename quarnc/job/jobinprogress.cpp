/*
 * Runs a job's log on three sides: callers of Log, a sender thread and a sampler thread. Log
 * prints a line, writes it to the event log and queues it under mu_; SendLoop takes the whole
 * queue as one batch and uploads it without the lock. Progress and totals are also kept under
 * progressMu_, where SampleLoop compares them with what it last reported. WaitClose stops the
 * sampler, lets the sender empty the queue, joins both threads and hands over the collected
 * failures.
 */
#include "quarnc/job/jobinprogress.h"

#include <cstdlib>

#include "engine1/progress.h"
#include "lib/lineproto/control.h"
#include "lib/lineproto/dcontrol.h"
#include "lib/retry/retry.h"
#include "quarnc/job/api.h"
#include "quarnc/job/controlstatements/controlstatements.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/windowseventlog/windowseventlog.h"

namespace quarnc::job {

namespace {

namespace control = lib::lineproto::control;
namespace dcontrol = lib::lineproto::dcontrol;

// Text that is empty or not a number gives 0, so a total that was not logged yet is posted as 0.
// Figures out of range stop at the end of the range.
int64_t Number(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }

}  // namespace

JobInProgress::JobInProgress(const lib::context::Context& ctx, const config::Session& session, std::string jobID)
    : jobid_(std::move(jobID)),
      session_(session),
      uploadCtx_(lib::context::WithoutCancel(ctx)),
      sampler_(lib::context::WithCancel(uploadCtx_)) {
  // Both threads use the members at once, so they start in the body, after every member has been
  // built. The sampler's context is derived from uploadCtx_, which therefore has to be declared
  // before it.
  sender_ = std::thread([this] { SendLoop(); });
  sampler_thread_ = std::thread([this] { SampleLoop(); });
}

JobInProgress::~JobInProgress() {
  // Destroying a std::thread that is still joinable ends the program, so the threads must be
  // joined before the members go. Upload failures returned here are dropped.
  if (!closed_) WaitClose();
}

void JobInProgress::Log(std::string_view message, libquarn::Severity severity) {
  libquarn::JobEntry entry;
  entry.InitFrom(std::string(message), severity, uploadCtx_.Clock());
  lib::sync::MutexLock lock(mu_);
  // Refers into entry, which is moved into the queue at the end; m must not be used after that.
  const std::string& m = entry.Message;
  if (auto info = control::ParseText(m, control::kInfo)) {
    // Shown to the parent only: the engine's progress and notes for the GUI.
    if (auto progress = control::ParseText(*info, control::kProgress)) {
      lib::sync::MutexLock p(progressMu_);
      progress_.progressLine = std::string(*progress);
      controlstatements::PrintLine(control::Text(control::kProgress, *progress));
      return;
    }
    // The engine's progress is the one control line it hands on; any other would be
    // taken by the dispatcher and every GUI as this job's own (a job of its own, a
    // snapshot ID), so it is not shown at all. Notes are shown as they are.
    if (!info->starts_with(control::kPrefix) && !info->starts_with(dcontrol::kPrefix)) {
      controlstatements::PrintLine(*info);
    }
    return;
  }
  struct Total {
    std::string_view name;
    std::string partialProgressInfo::*field;
  };
  static constexpr Total kTotals[] = {{control::kTotalDirs, &partialProgressInfo::totalDirs},
                                      {control::kTotalFiles, &partialProgressInfo::totalFiles},
                                      {control::kTotalSize, &partialProgressInfo::totalSize}};
  // A total is remembered for the sampler and still goes on as an ordinary line, unlike the INFO
  // lines above, which return before the event log and the queue.
  for (const auto& t : kTotals) {
    if (auto text = control::ParseText(m, t.name)) {
      lib::sync::MutexLock p(progressMu_);
      progress_.*t.field = std::string(*text);
    }
  }
  controlstatements::PrintLine(m);
  tasks::windowseventlog::Log(tasks::windowseventlog::kJobLogLine, jobid_, m,
                              std::string(1, static_cast<char>(entry.Severity)));
  waiting_.push_back(std::move(entry));
  cv_.notify_all();
}

void JobInProgress::LogCC(std::string_view message, libquarn::Severity severity, CommandCompletion& cc) {
  Log(message, severity);
  libquarn::Update(cc.Sev, severity);
}

CommandCompletion JobInProgress::TaskError(const CommandCompletion& cc, std::string_view message) {
  CommandCompletion copy = cc;
  LogCC(message, libquarn::Severity::Error, copy);
  return copy;
}

void JobInProgress::SendLoop() {
  for (;;) {
    std::vector<libquarn::JobEntry> batch;
    {
      lib::sync::MutexLock lock(mu_);
      while (!closing_ && waiting_.empty()) lock.Wait(cv_);
      if (waiting_.empty()) return;  // closing, and everything has been sent
      // Moving the queue out under the lock lets the upload below run without it, so Log can keep
      // adding lines meanwhile. Those form the next batch.
      batch.assign(std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
      waiting_.clear();
    }
    // Each attempt sends the same batch again, and any error leads to another attempt until the
    // retry helper gives up. The batch must stay unchanged until then, as the failure texts are
    // made from it.
    lib::Error err = lib::retry::Call(uploadCtx_, lib::retry::AnyErrorIsRetryable([&](const lib::context::Context&) {
                                        return job_message_multi_nolocal(session_, jobid_, batch);
                                      }));
    if (!err) continue;
    // A failed batch is given up; its lines are reported once per distinct text.
    std::string format = sz::Tr("Couldn't submit log to server (%s) while logging message \"%s\"");
    lib::sync::MutexLock lock(mu_);
    for (const auto& e : batch) failures_.insert(lib::fmt::Sprintf(format, err.Text(), e.Message));
  }
}

void JobInProgress::SampleLoop() {
  const lib::context::Context& ctx = sampler_.ctx;
  partialProgressInfo reported;
  for (;;) {
    // Ends at once when WaitClose cancels the context, without a last report of progress that
    // changed since the previous cycle.
    if (lib::context::Sleep(ctx, kProgressInterval)) return;
    partialProgressInfo now = Progress();
    // The comparison starts from an empty value, so a job that has logged no progress and no
    // totals posts nothing.
    if (now == reported) continue;
    // A failure is silent: the next cycle tries again while the progress differs.
    if (!reportPartialProgress(ctx.Clock(), session_, jobid_, now)) reported = now;
  }
}

partialProgressInfo JobInProgress::Progress() const {
  lib::sync::MutexLock p(progressMu_);
  return progress_;
}

std::vector<lib::Error> JobInProgress::WaitClose() {
  {
    lib::sync::MutexLock lock(mu_);
    // A later call finds the handle closed and returns an empty list; the failures are handed out
    // by the first.
    if (closed_) return {};
    closing_ = true;
    cv_.notify_all();
  }
  // Cancelled before the wait for the sender, so the sampler winds down while the last batches go
  // out.
  sampler_.cancel();
  auto notice = uploadCtx_.Clock().AfterFunc(kWaitCloseNotice, [] {
    controlstatements::PrintLine(sz::Tr("Waiting to finish logging messages..."));
  });
  // Joined without holding mu_: SendLoop needs that lock to take its batch and to record failures,
  // so holding it here would deadlock.
  if (sender_.joinable()) sender_.join();
  notice->Stop();
  if (sampler_thread_.joinable()) sampler_thread_.join();
  lib::sync::MutexLock lock(mu_);
  closed_ = true;
  std::vector<lib::Error> out;
  // The sender has ended, so the set is complete. It comes out sorted by text, not in the order of
  // the failures.
  for (const auto& f : failures_) out.push_back(lib::errors::New(f));
  return out;
}

lib::Error reportPartialProgress(const lib::clock::Clock& clock, const config::Session& session,
                                 std::string_view jobID, const partialProgressInfo& p) {
  auto line = engine1::ProgressInfoLine::Parse(p.progressLine);
  if (!line) return line.error();
  PartialProgress pp;
  pp.SetTotalDirs = Number(p.totalDirs);
  pp.SetTotalFiles = Number(p.totalFiles);
  pp.SetTotalSize = Number(p.totalSize);
  pp.SetUploadSize = line->Uploaded;
  pp.SetDownloadSize = line->Downloaded;
  pp.DataTimestamp = libquarn::UnixNow(clock);
  pp.BytesDone = static_cast<int64_t>(line->BytesDone);
  pp.ItemsDone = static_cast<int64_t>(line->ItemsDone);
  return submitJobPartialProgressInfo(session, jobID, pp);
}

}  // namespace quarnc::job
