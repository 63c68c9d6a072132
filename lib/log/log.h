// A replaceable process-wide logger with two levels for library code that does not
// know where the process's output goes. Lines carry no prefix of any kind.
#pragma once

#include <memory>
#include <string_view>

namespace lib::log {

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void Info(std::string_view message) = 0;
  virtual void Warn(std::string_view message) = 0;
};

// Info to standard output, Warn to standard error; each line in one write.
class StdoutLogger final : public Logger {
 public:
  void Info(std::string_view message) override;
  void Warn(std::string_view message) override;
};

// Replaces the process-wide logger; done during start-up, before other tasks run.
// A null logger restores the StdoutLogger.
void SetLogger(std::shared_ptr<Logger> logger);

void Info(std::string_view message);
void Warn(std::string_view message);

}  // namespace lib::log
