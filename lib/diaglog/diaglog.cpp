/*
 * Builds a diagnostic line from prefix, message and line feed and gives it to one replaceable
 * writer. The writer and the flags are shared by the process under a mutex that Output holds from
 * reading the flags until the writer returns, so a change of settings falls between two lines.
 */
#include "lib/diaglog/diaglog.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>

#include "lib/heldoutput/heldoutput.h"
#include "lib/sync/thread_safety.h"

namespace lib::diaglog {

namespace {
lib::sync::Mutex g_mu;
Writer g_out GUARDED_BY(g_mu) = WriteStderr;
int g_flags GUARDED_BY(g_mu) = kStdFlags;
}  // namespace

lib::errors::Error WriteStderr(std::string_view line) {
  lib::heldoutput::StreamLock lock(STDERR_FILENO);
  size_t done = 0;
  // A write may take fewer bytes than offered, so the next one starts at done; an interrupted call
  // is repeated from the same place.
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lib::errors::FromErrno(errno);
    done += static_cast<size_t>(n);
  }
  return nullptr;
}

void SetOutput(Writer w) {
  lib::sync::MutexLock l(g_mu);
  g_out = std::move(w);
}

void SetFlags(int flags) {
  lib::sync::MutexLock l(g_mu);
  g_flags = flags;
}

int Flags() {
  lib::sync::MutexLock l(g_mu);
  return g_flags;
}

std::string Prefix(int flags) {
  if (!(flags & (kDate | kTime))) return "";
  // Date and time come from a single clock reading, so they agree even at midnight.
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::string out;
  if (flags & kDate) {
    std::strftime(buf, sizeof buf, "%Y/%m/%d ", &tm);
    out += buf;
  }
  if (flags & kTime) {
    std::strftime(buf, sizeof buf, "%H:%M:%S ", &tm);
    out += buf;
  }
  return out;
}

lib::errors::Error Output(std::string_view message) {
  // One write per line, under the lock, so lines of different tasks never mix.
  lib::sync::MutexLock l(g_mu);
  std::string line = Prefix(g_flags);
  line += message;
  // The empty test must come first, since back() is undefined on an empty string.
  if (line.empty() || line.back() != '\n') line += '\n';
  // A null writer drops the line and reports success.
  return g_out ? g_out(line) : lib::errors::Error();
}

}  // namespace lib::diaglog
