// OpenStack Swift from the Debian packages on 127.0.0.1: proxy (tempauth with the user
// "test:tester", key "testing"), account, container and object servers with one
// replica and memcached, configured by swift_setup.sh in a temporary folder. Each
// process is stopped by its PID when the object goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tests::support {

class SwiftServer {
 public:
  static std::unique_ptr<SwiftServer> Start(std::string& whyNot);
  ~SwiftServer();

  // "http://127.0.0.1:PORT/auth/v1.0".
  std::string AuthV1URL() const;
  std::string ProxyURL() const { return "http://127.0.0.1:" + std::to_string(proxy_); }
  static constexpr const char* kUser = "test:tester";
  static constexpr const char* kKey = "testing";

  // A token and the storage URL from the proxy's own authentication.
  struct Grant {
    std::string StorageURL, Token;
  };
  Grant Authenticate() const;

 private:
  SwiftServer() = default;
  TempDir dir_{"swift"};
  int proxy_ = 0;
  std::vector<int> pids_;
};

}  // namespace tests::support
