// The shadow-copy writer actions of "torvik cmd" against the stand-in library and a
// stand-in vssadmin first on PATH.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/engine_output.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::ReadWhole;
using tests::support::TorvikRun;
using tests::support::WriteFile;

// The last digits of the three IDs differ (0, 1 and 2), and WriterBlock builds the instance ID
// from that digit, so no two writers share an instance. kAlpha, for example, gets
// 00000001-1111-2222-3333-444444444444.
constexpr const char* kSystem = "e8132975-6f93-4464-a53e-1050253ae220";
constexpr const char* kAlpha = "aaaaaaaa-0000-0000-0000-000000000001";
constexpr const char* kBeta = "bbbbbbbb-0000-0000-0000-000000000002";

// Builds one record in the layout of "vssadmin list writers". The blank line at its end lets
// records be joined by plain concatenation, and quote lets a test put the name in double quotes
// instead of single ones.
std::string WriterBlock(const std::string& name, const std::string& guid, char quote = '\'') {
  return std::string("Writer name: ") + quote + name + quote + "\n   Writer Id: {" + guid +
         "}\n   Writer Instance Id: {0000000" + guid.substr(guid.size() - 1) +
         "-1111-2222-3333-444444444444}\n   State: [1] Stable\n   Last error: No error\n\n";
}

// A test first sets what vssadmin prints and what the shadow-copy library does, then runs torvik
// through Cmd, and last checks the output and, through Count, the library calls noted in
// calls.log. Vssadmin and Scenario replace their files, so a test may call them again between
// runs.
class TorvikVss : public tests::support::PipeDirTest {
 protected:
  // vssadmin prints out on standard output and err on standard error.
  void Vssadmin(const std::string& out, const std::string& err = "") {
    WriteFile(tmp_ / "vssadmin.out", out);
    WriteFile(tmp_ / "vssadmin.err", err);
    std::filesystem::create_directories(tmp_ / "bin");
    // Arguments other than "list writers" end with code 3 and no output. Otherwise the script
    // exits with the status of its last cat, which is 0 even when it has printed to standard
    // error.
    std::string script = "#!/bin/sh\n[ \"$1 $2\" = \"list writers\" ] || exit 3\ncat '" + (tmp_ / "vssadmin.out") +
                         "'\ncat '" + (tmp_ / "vssadmin.err") + "' >&2\n";
    WriteFile(tmp_ / "bin/vssadmin", script);
    ::chmod((tmp_ / "bin/vssadmin").c_str(), 0755);
  }
  // The log line is written even when text is empty, because Count reads the file it names.
  void Scenario(const std::string& text) { WriteFile(tmp_ / "scenario", "log " + (tmp_ / "calls.log") + "\n" + text); }
  std::map<std::string, std::string> Env() {
    // The test's bin folder has to come first for its vssadmin to be found; the system folders
    // stay because the script needs cat.
    return {
        {"PATH", (tmp_ / "bin") + ":/usr/bin:/bin"},
        {"QUARN_SHADOWKIT_SCENARIO", tmp_ / "scenario"},
        {"QUARN_REGISTRY_FILE", tmp_ / "registry.json"},
        {"QUARN_PIPE_DIR", dir_},
    };
  }
  // Runs one action with the fixture's environment. A non-empty bin runs that copy of torvik, with
  // its own folder as the last argument, instead of the built one.
  TorvikRun Cmd(const std::string& action, const std::string& bin = "", bool elevate = false) {
    std::map<std::string, std::string> env = Env();
    std::vector<std::string> args = {"cmd", "-Action=" + action, "-ValidateConfig=false"};
    if (elevate) args.push_back("-Elevate");
    if (!bin.empty()) return tests::support::RunProgram(bin, args, env, "", std::filesystem::path(bin).parent_path());
    return tests::support::RunTorvik(args, env);
  }
  // Counts the places where text occurs in the call log. Log fields are parted by tabs and lines
  // end in a newline, so a search text ending in "flag=0\n" matches the complete value.
  size_t Count(const std::string& text) {
    std::string calls = ReadWhole(tmp_ / "calls.log");
    size_t n = 0;
    for (size_t p = calls.find(text); p != std::string::npos; p = calls.find(text, p + 1)) ++n;
    return n;
  }
  tests::support::TempDir tmp_{"torvikvss"};
};

TEST_F(TorvikVss, BrowsePrintsCommentsThenWritersByLowerCasedName) {
  Vssadmin("vssadmin 1.1 - Volume Shadow Copy Service administrative command-line tool\n\n" +
           WriterBlock("beta", kBeta) + WriterBlock("System Writer", kSystem) + WriterBlock("Alpha", kAlpha));
  // The writers are listed in the order Alpha, beta, System Writer: snapshots 1, 2, 3.
  Scenario(std::string("message addWriter 2 {WARNING_PREFIX}from beta\n") +
           "component " + kBeta + " #  # beta-comment\n" +
           "component " + kBeta + R"( ["ignored","\\beta","db1","VSS_CT_DATABASE",true])" + "\n" +
           "component " + kBeta + R"( ["ignored","","log<1>","VSS_CT_FILEGROUP",false])" + "\n" +
           "message addWriter 3 from-system\n" +
           "component " + kSystem + " # system-comment\n" +
           "component " + kSystem + " not a component line\n" +
           "component " + kAlpha + R"( ["x","p","n","VSS_CT_DATABASE",true])" + "\n");
  // Sorting by plain bytes would put "System Writer" before "beta"; lower-cased, the order is
  // alpha, beta, system writer. The numbers after addWriter in the scenario depend on this order:
  // call 2 is beta and call 3 is System Writer.
  TorvikRun r = Cmd("browse-vss-components");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // One initialisation serves all three writers, while each writer has a snapshot of its own that
  // is freed once.
  EXPECT_EQ(Count("shadowkit_library_init"), 1u);
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=1\tflag=0\n"), 1u);
  EXPECT_EQ(Count("shadowkit_snapshot_free\tref=3\tflag=0\n"), 1u);
  std::string b = std::string("{") + kBeta + "}", s = std::string("{") + kSystem + "}",
              a = std::string("{") + kAlpha + "}";
  // System Writer's listing is malformed: no components, and its message is dropped.
  EXPECT_EQ(r.out, "# VSS Warning: from beta\n# beta-comment\n"
                   "[\"" + a + "\",\"Alpha\"]\n"
                   "[\"" + a + "\",\"p\",\"n\",\"VSS_CT_DATABASE\",true]\n"
                   "[\"" + b + "\",\"beta\"]\n"
                   "[\"" + b + "\",\"\\\\beta\",\"db1\",\"VSS_CT_DATABASE\",true]\n"
                   "[\"" + b + "\",\"\",\"log\\u003c1\\u003e\",\"VSS_CT_FILEGROUP\",false]\n"
                   "[\"" + s + "\",\"System Writer\"]\n");
}

TEST_F(TorvikVss, BrowseShowsTheLibrarysMessagesAsComments) {
  Vssadmin(WriterBlock("Alpha", kAlpha, '"'));
  // The library's text takes the place of both placeholders, and the output line shows the result
  // behind "# ".
  Scenario("message addWriter 1 {WARNING_PREFIX}{ERR_NOT_READY}\n");
  TorvikRun r = Cmd("browse-vss-components");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "# VSS Warning: Not ready to perform the specified action.\n[\"{" + std::string(kAlpha) +
                       "}\",\"Alpha\"]\n");
}

TEST_F(TorvikVss, BrowseFailsWhenNoWriterCanBeListed) {
  struct Case {
    std::string vssadmin, vssadminErr, scenario, err;
  };
  // In turn: all perform_a calls fail, so neither of 2 writers can be listed; a row is malformed
  // because its last field is the string "true", not a boolean; vssadmin prints no writer record;
  // and vssadmin prints an error beside a valid record and still exits with 0, which must fail the
  // action with that text.
  const Case cases[] = {
      {WriterBlock("Alpha", kAlpha) + WriterBlock("beta", kBeta), "",
       "fail perform_a * 5\n", "Couldn't enumerate components for any of the 2 writers\n"},
      {WriterBlock("Alpha", kAlpha), "",
       "component " + std::string(kAlpha) + R"( ["x","p","n","VSS_CT_DATABASE","true"])" + "\n",
       "Couldn't enumerate components for any of the 1 writers\n"},
      {"no writers\n", "", "", "Found 0 writers on system\n"},
      {WriterBlock("Alpha", kAlpha), "Error: access is denied\n", "", "Error: access is denied\n"},
  };
  for (const auto& c : cases) {
    Vssadmin(c.vssadmin, c.vssadminErr);
    Scenario(c.scenario);
    TorvikRun r = Cmd("browse-vss-components");
    EXPECT_EQ(r.code, 1) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(TorvikVss, ListWritersPrintsOneJsonArray) {
  // System Writer is put first on purpose: this action keeps the order of vssadmin, where browsing
  // sorts by name.
  Vssadmin(WriterBlock("System Writer", kSystem) + WriterBlock("Alpha", kAlpha));
  Scenario("");
  TorvikRun r = Cmd("list-vss-writers");
  ASSERT_EQ(r.code, 0) << r.err;
  // StateCode is the number between the brackets of "[1] Stable", kept as a string.
  EXPECT_EQ(r.out, std::string("[{\"Name\":\"System Writer\",\"WriterGUID\":\"") + kSystem +
                       "\",\"InstanceGUID\":\"00000000-1111-2222-3333-444444444444\",\"StateCode\":\"1\"},"
                       "{\"Name\":\"Alpha\",\"WriterGUID\":\"" + kAlpha +
                       "\",\"InstanceGUID\":\"00000001-1111-2222-3333-444444444444\",\"StateCode\":\"1\"}]\n");
  // The library is not needed for the list.
  EXPECT_EQ(Count("shadowkit_library_init"), 0u);

  // No writers is a valid answer here, an empty array with code 0, while browsing treats it as a
  // failure.
  Vssadmin("nothing\n");
  r = Cmd("list-vss-writers");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "[]\n");

  // Text on standard error fails the action even though the script exits with 0 and a good record
  // is on standard output.
  Vssadmin(WriterBlock("Alpha", kAlpha), "vssadmin: not elevated\n");
  r = Cmd("list-vss-writers");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "vssadmin: not elevated\n");
}

TEST_F(TorvikVss, BrowseRunsElevatedThroughTheElevator) {
  Vssadmin(WriterBlock("Alpha", kAlpha));
  Scenario("message addWriter * elevated run\n");
  // The elevator server, started as its service would be, with the same environment.
  std::string bin = tests::support::BuildDir() + "/torvik/torvik";
  std::vector<std::string> argv = {bin, "cmd", "-Action=elevator-server", "-ValidateConfig=false"};
  std::vector<std::string> envs;
  // posix_spawn takes arrays of char pointers ended by a null. The pointers lead into argv and
  // envs, so both must stay alive and unchanged until the call is done.
  for (const auto& [k, v] : Env()) envs.push_back(k + "=" + v);
  std::vector<char*> av, ev;
  for (auto& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  for (auto& e : envs) ev.push_back(e.data());
  ev.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, bin.c_str(), nullptr, nullptr, av.data(), ev.data()), 0);
  // Waits at most 200 times 25 ms, 5 seconds, for the server's pipe to appear; a client started
  // earlier would have nothing to connect to.
  for (int i = 0; i < 200 && !std::filesystem::exists(dir_ + "/quarnc.elevator.v1"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));

  TorvikRun r = Cmd("browse-vss-components", "", true);
  ::kill(pid, SIGTERM);
  // The server is stopped and reaped before the checks, so a failed check leaves no child process
  // behind.
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "# elevated run\n[\"{" + std::string(kAlpha) + "}\",\"Alpha\"]\n");
  // A single initialisation in the shared log means that the library was loaded for the elevated
  // run and not a second time by the client.
  EXPECT_EQ(Count("shadowkit_library_init"), 1u);
}

TEST_F(TorvikVss, MissingLibraryEndsTheProcess) {
  // A copy of torvik in a folder without the library.
  std::filesystem::create_directories(tmp_ / "install");
  std::filesystem::copy_file(tests::support::BuildDir() + "/torvik/torvik", tmp_ / "install/torvik");
  // The vendor folder comes along so that the library is what this install lacks.
  std::filesystem::copy(tests::support::BuildDir() + "/torvik/vendor", tmp_ / "install/vendor",
                        std::filesystem::copy_options::recursive);
  Vssadmin(WriterBlock("Alpha", kAlpha));
  Scenario("");
  TorvikRun r = Cmd("browse-vss-components", tmp_ / "install/torvik");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // Only the start and the end of the message are compared, because the text between the brackets
  // comes from the system's loader.
  EXPECT_EQ(r.err.rfind("ERROR: Couldn't load component 'shadowkit.win64.dll': (", 0), 0u) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - 2), ")\n") << r.err;
}

TEST_F(TorvikVss, FailedLibraryInitialisationEndsTheProcess) {
  Vssadmin(WriterBlock("Alpha", kAlpha));
  // Makes the first library_init call fail with error 5, which the message below spells out as
  // "Access is denied."
  Scenario("fail library_init 1 5\n");
  TorvikRun r = Cmd("browse-vss-components");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR: Couldn't load component 'shadowkit.win64.dll': (DLLInit: Syscall: Access is denied.)\n");
}

}  // namespace
