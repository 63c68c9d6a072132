// The elevator as users meet it: a real "torvik cmd -Action=elevator-server" in a pipe
// folder of the test's own, reached by torvik invocations that forward to it.
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/localsocket/localsocket.h"
#include "quarnc/delegate/creds.h"
#include "quarnc/elevator/elevator.h"
#include "tests/support/elevator.h"
#include "tests/support/local_account.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/scoped_env.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::RealElevator;
using tests::support::RunTorvik;
using tests::support::TorvikRun;

// torvik run from the installation folder the caller can reach, as the caller.
TorvikRun RunTorvikFrom(const std::string& folder, std::vector<std::string> args,
                        std::map<std::string, std::string> env, const std::string& input,
                        const std::function<bool()>& as) {
  return tests::support::RunProgram(folder + "/torvik", std::move(args), std::move(env), input, folder, as);
}

class TorvikElevator : public tests::support::PipeDirTest {
 protected:
  TorvikRun Torvik(std::vector<std::string> args, const std::string& input = "") {
    return RunTorvik(std::move(args), {{"QUARN_PIPE_DIR", dir_}}, input);
  }
};

TEST_F(TorvikElevator, ElevatorTestsPingsIt) {
  RealElevator elevator(dir_);
  ASSERT_TRUE(elevator.Ok()) << elevator.Output();
  TorvikRun r = Torvik({"cmd", "-Action=elevator-tests", "-ValidateConfig=false"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "DEBUG: {13002 Elevator\n 0}\nDEBUG: {13003  0}\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(elevator.Stop(), 0) << elevator.Output();
  EXPECT_EQ(elevator.Output(), "");
}

TEST_F(TorvikElevator, ElevatorTestsWithoutElevatorWarns) {
  TorvikRun r = Torvik({"cmd", "-Action=elevator-tests", "-ValidateConfig=false"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("WARNING: Abandoning elevator client (open ")) << r.err;
}

TEST_F(TorvikElevator, RunsForwardedElevatedInvocations) {
  RealElevator elevator(dir_);
  ASSERT_TRUE(elevator.Ok()) << elevator.Output();
  // The elevated copy runs the front end on the forwarded flags and input: here its
  // validation fails, and its error line and result come back.
  TorvikRun r = Torvik({"cmd", "-Action", "hv-browse", "-Username", "short", "-Server", "http://127.0.0.1:1/",
                        "-PasswordOnStdin", "-Elevate"},
                       "pw123456\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: Invalid username: Usernames must be at least 6 characters\n");
}

TEST_F(TorvikElevator, RefusesActionsThatAreNotElevated) {
  RealElevator elevator(dir_);
  ASSERT_TRUE(elevator.Ok()) << elevator.Output();
  for (const char* action : {"get-profile", "terminate-other", "elevator-server"}) {
    SCOPED_TRACE(action);
    TorvikRun r = Torvik({"cmd", "-Action", action, "-ValidateConfig=false", "-Elevate"}, "pw123456\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unsupported command\n\n");
  }
}

// Every step runs as root, so only callers that hold administrator rights already are
// served: root and the administrators' group. Anyone else's torvik is told
// "Unsupported command", and its step never starts (here it would have failed its
// validation, which would show as its own error line).
TEST_F(TorvikElevator, RunsStepsOnlyForAdministrators) {
  const std::string group = "quarn-test-admins";
  std::string why;
  auto plain = tests::support::TestAccount(why);
  if (!plain) GTEST_SKIP() << why;
  auto admin = tests::support::TestAccountInGroup(group, why);
  if (!admin) GTEST_SKIP() << why;
  auto plainFolder = tests::support::TorvikFolderFor(*plain, why);
  if (!plainFolder) GTEST_SKIP() << why;
  auto adminFolder = tests::support::TorvikFolderFor(*admin, why);
  if (!adminFolder) GTEST_SKIP() << why;
  // The other accounts reach the socket through the test's pipe folder.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec);
  RealElevator elevator(dir_, {{"QUARN_ELEVATOR_GROUP", group}});
  ASSERT_TRUE(elevator.Ok()) << elevator.Output();
  const std::vector<std::string> step{"cmd",       "-Action", "hv-browse", "-Username", "short", "-Server",
                                      "http://127.0.0.1:1/", "-PasswordOnStdin", "-Elevate"};
  const std::string ran = "ERROR: Invalid username: Usernames must be at least 6 characters\n";
  struct Case {
    const char* who;
    std::string folder;
    std::function<bool()> as;
    std::string err;
  } cases[] = {
      {"root", tests::support::BuildDir() + "/torvik", {}, ran},
      {"a member of the administrators' group", *adminFolder, [&] { return admin->Become(); }, ran},
      {"another account", *plainFolder, [&] { return plain->Become(); }, "Unsupported command\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    TorvikRun r = RunTorvikFrom(c.folder, step, {{"QUARN_PIPE_DIR", dir_}}, "pw123456\n", c.as);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // A ping starts nothing and is answered for anyone.
  TorvikRun ping = RunTorvikFrom(*plainFolder, {"cmd", "-Action=elevator-tests", "-ValidateConfig=false"},
                                 {{"QUARN_PIPE_DIR", dir_}}, "", [&] { return plain->Become(); });
  EXPECT_EQ(ping.out, "DEBUG: {13002 Elevator\n 0}\nDEBUG: {13003  0}\n") << ping.err;
}

// The other callers the elevator serves: anyone whose request is for the account this
// computer is signed in to (the delegate's saved server, user name and password), as a
// user's GUI asks for the steps of that account's jobs. The same request naming another
// server or user, or with another password, is refused.
TEST_F(TorvikElevator, RunsStepsOfTheSignedInAccountForAnyCaller) {
  std::string why;
  auto plain = tests::support::TestAccount(why);
  if (!plain) GTEST_SKIP() << why;
  auto plainFolder = tests::support::TorvikFolderFor(*plain, why);
  if (!plainFolder) GTEST_SKIP() << why;
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec);
  const std::string app = dir_ + "/app", pd = dir_ + "/pd", server = "http://127.0.0.1:1/";
  {
    tests::support::ScopedEnv a("APPDATA", &app), p("PROGRAMDATA", &pd);
    quarnc::delegate::DelegateServerConfig c;
    c.Creds = {"signed1", "pw123456", server, false};
    ASSERT_FALSE(quarnc::delegate::SaveDiskConfig(c));
  }
  RealElevator elevator(dir_, {{"APPDATA", app}, {"PROGRAMDATA", pd}, {"QUARN_ELEVATOR_GROUP", "quarn-no-group"}});
  ASSERT_TRUE(elevator.Ok()) << elevator.Output();
  auto step = [&](const std::string& user, const std::string& srv) {
    return std::vector<std::string>{"cmd", "-Action", "hv-browse", "-Username", user, "-Server", srv,
                                    "-PasswordOnStdin", "-Elevate"};
  };
  const std::string refused = "Unsupported command\n\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    bool served;
  } cases[] = {
      {"the signed-in account", step("signed1", server), "pw123456\n", true},
      {"another server", step("signed1", "http://127.0.0.1:2/"), "pw123456\n", false},
      {"another user", step("signed2", server), "pw123456\n", false},
      {"another password", step("signed1", server), "pw1234567\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TorvikRun r = RunTorvikFrom(*plainFolder, c.args, {{"QUARN_PIPE_DIR", dir_}}, c.input,
                                [&] { return plain->Become(); });
    EXPECT_EQ(r.code, 1);
    if (c.served) {
      EXPECT_NE(r.err, refused);
      EXPECT_NE(r.err, "") << r.out;
    } else {
      EXPECT_EQ(r.err, refused) << r.out;
    }
  }
}

// The elevator looks up the programs it and its children start by bare name in its own
// folder: one that another account could change would hand that account root's rights.
TEST_F(TorvikElevator, RefusesToServeFromAFolderOthersCanChange) {
  std::string folder = dir_ + "/install";
  std::filesystem::create_directories(folder);
  std::filesystem::copy(tests::support::BuildDir() + "/torvik", folder, std::filesystem::copy_options::recursive);
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  TorvikRun r = tests::support::RunProgram(folder + "/torvik", {"cmd", "-Action=elevator-server", "-ValidateConfig=false"},
                                           {{"QUARN_PIPE_DIR", dir_}}, "", folder);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "WARNING: Abandoning elevator server (" + folder + " can be changed by accounts other than root)\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/quarnc.elevator.v1"));
}

TEST_F(TorvikElevator, ClosesOtherProgramsUnread) {
  RealElevator elevator(dir_);
  ASSERT_TRUE(elevator.Ok()) << elevator.Output();
  // This test is not the elevator's program: its ping gets no answer at all.
  quarnc::elevator::ElevatorCommand ping;
  ping.CommandType = quarnc::elevator::kCommandPing;
  auto conn = lib::localsocket::NewClient(quarnc::elevator::kPipeName);
  ASSERT_TRUE(conn) << conn.error().Text();
  (*conn)->Write(ping.Serialize().value() + "\n").Ignore();
  char buf[256];
  // Closed with our line unread, the connection ends or is reset: no byte comes back.
  auto n = (*conn)->Read(buf);
  EXPECT_TRUE(!n || *n == 0) << *n;
  // And the same invocation from torvik itself is answered.
  EXPECT_EQ(Torvik({"cmd", "-Action=elevator-tests", "-ValidateConfig=false"}).out,
            "DEBUG: {13002 Elevator\n 0}\nDEBUG: {13003  0}\n");
}

TEST_F(TorvikElevator, StopsOnItsSignalAndFreesTheName) {
  RealElevator elevator(dir_);
  ASSERT_TRUE(elevator.Ok()) << elevator.Output();
  EXPECT_EQ(elevator.Stop(), 0) << elevator.Output();
  TorvikRun r = Torvik({"cmd", "-Action=elevator-tests", "-ValidateConfig=false"});
  EXPECT_TRUE(r.err.starts_with("WARNING: Abandoning elevator client (")) << r.err;
  // A second elevator serves the name again.
  RealElevator again(dir_);
  EXPECT_TRUE(again.Ok()) << again.Output();
}

}  // namespace
