// The elevator as users meet it: a real "torvik cmd -Action=elevator-server" in a pipe
// folder of the test's own, reached by torvik invocations that forward to it.
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/localsocket/localsocket.h"
#include "quarnc/elevator/elevator.h"
#include "tests/support/elevator.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::RealElevator;
using tests::support::RunTorvik;
using tests::support::TorvikRun;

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
