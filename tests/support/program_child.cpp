/*
 * Runs a program with three threads beside the caller: two read its output streams and one reaps
 * it. They fill lines_, err_, code_ and openStreams_ under mu_, and cv_ wakes WaitExit and
 * WaitLine. The destructor joins the threads, since they use the object's members.
 */
#include "tests/support/program_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "tests/support/torvik_run.h"

namespace tests::support {

ProgramChild::ProgramChild(const std::string& bin, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env, const std::string& input,
                           const std::string& dir, const std::function<bool()>& as) {
  // Writing to a program that has already exited would otherwise end the test process. The setting
  // holds for the whole process and is not put back.
  std::signal(SIGPIPE, SIG_IGN);
  auto s = StartProgram(bin, args, env, dir, as);
  pid_ = s.pid;
  // No thread is started then, so WaitExit gives none after its full time.
  if (pid_ < 0) return;
  [[maybe_unused]] ssize_t w = ::write(s.in, input.data(), input.size());
  ::close(s.in);
  threads_.emplace_back([this, fd = s.out] { Collect(fd, true); });
  threads_.emplace_back([this, fd = s.err] { Collect(fd, false); });
  threads_.emplace_back([this] {
    int st = 0;
    ::waitpid(pid_, &st, 0);
    std::lock_guard l(mu_);
    // A program killed by SIGKILL (9) gives 137.
    code_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    cv_.notify_all();
  });
}

ProgramChild::~ProgramChild() {
  if (pid_ > 0 && !WaitExit(std::chrono::milliseconds(0))) ::kill(pid_, SIGKILL);
  for (auto& t : threads_) t.join();
}

std::optional<int> ProgramChild::WaitExit(std::chrono::milliseconds t) {
  std::unique_lock l(mu_);
  cv_.wait_for(l, t, [&] { return code_.has_value(); });
  // What it wrote last may still be on its way through the pipes when its exit is
  // reaped: wait for both streams to end, bounded in case a child of its own holds them.
  if (code_) cv_.wait_for(l, std::min(t, std::chrono::milliseconds(5000)), [&] { return openStreams_ == 0; });
  return code_;
}

// fits runs under mu_, so it must not call a locking method of this object, and it is given the
// same lines again at each wake-up.
std::string ProgramChild::WaitLine(const std::function<bool(const std::string&)>& fits, std::chrono::milliseconds t) {
  std::unique_lock l(mu_);
  std::string got;
  cv_.wait_for(l, t, [&] {
    for (const auto& line : lines_) {
      if (fits(line)) {
        got = line;
        return true;
      }
    }
    return false;
  });
  return got;
}

std::string ProgramChild::Err() {
  std::lock_guard l(mu_);
  return err_;
}

std::vector<std::string> ProgramChild::Lines() {
  std::lock_guard l(mu_);
  return lines_;
}

void ProgramChild::Collect(int fd, bool out) {
  std::string part;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    std::lock_guard l(mu_);
    if (!out) {
      // No wake-up here: neither wait looks at err_.
      err_.append(buf, static_cast<size_t>(n));
      continue;
    }
    // A read may end inside a line: "ab\ncd" and then "e\n" give the lines "ab" and "cde".
    part.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = part.find('\n')) != std::string::npos; part.erase(0, nl + 1)) lines_.push_back(part.substr(0, nl));
    cv_.notify_all();
  }
  ::close(fd);
  std::lock_guard l(mu_);
  --openStreams_;
  cv_.notify_all();
}

}  // namespace tests::support
