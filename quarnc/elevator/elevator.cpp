#include "quarnc/elevator/elevator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "lib/encoding/base64/base64.h"
#include "lib/fs/fs.h"
#include "quarnc/stdio/stdio.h"
#include "quarnc/sz/sz.h"
#include "quarnc/terminator/terminator.h"

namespace quarnc::elevator {

namespace errors = lib::errors;
namespace base64 = lib::encoding::base64;

namespace {

template <typename T>
Result<std::string> EncodeLine(const T& record) {
  auto text = lib::json::Marshal(record);
  if (!text) return text;
  return base64::EncodeToString(*text);
}

template <typename T>
Result<T> DecodeLine(std::string_view line) {
  auto text = base64::DecodeString(line);
  if (!text) return lib::Fail(text.error());
  T v{};
  if (Error e = lib::json::Unmarshal(*text, v)) return lib::Fail(e);
  return v;
}

// Flags written with one or two dashes, with or without "=value".
bool IsElevateFlag(std::string_view arg) {
  if (!arg.starts_with('-')) return false;
  arg.remove_prefix(1);
  if (arg.starts_with('-')) arg.remove_prefix(1);
  std::string_view name = arg.substr(0, arg.find('='));
  return name == "Elevate" || name == "ElevatorReadStdin";
}

// The first line of a /proc file (the process name in "comm").
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

Error Submit(const ElevatorCommand& cmd, const std::function<bool(int, const std::string&, int64_t)>& fn) {
  auto line = cmd.Serialize();
  if (!line) return line.error();
  auto conn = lib::localsocket::NewClient(kPipeName);
  if (!conn) return conn.error();
  // The connection is closed by its destructor on every way out.
  if (Error e = CheckElevatorPeer((*conn)->Peer())) return e;
  if (Error e = (*conn)->Write(*line + "\n")) return e;
  LineReader reader(**conn);
  for (;;) {
    auto next = reader.Next();
    if (!next) return next.error();
    if (!*next) return nullptr;
    auto update = NewElevatorProcessUpdate(**next);
    if (!update) {
      return errors::New(lib::fmt::Sprintf(sz::Tr("Bad elevator protocol message (%s)"), update.error().Text()));
    }
    if (!fn(update->CommandType, update->Str, update->Num)) return nullptr;
  }
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

LineReader::LineReader(lib::localsocket::Conn& conn) : conn_(conn) {}

Result<std::optional<std::string>> LineReader::Next() {
  for (;;) {
    if (size_t lf = buf_.find('\n', scanned_); lf != std::string::npos) {
      std::string line = buf_.substr(0, lf);
      buf_.erase(0, lf + 1);
      scanned_ = 0;
      if (line.size() > kMaxLineBytes) return TooLong();
      if (line.ends_with('\r')) line.pop_back();
      return std::optional<std::string>(std::move(line));
    }
    scanned_ = buf_.size();
    if (buf_.size() > kMaxLineBytes) return TooLong();
    if (eof_) {
      if (buf_.empty()) return std::optional<std::string>();
      std::string line = std::move(buf_);
      buf_.clear();
      scanned_ = 0;
      return std::optional<std::string>(std::move(line));
    }
    char chunk[16384];
    auto n = conn_.Read(chunk);
    if (!n) return lib::Fail(n.error());
    if (*n == 0) {
      eof_ = true;
    } else {
      buf_.append(chunk, *n);
    }
  }
}

std::unexpected<Error> LineReader::TooLong() {
  return lib::Fail(errors::New(
      lib::fmt::Sprintf(sz::Tr("A message from the elevator is longer than %d bytes"), kMaxLineBytes)));
}

Result<std::string> ElevatorCommand::Serialize() const { return EncodeLine(*this); }

Result<std::string> ElevatorProcessUpdate::Serialize() const { return EncodeLine(*this); }

Result<ElevatorCommand> NewElevatorCommand(std::string_view line) {
  auto cmd = DecodeLine<ElevatorCommand>(line);
  if (!cmd) return cmd;
  if (!cmd->Args) cmd->Args.emplace();
  if (!cmd->Env) cmd->Env.emplace();
  return cmd;
}

Result<ElevatorProcessUpdate> NewElevatorProcessUpdate(std::string_view line) {
  return DecodeLine<ElevatorProcessUpdate>(line);
}

Error ElevatorCommand::TrySubmitCommand(
    const std::function<void(int type, const std::string& line, int64_t num)>& callback) const {
  return Submit(*this, [&](int type, const std::string& line, int64_t num) {
    callback(type, line, num);
    return true;
  });
}

std::vector<std::string> ForwardedArgs(const std::vector<std::string>& argsAfterMode, const TakesValue& takesValue) {
  std::vector<std::string> out{"cmd"};
  for (size_t i = 0; i < argsAfterMode.size(); i++) {
    const std::string& a = argsAfterMode[i];
    // The flag parser's own rules: flags end at "--" or at the first argument that is
    // no flag, and a flag that is not boolean takes the next argument as its value
    // unless it was given with "=". Only what the parser sees as a flag is a flag.
    if (a == "--" || a.size() < 2 || a[0] != '-') {
      out.insert(out.end(), argsAfterMode.begin() + static_cast<std::ptrdiff_t>(i), argsAfterMode.end());
      break;
    }
    if (IsElevateFlag(a)) continue;
    out.push_back(a);
    std::string_view name = a;
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    if (name.find('=') == std::string_view::npos && takesValue && takesValue(name) && i + 1 < argsAfterMode.size()) {
      out.push_back(argsAfterMode[++i]);
    }
  }
  return out;
}

Result<bool> RunsThisProgram(pid_t pid) {
  // The same file, however it was reached (links, a moved folder): device and inode.
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  struct stat self{}, other{};
  if (::stat("/proc/self/exe", &self) != 0) return lib::Fail(errors::PathError("stat", "/proc/self/exe", errno));
  if (::stat(exe.c_str(), &other) != 0) return lib::Fail(errors::PathError("stat", exe, errno));
  return self.st_dev == other.st_dev && self.st_ino == other.st_ino;
}

Error CheckElevatorPeer(const lib::localsocket::PeerCred& peer) {
  if (peer.uid != 0 && peer.uid != ::geteuid()) {
    return errors::New(lib::fmt::Sprintf(sz::Tr("The elevator runs under another account (uid %d)"), peer.uid));
  }
  const std::string proc = "/proc/" + std::to_string(peer.pid);
  auto same = RunsThisProgram(peer.pid);
  if (same && *same) return nullptr;
  if (same) {
    char buf[4096];
    ssize_t n = ::readlink((proc + "/exe").c_str(), buf, sizeof(buf) - 1);
    std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : proc + "/exe";
    return errors::New(lib::fmt::Sprintf(sz::Tr("The elevator runs another program (%s)"), path));
  }
  // Another account may not look at a root process's program file; root is trusted
  // with everything anyway, so its process name has to do.
  bool denied = errors::Is(same.error(), errors::FromErrno(EACCES)) || errors::Is(same.error(), errors::FromErrno(EPERM));
  if (denied && peer.uid == 0 && ::geteuid() != 0) {
    std::string name = FirstLine(proc + "/comm");
    if (!name.empty() && name == FirstLine("/proc/self/comm")) return nullptr;
    return errors::New(lib::fmt::Sprintf(sz::Tr("The elevator runs another program (%s)"), name));
  }
  return same.error();
}

ElevatedIO StandardIO(bool readStdin) {
  ElevatedIO io;
  if (readStdin) io.ReadStdin = [] { return quarnc::stdio::GetStdin(); };
  io.Stdout = [](std::string_view s) { WriteAll(1, s); };
  io.Stderr = [](std::string_view s) { WriteAll(2, s); };
  return io;
}

int RunElevated(const std::vector<std::string>& argsAfterMode, const ElevatedIO& io, const TakesValue& takesValue) {
  auto warn = [&](const std::string& reason) {
    io.Stderr(sz::WarningLine(lib::fmt::Sprintf(sz::Tr("Could not submit command to elevator: %s"), reason)));
    return 1;
  };

  // The elevated run gets a cancel key of its own, and a cancel request that reaches
  // this process is passed on to it.
  const std::string key = lib::fs::NewUUID();
  auto term = quarnc::terminator::ProcessTerminator();
  int slot = -1;
  if (term) slot = term->RegisterSignalHandler([key] { quarnc::terminator::TerminateOther(key).Ignore(); });
  struct Unregister {
    std::shared_ptr<quarnc::terminator::Terminator> t;
    int slot;
    ~Unregister() {
      if (t) t->UnregisterSignalHandler(slot);
    }
  } unregister{term, slot};

  ElevatorCommand cmd;
  cmd.CommandType = kCommandRun;
  cmd.Args = ForwardedArgs(argsAfterMode, takesValue);
  cmd.Env = std::map<std::string, std::string>{{"QUARN_SUBPROCESS", "1"}, {"QUARN_TERMINATE", key}};
  if (io.ReadStdin) cmd.Stdin = io.ReadStdin();

  std::optional<int> exitCode;
  std::optional<int> unhandled;
  bool busy = false;
  Error err = Submit(cmd, [&](int type, const std::string& line, int64_t num) {
    switch (type) {
      case kUpdateStdout:
        io.Stdout(line + "\n");
        return true;
      case kUpdateStderr:
        io.Stderr(line + "\n");
        return true;
      case kUpdateExit:
        // The server speaks of 0 and 1 only; anything else that is not 0 is a failure.
        exitCode = num == 0 ? 0 : (num > 0 && num < 256 ? static_cast<int>(num) : 1);
        return false;
      case kUpdateBusy:
        // Not refused: nothing ran, and the same command may run once others have.
        busy = true;
        return false;
      default:
        unhandled = type;
        return false;
    }
  });
  if (unhandled) {
    io.Stderr(sz::FatalLine(lib::fmt::Sprintf(sz::Tr("Unhandled command type %d"), *unhandled)));
    return 1;
  }
  if (busy) return warn(sz::Tr("The elevator is busy with other commands; nothing was run, try again later"));
  if (exitCode) return *exitCode;
  if (err) return warn(err.Text());
  // A run whose result never arrived did not succeed as far as anyone here knows.
  return warn(sz::Tr("The elevator ended the connection without the command's result"));
}

}  // namespace quarnc::elevator
