// The FTP client's control and data connections (internal to the package).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "libquarn/ferrant/ferrant.h"
#include "libquarn/ferrant/net.h"
#include "lib/sync/thread_safety.h"

namespace libquarn::ferrant {

struct Client::LogSink {
  // One line at a time through the writer (set before the sink is shared).
  lib::sync::Mutex mu;
  std::shared_ptr<lib::io::Writer> writer;
  std::chrono::steady_clock::time_point t0;
  void Line(const std::string& text);
  double Elapsed() const;
};

// A line reader over a stream; lines end at a line feed, a carriage return before it
// is dropped.
class LineReader {
 public:
  using ReadFn = std::function<lib::Result<size_t>(std::span<uint8_t>)>;
  LineReader(ReadFn read, size_t maxLine) : read_(std::move(read)), max_(maxLine) {}
  // One line; lib::io::Eof() at the end of the stream before any byte of a line (a
  // last line without a line feed is still a line).
  lib::Result<std::string> ReadLine();

 private:
  ReadFn read_;
  size_t max_;
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
};

// A data connection: each read and write first sets its own deadline to now plus the
// time-out, so a transfer fails when nothing moves for that long.
class dataConn final : public lib::io::Reader, public lib::io::Writer {
 public:
  dataConn(std::unique_ptr<net::Conn> c, std::chrono::nanoseconds timeout) : Conn(std::move(c)), Timeout(timeout) {}
  lib::Result<size_t> Read(std::span<uint8_t> p) override;
  lib::Result<size_t> Write(std::span<const uint8_t> p) override;
  lib::Error Close() { return Conn->Close(); }
  std::string LocalAddr() const { return Conn->LocalAddr(); }
  std::string RemoteAddr() const { return Conn->RemoteAddr(); }
  void SetReadDeadline(net::Deadline d) { Conn->SetReadDeadline(d); }
  void SetWriteDeadline(net::Deadline d) { Conn->SetWriteDeadline(d); }

  std::unique_ptr<net::Conn> Conn;
  std::chrono::nanoseconds Timeout;
};

class persistentConn final : public RawConn {
 public:
  persistentConn(int64_t idx, const Config& config, std::shared_ptr<Client::LogSink> log,
                 std::shared_ptr<net::TLSContext> tls, std::string host);
  ~persistentConn() override;

  // RawConn.
  lib::Error Close() override { return close(); }
  lib::Result<DataConnGetter> PrepareDataConn() override { return prepareDataConn(); }
  lib::Result<Reply> ReadResponse() override { return readResponse(); }
  lib::Result<Reply> SendCommand(const std::string& command) override { return sendCommand(command); }

  // Connects, reads the greeting, logs in (with TLS as configured) and reads FEAT.
  lib::Error open();
  lib::Error close();
  lib::Result<Reply> sendCommand(const std::string& command);
  template <typename... A>
  lib::Result<Reply> sendCommandf(std::string_view format, const A&... a) {
    return sendCommand(lib::fmt::Sprintf(format, a...));
  }
  // expected 1 or 2: a reply class; anything else: that exact code.
  lib::Error sendCommandExpected(int expected, const std::string& command);
  lib::Result<Reply> readResponse();
  lib::Result<DataConnGetter> prepareDataConn();
  lib::Error setType(const std::string& type);
  bool hasFeatureWithArg(const std::string& name, const std::string& arg) const;
  // The client side of TLS on a data connection, offering the control connection's
  // session for resumption and checking the certificate as the control connection does.
  lib::Result<std::unique_ptr<net::Conn>> dataTLS(std::unique_ptr<net::TCPConn> tcp);

  void debug(const std::string& line) const;
  template <typename... A>
  void debugf(std::string_view format, const A&... a) const {
    if (config.Logger) debug(lib::fmt::Sprintf(format, a...));
  }

  std::unique_ptr<net::Conn> controlConn;
  std::shared_ptr<dataConn> dataConn_;  // the latest data connection handed out
  std::unique_ptr<LineReader> reader;
  Config config;
  std::shared_ptr<Client::LogSink> log;
  std::shared_ptr<net::TLSContext> tls;
  std::atomic<bool> broken{false};
  int64_t idx;
  std::map<std::string, std::string> features;
  bool epsvNotSupported;
  std::string currentType = "A";
  std::string host;

 private:
  lib::Error login();
  lib::Error upgradeTLS();
  lib::Error readFeatures();
  lib::Error protect();
  lib::sync::Mutex closeMu_;
  friend class DataConnGetter;
};

struct DataConnGetter::State {
  persistentConn* owner = nullptr;
  std::unique_ptr<net::TCPConn> conn;         // passive: connected in prepare
  std::unique_ptr<net::Listener> listener;    // active: accepting in the getter
  bool fetched = false;
  ~State();
};

// A borrowed pool connection, given back on every way out.
struct Lease {
  Client& client;
  std::shared_ptr<persistentConn> conn;
  ~Lease() { client.returnConn(std::move(conn)); }
  persistentConn* operator->() const { return conn.get(); }
};

// An ftpError around an inner error.
lib::Error wrapErr(lib::Error inner, bool temporary);
// An ftpError around a text.
lib::Error textErr(std::string text, bool temporary = false);
// The ftpError of an unexpected reply.
lib::Error replyErr(const Reply& r);

}  // namespace libquarn::ferrant
