// The real elevator ("torvik cmd -Action=elevator-server") as a test's own process: run
// from the build's torvik folder with the given environment added to the test's, in the
// pipe folder of the test's QUARN_PIPE_DIR, and stopped by its PID.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace tests::support {

class ElevatorServer {
 public:
  ElevatorServer() = default;
  ~ElevatorServer() { Stop(); }
  ElevatorServer(const ElevatorServer&) = delete;
  ElevatorServer& operator=(const ElevatorServer&) = delete;

  // Starts the server and waits until its pipe exists; false when it did not appear.
  bool Start(const std::map<std::string, std::string>& env);
  void Stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace tests::support
