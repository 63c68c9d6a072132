// The delegate moving a legacy per-account service over at its start: the real
// delegate, the real elevator running "uninstall-pls", and the service programs as
// stand-ins over a fixture of the computer's services.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "lib/rot13/rot13.h"
#include "quarnc/delegate/creds.h"
#include "tests/support/backup_server.h"
#include "tests/support/elevator.h"
#include "tests/support/event_log.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/scoped_env.h"
#include "tests/support/service_standins.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using quarnc::delegate::DelegateServerConfig;
using V = std::vector<std::string>;

std::string Torvik() { return tests::support::BuildDir() + "/torvik/torvik"; }

class LegacyServices : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    ASSERT_TRUE(tests::support::InstallFakeTorvik(work_.Path()));
    ::mkdir((work_ / "app").c_str(), 0700);
    ::mkdir((work_ / "pd").c_str(), 0700);
    std::filesystem::create_directories(work_ / "l");
    using lib::rot13::String;
    // Format D; "L" is the stored form of the auto-login mark.
    std::ofstream(work_ / "l/cfg.dat") << "QUARN_FMT_D\r\n" << String("user01") << "\r\n" << String("secret") << "\r\n"
                                       << String("https://backup.example/") << "\r\nL\r\n" << String("de_DE");
    standins_ = std::make_unique<tests::support::ServiceStandIns>(
        work_ / "bin", work_ / "services.json",
        R"({"Services":[{"Name":"Spooler","State":"running","AppParameters":""},)"
        R"({"Name":"quarndispatch.user01","State":"running","AppParameters":"-Service -ConfigFile \")" +
            (work_ / "l/cfg.dat") + R"(\" -Quiet"}]})");
    // The delegate's own children: the dispatcher waits, the removal is the real torvik.
    std::ofstream(work_ / "script") << "when -Action=uninstall-pls\nexec " << Torvik() << "\nwhen dispatch\nstdin none\nwait\n";
    // Signed in already, with file names hidden.
    Save({{"olduser", "oldpass", "https://old.example/", false}, true, {}});
    elevator_ = std::make_unique<tests::support::RealElevator>(dir_, Env());
    ASSERT_TRUE(elevator_->Ok()) << elevator_->Output();
  }
  void TearDown() override {
    elevator_.reset();
    for (const auto& c : tests::support::ReadFakeTorvikCalls(work_ / "record")) ::kill(static_cast<pid_t>(c.pid), SIGKILL);
    PipeDirTest::TearDown();
  }
  std::map<std::string, std::string> Env() const {
    auto env = tests::support::FakeTorvikEnv(work_ / "record", work_ / "script");
    env["PATH"] = work_ / "bin" + ":/usr/bin:/bin";
    env["APPDATA"] = work_ / "app";
    env["PROGRAMDATA"] = work_ / "pd";
    env["QUARN_PIPE_DIR"] = dir_;
    env["QUARN_EVENTLOG_FILE"] = work_ / "events.log";
    env["QUARN_REGISTRY_FILE"] = work_ / "registry.json";
    env["QUARN_SERVICES_FILE"] = work_ / "services.json";
    return env;
  }
  void Save(const DelegateServerConfig& c) {
    tests::support::ScopedEnv a("APPDATA", &app_), p("PROGRAMDATA", &pd_);
    ASSERT_FALSE(quarnc::delegate::SaveDiskConfig(c));
  }
  DelegateServerConfig Load() {
    tests::support::ScopedEnv a("APPDATA", &app_), p("PROGRAMDATA", &pd_);
    auto c = quarnc::delegate::LoadDiskConfig();
    EXPECT_TRUE(c) << c.error().Text();
    return c ? *c : DelegateServerConfig{};
  }
  // Starts the delegate, waits until it answers (the import is over by then) and
  // stops it.
  void StartAndStop() {
    auto d = tests::support::StartProgram(Torvik(), {"cmd", "-Action=delegate-server", "-ValidateConfig=false"}, Env(),
                                          work_.Path());
    ::close(d.in);
    auto s = tests::support::RunProgram(Torvik(), {"cmd", "-Action=delegate-status", "-ValidateConfig=false"}, Env(), "",
                                        work_.Path());
    tests::support::Eventually([&] {
      if (s.code == 0) return true;
      s = tests::support::RunProgram(Torvik(), {"cmd", "-Action=delegate-status", "-ValidateConfig=false"}, Env(), "",
                                     work_.Path());
      return s.code == 0;
    });
    EXPECT_EQ(s.code, 0) << s.err;
    ::kill(d.pid, SIGTERM);
    int st = 0;
    ::waitpid(d.pid, &st, 0);
    ::close(d.out);
    ::close(d.err);
  }
  V Events() { return tests::support::EventLogTexts(work_ / "events.log"); }
  bool HasEvent(const std::string& e) {
    auto ev = Events();
    return std::find(ev.begin(), ev.end(), e) != ev.end();
  }

  tests::support::TempDir work_{"legacy"};
  const std::string app_ = work_ / "app", pd_ = work_ / "pd";
  std::unique_ptr<tests::support::ServiceStandIns> standins_;
  std::unique_ptr<tests::support::RealElevator> elevator_;
};

TEST_F(LegacyServices, TheServiceIsRemovedAndItsAccountBecomesTheDelegates) {
  StartAndStop();
  auto c = Load();
  EXPECT_EQ(c.Creds, (quarnc::delegate::UplevelCreds{"user01", "secret", "https://backup.example/", true}));
  EXPECT_EQ(c.PreventViewFilenames, true) << "the consent stays as it was";
  EXPECT_EQ(standins_->Names(), V{"Spooler"});
  EXPECT_EQ(standins_->Runs("net.exe"), V{"stop quarndispatch.user01"}) << elevator_->Output();
  EXPECT_EQ(standins_->Runs("sc.exe"), V{"delete quarndispatch.user01"});
  EXPECT_FALSE(std::filesystem::exists(work_ / "l/cfg.dat")) << "the password's clear copy is gone";
  EXPECT_TRUE(HasEvent("Found 2 installed services."));
  EXPECT_TRUE(HasEvent("Found an installed Pre-Logon Service (quarndispatch.user01), upgrading..."));
  // The removal went through the elevator, as the delegate asked for it.
  bool asked = false;
  for (const auto& call : tests::support::ReadFakeTorvikCalls(work_ / "record")) {
    asked |= call.args == V{"cmd", "-Elevate", "-Action=uninstall-pls", "-ValidateConfig=false", "-ExtraData",
                            "quarndispatch.user01"};
  }
  EXPECT_TRUE(asked);
}

TEST_F(LegacyServices, ARemovalThatFailsKeepsTheCurrentSignInAtEveryStart) {
  standins_->FailDelete(true);
  for (int start = 0; start < 2; ++start) {
    StartAndStop();
    auto c = Load();
    EXPECT_EQ(c.Creds.Username, "olduser");
    EXPECT_EQ(c.Creds.Password, "oldpass");
    EXPECT_EQ(standins_->Names(), (V{"Spooler", "quarndispatch.user01"}));
    EXPECT_TRUE(std::filesystem::exists(work_ / "l/cfg.dat"));
  }
  bool reported = false;
  for (const auto& e : Events()) {
    reported |= e.starts_with("ordwyn.delegate service encountered error importing legacy Pre-Logon Service: Unregister: ");
  }
  EXPECT_TRUE(reported);
  // Once the removal works, the next start moves the service over.
  standins_->FailDelete(false);
  StartAndStop();
  EXPECT_EQ(Load().Creds.Username, "user01");
  EXPECT_EQ(standins_->Names(), V{"Spooler"});
}

TEST_F(LegacyServices, AnUnreadableFileLeavesEverythingAsItWas) {
  std::ofstream(work_ / "l/cfg.dat") << "QUARN_FMT_D\nuser\n";
  StartAndStop();
  EXPECT_EQ(Load().Creds.Username, "olduser");
  EXPECT_EQ(standins_->Names(), (V{"Spooler", "quarndispatch.user01"}));
  EXPECT_TRUE(HasEvent("ordwyn.delegate service encountered error importing legacy Pre-Logon Service: Unsupported file format"));
  // uninstall-pls itself takes only a legacy service.
  auto r = tests::support::RunProgram(Torvik(), {"cmd", "-Elevate", "-Action=uninstall-pls", "-ValidateConfig=false",
                                                 "-ExtraData", "Spooler"}, Env(), "", work_.Path());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Requested invalid service 'Spooler'"), std::string::npos) << r.err;
  EXPECT_TRUE(standins_->Runs("sc.exe").empty());
}

}  // namespace
