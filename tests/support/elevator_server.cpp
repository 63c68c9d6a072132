/*
 * Starts the built program as a child process and waits for its socket file to appear; Stop
 * terminates and reaps it. Call Stop after a false result too, since the child may still be
 * running.
 */
#include "tests/support/elevator_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "lib/localsocket/localsocket.h"
#include "quarnc/elevator/elevator.h"
#include "tests/support/torvik_run.h"

namespace tests::support {

bool ElevatorServer::Start(const std::map<std::string, std::string>& env) {
  const std::string dir = BuildDir() + "/torvik", bin = dir + "/torvik";
  pid_ = fork();
  if (pid_ == 0) {
    // Set in the child only, so the test's own environment stays unchanged.
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    // The program finds its time-zone data beside it, as RunTorvik runs it.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(bin.c_str(), bin.c_str(), "cmd", "-Action=elevator-server", "-ValidateConfig=false", nullptr);
    _exit(127);
  }
  if (pid_ < 0) return false;
  const std::string sock = lib::localsocket::PipePath(quarnc::elevator::kPipeName);
  // Polls for about 5 seconds, 500 times 10 ms.
  for (int i = 0; i < 500 && !std::filesystem::exists(sock); i++) usleep(10000);
  return std::filesystem::exists(sock);
}

void ElevatorServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // Makes a second Stop do nothing.
  pid_ = -1;
}

}  // namespace tests::support
