// A real elevator for tests: "torvik cmd -Action=elevator-server -ValidateConfig=false"
// started in the build's torvik folder with the given pipe folder, stopped by its PID.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace tests::support {

class RealElevator {
 public:
  // Starts the elevator serving in pipeDir, with env besides QUARN_PIPE_DIR and PATH,
  // and waits until it accepts connections. Ok() tells whether it came up; its output
  // goes to the files Log() names.
  RealElevator(const std::string& pipeDir, std::map<std::string, std::string> env = {});
  ~RealElevator();
  RealElevator(const RealElevator&) = delete;
  RealElevator& operator=(const RealElevator&) = delete;

  bool Ok() const { return ok_; }
  pid_t Pid() const { return pid_; }
  // The elevator's own standard output and error so far.
  std::string Output() const;
  // Stops it (SIGTERM, then waits) and returns its exit code, or 128 + the signal.
  int Stop();

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
  int code_ = -1;
  std::string log_;
};

}  // namespace tests::support
