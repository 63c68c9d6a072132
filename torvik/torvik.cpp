#include "torvik/torvik.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

#include "engine1_cmd/engine1_cmd.h"
#include "lib/encoding/base64/base64.h"
#include "lib/flags/flags.h"
#include "lib/version/version.h"
#include "quarnc/checktimezone/checktimezone.h"
#include "quarnc/filteredlog/filteredlog.h"
#include "quarnc/stdio/stdio.h"
#include "torvik/profiling/profiling.h"

namespace torvik {

namespace {

std::string Tr(const char* text) { return text; }

Error WriteFd(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lib::errors::FromErrno(errno);
    done += static_cast<size_t>(n);
  }
  return nullptr;
}

void PrintErr(const std::string& text) {
  std::fflush(stdout);
  WriteFd(STDERR_FILENO, text).Ignore();
}

// The self-pipe through which the signal handler hands interrupts to the listener task.
int g_signal_pipe[2] = {-1, -1};

void OnSignal(int) {
  int saved = errno;
  char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signal_pipe[1], &c, 1);
  errno = saved;
}

}  // namespace

int usage() {
  PrintErr("Usage: torvik version\n");
  return 1;
}

void catchSignals(lib::context::CancelFunc cancel) {
  if (g_signal_pipe[0] < 0) {
    if (::pipe2(g_signal_pipe, O_CLOEXEC) != 0) return;
    ::fcntl(g_signal_pipe[1], F_SETFL, O_NONBLOCK);
  }
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  std::thread([cancel, fd = g_signal_pipe[0]] {
    for (;;) {
      char c;
      ssize_t n = ::read(fd, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      cancel();
    }
  }).detach();
}

void EnableFilteredLogger() { quarnc::filteredlog::EnableFilteredLogger(); }

namespace {

// A JSON array of strings, or null. Only what a stream argument line can hold.
class ArgListParser {
 public:
  explicit ArgListParser(std::string_view s) : s_(s) {}

  lib::Result<std::vector<std::string>> Parse() {
    std::vector<std::string> out;
    Space();
    if (s_.substr(i_, 4) == "null") {
      i_ += 4;
    } else {
      if (!Eat('[')) return Bad("expected [");
      Space();
      if (!Eat(']')) {
        for (;;) {
          Space();
          auto str = String();
          if (!str) return Fail(str.error());
          out.push_back(std::move(*str));
          Space();
          if (Eat(']')) break;
          if (!Eat(',')) return Bad("expected , or ]");
        }
      }
    }
    Space();
    if (i_ != s_.size()) return Bad("invalid character after top-level value");
    return out;
  }

 private:
  std::unexpected<Error> Bad(const char* what) const {
    if (i_ >= s_.size()) return Fail(lib::errors::New("unexpected end of JSON input"));
    return Fail(lib::errors::Errorf("invalid JSON argument list: %s at offset %d", what, static_cast<int64_t>(i_)));
  }
  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool Eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  bool Hex4(uint32_t& v) {
    if (i_ + 4 > s_.size()) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }
  lib::Result<std::string> String() {
    if (!Eat('"')) return Bad("expected string");
    std::string out;
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return Bad("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) break;
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!Hex4(cp)) return Bad("bad \\u escape");
          if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(i_, 2) == "\\u") {
            size_t save = i_;
            i_ += 2;
            uint32_t lo;
            if (Hex4(lo) && lo >= 0xDC00 && lo < 0xE000) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else {
              i_ = save;
              cp = 0xFFFD;
            }
          } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          return Bad("bad escape");
      }
    }
    return Fail(lib::errors::New("unexpected end of JSON input"));
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

lib::Result<std::vector<std::string>> DecodeStreamLine(std::string_view line) {
  auto raw = lib::encoding::base64::DecodeString(line);
  if (!raw) return Fail(raw.error());
  return ArgListParser(*raw).Parse();
}

namespace {

int RunMode(const lib::context::Context& root) {
  std::vector<std::string> args = lib::flags::ProcessArgs();
  if (args.size() < 2) return usage();
  if (args[1] == "stream") {
    auto list = DecodeStreamLine(quarnc::stdio::GetLineFromStdin());
    if (!list) {
      PrintErr("torvik stream: " + list.error().Text() + "\n");
      return 1;
    }
    std::vector<std::string> replaced{args[0]};
    replaced.insert(replaced.end(), list->begin(), list->end());
    args = std::move(replaced);
    if (args.size() < 2) return usage();
  }
  const std::string mode = args[1];
  args.erase(args.begin() + 1);
  lib::flags::SetProcessArgs(args);

  if (mode == "cmd") {
    PrintErr("The cmd front end is not available in this build\n");
    return 1;
  }
  if (mode == "engine") {
    Error e = engine1_cmd::Engine1_cmd_main(root);
    if (!e) return 0;
    if (lib::errors::Is(e, lib::context::Canceled())) {
      PrintErr(Tr("The task did not complete.") + "\n");
    } else {
      PrintErr(e.Text() + "\n");
    }
    return 1;
  }
  if (mode == "version") {
    std::printf("%s\n", lib::version::kVersion);
    std::fflush(stdout);
    return 0;
  }
  if (mode == "profiling-check") return profiling::Available() ? 0 : 1;
  return usage();
}

}  // namespace

int mainWithExitCode() {
  struct Teardown {
    ~Teardown() { profiling::Teardown(); }
  } teardown;

  // Writes to a reader that has gone fail with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  // TLS 1.3 is on by default in the TLS library; nothing to switch.
  quarnc::checktimezone::Assert();

  auto [root, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  catchSignals(cancel);

  EnableFilteredLogger();
  lib::flags::SetUsage([] { usage(); });

  return RunMode(root);
}

}  // namespace torvik
