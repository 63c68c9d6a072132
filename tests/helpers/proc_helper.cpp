// A child program for the multi-process tests of local sockets, cancellation and the
// child-process runner. The first argument picks what it does.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "lib/localsocket/localsocket.h"
#include "quarnc/terminator/terminator.h"

namespace {

int Lines(int n) {
  for (int i = 0; i < n; i++) {
    std::fprintf(stdout, "out %d\n", i);
    std::fprintf(stderr, "err %d\n", i);
  }
  return 0;
}

// Serves its cancel pipe with three handlers and waits to be cancelled; each handler
// reports itself as it runs.
int Cancellable() {
  auto t = quarnc::terminator::NewTerminatorFromEnv();
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  for (const char* name : {"A", "B", "C"}) {
    t->RegisterSignalHandler([name] { std::printf("handler %s\n", name); });
  }
  t->RegisterSignalHandler([&] {
    std::lock_guard l(mu);
    done = true;
    cv.notify_all();
  });
  std::printf("ready\n");
  std::fflush(stdout);
  std::unique_lock l(mu);
  if (!cv.wait_for(l, std::chrono::seconds(60), [&] { return done; })) return 3;
  l.unlock();
  // The last handler (registered first) has run once Cancelled is seen under the lock.
  t->RegisterSignalHandler([] {});
  std::printf("cancelled\n");
  std::fflush(stdout);
  return 7;
}

// Starts a grandchild that keeps the output open, then waits forever itself.
int HoldOutput() {
  if (fork() == 0) {
    sleep(3600);
    _exit(0);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  sleep(3600);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "lines" && argc > 2) return Lines(std::atoi(argv[2]));
  if (mode == "cancellable") return Cancellable();
  if (mode == "hold-output") return HoldOutput();
  if (mode == "env" && argc > 2) {
    const char* v = std::getenv(argv[2]);
    std::printf("%s\n", v ? v : "<unset>");
    return 0;
  }
  if (mode == "args") {
    for (int i = 2; i < argc; i++) std::printf("[%s]\n", argv[i]);
    return 0;
  }
  if (mode == "serve" && argc > 2) {
    auto l = lib::localsocket::NewServer(argv[2]);
    std::printf("%s\n", l ? "ready" : l.error().Text().c_str());
    std::fflush(stdout);
    if (!l) return 1;
    sleep(3600);
    return 0;
  }
  if (mode == "cat") {
    std::cout << std::cin.rdbuf();
    return 0;
  }
  if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
  return 2;
}
