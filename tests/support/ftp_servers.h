// FTP servers for the FTP client's tests and benchmarks: pure-ftpd started on a free
// loopback port (a virtual user, its own database and certificate), and an in-process
// scripted double for what pure-ftpd does not do (implicit TLS, LIST-only and DOS
// listings, odd replies, cut data connections, a session-reuse demand).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/io/io.h"
#include "tests/support/temp_dir.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace tests::support {

// A sink that takes at most n bytes, as a ranged read's buffer does.
class LimitedSink final : public lib::io::Writer {
 public:
  explicit LimitedSink(size_t n) : left_(n) {}
  lib::Result<size_t> Write(std::span<const uint8_t> p) override;
  std::string data;

 private:
  size_t left_;
};

// n bytes of a fixed pattern that does not repeat within small ranges.
std::string PatternBytes(size_t n);

// A self-signed certificate for 127.0.0.1 made by the openssl command: key and
// certificate together in pem, the certificate alone (the CA to trust) in cert.
struct TestCert {
  std::string pem;
  std::string cert;
};
TestCert MakeTestCert(const std::string& dir, const std::string& name);

class PureFtpd {
 public:
  // Starts the server; null with the reason in whyNot when it cannot run here.
  static std::unique_ptr<PureFtpd> Start(std::string& whyNot);
  ~PureFtpd();
  int Port() const { return port_; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& Home() const { return home_; }
  const std::string& CAFile() const { return cert_.cert; }
  // A certificate the server does not use.
  const std::string& WrongCAFile() const { return wrong_.cert; }
  static constexpr const char* kUser = "tester";
  static constexpr const char* kPassword = "p4ss-w0rd";

 private:
  PureFtpd() = default;
  TempDir dir_{"pureftpd"};
  std::string home_;
  TestCert cert_, wrong_;
  int port_ = 0;
  int pid_ = -1;
};

// A test suite sharing one pure-ftpd server: started before its first test, stopped
// after its last, and every test skipped with the reason when it cannot run here.
template <typename Param>
class PureFtpdSuite : public ::testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() { server_ = PureFtpd::Start(whyNot_).release(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << whyNot_;
  }
  static inline PureFtpd* server_ = nullptr;
  static inline std::string whyNot_;
};

// Established connections to a loopback port at this moment (from /proc/net/tcp).
int EstablishedTo(int port);

class FtpDouble {
 public:
  struct Options {
    std::string greeting = "220 double ready";
    std::string user = "tester";
    std::string password = "secret";
    // FEAT lines (without the leading space); featRefused answers FEAT with 500.
    std::vector<std::string> features = {"SIZE", "REST STREAM", "MLSD", "EPSV", "PASV", "UTF8"};
    bool featRefused = false;
    bool tls = false;          // offers AUTH TLS (explicit)
    bool implicitTLS = false;  // TLS from the first byte
    bool requireSessionReuse = false;
    bool mlsd = true;          // false: MLSD and MLST answered 500
    std::string pasvIP = "127,0,0,1";
    std::vector<std::string> listing;  // LIST and MLSD lines
    // The first RETR sends only this many bytes and ends with 426 (negative: off).
    int64_t cutFirstRetrAfter = -1;
    // The first STOR takes only this many bytes, then resets its data connection and
    // ends with 426 (negative: off).
    int64_t cutFirstStorAfter = -1;
    int64_t sizeDelta = 0;  // added to SIZE replies
  };
  class Session;
  // A hook sees every command first; true when it answered it itself.
  using Hook = std::function<bool(Session&, const std::string& verb, const std::string& arg)>;

  explicit FtpDouble(Options o, Hook hook = {});
  ~FtpDouble();
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& CAFile() const { return cert_.cert; }
  // Every command line received (all sessions, in arrival order).
  std::vector<std::string> Commands() const;
  int Sessions() const { return sessions_; }
  // Data connections whose TLS session was not resumed (refused when demanded).
  int FreshDataSessions() const { return freshData_; }
  void PutFile(const std::string& name, std::string content);
  std::string File(const std::string& name) const;

  class Session {
   public:
    void Reply(const std::string& line);
    int Count(const std::string& verb) const;  // commands of this verb in the session
    FtpDouble& server;
    struct Impl;
    Impl* impl;
  };

 private:
  void Serve(int fd);
  bool Default(Session& s, const std::string& verb, const std::string& arg);
  Options o_;
  Hook hook_;
  TempDir dir_{"ftpdouble"};
  TestCert cert_;
  SSL_CTX* ctx_ = nullptr;
  int lfd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mu_;
  std::vector<std::thread> sessionsThreads_;
  std::vector<int> sessionFds_;
  std::vector<std::string> commands_;
  std::map<std::string, std::string> files_;
  std::atomic<int> sessions_{0};
  std::atomic<int> freshData_{0};
  std::atomic<int> retrs_{0};
  std::atomic<int> stors_{0};
};

}  // namespace tests::support
