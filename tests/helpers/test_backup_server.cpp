// The test backup server as a program, for tests that run torvik: serves the account,
// job and storage API on 127.0.0.1 over HTTP and HTTPS (one state behind both), prints
//   HTTP <port>
//   HTTPS <port>
//   CA <path of the CA certificate, for SSL_CERT_FILE>
// once it listens, then serves until it is ended by a signal (stopped by its PID).
// Accounts, profiles, scripted replies and the request log go through the "__test/..."
// paths (tests/support/backup_server.h), the dispatcher's websocket through
// "__test/ws-..." (tests/support/dispatcher_stream.h).
// Usage: test_backup_server --port N [--tls-port N] [--dir DIR] [--account USER PASSWORD]
//   port 0: one the system picks. DIR holds the certificates and the storage folder
//   (a temporary folder, removed at the end, when not given).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/backup_server.h"
#include "tests/support/dispatcher_stream.h"

namespace {

int Usage(const char* argv0) {
  std::fprintf(stderr, "usage: %s --port N [--tls-port N] [--dir DIR] [--account USER PASSWORD]\n", argv0);
  return 2;
}

bool ParsePort(const char* s, int& out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!*s || *end || v < 0 || v > 65535) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace ts = tests::support;
  int port = -1, tlsPort = 0;
  std::string dir;
  std::vector<std::pair<std::string, std::string>> accounts;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      if (!ParsePort(argv[++i], port)) return Usage(argv[0]);
    } else if (a == "--tls-port" && i + 1 < argc) {
      if (!ParsePort(argv[++i], tlsPort)) return Usage(argv[0]);
    } else if (a == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--account" && i + 2 < argc) {
      accounts.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else {
      return Usage(argv[0]);
    }
  }
  if (port < 0) return Usage(argv[0]);

  std::string temp;
  if (dir.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarn-test-backup-server-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    dir = temp = tmpl;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir + "/storage", ec);
  std::filesystem::create_directories(dir + "/tls", ec);
  auto ca = ts::MakeTestCA(dir + "/tls");
  if (!ca) {
    std::fprintf(stderr, "%s\n", ca.error().Text().c_str());
    return 1;
  }

  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  int rc = 0;
  {
    // The dispatcher's websocket, answering its login with "200 OK", on both listeners;
    // a session stays open, recording what the client sends, until either side closes
    // it, so that tests can push commands to it ("__test/ws-send").
    ts::DispatcherStream stream;
    stream.SetScript({ts::DispatcherStream::Step::HoldOpen()});
    ts::BackupServer::Settings s;
    s.Root = dir + "/storage";
    s.Http.Port = port;
    ts::BackupServer plain(s);
    ts::BackupServer::Settings t;
    t.Http.CertFile = ca->Server.Cert;
    t.Http.KeyFile = ca->Server.Key;
    t.Http.Port = tlsPort;
    ts::BackupServer tls(t, plain);
    for (const auto& [u, p] : accounts) plain.AddAccount(u, p);
    stream.MountOn(plain);
    stream.MountOn(tls);
    if (lib::Error e = plain.Start()) {
      std::fprintf(stderr, "%s\n", e.Text().c_str());
      rc = 1;
    } else if (lib::Error e2 = tls.Start()) {
      std::fprintf(stderr, "%s\n", e2.Text().c_str());
      rc = 1;
    } else {
      std::printf("HTTP %d\nHTTPS %d\nCA %s\n", plain.Port(), tls.Port(), ca->CA.c_str());
      std::fflush(stdout);
      int sig = 0;
      sigwait(&set, &sig);
    }
    tls.Stop();
    plain.Stop();
  }
  if (!temp.empty()) std::filesystem::remove_all(temp, ec);
  return rc;
}
