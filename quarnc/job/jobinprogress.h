// The handle through which a job's body writes its log. Every line is printed on
// standard output (where the parent, the dispatcher or the GUI, reads it), written to
// the event log and uploaded to the server in batches; the engine's progress lines are
// set aside and reported every 30 seconds when they changed. Logging never waits for
// the network: lines wait in memory while the server is slow or away, and WaitClose
// waits until they have all been uploaded or given up.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/thread_safety.h"
#include "libquarn/jobs.h"
#include "quarnc/config/config.h"
#include "quarnc/job/completion.h"

namespace quarnc::job {

// The latest progress of a job, as the engine printed it.
struct partialProgressInfo {
  std::string progressLine;
  std::string totalFiles;
  std::string totalDirs;
  std::string totalSize;
  bool operator==(const partialProgressInfo&) const = default;
};

inline constexpr auto kProgressInterval = std::chrono::seconds(30);
inline constexpr auto kWaitCloseNotice = std::chrono::seconds(15);

class JobInProgress {
 public:
  // Starts the batch sender and the progress sampler. Their waits use the clock of
  // ctx; ctx's cancellation does not reach them (a cancelled job's last lines must
  // still reach the server).
  JobInProgress(const lib::context::Context& ctx, const config::Session& session, std::string jobID);
  // Closes the handle when WaitClose was not called.
  ~JobInProgress();
  JobInProgress(const JobInProgress&) = delete;
  JobInProgress& operator=(const JobInProgress&) = delete;

  const std::string& JobID() const { return jobid_; }

  void Log(std::string_view message, libquarn::Severity severity);
  void LogInfo(std::string_view message) { Log(message, libquarn::Severity::Info); }
  template <typename... Args>
  void LogInfoF(std::string_view format, const Args&... args) {
    LogInfo(lib::fmt::Sprintf(format, args...));
  }
  // Log, then raises cc's severity to at least the line's.
  void LogCC(std::string_view message, libquarn::Severity severity, CommandCompletion& cc);
  // LogCC with severity E on a copy of cc, which it returns.
  CommandCompletion TaskError(const CommandCompletion& cc, std::string_view message);
  template <typename... Args>
  CommandCompletion TaskErrorF(const CommandCompletion& cc, std::string_view format, const Args&... args) {
    return TaskError(cc, lib::fmt::Sprintf(format, args...));
  }

  // Ends the handle: no more lines; waits, without a limit, until every line has been
  // uploaded or given up, printing "Waiting to finish logging messages..." once when
  // that takes more than 15 seconds. Returns each distinct upload failure once.
  std::vector<lib::Error> WaitClose();

  // What the sampler would report now (tests).
  partialProgressInfo Progress() const;

 private:
  void SendLoop();
  void SampleLoop();

  std::string jobid_;
  // Its own copy: the job outlives the call that began it.
  config::Session session_;
  lib::context::Context uploadCtx_;  // never cancelled
  lib::context::WithCancelResult sampler_;

  // Orders lines: printed, event-logged and queued in call order. Taken before
  // progressMu_ when both are held.
  mutable lib::sync::Mutex mu_ ACQUIRED_BEFORE(progressMu_);
  std::condition_variable cv_;
  std::deque<libquarn::JobEntry> waiting_ GUARDED_BY(mu_);
  bool closing_ GUARDED_BY(mu_) = false;
  bool closed_ GUARDED_BY(mu_) = false;
  std::set<std::string> failures_ GUARDED_BY(mu_);

  mutable lib::sync::Mutex progressMu_;
  partialProgressInfo progress_ GUARDED_BY(progressMu_);

  std::thread sender_;
  std::thread sampler_thread_;
};

// Posts the progress to the server: the parsed progress line's figures beside the
// three totals, stamped with the clock's now. A line that does not parse sends nothing
// and is the error.
lib::Error reportPartialProgress(const lib::clock::Clock& clock, const config::Session& session,
                                 std::string_view jobID, const partialProgressInfo& p);

}  // namespace quarnc::job
