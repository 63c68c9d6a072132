#include "lib/log/log.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace lib::log {
namespace {

void WriteLine(int fd, std::string_view message) {
  std::string line;
  line.reserve(message.size() + 1);
  line.append(message);
  line.push_back('\n');
  // One write call, so lines of different tasks do not mix; continue only when the
  // system took part of it.
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

std::shared_ptr<Logger>& Global() {
  static std::shared_ptr<Logger> g = std::make_shared<StdoutLogger>();
  return g;
}

}  // namespace

void StdoutLogger::Info(std::string_view message) { WriteLine(STDOUT_FILENO, message); }
void StdoutLogger::Warn(std::string_view message) { WriteLine(STDERR_FILENO, message); }

void SetLogger(std::shared_ptr<Logger> logger) {
  Global() = logger ? std::move(logger) : std::make_shared<StdoutLogger>();
}

void Info(std::string_view message) { Global()->Info(message); }
void Warn(std::string_view message) { Global()->Warn(message); }

}  // namespace lib::log
