/*
 * Runs the built program as a child process with a chosen environment and sends its output to a
 * log in the pipe folder. The constructor forks, then polls the socket until a connection
 * succeeds, the child exits or the tries run out. Stop ends and reaps the child, and the
 * destructor calls it, so no process outlives the object.
 */
#include "tests/support/elevator.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/support/torvik_run.h"

namespace tests::support {

namespace {

// Whether something listens at the socket path (the elevator closes our connection
// unread, since the test is not its program).
bool Listening(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // Copies at most one byte less than the field holds; the zeroed struct supplies the terminator.
  std::strncpy(a.sun_path, path.c_str(), sizeof(a.sun_path) - 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

RealElevator::RealElevator(const std::string& pipeDir, std::map<std::string, std::string> env) {
  log_ = pipeDir + "/elevator.log";
  env["QUARN_PIPE_DIR"] = pipeDir;
  // emplace keeps a PATH the caller gave, whereas the pipe folder above is always overwritten.
  env.emplace("PATH", "/usr/bin:/bin");
  const std::string dir = BuildDir() + "/torvik";
  const std::string bin = dir + "/torvik";
  std::vector<std::string> envs;
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  pid_ = ::fork();
  if (pid_ == 0) {
    int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null = ::open("/dev/null", O_RDONLY);
    if (log < 0 || null < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(null, 0);
    ::dup2(log, 1);
    ::dup2(log, 2);
    std::vector<std::string> args{bin, "cmd", "-Action=elevator-server", "-ValidateConfig=false"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(bin.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  const std::string path = pipeDir + "/quarnc.elevator.v1";
  // Up to 1000 tries 10 ms apart, so about 10 seconds before ok_ stays false.
  for (int i = 0; i < 1000 && pid_ > 0; i++) {
    if (Listening(path)) {
      ok_ = true;
      return;
    }
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The child is already reaped here, so clearing the PID keeps Stop from signalling a number
      // that may be reused.
      pid_ = -1;
      return;
    }
    // not a wait: the poll inside the start-up wait
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

RealElevator::~RealElevator() { Stop(); }

std::string RealElevator::Output() const { return ReadWhole(log_); }

int RealElevator::Stop() {
  if (pid_ <= 0) return code_;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by SIGTERM (15) gives 143. Later calls return the stored code.
  code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return code_;
}

}  // namespace tests::support
