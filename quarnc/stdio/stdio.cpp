#include "quarnc/stdio/stdio.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "quarnc/sz/sz.h"

namespace quarnc::stdio {

std::string GetLineFromFd(int fd) {
  std::string line;
  for (;;) {
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    if (c != '\r') line += c;
  }
  return line;
}

std::string GetLineFromStdin() { return GetLineFromFd(STDIN_FILENO); }

lib::Result<std::string> ReadPasswordLine(int fd) {
  std::string line;
  bool inner = false;  // a carriage return before another byte of the line
  for (;;) {
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    if (!line.empty() && line.back() == '\r') {
      inner = true;
      line.pop_back();
    }
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (inner) {
    return lib::Fail(lib::errors::New(
        sz::Tr("The password holds a carriage return, a character the password line cannot carry.")));
  }
  return line;
}

lib::Result<std::optional<std::string>> ReadInputLine(int fd) {
  std::string line;
  for (;;) {
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lib::Fail(lib::errors::Wrap(lib::errors::FromErrno(errno), "read standard input"));
    if (n == 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      break;
    }
    // The line feed to come is counted, also for a last line that lacks it.
    if (line.size() + 1 >= kMaxInputLine) return lib::Fail(lib::errors::New(sz::Tr("Line too long on standard input")));
    line += c;
  }
  return line;
}

lib::Result<std::vector<std::string>> ReadInputLines(int fd) {
  std::vector<std::string> lines;
  for (;;) {
    auto line = ReadInputLine(fd);
    if (!line) return lib::Fail(line.error());
    if (!*line) return lines;
    // The system would read a path only up to its NUL, and a snapshot ID would be
    // another: the line names nothing, and the request is refused as a whole.
    if ((*line)->find('\0') != std::string::npos) {
      return lib::Fail(lib::errors::New(
          lib::fmt::Sprintf(sz::Tr("The line %s on standard input holds a NUL character."), lib::fmt::Quote(**line))));
    }
    if (!(*line)->empty()) lines.push_back(std::move(**line));
  }
}

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string RestorePathLineBreak(std::string_view path) {
  return lib::fmt::Sprintf(sz::Tr("The file name %s holds a line break and cannot be selected; restore its folder instead."),
                           lib::fmt::Quote(path));
}

std::string RemovePathLineBreak(std::string_view path) {
  return lib::fmt::Sprintf(sz::Tr("The file name %s holds a line break and cannot be selected for removal."),
                           lib::fmt::Quote(path));
}

std::string PasswordLineBreak() { return sz::Tr("The password holds a line break and cannot be passed on."); }

namespace {
std::optional<std::string> FirstRefused(const std::vector<std::string>& paths,
                                        std::string (*refusal)(std::string_view)) {
  for (const std::string& p : paths) {
    if (HoldsLineBreak(p)) return refusal(p);
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::string> RefuseRestorePaths(const std::vector<std::string>& paths) {
  return FirstRefused(paths, RestorePathLineBreak);
}

std::optional<std::string> RefuseRemovePaths(const std::vector<std::string>& paths) {
  return FirstRefused(paths, RemovePathLineBreak);
}

namespace {
// Reads fd to its end; *err is set when a read fails, with what came before it kept.
std::string ReadToEnd(int fd, int* err) {
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) *err = errno;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}
}  // namespace

std::string GetAllFromFd(int fd) {
  int err = 0;
  return ReadToEnd(fd, &err);
}

lib::Result<std::string> ReadAllFromFd(int fd) {
  int err = 0;
  std::string out = ReadToEnd(fd, &err);
  if (err != 0) return lib::Fail(lib::errors::Wrap(lib::errors::FromErrno(err), "read |0"));
  return out;
}

std::string GetStdin() { return GetAllFromFd(STDIN_FILENO); }

void PrintLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void Heartbeat(const lib::context::Context& ctx, const std::string& line,
               const std::function<bool(std::string_view)>& write, const std::function<void()>& die) {
  const std::string text = line + "\n";
  for (;;) {
    if (lib::context::Sleep(ctx, std::chrono::seconds(15))) return;
    if (!write(text)) {
      die();
      return;
    }
  }
}

// One write of the whole line; a short or failed write counts as a closed reader.
bool WriteStdout(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void DieIfStdoutClosed(const lib::context::Context& ctx, const std::string& line, int exit_code) {
  Heartbeat(ctx, line, WriteStdout, [exit_code] { std::_Exit(exit_code); });
}

}  // namespace quarnc::stdio
