#include "quarnc/stdio/stdio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quarnc/sz/sz.h"

namespace quarnc::stdio {

namespace {

// The private pipe that the next bytes of an input pipe are copied into to be looked
// at, one per thread that reads lines; -1 where none could be made.
struct PeekPipe {
  int fds[2] = {-1, -1};
  PeekPipe() {
    if (::pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
  }
  ~PeekPipe() {
    if (fds[0] >= 0) ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
  }
};

// Reads the next bytes of fd into buf, never past the first line feed among them, which
// it ends with: the bytes after a line stay for the next reader. A pipe's bytes are
// looked at before they are taken, and a file's are read ahead and then stepped back
// over, so that a long line costs a few reads a block instead of one a byte; a
// terminal or a socket is read one byte at a time. 0 at the end of input.
ssize_t ReadUpToLineFeed(int fd, char* buf, size_t size) {
  struct stat st{};
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISFIFO(st.st_mode)) {
    thread_local PeekPipe peek;
    if (peek.fds[0] >= 0) {
      ssize_t n;
      do n = ::tee(fd, peek.fds[1], size, 0);
      while (n < 0 && errno == EINTR);
      if (n >= 0) {
        // The copy is taken whole, so the private pipe is empty again for the next look.
        size_t have = 0;
        while (have < static_cast<size_t>(n)) {
          ssize_t m = ::read(peek.fds[0], buf + have, static_cast<size_t>(n) - have);
          if (m < 0 && errno == EINTR) continue;
          if (m <= 0) return -1;
          have += static_cast<size_t>(m);
        }
        const char* lf = static_cast<const char*>(std::memchr(buf, '\n', have));
        size_t take = lf ? static_cast<size_t>(lf - buf) + 1 : have;
        // The same bytes from the input itself, which no one else reads meanwhile.
        char sink[4096];
        for (size_t done = 0; done < take;) {
          ssize_t m = ::read(fd, sink, std::min(sizeof sink, take - done));
          if (m < 0 && errno == EINTR) continue;
          if (m <= 0) return -1;
          done += static_cast<size_t>(m);
        }
        return static_cast<ssize_t>(take);
      }
      // Not a pipe tee serves (EINVAL): read as below.
    }
  } else if (known && S_ISREG(st.st_mode)) {
    ssize_t n;
    do n = ::read(fd, buf, size);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return n;
    const char* lf = static_cast<const char*>(std::memchr(buf, '\n', static_cast<size_t>(n)));
    if (!lf) return n;
    const ssize_t take = lf - buf + 1;
    if (take < n && ::lseek(fd, take - n, SEEK_CUR) < 0) return -1;
    return take;
  }
  ssize_t n;
  do n = ::read(fd, buf, 1);
  while (n < 0 && errno == EINTR);
  return n;
}

// One line of fd without its line feed: complete tells whether a line feed ended it,
// and *err is set when a read failed. At most max bytes are taken (line feed included);
// a longer line sets tooLong and leaves the rest of it unread.
std::string ReadRawLine(int fd, size_t max, bool& complete, bool& tooLong, int* err = nullptr) {
  std::string line;
  complete = tooLong = false;
  char buf[65536];
  for (;;) {
    if (line.size() >= max) {
      tooLong = true;
      return line;
    }
    const ssize_t n = ReadUpToLineFeed(fd, buf, std::min(sizeof buf, max - line.size()));
    if (n < 0 && err) *err = errno ? errno : EIO;
    if (n <= 0) return line;
    line.append(buf, static_cast<size_t>(n));
    if (line.back() == '\n') {
      line.pop_back();
      complete = true;
      return line;
    }
  }
}

}  // namespace

std::string GetLineFromFd(int fd) {
  bool complete, tooLong;
  std::string line = ReadRawLine(fd, SIZE_MAX, complete, tooLong);
  std::erase(line, '\r');
  return line;
}

std::string GetLineFromStdin() { return GetLineFromFd(STDIN_FILENO); }

lib::Result<std::string> ReadBoundedLine(int fd, size_t max) {
  bool complete, tooLong;
  std::string line = ReadRawLine(fd, max, complete, tooLong);
  if (tooLong) return lib::Fail(lib::errors::New(sz::Tr("Line too long on standard input")));
  std::erase(line, '\r');
  return line;
}

lib::Result<std::string> ReadPasswordLine(int fd) {
  bool complete, tooLong;
  std::string line = ReadRawLine(fd, kMaxPasswordLine, complete, tooLong);
  if (tooLong) return lib::Fail(lib::errors::New(sz::Tr("The password line is too long.")));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\r') != std::string::npos) {
    return lib::Fail(lib::errors::New(
        sz::Tr("The password holds a carriage return, a character the password line cannot carry.")));
  }
  return line;
}

lib::Result<std::optional<std::string>> ReadInputLine(int fd) {
  bool complete, tooLong;
  int err = 0;
  std::string line = ReadRawLine(fd, kMaxInputLine, complete, tooLong, &err);
  // The line feed to come is counted, also for a last line that lacks it.
  if (tooLong || (!complete && line.size() >= kMaxInputLine)) {
    return lib::Fail(lib::errors::New(sz::Tr("Line too long on standard input")));
  }
  if (err != 0) return lib::Fail(lib::errors::Wrap(lib::errors::FromErrno(err), "read standard input"));
  if (!complete && line.empty()) return std::nullopt;
  if (complete && !line.empty() && line.back() == '\r') line.pop_back();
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
