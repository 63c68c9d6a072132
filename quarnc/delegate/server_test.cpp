#include "quarnc/delegate/server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include <memory>
#include <string>

#include "lib/clock/clock.h"
#include "lib/json/json.h"
#include "tests/support/eventually.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quarnc::delegate {
namespace {

// One delegate in this process, signed in as user01 ("secret"); its dispatcher is a
// stand-in that waits until it is stopped.
class DelegateInProcess : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    DelegateHooks h;
    h.FetchProfile = [](const config::Session&) -> lib::Result<job::ProfilePtr> {
      return std::make_shared<const libquarn::UserProfileConfig>();
    };
    h.Relay.RunChild = [](const Context& ctx, const process::LaunchableProcess&, const process::LineFunc&) {
      ctx.Wait();
      return lib::errors::New("cancelled");
    };
    h.Relay.Event = [](std::string_view, std::string_view) {};
    auto d = DelegateServer::NewDelegateServer(ctx_, "device-1", h);
    ASSERT_TRUE(d) << d.error().Text();
    d_ = *d;
    auto r = Post("/auth", R"({"Username":"user01","Password":"secret","Server":"http://s/"})");
    ASSERT_EQ(r.Status, 200) << r.Body;
    ASSERT_FALSE(lib::json::Unmarshal(r.Body, relay_));
  }
  void TearDown() override {
    d_->wipe();
    cancel_();
    PipeDirTest::TearDown();
  }
  HttpReply Post(const std::string& path, const std::string& body = "",
                 const std::string& type = "application/json") {
    return d_->Route(HttpRequest{"POST", path, body, type}, lib::localsocket::PeerCred{});
  }
  StateResponse State() {
    StateResponse s;
    EXPECT_FALSE(lib::json::Unmarshal(Post("/state").Body, s));
    return s;
  }

  tests::support::TempDir dir_{"delegate-inproc"};
  const std::string app_ = dir_ / "app", pd_ = dir_ / "pd";
  tests::support::ScopedEnv appEnv_{"APPDATA", &app_};
  tests::support::ScopedEnv pdEnv_{"PROGRAMDATA", &pd_};
  std::shared_ptr<lib::clock::FakeClock> clock_ = std::make_shared<lib::clock::FakeClock>();
  lib::context::WithCancelResult run_ =
      lib::context::WithCancel(lib::context::WithClock(lib::context::Context::Background(), clock_));
  Context ctx_ = run_.ctx;
  lib::context::CancelFunc cancel_ = run_.cancel;
  std::shared_ptr<DelegateServer> d_;
  DownlevelCreds relay_;
};

constexpr const char* kForm = "application/x-www-form-urlencoded";

TEST_F(DelegateInProcess, RoutesThatRaiseExposureTakeThePasswordAsJSONOrForm) {
  ASSERT_EQ(Post("/prevent-view-filenames").Status, 200);
  const auto afterPrevent = Post("/auth", R"({"Username":"user01","Password":"secret","Server":"http://s/"})");
  ASSERT_EQ(afterPrevent.Status, 200);

  const struct {
    const char* name;
    std::string body, type;
  } wrong[] = {
      {"no body", "", "application/json"},
      {"wrong JSON password", R"({"Password":"secreT"})", "application/json"},
      {"a prefix of it", R"({"Password":"secre"})", "application/json"},
      {"wrong form password", "Password=wrong", kForm},
      {"form without the field", "Other=secret", kForm},
      {"form sent as JSON", "Password=secret", "application/json"},
      {"JSON sent as a form", R"({"Password":"secret"})", kForm},
      {"bad escape", "Password=%zz", kForm},
  };
  for (const auto& c : wrong) {
    for (const char* route : {"/unlock", "/allow-view-filenames"}) {
      auto r = Post(route, c.body, c.type);
      EXPECT_EQ(r.Status, 403) << c.name << " " << route;
      EXPECT_EQ(r.Body, "not authorised") << c.name << " " << route;
    }
    auto s = State();
    EXPECT_EQ(s.CurrentState, 1) << c.name;
    EXPECT_TRUE(s.PreventViewFilenames) << c.name;
    EXPECT_EQ(s.Creds.Password, "") << c.name;
  }
  // Refused requests left the relay as it was: the same sign-in still finds it.
  auto again = Post("/auth", R"({"Username":"user01","Password":"secret","Server":"http://s/"})");
  EXPECT_EQ(again.Body, afterPrevent.Body);

  const struct {
    const char* name;
    std::string body, type;
  } right[] = {
      {"JSON member", R"({"Password":"secret"})", "application/json"},
      {"form field", "Other=1&Password=secret", kForm},
      {"form with a charset", "Password=secre%74", std::string(kForm) + "; charset=utf-8"},
  };
  for (const auto& c : right) {
    ASSERT_EQ(Post("/lock").Status, 200);
    ASSERT_EQ(Post("/prevent-view-filenames").Status, 200);
    EXPECT_EQ(Post("/unlock", c.body, c.type).Status, 200) << c.name;
    EXPECT_EQ(Post("/allow-view-filenames", c.body, c.type).Status, 200) << c.name;
    auto s = State();
    EXPECT_EQ(s.CurrentState, 2) << c.name;
    EXPECT_FALSE(s.PreventViewFilenames) << c.name;
    EXPECT_EQ(s.Creds.Password, "secret") << c.name;
  }

  // Signed out, there is nothing to prove: allowing is refused, preventing is saved.
  d_->wipe();
  EXPECT_EQ(Post("/allow-view-filenames", R"({"Password":"secret"})").Status, 403);
  EXPECT_EQ(Post("/prevent-view-filenames").Status, 200);
  EXPECT_TRUE(State().PreventViewFilenames);
}

// One GUI's fence connection, served by the delegate on a thread of its own.
struct FenceGui {
  int fd = -1;
  std::thread worker;
  FenceGui(DelegateServer& d) {
    int sv[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    fd = sv[0];
    worker = std::thread([&d, theirs = sv[1]] {
      lib::localsocket::Conn c(theirs);
      (void)d.FenceClientConnectionWorker(c);
      c.Close();
    });
  }
  ~FenceGui() {
    ::shutdown(fd, SHUT_RDWR);
    worker.join();
    ::close(fd);
  }
  // The next line, or "" at the end of the stream.
  std::string Line() {
    std::string l;
    char ch;
    while (::read(fd, &ch, 1) == 1 && ch != '\n') l += ch;
    return l;
  }
  void Answer() { EXPECT_EQ(::write(fd, "\n", 1), 1); }
};

using tests::support::Eventually;

// The running relay is kept only for the very credentials it runs with: a sign-in with
// another password is a sign-in of its own, whose relay runs with that password.
TEST_F(DelegateInProcess, ASignInWithAnotherPasswordStartsARelayOfItsOwn) {
  auto signIn = [&](const std::string& password) {
    auto r = Post("/auth", R"({"Username":"user01","Password":")" + password + R"(","Server":"http://s/"})");
    EXPECT_EQ(r.Status, 200) << r.Body;
    DownlevelCreds c;
    EXPECT_FALSE(lib::json::Unmarshal(r.Body, c)) << r.Body;
    return c.SocketName;
  };
  EXPECT_EQ(signIn("secret"), relay_.SocketName) << "the same credentials keep the relay";
  const std::string other = signIn("secret2");
  EXPECT_NE(other, relay_.SocketName) << "another password kept the relay of the first";
  EXPECT_EQ(signIn("secret2"), other);
  EXPECT_NE(signIn("secret"), other);
}

TEST_F(DelegateInProcess, FenceHandsOverOnlyToAMasterThatAnswers) {
  using namespace std::chrono_literals;
  auto master = std::make_unique<FenceGui>(*d_);
  EXPECT_EQ(master->Line(), "YOUARE SERVER");
  master->Answer();
  {
    FenceGui second(*d_);
    EXPECT_EQ(master->Line(), "SHOWMAINWINDOW");
    master->Answer();
    EXPECT_EQ(second.Line(), "YOUARE CLIENT");
    EXPECT_EQ(second.Line(), "");
  }
  // Written but not answered: once the 5 s have passed the newcomer is master.
  FenceGui third(*d_);
  EXPECT_EQ(master->Line(), "SHOWMAINWINDOW");
  // The master now waits for the answer alone, and the newcomer's limit is the one timer.
  ASSERT_TRUE(Eventually([&] { return clock_->PendingTimers() == 1; })) << clock_->PendingTimers();
  // A timer due by then fires within Advance and is gone when it returns.
  clock_->Advance(4s);
  EXPECT_EQ(clock_->PendingTimers(), 1u);
  clock_->Advance(1s);
  EXPECT_EQ(third.Line(), "YOUARE SERVER");
  EXPECT_EQ(master->Line(), "");  // let go
  master.reset();
  // The new master is the one that gets the pings.
  ASSERT_TRUE(Eventually([&] { return clock_->PendingTimers() == 1; })) << clock_->PendingTimers();
  clock_->Advance(15s);
  EXPECT_EQ(third.Line(), "PING");
  cancel_();
}

}  // namespace
}  // namespace quarnc::delegate
