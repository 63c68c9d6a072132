// The jobs that this account's processes run: one file per job in a private folder of
// the account, written once the server made the job and removed once its process
// completed the record. A process can end without completing it (killed, its session
// or the computer gone down); whoever looks next completes such a record as failed:
// a dispatcher at its start and every few minutes, any job at its start, the process
// that saw the job's process end. A job whose process still runs is never touched: its
// process holds a lock on its file, and its process ID and start time must both match.
// Each record is completed once: a completer claims the file (the same lock) and
// removes it when it is done.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/json/record.h"
#include "libquarn/jobs.h"
#include "quarnc/config/config.h"

namespace quarnc::job::runningjobs {

// How often a dispatcher looks.
inline constexpr std::chrono::minutes kSweepPeriod{5};

// What a job's file says.
struct Entry {
  std::string JobID;
  int64_t PID = 0;
  uint64_t StartTicks = 0;  // the process's start, in clock ticks after boot
  std::string BootID;       // the boot it started in
  std::string Server;       // the account whose job it is
  std::string Username;
  // The file that the job's record was handed over to (see Registration::HandOver);
  // empty while its process alone completes it.
  std::string HandedTo;
  static constexpr auto JsonMembers() {
    using namespace lib::json;
    return Members(Member("JobID", &Entry::JobID), Member("PID", &Entry::PID),
                   Member("StartTicks", &Entry::StartTicks), Member("BootID", &Entry::BootID),
                   Member("Server", &Entry::Server), Member("Username", &Entry::Username),
                   Member("HandedTo", &Entry::HandedTo, kOmitEmpty));
  }
};

// The account's folder: "quarn/running-jobs" under $XDG_STATE_HOME (default
// $HOME/.local/state, the account's home from the system without HOME). Made on
// demand (mode 0700); refused unless it is a real folder of this account that no other
// account may write.
lib::Result<std::string> Folder();
// A folder of that name beside it ("quarn/NAME"), made and checked the same way.
lib::Result<std::string> PrivateFolder(std::string_view name);

// A process's start (PID, start ticks, boot), or an error when it is not running
// (ended, or ended and not yet reaped).
lib::Result<Entry> ProcessStamp(int64_t pid);
// Whether the entry's process still runs: the same process ID with the same start in
// the same boot. A process that cannot be looked at counts as running.
bool StillRuns(const Entry& e);

// The record of this process's job, held while the job runs.
class Registration {
 public:
  // Writes the job's file; on failure only warns on standard error (the job runs all
  // the same) and gives null.
  static std::unique_ptr<Registration> Begin(const config::Session& session, std::string_view jobID);
  // Removes the file: to be called once the job's record is completed.
  void Done();
  ~Registration();
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  friend void HandOver(std::string_view jobID, const std::string& file);
  Registration(int fd, std::string dir, Entry e);
  void handOver(const std::string& file);
  int fd_;
  std::string dir_, path_;
  Entry entry_;
};

// A job whose record outlives its process by design (an update, which its installer
// ends, is completed by the program the installer starts, from the file the job left):
// from now on that file, once it exists, holds the record. A sweep that finds the job's
// process gone leaves the record alone while the file is there, and completes it as
// for any ended process when it never came or went again without completing it. Called
// before the file is made, so that there is no moment at which both would complete the
// record. Nothing for a job of another process or one this process did not record;
// when the hand-over cannot be written the job's file goes, leaving the record to
// the named file alone.
void HandOver(std::string_view jobID, const std::string& file);

// Whether a record says its job still runs (no end time, a running status).
bool Running(const libquarn::BackupJobDetail& d);

// The one line of a record completed for its process.
std::string EndedText();

// Completes the job's record as failed (7002) with the line text, unless it is no
// longer running; each step retried with the job log queue's policy, the line logged
// at most once. True when the record is settled (completed now, or already complete).
// With processKey, only a record whose cancel key ("CancellationID") is that key is
// completed: the cancel key that the ended process was given names its job.
bool CompleteEndedJob(const config::Session& session, std::string_view jobID, const std::string& text,
                      bool retried = true, std::string_view processKey = {});

// Logs text into the job as an error and completes it as failed (7002), each step
// retried on its own with the job log queue's policy; true when the status was set.
bool FailJob(const config::Session& session, std::string_view jobID, const std::string& text);

// A job whose process was seen ending: claims its file where there is one (a process
// that holds it, or another completer, leaves it alone) and completes its record with
// text; without a file (the process ended before writing it, or completed its record
// and removed it), the record alone decides. processKey as for CompleteEndedJob: a
// parent that gave the process its cancel key passes it, so that no ID the process
// printed can end another process's job.
void CompleteJobOfEndedProcess(const config::Session& session, std::string_view jobID,
                               const std::string& text, std::string_view processKey = {});

// Completes, with EndedText, every job of the session's account (server and user name) in the
// folder whose process is gone; the number of records completed or found complete.
// Unretried, each server call is made once and a job that cannot be settled now is
// left to a later pass: a job's own pass at its start must not hold up its end.
int CompleteAbandonedJobs(const config::Session& session, bool retried = true);

}  // namespace quarnc::job::runningjobs
