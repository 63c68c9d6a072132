#include "quarnc/tasks/tasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>

#include "lib/clock/clock.h"
#include "lib/localsocket/localsocket.h"
#include "tests/support/pipe_dir.h"

namespace quarnc::tasks {
namespace {

using namespace std::chrono_literals;

TEST(ActionTable, HoldsTheSixtyTwoActionsOnce) {
  const auto& rows = ActionTable();
  EXPECT_EQ(rows.size(), 62u);
  std::set<std::string> names, handlers;
  for (const auto& r : rows) {
    names.insert(r.name);
    handlers.insert(r.handler_name);
    EXPECT_TRUE(GetActionHandler(r.name).has_value()) << r.name;
  }
  EXPECT_EQ(names.size(), 62u);
  // Every row has a handler of its own (two names never share one).
  EXPECT_EQ(handlers.size(), 62u);
}

TEST(ActionTable, RowsNameTheirHandlers) {
  auto handlerOf = [](std::string_view name) -> std::string {
    for (const auto& r : ActionTable())
      if (name == r.name) return r.handler_name;
    return "";
  };
  const std::pair<const char*, const char*> rows[] = {
      {"edb-browse-json", "Task_EDBBrowseJSON"},
      {"edb-browse-json-vss", "Task_EDBBrowseJSONVSS"},
      {"check-process", "TaskCheckProcess"},
      {"check-auth", "ActionCheckAuth"},
      {"request-storage", "AddStorageFromProvider"},
      {"dispatch-proxy-assert-login", "DispatchProxyClient_LoginOnly_NSIS"},
      {"dispatch-proxy-assert-login-nix", "DispatchProxyClient_LoginOnly_Linux"},
      {"update-software-use-saved-credentials", "StartFallbackupUpdateTask"},
      {"windisk-browse", "BrowseTask"},
  };
  for (const auto& [name, handler] : rows) EXPECT_EQ(handlerOf(name), handler) << name;
}

TEST(ActionTable, NamesMatchExactly) {
  for (const char* name : {"", "Check-Auth", "check-auth ", " check-auth", "check", "terminate-other\n"}) {
    EXPECT_FALSE(GetActionHandler(name).has_value()) << '"' << name << '"';
  }
  EXPECT_FALSE(GetActionHandler(std::string_view("check-auth\0", 11)).has_value());
}

TEST(ActionTable, EveryActionIsBuilt) {
  // A row without a handler would answer "not available in this build" to a caller that
  // the table itself offers the action to.
  for (const auto& a : ActionTable()) {
    EXPECT_TRUE(a.handler) << a.name;
  }
}

class TerminateOtherTest : public tests::support::PipeDirTest {};

TEST_F(TerminateOtherTest, EmptyKeySucceedsAtOnce) {
  config::CommandLineArguments args;
  auto fake = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(lib::context::Context::Background(), fake);
  // A fake clock that nobody advances: any wait would hang the test.
  EXPECT_FALSE(TaskTerminateOther(ctx, args));
}

TEST_F(TerminateOtherTest, ReachesTheProcessOfTheKey) {
  auto l = lib::localsocket::NewServer("quarn.process.key-1");
  ASSERT_TRUE(l) << l.error().Text();
  config::CommandLineArguments args;
  args.CancelKey = "key-1";
  EXPECT_FALSE(TaskTerminateOther(lib::context::Context::Background(), args));
  auto conn = (*l)->Accept();
  EXPECT_TRUE(conn) << conn.error().Text();
}

// A cancel that reaches nothing is a failure: the caller (a GUI's Cancel) must learn
// that the process goes on.
TEST_F(TerminateOtherTest, FailsWhenNoProcessHasTheKey) {
  auto fake = std::make_shared<lib::clock::FakeClock>();
  auto ctx = lib::context::WithClock(lib::context::Context::Background(), fake);
  config::CommandLineArguments args;
  args.CancelKey = "nobody-has-this";
  auto fut = std::async(std::launch::async, [&] { return TaskTerminateOther(ctx, args); });
  auto start = fake->Now();
  while (fut.wait_for(1ms) != std::future_status::ready) {
    if (fake->PendingTimers() > 0) fake->Advance(250ms);
  }
  Error e = fut.get();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e.Text().starts_with("Couldn't cancel: ")) << e.Text();
  EXPECT_EQ(e.Text().find('\n'), std::string::npos) << e.Text();
  // It kept trying for the whole retry window first.
  EXPECT_GE(fake->Now() - start, 10s);
}

}  // namespace
}  // namespace quarnc::tasks
