// The blob service emulator (Azurite, from tests/npm/azurite) for the Azure storage
// tests: started on 127.0.0.1 and a port it picks, in memory, stopped by its PID. The
// account and key are the emulator's published development pair, a test fixture only.
// A proxy on the test HTTP server can stand in front of it to script faults.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace lib::httpclient {
class Client;
}

namespace tests::support {

class Azurite {
 public:
  static constexpr const char* kAccount = "devstoreaccount1";
  static constexpr const char* kKey =
      "Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/KBHBeksoGMGw==";

  // Starts the emulator; null with the reason in whyNot when it cannot run here.
  static std::unique_ptr<Azurite> Start(std::string& whyNot);
  ~Azurite();
  int Port() const { return port_; }
  // The realm that addresses it: "http://localhost:PORT".
  std::string Realm() const { return "http://localhost:" + std::to_string(port_); }

 private:
  Azurite() = default;
  TempDir dir_{"azurite"};
  int pid_ = -1;
  int port_ = 0;
  std::thread drain_;
};

// A proxy before the emulator: every request goes on to it unchanged, unless
// Intercept answers it first. Its realm is "http://localhost:PORT" of the proxy.
class BlobProxy {
 public:
  explicit BlobProxy(int upstreamPort);
  ~BlobProxy();
  lib::Error Start() { return srv_.Start(); }
  std::string Realm() const { return "http://localhost:" + std::to_string(srv_.Port()); }
  HttpServer& Server() { return srv_; }
  // Runs on the server's tasks; a reply returned is sent instead of the emulator's.
  std::function<std::optional<HttpReply>(const HttpRequest&)> Intercept;

 private:
  HttpReply Forward(const HttpRequest& r);
  int upstream_;
  std::unique_ptr<lib::httpclient::Client> client_;
  HttpServer srv_;
};

}  // namespace tests::support
