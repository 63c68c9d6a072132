#include "quarnc/delegate/relay.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "lib/clock/clock.h"
#include "tests/support/eventually.h"
#include "tests/support/peer_read.h"
#include "tests/support/pipe_dir.h"

namespace quarnc::delegate {
namespace {

using namespace std::chrono_literals;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123";

// Reads a connection to its end, or until max lines have come: the lines.
std::vector<std::string> ReadAll(lib::localsocket::Conn& c, size_t max = SIZE_MAX) {
  std::vector<std::string> lines;
  std::string part;
  char buf[8192];
  while (lines.size() < max) {
    auto n = c.Read(buf);
    if (!n || *n == 0) break;
    part.append(buf, *n);
    for (size_t nl; (nl = part.find('\n')) != std::string::npos; part.erase(0, nl + 1)) lines.push_back(part.substr(0, nl));
  }
  return lines;
}

using tests::support::Eventually;

class Relay : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    RelayHooks h;
    h.RunChild = [this](const Context& ctx, const process::LaunchableProcess&, const process::LineFunc& line) {
      go_.get_future().wait();
      for (int i = 0; i < lines_; i++) line("line " + std::to_string(i) + std::string(lineSize_, '.'));
      printed_ = true;
      ctx.Wait();
      return lib::errors::New("cancelled");
    };
    h.Event = [](std::string_view, std::string_view) {};
    auto r = DispatchProxyServer::NewDispatchProxyServer(name_, kKey, UplevelCreds{"user01", "secret", "http://x/", false}, h);
    ASSERT_TRUE(r) << r.error().Text();
    relay_ = *r;
    relay_->Start(lib::context::WithClock(lib::context::Context::Background(), clock_));
  }
  void TearDown() override {
    Go();
    relay_->Stop();
    PipeDirTest::TearDown();
  }
  std::unique_ptr<lib::localsocket::Conn> Connect(std::string_view key) {
    auto c = lib::localsocket::NewClient(name_);
    EXPECT_TRUE(c);
    if (!key.empty()) {
      EXPECT_FALSE((*c)->Write(key));
    }
    return std::move(*c);
  }

  const std::string name_ = "quarn.dispatch-server.v3.test";
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  void Go() {
    if (!released_.exchange(true)) go_.set_value();
  }
  std::promise<void> go_;
  std::atomic<bool> released_{false};
  int lines_ = 20000;
  size_t lineSize_ = 200;
  std::atomic<bool> printed_{false};  // the dispatcher wrote every line
  std::shared_ptr<DispatchProxyServer> relay_;
};

// Reads a listener's lines on a task of its own; the count so far is in seen.
std::future<std::vector<std::string>> ReadInBackground(lib::localsocket::Conn& c, size_t want,
                                                       std::atomic<size_t>& seen) {
  return std::async(std::launch::async, [&c, want, &seen] {
    std::vector<std::string> lines;
    std::string part;
    char buf[8192];
    while (lines.size() < want) {
      auto n = c.Read(buf);
      if (!n || *n == 0) break;
      part.append(buf, *n);
      for (size_t nl; (nl = part.find('\n')) != std::string::npos; part.erase(0, nl + 1)) {
        lines.push_back(part.substr(0, nl));
      }
      seen = lines.size();
    }
    return lines;
  });
}

void ExpectEveryLine(const std::vector<std::string>& got, int lines, const std::string& rpcKey) {
  ASSERT_EQ(got.size(), 3u + lines);
  EXPECT_EQ(got[0], "DCONTROL YOU_ARE_LISTENING");
  EXPECT_EQ(got[1], "DCONTROL ALLOWFILENAMES allow");
  EXPECT_EQ(got[2], "DCONTROL RPC_ENDPOINT " + rpcKey);
  for (int i = 0; i < lines; i++) ASSERT_TRUE(got[3 + i].starts_with("line " + std::to_string(i) + ".")) << i;
}

TEST_F(Relay, AStalledListenerHoldsUpNobodyAndIsDroppedAfterTenSeconds) {
  auto stalled = Connect(kKey);
  auto good = Connect(kKey);
  ASSERT_TRUE(Eventually([&] { return relay_->Listeners() == 2; }));
  std::atomic<size_t> seen{0};
  auto reader = ReadInBackground(*good, 3u + lines_, seen);
  Go();
  // No time passes: the dispatcher writes on and the other listener gets every line,
  // while the one that never reads is still connected, its 10 seconds running.
  ASSERT_TRUE(Eventually([&] { return printed_ && seen == 3u + lines_; })) << seen;
  ExpectEveryLine(reader.get(), lines_, relay_->LocalRpcKey());
  EXPECT_EQ(relay_->Listeners(), 2u);
  EXPECT_EQ(clock_->PendingTimers(), 1u);
  // A limit due by then fires within Advance, and its timer is gone when it returns.
  clock_->Advance(9s);
  EXPECT_EQ(clock_->PendingTimers(), 1u);
  EXPECT_EQ(relay_->Listeners(), 2u);
  clock_->Advance(1s);
  ASSERT_TRUE(Eventually([&] { return relay_->Listeners() == 1; }));
  auto cut = ReadAll(*stalled);
  EXPECT_LT(cut.size(), 3u + lines_);
  // Lines still come to the one that reads.
  relay_->GotLine("after");
  std::array<char, 16> buf{};
  auto n = good->Read(buf);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buf.data(), *n), "after\n");
}

TEST_F(Relay, AListenerThatCatchesUpInTimeLosesNoLine) {
  auto slow = Connect(kKey);
  ASSERT_TRUE(Eventually([&] { return relay_->Listeners() == 1; }));
  Go();
  ASSERT_TRUE(Eventually([&] { return printed_ && clock_->PendingTimers() == 1; }));
  clock_->Advance(9s);
  std::atomic<size_t> seen{0};
  ExpectEveryLine(ReadInBackground(*slow, 3u + lines_, seen).get(), lines_, relay_->LocalRpcKey());
  // Caught up: its stall is over, and later time does not end it.
  EXPECT_TRUE(Eventually([&] { return clock_->PendingTimers() == 0; }));
  clock_->Advance(10s);
  EXPECT_EQ(relay_->Listeners(), 1u);
}

TEST_F(Relay, AListenerThatWouldOutgrowItsQueueIsClosedAtOnce) {
  lineSize_ = 2000;  // more than the queue may hold, before any time has passed
  auto stalled = Connect(kKey);
  ASSERT_TRUE(Eventually([&] { return relay_->Listeners() == 1; }));
  Go();
  ASSERT_TRUE(Eventually([&] { return printed_ && relay_->Listeners() == 0; }));
  // What it got is a prefix of the stream, never one with a gap.
  auto cut = ReadAll(*stalled);
  ASSERT_GT(cut.size(), 3u);
  EXPECT_LT(cut.size(), 3u + lines_);
  for (size_t i = 3; i < cut.size(); i++) ASSERT_TRUE(cut[i].starts_with("line " + std::to_string(i - 3) + ".")) << i;
}

TEST_F(Relay, AWrongPartOrMissingKeyIsClosedWithoutALine) {
  lines_ = 1;
  struct Case {
    const char* name;
    std::string first, second;
  } cases[] = {
      {"wrong key", std::string(36, 'x'), ""},
      {"key in two parts", std::string(kKey).substr(0, 10), std::string(kKey).substr(10)},
  };
  for (const auto& c : cases) {
    auto conn = Connect(c.first);
    if (!c.second.empty()) {
      // The relay has read the first part on its own before the second is sent.
      EXPECT_TRUE(tests::support::WaitPeerRead(conn->Fd())) << c.name;
      (void)conn->Write(c.second);
    }
    EXPECT_TRUE(ReadAll(*conn).empty()) << c.name;
  }
  auto silent = Connect("");
  ASSERT_TRUE(Eventually([&] { return clock_->PendingTimers() >= 1; }));
  clock_->Advance(10s);
  EXPECT_TRUE(ReadAll(*silent).empty());
  EXPECT_EQ(relay_->Listeners(), 0u);
}

// A dispatcher that ends of its own accord is started again 15 seconds later, on the
// relay's clock.
class RelayRelaunch : public tests::support::PipeDirTest {};

TEST_F(RelayRelaunch, ADispatcherThatEndsIsStartedAgainFifteenSecondsLater) {
  std::mutex mu;
  std::condition_variable cv;
  int launches = 0;
  RelayHooks h;
  h.RunChild = [&](const Context&, const process::LaunchableProcess&, const process::LineFunc&) {
    std::lock_guard l(mu);
    launches++;
    cv.notify_all();
    return lib::errors::New("exit status 1");
  };
  h.Event = [](std::string_view, std::string_view) {};
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto r = DispatchProxyServer::NewDispatchProxyServer("quarn.dispatch-server.v3.relaunch", kKey,
                                                       UplevelCreds{"user01", "secret", "http://x/", false}, h);
  ASSERT_TRUE(r) << r.error().Text();
  (*r)->Start(lib::context::WithClock(lib::context::Context::Background(), clock));
  auto launched = [&](int n) {
    std::unique_lock l(mu);
    return cv.wait_for(l, 20s, [&] { return launches >= n; });
  };
  ASSERT_TRUE(launched(1));
  // The wait before the relaunch has begun; 14 s later it is still waiting.
  clock->WaitForTimers(1);
  clock->Advance(14s);
  EXPECT_EQ(clock->PendingTimers(), 1u) << "relaunched before 15 s";
  clock->Advance(1s);
  EXPECT_TRUE(launched(2));
  {
    std::lock_guard l(mu);
    EXPECT_EQ(launches, 2);
  }
  (*r)->Stop();
}

// The jobs of a dispatcher that ends run on (they are started to outlive it): their
// keys stay cancellable on a caller's behalf across the relaunch, and once a job's
// process has gone every listener gets its end.
TEST_F(RelayRelaunch, JobsThatOutliveTheirDispatcherStayKnownUntilTheirProcessEnds) {
  const std::string ref = "3f2e1d0c-1111-4222-8333-944455556666", key = "5a6b7c8d-1111-4222-8333-944455556666";
  std::promise<void> listening;
  std::atomic<int> launches{0};
  std::atomic<bool> runs{true};
  RelayHooks h;
  h.RunChild = [&](const Context& ctx, const process::LaunchableProcess&, const process::LineFunc& line) {
    if (launches++ > 0) {
      ctx.Wait();
      return lib::errors::New("cancelled");
    }
    listening.get_future().wait();
    line("DCONTROL JOBSTART " + ref + " Backup");
    line("DCONTROL JOBTERMKEY " + ref + " " + key);
    return lib::errors::New("signal: terminated");
  };
  h.Event = [](std::string_view, std::string_view) {};
  h.JobRuns = [&](std::string_view k) { return k == key && runs.load(); };
  auto clock = std::make_shared<lib::clock::FakeClock>();
  auto r = DispatchProxyServer::NewDispatchProxyServer("quarn.dispatch-server.v3.outlive", kKey,
                                                       UplevelCreds{"user01", "secret", "http://x/", false}, h);
  ASSERT_TRUE(r) << r.error().Text();
  auto relay = *r;
  relay->Start(lib::context::WithClock(lib::context::Context::Background(), clock));
  auto c = lib::localsocket::NewClient("quarn.dispatch-server.v3.outlive");
  ASSERT_TRUE(c);
  ASSERT_FALSE((*c)->Write(kKey));
  ASSERT_TRUE(Eventually([&] { return relay->Listeners() == 1; }));
  listening.set_value();

  // The dispatcher has ended; the wait for its relaunch and the look at its job run.
  ASSERT_TRUE(Eventually([&] { return clock->PendingTimers() == 2; })) << clock->PendingTimers();
  EXPECT_TRUE(relay->IsRunningJobKey(key));
  clock->Advance(kOutlivingJobsPoll);
  clock->Advance(15s - kOutlivingJobsPoll);
  ASSERT_TRUE(Eventually([&] { return launches.load() == 2; }));
  EXPECT_TRUE(relay->IsRunningJobKey(key));

  // Its process ends: the listener is told, and the key reaches nothing any more. The
  // look at the job is asleep again before the process ends, else a look still under
  // way sees the end and no look is left to wait for.
  ASSERT_TRUE(Eventually([&] { return clock->PendingTimers() == 1; })) << clock->PendingTimers();
  runs = false;
  clock->Advance(kOutlivingJobsPoll);
  // Bounded against a relay that never says it: the listener is closed then.
  auto reading = std::async(std::launch::async, [&] { return ReadAll(**c, 6); });
  if (reading.wait_for(tests::support::kWaitLimit) != std::future_status::ready) (*c)->Close();
  const auto lines = reading.get();
  ASSERT_EQ(lines.size(), 6u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[3], "DCONTROL JOBSTART " + ref + " Backup");
  EXPECT_EQ(lines[5], "DCONTROL JOBEND " + ref + " 1");
  EXPECT_FALSE(relay->IsRunningJobKey(key));
  relay->Stop();
}

// A relay replaced by another (a new sign-in of the account, a change of the file-name
// consent) hands its running jobs over: their keys stay cancellable through the new
// one, and the new one's listeners get each job's end when its process goes.
class RelayReplaced : public tests::support::PipeDirTest {};

TEST_F(RelayReplaced, TheRelayThatTakesItsPlaceKeepsItsRunningJobs) {
  const std::string ref = "3f2e1d0c-1111-4222-8333-944455556666", key = "5a6b7c8d-1111-4222-8333-944455556666";
  std::atomic<bool> announced{false}, runs{true};
  RelayHooks h;
  h.RunChild = [&](const Context& ctx, const process::LaunchableProcess&, const process::LineFunc& line) {
    if (!announced.exchange(true)) {
      line("DCONTROL JOBSTART " + ref + " Backup");
      line("DCONTROL JOBTERMKEY " + ref + " " + key);
    }
    ctx.Wait();
    return lib::errors::New("cancelled");
  };
  h.Event = [](std::string_view, std::string_view) {};
  h.JobRuns = [&](std::string_view k) { return k == key && runs.load(); };
  auto clock = std::make_shared<lib::clock::FakeClock>();
  const auto ctx = lib::context::WithClock(lib::context::Context::Background(), clock);
  const UplevelCreds creds{"user01", "secret", "http://x/", false};
  auto first = DispatchProxyServer::NewDispatchProxyServer("quarn.dispatch-server.v3.first", kKey, creds, h);
  ASSERT_TRUE(first) << first.error().Text();
  (*first)->Start(ctx);
  ASSERT_TRUE(Eventually([&] { return (*first)->IsRunningJobKey(key); }));
  (*first)->Stop();

  auto second = DispatchProxyServer::NewDispatchProxyServer("quarn.dispatch-server.v3.second", kKey, creds, h);
  ASSERT_TRUE(second) << second.error().Text();
  auto relay = *second;
  relay->AdoptJobs((*first)->RunningJobs());
  relay->Start(ctx);
  EXPECT_TRUE(relay->IsRunningJobKey(key));
  auto c = lib::localsocket::NewClient("quarn.dispatch-server.v3.second");
  ASSERT_TRUE(c);
  ASSERT_FALSE((*c)->Write(kKey));
  ASSERT_TRUE(Eventually([&] { return relay->Listeners() == 1; }));
  // The job's process ends while the look at it sleeps.
  ASSERT_TRUE(Eventually([&] { return clock->PendingTimers() >= 1; })) << clock->PendingTimers();
  EXPECT_TRUE(relay->IsRunningJobKey(key));
  runs = false;
  clock->Advance(kOutlivingJobsPoll);
  // Bounded against a relay that never says it: the listener is closed then.
  auto reading = std::async(std::launch::async, [&] {
    std::vector<std::string> lines;
    while (std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("DCONTROL JOBEND "); })) {
      auto more = ReadAll(**c, 1);
      if (more.empty()) break;
      lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
  });
  if (reading.wait_for(tests::support::kWaitLimit) != std::future_status::ready) (*c)->Close();
  const auto lines = reading.get();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DCONTROL JOBEND " + ref + " 1"), lines.end())
      << testing::PrintToString(lines);
  EXPECT_FALSE(relay->IsRunningJobKey(key));
  relay->Stop();
}

}  // namespace
}  // namespace quarnc::delegate
