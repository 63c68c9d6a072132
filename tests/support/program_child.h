// A program started for a test: its standard input written and closed, its standard
// output collected line by line and its standard error whole as they come, its exit
// waited for; killed with the object when it still runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.h"

namespace tests::support {

class ProgramChild {
 public:
  // as, when given, runs in the child before the program starts (StartProgram).
  ProgramChild(const std::string& bin, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env, const std::string& input, const std::string& dir,
               const std::function<bool()>& as = {});
  ~ProgramChild();
  ProgramChild(const ProgramChild&) = delete;
  ProgramChild& operator=(const ProgramChild&) = delete;

  pid_t Pid() const { return pid_; }
  // The exit code (128 + the signal for a killed one), once its output has been read to
  // its end; none while it runs after t.
  std::optional<int> WaitExit(std::chrono::milliseconds t = kWaitLimit);
  // The first line that fits; "" after the time-out.
  std::string WaitLine(const std::function<bool(const std::string&)>& fits,
                       std::chrono::milliseconds t = kWaitLimit);
  std::string Err();
  std::vector<std::string> Lines();

 private:
  void Collect(int fd, bool out);
  pid_t pid_ = -1;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
  std::string err_;
  std::optional<int> code_;
  int openStreams_ = 2;
  std::vector<std::thread> threads_;
};

}  // namespace tests::support
