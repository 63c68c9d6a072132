#include "quarnc/tasks/dispatch/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "quarnc/job/profilecache.h"
#include "tests/support/backup_server.h"

namespace quarnc::tasks::dispatch {
namespace {

using namespace std::chrono_literals;

// The boot triggers over the test backup server's profile and job list, with the
// uptime given and the children recorded instead of started.
class BootTriggers : public testing::Test {
 protected:
  void SetUp() override {
    srv_.AddAccount("user01", "secret",
                    R"({"Username":"user01","Sources":{"Mine":{"OwnerDevice":"dev1"},"Theirs":{"OwnerDevice":"dev2"}},)"
                    R"("BackupRules":{)"
                    R"("Boot":{"Source":"Mine","Destination":"V","EventTriggers":{"OnPCBoot":true}},)"
                    R"("Other":{"Source":"Theirs","Destination":"V","EventTriggers":{"OnPCBoot":true}},)"
                    R"("Missed":{"Source":"Mine","Destination":"W","EventTriggers":{"OnPCBootIfLastJobMissed":true}},)"
                    R"("Fine":{"Source":"Mine","Destination":"X","EventTriggers":{"OnPCBootIfLastJobMissed":true}}}})");
    ASSERT_FALSE(srv_.Start());
    cfg_.Username = "user01";
    cfg_.Password = "secret";
    cfg_.ServerURL = srv_.URL();
    cfg_.CurrentDeviceID = "dev1";
    // The last jobs: the older of the pair missed, then a success; a later missed one.
    Job("Mine", "W", 100, libquarn::JobStatus::Success);
    Job("Mine", "W", 200, libquarn::JobStatus::Missed);
    Job("Mine", "X", 100, libquarn::JobStatus::Missed);
    Job("Mine", "X", 200, libquarn::JobStatus::Success);
    // The cache is the process's: fill it with this account's profile.
    ASSERT_TRUE(job::GetProfile_noCache(cfg_));
  }
  void Job(const std::string& item, const std::string& vault, int64_t start, libquarn::JobStatus st) {
    libquarn::BackupJobDetail d;
    d.SourceGUID = item;
    d.DestinationGUID = vault;
    d.StartTime = start;
    d.Status = st;
    srv_.AddJob("user01", d);
  }
  std::shared_ptr<DispatcherServer> Server(int64_t uptime) {
    Hooks h = DefaultHooks();
    h.Uptime = [uptime]() -> lib::Result<int64_t> { return uptime; };
    h.Write = [this](std::string_view line) {
      std::lock_guard l(mu_);
      if (line.starts_with("DCONTROL JOBEND ")) ends_++;
      cv_.notify_all();
      return true;
    };
    h.RunChild = [this](const Context&, const process::LaunchableProcess& p, const process::LineFunc&) {
      std::lock_guard l(mu_);
      rules_.push_back(p.Args.at(4));
      return Error();
    };
    return DispatcherServer::NewDispatcherServer(cfg_, false, h);
  }
  std::vector<std::string> WaitRules(size_t n) {
    std::unique_lock l(mu_);
    EXPECT_TRUE(cv_.wait_for(l, 10s, [&] { return ends_ >= n; }));
    auto r = rules_;
    std::sort(r.begin(), r.end());
    return r;
  }

  tests::support::BackupServer srv_;
  config::CommandLineArguments cfg_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> rules_;
  size_t ends_ = 0;
};

// A job process names its job once, before its steps: a later line of that form (a step's
// output quoting one) names nothing, and an empty name is no name.
TEST(AnnouncedJob, OnlyTheFirstJobReferenceOfAChildNamesItsJob) {
  AnnouncedJob a;
  for (const char* line : {"CONTROL INFO CONTROL JOBREF j0", "CONTROL JOBREF ", "CONTROL JOBREF j1",
                           "CONTROL JOBREF j2", "CONTROL INFO Starting..."}) {
    a.See(line);
  }
  EXPECT_EQ(a.Jobs(), std::vector<std::string>{"j1"});
  AnnouncedJob none;
  none.See("CONTROL INFO CONTROL JOBREF j0");
  EXPECT_TRUE(none.Jobs().empty());
}

TEST_F(BootTriggers, RunThisDevicesRulesWithinTenMinutesOfTheStartAndTheMissedOnes) {
  auto d = Server(600);
  d->maybePCHasJustBooted(Context::Background());
  d->WaitTasks();
  EXPECT_EQ(WaitRules(2), (std::vector<std::string>{"Boot", "Missed"}));
  EXPECT_EQ(srv_.Calls("api/v1/user/get-jobs").size(), 2u);
}

TEST_F(BootTriggers, NothingRunsAfterTenMinutesOfUptime) {
  auto d = Server(601);
  d->maybePCHasJustBooted(Context::Background());
  d->WaitTasks();
  EXPECT_TRUE(WaitRules(0).empty());
  EXPECT_TRUE(srv_.Calls("api/v1/user/get-jobs").empty());
}

// Every wait before a new connection lies in [30 s, 40 s), and the random part spreads
// over the whole range.
TEST(Reconnect, WaitsThirtyToFortySecondsSpread) {
  std::mt19937_64 rng(7);
  auto least = std::chrono::microseconds::max(), most = std::chrono::microseconds::min();
  for (int i = 0; i < 2000; ++i) {
    const auto w = ReconnectWait(rng);
    least = std::min(least, w);
    most = std::max(most, w);
  }
  EXPECT_GE(least, 30s);
  EXPECT_LT(least, 31s);
  EXPECT_GE(most, 39s);
  EXPECT_LT(most, 40s);
}

// The lines go to every GUI, which reads each as the dispatcher's own: a value that
// holds a line feed is never written, and a job whose start line holds one is not
// started. A carriage return ends no line for any reader: a child's progress written
// over itself ("10%\r20%") reaches the listeners as the one line it is.
TEST(DispatcherLines, AValueWithALineBreakAddsNoLineAndStartsNoJob) {
  config::CommandLineArguments cfg;
  cfg.Username = "user01";
  std::mutex mu;
  std::vector<std::string> written;
  int started = 0;
  Hooks h = DefaultHooks();
  h.Write = [&](std::string_view text) {
    std::lock_guard l(mu);
    written.emplace_back(text);
    return true;
  };
  h.RunChild = [&](const Context&, const process::LaunchableProcess&, const process::LineFunc& line) {
    {
      std::lock_guard l(mu);
      started++;
    }
    line("10%\r20%");
    line("done");
    return Error();
  };
  auto d = DispatcherServer::NewDispatcherServer(cfg, false, h);
  for (const std::string& value : {std::string("S1\nDCONTROL LOGOUT"), std::string("S1\r\nDCONTROL LOGOUT"),
                                   std::string("\n")}) {
    SCOPED_TRACE(value);
    written.clear();
    started = 0;
    EXPECT_FALSE(d->WriteLine("DCONTROL JOBSTART x " + value));
    d->SpawnProc(Context::Background(), ChildJob{{"cmd", "-Action", "run-backup"}, "", value, ""});
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(written.empty()) << written.front();
  }
  d->SpawnProc(Context::Background(), ChildJob{{"cmd", "-Action", "run-backup"}, "", "S1\rS2", ""});
  EXPECT_EQ(started, 1);
  ASSERT_EQ(written.size(), 5u);
  EXPECT_TRUE(written[0].starts_with("DCONTROL JOBSTART ") && written[0].ends_with(" S1\rS2\n")) << written[0];
  EXPECT_TRUE(written[2].starts_with("DCONTROL JOBMSG ") && written[2].ends_with(" 10%\r20%\n")) << written[2];
  for (const auto& w : written) EXPECT_EQ(std::count(w.begin(), w.end(), '\n'), 1) << w;
}

}  // namespace
}  // namespace quarnc::tasks::dispatch
