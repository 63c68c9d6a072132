/*
 * Stores files on an SFTP server, through an ssh child process or a built-in SSH session, and
 * keeps going when the connection drops. StartClient dials one RawConnection; Open makes the first
 * on the caller's thread, then one worker thread replaces it after a loss and another adds extras
 * under load. Loads, saves, removals and single-file checks run through withConnection, which
 * takes a semaphore token, borrows the least busy connection and repeats the operation if that
 * connection ended under it. propsMut_ guards the connection state and keptMu_ the table of open
 * pack handles. Close clears shouldReconnect_ before it closes the connections, since the worker
 * would otherwise take their end for a loss and dial again.
 */
#include "libquarn/storage/sftp/sftp.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lib/bufferpool/bufferpool.h"
#include "lib/fs/fs.h"
#include "lib/io/io.h"
#include "lib/log/log.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/retry/retry.h"
#include "lib/semaphore/semaphore.h"
#include "lib/sync/scope_guard.h"
#include "lib/throttled/throttled.h"
#include "quarnc/process/timeoutwaiter/timeoutwaiter.h"
#include "lib/sync/thread_safety.h"

// POSIX leaves it to the program to declare this variable; ChildEnvironment reads it.
extern char** environ;

namespace libquarn::storage::sftp {

namespace errors = lib::errors;

namespace {

// The wait after a failed dial. The first dial after a loss is made at once.
constexpr auto kReconnectPause = std::chrono::seconds(10);
constexpr auto kExternalCloseLimit = std::chrono::seconds(2);
// The number of 50 ms waits in one test of waitForConnected: 20 of them make about one second.
constexpr int kConnectedSlices = 20;
// Counts the first try too: withConnection runs an operation as attempt 0, 1 and 2 at most.
constexpr int kAttemptsOnLostConnection = 3;
// Read handles of pack files kept open: how many, and for how long unused.
constexpr size_t kKeptHandles = 16;
// No timer enforces this. Stale handles are swept out when another pack file is opened, so on a
// quiet storage a handle can stay open for longer.
constexpr auto kKeptIdle = std::chrono::seconds(2);

// ---- transports ----

class ChannelTransport final : public Transport {
 public:
  explicit ChannelTransport(std::unique_ptr<sshclient::Channel> c) : c_(std::move(c)) {}
  Result<size_t> Read(std::span<uint8_t> p) override { return c_->Read(p); }
  Error Write(std::span<const uint8_t> p) override { return c_->Write(p); }
  void Close() override { c_->Close(); }

 private:
  std::unique_ptr<sshclient::Channel> c_;
};

// ssh's standard output (read) and standard input (write).
class PipeTransport final : public Transport {
 public:
  PipeTransport(int r, int w) : r_(r), w_(w) {}
  ~PipeTransport() override {
    Close();
    lib::sync::MutexLock l(mu_);
    if (r_ >= 0) ::close(r_);
  }
  // Runs without mu_, since a read may block for as long as the server is silent and Write and
  // Close must still get through meanwhile.
  Result<size_t> Read(std::span<uint8_t> p) override {
    for (;;) {
      ssize_t n = ::read(r_, p.data(), p.size());
      if (n > 0) return static_cast<size_t>(n);
      // Zero bytes from a pipe mean that every writer has closed its end, which here is ssh going
      // away.
      if (n == 0) return Fail(lib::io::Eof());
      if (errno != EINTR) return Fail(errors::Wrap(errors::FromErrno(errno), "read"));
    }
  }
  // The lock is held until the whole span is out, because a pipe may take only a part at a time:
  // two callers' bytes must not mix, and w_ must not be closed and its number reused between two
  // partial writes.
  Error Write(std::span<const uint8_t> p) override {
    lib::sync::MutexLock l(mu_);
    while (!p.empty()) {
      if (w_ < 0) return errors::New("write: the pipe is closed");
      ssize_t n = ::write(w_, p.data(), p.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return errors::Wrap(errors::FromErrno(errno), "write");
      }
      p = p.subspan(static_cast<size_t>(n));
    }
    return nullptr;
  }
  // Closing ssh's input makes it end the session and exit, which closes its output
  // and so ends the reader.
  void Close() override {
    lib::sync::MutexLock l(mu_);
    if (w_ >= 0) ::close(w_);
    // The -1 makes a second Close harmless, as when the destructor follows an explicit one, and
    // turns later writes into an error instead of a write to a reused descriptor.
    w_ = -1;
  }

 private:
  lib::sync::Mutex mu_;
  // Stays open until the destructor. Closing it in Close could hand its number to another file
  // while a Read is still using it.
  int r_;
  int w_ GUARDED_BY(mu_);
};

// ---- mode 0 ----

Result<std::string> LookPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset and an empty PATH both fall back to the usual system folders.
  std::string_view rest = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    // An empty entry in PATH traditionally means the current folder. It is skipped here, so an ssh
    // lying in the working directory is not picked up by that route.
    if (!dir.empty()) {
      std::string f = dir + "/" + name;
      struct stat st{};
      if (::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(f.c_str(), X_OK) == 0) return f;
    }
    if (colon == std::string_view::npos) break;
    rest = rest.substr(colon + 1);
  }
  return Fail(errors::Errorf("exec: %q: executable file not found in $PATH", name));
}

// This process's environment without our own variables: they may carry keys and
// passwords that ssh and whatever it runs have no business with.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; e++) {
    std::string_view kv(*e);
    if (kv.starts_with("QUARN")) continue;
    env.emplace_back(kv);
  }
  return env;
}

// Returns an empty string for exit status 0, which WaitForExit turns into a null error; the
// reconnect message then gives no reason.
std::string ExitReason(const siginfo_t& info) {
  switch (info.si_code) {
    case CLD_EXITED:
      return info.si_status == 0 ? std::string() : lib::fmt::Sprintf("exit status %d", info.si_status);
    case CLD_KILLED:
    case CLD_DUMPED:
      return lib::fmt::Sprintf("signal: %s", strsignal(info.si_status));
    default:
      return "ended";
  }
}

struct SplitAddress {
  std::string host, port;
  bool hasPort = false;
};

// Cuts at the last colon, so that the colons inside a bracketed IPv6 address stay in the host:
// "[::1]:2222" gives host "::1" and port "2222". Without a colon the whole text is the host and
// hasPort stays false.
SplitAddress Split(std::string_view server) {
  SplitAddress a;
  size_t colon = server.rfind(':');
  if (colon == std::string_view::npos) {
    a.host = std::string(server);
    return a;
  }
  a.host = std::string(server.substr(0, colon));
  a.port = std::string(server.substr(colon + 1));
  a.hasPort = true;
  if (a.host.size() >= 2 && a.host.front() == '[' && a.host.back() == ']') a.host = a.host.substr(1, a.host.size() - 2);
  return a;
}

}  // namespace

// Hands out the same Error object on each call, built on first use.
const Error& ErrLostConnection() {
  static const Error e = errors::New("Lost SFTP connection");
  return e;
}

// Tells by the path alone whether a file's read handle may be kept open. The last three parts must
// be "data", two lower-case hex digits, and a longer hex name that starts with those two:
// "repo/data/ab/ab12" passes, "repo/data/ab/cd12" and "repo/data/ab/ab" do not.
bool IsPackPath(std::string_view path) {
  auto isHex = [](std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789abcdef") == std::string_view::npos;
  };
  size_t a = path.rfind('/');
  // A slash at position 0 has nothing before it to search, and a - 1 below would wrap around.
  if (a == std::string_view::npos || a == 0) return false;
  size_t b = path.rfind('/', a - 1);
  if (b == std::string_view::npos) return false;
  std::string_view name = path.substr(a + 1), folder = path.substr(b + 1, a - b - 1);
  std::string_view above = path.substr(0, b);
  size_t c = above.rfind('/');
  if (c != std::string_view::npos) above = above.substr(c + 1);
  return above == "data" && folder.size() == 2 && isHex(folder) && name.size() > 2 && name.starts_with(folder) &&
         isHex(name);
}

// Empty stays empty, because Open takes an empty remote path to mean the login's home folder.
std::string CleanRemotePath(std::string_view p) { return p.empty() ? std::string() : lib::fs::Clean(p); }

// Builds the arguments that follow the program name. "example.org:2222" with user "bob" gives:
// example.org -p 2222 -l bob -s sftp. With -s, ssh takes the last word as the name of a subsystem
// and not as a command.
std::vector<std::string> ExternalSSHArgs(std::string_view server, std::string_view user) {
  SplitAddress a = Split(server);
  std::vector<std::string> args{a.host};
  if (a.hasPort) {
    args.push_back("-p");
    args.push_back(a.port);
  }
  if (!user.empty()) {
    args.push_back("-l");
    args.push_back(std::string(user));
  }
  args.push_back("-s");
  args.push_back("sftp");
  return args;
}

// The host is passed to ssh as a bare argument, so one that begins with '-' would be read as an
// option. Blanks and control characters are refused as well.
Error CheckExternalHost(std::string_view host) {
  bool bad = host.empty() || host.front() == '-';
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and be
  // refused as if they were control characters.
  for (unsigned char ch : host)
    if (ch <= ' ' || ch == 0x7f) bad = true;
  if (bad) return errors::Errorf("Invalid SFTP server address %q", host);
  return nullptr;
}

// ---- RawConnection ----

RawConnection::~RawConnection() { SafelyClose(); }

// Blocks until the connection has ended and returns the reason, or null for an orderly end. Only
// the first connection's worker waits here; it must call SafelyClose afterwards.
Error RawConnection::WaitForExit() {
  if (pid_ > 0) {
    // Looks at the exit without collecting it: SafelyClose collects the process.
    siginfo_t info{};
    for (;;) {
      // WNOWAIT leaves the ended process uncollected, so its pid cannot pass to another process
      // before SafelyClose has waited for it.
      if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0) break;
      if (errno != EINTR) return errors::Wrap(errors::FromErrno(errno), "wait");
    }
    std::string why = ExitReason(info);
    return why.empty() ? Error() : errors::New(why);
  }
  return client ? client->Wait() : Error();
}

void RawConnection::SafelyClose() {
  // The destructor, the reconnection worker and SFTP::Close may all get here, even at the same
  // time. One of them does the work while the others wait for it to finish, so the process is
  // collected once and the thread joined once.
  std::call_once(closeOnce_, [&] {
    // Goes first: closing the client's transport closes ssh's input, which gives ssh the chance to
    // leave by itself within the time allowed below.
    if (client) client->Close();
    if (pid_ > 0) {
      quarnc::process::timeoutwaiter::WaitWithTimeout(pid_, kExternalCloseLimit);
      // Must follow the wait for the process. The reader thread ends when the last writer of the
      // error pipe is gone, so joining it while ssh still ran would block.
      if (stderrReader_.joinable()) stderrReader_.join();
    }
    if (ssh_) ssh_->Disconnect();
  });
  if (client) client->Wait().Ignore();
}

// Dials, checks the host key, logs in and starts the SFTP client on the result. Nothing is shared
// between calls, so Open and both worker threads use it with the same settings. On success the
// returned RawConnection owns the process or session behind its client.
Result<std::shared_ptr<RawConnection>> StartClient(const Settings& cfg) {
  // The named file must be usable in every mode, also where ssh checks the keys.
  std::optional<SSHHostKeyCheck> check;
  if (cfg.SFTPCustomAuth_UseKnownHostsFile) {
    auto c = SSHHostKeyCheck::FromKnownHostsFiles({cfg.SFTPCustomAuth_KnownHostsFile});
    if (!c) return Fail(c.error());
    check = std::move(*c);
  }
  auto rc = std::make_shared<RawConnection>();
  switch (cfg.SFTPAuthMode) {
    case kModeExternal: {
      SplitAddress a = Split(cfg.SFTPServer);
      if (Error e = CheckExternalHost(a.host)) return Fail(e);
      auto prog = LookPath("ssh");
      if (!prog) return Fail(errors::Wrap(prog.error(), "Starting native process"));
      // In each pair, index 0 is the end to read from and index 1 the end to write to. O_CLOEXEC
      // keeps our ends out of ssh: a copy of in[1] inside ssh would hold its own input open, and
      // closing ours would no longer end it.
      int in[2], out[2], err[2];
      if (pipe2(in, O_CLOEXEC) != 0) return Fail(errors::Wrap(errors::FromErrno(errno), "Starting native process"));
      if (pipe2(out, O_CLOEXEC) != 0) {
        // Saved first, because the close calls below may overwrite errno.
        int e = errno;
        ::close(in[0]), ::close(in[1]);
        return Fail(errors::Wrap(errors::FromErrno(e), "Starting native process"));
      }
      if (pipe2(err, O_CLOEXEC) != 0) {
        int e = errno;
        ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
        return Fail(errors::Wrap(errors::FromErrno(e), "Starting native process"));
      }
      std::vector<std::string> argv{"ssh"};
      for (auto& s : ExternalSSHArgs(cfg.SFTPServer, cfg.SFTPUsername)) argv.push_back(std::move(s));
      std::vector<std::string> env = ChildEnvironment();
      // These arrays point into the strings of argv and env, so neither vector may be changed or
      // destroyed before posix_spawn returns.
      std::vector<char*> cargv, cenv;
      for (auto& s : argv) cargv.push_back(s.data());
      cargv.push_back(nullptr);
      for (auto& s : env) cenv.push_back(s.data());
      cenv.push_back(nullptr);
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      // The copies made on 0, 1 and 2 do not carry the close-on-exec flag, so these three survive
      // the exec while the original descriptors are closed by it.
      posix_spawn_file_actions_adddup2(&fa, in[0], 0);
      posix_spawn_file_actions_adddup2(&fa, out[1], 1);
      posix_spawn_file_actions_adddup2(&fa, err[1], 2);
      posix_spawnattr_t attr;
      posix_spawnattr_init(&attr);
      // A child inherits the signal mask and any ignored signals. ssh is started with nothing
      // blocked and these signals at their default action, whatever this process has set for
      // itself.
      sigset_t none, defaults;
      sigemptyset(&none);
      sigemptyset(&defaults);
      for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, s);
      posix_spawnattr_setsigmask(&attr, &none);
      posix_spawnattr_setsigdefault(&attr, &defaults);
      posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
      pid_t pid = -1;
      // posix_spawn returns the error number instead of setting errno, which is why sr is what
      // goes into the error below.
      int sr = posix_spawn(&pid, prog->c_str(), &fa, &attr, cargv.data(), cenv.data());
      posix_spawn_file_actions_destroy(&fa);
      posix_spawnattr_destroy(&attr);
      ::close(in[0]), ::close(out[1]), ::close(err[1]);
      if (sr != 0) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        return Fail(errors::Wrap(errors::PathError("exec", *prog, sr), "Starting native process"));
      }
      // Set before the later steps that may fail, so that SafelyClose has a process to collect
      // when the SFTP start goes wrong.
      rc->pid_ = pid;
      int errFd = err[0];
      // Passes ssh's messages on to the log. The pipe has to be drained all the time, because ssh
      // would block on a full one. The thread owns errFd and closes it at the end.
      rc->stderrReader_ = std::thread([errFd] {
        // Holds the unfinished line between reads: after "ab\ncd" the line "ab" is logged and "cd"
        // waits for the rest, or for the end of the output.
        std::string pending;
        char buf[4096];
        auto emit = [](std::string line) {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          lib::log::Warn(lib::fmt::Sprintf("ssh: %s\n", line));
        };
        for (;;) {
          ssize_t n = ::read(errFd, buf, sizeof buf);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          pending.append(buf, static_cast<size_t>(n));
          for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            emit(pending.substr(0, nl));
            pending.erase(0, nl + 1);
          }
        }
        if (!pending.empty()) emit(pending);
        ::close(errFd);
      });
      // The transport takes over the two remaining pipe ends and closes them; rc keeps only the
      // process and the thread.
      auto c = Client::Start(std::make_unique<PipeTransport>(out[0], in[1]));
      if (!c) {
        rc->SafelyClose();
        return Fail(errors::Wrap(c.error(), "SFTP connection failed"));
      }
      rc->client = *c;
      return rc;
    }
    case kModePassword:
    case kModePrivateKey: {
      SSHClientConfig sc;
      sc.User = cfg.SFTPUsername;
      // Either way HostKey is set before Dial: from the file named in the settings, or else from
      // the default known-hosts files.
      if (check) {
        sc.HostKey = std::move(*check);
      } else {
        auto d = SSHHostKeyCheck::FromKnownHostsFiles(DefaultKnownHostsFiles(), true);
        if (!d) return Fail(d.error());
        sc.HostKey = std::move(*d);
      }
      if (cfg.SFTPAuthMode == kModePassword) {
        sc.Auth.push_back(SSHAuthMethod{SSHAuthMethod::Kind::Password, cfg.SFTPPassword, {}});
      } else {
        auto key = ParseSSHPrivateKey(cfg.SFTPPrivateKey);
        if (!key) return Fail(errors::Wrap(key.error(), "Malformed private key"));
        sc.Auth.push_back(SSHAuthMethod{SSHAuthMethod::Kind::PublicKey, {}, {std::move(*key)}});
      }
      auto s = sshclient::Session::Dial(cfg.SFTPServer, sc);
      if (!s) return Fail(s.error());
      // Until rc->ssh_ is set at the end, rc's destructor knows nothing of this session, so the
      // failure paths from here on disconnect it themselves.
      auto ch = (*s)->OpenSubsystem("sftp");
      if (!ch) {
        (*s)->Disconnect();
        return Fail(ch.error());
      }
      auto c = Client::Start(std::make_unique<ChannelTransport>(std::move(*ch)));
      if (!c) {
        (*s)->Disconnect();
        return Fail(c.error());
      }
      rc->ssh_ = *s;
      rc->client = *c;
      return rc;
    }
    default:
      return Fail(errors::New("sftp: Unexpected mode"));
  }
}

// ---- SFTP ----

Result<std::shared_ptr<SFTP>> Open(const Context& ctx, const Settings& s, std::shared_ptr<lib::throttled::Domain> td,
                                   std::shared_ptr<lib::semaphore::Semaphore> sem, bool) {
  // Made with plain new and not make_shared, the usual way to reach a constructor that is not
  // public.
  std::shared_ptr<SFTP> b(new SFTP());
  b->cfgForReconnection_ = s;
  b->cfgForReconnection_.SFTPRemotePath = CleanRemotePath(s.SFTPRemotePath);
  // Keeps the count within 1 to 8: a setting of 0 gives one connection, 20 gives eight. With 1 the
  // grower thread is never started.
  b->cfgForReconnection_.Connections = std::clamp(s.Connections, 1, 8);
  // "example.org" becomes "example.org:22", so in external mode ssh too is given an explicit port.
  if (s.SFTPServer.find(':') == std::string::npos) b->cfgForReconnection_.SFTPServer += ":22";
  b->td_ = std::move(td);
  b->sem_ = sem ? std::move(sem) : lib::semaphore::Infinite();
  // The first dial runs on the caller's thread and is not repeated, so a wrong password or host is
  // reported from Open at once.
  auto first = StartClient(b->cfgForReconnection_);
  if (!first) return Fail(first.error());
  {
    // conn_ has to be set before the worker starts, which uses it without a null check. Later code
    // replaces it but does not clear it, so it stays usable even after Close.
    lib::sync::MutexLock l(b->propsMut_);
    b->conn_ = *first;
    b->isConnected_ = true;
  }
  // The worker's pauses follow the caller's clock but not its cancellation: the
  // connection lives until Close.
  auto wc = lib::context::WithCancel(lib::context::WithoutCancel(ctx));
  b->workerCtx_ = wc.ctx;
  b->stopWorker_ = wc.cancel;
  b->worker_ = std::thread([p = b.get()] { p->retryWorker(); });
  if (b->cfgForReconnection_.Connections > 1) b->grower_ = std::thread([p = b.get()] { p->growWorker(); });
  // Also the first real request on the connection. On failure Close is called, which stops the
  // threads that are already running.
  auto home = (*first)->client->RealPath(".");
  if (!home) {
    b->Close().Ignore();
    return Fail(errors::Wrap(home.error(), "Couldn't determine our directory on the SFTP server"));
  }
  b->initialHomeDirectory_ = *home;
  b->freeSpaceCheckDir_ =
      b->cfgForReconnection_.SFTPRemotePath.empty() ? *home : b->cfgForReconnection_.SFTPRemotePath;
  return b;
}

// Close only tells the threads to stop; the joins wait until they have. A thread in the middle of
// a dial finishes that dial first, so destruction can take as long as one connection attempt.
SFTP::~SFTP() {
  Close().Ignore();
  if (worker_.joinable()) worker_.join();
  if (grower_.joinable()) grower_.join();
}

std::shared_ptr<RawConnection> SFTP::current() {
  lib::sync::MutexLock l(propsMut_);
  return conn_;
}

bool SFTP::Connected() {
  lib::sync::MutexLock l(propsMut_);
  return isConnected_;
}

// Counts the connections that are still alive. One that has ended but has not yet been replaced or
// dropped is left out.
int SFTP::OpenConnections() {
  lib::sync::MutexLock l(propsMut_);
  int n = conn_ && !conn_->client->Ended() ? 1 : 0;
  for (const auto& c : extras_)
    if (!c->client->Ended()) n++;
  return n;
}

// Opens extra connections one at a time, whenever borrow has asked for one through wantMore_. The
// first failed dial ends this thread and sets growStopped_, after which borrow no longer asks.
void SFTP::growWorker() {
  for (;;) {
    {
      lib::sync::MutexLock l(propsMut_);
      while (!(!shouldReconnect_ || wantMore_)) l.Wait(growCv_);
      if (!shouldReconnect_) return;
      // Cleared before the dial, so that a request that arrives while the dial runs starts another
      // round.
      wantMore_ = false;
    }
    // The same settings as the first connection: the same host-key check and log-in.
    auto next = StartClient(cfgForReconnection_);
    std::shared_ptr<RawConnection> unwanted;
    {
      lib::sync::MutexLock l(propsMut_);
      if (!next) {
        // A server at its limit of sessions (or of start-ups) refuses the extra: the
        // connections open now go on alone.
        growStopped_ = true;
        return;
      }
      // Checked again because the dial ran without the lock and Close may have come in between.
      // The first connection counts towards the limit: with Connections at 4 there are at most
      // three extras.
      if (!shouldReconnect_ || 1 + static_cast<int>(extras_.size()) >= cfgForReconnection_.Connections)
        unwanted = *next;
      else
        extras_.push_back(*next);
    }
    // Closed outside the lock, since closing may wait for the ssh process and would hold up each
    // operation that needs propsMut_.
    if (unwanted) unwanted->SafelyClose();
  }
}

// Picks the live connection with the fewest operations on it and counts the caller in. Each
// successful call must be matched by one giveBack, or that connection looks busy from then on.
Result<std::shared_ptr<RawConnection>> SFTP::borrow(const Context& ctx) {
  if (Error e = ctx.Err()) return Fail(e);
  if (Error e = waitForConnected(ctx)) return Fail(e);
  // Declared before the lock so that it is destroyed after it: releasing the last reference to a
  // connection closes it, which can take a while.
  std::vector<std::shared_ptr<RawConnection>> broken;  // closed after the lock
  lib::sync::MutexLock l(propsMut_);
  // An extra whose connection ended is dropped (and opened anew when needed); the
  // first connection is the reconnection worker's to replace.
  for (auto it = extras_.begin(); it != extras_.end();) {
    if ((*it)->client->Ended()) {
      broken.push_back(std::move(*it));
      it = extras_.erase(it);
    } else {
      ++it;
    }
  }
  std::shared_ptr<RawConnection> pick;
  int least = 0;
  auto consider = [&](const std::shared_ptr<RawConnection>& c) REQUIRES(propsMut_) {
    if (!c || c->client->Ended()) return;
    auto u = users_.find(c.get());
    int n = u == users_.end() ? 0 : u->second;
    // The strict comparison lets the first connection win a tie, because it is considered before
    // the extras.
    if (!pick || n < least) pick = c, least = n;
  };
  consider(conn_);
  for (const auto& c : extras_) consider(c);
  // The first connection ended just now: the operation fails on it and is tried again.
  if (!pick) pick = conn_, least = 0;
  // The map's key is a plain pointer. That holds because the caller keeps its shared pointer until
  // giveBack, so the address cannot be reused while it is counted.
  users_[pick.get()]++;
  // More is asked for only when even the least busy connection had work. With a limit of 3, two
  // operations on the first connection and one on the only extra, the extra is picked with least =
  // 1, and as 1 + 1 < 3 a third is requested. This caller does not wait for it.
  if (least > 0 && 1 + static_cast<int>(extras_.size()) < cfgForReconnection_.Connections && !growStopped_ &&
      shouldReconnect_) {
    wantMore_ = true;
    growCv_.notify_one();
  }
  return pick;
}

// Erases the entry at zero, so that the map holds only connections in use.
void SFTP::giveBack(const std::shared_ptr<RawConnection>& c) {
  lib::sync::MutexLock l(propsMut_);
  auto u = users_.find(c.get());
  if (u != users_.end() && --u->second <= 0) users_.erase(u);
}

// Looks after the first connection: waits for its end, cleans up, then dials until a new one
// stands or Close has been called. The extras are not its concern; borrow drops those.
void SFTP::retryWorker() {
  for (;;) {
    std::shared_ptr<RawConnection> c = current();
    Error why = c->WaitForExit();
    {
      lib::sync::MutexLock l(propsMut_);
      isConnected_ = false;
    }
    // Collects the ended ssh process and its reader thread before the next one is started.
    c->SafelyClose();
    for (;;) {
      {
        lib::sync::MutexLock l(propsMut_);
        if (!shouldReconnect_) return;
      }
      if (why) lib::log::Info(lib::fmt::Sprintf("Lost SFTP connection (%s), reconnecting...", why.Text()));
      else lib::log::Info("Lost SFTP connection, reconnecting...");
      auto next = StartClient(cfgForReconnection_);
      if (next) {
        lib::sync::MutexLock l(propsMut_);
        if (!shouldReconnect_) {
          // Closed meanwhile: the new connection is not wanted.
          (*next)->SafelyClose();
          return;
        }
        conn_ = *next;
        isConnected_ = true;
        // Wakes all waiters, since many operations may be held up in waitForConnected.
        connectedCv_.notify_all();
        break;
      }
      lib::log::Warn(lib::fmt::Sprintf("Couldn't re-establish SFTP connection (%s)", next.error().Text()));
      // Close cancels workerCtx_, which cuts this pause short and ends the thread.
      if (lib::context::Sleep(workerCtx_, kReconnectPause)) return;
    }
  }
}

// Returns null once the first connection is usable, and ErrLostConnection if it does not come
// back. lib::retry::Call repeats the test; the second value of the outcome says whether another
// try makes sense, which it does not after Close.
Error SFTP::waitForConnected(const Context& ctx) {
  return lib::retry::Call(ctx, [&](const Context& c) -> lib::retry::Outcome {
    // A reconnection usually takes well under a second: each test waits that long for
    // it before it counts as failed, so operations go on as soon as it is made.
    // A connection whose end the worker has not seen yet counts as gone.
    lib::sync::MutexLock l(propsMut_);
    auto usable = [&]() REQUIRES(propsMut_) { return isConnected_ && conn_ && !conn_->client->Ended(); };
    // Waits in short slices because a cancelled context does not signal connectedCv_, so c.Done()
    // has to be looked at now and then.
    for (int i = 0; i < kConnectedSlices && !usable() && shouldReconnect_ && !c.Done(); i++)
      l.WaitFor(connectedCv_, std::chrono::milliseconds(50));
    if (usable()) return {};
    // Closed: no connection will come (the final release of a lock may still ask).
    return {ErrLostConnection(), shouldReconnect_};
  });
}

namespace {
bool Failed(const Error& e) { return bool(e); }
template <typename T>
bool Failed(const Result<T>& r) {
  return !r;
}
// Reaching the end of the file is an answer from the server and not a failure, so a short load is
// not repeated even if the connection ended right after it.
bool Failed(const common::LoadResult& r) { return bool(r.err) && !lib::errors::Is(r.err, lib::io::Eof()) &&
                                                  !lib::errors::Is(r.err, lib::io::ErrUnexpectedEof()); }
// Puts an error into whichever of the three result types the operation returns, so that
// withConnection can serve them all.
template <typename R>
R FailWith(Error e) {
  if constexpr (std::is_same_v<R, Error>) return e;
  else if constexpr (std::is_same_v<R, common::LoadResult>) return common::LoadResult{0, e};
  else return Fail(e);
}
}  // namespace

// Runs op on a borrowed connection, with the attempt number from 0. Since op may run again from
// its start, it must be repeatable or use the number to recognise its own earlier work, as Remove
// and Save do. It must use the client it is given: a nested withConnection would ask for a second
// token while holding the first.
template <typename F>
auto SFTP::withConnection(const Context& ctx, F&& op) -> decltype(op(std::shared_ptr<Client>(), 0)) {
  using R = decltype(op(std::shared_ptr<Client>(), 0));
  lib::semaphore::Semaphore& sem = *sem_;
  // One token covers all attempts, and the guard returns it on every way out.
  sem.GetToken();
  lib::sync::ScopeGuard release([&] { sem.ReleaseToken(); });
  for (int attempt = 0;; attempt++) {
    auto c = borrow(ctx);
    if (!c) return FailWith<R>(c.error());
    // Runs at the end of each round, so a failed connection is given back before the next one is
    // borrowed.
    lib::sync::ScopeGuard giveItBack([&] { giveBack(*c); });
    R r = op((*c)->client, attempt);
    // Only a failure that came with the end of the connection is tried again, and
    // only a few times: the server may be dropping the connection on purpose.
    if (!Failed(r) || !(*c)->client->Ended() || attempt + 1 >= kAttemptsOnLostConnection) return r;
  }
}

namespace {

bool HasSlash(std::string_view p) { return p.find('/') != std::string_view::npos; }

// "a/b" gives "a", "/x" gives "/" and "x" gives ".".
std::string ParentOf(const std::string& p) {
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// A file of the server read from its start, one piece per Read, so that the speed
// limit can sit between the server and the caller's buffer.
class FileReader final : public lib::io::Reader {
 public:
  // Keeps only a reference: the file must stay open for as long as this reader is read from.
  FileReader(Client::File& f, uint64_t off) : f_(f), off_(off) {}
  Result<size_t> Read(std::span<uint8_t> p) override {
    // Without this, a read into an empty span would return zero bytes and be taken for the end of
    // the file below.
    if (p.empty()) return size_t{0};
    auto n = f_.ReadAt(p, off_);
    if (!n) return Fail(n.error());
    if (*n == 0) return Fail(lib::io::Eof());
    off_ += *n;
    return *n;
  }

 private:
  Client::File& f_;
  uint64_t off_;
};

// Counts the bytes read through it as they go.
class CountingReader final : public lib::io::Reader {
 public:
  // The counter moves while the transfer runs, so bytes sent again by a repeated save are counted
  // again.
  CountingReader(lib::io::Reader& r, std::atomic<int64_t>& n) : r_(r), n_(n) {}
  Result<size_t> Read(std::span<uint8_t> p) override {
    auto n = r_.Read(p);
    if (n) n_.fetch_add(static_cast<int64_t>(*n));
    return n;
  }

 private:
  lib::io::Reader& r_;
  std::atomic<int64_t>& n_;
};

}  // namespace

// Makes dir and its missing parents and gives dir the mode. A folder that already exists is left
// as it is, without a change of mode. It works on the client passed in, so Save can call it while
// it holds its own connection.
Error SFTP::mkdirAll(const Context& ctx, const std::shared_ptr<Client>& c, const std::string& dir, uint32_t mode) {
  if (Error e = ctx.Err()) return e;
  auto st = c->Lstat(dir);
  if (st) {
    if (st->IsDir()) return nullptr;
    return errors::Errorf("%s is not a directory", dir);
  }
  if (!lib::fs::IsNotExist(st.error())) return errors::Wrap(st.error(), "Lstat");
  Error made = c->MkdirAll(dir);
  // This second look decides, not the result of MkdirAll: another client may have made the folder
  // in the meantime, and then an error from MkdirAll does not matter.
  auto again = c->Lstat(dir);
  if (again) {
    if (!again->IsDir()) return errors::Errorf("%s is not a directory", dir);
    return c->Chmod(dir, mode);
  }
  if (made) return errors::Wrap(made, "Unable to create directory");
  return nullptr;
}

Error SFTP::AssertDirExists(const Context& ctx, std::string_view dir) {
  auto c = current();
  return mkdirAll(ctx, c->client, std::string(dir), kDirMode);
}

// May be called more than once, as the destructor calls it again: the flags are already set,
// extras_ is empty, and SafelyClose does its work a single time.
Error SFTP::Close() {
  std::shared_ptr<RawConnection> c;
  std::vector<std::shared_ptr<RawConnection>> extras;
  {
    lib::sync::MutexLock l(propsMut_);
    shouldReconnect_ = false;
    isConnected_ = false;
    c = conn_;
    // Takes the extras out under the lock so that they can be closed without it.
    extras.swap(extras_);
  }
  connectedCv_.notify_all();
  growCv_.notify_all();
  stopWorker_();
  // The empty path matches every kept handle. Idle ones are dropped while the connections are
  // still open.
  forgetKept("");
  if (c) c->SafelyClose();
  for (auto& x : extras) x->SafelyClose();
  return nullptr;
}

Error SFTP::DeleteDirRecursive(const Context& ctx, std::string_view dir) {
  return common::DeleteAllDataFallback(ctx, *this, dir);
}

std::shared_ptr<lib::freespace::Information> SFTP::FreeSpace() {
  auto c = current();
  auto st = c->client->StatVFSOf(freeSpaceCheckDir_);
  // Any failure, such as a server that does not answer this request, is reported as unlimited
  // space and not as an error.
  if (!st) return std::make_shared<lib::freespace::Unlimited>();
  // Total first, then free: 1000 blocks of 4096 bytes with 250 free give 4096000 and 1024000.
  return std::make_shared<lib::freespace::Fixed>(st->Frsize * st->Blocks, st->Frsize * st->Bfree);
}

int64_t SFTP::GetDownloadedByteCount() { return downloaded_.load(); }
int64_t SFTP::GetUploadedByteCount() { return uploaded_.load(); }

// Reports the files below dir with names relative to it: file "f1" in folder "ab" is passed on as
// "ab/f1". Folders themselves are not reported. It runs outside withConnection and is not repeated
// after a lost connection, as fn would then get the same names twice. An error from fn stops the
// walk and is returned.
Error SFTP::listInternal(const Context& ctx, std::string_view dirIn, bool recursive, const common::StatListFunc& fn) {
  std::string dir = dirIn.empty() ? "/" : std::string(dirIn);
  auto c = current()->client;
  std::function<Error(const std::string&)> walk = [&](const std::string& sub) -> Error {
    if (Error e = ctx.Err()) return e;
    std::string here = sub.empty() ? dir : lib::fs::Join(dir, sub);
    auto entries = c->ReadDir(here);
    if (!entries) {
      // The interface's rule: a folder that was never made holds nothing.
      if (sub.empty() && lib::fs::IsNotExist(entries.error())) return nullptr;
      return errors::Wrapf(entries.error(), "Enumerate(%s)", dirIn);
    }
    for (const auto& d : *entries) {
      std::string name = sub.empty() ? d.Name : sub + "/" + d.Name;
      if (d.Attrs.IsDir()) {
        if (!recursive) continue;
        if (Error e = walk(name)) return e;
        continue;
      }
      // The entry's mtime, where the server sends it (0 for none).
      if (Error e = fn({name, static_cast<int64_t>(d.Attrs.Size.value_or(0)), d.Attrs.Mtime.value_or(0)})) return e;
    }
    return nullptr;
  };
  return walk("");
}

Error SFTP::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  return listInternal(ctx, dir, recursive, [&](const common::StatListInfo& i) { return fn(i.Name); });
}

Error SFTP::StatList(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn) {
  return listInternal(ctx, dir, recursive, fn);
}

// Fills buf from offset off. With a buffer of 100 bytes, a file with 60 left gives 60 and
// ErrUnexpectedEof, one with none left gives 0 and Eof, and 100 or more give 100 and no error. An
// empty buffer succeeds without a read.
common::LoadResult SFTP::Load(const Context& ctx, std::string_view pathIn, std::span<uint8_t> buf, int64_t off) {
  const std::string path(pathIn);
  return withConnection(ctx, [&](const std::shared_ptr<Client>& c, int) -> common::LoadResult {
    if (off < 0) return {0, errors::New("Unexpected negative offset")};
    bool kept = false;
    auto f = openForRead(c, path, kept);
    if (!f) return {0, errors::Wrap(f.error(), "Open")};
    std::unique_ptr<lib::io::Reader> r = std::make_unique<FileReader>(**f, static_cast<uint64_t>(off));
    if (td_) r = td_->Reader(std::move(r));
    size_t got = 0;
    Error err;
    while (got < buf.size()) {
      auto n = r->Read(buf.subspan(got));
      if (!n) {
        err = n.error();
        break;
      }
      got += *n;
    }
    downloaded_.fetch_add(static_cast<int64_t>(got));
    // Worked out before Eof is replaced below, so that running into the end of the file does not
    // cost a good handle its place among the kept ones.
    const bool failed = err && err != lib::io::Eof();
    if (err == lib::io::Eof()) err = got == 0 ? lib::io::Eof() : lib::io::ErrUnexpectedEof();
    // The reader r still refers to this file but must not be read after this call, since the
    // handle may be closed by it.
    Error ce = doneReading(c, path, std::move(*f), kept, failed);
    if (!err && ce) err = errors::Wrap(ce, "Close");
    return {got, err};
  });
}

// Returns a handle for path, from the kept ones if path is a pack that is already open on this
// client. The value of kept must be passed on to doneReading: true means the handle is shared and
// counted, false that the caller's doneReading closes it.
Result<std::shared_ptr<Client::File>> SFTP::openForRead(const std::shared_ptr<Client>& c, const std::string& path,
                                                        bool& kept) {
  kept = false;
  const bool pack = IsPackPath(path);
  // The client belongs to the key because a handle is only valid on the connection that opened it.
  const auto key = std::make_pair(path, static_cast<const Client*>(c.get()));
  std::vector<std::shared_ptr<Client::File>> closing;  // closed after the lock
  if (pack) {
    lib::sync::MutexLock l(keptMu_);
    const auto now = std::chrono::steady_clock::now();
    for (auto it = kept_.begin(); it != kept_.end();) {
      // The sweep passes over the wanted key and handles in use. The wanted handle is therefore
      // reused however long it has been idle.
      bool stale = it->second.client->Ended() || now - it->second.idleSince > kKeptIdle;
      if (it->first != key && stale && it->second.users == 0) {
        closing.push_back(std::move(it->second.file));
        it = kept_.erase(it);
      } else {
        ++it;
      }
    }
    if (auto it = kept_.find(key); it != kept_.end()) {
      it->second.users++;
      kept = true;
      return it->second.file;
    }
  }
  // Closes the stale handles now, before the new file is opened; the lock has already been
  // released at this point.
  closing.clear();
  auto f = c->Open(path, kRead);
  if (!f) return Fail(f.error());
  std::shared_ptr<Client::File> file(std::move(*f));
  if (!pack) return file;
  // The file was opened without the lock, so another task may have opened and kept the same path
  // meanwhile. That is why the table is searched again.
  lib::sync::MutexLock l(keptMu_);
  if (kept_.count(key)) return file;  // another task's handle is kept: this one closes after its reads
  if (kept_.size() >= kKeptHandles) {
    // Room is made from the handle unused longest; with every one in use this one is
    // not kept.
    auto oldest = kept_.end();
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->second.users == 0 && (oldest == kept_.end() || it->second.idleSince < oldest->second.idleSince))
        oldest = it;
    if (oldest == kept_.end()) return file;
    closing.push_back(std::move(oldest->second.file));
    kept_.erase(oldest);
  }
  // Starts with one user, the caller. The idle time may stay unset, since it is looked at only
  // once users is 0 and doneReading sets it before that. The entry's hold on the client also keeps
  // the address used in the key from being reused.
  kept_[key] = KeptHandle{c, file, {}, 1};
  kept = true;
  return file;
}

// The counterpart of openForRead, to be called once for each handle it returned. Only a handle
// that was not kept is closed here with its result reported; a kept one stays open for the next
// reader.
Error SFTP::doneReading(const std::shared_ptr<Client>& c, const std::string& path, std::shared_ptr<Client::File> f,
                        bool kept, bool failed) {
  if (!kept) return f->Close();
  std::shared_ptr<Client::File> closing;
  lib::sync::MutexLock l(keptMu_);
  auto it = kept_.find(std::make_pair(path, static_cast<const Client*>(c.get())));
  // Only the entry that holds this very handle may be counted down.
  if (it == kept_.end() || it->second.file != f) return nullptr;
  it->second.users--;
  it->second.idleSince = std::chrono::steady_clock::now();
  // A handle that failed a read is not trusted again.
  if (failed && it->second.users == 0) {
    closing = std::move(it->second.file);
    kept_.erase(it);
  }
  return nullptr;
}

// Drops the idle handles for one path, or for all paths if it is empty. Handles in use stay, as
// their readers still need them. The vector is declared before the lock, so the files are released
// after it.
void SFTP::forgetKept(const std::string& path) {
  std::vector<std::shared_ptr<Client::File>> closing;
  lib::sync::MutexLock l(keptMu_);
  for (auto it = kept_.begin(); it != kept_.end();) {
    if ((path.empty() || it->first.first == path) && it->second.users == 0) {
      closing.push_back(std::move(it->second.file));
      it = kept_.erase(it);
    } else {
      ++it;
    }
  }
}

Result<std::vector<uint8_t>> SFTP::LoadFull(const Context& ctx, std::string_view path) {
  return common::LoadFullFallback(ctx, *this, path);
}

// Returns one buffer per request, in the order of the requests. A single failed or short range
// fails the whole call, and the buffers go back to the pool.
Result<std::vector<std::vector<uint8_t>>> SFTP::LoadMulti(const Context& ctx,
                                                          const std::vector<common::LoadMultiParams>& reqs) {
  // Under a speed limit every byte goes through the limit's reader, one load at a time.
  if (td_ && td_->Limited()) return common::LoadMultiFallback(ctx, *this, reqs);
  // Checked before any buffer is taken, because a negative length would turn into a huge one in
  // the cast to size_t.
  for (const auto& q : reqs)
    if (q.Len < 0) return Fail(errors::New("Unexpected negative length"));
  // Each file is opened once and all its ranges are asked for at once, so that the
  // ranges of one pack cost one round trip of the connection rather than one each.
  std::vector<std::vector<uint8_t>> out(reqs.size());
  for (size_t i = 0; i < reqs.size(); i++) out[i] = lib::bufferpool::Take(static_cast<size_t>(reqs[i].Len));
  std::vector<bool> done(reqs.size(), false);
  // Gathers the requests by file: for paths A, B, A the first round reads 0 and 2 together, the
  // second reads 1, and the third is skipped as done.
  for (size_t first = 0; first < reqs.size(); first++) {
    if (done[first]) continue;
    const std::string& path = reqs[first].FilePath;
    std::vector<size_t> which;
    for (size_t i = first; i < reqs.size(); i++)
      if (!done[i] && reqs[i].FilePath == path) which.push_back(i);
    Error err = withConnection(ctx, [&](const std::shared_ptr<Client>& c, int) -> Error {
      bool kept = false;
      auto f = openForRead(c, path, kept);
      if (!f) return errors::Wrap(f.error(), "Open");
      std::vector<Client::File::Range> ranges;
      ranges.reserve(which.size());
      // The ranges point into the buffers of out, so these must keep their size until ReadRanges
      // is through. A repeated attempt builds the list again and overwrites them.
      for (size_t i : which) ranges.push_back({reqs[i].Offset, out[i]});
      auto got = (*f)->ReadRanges(ranges);
      Error ce = doneReading(c, path, std::move(*f), kept, !got);
      if (!got) return got.error();
      for (size_t k = 0; k < which.size(); k++) {
        downloaded_.fetch_add(static_cast<int64_t>((*got)[k]));
        const auto& q = reqs[which[k]];
        // The same rule as in Load: nothing at all is Eof, a part is ErrUnexpectedEof. A request
        // for zero bytes is satisfied by zero.
        if ((*got)[k] == 0 && q.Len > 0) return lib::io::Eof();
        if (static_cast<int64_t>((*got)[k]) != q.Len) return lib::io::ErrUnexpectedEof();
      }
      if (ce) return errors::Wrap(ce, "Close");
      return nullptr;
    });
    if (err) {
      for (auto& b : out) lib::bufferpool::Give(std::move(b));
      return Fail(err);
    }
    for (size_t i : which) done[i] = true;
  }
  return out;
}

Result<std::unique_ptr<lib::io::ReadCloser>> SFTP::LoadStream(const Context& ctx, std::string_view path, int64_t off,
                                                              int64_t length) {
  return common::DefaultLoadStreamImplementation(ctx, *this, path, off, length);
}

Error SFTP::Remove(const Context& ctx, std::string_view path) {
  // Comes first, so that no idle handle holds the file open on the server while it is removed.
  forgetKept(std::string(path));
  return withConnection(ctx, [&](const std::shared_ptr<Client>& c, int attempt) -> Error {
    Error e = c->Remove(std::string(path));
    // The first attempt may have removed the file and lost only its reply.
    if (e && attempt > 0 && lib::fs::IsNotExist(e)) return nullptr;
    return e;
  });
}

// Writes to a new file in tmpdir and renames it to path at the end, so that a reader never finds a
// half-written file under the final name. An existing file is not replaced but reported as an
// error.
Error SFTP::Save(const Context& ctx, std::string_view pathIn, lib::quantumbuffer::QuantumBuffer& buf,
                 std::string_view tmpdirIn) {
  return withConnection(ctx, [&](const std::shared_ptr<Client>& c, int attempt) -> Error {
    std::string path(pathIn), tmpdir(tmpdirIn);
    auto data = buf.GetBuffered();
    if (!data) return data.error();

    if (Error e = ctx.Err()) return e;
    if (HasSlash(tmpdir)) {
      if (Error e = mkdirAll(ctx, c, tmpdir, kDirMode)) return errors::Wrap(e, "Creating temporary file");
    }
    // A fresh name on each attempt: a temporary file left by an attempt whose connection was lost
    // cannot collide with this one, which kExclusive would refuse.
    std::string tmpName = tmpdir + "/" + lib::fs::NewUUID();
    Attributes perms;
    perms.Permissions = kFileMode;  // never readable by others, not even before the rename
    auto f = c->Open(tmpName, kWrite | kCreate | kTruncate | kExclusive, perms);
    if (!f) return errors::Wrap(f.error(), "Creating temporary file");
    // A failed save leaves nothing behind in the temporary folder.
    bool renamed = false;
    // Runs on every return below. Until renamed is set it also removes the temporary file, so the
    // early returns need no clean-up of their own.
    lib::sync::ScopeGuard dropTmp([&] {
      (*f)->Close().Ignore();
      if (!renamed) c->Remove(tmpName).Ignore();
    });

    // An earlier attempt may have read part of the data, so each one starts again from the
    // beginning.
    if (auto sk = (*data)->Seek(0, lib::io::Whence::Start); !sk) return errors::Wrap(sk.error(), "Write");
    std::unique_ptr<lib::io::Reader> src = std::make_unique<lib::io::SharedReader>(*data);
    if (td_) src = td_->Reader(std::move(src));
    // Many requests in flight, each as large as the server takes: a pack goes out in
    // a few large writes of the stream.
    CountingReader counted(*src, uploaded_);
    auto sent = (*f)->WriteFrom(counted, 0);
    if (!sent) return errors::Wrap(sent.error(), "Write");
    const uint64_t written = *sent;
    auto len = buf.Len();
    // A source that ends early would otherwise be stored as if it were complete. This can be
    // checked only when the buffer knows its length.
    if (len.known && static_cast<int64_t>(written) != len.n)
      return errors::Errorf("Only wrote %d/%d bytes", written, len.n);
    // Servers report write failures (a full disk) at the latest when the file closes.
    if (Error e = (*f)->Close()) return errors::Wrap(e, "Write");

    if (Error e = ctx.Err()) return e;
    if (HasSlash(path)) {
      if (Error e = mkdirAll(ctx, c, ParentOf(path), kDirMode)) return e;
    }
    // Looks before the rename, as servers differ in whether a rename replaces an existing file.
    // When the size shows that an earlier attempt did the job, renamed is still false, so the
    // guard removes this attempt's copy.
    if (auto st = c->Lstat(path)) {
      // An earlier attempt of this save that lost its connection after the rename has
      // stored these bytes already.
      if (attempt > 0 && st->Size && *st->Size == written) return nullptr;
      return errors::Errorf("File '%s' already exists", path);
    }
    if (Error e = c->Rename(tmpName, path)) return errors::Wrap(e, "Rename");
    renamed = true;
    // Handles kept for this path would belong to whatever had that name before.
    forgetKept(path);
    // A server may mask the mode asked for when the file was created, so it is set once more
    // explicitly.
    if (Error e = c->Chmod(path, kFileMode)) return errors::Wrap(e, "Chmod");
    return nullptr;
  });
}

Result<common::FileInfo> SFTP::Stat(const Context& ctx, std::string_view path) {
  return withConnection(ctx, [&](const std::shared_ptr<Client>& c, int) -> Result<common::FileInfo> {
    auto st = c->Lstat(std::string(path));
    if (!st) return Fail(errors::Wrap(st.error(), "Lstat"));
    // A server that sends no size gives 0 here.
    return common::FileInfo{static_cast<int64_t>(st->Size.value_or(0))};
  });
}

Result<int64_t> SFTP::StorageSize(const Context& ctx, std::string_view dir) {
  return common::RecursiveStorageSize(ctx, *this, dir);
}

Result<bool> SFTP::Test(const Context& ctx, std::string_view path) {
  return withConnection(ctx, [&](const std::shared_ptr<Client>& c, int) -> Result<bool> {
    auto st = c->Lstat(std::string(path));
    if (st) return true;
    // Only a clear "does not exist" counts as false. Any other failure is returned as an error, so
    // that a lost connection or a refused access does not pass for a missing file.
    if (lib::fs::IsNotExist(st.error())) return false;
    return Fail(errors::Wrap(st.error(), "Lstat"));
  });
}

}  // namespace libquarn::storage::sftp
