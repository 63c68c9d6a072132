// Local sockets: byte-stream endpoints that other processes of this computer reach by
// name. A name is served as a Unix domain socket in the pipe folder (QUARN_PIPE_DIR, or
// a private folder of the account under /tmp). The folder is trusted only when it is a
// real folder of this account or root's that no other account can write: else another
// account could bind our names, answer our clients or hold our name locks.
//
// One process serves a name at a time: a second server of a live name fails, while the
// file of a server that has died is removed and the name served again. By default only
// the serving account and root may connect; features that must be reached from other
// local accounts ask for that explicitly. A client talks only to a server of its own
// account or root's. Every connection knows its peer's identity.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "lib/sync/thread_safety.h"

namespace lib::localsocket {

using lib::Error;
using lib::Result;

// The folder that holds every served name: QUARN_PIPE_DIR, else SharedTmpPipeDir. A
// server makes it (mode 0700) when missing.
std::string PipeDir();
inline constexpr const char* kDefaultPipeDirPrefix = "/tmp/quarn.pipe-";
// The default prefix and the effective user ID: short, but in the shared /tmp, where
// another account may make it first (a server then refuses it and says whose it is).
std::string SharedTmpPipeDir();
// The socket file of a name (the folder, "/" and the name).
std::string PipePath(std::string_view name);
// The account's own pipe folder, where a process may serve names that no shared folder
// lets it make: "quarn.pipe" in XDG_RUNTIME_DIR, else ".quarn.pipe" in the account's
// home folder, each only when it is a folder of this account that no other may write
// (and short enough for a socket's path); SharedTmpPipeDir when neither is.
std::string PrivatePipeDir();
// A cancel pipe's path there ("/quarn.pipe/quarn.process." and a 36-character key) must
// fit a socket address.
inline constexpr size_t kPrivateBaseBound = 44;

// Whether a live process serves name in PipeDir(): its name lock is held. Nothing
// connects, so a server whose first connection means something (a cancel pipe) is
// left as it was.
bool IsServed(std::string_view name);

// Removes from dir the socket and lock file of every name that starts with prefix and
// that no live process serves: what a server leaves behind when it ends without
// closing (killed, or ended at once). A name being served, or whose server is just
// starting, is left. Only in a folder of this account that passes the pipe folder's
// checks; any other is refused and nothing is removed.
Error RemoveUnserved(const std::string& dir, std::string_view prefix);

// Identity of the process at the other end, as the kernel reported it at connect time.
struct PeerCred {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups
};

// A full-duplex byte stream. Close may be called from another thread to end a read or
// write that is waiting; the descriptor itself is released by the destructor.
class Conn {
 public:
  explicit Conn(int fd);
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  ~Conn();

  // Bytes read into buf; 0 at the end of the stream.
  Result<size_t> Read(std::span<char> buf);
  // Writes all of data; fails when the write limit passes first.
  Error Write(std::string_view data);
  // How long one Write may take; 0: no limit. A peer that stops reading then fails the
  // write instead of holding the writer for ever.
  void SetWriteLimit(std::chrono::milliseconds limit) { writeLimit_ = limit; }
  void Close();
  // Runs fn when Close is called (at once when it was): a task that waits on something
  // else than this connection's stream learns so that its connection was closed, and
  // releases the descriptor without waiting out its own wait.
  void OnClose(std::function<void()> fn);
  // The peer's identity; known for every connection (accepted or opened).
  const PeerCred& Peer() const { return peer_; }
  int Fd() const { return fd_; }

 private:
  friend class Listener;
  int fd_;
  std::atomic<bool> closed_{false};
  PeerCred peer_;
  std::chrono::milliseconds writeLimit_{0};
  std::function<void()> released_;  // run once the descriptor is released
  lib::sync::Mutex closeMu_;
  std::function<void()> onClose_ GUARDED_BY(closeMu_);
};

struct ServerOptions {
  // Lets every local account connect (the socket file is writable by all). Without it
  // only this process's account and root may connect, and the server also refuses any
  // other peer by its identity.
  bool allowAllLocalAccounts = false;
  // Clients that may wait to be accepted; more find the server busy.
  int backlog = 128;
  // Connections of one account (peer uid) open at once; one beyond is closed at once,
  // unanswered. 0: no limit. Keeps one account from holding every descriptor (and a
  // task each) of a server that serves every account.
  //
  // The connections of all such servers of the process together stay below
  // TotalConnectionBound(): past it a newcomer of an account that holds fewer than the
  // account holding most takes the place of that account's oldest (which is closed),
  // and one of that account itself is closed, so that whatever the number of accounts
  // a new account is still served. Only connections not yet closed count as held
  // there; one closed but not yet released still holds its descriptor, so past
  // TotalConnectionCeiling() no client is accepted until such descriptors come back.
  int maxConnectionsPerAccount = 0;
  // The folder to serve in; empty: PipeDir().
  std::string dir = "";
  // The write limit of every accepted connection (Conn::SetWriteLimit).
  std::chrono::milliseconds writeLimit{10000};
};

class Listener {
 public:
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Waits for the next client. Fails once the listener is closed. A shortage of
  // descriptors or memory is waited out (the client stays queued), not reported.
  Result<std::unique_ptr<Conn>> Accept();
  // Stops serving: a waiting or later Accept fails and the name is released.
  // Connections already accepted stay open.
  void Close();
  const std::string& Path() const { return path_; }

 private:
  friend Result<std::unique_ptr<Listener>> NewServer(std::string_view, const ServerOptions&);
  Listener(int fd, int wake, int lockFd, std::string path, std::string lockPath, dev_t dev,
           ino_t ino, bool allowAll, int perAccount, std::chrono::milliseconds writeLimit);
  // Whether the connections of the servers of every account hold the ceiling.
  static bool overCeiling();
  // Open connections per peer uid, shared with the connections that release them.
  struct Counts {
    lib::sync::Mutex mu;
    std::map<uid_t, int> open GUARDED_BY(mu);
  };
  int fd_;
  int wake_;    // eventfd that wakes Accept on Close
  int lockFd_;  // holds the name's lock while serving
  std::string path_;
  std::string lockPath_;
  dev_t dev_;
  ino_t ino_;
  bool allowAll_;
  int perAccount_;
  std::chrono::milliseconds writeLimit_;
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
  lib::sync::Mutex mu_;
  bool closed_ GUARDED_BY(mu_) = false;
};

// The descriptors' soft limit less a reserve for everything else the process opens.
int TotalConnectionBound();
// The bound and half the reserve: the descriptors that closed connections not yet
// released may take beyond the bound.
int TotalConnectionCeiling();

// Serves name. Fails with "open PATH: ..." when the name is served by a live process
// (this one included), the pipe folder is not to be trusted, or the socket cannot be
// made.
Result<std::unique_ptr<Listener>> NewServer(std::string_view name, const ServerOptions& opts = {});

// Connects to name. While the server is busy (its queue of waiting clients is full),
// tries again every 10 ms until 2 s have passed since the call; any other failure,
// such as a name that nobody serves, an untrusted pipe folder or a server of another
// account, returns at once as "open PATH: ...".
// The waits run on the context's clock and end early when it is cancelled.
Result<std::unique_ptr<Conn>> NewClient(std::string_view name);
Result<std::unique_ptr<Conn>> NewClient(const lib::context::Context& ctx, std::string_view name);
// The same for a name served in dir.
Result<std::unique_ptr<Conn>> NewClientIn(const lib::context::Context& ctx, const std::string& dir,
                                          std::string_view name);

}  // namespace lib::localsocket
