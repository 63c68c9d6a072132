#include "quarnc/elevator/elevator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "quarnc/quarnc.h"
#include "tests/support/eventually.h"

namespace quarnc::elevator {
namespace {

// Golden lines: the JSON texts written by hand, base64 by the coreutils "base64" tool.
TEST(ElevatorLines, MatchTheWireForm) {
  ElevatorProcessUpdate exit0{kUpdateExit, "", 0};
  EXPECT_EQ(exit0.Serialize().value(), "eyJDb21tYW5kVHlwZSI6MTMwMDN9");  // {"CommandType":13003}
  ElevatorProcessUpdate exit1{kUpdateExit, "", 1};
  EXPECT_EQ(exit1.Serialize().value(), "eyJDb21tYW5kVHlwZSI6MTMwMDMsIk51bSI6MX0=");

  // A ping writes all four keys, the absent list and map as null.
  ElevatorCommand ping;
  ping.CommandType = kCommandPing;
  EXPECT_EQ(ping.Serialize().value(),
            "eyJDb21tYW5kVHlwZSI6MTIwMDIsIkFyZ3MiOm51bGwsIkVudiI6bnVsbCwiU3RkaW4iOiIifQ==");

  ElevatorCommand run;
  run.CommandType = kCommandRun;
  run.Args = std::vector<std::string>{"cmd", "-Action", "x"};
  run.Env = std::map<std::string, std::string>{{"A", "1"}};
  run.Stdin = "pw\n";
  const char* runLine =
      "eyJDb21tYW5kVHlwZSI6MTIwMDEsIkFyZ3MiOlsiY21kIiwiLUFjdGlvbiIsIngiXSwiRW52Ijp7IkEiOiIxIn0sIlN0ZGluIjoicHdcbiJ9";
  EXPECT_EQ(run.Serialize().value(), runLine);
  auto back = NewElevatorCommand(runLine);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->CommandType, kCommandRun);
  EXPECT_EQ(*back->Args, (std::vector<std::string>{"cmd", "-Action", "x"}));
  EXPECT_EQ(back->Env->at("A"), "1");
  EXPECT_EQ(back->Stdin, "pw\n");

  auto u = NewElevatorProcessUpdate("eyJDb21tYW5kVHlwZSI6MTMwMDEsIlN0ciI6ImhlbGxvIn0=");
  ASSERT_TRUE(u) << u.error().Text();
  EXPECT_EQ(u->CommandType, kUpdateStdout);
  EXPECT_EQ(u->Str, "hello");
  EXPECT_EQ(u->Num, 0);
}

TEST(ElevatorLines, MissingOrNullListAndMapDecodeEmpty) {
  for (const char* line : {"eyJDb21tYW5kVHlwZSI6MTIwMDF9",  // {"CommandType":12001}
                           "eyJDb21tYW5kVHlwZSI6MTIwMDIsIkFyZ3MiOm51bGwsIkVudiI6bnVsbCwiU3RkaW4iOiIifQ=="}) {
    auto c = NewElevatorCommand(line);
    ASSERT_TRUE(c) << c.error().Text();
    ASSERT_TRUE(c->Args.has_value());
    EXPECT_TRUE(c->Args->empty());
    ASSERT_TRUE(c->Env.has_value());
    EXPECT_TRUE(c->Env->empty());
  }
}

// A forwarded command names files as the user gave them: arguments, input and the run's
// lines keep bytes that are not UTF-8, where a JSON string would carry U+FFFD instead.
TEST(ElevatorLines, ArgumentsInputAndLinesKeepTheirBytes) {
  ElevatorCommand run;
  run.CommandType = kCommandRun;
  run.Args = std::vector<std::string>{"cmd", "-Action", "x", "/data/q\xff", "/data/q\xef\xbf\xbd", std::string("\x80\x00z", 3)};
  run.Env = std::map<std::string, std::string>{};
  run.Stdin = "pw\n/data/q\xff\n";
  auto line = run.Serialize();
  ASSERT_TRUE(line) << line.error().Text();
  auto back = NewElevatorCommand(*line);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(*back->Args, *run.Args);
  EXPECT_EQ(back->Stdin, run.Stdin);

  ElevatorProcessUpdate out{kUpdateStdout, "Missing: '/data/q\xff'", 0};
  auto u = NewElevatorProcessUpdate(out.Serialize().value());
  ASSERT_TRUE(u) << u.error().Text();
  EXPECT_EQ(u->Str, out.Str);
}

TEST(ElevatorLines, UndecodableLinesAreErrors) {
  EXPECT_FALSE(NewElevatorProcessUpdate("not base64!"));
  EXPECT_FALSE(NewElevatorProcessUpdate("bm90IGpzb24="));  // "not json"
  EXPECT_FALSE(NewElevatorCommand("eyJDb21tYW5kVHlwZSI6IngifQ=="));  // {"CommandType":"x"}
}

TEST(ElevatorForwarding, DropsOnlyTheElevateFlags) {
  // The front end's own flags tell which of them take the next argument.
  const TakesValue takesValue = quarnc::FrontEndFlagTakesValue;
  struct Case {
    std::vector<std::string> in, out;
  } cases[] = {
      {{"-Action", "hv-browse", "-ValidateConfig=false", "-Elevate"},
       {"cmd", "-Action", "hv-browse", "-ValidateConfig=false"}},
      {{"--Elevate=true", "-ElevatorReadStdin=false", "--ElevatorReadStdin", "-Elevate=false", "-Action", "a"},
       {"cmd", "-Action", "a"}},
      // Values are kept, even those that are spelt like the flags.
      {{"-Username", "-Elevate", "-Action", "hv-browse", "-Elevate"},
       {"cmd", "-Username", "-Elevate", "-Action", "hv-browse"}},
      {{"--FriendlyName", "-ElevatorReadStdin", "-Path=-Elevate", "-Path", "--Elevate=true", "-Elevate"},
       {"cmd", "--FriendlyName", "-ElevatorReadStdin", "-Path=-Elevate", "-Path", "--Elevate=true"}},
      // A boolean flag takes no next argument: the one after it is a flag again.
      {{"-PasswordOnStdin", "-Elevate", "-Action", "a"}, {"cmd", "-PasswordOnStdin", "-Action", "a"}},
      // The flags end at "--" or at the first argument that is no flag.
      {{"-Action", "a", "--", "-Elevate"}, {"cmd", "-Action", "a", "--", "-Elevate"}},
      {{"-Elevate", "Elevate", "-Elevate", "---Elevate"}, {"cmd", "Elevate", "-Elevate", "---Elevate"}},
      {{}, {"cmd"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ForwardedArgs(c.in, takesValue), c.out);
}

TEST(ElevatorPeer, TrustsOnlyThisProgramOfThisAccountOrRoot) {
  EXPECT_FALSE(CheckElevatorPeer({getpid(), geteuid(), getegid(), {}})) << "this very process";

  // A copy of this process runs the same file.
  pid_t same = fork();
  if (same == 0) {
    pause();
    _exit(0);
  }
  EXPECT_FALSE(CheckElevatorPeer({same, geteuid(), getegid(), {}}));

  // Another program of this account.
  pid_t other = fork();
  if (other == 0) {
    execl("/bin/sleep", "sleep", "30", nullptr);
    _exit(127);
  }
  // Wait until the child runs the other program.
  tests::support::Eventually([&] {
    char buf[256] = {};
    ssize_t n = readlink(("/proc/" + std::to_string(other) + "/exe").c_str(), buf, sizeof buf - 1);
    return n > 0 && std::string(buf).find("sleep") != std::string::npos;
  });
  Error e = CheckElevatorPeer({other, geteuid(), getegid(), {}});
  ASSERT_TRUE(e);
  EXPECT_NE(e.Text().find("The elevator runs another program ("), std::string::npos) << e.Text();
  EXPECT_NE(e.Text().find("sleep"), std::string::npos) << e.Text();

  // The right program under a third account.
  uid_t stranger = geteuid() == 0 ? 4242 : (geteuid() == 4242 ? 4343 : 4242);
  e = CheckElevatorPeer({same, stranger, getegid(), {}});
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Text(), "The elevator runs under another account (uid " + std::to_string(stranger) + ")");

  for (pid_t p : {same, other}) {
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
  }
}

}  // namespace
}  // namespace quarnc::elevator
