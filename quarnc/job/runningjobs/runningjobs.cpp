#include "quarnc/job/runningjobs/runningjobs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "lib/fs/durable.h"
#include "lib/retry/retry.h"
#include "lib/sync/thread_safety.h"
#include "libquarn/jobs.h"
#include "quarnc/job/api.h"
#include "quarnc/sz/sz.h"

namespace quarnc::job::runningjobs {
namespace {

using lib::Error;

constexpr std::string_view kSuffix = ".job";

Error Errno(const char* what, const std::string& path) {
  return lib::errors::New(lib::fmt::Sprintf("%s %s: %s", what, path, std::strerror(errno)));
}

std::string HomeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  passwd pw{}, *res = nullptr;
  char buf[4096];
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_dir) return res->pw_dir;
  return "";
}

// One folder level, made 0700 when missing; a link or a folder another account may
// change is refused where the check is asked for.
Error Ensure(const std::string& dir, bool check) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return Errno("lstat", dir);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return Errno("mkdir", dir);
    if (::lstat(dir.c_str(), &st) != 0) return Errno("lstat", dir);
  }
  if (!check) return {};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
    return lib::errors::New(lib::fmt::Sprintf("Path '%s' is not a private directory", dir));
  }
  return {};
}

std::string ReadSmall(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string BootID() {
  std::string b = ReadSmall("/proc/sys/kernel/random/boot_id");
  while (!b.empty() && (b.back() == '\n' || b.back() == ' ')) b.pop_back();
  return b;
}

bool SameAccount(const Entry& e, const config::Session& session) {
  return e.Server == session.ServerURL && e.Username == session.Username;
}

// A job's file, claimed: open, locked by this completer alone, and still in the
// folder (a completer that removed it first leaves nothing to do).
class Claim {
 public:
  explicit Claim(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return;
    struct stat st {};
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &st) != 0 || st.st_nlink == 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Claim() {
    if (fd_ >= 0) ::close(fd_);
  }
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;
  bool Held() const { return fd_ >= 0; }
  std::optional<Entry> Read() const {
    std::string data;
    char buf[4096];
    for (;;) {
      ssize_t n = ::pread(fd_, buf, sizeof buf, static_cast<off_t>(data.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      if (data.size() > 65536) return std::nullopt;
    }
    Entry e;
    if (lib::json::Unmarshal(data, e)) return std::nullopt;
    return e;
  }
  // Done with: the file goes while still locked, so that a completer waiting for the
  // lock finds it gone.
  void Settle() { lib::fs::RemoveDurably(path_).Ignore(); }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

bool Running(const libquarn::BackupJobDetail& d) {
  return d.EndTime == 0 &&
         (d.Status == libquarn::JobStatus::Running || d.Status == libquarn::JobStatus::RunningRevived);
}

lib::Result<std::string> PrivateFolder(std::string_view name) {
  std::string base;
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x && x[0] == '/') {
    base = x;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) return lib::Fail(lib::errors::New("No home folder for this account"));
    base = home + "/.local";
    if (Error e = Ensure(base, false)) return lib::Fail(e);
    base += "/state";
  }
  if (Error e = Ensure(base, false)) return lib::Fail(e);
  std::string dir = base + "/quarn";
  if (Error e = Ensure(dir, true)) return lib::Fail(e);
  dir += "/" + std::string(name);
  if (Error e = Ensure(dir, true)) return lib::Fail(e);
  return dir;
}

lib::Result<std::string> Folder() { return PrivateFolder("running-jobs"); }

lib::Result<Entry> ProcessStamp(int64_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const std::string stat = ReadSmall(path);
  // The name in parentheses may hold anything; the fields after it do not.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return lib::Fail(lib::errors::New("no process " + std::to_string(pid)));
  std::istringstream rest(stat.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  // Field 3 (the state) comes first here, field 22 (the start time) 20th.
  if (fields.size() < 20) return lib::Fail(lib::errors::New("unreadable " + path));
  if (fields[0] == "Z" || fields[0] == "X") return lib::Fail(lib::errors::New("process ended"));
  Entry e;
  e.PID = pid;
  e.StartTicks = std::strtoull(fields[19].c_str(), nullptr, 10);
  e.BootID = BootID();
  return e;
}

bool StillRuns(const Entry& e) {
  if (e.PID <= 0) return false;
  const std::string dir = "/proc/" + std::to_string(e.PID);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return errno != ENOENT;
  auto now = ProcessStamp(e.PID);
  if (!now) {
    // Gone, or ended and not yet reaped; one we may not look at still runs.
    return ::access((dir + "/stat").c_str(), R_OK) != 0 && errno != ENOENT;
  }
  if (!e.BootID.empty() && !now->BootID.empty() && e.BootID != now->BootID) return false;
  return now->StartTicks == e.StartTicks;
}

namespace {

lib::sync::Mutex registeredMu;
// This process's recorded jobs, for a hand-over by their ID.
std::map<std::string, Registration*, std::less<>>& Registered() {
  static std::map<std::string, Registration*, std::less<>> m;
  return m;
}

// Writes the entry as its job's file in dir: locked before it appears under its name,
// so that no completer can claim it while its process runs. The descriptor that holds
// the lock.
lib::Result<int> WriteLocked(const std::string& dir, const Entry& e) {
  auto json = lib::json::Marshal(e);
  if (!json) return lib::Fail(json.error());
  const std::string path = dir + "/" + e.JobID + std::string(kSuffix);
  // Whole on disk before the job starts, and locked from the moment it has its name: a
  // record a crash left short or empty would name no job, and its job would stay
  // running on the server.
  int fd = -1;
  lib::fs::DurableWrite how;
  how.prepare = [](int tmp) -> Error {
    while (::flock(tmp, LOCK_EX) != 0)
      if (errno != EINTR) return Errno("lock", "a new job record");
    return {};
  };
  how.keepOpen = &fd;
  if (Error err = lib::fs::WriteFileDurably(path, *json, how)) return lib::Fail(err);
  return fd;
}

// Whether the entry's record waits in the file it was handed over to.
bool HandedOver(const Entry& e) {
  if (e.HandedTo.empty()) return false;
  struct stat st {};
  return ::lstat(e.HandedTo.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

Registration::Registration(int fd, std::string dir, Entry e)
    : fd_(fd), dir_(std::move(dir)), path_(dir_ + "/" + e.JobID + std::string(kSuffix)), entry_(std::move(e)) {
  lib::sync::MutexLock l(registeredMu);
  Registered()[entry_.JobID] = this;
}

std::unique_ptr<Registration> Registration::Begin(const config::Session& session, std::string_view jobID) {
  auto warn = [&](const Error& e) {
    sz::Warning(lib::fmt::Sprintf("Couldn't record the running job %s: %s", std::string(jobID), e.Text()));
    return nullptr;
  };
  if (jobID.empty() || jobID.find('/') != std::string_view::npos || jobID.starts_with(".")) {
    return warn(lib::errors::New("unusable job ID"));
  }
  auto dir = Folder();
  if (!dir) return warn(dir.error());
  auto me = ProcessStamp(::getpid());
  if (!me) return warn(me.error());
  Entry e = *me;
  e.JobID = std::string(jobID);
  e.Server = session.ServerURL;
  e.Username = session.Username;
  auto fd = WriteLocked(*dir, e);
  if (!fd) return warn(fd.error());
  return std::unique_ptr<Registration>(new Registration(*fd, *dir, std::move(e)));
}

void Registration::handOver(const std::string& file) {
  if (fd_ < 0) return;
  Entry e = entry_;
  e.HandedTo = file;
  // The new file replaces the old under its name, locked before it does: the job's
  // file is never unlocked while this process runs.
  auto fd = WriteLocked(dir_, e);
  if (!fd) {
    sz::Warning(lib::fmt::Sprintf("Couldn't record that the job %s is completed from %s: %s", e.JobID, file,
                                  fd.error().Text()));
    Done();
    return;
  }
  ::close(fd_);
  fd_ = *fd;
  entry_ = std::move(e);
}

void HandOver(std::string_view jobID, const std::string& file) {
  lib::sync::MutexLock l(registeredMu);
  auto it = Registered().find(jobID);
  if (it != Registered().end()) it->second->handOver(file);
}

void Registration::Done() {
  if (fd_ < 0) return;
  lib::fs::RemoveDurably(path_).Ignore();
  ::close(fd_);
  fd_ = -1;
}

Registration::~Registration() {
  Done();
  lib::sync::MutexLock l(registeredMu);
  auto it = Registered().find(entry_.JobID);
  if (it != Registered().end() && it->second == this) Registered().erase(it);
}

std::string EndedText() { return sz::Tr("The job's process ended unexpectedly."); }

namespace {

// One server call: retried with the job log queue's policy, or made once.
Error Attempt(bool retried, const std::function<Error(const lib::context::Context&)>& op) {
  const lib::context::Context bg = lib::context::Context::Background();
  return retried ? lib::retry::Call(bg, lib::retry::AnyErrorIsRetryable(op)) : op(bg);
}

bool FailJobAttempts(const config::Session& session, const std::string& id, const std::string& text,
                     bool retried) {
  libquarn::JobEntry entry;
  entry.InitFrom(text, libquarn::Severity::Error, lib::context::Context::Background().Clock());
  // Each step is retried on its own, so that a retried completion does not log its
  // line twice.
  Attempt(retried, [&](const lib::context::Context&) { return job_message_multi_nolocal(session, id, {entry}); })
      .Ignore();
  return !Attempt(retried, [&](const lib::context::Context&) {
    return SetJobStatus(session, id, libquarn::JobStatus::Error);
  });
}

}  // namespace

bool CompleteEndedJob(const config::Session& session, std::string_view jobID, const std::string& text,
                      bool retried, std::string_view processKey) {
  bool running = false, foreign = false;
  const std::string id(jobID);
  Error err = Attempt(retried, [&](const lib::context::Context&) -> Error {
    auto props = GetJobProperties(session, id);
    if (!props) return props.error();
    libquarn::BackupJobDetail d;
    if (Error e = lib::json::Unmarshal(*props, d)) return e;
    // The process's own completion, made before it ended, is what the record says.
    running = Running(d);
    // A record that names another process's key is not the ended process's job,
    // whatever named it: its own process may well still run.
    if (running && !processKey.empty() && d.CancellationID != processKey) foreign = true;
    return {};
  });
  if (err || foreign) return false;
  if (!running) return true;
  return FailJobAttempts(session, id, text, retried);
}

bool FailJob(const config::Session& session, std::string_view jobID, const std::string& text) {
  return FailJobAttempts(session, std::string(jobID), text, true);
}

void CompleteJobOfEndedProcess(const config::Session& session, std::string_view jobID,
                               const std::string& text, std::string_view processKey) {
  auto dir = Folder();
  if (dir && jobID.find('/') == std::string_view::npos && !jobID.starts_with(".")) {
    const std::string path = *dir + "/" + std::string(jobID) + std::string(kSuffix);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      Claim c(path);
      // Held by its process, or by another completer: theirs to finish.
      if (!c.Held()) return;
      if (auto e = c.Read(); e && HandedOver(*e)) return;
      if (CompleteEndedJob(session, jobID, text, true, processKey)) c.Settle();
      return;
    }
  }
  CompleteEndedJob(session, jobID, text, true, processKey);
}

int CompleteAbandonedJobs(const config::Session& session, bool retried) {
  auto dir = Folder();
  if (!dir) return 0;
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir->c_str())) {
    while (dirent* de = ::readdir(d)) {
      std::string_view n = de->d_name;
      if (n.size() > kSuffix.size() && n.ends_with(kSuffix) && !n.starts_with(".")) names.emplace_back(n);
    }
    ::closedir(d);
  }
  int settled = 0;
  for (const auto& name : names) {
    Claim c(*dir + "/" + name);
    if (!c.Held()) continue;
    auto e = c.Read();
    // Another account's jobs are not ours to judge; a file we cannot read is left.
    if (!e || !SameAccount(*e, session) || StillRuns(*e) || HandedOver(*e)) continue;
    if (e->JobID + std::string(kSuffix) != name) continue;
    if (CompleteEndedJob(session, e->JobID, EndedText(), retried)) {
      c.Settle();
      settled++;
    }
  }
  return settled;
}

}  // namespace quarnc::job::runningjobs
