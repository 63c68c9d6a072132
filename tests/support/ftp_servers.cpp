/*
 * Gives the FTP tests two servers: a real pure-ftpd run as a child process, and an in-process
 * double that answers from memory. The double's acceptor thread hands each control connection to a
 * thread of its own running Serve, which logs a command, offers it to the hook and otherwise
 * passes it to Default. State of one connection sits in Session::Impl, while files, the command
 * log and the descriptor list are shared under mu_. A transfer needs EPSV, PASV or PORT before it,
 * because openData works from what those commands left in the session.
 */
#include "tests/support/ftp_servers.h"
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/s3rver.h"

namespace tests::support {

namespace {

bool Run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// A listener on 127.0.0.1 at a port the system picks.
int ListenLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port asks the system for a free one; getsockname below reads back which it chose.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  port = ntohs(a.sin_port);
  return fd;
}

// Accepts one connection within a few seconds; -1 otherwise.
int AcceptOne(int lfd) {
  pollfd p{lfd, POLLIN, 0};
  if (::poll(&p, 1, 5000) <= 0) return -1;
  return ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
}

// Ten seconds each way, so that a stalled peer makes a blocking read or write fail instead of
// hanging the test.
void SetTimeouts(int fd) {
  timeval tv{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// A blocking stream, plain or TLS.
struct Stream {
  int fd = -1;
  SSL* ssl = nullptr;
  std::string buf;
  // Runs the server side of the handshake on fd. ssl stays set when the handshake fails, so the
  // caller still has to call Close, which frees it.
  bool Accept(SSL_CTX* ctx) {
    ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    return SSL_accept(ssl) == 1;
  }
  // End of stream, an error and a timeout all come back as 0, so callers simply stop at anything
  // not above zero.
  long Read(char* p, size_t n) {
    if (ssl) {
      size_t got = 0;
      if (SSL_read_ex(ssl, p, n, &got) != 1) return 0;
      return static_cast<long>(got);
    }
    ssize_t r = ::recv(fd, p, n, 0);
    return r < 0 ? 0 : static_cast<long>(r);
  }
  // A plain send may take only part of the data, hence the loop; MSG_NOSIGNAL turns a vanished
  // peer into an error return instead of SIGPIPE.
  bool Write(const std::string& s) {
    if (ssl) {
      size_t done = 0;
      return s.empty() || SSL_write_ex(ssl, s.data(), s.size(), &done) == 1;
    }
    size_t off = 0;
    while (off < s.size()) {
      ssize_t r = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (r <= 0) return false;
      off += static_cast<size_t>(r);
    }
    return true;
  }
  // Bytes after the newline stay in buf for the next call: "USER a\r\nPASS b\r\n" arriving in one
  // read gives "USER a", then "PASS b" without reading again. A last line with no newline is not
  // delivered.
  bool ReadLine(std::string& line) {
    for (;;) {
      size_t nl = buf.find('\n');
      if (nl != std::string::npos) {
        line = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      char tmp[4096];
      long n = Read(tmp, sizeof tmp);
      if (n <= 0) return false;
      buf.append(tmp, static_cast<size_t>(n));
    }
  }
  // With notify false a TLS peer gets no close_notify, so it sees the stream break off instead of
  // ending properly.
  void Close(bool notify = true) {
    if (ssl) {
      if (notify) SSL_shutdown(ssl);
      SSL_free(ssl);
      ssl = nullptr;
    }
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace

// A full sink answers with a short count, not an error: with 5 bytes left, a write of 8 returns 5
// and the next one returns 0.
lib::Result<size_t> LimitedSink::Write(std::span<const uint8_t> p) {
  size_t take = std::min(left_, p.size());
  data.append(reinterpret_cast<const char*>(p.data()), take);
  left_ -= take;
  return take;
}

std::string PatternBytes(size_t n) {
  std::string s(n, '\0');
  // i * 131 alone repeats every 256 bytes; i / 4093 shifts the pattern by one after each 4093
  // bytes, so data taken from a wrong offset shows. The first bytes are 0, 131 and 6 (262 & 255).
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>((i * 131 + i / 4093) & 0xff);
  return s;
}

TestCert MakeTestCert(const std::string& dir, const std::string& name) {
  TestCert c;
  std::string key = dir + "/" + name + ".key";
  c.cert = dir + "/" + name + ".crt";
  c.pem = dir + "/" + name + ".pem";
  // -nodes leaves the key without a passphrase, so a server can load it unattended. The address
  // stands in subjectAltName because clients match an IP there. The paths are in single quotes, so
  // dir and name must not contain one.
  Run("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key + "' -out '" + c.cert +
      "' -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1");
  Run("cat '" + key + "' '" + c.cert + "' > '" + c.pem + "'");
  return c;
}

// ---- pure-ftpd ----

std::unique_ptr<PureFtpd> PureFtpd::Start(std::string& whyNot) {
  if (geteuid() != 0) {
    whyNot = "pure-ftpd needs root here (chroot and privilege separation)";
    return nullptr;
  }
  if (access("/usr/sbin/pure-ftpd", X_OK) != 0 || access("/usr/bin/pure-pw", X_OK) != 0) {
    whyNot = "pure-ftpd is not installed (scripts/install.sh installs it)";
    return nullptr;
  }
  std::unique_ptr<PureFtpd> s(new PureFtpd);
  const std::string& d = s->dir_.Path();
  // The virtual user maps to nobody, who must be able to pass through this folder to reach home.
  chmod(d.c_str(), 0755);
  s->home_ = d + "/home";
  mkdir(s->home_.c_str(), 0755);
  Run("chown nobody:nogroup '" + s->home_ + "'");
  std::string passwd = d + "/passwd", pdb = d + "/passwd.pdb";
  // pure-pw asks for the password twice, hence two lines on its input. The order matters: useradd
  // writes the text file, awk swaps the hash in its second field, and mkdb builds from that the
  // database the server reads.
  if (!Run("printf '%s\\n%s\\n' '" + std::string(kPassword) + "' '" + kPassword + "' | pure-pw useradd " + kUser +
           " -u nobody -g nogroup -d '" + s->home_ + "' -f '" + passwd + "' >/dev/null 2>&1") ||
      // pure-pw hashes with argon2 at a cost of seconds per log-in; a SHA-512 crypt hash
      // in its place keeps every new connection of the tests and benchmarks quick.
      !Run("h=$(openssl passwd -6 '" + std::string(kPassword) + "') && awk -F: -v OFS=: -v h=\"$h\" '$1==\"" +
           kUser + "\"{$2=h}1' '" + passwd + "' > '" + passwd + ".new' && mv '" + passwd + ".new' '" + passwd + "'") ||
      !Run("pure-pw mkdb '" + pdb + "' -f '" + passwd + "' >/dev/null 2>&1")) {
    whyNot = "pure-pw failed";
    return nullptr;
  }
  s->cert_ = MakeTestCert(d, "server");
  s->wrong_ = MakeTestCert(d, "other");
  std::string login = "puredb:" + pdb;
  const auto up = StartListening("pure-ftpd",
                                 [&](int port) {
                                   std::string bind = "127.0.0.1," + std::to_string(port);
                                   pid_t pid = fork();
                                   if (pid == 0) {
                                     int null = ::open("/dev/null", O_RDWR);
                                     dup2(null, 1);
                                     dup2(null, 2);
                                     execl("/usr/sbin/pure-ftpd", "pure-ftpd", "-S", bind.c_str(), "-l", login.c_str(),
                                           "-E", "-A", "-u", "1", "-H", "-Y", "1", "-2", s->cert_.pem.c_str(), "-c",
                                           "200", "-C", "200", static_cast<char*>(nullptr));
                                     // _exit, not exit: a forked child must not run the test
                                     // process's exit handlers or flush its copied output buffers.
                                     _exit(127);
                                   }
                                   return pid;
                                 },
                                 whyNot);
  if (up.Pid < 0) return nullptr;
  s->pid_ = up.Pid;
  s->port_ = up.Port;
  return s;
}

PureFtpd::~PureFtpd() {
  // pid_ is still -1 when Start gave up early, and kill with -1 would signal every process it may
  // reach. The wait reaps the child, and dir_ is destroyed only after this body, once the server
  // has ended.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

int EstablishedTo(int port) {
  // Sockets listed twice are told apart by their peer's address.
  std::set<std::string> peers;
  for (const TcpSocket& t : TcpSocketsAt(port)) {
    // "01" is the kernel's code for an established connection.
    if (t.State == "01") peers.insert(t.Remote);
  }
  return static_cast<int>(peers.size());
}

// ---- the double ----

struct FtpDouble::Session::Impl {
  Stream ctl;
  bool prot = false;
  // Offset set by REST; the next RETR or STOR uses it and sets it back to 0.
  int64_t rest = 0;
  // Listener opened by EPSV or PASV, -1 when there is none; it serves a single data connection.
  int pasvFd = -1;
  std::string activeHost;
  // Port given by PORT, 0 when there is none.
  int activePort = 0;
  std::map<std::string, int> counts;
  bool loggedIn = false;
  std::string user;
  std::string renameFrom;
};

void FtpDouble::Session::Reply(const std::string& line) { impl->ctl.Write(line + "\r\n"); }

// verb must be in upper case, as Serve stores it. Serve counts before it calls the hook, so a hook
// sees 1 at the first command of a kind.
int FtpDouble::Session::Count(const std::string& verb) const {
  auto it = impl->counts.find(verb);
  return it == impl->counts.end() ? 0 : it->second;
}

FtpDouble::FtpDouble(Options o, Hook hook) : o_(std::move(o)), hook_(std::move(hook)) {
  // OpenSSL writes to its sockets without MSG_NOSIGNAL, so a client that hangs up would otherwise
  // end the whole test process.
  signal(SIGPIPE, SIG_IGN);
  if (o_.tls || o_.implicitTLS) {
    cert_ = MakeTestCert(dir_.Path(), "double");
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(ctx_, cert_.cert.c_str());
    SSL_CTX_use_PrivateKey_file(ctx_, cert_.pem.c_str(), SSL_FILETYPE_PEM);
    static const unsigned char sid[] = "ftpdouble";
    // Control and data connections share this context and its session cache, so a client can
    // resume the control connection's session on a data connection, which openData checks.
    SSL_CTX_set_session_id_context(ctx_, sid, sizeof sid - 1);
    SSL_CTX_set_session_cache_mode(ctx_, SSL_SESS_CACHE_SERVER);
  }
  lfd_ = ListenLoopback(port_);
  acceptor_ = std::thread([this] {
    while (!stop_) {
      pollfd p{lfd_, POLLIN, 0};
      // The short wait lets the loop notice stop_ within about 50 ms, so the destructor's join
      // returns soon.
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept4(lfd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      SetTimeouts(fd);
      sessions_++;
      std::lock_guard l(mu_);
      sessionFds_.push_back(fd);
      sessionsThreads_.emplace_back([this, fd] { Serve(fd); });
    }
  });
}

FtpDouble::~FtpDouble() {
  stop_ = true;
  // The acceptor goes first, so no session can be added afterwards. mu_ is released before the
  // sessions are joined, since they take it themselves, and ctx_ is freed only when the last of
  // them has ended.
  acceptor_.join();
  {
    std::lock_guard l(mu_);
    for (int fd : sessionFds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : sessionsThreads_) t.join();
  ::close(lfd_);
  if (ctx_) SSL_CTX_free(ctx_);
}

std::vector<std::string> FtpDouble::Commands() const {
  std::lock_guard l(mu_);
  return commands_;
}

void FtpDouble::PutFile(const std::string& name, std::string content) {
  std::lock_guard l(mu_);
  files_[name] = std::move(content);
}

// A missing file and an empty one both give "", so Default asks exists where the difference
// matters.
std::string FtpDouble::File(const std::string& name) const {
  std::lock_guard l(mu_);
  auto it = files_.find(name);
  return it == files_.end() ? std::string() : it->second;
}

void FtpDouble::Serve(int fd) {
  Session::Impl impl;
  impl.ctl.fd = fd;
  Session s{*this, &impl};
  // Implicit TLS shakes hands before the greeting, so even the first reply is encrypted.
  if (o_.implicitTLS && !impl.ctl.Accept(ctx_)) {
    impl.ctl.Close(false);
    return;
  }
  s.Reply(o_.greeting);
  std::string line;
  while (!stop_ && impl.ctl.ReadLine(line)) {
    {
      // Logged before any answer goes out, so a test that has seen the reply also finds the
      // command in Commands().
      std::lock_guard l(mu_);
      commands_.push_back(line);
    }
    size_t sp = line.find(' ');
    // Without a space sp is npos and the whole line is the verb. "retr a b" becomes RETR with the
    // argument "a b".
    std::string verb = line.substr(0, sp), arg = sp == std::string::npos ? "" : line.substr(sp + 1);
    for (auto& ch : verb) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    impl.counts[verb]++;
    if (hook_ && hook_(s, verb, arg)) continue;
    if (!Default(s, verb, arg)) break;
  }
  if (impl.pasvFd >= 0) ::close(impl.pasvFd);
  impl.ctl.Close(false);
}

// The default answers; false ends the session.
bool FtpDouble::Default(Session& s, const std::string& verb, const std::string& arg) {
  auto& im = *s.impl;
  // Uses the passive listener if there is one, else dials the PORT address. Either is used up
  // here, so each transfer needs a new request. On failure it has already replied, and the callers
  // return true to keep the session going.
  auto openData = [&](Stream& data) -> bool {
    if (im.pasvFd >= 0) {
      data.fd = AcceptOne(im.pasvFd);
      ::close(im.pasvFd);
      im.pasvFd = -1;
    } else if (im.activePort > 0) {
      data.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      inet_pton(AF_INET, im.activeHost.c_str(), &a.sin_addr);
      a.sin_port = htons(static_cast<uint16_t>(im.activePort));
      if (::connect(data.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(data.fd);
        data.fd = -1;
      }
      im.activePort = 0;
    }
    if (data.fd < 0) {
      s.Reply("425 no data connection");
      return false;
    }
    SetTimeouts(data.fd);
    if (im.prot) {
      // The double is the TLS server even when it dialled the connection itself, as FTP over TLS
      // gives the roles by control connection.
      if (!data.Accept(ctx_)) {
        data.Close(false);
        s.Reply("425 TLS failed on the data connection");
        return false;
      }
      if (!SSL_session_reused(data.ssl)) {
        // Counted before the demand is checked, so refused connections are included.
        freshData_++;
        if (o_.requireSessionReuse) {
          data.Close(false);
          s.Reply("522 session reuse required");
          return false;
        }
      }
    }
    return true;
  };
  // Lets go of mu_ before returning: PutFile and File lock it themselves, and it is not recursive.
  auto exists = [&](const std::string& name) {
    std::lock_guard l(mu_);
    return files_.contains(name);
  };

  if (verb == "USER") {
    im.user = arg;
    s.Reply("331 password please");
  } else if (verb == "PASS") {
    im.loggedIn = im.user == o_.user && arg == o_.password;
    s.Reply(im.loggedIn ? "230 logged in" : "530 login incorrect");
  } else if (verb == "AUTH" && o_.tls && !im.ctl.ssl) {
    // This reply must go out in plain text, because the client starts its handshake only after
    // reading it.
    s.Reply("234 go ahead");
    if (!im.ctl.Accept(ctx_)) return false;
  } else if (verb == "PBSZ") {
    s.Reply("200 PBSZ=0");
  } else if (verb == "PROT") {
    im.prot = arg == "P";
    s.Reply("200 protection set");
  } else if (verb == "FEAT") {
    if (o_.featRefused) {
      s.Reply("500 what");
    } else {
      std::string r = "211-Features:\r\n";
      for (auto& f : o_.features) r += " " + f + "\r\n";
      s.Reply(r + "211 End");
    }
  } else if (verb == "PWD") {
    s.Reply("257 \"/\" is the current folder");
  } else if (verb == "MKD") {
    // A folder is a key with a trailing slash in the same map as the files, so MKD, RMD and DELE
    // share one store.
    if (exists(arg + "/")) {
      s.Reply("550 already there");
    } else {
      PutFile(arg + "/", "");
      s.Reply("257 \"" + arg + "\" created");
    }
  } else if (verb == "RMD" || verb == "DELE") {
    std::string key = verb == "RMD" ? arg + "/" : arg;
    std::lock_guard l(mu_);
    if (files_.erase(key)) {
      s.Reply("250 removed");
    } else {
      s.Reply("550 not found");
    }
  } else if (verb == "RNFR") {
    if (exists(arg)) {
      im.renameFrom = arg;
      s.Reply("350 ready");
    } else {
      s.Reply("550 not found");
    }
  } else if (verb == "RNTO") {
    std::lock_guard l(mu_);
    files_[arg] = files_[im.renameFrom];
    files_.erase(im.renameFrom);
    s.Reply("250 renamed");
  } else if (verb == "TYPE") {
    s.Reply("200 type set");
  } else if (verb == "SIZE") {
    if (!exists(arg)) {
      s.Reply("550 not found");
    } else {
      // sizeDelta makes the reply differ from the truth: 100 bytes with a delta of 5 answer "213
      // 105".
      s.Reply("213 " + std::to_string(static_cast<int64_t>(File(arg).size()) + o_.sizeDelta));
    }
  } else if (verb == "REST") {
    im.rest = std::stoll(arg);
    s.Reply("350 restarting");
  } else if (verb == "EPSV") {
    if (im.pasvFd >= 0) ::close(im.pasvFd);
    int port = 0;
    im.pasvFd = ListenLoopback(port);
    s.Reply("229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
  } else if (verb == "PASV") {
    if (im.pasvFd >= 0) ::close(im.pasvFd);
    int port = 0;
    im.pasvFd = ListenLoopback(port);
    // The port travels as two bytes: 50000 is sent as 195,80 (195 * 256 + 80). pasvIP is only
    // announced; the listener stays on 127.0.0.1.
    s.Reply("227 Entering Passive Mode (" + o_.pasvIP + "," + std::to_string(port >> 8) + "," +
            std::to_string(port & 255) + ")");
  } else if (verb == "PORT") {
    int a, b, c, d, p1, p2;
    if (std::sscanf(arg.c_str(), "%d,%d,%d,%d,%d,%d", &a, &b, &c, &d, &p1, &p2) != 6) {
      s.Reply("501 bad PORT");
    } else {
      im.activeHost = std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
      im.activePort = p1 * 256 + p2;
      s.Reply("200 PORT ok");
    }
  } else if (verb == "RETR") {
    if (!exists(arg)) {
      s.Reply("550 not found");
      // Cleared on refusal too, or the offset would apply to the next transfer.
      im.rest = 0;
      return true;
    }
    std::string content = File(arg);
    // An offset past the end gives an empty part, where substr would throw.
    int64_t from = std::min<int64_t>(im.rest, static_cast<int64_t>(content.size()));
    im.rest = 0;
    s.Reply("150 opening");
    Stream data;
    if (!openData(data)) return true;
    std::string part = content.substr(static_cast<size_t>(from));
    // retrs_ counts over all sessions, and only once a data connection is open, so a refused one
    // does not use up the cut. With a cut at 10, the first RETR of 100 bytes sends 10; a second
    // after REST 10 sends the other 90.
    bool cut = retrs_++ == 0 && o_.cutFirstRetrAfter >= 0;
    if (cut) part = part.substr(0, static_cast<size_t>(std::min<int64_t>(o_.cutFirstRetrAfter, part.size())));
    data.Write(part);
    data.Close();
    s.Reply(cut ? "426 connection cut" : "226 done");
  } else if (verb == "STOR") {
    s.Reply("150 send it");
    Stream data;
    if (!openData(data)) return true;
    std::string got;
    char tmp[65536];
    const int64_t cut = stors_++ == 0 ? o_.cutFirstStorAfter : -1;
    for (long n; (n = data.Read(tmp, sizeof tmp)) > 0;) {
      got.append(tmp, static_cast<size_t>(n));
      if (cut >= 0 && static_cast<int64_t>(got.size()) >= cut) break;
    }
    if (cut >= 0) {
      // One read can pass the cut, so the excess is dropped; the min keeps a shorter upload from
      // being padded with zeros.
      got.resize(std::min<size_t>(got.size(), static_cast<size_t>(cut)));
      // Lingering for zero seconds makes close send a reset, so the client meets an error instead
      // of an orderly end.
      linger lg{1, 0};
      setsockopt(data.fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
      data.Close(false);
    } else {
      data.Close();
    }
    {
      std::lock_guard l(mu_);
      std::string& f = files_[arg];
      // After REST 10 the first 10 old bytes stay, the new data follows and the old tail is gone.
      // A cut upload is stored as well, so a client can ask for SIZE and resume.
      f = im.rest > 0 ? f.substr(0, static_cast<size_t>(std::min<int64_t>(im.rest, f.size()))) + got : got;
    }
    im.rest = 0;
    s.Reply(cut >= 0 ? "426 connection cut" : "226 stored");
  } else if (verb == "MLSD" || verb == "LIST") {
    // Refused before openData, so a passive listener stays open for a LIST that follows.
    if (verb == "MLSD" && !o_.mlsd) {
      s.Reply("500 unknown command");
      return true;
    }
    s.Reply("150 listing");
    Stream data;
    if (!openData(data)) return true;
    std::string text;
    for (auto& l : o_.listing) text += l + "\r\n";
    data.Write(text);
    data.Close();
    s.Reply("226 listed");
  } else if (verb == "MLST") {
    if (!o_.mlsd) {
      s.Reply("500 unknown command");
    } else {
      s.Reply("250-Listing " + arg + "\r\n " + (o_.listing.empty() ? "" : o_.listing[0]) + "\r\n250 End");
    }
  } else if (verb == "QUIT") {
    s.Reply("221 bye");
    return false;
  } else {
    s.Reply("502 not implemented");
  }
  return true;
}

}  // namespace tests::support
