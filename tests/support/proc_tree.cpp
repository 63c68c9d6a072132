/*
 * Answers questions about processes by reading /proc afresh, so an answer is a snapshot that may
 * be out of date at once. StatusField and CommandLine read one process's files and give empty
 * results when it is gone; ChildrenOf and Runs build on StatusField, and the Wait functions poll
 * with these until their condition holds or the limit passes.
 */
#include "tests/support/proc_tree.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tests::support {

namespace {

// The value of one "Name:\tvalue" line of /proc/PID/status; empty when absent.
std::string StatusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(name + ":")) {
      auto v = line.substr(name.size() + 1);
      v.erase(0, v.find_first_not_of(" \t"));
      return v;
    }
  }
  return "";
}

// A NUL ends each argument, so one with spaces stays whole. The result is empty for a zombie as
// well as for a process that is gone.
std::vector<std::string> CommandLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
  return args;
}

bool KillPending(const std::string& mask) {
  if (mask.empty()) return false;
  // Signal n is bit n - 1 of the hexadecimal mask.
  const unsigned long long bits = std::strtoull(mask.c_str(), nullptr, 16);
  // SIGKILL is 9, so bit 8: the mask 0000000000000100 gives true.
  return (bits >> (9 - 1)) & 1;
}

}  // namespace

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> out;
  DIR* d = ::opendir("/proc");
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    char* end = nullptr;
    const long p = std::strtol(e->d_name, &end, 10);
    if (p <= 0 || *end) continue;
    if (StatusField(static_cast<pid_t>(p), "PPid") == std::to_string(pid)) out.push_back(static_cast<pid_t>(p));
  }
  ::closedir(d);
  return out;
}

std::vector<pid_t> ProcessTree(pid_t pid) {
  std::vector<pid_t> out{pid};
  // out grows while it is walked, hence the index: push_back may invalidate iterators. If 10 has
  // children 11 and 12, and 11 has 13, the result is 10, 11, 12, 13.
  for (size_t i = 0; i < out.size(); i++) {
    for (pid_t c : ChildrenOf(out[i])) out.push_back(c);
  }
  return out;
}

std::string ProcessName(pid_t pid) { return StatusField(pid, "Name"); }

bool Runs(pid_t pid) {
  const std::string state = StatusField(pid, "State");
  if (state.empty() || state[0] == 'Z' || state[0] == 'X') return false;
  // ShdPnd holds signals sent to the process as a whole, SigPnd those sent to its main thread.
  return !KillPending(StatusField(pid, "ShdPnd")) && !KillPending(StatusField(pid, "SigPnd"));
}

// The check comes before the deadline, so even a limit of 0 looks once.
bool WaitGone(const std::vector<pid_t>& pids, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (std::none_of(pids.begin(), pids.end(), Runs)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    // not a wait: the poll inside a wait bounded by its caller
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The order of words does not matter, and an empty list fits any running child. Gives up before
// the limit when pid itself no longer runs.
pid_t WaitChild(pid_t pid, const std::vector<std::string>& words, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (pid_t c : ChildrenOf(pid)) {
      auto args = CommandLine(c);
      const bool all = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
        return std::find(args.begin(), args.end(), w) != args.end();
      });
      if (all && Runs(c)) return c;
    }
    if (std::chrono::steady_clock::now() > end || !Runs(pid)) return -1;
    // not a wait: the poll inside a wait bounded by its caller
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

pid_t WaitStartedChild(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Read once, before polling: a child whose arguments equal these is not returned, even after its
  // exec.
  const auto own = CommandLine(pid);
  for (;;) {
    for (pid_t c : ChildrenOf(pid)) {
      const auto args = CommandLine(c);
      if (!args.empty() && args != own && Runs(c)) return c;
    }
    if (std::chrono::steady_clock::now() > end || !Runs(pid)) return -1;
    // not a wait: the poll inside a wait bounded by its caller
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace tests::support
