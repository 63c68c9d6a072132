// The forwarding side of the elevator link against a scripted elevator on a real local
// socket: both run from the elevator_peer helper, so that the client sees an elevator
// of its own program file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "lib/encoding/base64/base64.h"
#include "quarnc/elevator/elevator.h"
#include "quarnc/terminator/terminator.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using quarnc::elevator::ElevatorProcessUpdate;
using tests::support::ReadWhole;
using tests::support::TorvikRun;

std::string Update(int type, std::string str = "", int64_t num = 0) {
  return ElevatorProcessUpdate{type, std::move(str), num}.Serialize().value();
}

class ElevatorLink : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    char tmpl[] = "/tmp/qelev.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    files_ = tmpl;
    record_ = files_ + "/record";
    bin_ = tests::support::BuildDir() + "/tests/helpers/elevator_peer";
  }
  void TearDown() override {
    for (pid_t p : peers_) {
      kill(p, SIGTERM);
      waitpid(p, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(files_, ec);
    PipeDirTest::TearDown();
  }

  // Starts an elevator that answers every command with these lines; extra are the
  // arguments before the script (the mode first), program the file to run.
  void StartPeer(const std::vector<std::string>& script, std::vector<std::string> mode = {"serve"},
                 std::string program = "") {
    if (program.empty()) program = bin_;
    {
      std::ofstream out(files_ + "/script", std::ios::binary);
      for (const auto& l : script) out << l << "\n";
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    mode.push_back(files_ + "/script");
    mode.push_back(record_);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      std::vector<char*> argv{program.data()};
      for (auto& a : mode) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    peers_.push_back(pid);
    char buf[6] = {};
    ASSERT_EQ(read(fds[0], buf, 6), 6);
    ASSERT_EQ(std::string(buf, 6), "ready\n");
    close(fds[0]);
  }

  TorvikRun Forward(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "client");
    return tests::support::RunProgram(bin_, args, {{"QUARN_PIPE_DIR", dir_}}, input);
  }

  // The JSON texts of the commands the elevator received.
  std::vector<std::string> Received() {
    std::vector<std::string> out;
    std::ifstream in(record_);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      auto json = lib::encoding::base64::DecodeString(line);
      out.push_back(json ? *json : "undecodable: " + line);
    }
    return out;
  }

  std::string files_, record_, bin_;
  std::vector<pid_t> peers_;
};

TEST_F(ElevatorLink, ForwardsTheInvocationAndRelaysTheRun) {
  StartPeer({Update(13001, "first out"), Update(13002, "an error line"), Update(13001, "second out"),
             Update(13003, "", 0)});
  TorvikRun r = Forward({"-Action", "hv-browse", "-ValidateConfig=false", "-Elevate", "-Path", "-Elevated",
                         "--ElevatorReadStdin=true"},
                        "pw123456\nrest of input\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "first out\nsecond out\n");
  EXPECT_EQ(r.err, "an error line\n");
  auto got = Received();
  ASSERT_EQ(got.size(), 1u);
  // The elevate flags are gone, the value "-Elevated" of "-Path" is kept; the run has a
  // cancel key of its own, and the whole input goes along.
  std::regex want(
      R"re(\{"CommandType":12001,"Args":\["cmd","-Action","hv-browse","-ValidateConfig=false","-Path","-Elevated"\],)re"
      R"re("Env":\{"QUARN_SUBPROCESS":"1","QUARN_TERMINATE":"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"\},)re"
      R"re("Stdin":"pw123456\\nrest of input\\n"\})re");
  EXPECT_TRUE(std::regex_match(got[0], want)) << got[0];
}

TEST_F(ElevatorLink, InputStaysHomeWithoutElevatorReadStdin) {
  StartPeer({Update(13003, "", 1)});
  TorvikRun r = Forward({"-Action", "x", "-ElevatorReadStdin=false", "-Elevate"}, "pw123456\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "");
  auto got = Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find(R"("Args":["cmd","-Action","x"],)"), std::string::npos) << got[0];
  EXPECT_NE(got[0].find(R"("Stdin":""})"), std::string::npos) << got[0];
}

TEST_F(ElevatorLink, BrokenConversationsEndWithExitCodeOne) {
  const std::string warn = "WARNING: Could not submit command to elevator: ";
  struct Case {
    const char* name;
    std::vector<std::string> script;
    std::string out, errPrefix;
    int code;
  } cases[] = {
      {"no exit update", {Update(13001, "partial")}, "partial\n",
       warn + "The elevator ended the connection without the command's result\n", 1},
      {"bad line", {Update(13001, "before"), "%%% not base64"}, "before\n",
       warn + "Bad elevator protocol message (", 1},
      {"line too long", {Update(13001, std::string(70000, 'x')), Update(13003)}, "",
       warn + "A message from the elevator is longer than 65535 bytes\n", 1},
      // The limit counts the bytes before the line feed: the longest line is read (and
      // then fails to decode), one byte more is not read at all.
      {"longest line", {std::string(65535, 'x')}, "", warn + "Bad elevator protocol message (", 1},
      {"one byte more", {std::string(65536, 'x')}, "",
       warn + "A message from the elevator is longer than 65535 bytes\n", 1},
      {"unknown type", {Update(13009, "odd"), Update(13003)}, "", "ERROR: Unhandled command type 13009\n", 1},
      // Carriage returns before line feeds are dropped; what follows the exit is not read.
      {"crlf and exit", {Update(13002, "e") + "\r", Update(13003, "", 1) + "\r", Update(13001, "late")}, "", "e\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartPeer(c.script);
    TorvikRun r = Forward({"-Action", "x", "-Elevate"});
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(r.err.starts_with(c.errPrefix)) << r.err;
    kill(peers_.back(), SIGTERM);
    waitpid(peers_.back(), nullptr, 0);
    peers_.pop_back();
  }
}

// A cancel request that reaches the forwarding process goes on to the elevated run,
// whose end then ends the forwarding.
TEST_F(ElevatorLink, CancelIsPassedOnToTheElevatedRun) {
  StartPeer({Update(13001, "started"), "@await-cancel", Update(13002, "Cancelling operation..."), Update(13003, "", 1)});
  TorvikRun r;
  std::thread forward([&] {
    r = tests::support::RunProgram(bin_, {"client", "-Action", "x", "-Elevate"},
                                   {{"QUARN_PIPE_DIR", dir_}, {"QUARN_TERMINATE", "forwarding-key"}});
  });
  EXPECT_FALSE(quarnc::terminator::TerminateOther("forwarding-key"));
  forward.join();
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.out, "started\n");
  EXPECT_EQ(r.err, "Cancelling operation...\n");
}

TEST_F(ElevatorLink, NoElevatorGivesTheWarning) {
  TorvikRun r = Forward({"-Action", "x", "-Elevate"}, "pw123456\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("WARNING: Could not submit command to elevator: open " + dir_ + "/quarnc.elevator.v1"))
      << r.err;
}

// Neither an elevator of another account nor another program of ours sees the command,
// and with it the password.
TEST_F(ElevatorLink, UntrustedElevatorsNeverSeeTheCommand) {
  const std::string warn = "WARNING: Could not submit command to elevator: ";
  if (geteuid() == 0) {
    StartPeer({Update(13003)}, {"serve-as", "65534"});
    TorvikRun r = Forward({"-Action", "x", "-PasswordOnStdin", "-Elevate"}, "pw123456\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(warn)) << r.err;
    EXPECT_NE(r.err.find("another account (uid 65534)"), std::string::npos) << r.err;
    EXPECT_TRUE(Received().empty());
    kill(peers_.back(), SIGTERM);
    waitpid(peers_.back(), nullptr, 0);
    peers_.pop_back();
    fs::remove(lib::localsocket::PipePath(quarnc::elevator::kPipeName));
  }

  std::string copy = files_ + "/other_program";
  fs::copy_file(bin_, copy);
  fs::permissions(copy, fs::perms::owner_all);
  StartPeer({Update(13003)}, {"serve"}, copy);
  TorvikRun r = Forward({"-Action", "x", "-PasswordOnStdin", "-Elevate"}, "pw123456\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, warn + "The elevator runs another program (" + copy + ")\n");
  EXPECT_TRUE(Received().empty());
}

}  // namespace
