// "infoserver" and "diagnostic-params" of "torvik cmd" against the test backup server,
// with the real engine on a local-folder vault.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <csignal>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "lib/encoding/base64/base64.h"
#include "lib/fmt/sprintf.h"
#include "lib/json/record.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/destinationlocation.h"
#include "tests/support/backup_server.h"
#include "tests/support/engine_output.h"
#include "tests/support/engine_vault.h"
#include "tests/support/eventually.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::BackupServer;
using tests::support::TorvikRun;

constexpr const char* kUser = "tester01";
constexpr const char* kPassword = "pw123456";
// The key of the second vault holds everything a shell line could trip over.
const std::string kOddKey = "it's a \"key\"\nwith $HOME `id` & | < > ; \\ and more";

// The account on the test server has two vaults: V1 is the fixture's real folder, which the engine
// can open, and V2 exists only as a description with an awkward key and path. Cmd runs an action
// to its end with all its input given up front; StartInfoServer keeps the input open for tests
// that take turns with the action.
class TorvikEngineAccess : public tests::support::EngineVaultTest {
 protected:
  // The base SetUp has to run first, because the profile below is built from its `vault` and
  // `env`.
  void SetUp() override {
    EngineVaultTest::SetUp();
    // Vault keys are stored encrypted with the account password, so torvik can recover them from
    // the password it reads on its input.
    auto seal = [](const std::string& key) {
      return libquarn::crypto::EncryptString(key, kPassword, libquarn::crypto::kFormatMethodA).value();
    };
    // Marshal adds the surrounding quotes itself, which is why V2's key has a bare %s in the
    // format while V1's stands between quotes.
    auto quote = [](const std::string& s) { return lib::json::Marshal(s).value(); };
    srv_.AddAccount(
        kUser, kPassword,
        lib::fmt::Sprintf(R"({"Username":"%s","Destinations":{)"
                          R"("V1":{"DestinationType":1002,"LocalcopyPath":"%s",)"
                          R"("EncryptionKeyEncryptionMethod":2000,"EncryptedEncryptionKey":"%s"},)"
                          R"("V2":{"DestinationType":1002,"LocalcopyPath":"/tmp/a&b",)"
                          R"("EncryptionKeyEncryptionMethod":2000,"EncryptedEncryptionKey":%s}}})",
                          kUser, vault, seal(env["QUARN_ENGINE1_PASSWORD"]), quote(seal(kOddKey))));
    ASSERT_FALSE(srv_.Start());
  }

  TorvikRun Cmd(std::vector<std::string> flags, const std::string& after = "") {
    // The engine's own variables are removed, so a correct vault key or location in the output can
    // only have come from the account's profile.
    std::map<std::string, std::string> e = env;
    e.erase("QUARN_ENGINE1_PASSWORD");
    e.erase("QUARN_ENGINE1_REPOSITORY");
    e.erase("QUARN_DEVICE_ID");
    e["QUARN_REGISTRY_FILE"] = base + "/registry.json";
    std::vector<std::string> args{"cmd", "-Username=" + std::string(kUser), "-Server=" + srv_.URL(),
                                  "-PasswordOnStdin"};
    args.insert(args.end(), flags.begin(), flags.end());
    // The password is the first input line; `after` follows it directly and is what the action
    // itself gets to read.
    TorvikRun r = tests::support::RunTorvik(args, e, std::string(kPassword) + "\n" + after);
    // The test server speaks plain http, which the front end warns about.
    const std::string warning = "WARNING: The server address uses http://: the login key and job data travel unencrypted\n";
    // Only this exact leading line is dropped, so tests can still compare the rest of the error
    // output in full.
    if (r.err.starts_with(warning)) r.err.erase(0, warning.size());
    return r;
  }

  // The values that sh assigns when it evaluates the lines.
  static std::map<std::string, std::string> EvalInSh(const std::string& lines) {
    static const char* names[] = {"QUARN_ENGINE1_PASSWORD", "QUARN_ENGINE1_REPOSITORY", "QUARN_DEVICE_ID",
                                  "QUARN_JOB_ID", "QUARN_LANG"};
    // The lines travel in an environment variable, so no further layer of quoting can alter them
    // before eval. Each value is printed with a NUL after it, since the odd key contains a line
    // feed. "${NAME-unset}" prints "unset" only for a variable that was never set; one set to
    // nothing prints as empty.
    std::string script = "eval \"$LINES\"";
    for (const char* n : names) script += lib::fmt::Sprintf("; printf '%%s\\0' \"${%s-unset}\"", n);
    TorvikRun r = tests::support::RunProgram("/bin/sh", {"-c", script}, {{"LINES", lines}});
    EXPECT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> out;
    size_t pos = 0;
    for (const char* n : names) {
      size_t end = r.out.find('\0', pos);
      // Output that ends early leaves names out of the map, which the caller's check of its size
      // reports.
      if (end == std::string::npos) break;
      out[n] = r.out.substr(pos, end - pos);
      pos = end + 1;
    }
    return out;
  }

  // torvik with its input kept open: the caller writes and reads as the GUI does.
  struct Live {
    // -1 means there is no child left to wait for, or no descriptor left to close.
    pid_t pid = -1;
    int in = -1, out = -1;
    // One line of output, or "" when none comes within the time.
    std::string ReadLine(int ms = 20000) {
      std::string line;
      char c;
      while (true) {
        // The time limit applies to each byte, not to the whole line. On a timeout the part
        // already read is dropped; at end of output it is returned without a line feed, so a
        // cut-off line differs from a complete one.
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return "";
        if (::read(out, &c, 1) != 1) return line;
        if (c == '\n') return line + "\n";
        line += c;
      }
    }
    void Write(const std::string& s) { EXPECT_EQ(::write(in, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
    // The exit code, or -1 when it does not end within the bound of a wait.
    int Wait() {
      int code = -1;
      // WNOHANG keeps a child that hangs from blocking the test. Once the child is reaped, pid
      // goes back to -1 so that the destructor does not signal a number the system may have given
      // to another process.
      tests::support::Eventually([&] {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid) return false;
        pid = -1;
        // Death by a signal is reported as a shell does it: SIGKILL, number 9, gives 137.
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      });
      return code;
    }
    // Runs also when a test stops early: a child still running is killed and reaped, so none
    // outlives its test.
    ~Live() {
      if (in >= 0) ::close(in);
      if (out >= 0) ::close(out);
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  };

  std::unique_ptr<Live> StartInfoServer() {
    auto live = std::make_unique<Live>();
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    const std::string dir = tests::support::BuildDir() + "/torvik";
    std::vector<std::string> args{dir + "/torvik", "cmd", "-Action=infoserver", "-Destination=V1",
                                  "-Username=" + std::string(kUser), "-Server=" + srv_.URL(), "-PasswordOnStdin"};
    // This is the child's entire environment; nothing is inherited from the test process.
    std::vector<std::string> envs{"PATH=/usr/bin:/bin", "QUARN_PIPE_DIR=" + dir_,
                                  "QUARN_REGISTRY_FILE=" + base + "/registry.json"};
    live->pid = ::fork();
    if (live->pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      // The child must drop its copies of the pipe ends. Holding in[1] would keep its own input
      // open for ever, and it would never see the end of input when the test closes its side.
      for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
      // A failure before torvik starts shows up in Wait as 126 for the folder or 127 for the
      // program.
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      std::vector<char*> argv, envp;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      for (auto& e : envs) envp.push_back(e.data());
      envp.push_back(nullptr);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent has just closed the child's ends: with out[1] still open here, ReadLine would
    // never see the end of output.
    live->in = in[1];
    live->out = out[0];
    return live;
  }

  // Backs up one small file into V1 and returns the snapshot's ID, which callers check for being
  // empty. The engine takes the source path in base64.
  std::string BackupOne() {
    std::string src = base + "/src";
    std::filesystem::create_directories(src);
    tests::support::WriteFile(src + "/c.txt", "hello");
    TorvikRun b = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)});
    EXPECT_EQ(b.code, 0) << b.out << b.err;
    return tests::support::SnapshotID(b.out);
  }

  BackupServer srv_;
};

// V2 is enough here, since the action only describes the vault. A quote inside a value is written
// as '"'"': close the quotes, add a quoted quote, open them again. The key's "it's" therefore
// becomes 'it'"'"'s, which the pattern below allows for, and sh must turn it back into the
// original key.
TEST_F(TorvikEngineAccess, DiagnosticParamsForAPosixShell) {
  TorvikRun r = Cmd({"-Action=diagnostic-params", "-Destination=V2", "-ExtraData=bash"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Five lines, each an export (the key's line feed stays inside its quotes).
  EXPECT_EQ(std::regex_match(r.out, std::regex("(export QUARN_[A-Z0-9_]+='[^']*('\"'\"'[^']*)*'\n){5}")), true)
      << r.out;
  auto vars = EvalInSh(r.out);
  ASSERT_EQ(vars.size(), 5u) << r.out;
  EXPECT_EQ(vars["QUARN_ENGINE1_PASSWORD"], kOddKey);
  // Empty and not "unset": the line for the job ID is present and assigns nothing.
  EXPECT_EQ(vars["QUARN_JOB_ID"], "");
  EXPECT_EQ(vars["QUARN_LANG"], "en_US");
  EXPECT_TRUE(std::regex_match(vars["QUARN_DEVICE_ID"], std::regex("[0-9a-f]{40}"))) << vars["QUARN_DEVICE_ID"];
  // The location is parsed and not compared as text, so the test does not depend on how the JSON
  // writes the "&" in the path.
  libquarn::DestinationLocation loc;
  ASSERT_FALSE(lib::json::Unmarshal(vars["QUARN_ENGINE1_REPOSITORY"], loc)) << vars["QUARN_ENGINE1_REPOSITORY"];
  EXPECT_EQ(loc.LocalcopyPath, "/tmp/a&b");
}

// The form's name is matched with its case: "Bash" is not "bash" and gets the plain NAME=value
// lines.
TEST_F(TorvikEngineAccess, DiagnosticParamsOtherForms) {
  TorvikRun plain = Cmd({"-Action=diagnostic-params", "-Destination=V1", "-ExtraData=Bash"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  tests::support::ExpectInOrder(plain.out, {"QUARN_ENGINE1_PASSWORD=" + env["QUARN_ENGINE1_PASSWORD"] + "\n",
                                            "QUARN_JOB_ID=\n", "QUARN_LANG=en_US\n"});
  TorvikRun cmd = Cmd({"-Action=diagnostic-params", "-Destination=V1", "-ExtraData=cmd"});
  ASSERT_EQ(cmd.code, 0) << cmd.err;
  tests::support::ExpectInOrder(cmd.out, {"set \"QUARN_ENGINE1_PASSWORD=" + env["QUARN_ENGINE1_PASSWORD"] + "\"\n",
                                          "set \"QUARN_JOB_ID=\"\n", "set \"QUARN_LANG=en_US\"\n"});
}

TEST_F(TorvikEngineAccess, UnknownVaultsFailBeforeAnyEngine) {
  TorvikRun d = Cmd({"-Action=diagnostic-params", "-Destination=V9", "-ExtraData=bash"});
  EXPECT_EQ(d.code, 1);
  EXPECT_EQ(d.out, "");
  EXPECT_EQ(d.err, "Invalid storage vault 'V9'\n");
  // A request is already waiting on the input, yet no answer may come out, because the vault's
  // name is rejected first.
  TorvikRun i = Cmd({"-Action=infoserver", "-Destination=V9"}, "S 00\n");
  EXPECT_EQ(i.code, 1);
  EXPECT_EQ(i.out, "");
  EXPECT_EQ(i.err, "Unknown Storage Vault 'V9'\n");
}

TEST_F(TorvikEngineAccess, InfoServerAnswersFromTheInputAfterThePassword) {
  std::string id = BackupOne();
  ASSERT_FALSE(id.empty());

  // The request follows the password line in the same write: nothing of it may have
  // been taken by the password's reader.
  TorvikRun r = Cmd({"-Action=infoserver", "-Destination=V1"}, "S " + id + "\n");
  EXPECT_EQ(r.code, 0) << r.err;
  // An answer is one line of base64, so counting line feeds counts answers. The last one is cut
  // off before decoding.
  ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  auto answer = lib::encoding::base64::DecodeString(r.out.substr(0, r.out.size() - 1));
  ASSERT_TRUE(answer) << r.out;
  EXPECT_NE(answer->find("\"Request\":\"S " + id + "\""), std::string::npos) << *answer;
  EXPECT_NE(answer->find("\"tree\":"), std::string::npos) << *answer;

  // Two requests, two answers; the end of input ends it.
  TorvikRun two = Cmd({"-Action=infoserver", "-Destination=V1"}, "S " + id + "\nS " + id + "\n");
  EXPECT_EQ(two.code, 0) << two.err;
  EXPECT_EQ(std::count(two.out.begin(), two.out.end(), '\n'), 2) << two.out;

  // The engine's own failure is the action's, with the engine's error text.
  TorvikRun bad = Cmd({"-Action=infoserver", "-Destination=V1"}, "X nothing\n");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("Invalid request '"), std::string::npos) << bad.err;
}

// As the GUI uses it: one request at a time, each answered while the input stays open.
TEST_F(TorvikEngineAccess, InfoServerAnswersEachRequestAsItComes) {
  std::string id = BackupOne();
  ASSERT_FALSE(id.empty());
  auto live = StartInfoServer();
  // The password and the first request go out in one write and the input stays open, so the first
  // answer cannot depend on the end of input.
  live->Write(std::string(kPassword) + "\nS " + id + "\n");
  std::string first = live->ReadLine();
  EXPECT_FALSE(first.empty());
  live->Write("S " + id + "\n");
  // The same snapshot asked for twice must give the same line, which also shows that the action
  // outlived its first answer.
  EXPECT_EQ(live->ReadLine(), first);
  ::close(std::exchange(live->in, -1));
  // Closing the input is what ends the action normally. The exchange above leaves -1 behind, so
  // the destructor does not close that descriptor a second time.
  EXPECT_EQ(live->Wait(), 0);
}

// An engine that ends on a bad request ends the action, though its input is still open.
TEST_F(TorvikEngineAccess, InfoServerEndsWithItsEngine) {
  auto live = StartInfoServer();
  live->Write(std::string(kPassword) + "\nQ what\n");
  // Nothing closes the input before this. If the action kept waiting for more of it, Wait would
  // run out of time and return -1 instead of 1.
  EXPECT_EQ(live->Wait(), 1);
}

}  // namespace
