// A vault on an SFTP server (type 1001). One connection serves the operations of a
// backend object, or a few when the settings allow more: an SSH connection seals its
// packets on one core, so concurrent transfers spread over extra connections, opened
// in the background as they are needed and never more than the server accepts. A
// connection is made by the system's ssh program (mode 0, SFTP over its
// standard streams), or through the SSH library with a password (mode 1) or a private
// key (mode 2), and the same SFTP client speaks over either. A worker task reconnects
// when the connection ends; operations that send requests wait for it a bounded time.
// Paths are full server paths (the prefix layer above puts the vault's folder in
// front).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/freespace/freespace.h"
#include "libquarn/sshclient/sshclient.h"
#include "libquarn/storage/common/common.h"
#include "libquarn/storage/sftp/client.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::storage::sftp {

using common::StorageLocation;
using lib::context::Context;

inline constexpr uint64_t kModeExternal = 0;
inline constexpr uint64_t kModePassword = 1;
inline constexpr uint64_t kModePrivateKey = 2;

inline constexpr uint32_t kDirMode = 0700;
inline constexpr uint32_t kFileMode = 0600;

struct Settings {
  std::string SFTPServer;  // host[:port]
  std::string SFTPUsername;
  std::string SFTPRemotePath;
  uint64_t SFTPAuthMode = 0;
  std::string SFTPPassword;    // secret
  std::string SFTPPrivateKey;  // secret
  bool SFTPCustomAuth_UseKnownHostsFile = false;
  std::string SFTPCustomAuth_KnownHostsFile;
  // The most connections that concurrent operations may use (at least one).
  int Connections = 1;
};

// The connections that a vault's backups and restores use at most.
inline constexpr int kVaultConnections = 4;

// "Lost SFTP connection": no connection is there to use.
const Error& ErrLostConnection();

// The remote path cleaned lexically ("a//b/./c/" is "a/b/c"); empty stays empty.
std::string CleanRemotePath(std::string_view p);
// The arguments of the ssh program for a server address (with its port) and a user.
std::vector<std::string> ExternalSSHArgs(std::string_view server, std::string_view user);
// An address that ssh would read as an option ("-oProxyCommand=…") or split, or that
// holds a control character, is refused.
Error CheckExternalHost(std::string_view host);

// Whether a path names a pack file of a vault ("…/data/ab/ab…", hexadecimal): such a
// file is named by the hash of its content and never changes once stored.
bool IsPackPath(std::string_view path);

// One connection that was made.
class RawConnection {
 public:
  ~RawConnection();
  std::shared_ptr<Client> client;
  // Blocks until the transport has ended; the reason, null for a clean end.
  Error WaitForExit();
  // Closes the client and the transport; never fails, safe to call more than once.
  void SafelyClose();

 private:
  friend Result<std::shared_ptr<RawConnection>> StartClient(const Settings& cfg);
  std::shared_ptr<sshclient::Session> ssh_;  // modes 1 and 2
  pid_t pid_ = -1;                           // mode 0
  std::thread stderrReader_;
  std::once_flag closeOnce_;
};

// Makes one connection from settings whose address has its port.
Result<std::shared_ptr<RawConnection>> StartClient(const Settings& cfg);

class SFTP final : public StorageLocation {
 public:
  ~SFTP() override;
  LIBQUARN_STORAGE_LOCATION_OVERRIDES

  // The server's folder for "." at the first connection.
  const std::string& InitialHomeDirectory() const { return initialHomeDirectory_; }
  const std::string& FreeSpaceCheckDir() const { return freeSpaceCheckDir_; }
  // Whether a connection is there now.
  bool Connected();
  // Connections open now, the first one's included.
  int OpenConnections();

 private:
  friend Result<std::shared_ptr<SFTP>> Open(const Context&, const Settings&, std::shared_ptr<lib::throttled::Domain>,
                                            std::shared_ptr<lib::semaphore::Semaphore>, bool);
  SFTP() = default;
  void retryWorker();
  std::shared_ptr<RawConnection> current();
  // Checks the context, waits for the first connection and lends the least busy one
  // (asking for another when every one is busy); give it back with giveBack.
  Result<std::shared_ptr<RawConnection>> borrow(const Context& ctx);
  void giveBack(const std::shared_ptr<RawConnection>& c);
  // Opens the extra connections that borrow asks for, until the settings' number or
  // the first that fails (a server that takes no more sessions).
  void growWorker();
  Error waitForConnected(const Context& ctx);
  // Runs op(client, attempt) under a token on a borrowed connection; when the
  // connection ends under it, runs it again on another one.
  template <typename F>
  auto withConnection(const Context& ctx, F&& op) -> decltype(op(std::shared_ptr<Client>(), 0));
  Error mkdirAll(const Context& ctx, const std::shared_ptr<Client>& c, const std::string& dir, uint32_t mode);
  Error listInternal(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn);
  // A read handle of path on c: of a pack file one that stays open a short while after
  // its reads (kept), so that the loads of one pack's blobs cost their reads alone.
  Result<std::shared_ptr<Client::File>> openForRead(const std::shared_ptr<Client>& c, const std::string& path,
                                                    bool& kept);
  // The reads are over; a failure drops a kept handle. The error of closing one that
  // was not kept.
  Error doneReading(const std::shared_ptr<Client>& c, const std::string& path, std::shared_ptr<Client::File> f,
                    bool kept, bool failed);
  // Closes the kept handles of path (of every path when empty).
  void forgetKept(const std::string& path);

  struct KeptHandle {
    std::shared_ptr<Client> client;
    std::shared_ptr<Client::File> file;
    std::chrono::steady_clock::time_point idleSince;
    int users = 0;
  };
  lib::sync::Mutex keptMu_;
  // By path and connection: each connection reads through its own handles.
  std::map<std::pair<std::string, const Client*>, KeptHandle> kept_ GUARDED_BY(keptMu_);

  std::atomic<int64_t> uploaded_{0};
  std::atomic<int64_t> downloaded_{0};
  Settings cfgForReconnection_;
  lib::sync::Mutex propsMut_;
  std::condition_variable connectedCv_;
  std::shared_ptr<RawConnection> conn_ GUARDED_BY(propsMut_);
  bool isConnected_ GUARDED_BY(propsMut_) = false;
  bool shouldReconnect_ GUARDED_BY(propsMut_) = true;
  // The extra connections, and the operations on each connection (by its address).
  std::vector<std::shared_ptr<RawConnection>> extras_ GUARDED_BY(propsMut_);
  std::map<const RawConnection*, int> users_ GUARDED_BY(propsMut_);
  bool wantMore_ GUARDED_BY(propsMut_) = false;  // borrow found every connection busy
  bool growStopped_ GUARDED_BY(propsMut_) = false;  // an extra failed to open: the server takes no more
  std::condition_variable growCv_;
  std::thread grower_;
  std::shared_ptr<lib::throttled::Domain> td_;
  std::shared_ptr<lib::semaphore::Semaphore> sem_;
  std::string initialHomeDirectory_;
  std::string freeSpaceCheckDir_;
  lib::context::CancelFunc stopWorker_;
  lib::context::Context workerCtx_;
  std::thread worker_;
};

// Connects (no retry), starts the reconnection worker and learns the server's folder.
// The context is not watched: the connection outlives it.
Result<std::shared_ptr<SFTP>> Open(const Context& ctx, const Settings& s, std::shared_ptr<lib::throttled::Domain> td,
                                   std::shared_ptr<lib::semaphore::Semaphore> sem, bool sanitiseErrors);

}  // namespace libquarn::storage::sftp
