// The test storage server as a program: serves a folder on 127.0.0.1 and prints
// "PORT <n>" once it listens, then serves until it is ended by a signal.
// Usage: storage_server_helper ROOT [BUCKET KEY] [--tls CERT KEY]
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tests/support/storage_server.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ROOT [BUCKET KEY] [--tls CERT KEY]\n", argv[0]);
    return 2;
  }
  tests::support::StorageServer::Settings s;
  s.Root = argv[1];
  for (int i = 2; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--tls" && i + 2 < argc) {
      s.Http.CertFile = argv[++i];
      s.Http.KeyFile = argv[++i];
    } else if (s.Bucket.empty() && i + 1 < argc) {
      s.Bucket = argv[i];
      s.BucketKey = argv[++i];
    }
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  tests::support::StorageServer srv(s);
  if (lib::Error e = srv.Start()) {
    std::fprintf(stderr, "%s\n", e.Text().c_str());
    return 1;
  }
  std::printf("PORT %d\n", srv.Port());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  srv.Stop();
  return 0;
}
