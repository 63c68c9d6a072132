// An OpenSSH server for the SFTP and tunnel tests: /usr/sbin/sshd on a free loopback
// port with a configuration, host key, authorised key and pid file of its own in a
// temporary folder, stopped by its PID. Also a client key for the running account, the
// known-hosts files that list (or misname) the server, a password account for
// password log-ins, and a wrapper "ssh" program that records its arguments and runs
// the real client with a test configuration (so the account's own ~/.ssh is never
// read or written).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tests::support {

class Sshd {
 public:
  // Starts the server; null with the reason in whyNot when it cannot run here.
  // settings may give "MaxSessions" and "AllowTcpForwarding" other values, for a
  // server that accepts the log-in and then refuses the channels; "Ciphers" the only
  // ciphers offered; "SftpSessions" "1" for a server that serves one SFTP session at a
  // time (every other one ends as it starts).
  static std::unique_ptr<Sshd> Start(std::string& whyNot, const std::map<std::string, std::string>& settings = {});
  ~Sshd();
  int Port() const { return port_; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& Dir() const { return dir_.Path(); }
  // The account that runs the tests, and the text of its private key (no passphrase).
  const std::string& User() const { return user_; }
  const std::string& PrivateKey() const { return clientKey_; }
  // Known-hosts files: one listing the server's key, one listing another key for it.
  const std::string& KnownHosts() const { return knownHosts_; }
  const std::string& WrongKnownHosts() const { return wrongKnownHosts_; }
  // A folder holding known_hosts under .ssh, to stand for an account's home.
  const std::string& FakeHome() const { return fakeHome_; }

  // Kills every sshd process that serves a connection (the listener stays); how many.
  int KillSessions();
  // The whole server as a fault takes it: the listener and every process that serves a
  // connection stopped (SIGSTOP: connections stay open and nothing answers), continued,
  // or killed (SIGKILL).
  void Stop();
  void Continue();
  void Kill();
  // Successful log-ins since the start (from the server's log).
  int Logins() const;

  // The password account of mode 1: made once (useradd, chpasswd), root only; false
  // with the reason otherwise. Its files go into folders the test gives it.
  static constexpr const char* kPasswordUser = "quarnsftp";
  static constexpr const char* kPassword = "S3cret-for-tests";
  static bool EnsurePasswordUser(std::string& whyNot);
  static void GiveToPasswordUser(const std::string& path);

  // A folder with a wrapper "ssh" to put first on PATH; each run appends its argument
  // list (one argument a line, then a line "--") to ArgvLog().
  const std::string& WrapperDir() const { return wrapperDir_; }
  std::string ArgvLog() const { return dir_ / "ssh-argv.log"; }
  // The QUARN… variables that the wrapper's runs were given.
  std::string EnvLog() const { return dir_ / "ssh-env.log"; }
  // Makes the wrapper's client expect another host key for the server (or not).
  void WrapperKnowsWrongHostKey(bool wrong);
  // The argument lists of the wrapper's runs, in order.
  std::vector<std::vector<std::string>> WrapperRuns() const;

 private:
  Sshd() = default;
  TempDir dir_{"sshd"};
  std::string user_, clientKey_, knownHosts_, wrongKnownHosts_, fakeHome_, wrapperDir_;
  int port_ = 0;
  int pid_ = -1;
  bool stopped_ = false;
};

// A suite sharing one sshd: started before its first test, stopped after its last,
// and every test skipped with the reason when it cannot run here.
class SshdSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = Sshd::Start(whyNot_).release(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << whyNot_;
  }
  static inline Sshd* server_ = nullptr;
  static inline std::string whyNot_;
};

}  // namespace tests::support
