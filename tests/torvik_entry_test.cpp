// torvik's entry as a program: modes, the stream argument line, the time-zone check and
// the exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lib/encoding/base64/base64.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using Outcome = tests::support::TorvikRun;
using tests::support::BuildDir;

Outcome Torvik(std::vector<std::string> args, std::map<std::string, std::string> env = {},
               std::string input = "") {
  return tests::support::RunTorvik(std::move(args), std::move(env), input);
}

std::string StreamLine(const std::string& json) { return lib::encoding::base64::EncodeToString(json); }

TEST(TorvikEntry, VersionAndUsage) {
  Outcome v = Torvik({"version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out, "20.2.0\n");
  EXPECT_EQ(v.err, "");

  // What a person asks for is on standard output; a missing or unknown mode is a
  // failure, with the modes on standard error.
  Outcome help = Torvik({"help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  for (const char* mode : {"\n  cmd -Action=NAME", "\n  engine VERB", "\n  stream ", "\n  version ", "\n  help "}) {
    EXPECT_NE(help.out.find(mode), std::string::npos) << mode << "\n" << help.out;
  }
  EXPECT_TRUE(help.out.starts_with("Usage: torvik MODE")) << help.out;
  EXPECT_NE(help.out.find("docs/engine.md"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("\"torvik engine help\""), std::string::npos) << help.out;
  for (auto word : {"--help", "-help", "-h"}) {
    Outcome h = Torvik({word});
    EXPECT_EQ(h.code, 0) << word;
    EXPECT_EQ(h.out, help.out) << word;
    EXPECT_EQ(h.err, "") << word;
  }
  Outcome none = Torvik({});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, help.out);
  for (std::string word : {"foo", "Version", "profiling", "HELP"}) {
    Outcome u = Torvik({word});
    EXPECT_EQ(u.code, 1) << word;
    EXPECT_EQ(u.out, "") << word;
    EXPECT_EQ(u.err, "torvik: unknown mode \"" + word + "\"\n\n" + help.out) << word;
  }
  // Asked outside the installation folder, where the time-zone data is not: help
  // needs none.
  tests::support::TempDir elsewhere("qhelp");
  Outcome away = tests::support::RunProgram(BuildDir() + "/torvik/torvik", {"--help"}, {}, "", elsewhere.Path());
  EXPECT_EQ(away.code, 0) << away.err;
  EXPECT_EQ(away.out, help.out);

  Outcome p = Torvik({"profiling-check"});
  EXPECT_EQ(p.code, 1);
  EXPECT_EQ(p.out + p.err, "");
}

// Every child a GUI starts gets a cancel pipe; one that has ended leaves neither its
// socket nor its lock file in the pipe folder.
TEST(TorvikEntry, EndedChildrenLeaveNoCancelPipeBehind) {
  tests::support::TempDir pipes("qpipe");
  for (int i = 0; i < 50; i++) {
    char key[40];
    std::snprintf(key, sizeof key, "00000000-0000-4000-8000-%012d", i);
    Outcome v = Torvik({"version"}, {{"QUARN_PIPE_DIR", pipes.Path()}, {"QUARN_TERMINATE", key}});
    ASSERT_EQ(v.code, 0) << v.err;
    ASSERT_EQ(v.err, "");
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(pipes.Path())) {
    if (e.path().filename().string().find("quarn.process.") != std::string::npos) left.push_back(e.path().filename());
  }
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST(TorvikEntry, StreamLineSelectsTheMode) {
  struct Case {
    std::string input;
    int code;
    std::string out, err;
  };
  const Case cases[] = {
      {StreamLine(R"(["version"])"), 0, "20.2.0\n", ""},
      {StreamLine(R"(["version"])") + "\r\n", 0, "20.2.0\n", ""},
      {StreamLine(R"(["version","extra"])") + "\nrest of input\n", 0, "20.2.0\n", ""},
      {StreamLine("[]"), 1, "", "Usage: torvik version\n"},
      {StreamLine("null"), 1, "", "Usage: torvik version\n"},
      {StreamLine(R"(["stream"])"), 1, "", "Usage: torvik version\n"},
      {StreamLine(R"(["foo"])"), 1, "", "Usage: torvik version\n"},
      {"", 1, "", "torvik stream: parse error: Unexpected end of data near offset 0 of ''\n"},
      {"%%%\n", 1, "", "torvik stream: illegal base64 data at input byte 0\n"},
      {"WyJ2ZXJzaW9uIl0\n", 1, "", "torvik stream: illegal base64 data at input byte 12\n"},
  };
  for (const auto& c : cases) {
    Outcome r = Torvik({"stream"}, {}, c.input);
    EXPECT_EQ(r.code, c.code) << c.input;
    EXPECT_EQ(r.out, c.out) << c.input;
    EXPECT_EQ(r.err, c.err) << c.input;
  }
  // A line that is base64 but not a list of strings.
  for (const char* json : {"[1]", "{}", "\"version\"", "[\"a\""}) {
    Outcome r = Torvik({"stream"}, {}, StreamLine(json));
    EXPECT_EQ(r.code, 1) << json;
    EXPECT_EQ(r.err.rfind("torvik stream: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // "stream" is a mode only as the first argument.
  Outcome r = Torvik({"version", "stream"});
  EXPECT_EQ(r.out, "20.2.0\n");

  // Long lines: a long argument reads whole, a line beyond any argument list's size is
  // refused once that much is read, and a line nested deeper than any list is refused.
  const std::string longArg(3 << 20, 'x');
  r = Torvik({"stream"}, {}, StreamLine(R"(["version",")" + longArg + R"("])") + "\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "20.2.0\n");
  r = Torvik({"stream"}, {}, std::string(size_t{17} << 20, 'A'));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "torvik stream: Line too long on standard input\n");
  r = Torvik({"stream"}, {}, StreamLine(std::string(23000, '[') + std::string(23000, ']')) + "\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("nested deeper than 1000 levels"), std::string::npos) << r.err;
}

TEST(TorvikEntry, TimeZoneDatabaseIsRequiredByEveryMode) {
  const std::string msg =
      "The environment variable ZONEINFO was set to a non-existent path. Please set ZONEINFO to "
      "vendor/tzdata/zoneinfo.zip and retry.\n";
  for (auto args : std::vector<std::vector<std::string>>{{"version"}, {}, {"engine", "init"}}) {
    Outcome r = Torvik(args, {{"ZONEINFO", "/nonexistent/zoneinfo.zip"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // One line behind the local date and time, "2020/06/15 13:45:07 ".
    ASSERT_GT(r.err.size(), 20u) << r.err;
    EXPECT_EQ(r.err.substr(20), msg);
    EXPECT_EQ(r.err[4], '/');
    EXPECT_EQ(r.err[13], ':');
  }
  // Without ZONEINFO, started outside its installation folder: it says where it must
  // run, not that a variable nobody set names a missing path.
  char elsewhere[] = "/tmp/torvik-elsewhere-XXXXXX";
  ASSERT_NE(::mkdtemp(elsewhere), nullptr);
  tests::support::TorvikRun away = tests::support::RunProgram(BuildDir() + "/torvik/torvik", {"version"}, {}, "", elsewhere);
  ::rmdir(elsewhere);
  EXPECT_EQ(away.code, 1);
  ASSERT_GT(away.err.size(), 20u) << away.err;
  EXPECT_EQ(away.err.substr(20), std::string("torvik runs in its installation folder, and its time-zone data was not found "
                                             "there: vendor/tzdata/zoneinfo.zip is missing in the working folder ") +
                                     elsewhere + ".\n");

  // A file that is there but holds no zones.
  char path[] = "/tmp/torvik-zoneinfo-XXXXXX";
  int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "not a zip", 9), 9);
  ::close(fd);
  Outcome r = Torvik({"version"}, {{"ZONEINFO", path}});
  ::unlink(path);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  ASSERT_GT(r.err.size(), 20u);
  EXPECT_EQ(r.err.substr(20), "Unable to load the timezone database.\n");
  // The default names the copy in the working directory; an absolute path works too.
  Outcome ok = Torvik({"version"}, {{"ZONEINFO", BuildDir() + "/torvik/vendor/tzdata/zoneinfo.zip"}});
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.out, "20.2.0\n");
}

TEST(TorvikEntry, EngineEntryErrors) {
  Outcome r = Torvik({"engine", "foo"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Missing device ID: QUARN_DEVICE_ID is not set\n");
  EXPECT_EQ(r.out, "");

  // The engine alone, as a person tries it: the verbs, as a failure.
  for (auto env : std::vector<std::map<std::string, std::string>>{{}, {{"QUARN_DEVICE_ID", "dev1"}}}) {
    r = Torvik({"engine"}, env);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("Usage: torvik engine VERB")) << r.err;
    EXPECT_NE(r.err.find("\n  backup "), std::string::npos) << r.err;
  }
  // The stream's list has no person behind it: its missing verb is the plain error.
  r = Torvik({"stream"}, {{"QUARN_DEVICE_ID", "dev1"}}, StreamLine(R"(["engine"])") + "\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Unrecognized action\n");

  r = Torvik({"engine", "Backup"}, {{"QUARN_DEVICE_ID", "dev1"}});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Unrecognized action 'Backup'\n");

  r = Torvik({"engine", "browse-oneshot"}, {{"QUARN_DEVICE_ID", "dev1"}});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Usage: browse-oneshot snapshotid [tree]\n");

  // Through the stream line, as a job starts its engine children.
  r = Torvik({"stream"}, {{"QUARN_DEVICE_ID", "dev1"}}, StreamLine(R"(["engine","nope"])") + "\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Unrecognized action 'nope'\n");
}

// Every file under the folder with its size: what a run that did something changes.
std::map<std::string, uintmax_t> Listing(const std::string& dir) {
  std::map<std::string, uintmax_t> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    out[e.path().lexically_relative(dir).string()] = e.is_regular_file() ? e.file_size() : 0;
  }
  return out;
}

// A verb's help and a flag it does not know run nothing: the vault, its locks and its
// snapshots stay as they were, and only the help or the error is written.
TEST(TorvikEntry, EngineHelpAndUnknownFlagsTouchNothing) {
  tests::support::TempDir dir("qhelp");
  const std::string vaultPath = dir.Path() + "/vault";
  std::filesystem::create_directories(vaultPath);
  const std::map<std::string, std::string> env = {
      {"QUARN_DEVICE_ID", "device-1"},
      {"QUARN_ENGINE1_PASSWORD", "vault key"},
      {"QUARN_ENGINE1_REPOSITORY", R"({"DestinationType":1002,"LocalcopyPath":")" + vaultPath + R"("})"}};
  Outcome r = Torvik({"engine", "init", "--help"}, env);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Usage: torvik engine init\n")) << r.out;
  EXPECT_TRUE(Listing(vaultPath).empty());

  r = Torvik({"engine", "init"}, env);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto before = Listing(vaultPath);

  Outcome list = Torvik({"engine", "help"});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.err, "");
  for (const char* verb : {"ls", "cat", "key", "find", "init", "list", "backup", "remove", "unlock", "cleanup", "restore",
                           "dedupsize", "lockaudit", "snapshots", "deepverify", "infoserver", "rebuild-index",
                           "browse-oneshot"}) {
    EXPECT_NE(list.out.find(std::string("\n  ") + verb + " "), std::string::npos) << verb << "\n" << list.out;
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"engine", verb, "--help"}, {"engine", verb, "-h"}, {"engine", "help", verb}}) {
      Outcome h = Torvik(args, env);
      EXPECT_EQ(h.code, 0) << verb << " " << h.err;
      EXPECT_EQ(h.err, "") << verb;
      EXPECT_TRUE(h.out.starts_with(std::string("Usage: torvik engine ") + verb)) << verb << "\n" << h.out;
      EXPECT_EQ(h.out.find("CONTROL"), std::string::npos) << verb;
    }
  }
  EXPECT_EQ(Listing(vaultPath), before);

  struct Case {
    std::vector<std::string> args;
    std::string flag;
  };
  const std::vector<Case> cases = {
      {{"cleanup", "-x"}, "-x"},
      {{"deepverify", "--fast"}, "-fast"},
      {{"rebuild-index", "-x"}, "-x"},
      {{"init", "--force=1"}, "-force"},
      {{"lockaudit", "-json"}, "-json"},
      {{"backup", "-nope", "L3RtcA=="}, "-nope"},
      {{"restore", "-nope", "-RestoreType=1", "latest"}, "-nope"},
      {{"snapshots", "-no-lock"}, "-no-lock"},
      {{"unlock", "-nope"}, "-nope"},
      {{"find", "-nope"}, "-nope"},
      {{"remove", "-nope", "-snapshotid", "abc"}, "-nope"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"engine"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome u = Torvik(args, env, "{}\n");
    EXPECT_NE(u.code, 0) << c.args[0];
    EXPECT_NE(u.err.find("flag provided but not defined: " + c.flag + "\n"), std::string::npos)
        << c.args[0] << "\n" << u.err;
    EXPECT_EQ(u.out.find("CONTROL"), std::string::npos) << c.args[0] << "\n" << u.out;
  }
  EXPECT_EQ(Listing(vaultPath), before);
}

// What an unset shell variable or a short path gives is refused with the reason: the
// engine runs in its installation folder and would back up, or restore into, that.
TEST(TorvikEntry, EngineRefusesPathsItWouldTakeFromItsFolder) {
  tests::support::TempDir dir("qpaths");
  tests::support::LocalVault vault(dir.Path());
  ASSERT_EQ(vault.init.code, 0) << vault.init.err;
  const std::string src = dir.Path() + "/src";
  std::filesystem::create_directories(src);
  { std::ofstream(src + "/f.txt") << "kept"; }
  const auto b64 = [](const std::string& s) { return lib::encoding::base64::EncodeToString(s); };

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> backups = {
      {{"backup", ""}, "Invalid include path (the path is empty)\n"},
      {{"backup", "-c", "item-1", "--", b64("")}, "Invalid include path (the path is empty)\n"},
      {{"backup", b64("src")}, "Invalid include path (\"src\" is not a full path)\n"},
      {{"backup", b64(src), b64("./src")}, "Invalid include path (\"./src\" is not a full path)\n"},
  };
  for (const Case& c : backups) {
    Outcome r = tests::support::RunEngine(c.args, vault.env);
    EXPECT_EQ(r.code, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find("CONTROL SNAPSHOTID"), std::string::npos) << r.out;
  }
  EXPECT_EQ(vault.Snapshots(), 0u);

  Outcome b = tests::support::RunEngine({"backup", "-c", "item-1", "--", b64(src)}, vault.env);
  ASSERT_EQ(b.code, 0) << b.err;
  const size_t at = b.out.find("CONTROL SNAPSHOTID ");
  ASSERT_NE(at, std::string::npos) << b.out;
  const std::string id = b.out.substr(at + 19, 64);

  for (const char* dest : {"rel-dest", "../up-dest", "./x", "~/x"}) {
    Outcome r = tests::support::RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dest, "--", id}, vault.env);
    EXPECT_EQ(r.code, 1) << dest;
    EXPECT_EQ(r.err, "The restore destination must be a full path.\n");
    EXPECT_EQ(r.out, "");
  }
  // No folder at all is the request's own error, once the snapshot is known.
  for (std::vector<std::string> dest : std::vector<std::vector<std::string>>{{"-RestoreDestPath", ""}, {}}) {
    std::vector<std::string> args{"restore", "-RestoreType", "0"};
    args.insert(args.end(), dest.begin(), dest.end());
    args.insert(args.end(), {"--", id});
    Outcome r = tests::support::RunEngine(args, vault.env);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.ends_with("No restore destination selected\n")) << r.err;
  }
  for (const char* left : {"rel-dest", "../up-dest", "x", "~", "src"}) {
    EXPECT_FALSE(std::filesystem::exists(BuildDir() + "/torvik/" + left)) << left;
  }
  // The refusals cost nothing: the snapshot restores into a full path, every byte.
  Outcome r = vault.Restore(id, dir.Path() + "/out");
  ASSERT_EQ(r.code, 0) << r.err;
  std::string restored;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path() + "/out")) {
    if (e.path().filename() == "f.txt") restored = tests::support::ReadWhole(e.path());
  }
  EXPECT_EQ(restored, "kept");
}

}  // namespace
