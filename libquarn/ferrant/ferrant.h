// ferrant: the system's FTP client. FTP (RFC 959), FTP over TLS in explicit and implicit
// form (RFC 2228, RFC 4217), FEAT (RFC 2389), EPSV and EPRT (RFC 2428), MLST, MLSD, SIZE
// and REST STREAM (RFC 3659). A Client serves one server (one or more resolved
// addresses) and keeps a pool of logged-in control connections; every operation borrows
// one connection for its whole duration, so operations of several threads run in
// parallel on separate connections.
#pragma once

#include <cctz/time_zone.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/clock/clock.h"
#include "lib/errors/errors.h"
#include "lib/io/io.h"
#include "lib/sync/channel.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::ferrant {

namespace net {
class TLSContext;
}

// 0: explicit (a plain connection, then AUTH TLS); 1: implicit (TLS from the first byte).
enum class TLSMode : int { Explicit = 0, Implicit = 1 };

// The TLS settings of every TLS connection of a client.
struct TLSConfig {
  // The name or IP address the server's certificate must carry (sent as SNI when it is
  // a name). Empty: the host part of the first host text given to DialConfig.
  std::string ServerName;
  // Accept any certificate (the user's explicit choice).
  bool InsecureSkipVerify = false;
  // The trusted certificate authorities, a PEM file. Empty: the system's store, or the
  // bundle named by SSL_CERT_FILE.
  std::string CAFile;
};

struct Config {
  std::string User;      // "anonymous" when empty
  std::string Password;  // "anonymous" when empty
  int ConnectionsPerHost = 0;           // 5 when below 1
  std::chrono::nanoseconds Timeout{0};  // 5 seconds when zero or less
  std::optional<ferrant::TLSConfig> TLSConfig;
  ferrant::TLSMode TLSMode = ferrant::TLSMode::Explicit;  // only read with TLSConfig
  bool IPv6Lookup = false;
  std::shared_ptr<lib::io::Writer> Logger;  // the debug log; none when null
  cctz::time_zone ServerLocation;           // where LIST times are read; UTC by default
  bool ActiveTransfers = false;
  std::string ActiveListenAddr;  // ":0" when empty
  bool DisableEPSV = false;
  // The clock whose date places LIST times without a year; the real clock when null.
  std::shared_ptr<lib::clock::Clock> Clock;
};

// How callers test the client's failures (found with lib::errors::As<ferrant::Error>).
class Error {
 public:
  virtual ~Error() = default;
  // The FTP reply code; 0 for failures that did not come from a reply.
  virtual int Code() const = 0;
  virtual std::string Message() const = 0;
  // True for 4xx replies and for network, read and resume failures.
  virtual bool Temporary() const = 0;
};

class ftpError final : public lib::errors::ErrorBase, public Error {
 public:
  ftpError(lib::Error err, int code, std::string msg, bool timeout, bool temporary)
      : err_(std::move(err)), code_(code), msg_(std::move(msg)), timeout_(timeout), temporary_(temporary) {}
  int Code() const override;
  std::string Text() const override;
  std::string Message() const override;
  bool Temporary() const override;
  bool Timeout() const { return timeout_; }
  lib::Error Unwrap() const override { return err_; }

 private:
  lib::Error err_;
  int code_;
  std::string msg_;
  bool timeout_;
  bool temporary_;
};

// One directory entry.
class ftpFile {
 public:
  static constexpr uint32_t ModeDir = 1u << 31;
  static constexpr uint32_t ModeSymlink = 1u << 27;
  static constexpr uint32_t ModeType = ModeDir | (0xFu << 24);

  ftpFile() = default;
  const std::string& Name() const { return name_; }
  int64_t Size() const { return size_; }
  uint32_t Mode() const { return mode_; }
  lib::clock::TimePoint ModTime() const { return mtime_; }
  // Whether ModTime is the server's own record in UTC to the second (an MLSD or MLST
  // "modify" fact); a LIST line's time is read in a zone assumed for the server, to
  // the minute or the day.
  bool ModTimeIsExact() const { return exactTime_; }
  bool IsDir() const { return (mode_ & ModeDir) != 0; }
  const std::string& Sys() const { return raw_; }

 private:
  friend struct Parsers;
  ftpFile(std::string name, int64_t size, uint32_t mode, lib::clock::TimePoint mtime, std::string raw,
          bool exactTime = false)
      : name_(std::move(name)), size_(size), mode_(mode), mtime_(mtime), raw_(std::move(raw)), exactTime_(exactTime) {}
  std::string name_;
  int64_t size_ = 0;
  uint32_t mode_ = 0;
  lib::clock::TimePoint mtime_{};
  std::string raw_;
  bool exactTime_ = false;
};

class persistentConn;
class dataConn;

// Gives the data connection of a prepared transfer once its command was accepted. A
// prepared connection that is never fetched is closed when the getter goes.
class DataConnGetter {
 public:
  struct State;
  DataConnGetter() = default;
  explicit DataConnGetter(std::shared_ptr<State> s) : s_(std::move(s)) {}
  lib::Result<std::shared_ptr<dataConn>> operator()();

 private:
  std::shared_ptr<State> s_;
};

struct Reply {
  int code = 0;
  std::string msg;
};

// A connection outside the pool, owned and closed by its caller.
class RawConn {
 public:
  virtual ~RawConn() = default;
  virtual lib::Error Close() = 0;
  virtual lib::Result<DataConnGetter> PrepareDataConn() = 0;
  virtual lib::Result<Reply> ReadResponse() = 0;
  virtual lib::Result<Reply> SendCommand(const std::string& command) = 0;
};

class Client {
 public:
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  lib::Error Close();
  lib::Result<std::unique_ptr<RawConn>> OpenRawConn();

  lib::Error Delete(const std::string& path);
  lib::Error Rename(const std::string& from, const std::string& to);
  lib::Result<std::string> Mkdir(const std::string& path);
  lib::Error Rmdir(const std::string& path);
  lib::Result<std::string> Getwd();
  lib::Result<std::vector<ftpFile>> ReadDir(const std::string& path);
  lib::Result<std::optional<ftpFile>> Stat(const std::string& path);

  // Downloads path from offset into sink. A sink that takes fewer bytes than offered (or
  // fails with lib::io::ErrShortWrite) is full, which ends the download successfully.
  lib::Error Retrieve(const std::string& path, lib::io::Writer& sink, int64_t offset);
  // Uploads source to its end; resumes after a broken connection when the source can
  // seek (lib::io::Seeker) and the server allows it.
  lib::Error Store(const std::string& path, lib::io::Reader& source);
  // The size in bytes, or -1 when the server cannot tell.
  lib::Result<int64_t> Size(const std::string& path);

  // The completed configuration.
  const Config& config() const { return config_; }
  const std::vector<std::string>& hosts() const { return hosts_; }

  // Internals shared by the client's sources.
  struct LogSink;
  lib::Result<std::shared_ptr<persistentConn>> getIdleConn();
  void returnConn(std::shared_ptr<persistentConn> c);
  void debug(const std::string& line) const;
  template <typename... A>
  void debugf(std::string_view format, const A&... a) const {
    if (config_.Logger) debug(lib::fmt::Sprintf(format, a...));
  }

 private:
  friend lib::Result<std::unique_ptr<Client>> DialConfig(Config config, const std::vector<std::string>& hosts);
  Client(Config config, std::vector<std::string> hosts, std::shared_ptr<net::TLSContext> tls);
  lib::Result<std::shared_ptr<persistentConn>> openConn(int64_t idx, const std::string& host);
  void removeConn(const std::shared_ptr<persistentConn>& c);

  lib::Result<std::vector<std::string>> controlStringList(const std::string& command);
  lib::Result<std::vector<std::string>> dataStringList(const std::string& command);
  // One attempt: the bytes moved and the failure, if any.
  std::pair<int64_t, lib::Error> transferFromOffset(const std::string& path, lib::io::Writer* sink,
                                                    lib::io::Reader* source, int64_t offset);
  lib::Result<int64_t> size(const std::string& path);
  bool canResume();

  Config config_;
  std::vector<std::string> hosts_;
  std::shared_ptr<net::TLSContext> tls_;
  std::shared_ptr<LogSink> log_;
  lib::sync::Channel<std::shared_ptr<persistentConn>> freeConnCh_;
  mutable lib::sync::Mutex mu_;
  std::map<std::string, int> numConnsPerHost_ GUARDED_BY(mu_);
  std::map<int64_t, std::shared_ptr<persistentConn>> allCons_ GUARDED_BY(mu_);
  int64_t connIdx_ GUARDED_BY(mu_) = 0;
  int64_t rawConnIdx_ GUARDED_BY(mu_) = 0;
  bool closed_ GUARDED_BY(mu_) = false;
};

// Resolves hosts (each a name or IP address, optionally with ":port"; port 21 when
// none) and creates a client; no connection is opened yet.
lib::Result<std::unique_ptr<Client>> DialConfig(Config config, const std::vector<std::string>& hosts);

}  // namespace libquarn::ferrant
