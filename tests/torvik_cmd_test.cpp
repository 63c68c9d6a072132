// "torvik cmd" as a program: the flags, the order of the front end's checks, the action
// table's answers and "terminate-other", each without a backup server.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lib/encoding/base64/base64.h"
#include "lib/localsocket/localsocket.h"
#include "tests/support/b2_double.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::TorvikRun;

// Each test starts torvik as a child process. The registry file and the pipe folder lie in
// temporary folders of that test, so settings and sockets of one test don't reach the next.
class TorvikCmd : public testing::Test {
 protected:
  // Callers pass only the flags, as "cmd" is put in front here. emplace leaves a key that is
  // already in env alone, so a test can bring its own registry file or pipe folder.
  TorvikRun Cmd(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                const std::string& input = "") {
    args.insert(args.begin(), "cmd");
    env.emplace("QUARN_REGISTRY_FILE", tmp_ / "registry.json");
    env.emplace("QUARN_PIPE_DIR", pipes_.Path());
    return tests::support::RunTorvik(std::move(args), std::move(env), input);
  }
  tests::support::TempDir tmp_{"torvikcmd"};
  // Socket paths must stay short.
  tests::support::TempDir pipes_{"qp"};
};

TEST_F(TorvikCmd, FlagErrorsEndWithUsageAndCodeTwo) {
  // An empty err marks the row that parses: it must end with code 1 and the username error. The
  // other rows end with code 2, the usage text and nothing on standard output.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      // No flag carries the password.
      {{"-Password", "x"}, "flag provided but not defined: -Password\nUsage: torvik version\n"},
      {{"--Password=x"}, "flag provided but not defined: -Password\nUsage: torvik version\n"},
      {{"-h"}, "Usage: torvik version\n"},
      {{"-help"}, "Usage: torvik version\n"},
      {{"-Action"}, "flag needs an argument: -Action\nUsage: torvik version\n"},
      {{"-TargetPort", "many"},
       "invalid value \"many\" for flag -TargetPort: parse error\nUsage: torvik version\n"},
      {{"-ValidateConfig", "false"}, ""},  // a boolean takes its value only after "="
  };
  for (const auto& c : cases) {
    TorvikRun r = Cmd(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    if (c.err.empty()) {
      // "false" is the first non-flag: parsing stops there and validation runs.
      EXPECT_EQ(r.code, 1) << joined;
      EXPECT_EQ(r.err, "ERROR: Invalid username: Usernames must be at least 6 characters\n") << joined;
      continue;
    }
    EXPECT_EQ(r.code, 2) << joined;
    EXPECT_EQ(r.err, c.err) << joined;
    EXPECT_EQ(r.out, "") << joined;
  }
}

TEST_F(TorvikCmd, ValidationComesBeforeTheActionName) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The rows follow the order of the checks. "abcde" has five characters and fails on length,
  // "alice one" has nine and fails only on the space, "alice1" has exactly six and passes, so the
  // server address comes next. There a port, upper case and a lone final slash are accepted, but a
  // path is not. The action name isn't trimmed: "check-auth " with its space is unknown.
  const Case cases[] = {
      {{"-Action=Get-Profile", "-Username=abcde"},
       "ERROR: Invalid username: Usernames must be at least 6 characters\n"},
      {{"-Action=no-such-action", "-Username=abcde"},
       "ERROR: Invalid username: Usernames must be at least 6 characters\n"},
      {{"-Action=get-profile", "-Username=alice one"}, "ERROR: Invalid username: Disallowed character in username\n"},
      {{"-Action=get-profile", "-Username=alice1", "-Server=ftp://host/"}, "ERROR: Malformed server address\n"},
      {{"-Action=get-profile", "-Username=alice1", "-Server=http://host/path"}, "ERROR: Malformed server address\n"},
      {{"-Action=get-profile", "-Username=alice1"}, "ERROR: Malformed server address\n"},
      // Validated, but no profile fetch: only now is the name looked at.
      {{"-Action=no-such-action", "-Username=alice1", "-Server=http://host", "-EnsureConnectionForValidation=false"},
       "The action parameter was invalid (try --help)\n"},
      {{"-Username=alice1", "-Server=HTTPS://HOST:8060/", "-EnsureConnectionForValidation=false"},
       "The action parameter was invalid (try --help)\n"},
      {{"-Action=no-such-action", "-ValidateConfig=false"}, "The action parameter was invalid (try --help)\n"},
      {{"-Action=check-auth ", "-ValidateConfig=false"}, "The action parameter was invalid (try --help)\n"},
      {{"-Action=uninstall-pls", "-ValidateConfig=false"}, "Requested invalid service ''\n"},
  };
  for (const auto& c : cases) {
    TorvikRun r = Cmd(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0];
    // A new row needs at least two arguments, because the failure message reads args[1].
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(TorvikCmd, LanguageOfTheEnvironmentWithoutProfileFetch) {
  // The username and address are well formed and the connection check is off, so the run gets as
  // far as the action name without a server behind that address.
  TorvikRun r = Cmd({"-Action=nope", "-Username=alice1", "-Server=http://127.0.0.1:1/",
                     "-EnsureConnectionForValidation=false"},
                    {{"QUARN_LANG", "de_DE"}});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Der Parameter für die Aktion ist ungültig (siehe --help)\n");
}

TEST_F(TorvikCmd, TerminateOtherWithoutValidation) {
  TorvikRun r = Cmd({"-Action=terminate-other", "-ValidateConfig=false"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out + r.err, "");

  // With a key, the process serving that key's cancel pipe is reached.
  ::setenv("QUARN_PIPE_DIR", pipes_.Path().c_str(), 1);
  // The listener lives in the test process, so QUARN_PIPE_DIR is set around this call to give it
  // the same folder that Cmd hands to the child. It must exist before the child starts, or the
  // child would have nothing to connect to.
  auto l = lib::localsocket::NewServer("quarn.process.cancel-me");
  ::unsetenv("QUARN_PIPE_DIR");
  ASSERT_TRUE(l) << l.error().Text();
  r = Cmd({"-Action=terminate-other", "-ValidateConfig=false", "-ExtraData=cancel-me"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out + r.err, "");
  // The child has already exited here. Its connection still waits in the listener's queue, so a
  // successful Accept proves that the child reached the pipe.
  auto conn = (*l)->Accept();
  EXPECT_TRUE(conn);
}

TEST_F(TorvikCmd, CheckProcessAndTheStreamLine) {
  // As a parent starts it: the argument list on the stream line.
  const std::string line = lib::encoding::base64::EncodeToString(
      R"(["cmd","-Action","check-process","-ValidateConfig=false","-ExtraData","1"])");
  // Cmd isn't used, since "cmd" is the first element of the encoded list here and the program's
  // own argument is "stream".
  TorvikRun r = tests::support::RunTorvik({"stream"}, {{"QUARN_REGISTRY_FILE", tmp_ / "registry.json"}}, line + "\n");
  EXPECT_EQ(r.code, 0) << r.err;
  // rfind with position 0 tests only the beginning: the binary name of process 1 differs between
  // machines.
  EXPECT_EQ(r.out.rfind(R"({"PID":1,"PIDInUse":true,"BinaryName":)", 0), 0u) << r.out;

  r = Cmd({"-Action=check-process", "-ValidateConfig=false", "-ExtraData=one"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err, "");
}

TEST_F(TorvikCmd, ElevateWithoutAnElevatorWarnsAndFails) {
  TorvikRun r = Cmd({"-Action=hv-browse", "-ValidateConfig=false", "-Elevate"}, {}, "pw\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // The reason after the colon is left open. Empty standard output shows that the action printed
  // no result of its own after the failed handover.
  EXPECT_EQ(r.err.rfind("WARNING: Could not submit command to elevator: ", 0), 0u) << r.err;
}

}  // namespace

namespace {

// The bucket actions take the account's key pair from standard input, so they run
// without a profile or a backup server.
TEST_F(TorvikCmd, B2BucketActionsReadTheKeyPairFromStandardInput) {
  tests::support::B2Double b2;
  // Start returns an error, so false means that the double is running.
  ASSERT_FALSE(b2.Start());
  const std::map<std::string, std::string> env{{"QUARN_B2_API_URL", b2.APIURL()}};
  // The account ID is the first line and the key the second, with no line feed at the end.
  const std::string keys = std::string(tests::support::B2Double::kAccountID) + "\n" +
                           tests::support::B2Double::kKey;

  TorvikRun r = Cmd({"-Action", "b2-list-buckets", "-ValidateConfig=false"}, env, keys);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "[]\n");

  b2.AddBucket("a");
  b2.AddBucket("b", "allPublic");
  // Creating a bucket that exists succeeds and changes nothing: "b" must still be "allPublic"
  // below, while the new bucket becomes "allPrivate".
  r = Cmd({"-Action", "b2-create-bucket", "-Path", "b", "-ValidateConfig=false"}, env, keys);
  EXPECT_EQ(r.code, 0) << r.err;
  r = Cmd({"-Action", "b2-create-bucket", "-Path", "new-bucket-1", "-ValidateConfig=false"}, env, keys);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(b2.Buckets(), (std::map<std::string, std::string>{
                              {"a", "allPrivate"}, {"b", "allPublic"}, {"new-bucket-1", "allPrivate"}}));

  // Input without a line feed can't be split into ID and key. The unchanged request count shows
  // that it is refused before the service is contacted.
  const size_t before = b2.Requests().size();
  r = Cmd({"-Action", "b2-list-buckets", "-ValidateConfig=false"}, env, "no line feed");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Invalid parameter supplied"), std::string::npos) << r.err;
  EXPECT_EQ(b2.Requests().size(), before);
}

}  // namespace
