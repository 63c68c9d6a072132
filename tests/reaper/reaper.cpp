// Linked into every test program: no program a test starts outlives the test process.
// The test process is made the reaper of its descendants, so that a child's child whose
// parent has gone (a daemon's double fork, a supervisor ended first) is still its
// descendant instead of init's: CTest, ending a test at its time limit, kills the whole
// tree of the test process, and at an ordinary end, or an end by SIGTERM, SIGINT or
// SIGHUP, the test process kills what is left of it itself. A test process that crashes,
// or whose own watchdog ends it, kills them too before it goes.
#include "tests/reaper/reaper.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The parent of a process, from /proc/PID/stat; -1 when it is gone.
pid_t ParentOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "re");
  if (!f) return -1;
  char buf[512];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The command name may hold spaces and parentheses: the fields follow the last ')'.
  const char* close = std::strrchr(buf, ')');
  int parent = -1;
  if (!close || std::sscanf(close + 1, " %*c %d", &parent) != 1) return -1;
  return static_cast<pid_t>(parent);
}

}  // namespace

namespace tests::reaper {

// Kills every descendant of this process, children's children first.
void KillDescendants() {
  const pid_t self = ::getpid();
  for (int round = 0; round < 8; ++round) {
    std::vector<pid_t> all, parents;
    if (DIR* d = ::opendir("/proc")) {
      while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        all.push_back(static_cast<pid_t>(pid));
        parents.push_back(ParentOf(static_cast<pid_t>(pid)));
      }
      ::closedir(d);
    }
    std::vector<pid_t> tree{self};
    for (size_t i = 0; i < tree.size(); ++i) {
      for (size_t j = 0; j < all.size(); ++j) {
        if (parents[j] == tree[i] && all[j] != self) tree.push_back(all[j]);
      }
    }
    if (tree.size() == 1) return;
    for (size_t i = tree.size(); i-- > 1;) ::kill(tree[i], SIGKILL);
    // not a wait: lets the killed processes go before the tree is read again; the loop ends when none is left
    ::usleep(20000);
  }
}

}  // namespace tests::reaper

namespace {

void OnEndSignal(int sig) {
  tests::reaper::KillDescendants();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

const bool installed = [] {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  std::atexit(tests::reaper::KillDescendants);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    ::sigaction(sig, &sa, nullptr);
  }
  // A crash leaves by its signal after the descendants are gone, so that CTest still
  // sees the crash; the handler runs once.
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(sig, &sa, nullptr);
  }
  return true;
}();

}  // namespace
