// The backup server's storage API ("api/v1/bucket/*") over a folder: each bucket is a
// subfolder of the root. Requests without the expected bucket and key (when set) get
// 403. Paths are cleaned and may not leave the bucket.
#pragma once

#include <string>

#include "tests/support/http_server.h"

namespace tests::support {

class StorageServer : public HttpServer {
 public:
  struct Settings {
    std::string Root;
    // When not empty, every request must carry these in "X-Quarn-Bucket" and
    // "X-Quarn-BucketKey".
    std::string Bucket, BucketKey;
    Options Http;
  };
  explicit StorageServer(Settings s);

  // The folder of a bucket.
  std::string BucketDir(const std::string& bucket) const { return s_.Root + "/" + bucket; }
  const std::string& Root() const { return s_.Root; }

 private:
  Settings s_;
};

}  // namespace tests::support
