/*
 * Puts the local time before each kept diagnostic line by chaining writers: the closure from
 * FilteredWriter formats the clock's time with LocalRFC3339, and WriteStdout sends the bytes to
 * the descriptor.
 */
#include "quarnc/filteredlog/filteredlog.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace quarnc::filteredlog {
namespace {

// A server's late 408 on a pooled connection reaches the log through the HTTP client;
// it is noise for the user.
constexpr std::string_view kIdle408 =
    "Unsolicited response received on idle HTTP channel starting with \"HTTP/1.0 408 Request Time-out";

lib::Error WriteStdout(std::string_view data) {
  while (!data.empty()) {
    // One write may take only part of the data, so the loop removes what was taken and goes on.
    // After EINTR nothing was taken, and the same bytes are tried again.
    ssize_t n = ::write(STDOUT_FILENO, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return lib::errors::FromErrno(errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return nullptr;
}

}  // namespace

std::string LocalRFC3339(lib::clock::TimePoint t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  if (std::chrono::system_clock::from_time_t(secs) > t) --secs;  // to_time_t may round up
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::string out(buf, n);
  long off = tm.tm_gmtoff;
  if (off == 0) return out + "Z";
  char sign = off < 0 ? '-' : '+';
  // The sign is split off first so that the divisions work on a positive number: -18000 seconds
  // gives "-05:00", 19800 gives "+05:30".
  if (off < 0) off = -off;
  return out + lib::fmt::Sprintf("%c%02d:%02d", sign, off / 3600, (off / 60) % 60);
}

lib::diaglog::Writer FilteredWriter(lib::diaglog::Writer out, std::shared_ptr<lib::clock::Clock> clock) {
  return [out = std::move(out), clock = std::move(clock)](std::string_view line) -> lib::Error {
    if (line.starts_with(kIdle408)) return nullptr;
    if (auto err = out("[" + LocalRFC3339(clock->Now()) + "] ")) return err;
    return out(line);
  };
}

void EnableFilteredLogger() {
  lib::diaglog::SetFlags(0);
  lib::diaglog::SetOutput(FilteredWriter(WriteStdout, lib::clock::Real()));
}

}  // namespace quarnc::filteredlog
