#include "lib/localsocket/localsocket.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>

#include "lib/sync/thread_safety.h"

namespace lib::localsocket {

namespace errors = lib::errors;
using namespace std::chrono_literals;

namespace {

// Serving a name holds an exclusive flock on this file for as long as the name is
// served; the kernel drops it when the server dies, which tells a live server's socket
// from one left behind. Connecting to the socket to find out would be a request in
// itself (a connection to a cancel pipe cancels its process).
std::string LockPathOf(std::string_view dir, std::string_view name) {
  return std::string(dir) + "/.lock-" + std::string(name);
}

Error CheckName(std::string_view name, const std::string& path) {
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
      (!name.empty() && name.front() == '.')) {
    return errors::Errorf("open %s: invalid pipe name", path);
  }
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    return errors::Errorf("open %s: pipe path is too long", path);
  }
  return {};
}

sockaddr_un AddrOf(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.data(), path.size());
  return a;
}

PeerCred ReadPeer(int fd) {
  PeerCred p;
  ucred c{};
  socklen_t len = sizeof(c);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &len) == 0) {
    p.pid = c.pid;
    p.uid = c.uid;
    p.gid = c.gid;
  }
  // The groups the peer held when it connected, for servers that grant by group.
  p.groups.resize(64);
  for (int tries = 0; tries < 3; tries++) {
    socklen_t glen = static_cast<socklen_t>(p.groups.size() * sizeof(gid_t));
    if (getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, p.groups.data(), &glen) == 0) {
      p.groups.resize(glen / sizeof(gid_t));
      return p;
    }
    if (errno != ERANGE) break;
    p.groups.resize(glen / sizeof(gid_t) + 1);
  }
  p.groups.clear();
  return p;
}

// Whoever can write in the pipe folder could bind our names first, answer our clients
// and hold our name locks: it must be a real folder of this account (or root's) that no
// other account can write.
Error CheckDir(const std::string& dir) {
  struct stat st{};
  if (lstat(dir.c_str(), &st) != 0) return errors::PathError("stat", dir, errno);
  if (S_ISLNK(st.st_mode)) return errors::Errorf("the pipe folder %s is a symbolic link", dir);
  if (!S_ISDIR(st.st_mode)) return errors::Errorf("the pipe folder %s is not a folder", dir);
  if (st.st_uid != geteuid() && st.st_uid != 0) {
    return errors::Errorf("the pipe folder %s belongs to another account (uid %d)", dir, st.st_uid);
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return errors::Errorf("the pipe folder %s is writable by other accounts", dir);
  return {};
}

Error EnsureDir(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errors::PathError("mkdir", dir, errno);
  return CheckDir(dir);
}

// Opens and exclusively locks the name's lock file; -1 with errno EWOULDBLOCK when a
// live process holds it. A new lock file is made locked: unnamed at first, locked, and
// only then given its name, so that whoever looks at the folder (a sweep of dead
// servers' files, IsServed) never finds a starting server's file free. A file already
// at the name is a dead server's when its lock is free, and is taken over.
int AcquireNameLock(const std::string& dir, const std::string& lockPath) {
  for (int tries = 0; tries < 100; tries++) {
    bool unnamedMade = false;
    if (int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644); fd >= 0) {
      unnamedMade = true;
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      if (flock(fd, LOCK_EX | LOCK_NB) == 0 &&
          linkat(AT_FDCWD, self.c_str(), AT_FDCWD, lockPath.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return fd;
      }
      const int e = errno;
      close(fd);
      // Not named for another reason than a file there already: made the plain way.
      if (e != EEXIST) unnamedMade = false;
    }
    const int fd = open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (unnamedMade ? 0 : O_CREAT), 0644);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // removed since: made anew
      return -1;
    }
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int e = errno;
    // The previous holder (or a sweep of dead servers' files) may have removed the file
    // between our open and flock; the lock then guards nothing and is taken again on the
    // file now at that path, and a file that was removed while held was never a live
    // server's.
    struct stat a{}, b{};
    const bool same = fstat(fd, &a) == 0 && stat(lockPath.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
                      a.st_dev == b.st_dev;
    if (locked && same) return fd;
    close(fd);
    if (!locked && same) {
      errno = e;
      return -1;
    }
  }
  errno = EWOULDBLOCK;
  return -1;
}

// Every connection of the servers that serve every account, by account, oldest first.
struct Open {
  lib::sync::Mutex mu;
  std::map<uid_t, std::list<Conn*>> byAccount GUARDED_BY(mu);
  int total GUARDED_BY(mu) = 0;
};
Open& OpenConnections() {
  static Open* o = new Open;
  return *o;
}

}  // namespace

namespace {

struct Bounds {
  int bound, ceiling;
};

Bounds ConnectionBounds() {
  // Read afresh each time: the limit is the process's own to change.
  rlimit r{};
  const long soft = getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur != RLIM_INFINITY ? static_cast<long>(r.rlim_cur) : 1024;
  const long reserve = std::max<long>(64, soft / 8);
  const long bound = std::max<long>(soft - reserve, 16);
  return {static_cast<int>(bound), static_cast<int>(std::max(bound, soft - reserve / 2))};
}

}  // namespace

int TotalConnectionBound() { return ConnectionBounds().bound; }
int TotalConnectionCeiling() { return ConnectionBounds().ceiling; }

std::string PipeDir() {
  const char* d = std::getenv("QUARN_PIPE_DIR");
  if (d && *d) return d;
  return SharedTmpPipeDir();
}

std::string PipePath(std::string_view name) { return PipeDir() + "/" + std::string(name); }

std::string SharedTmpPipeDir() { return std::string(kDefaultPipeDirPrefix) + std::to_string(geteuid()); }

std::string PrivatePipeDir() {
  // A folder in the shared /tmp can be made first by any account under the name this
  // one would use; one inside a folder that only this account may write cannot.
  auto usable = [](const std::string& base) {
    struct stat st{};
    return base.size() > 1 && base.front() == '/' && base.size() <= kPrivateBaseBound &&
           lstat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  };
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && usable(run)) return std::string(run) + "/quarn.pipe";
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      usable(found->pw_dir)) {
    return std::string(found->pw_dir) + "/.quarn.pipe";
  }
  return SharedTmpPipeDir();
}

// ---- Conn ----

Conn::Conn(int fd) : fd_(fd), peer_(ReadPeer(fd)) {}

Conn::~Conn() {
  // Released first: whoever finds the connection in a count until then may still use
  // its descriptor.
  if (released_) released_();
  if (fd_ >= 0) close(fd_);
}

Result<size_t> Conn::Read(std::span<char> buf) {
  if (closed_) return Fail(errors::New("read: use of closed connection"));
  for (;;) {
    ssize_t n = recv(fd_, buf.data(), buf.size(), 0);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    return Fail(errors::Wrap(errors::FromErrno(errno), "read"));
  }
}

Error Conn::Write(std::string_view data) {
  const bool limited = writeLimit_.count() > 0;
  const auto deadline = std::chrono::steady_clock::now() + writeLimit_;
  while (!data.empty()) {
    if (closed_) return errors::New("write: use of closed connection");
    ssize_t n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL | (limited ? MSG_DONTWAIT : 0));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (limited && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLOUT, 0};
        if (left.count() <= 0 || (poll(&p, 1, static_cast<int>(left.count()) + 1) == 0 &&
                                  std::chrono::steady_clock::now() >= deadline)) {
          return errors::Errorf("write: the peer did not take it within %dms", static_cast<int>(writeLimit_.count()));
        }
        continue;
      }
      return errors::Wrap(errors::FromErrno(errno), "write");
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

void Conn::Close() {
  if (closed_.exchange(true)) return;
  shutdown(fd_, SHUT_RDWR);
  std::function<void()> fn;
  {
    lib::sync::MutexLock l(closeMu_);
    fn.swap(onClose_);
  }
  if (fn) fn();
}

void Conn::OnClose(std::function<void()> fn) {
  {
    lib::sync::MutexLock l(closeMu_);
    if (!closed_) {
      onClose_ = std::move(fn);
      return;
    }
  }
  if (fn) fn();
}

// ---- Listener ----

Listener::Listener(int fd, int wake, int lockFd, std::string path, std::string lockPath, dev_t dev,
                   ino_t ino, bool allowAll, int perAccount, std::chrono::milliseconds writeLimit)
    : fd_(fd),
      wake_(wake),
      lockFd_(lockFd),
      path_(std::move(path)),
      lockPath_(std::move(lockPath)),
      dev_(dev),
      ino_(ino),
      allowAll_(allowAll),
      perAccount_(perAccount),
      writeLimit_(writeLimit) {}

Listener::~Listener() {
  Close();
  close(fd_);
  close(wake_);
}

void Listener::Close() {
  lib::sync::MutexLock l(mu_);
  if (closed_) return;
  closed_ = true;
  uint64_t one = 1;
  if (write(wake_, &one, sizeof(one)) < 0) {
  }
  // No new client can reach a listener whose file is gone. Only our own file is
  // removed, under the name lock, so a later server's socket is never touched.
  struct stat st{};
  if (stat(path_.c_str(), &st) == 0 && st.st_ino == ino_ && st.st_dev == dev_) {
    unlink(path_.c_str());
  }
  unlink(lockPath_.c_str());
  close(lockFd_);
  lockFd_ = -1;
  // Clients queued but never accepted see the end of their stream.
  shutdown(fd_, SHUT_RDWR);
}

Result<std::unique_ptr<Conn>> Listener::Accept() {
  for (;;) {
    {
      lib::sync::MutexLock l(mu_);
      if (closed_) return Fail(errors::Errorf("accept %s: use of closed listener", path_));
    }
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    int r = poll(p, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Fail(errors::PathError("accept", path_, errno));
    }
    if (p[1].revents) continue;  // closed: reported at the top
    if (perAccount_ > 0 && overCeiling()) {
      // Closed connections whose tasks have not yet let them go hold descriptors
      // beyond the bound: the client waits in the queue until they come back.
      pollfd w{wake_, POLLIN, 0};
      poll(&w, 1, 20);
      continue;
    }
    int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS) {
        // Out of descriptors or memory for now: a service that gave up here would stay
        // down for good. The client waits in the queue until some are given back.
        pollfd w{wake_, POLLIN, 0};
        poll(&w, 1, 100);
        continue;
      }
      return Fail(errors::PathError("accept", path_, errno));
    }
    auto conn = std::make_unique<Conn>(c);
    conn->SetWriteLimit(writeLimit_);
    const uid_t peer = conn->Peer().uid;
    if (!allowAll_ && peer != geteuid() && peer != 0) continue;  // not ours: dropped unanswered
    if (perAccount_ > 0) {
      {
        lib::sync::MutexLock l(counts_->mu);
        int& open = counts_->open[peer];
        if (open >= perAccount_) continue;  // one too many of this account: closed unanswered
        open++;
      }
      auto uncount = [counts = counts_, peer] {
        lib::sync::MutexLock l(counts->mu);
        if (--counts->open[peer] == 0) counts->open.erase(peer);
      };
      Open& all = OpenConnections();
      lib::sync::MutexLock l(all.mu);
      if (all.total >= TotalConnectionBound()) {
        // The account that holds most gives way to one that holds fewer. What an
        // account holds is what is still open: its connections closed already (given
        // way before, their tasks not yet ended) are no place to take, and counting
        // them would pick an account that has none left to give and refuse newcomers.
        auto live = [](const std::list<Conn*>& l) {
          return static_cast<size_t>(std::count_if(l.begin(), l.end(), [](const Conn* c) { return !c->closed_; }));
        };
        const std::list<Conn*>* most = nullptr;
        size_t mostHeld = 0, held = 0;
        for (const auto& [uid, l] : all.byAccount) {
          const size_t n = live(l);
          if (uid == peer) {
            held = n;
          } else if (n > mostHeld) {
            most = &l;
            mostHeld = n;
          }
        }
        Conn* victim = nullptr;
        if (most && mostHeld > held + 1) {
          for (Conn* c : *most) {
            if (!c->closed_) {
              victim = c;
              break;
            }
          }
        }
        if (!victim) {
          uncount();
          continue;  // closed unanswered
        }
        victim->Close();
      }
      auto& list = all.byAccount[peer];
      list.push_back(conn.get());
      all.total++;
      conn->released_ = [uncount, peer, c = conn.get()] {
        {
          Open& all = OpenConnections();
          lib::sync::MutexLock l(all.mu);
          auto it = all.byAccount.find(peer);
          if (it != all.byAccount.end()) {
            it->second.remove(c);
            if (it->second.empty()) all.byAccount.erase(it);
          }
          all.total--;
        }
        uncount();
      };
    }
    return conn;
  }
}

bool Listener::overCeiling() {
  Open& all = OpenConnections();
  lib::sync::MutexLock l(all.mu);
  return all.total >= TotalConnectionCeiling();
}

Result<std::unique_ptr<Listener>> NewServer(std::string_view name, const ServerOptions& opts) {
  std::string dir = opts.dir.empty() ? PipeDir() : opts.dir;
  std::string path = dir + "/" + std::string(name);
  if (auto e = CheckName(name, path)) return Fail(e);
  if (auto e = EnsureDir(dir)) return Fail(errors::Wrapf(e, "open %s", path));

  std::string lockPath = LockPathOf(dir, name);
  int lockFd = AcquireNameLock(dir, lockPath);
  if (lockFd < 0) {
    int e = errno;
    if (e == EWOULDBLOCK) e = EADDRINUSE;  // a live process serves the name
    return Fail(errors::PathError("open", path, e));
  }
  auto fail = [&](int e) {
    unlink(lockPath.c_str());
    close(lockFd);
    return Fail(errors::PathError("open", path, e));
  };

  // Under the name lock any socket file at the path is a dead server's.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return fail(errno);

  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return fail(errno);
  sockaddr_un a = AddrOf(path);
  // Not listening yet: until the mode is set, connections are refused.
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    int e = errno;
    close(fd);
    return fail(e);
  }
  struct stat st{};
  if (chmod(path.c_str(), opts.allowAllLocalAccounts ? 0666 : 0600) != 0 ||
      stat(path.c_str(), &st) != 0 || listen(fd, opts.backlog) != 0) {
    int e = errno;
    unlink(path.c_str());
    close(fd);
    return fail(e);
  }
  int wake = eventfd(0, EFD_CLOEXEC);
  if (wake < 0) {
    int e = errno;
    unlink(path.c_str());
    close(fd);
    return fail(e);
  }
  return std::unique_ptr<Listener>(new Listener(fd, wake, lockFd, path, lockPath, st.st_dev,
                                                st.st_ino, opts.allowAllLocalAccounts,
                                                opts.maxConnectionsPerAccount, opts.writeLimit));
}

bool IsServed(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.empty() || name.front() == '.') return false;
  int fd = open(LockPathOf(PipeDir(), name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

Error RemoveUnserved(const std::string& dir, std::string_view prefix) {
  if (prefix.empty() || prefix.front() == '.' || prefix.find('/') != std::string_view::npos ||
      prefix.find('\0') != std::string_view::npos) {
    return errors::Errorf("remove in %s: invalid name prefix", dir);
  }
  if (auto e = CheckDir(dir)) return e;
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dfd < 0) return errors::PathError("open", dir, errno);
  struct Close {
    int fd;
    ~Close() {
      if (fd >= 0) close(fd);
    }
  } closeDir{dfd};
  // The folder opened is the one checked: owned by this account (root's shared folder
  // is swept by root alone) and closed to every other.
  struct stat st{};
  if (fstat(dfd, &st) != 0) return errors::PathError("stat", dir, errno);
  if (st.st_uid != geteuid()) {
    return errors::Errorf("the pipe folder %s belongs to another account (uid %d)", dir, st.st_uid);
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return errors::Errorf("the pipe folder %s is writable by other accounts", dir);

  std::set<std::string> names;
  {
    const int listFd = dup(dfd);
    if (listFd < 0) return errors::PathError("read", dir, errno);
    DIR* d = fdopendir(listFd);
    if (!d) {
      const int e = errno;
      close(listFd);
      return errors::PathError("read", dir, e);
    }
    const std::string lockPrefix = LockPathOf("", prefix).substr(1);
    while (dirent* ent = readdir(d)) {
      std::string_view n = ent->d_name;
      if (n.starts_with(prefix)) names.emplace(n);
      if (n.starts_with(lockPrefix)) names.emplace(n.substr(lockPrefix.size() - prefix.size()));
    }
    closedir(d);
  }
  for (const std::string& name : names) {
    const std::string lockName = LockPathOf("", name).substr(1);
    // A server's lock file is locked from its making on: one that nobody holds is a
    // dead server's, one that is held is left. A socket is bound only under its lock,
    // so one whose lock file is gone is a dead server's too.
    const int lfd = openat(dfd, lockName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lfd < 0 && errno != ENOENT) continue;
    Close closeLock{lfd};
    if (lfd >= 0 && flock(lfd, LOCK_EX | LOCK_NB) != 0) continue;
    struct stat s{};
    if (fstatat(dfd, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(s.st_mode)) unlinkat(dfd, name.c_str(), 0);
    struct stat a{}, b{};
    if (lfd >= 0 && fstat(lfd, &a) == 0 && fstatat(dfd, lockName.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(b.st_mode) && a.st_ino == b.st_ino && a.st_dev == b.st_dev) {
      unlinkat(dfd, lockName.c_str(), 0);
    }
  }
  return {};
}

Result<std::unique_ptr<Conn>> NewClient(std::string_view name) {
  return NewClient(lib::context::Context::Background(), name);
}

Result<std::unique_ptr<Conn>> NewClient(const lib::context::Context& ctx, std::string_view name) {
  return NewClientIn(ctx, PipeDir(), name);
}

Result<std::unique_ptr<Conn>> NewClientIn(const lib::context::Context& ctx, const std::string& dir,
                                          std::string_view name) {
  std::string path = dir + "/" + std::string(name);
  if (auto e = CheckName(name, path)) return Fail(e);
  // A folder that is not there has no server either: connecting tells so.
  if (struct stat st{}; lstat(dir.c_str(), &st) == 0 || errno != ENOENT) {
    if (auto e = CheckDir(dir)) return Fail(errors::Wrapf(e, "open %s", path));
  }
  sockaddr_un a = AddrOf(path);
  auto& clock = ctx.Clock();
  auto start = clock.Monotonic();
  for (;;) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Fail(errors::PathError("open", path, errno));
    int r;
    do {
      r = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
      int fl = fcntl(fd, F_GETFL);
      fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
      auto conn = std::make_unique<Conn>(fd);
      // Nothing goes to a server of another account: it is not ours, whatever it serves.
      if (uid_t uid = conn->Peer().uid; uid != geteuid() && uid != 0) {
        return Fail(errors::Errorf("open %s: served by another account (uid %d)", path, uid));
      }
      return conn;
    }
    int e = errno;
    close(fd);
    if (e != EAGAIN && e != EWOULDBLOCK) return Fail(errors::PathError("open", path, e));
    // Every slot of the server is taken: wait for one to free up.
    if (clock.Elapsed(start) >= 2s) {
      return Fail(errors::Errorf("open %s: timed out after 2s waiting for a busy pipe", path));
    }
    if (auto err = lib::context::Sleep(ctx, 10ms)) return Fail(errors::Wrapf(err, "open %s", path));
  }
}

}  // namespace lib::localsocket
