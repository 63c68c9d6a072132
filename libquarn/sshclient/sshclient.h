// SSH client connections over libssh: dial, verify the host key, log in, and open
// channels (a subsystem such as "sftp", or a TCP connection made by the server). The
// library's session is not safe for concurrent use: every call into it holds the
// session's lock, and channel reads poll the socket without it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "lib/errors/errors.h"
#include "libquarn/sshconnection.h"
#include "lib/sync/thread_safety.h"

struct ssh_session_struct;
struct ssh_channel_struct;

namespace libquarn::sshclient {

using lib::Error;
using lib::Result;

class Channel;

class Session : public std::enable_shared_from_this<Session> {
 public:
  // Connects to address ("host:port"; an IPv6 host in brackets), checks the server's
  // host key with cfg.HostKey and logs in with the first method that the server
  // accepts. No time limit of its own beyond the system's.
  static Result<std::shared_ptr<Session>> Dial(const std::string& address, const SSHClientConfig& cfg);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Result<std::unique_ptr<Channel>> OpenSubsystem(const std::string& name);
  // A TCP connection from the server to host:port.
  Result<std::unique_ptr<Channel>> OpenDirectTCPIP(const std::string& host, int port);
  void Disconnect();

 private:
  friend class Channel;
  Session() = default;
  Result<std::unique_ptr<Channel>> newChannel();
  // A new channel, opened by open under the session's lock; its error is returned.
  Result<std::unique_ptr<Channel>> openChannel(const std::function<Error(ssh_channel_struct*)>& open);
  std::string lastError();

  lib::sync::Mutex mu_;
  ssh_session_struct* s_ = nullptr;
  bool disconnected_ GUARDED_BY(mu_) = false;
};

// One channel as a byte stream. Read is for one task at a time and Write for one task
// at a time, which may be different tasks.
class Channel {
 public:
  ~Channel();
  // At least one byte, or lib::io::Eof() when the peer has closed its side.
  Result<size_t> Read(std::span<uint8_t> p);
  Error Write(std::span<const uint8_t> p);
  // Tells the peer that nothing more will be written.
  void CloseWrite();
  // Makes a blocked Read return and closes the channel.
  void Close();

 private:
  friend class Session;
  Channel(std::shared_ptr<Session> s, ssh_channel_struct* c);
  void wake();

  std::shared_ptr<Session> s_;
  ssh_channel_struct* c_;
  int wake_ = -1;  // an eventfd that ends a Read's poll early
  std::atomic<bool> closed_{false};
  bool freed_ = false;
};

// Splits "host:port" (the host may be "[v6]"); false when there is no port.
bool SplitHostPort(const std::string& address, std::string& host, int& port);

}  // namespace libquarn::sshclient
