// The GUI tests' main: one application object for all of them, on the offscreen
// platform unless a display is there (the "Display" suites run under xvfb-run).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "pellory/core/commandworker.h"
#include "tests/reaper/reaper.h"

namespace {

// Ends the process when one test runs past its limit. CTest bounds each test it runs on
// its own; a run of the whole binary (all its cases in one process, as the display
// suites and a developer run it) would otherwise wait on a hung test for ever. The
// limit is QUARN_TEST_WATCHDOG seconds, 240 by default: below CTest's own, so that the
// line naming the test is what a hung run leaves.
class Watchdog : public testing::EmptyTestEventListener {
 public:
  Watchdog() : limit_(Limit()), thread_([this] { Watch(); }) {}
  ~Watchdog() override {
    {
      std::lock_guard l(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void OnTestStart(const testing::TestInfo& t) override {
    std::lock_guard l(mu_);
    name_ = std::string(t.test_suite_name()) + "." + t.name();
    deadline_ = std::chrono::steady_clock::now() + limit_;
    running_ = true;
    cv_.notify_all();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::lock_guard l(mu_);
    running_ = false;
    cv_.notify_all();
  }

 private:
  static std::chrono::seconds Limit() {
    const char* v = std::getenv("QUARN_TEST_WATCHDOG");
    const long s = v ? std::strtol(v, nullptr, 10) : 0;
    return std::chrono::seconds(s > 0 ? s : 240);
  }
  void Watch() {
    std::unique_lock l(mu_);
    for (;;) {
      cv_.wait(l, [&] { return stop_ || running_; });
      if (stop_) return;
      const auto deadline = deadline_;
      if (cv_.wait_until(l, deadline, [&] { return stop_ || !running_ || deadline_ != deadline; })) continue;
      std::fprintf(stderr, "\nwatchdog: %s ran past %lld s; ending the test binary\n", name_.c_str(),
                   static_cast<long long>(limit_.count()));
      std::fflush(stderr);
      // Its exit handlers do not run: the programs the hung test started go first.
      tests::reaper::KillDescendants();
      std::_Exit(124);
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::string name_;
  std::chrono::steady_clock::time_point deadline_;
  bool running_ = false, stop_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // What the GUI keeps in the account's settings folder (held profile changes) goes to
  // a folder of this run, never into the settings of whoever runs the tests.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
  QApplication app(argc, argv);
  pellory::initCore();
  testing::InitGoogleTest(&argc, argv);
  // gtest owns the listener from here on.
  testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
  return RUN_ALL_TESTS();
}
