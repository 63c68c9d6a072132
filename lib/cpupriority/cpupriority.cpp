/*
 * Turns a priority level into a priority-class value and passes it to an installed function or,
 * without one, to the Linux form, which goes through the process's threads. A remembered
 * background flag decides whether a begin or end bit joins the value, so the result of a call
 * depends on the successful calls before it. One mutex guards the flag and the installed function
 * and stays held while the value is applied, so two changes cannot interleave.
 */
#include "lib/cpupriority/cpupriority.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "lib/sync/thread_safety.h"

namespace lib::cpupriority {
namespace {

lib::sync::Mutex g_mu;
bool g_background GUARDED_BY(g_mu) = false;
SetPriorityClassFunc g_set GUARDED_BY(g_mu);

constexpr int kIoprioClassShift = 13;
constexpr int kIoprioClassNone = 0;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioWhoProcess = 1;

std::vector<pid_t> Threads() {
  std::vector<pid_t> tids;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      tids.push_back(static_cast<pid_t>(std::atoi(e->d_name)));
    }
    ::closedir(d);
  }
  // When the task directory gives nothing, the calling thread stands in, so the caller's loop
  // still has a thread to change.
  if (tids.empty()) tids.push_back(static_cast<pid_t>(::syscall(SYS_gettid)));
  return tids;
}

}  // namespace

Error ApplyPriorityClass(uint32_t cls) {
  // A class with neither bit, such as 0x20, keeps 0, which is how returning to normal undoes an
  // earlier 10 or -5.
  int nice = 0;
  if (cls & kBelowNormalPriorityClass) nice = 10;
  else if (cls & kAboveNormalPriorityClass) nice = -5;
  // Linux gives each thread its own nice value and I/O priority: set them all.
  for (pid_t tid : Threads()) {
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) {
      if (errno == ESRCH) continue;  // the thread has ended meanwhile
      return lib::errors::FromErrno(errno);
    }
    // -1 means that neither background bit is set, and the thread's I/O priority is then left
    // alone. Background begin gives (2 << 13) | 7 = 16391, the lowest level of the best-effort
    // class.
    int io = -1;
    if (cls & kProcessModeBackgroundBegin) io = (kIoprioClassBestEffort << kIoprioClassShift) | 7;
    else if (cls & kProcessModeBackgroundEnd) io = kIoprioClassNone << kIoprioClassShift;
    if (io >= 0 && ::syscall(SYS_ioprio_set, kIoprioWhoProcess, tid, io) != 0 && errno != ESRCH)
      return lib::errors::FromErrno(errno);
  }
  return {};
}

Error SetPriority(CpuPriority level) {
  lib::sync::MutexLock l(g_mu);
  uint32_t cls;
  bool background;
  switch (level) {
    case kLow:
      // The begin bit goes along only on entry: the first low call sends 0x104000, a repeated one
      // 0x4000.
      cls = g_background ? kBelowNormalPriorityClass : (kBelowNormalPriorityClass | kProcessModeBackgroundBegin);
      background = true;
      break;
    case kNormal:
      cls = kNormalPriorityClass | (g_background ? kProcessModeBackgroundEnd : 0);
      background = false;
      break;
    case kAboveNormal:
      cls = kAboveNormalPriorityClass | (g_background ? kProcessModeBackgroundEnd : 0);
      background = false;
      break;
    default: return lib::errors::New("Unknown priority");
  }
  Error e = g_set ? g_set(cls) : ApplyPriorityClass(cls);
  // Leaving before the flag is stored means that a failed low call sends the begin bit again next
  // time.
  if (e) return e;
  g_background = background;
  return {};
}

void SetPriorityClassForTest(SetPriorityClassFunc f) {
  lib::sync::MutexLock l(g_mu);
  g_set = std::move(f);
}

void ResetForTest() {
  lib::sync::MutexLock l(g_mu);
  g_background = false;
}

}  // namespace lib::cpupriority
