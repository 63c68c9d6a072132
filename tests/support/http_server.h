// An HTTP(S) server for tests, on 127.0.0.1 and a port the system picks. Handlers are
// registered per path; every request is logged (endpoint, headers, body size, the
// status sent); failures are scripted per endpoint (a status with a short body, a
// delay, a dropped connection, a reply cut short). Each connection is served on a
// task of its own, so requests of several clients overlap as they would on a real
// server. The storage server and the later test backup server build on it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/errors/errors.h"

namespace tests::support {


using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header of that name, any letter case; empty when absent.
std::string HeaderValue(const HttpHeaders& h, std::string_view name);

struct HttpRequest {
  std::string Method;
  std::string Target;    // as sent: "/api/v1/bucket/get?x=1"
  std::string Endpoint;  // the path without its leading "/" and without the query
  HttpHeaders Headers;
  std::string Body;
  std::string Header(std::string_view name) const { return HeaderValue(Headers, name); }
};

struct HttpReply {
  int Status = 200;
  std::string Body;
  HttpHeaders Headers;
  // Above 0: the body goes out one byte each such span after the headers (its whole
  // length announced), until it is sent, the client goes or the server stops.
  std::chrono::milliseconds TrickleEvery{0};
  // Above 0: nothing at all (no status line) goes out for this span before the reply,
  // a server that has the request and does not answer; the connection closes after.
  std::chrono::milliseconds SilentFor{0};
};

struct LoggedRequest {
  std::string Method;
  std::string Target;
  std::string Endpoint;
  HttpHeaders Headers;
  int64_t BodySize = 0;
  int Status = 0;  // 0: no reply was sent (dropped)
  // The body of a form request ("application/x-www-form-urlencoded") when the server
  // keeps them (Options::KeepFormBodies); empty otherwise.
  std::string Body;
  std::string Header(std::string_view name) const { return HeaderValue(Headers, name); }
};

// A scripted failure, used by the next Times requests to its endpoint, in the order
// the faults were added.
struct Fault {
  std::chrono::milliseconds Delay{0};  // before anything else
  bool Drop = false;                   // close the connection without a reply
  int Status = 0;                      // reply with this status and Body instead of the handler
  std::string Body;
  // With the handler's (or the fault's) reply: announce the whole length but send only
  // this many body bytes, then close.
  int64_t CutBodyAt = -1;
  int Times = 1;

  static Fault WithStatus(int status, std::string body = {}) {
    Fault f;
    f.Status = status;
    f.Body = std::move(body);
    return f;
  }
  static Fault Delayed(std::chrono::milliseconds d, int times = 1) {
    Fault f;
    f.Delay = d;
    f.Times = times;
    return f;
  }
  static Fault Dropped() {
    Fault f;
    f.Drop = true;
    return f;
  }
  static Fault CutAt(int64_t n) {
    Fault f;
    f.CutBodyAt = n;
    return f;
  }
};

// A connection handed over after its request, for a protocol switch (a websocket).
class RawConn {
 public:
  virtual ~RawConn() = default;
  // Bytes read into buf, at most size; 0 at the end of the stream or on an error.
  virtual size_t Read(char* buf, size_t size) = 0;
  virtual bool Write(std::string_view data) = 0;
};

class HttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  // Serves the rest of a connection whose request came to its endpoint, the answer to
  // the request included; returns the status it answered with, for the log. The
  // connection is closed when it returns.
  using UpgradeHandler = std::function<int(const HttpRequest&, RawConn&)>;

  struct Options {
    // HTTPS with this certificate and key (PEM files); plain HTTP when empty.
    std::string CertFile, KeyFile;
    // Keep the bodies of form requests in the log.
    bool KeepFormBodies = false;
    // Called with each request as it is logged, outside the server's lock.
    std::function<void(const LoggedRequest&)> OnLogged;
    // The port to listen on; 0: one the system picks.
    int Port = 0;

    static Options TLS(std::string cert, std::string key) {
      Options o;
      o.CertFile = std::move(cert);
      o.KeyFile = std::move(key);
      return o;
    }
  };

  HttpServer();
  explicit HttpServer(Options o);
  virtual ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens and serves; the port is known after this.
  lib::Error Start();
  // Closes the listener and every connection and waits for their tasks. Also done by
  // the destructor.
  void Stop();
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT/" (https when serving TLS).
  std::string URL() const;

  // The handler of one endpoint ("api/v1/bucket/get"); unknown endpoints get 404.
  void Route(std::string endpoint, Handler h);
  // A protocol that takes the connection over after its HTTP request (a websocket):
  // every request to the endpoint goes to the handler, on the connection's own task.
  void RouteUpgrade(std::string endpoint, UpgradeHandler h);
  // The handler of every endpoint without a route of its own (a proxy, a service
  // whose paths carry names).
  void Fallback(Handler h);
  void AddFault(std::string endpoint, Fault f);
  void ClearFaults();
  // Serve the faults of other, and faults added to either: for two listeners (HTTP
  // and HTTPS) of one server. Before Start.
  void ShareFaultsWith(HttpServer& other) { faults_ = other.faults_; }

  std::vector<LoggedRequest> Requests() const;
  // The logged requests to one endpoint.
  std::vector<LoggedRequest> Requests(std::string_view endpoint) const;
  void ClearLog();
  // The most requests that were being handled at one time (from the request's arrival
  // to its reply), since the start or the last ResetInFlight.
  int MaxInFlight() const { return maxInFlight_.load(); }
  void ResetInFlight() { maxInFlight_.store(0); }
  int64_t ConnectionsAccepted() const { return accepted_.load(); }

  struct Impl;

  // Runs one request: faults, handler, log. Used by the connection tasks.
  struct Outcome {
    bool drop = false;
    HttpReply reply;
    int64_t cutAt = -1;
  };
  Outcome Handle(HttpRequest req);
  // Hands the connection to the upgrade handler of the request's endpoint, if there is
  // one (then true, once the handler is done).
  bool HandleUpgrade(const HttpRequest& req, RawConn& conn);

 private:
  Options opts_;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, Handler> routes_;
  std::map<std::string, UpgradeHandler> upgrades_;
  struct FaultTable {
    std::mutex mu;
    std::map<std::string, std::vector<Fault>> byEndpoint;
  };
  std::shared_ptr<FaultTable> faults_ = std::make_shared<FaultTable>();
  Handler fallback_;
  std::vector<LoggedRequest> log_;
  std::atomic<int> inFlight_{0}, maxInFlight_{0};
  std::atomic<int64_t> accepted_{0};
};

// A self-signed certificate for "localhost" and 127.0.0.1, made by the openssl command
// in folder dir: the paths of the certificate and the key.
struct CertFiles {
  std::string Cert, Key;
};
lib::Result<CertFiles> MakeSelfSignedCert(const std::string& dir);

// A test CA and a server certificate it signed for the address 127.0.0.1 only (no host
// name), made by the openssl command in folder dir: a client that trusts CA verifies
// https://127.0.0.1:PORT/ and refuses the same server under any other name.
struct TestCA {
  std::string CA;  // the CA certificate, for SSL_CERT_FILE
  CertFiles Server;
};
lib::Result<TestCA> MakeTestCA(const std::string& dir);

}  // namespace tests::support
