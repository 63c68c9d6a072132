// A child program for the multi-process tests of local sockets, cancellation and the
// child-process runner. The first argument picks what it does.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "engine1/lock.h"
#include "lib/clock/clock.h"
#include "lib/localsocket/localsocket.h"
#include "quarnc/process/process.h"
#include "quarnc/sz/sz.h"
#include "quarnc/tasks/checkprocess/checkprocess.h"
#include "quarnc/terminator/terminator.h"
#include "tests/helpers/proc_dir_backend.h"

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
    // not a wait: runs until the test ends it
    sleep(3600);
    _exit(0);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  // not a wait: runs until the test ends it
  sleep(3600);
  return 0;
}

// Runs a child that sleeps for an hour through the runner, reporting both IDs; the
// child outlives this process only when asked to.
int SpawnSleeper(bool outlive) {
  auto p = quarnc::process::NewLaunchableProcess("/bin/sh", std::nullopt, {"-c", "echo child $$; exec sleep 3600"});
  p.OutlivesParent = outlive;
  std::printf("parent %d\n", static_cast<int>(getpid()));
  std::fflush(stdout);
  auto line = [](const std::string& l) {
    std::printf("%s\n", l.c_str());
    std::fflush(stdout);
  };
  return p.Run(lib::context::Context::Background(), line, line) ? 1 : 0;
}

// Runs fn while moving a fake clock to each timer that falls due, so that the lock's
// fixed waits pass in no real time.
template <typename F>
void Driven(lib::clock::FakeClock& clock, F fn) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    fn();
    done = true;
  });
  while (!done) {
    if (clock.PendingTimers() > 0) {
      clock.AdvanceToNext();
    } else {
      // not a wait: lets the task it drives run while no timer is pending
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  t.join();
}

// lock DIR shared|exclusive hold|once|remove-expired: takes a lock in the folder's
// repository and reports "locked", or "conflict: " and the error's text on one line.
int TakeLock(const std::string& dir, bool exclusive, const std::string& what) {
  engine1::LockInfoAboutThisJob().Device = "dev-test";
  if (const char* lang = std::getenv("QUARN_LANG")) quarnc::sz::GettextSetLanguage(lang);
  engine1::SetLockMessageTranslator([](std::string_view t) { return quarnc::sz::Tr(t); });
  quarnc::tasks::checkprocess::InstallAsLockProcessLookup();
  tests::helpers::DirBackend be(dir);
  engine1::SealedBackendRepository repo(be, tests::helpers::SharedTestKey());
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(lib::context::Context::Background(), clock);
  if (what == "remove-expired") {
    if (auto e = engine1::RemoveExpiredLocks(ctx, repo)) return 4;
  }
  lib::Result<std::shared_ptr<engine1::Lock>> lock = lib::Fail(lib::Error());
  Driven(*clock, [&] { lock = engine1::NewLockOfKind(ctx, repo, exclusive); });
  if (!lock) {
    std::string text = lock.error().Text();
    for (auto& c : text) c = c == '\n' ? '|' : c;
    std::printf("%s: %s\n", engine1::GetIsAlreadyLocked(lock.error()) ? "conflict" : "failed", text.c_str());
    std::fflush(stdout);
    return 3;
  }
  std::printf("locked\n");
  std::fflush(stdout);
  if (what == "hold") {
    auto t = quarnc::terminator::NewTerminatorFromEnv();
    std::mutex mu;
    std::condition_variable cv;
    bool cancelled = false;
    t->RegisterSignalHandler([&] {
      std::lock_guard l(mu);
      cancelled = true;
      cv.notify_all();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    std::unique_lock l(mu);
    cv.wait(l, [&] { return cancelled; });
  }
  if ((*lock)->Unlock(ctx)) return 5;
  std::printf("released\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "lines" && argc > 2) return Lines(std::atoi(argv[2]));
  if (mode == "cancellable") return Cancellable();
  if (mode == "lock" && argc > 4) return TakeLock(argv[2], std::string(argv[3]) == "exclusive", argv[4]);
  if (mode == "hold-output") return HoldOutput();
  if (mode == "spawn-sleeper") return SpawnSleeper(argc > 2 && std::string(argv[2]) == "outlive");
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
    // not a wait: runs until the test ends it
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
