// Forwards a local TCP port to a host and port reachable from an SSH server: every
// connection accepted on 127.0.0.1 gets an SSH connection of its own and, through it,
// a TCP channel to the target. Failures are written to standard error only; the
// client program sees a connection that closes.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "lib/context/context.h"
#include "lib/errors/errors.h"
#include "libquarn/sshconnection.h"
#include "lib/sync/thread_safety.h"

namespace lib::sshtunnel {

struct TCPAddr {
  std::string IP;
  int Port = 0;
  std::string String() const { return IP + ":" + std::to_string(Port); }
};

class SSHTunnel : public std::enable_shared_from_this<SSHTunnel> {
 public:
  ~SSHTunnel();
  // 127.0.0.1 and the port the system chose; valid once ForwardPort has returned.
  TCPAddr LocalBindAddr;
  // Opens the listener on 127.0.0.1:0.
  Error Prepare();
  // Accepts and forwards until the context ends or the listener fails. Forwarded
  // connections that are running when it returns go on until both directions end.
  void Start(const lib::context::Context& ctx);
  const std::string& RemoteConnAddr() const { return remoteConnAddr_; }

 private:
  friend lib::Result<std::shared_ptr<SSHTunnel>> ForwardPort(const libquarn::SSHConnection*, const std::string&, int);
  SSHTunnel() = default;
  void closeListener();
  void forward(int fd) const;

  std::string sshServerAddr_;
  std::string remoteConnAddr_;
  std::string remoteHost_;
  int remotePort_ = 0;
  libquarn::SSHClientConfig sshConfig_;
  lib::sync::Mutex mu_;
  int listener_ GUARDED_BY(mu_) = -1;
};

// A prepared tunnel to host:port through the connection's server; "Invalid parameter"
// without a connection. Opens no SSH connection yet.
lib::Result<std::shared_ptr<SSHTunnel>> ForwardPort(const libquarn::SSHConnection* conn, const std::string& host,
                                                    int port);

}  // namespace lib::sshtunnel
