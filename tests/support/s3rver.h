// s3rver (the pinned npm package of tests/npm/s3rver) on 127.0.0.1 and a free port,
// with its data in a temporary folder, over plain HTTP or over TLS with a self-signed
// certificate for 127.0.0.1 and localhost. Stopped by its PID when the object goes.
#pragma once

#include "tests/support/loopback.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tests::support {

class S3rver {
 public:
  // Null with the reason in whyNot when the server cannot be started.
  static std::unique_ptr<S3rver> Start(bool tls, std::string& whyNot);
  ~S3rver();

  int Port() const { return port_; }
  // The server's process (to stop and continue it as a service that holds still).
  int Pid() const { return pid_; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  // The folder that holds the buckets.
  std::string DataDir() const { return dir_.Path() + "/data"; }
  // The certificate to trust (SSL_CERT_FILE) when serving TLS.
  const std::string& CAFile() const { return cert_; }

  // The keys of the objects under folder dir of DataDir() (a bucket or a folder in
  // it), relative to dir: s3rver keeps each object's bytes in a file named by the key's
  // last part and a suffix of its own, beside files of its metadata.
  static std::set<std::string> ObjectKeys(const std::string& dir);
  // Copies the objects under dir into folder to, each as the file its key names there:
  // the layout of a local-folder store, for checks that read one.
  static void CopyObjects(const std::string& dir, const std::string& to);

  // s3rver's fixed credentials.
  static constexpr const char* kAccessKey = "S3RVER";
  static constexpr const char* kSecretKey = "S3RVER";

 private:
  S3rver() = default;
  TempDir dir_{"s3rver"};
  int port_ = 0;
  int pid_ = -1;
  std::string cert_;
};

// Starts the program (found on PATH when args[0] has no "/") with standard input from
// /dev/null and both outputs to log (/dev/null when empty): its PID.
int SpawnQuiet(std::vector<std::string> args, const std::string& log = "");

}  // namespace tests::support
