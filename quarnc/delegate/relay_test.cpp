#include "quarnc/delegate/relay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "lib/clock/clock.h"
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

bool Eventually(const std::function<bool()>& fits) {
  for (int i = 0; i < 4000 && !fits(); i++) std::this_thread::sleep_for(5ms);
  return fits();
}

class Relay : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    RelayHooks h;
    h.RunChild = [this](const Context& ctx, const process::LaunchableProcess&, const process::LineFunc& line) {
      go_.get_future().wait();
      for (int i = 0; i < lines_; i++) line("line " + std::to_string(i) + std::string(200, '.'));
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
    if (!key.empty()) EXPECT_FALSE((*c)->Write(key));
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
  std::shared_ptr<DispatchProxyServer> relay_;
};

TEST_F(Relay, AStalledListenerIsDroppedWhileTheOthersGetEveryLine) {
  auto stalled = Connect(kKey);
  auto good = Connect(kKey);
  ASSERT_TRUE(Eventually([&] { return relay_->Listeners() == 2; }));
  std::atomic<size_t> seen{0};
  auto reader = std::async(std::launch::async, [&] {
    std::vector<std::string> lines;
    std::string part;
    char buf[8192];
    while (lines.size() < 3u + lines_) {
      auto n = good->Read(buf);
      if (!n || *n == 0) break;
      part.append(buf, *n);
      for (size_t nl; (nl = part.find('\n')) != std::string::npos; part.erase(0, nl + 1)) {
        lines.push_back(part.substr(0, nl));
      }
      seen = lines.size();
    }
    return lines;
  });
  Go();
  // More than its queue and the socket hold: the relay waits on the stalled one, and
  // the other has read all it was given.
  ASSERT_TRUE(Eventually([&] {
    size_t before = seen;
    std::this_thread::sleep_for(20ms);
    return clock_->PendingTimers() == 1 && seen == before;
  }));
  EXPECT_LT(seen, 3u + lines_);
  EXPECT_EQ(relay_->Listeners(), 2u);
  clock_->Advance(10s);
  ASSERT_TRUE(Eventually([&] { return relay_->Listeners() == 1; }));
  auto cut = ReadAll(*stalled);
  EXPECT_LT(cut.size(), 3u + lines_);
  auto got = reader.get();
  ASSERT_EQ(got.size(), 3u + lines_);
  EXPECT_EQ(got[0], "DCONTROL YOU_ARE_LISTENING");
  EXPECT_EQ(got[1], "DCONTROL ALLOWFILENAMES allow");
  EXPECT_EQ(got[2], "DCONTROL RPC_ENDPOINT " + relay_->LocalRpcKey());
  for (int i = 0; i < lines_; i++) ASSERT_TRUE(got[3 + i].starts_with("line " + std::to_string(i) + ".")) << i;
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
      std::this_thread::sleep_for(50ms);  // lets the first part arrive on its own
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

}  // namespace
}  // namespace quarnc::delegate
