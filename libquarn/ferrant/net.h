// The FTP client's network layer: TCP streams with per-direction deadlines (non-blocking
// sockets waited on with poll), a listener for active mode, and OpenSSL client streams
// on top of them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/sync/thread_safety.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
typedef struct ssl_session_st SSL_SESSION;

namespace libquarn::ferrant::net {

using Deadline = std::chrono::steady_clock::time_point;  // the zero value: no deadline

// A failure of the network layer. Temporary for time-outs and for the errors a retry can
// cure (a reset or aborted connection, lack of descriptors), as callers class them.
class NetError : public lib::errors::ErrorBase {
 public:
  NetError(std::string op, std::string addr, lib::Error cause, bool timeout, bool temporary)
      : op_(std::move(op)), addr_(std::move(addr)), cause_(std::move(cause)), timeout_(timeout), temporary_(temporary) {}
  std::string Text() const override;
  lib::Error Unwrap() const override { return cause_; }
  bool Timeout() const { return timeout_; }
  bool Temporary() const { return temporary_ || timeout_; }

 private:
  std::string op_, addr_;
  lib::Error cause_;
  bool timeout_, temporary_;
};
// Whether err (any link of it) is a network failure that a retry may cure.
bool IsTemporary(const lib::Error& err);

// "host:port", or "[host]:port" when the host holds a colon.
std::string JoinHostPort(std::string_view host, std::string_view port);
// The reverse; false when the text is no host and port.
bool SplitHostPort(std::string_view hostport, std::string& host, std::string& port);
// Whether text is an IPv4 or IPv6 address literal; v4 tells which.
bool ParseIP(std::string_view text, bool* v4 = nullptr);
// Addresses of a name, in the resolver's order, as text.
lib::Result<std::vector<std::string>> LookupHost(const std::string& name);

// A byte stream with a deadline for each direction. Read returns at least one byte,
// or lib::io::Eof() at the end. Write writes everything or fails. Close may be called
// from another thread while a read or write waits: the wait then fails.
class Conn {
 public:
  virtual ~Conn() = default;
  virtual lib::Result<size_t> Read(std::span<uint8_t> p) = 0;
  virtual lib::Result<size_t> Write(std::span<const uint8_t> p) = 0;
  virtual lib::Error Close() = 0;
  virtual void SetReadDeadline(Deadline d) = 0;
  virtual void SetWriteDeadline(Deadline d) = 0;
  virtual std::string LocalAddr() const = 0;
  virtual std::string RemoteAddr() const = 0;
};

class TCPConn final : public Conn {
 public:
  explicit TCPConn(int fd);
  ~TCPConn() override;
  lib::Result<size_t> Read(std::span<uint8_t> p) override;
  lib::Result<size_t> Write(std::span<const uint8_t> p) override;
  lib::Error Close() override;
  void SetReadDeadline(Deadline d) override { rd_ = d.time_since_epoch().count(); }
  void SetWriteDeadline(Deadline d) override { wd_ = d.time_since_epoch().count(); }
  std::string LocalAddr() const override { return local_; }
  std::string RemoteAddr() const override { return remote_; }
  int Fd() const { return fd_; }
  // Waits until the socket is readable (or writable) or the deadline passes.
  lib::Error Wait(bool forWrite);

 private:
  int fd_;
  std::atomic<bool> closed_{false};
  // Atomic: a close from another thread sets the write deadline of its closing alert.
  std::atomic<Deadline::rep> rd_{0}, wd_{0};
  std::string local_, remote_;
  std::atomic<int64_t> sent_{0};  // bytes written, for the watch over the vault
};

// Connects to "host:port" (an address literal) within timeout.
lib::Result<std::unique_ptr<TCPConn>> Dial(const std::string& addr, std::chrono::nanoseconds timeout);

class Listener {
 public:
  ~Listener();
  static lib::Result<std::unique_ptr<Listener>> Listen(const std::string& host, const std::string& port);
  std::string Addr() const { return addr_; }
  lib::Result<std::unique_ptr<TCPConn>> Accept(Deadline d);
  lib::Error Close();

 private:
  int fd_ = -1;
  std::string addr_;
};

// The TLS settings of the FTP client's connections, compiled once.
struct TLSOptions {
  std::string serverName;   // checked against the certificate; sent as SNI when a name
  bool insecureSkipVerify = false;
  std::string caFile;       // trusted CAs (PEM); empty: the system's (SSL_CERT_FILE)
};

class TLSContext {
 public:
  ~TLSContext();
  static lib::Result<std::shared_ptr<TLSContext>> Make(const TLSOptions& o);
  const TLSOptions& Options() const { return opts_; }
  SSL_CTX* Ctx() const { return ctx_; }

 private:
  TLSOptions opts_;
  SSL_CTX* ctx_ = nullptr;
};

// The client side of a TLS connection over a TCP stream; the handshake runs in Client.
class TLSConn final : public Conn {
 public:
  ~TLSConn() override;
  // Handshakes within the deadline; offers session for resumption when given.
  static lib::Result<std::unique_ptr<TLSConn>> Client(std::unique_ptr<TCPConn> tcp, const TLSContext& ctx,
                                                      SSL_SESSION* session, Deadline d);
  lib::Result<size_t> Read(std::span<uint8_t> p) override;
  lib::Result<size_t> Write(std::span<const uint8_t> p) override;
  lib::Error Close() override;
  void SetReadDeadline(Deadline d) override { tcp_->SetReadDeadline(d); }
  void SetWriteDeadline(Deadline d) override { tcp_->SetWriteDeadline(d); }
  std::string LocalAddr() const override { return tcp_->LocalAddr(); }
  std::string RemoteAddr() const override { return tcp_->RemoteAddr(); }
  // The session to offer on further connections to the same server (a new reference,
  // to be freed by the caller), or null.
  SSL_SESSION* Session();
  bool SessionReused() const;

 private:
  TLSConn(std::unique_ptr<TCPConn> tcp, SSL* ssl) : tcp_(std::move(tcp)), ssl_(ssl) {}
  lib::Error Step(int ret, const char* op, bool& retry) REQUIRES(io_);
  std::unique_ptr<TCPConn> tcp_;
  SSL* ssl_;
  lib::sync::Mutex io_;
  std::atomic<bool> closed_{false};
  int64_t sent_ GUARDED_BY(io_) = 0;  // bytes written, for the watch over the vault
};

}  // namespace libquarn::ferrant::net
