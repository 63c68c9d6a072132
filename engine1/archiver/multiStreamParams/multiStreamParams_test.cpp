/*
 * Checks the JSON form of a request, the renaming of equal names and the environment of a child,
 * then starts real programs to see how Run behaves. RunToText is the shared way into Run: it reads
 * the output to its end and returns it as text, or the error. The tests that start programs need
 * sh, printf and sleep to be installed.
 */
#include "engine1/archiver/multiStreamParams/multiStreamParams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/proc_tree.h"

namespace engine1::archiver::multiStreamParams {
namespace {

using lib::context::Context;

TEST(MultiStreamParams, DuplicateNamesBecomeUnique) {
  MultiStreamParams m;
  // By the time the last name is reached, the third entry has been given "db.sql__0001", so the
  // last one gets a second suffix.
  for (const char* n : {"db.sql", "", "db.sql", "", "db.sql__0001"}) m.Add("x", {}, false, "", {}, false, "", "", n);
  m.FixDuplicateNames();
  std::vector<std::string> got;
  for (const auto& c : m.Commands) got.push_back(c.SaveAsName);
  EXPECT_EQ(got, (std::vector<std::string>{"db.sql", "__UNTITLED_FILE__", "db.sql__0001", "__UNTITLED_FILE____0001",
                                           "db.sql__0001__0001"}));
}

TEST(MultiStreamParams, EncodedInFieldOrderAndReadWithoutRegardToCase) {
  MultiStreamParams m;
  m.Add("mysqldump", std::vector<std::string>{"--all", "a<b"}, false, "", std::map<std::string, std::string>{{"Z", "1"}, {"A", "2"}},
        true, "in", "/tmp", "db.sql");
  m.Add("cmd", {}, true, "cmd /c dir", {}, false, "", "", "");
  auto text = m.SaveAs();
  ASSERT_TRUE(text) << text.error().Text();
  // Env comes out as A, Z because std::map sorts its keys, and '<' is written as an escape. Args
  // and Env that are not set are written as null, which keeps them apart from empty ones.
  EXPECT_EQ(*text,
            R"({"Commands":[{"BinName":"mysqldump","Args":["--all","a\u003cb"],"HasWinNativeArgs":false,)"
            R"("WinNativeCmdline":"","Env":{"A":"2","Z":"1"},"InheritEnv":true,"StdinContent":"in",)"
            R"("WorkingDir":"/tmp","SaveAsName":"db.sql"},{"BinName":"cmd","Args":null,"HasWinNativeArgs":true,)"
            R"("WinNativeCmdline":"cmd /c dir","Env":null,"InheritEnv":false,"StdinContent":"","WorkingDir":"",)"
            R"("SaveAsName":""}]})");
  MultiStreamParams back;
  ASSERT_FALSE(back.LoadFrom(*text));
  ASSERT_EQ(back.Commands.size(), 2u);
  EXPECT_EQ(back.Commands[0].Env->at("Z"), "1");
  EXPECT_EQ(*back.Commands[0].Args, (std::vector<std::string>{"--all", "a<b"}));
  EXPECT_TRUE(back.Commands[1].HasWinNativeArgs);

  MultiStreamParams folded;
  ASSERT_FALSE(folded.LoadFrom(R"({"commands":[{"BINNAME":"x","inheritenv":true,"extra":{"a":[1]},"saveAsName":"n"}]})"));
  ASSERT_EQ(folded.Commands.size(), 1u);
  EXPECT_EQ(folded.Commands[0].BinName, "x");
  EXPECT_TRUE(folded.Commands[0].InheritEnv);
  EXPECT_EQ(folded.Commands[0].SaveAsName, "n");
  // A key that is absent leaves Args unset, which is not the same as an empty list.
  EXPECT_FALSE(folded.Commands[0].Args);

  // Empty text, text that is cut off, a number for a string and a string for a bool must each be
  // refused. Every case gets a new object, so none starts with what another left behind.
  for (const char* bad : {"", "{", R"({"Commands":[{"BinName":1}]})", R"({"Commands":[{"InheritEnv":"yes"}]})"}) {
    MultiStreamParams m2;
    EXPECT_TRUE(m2.LoadFrom(bad)) << bad;
  }
}

TEST(StreamParam, EnvironmentLeavesTheEngineSettingsOut) {
  // The filter goes by the bare prefix, so "QUARN" and "QUARNX" are dropped too. "QUAR" is too
  // short to match, and "quarn_lower" stays because this test heeds letter case, unlike the
  // matching of names.
  const std::vector<std::string> engine = {"QUARN_ENGINE1_PASSWORD=secret", "QUARN=bare", "QUARNX=1", "QUAR=kept",
                                           "Path=/old", "HOME=/root", "quarn_lower=kept"};
  StreamParam none;
  EXPECT_TRUE(none.Environment(engine).empty());
  StreamParam p;
  p.InheritEnv = true;
  p.Env = std::map<std::string, std::string>{{"PATH", "/new"}, {"EXTRA", "e"}};
  auto env = p.Environment(engine);
  // "Path" is gone because "PATH" replaced it. EXTRA comes before PATH since the entries of Env
  // are added in key order.
  std::vector<std::pair<std::string, std::string>> want = {
      {"QUAR", "kept"}, {"HOME", "/root"}, {"quarn_lower", "kept"}, {"EXTRA", "e"}, {"PATH", "/new"}};
  EXPECT_EQ(env, want);
  StreamParam only;
  only.Env = std::map<std::string, std::string>{{"A", "1"}};
  EXPECT_EQ(only.Environment(engine), (std::vector<std::pair<std::string, std::string>>{{"A", "1"}}));
}

Result<std::string> RunToText(const StreamParam& p, const Context& ctx = Context::Background()) {
  std::string out;
  Error err = p.Run(ctx, [&](lib::io::Reader& r) -> Error {
    std::vector<uint8_t> buf(4096);
    for (;;) {
      auto n = r.Read(buf);
      // The end of the output counts as success; another read error goes back through Run to the
      // caller. Text gathered before a failure is dropped.
      if (!n) return lib::errors::Is(n.error(), lib::io::Eof()) ? Error() : n.error();
      out.append(reinterpret_cast<const char*>(buf.data()), *n);
    }
  });
  if (err) return lib::Fail(err);
  return out;
}

TEST(StreamParam, RunsTheProgramWithItsInputFolderAndCommandLine) {
  StreamParam p;
  p.BinName = "sh";
  // Each command shows one setting: pwd the folder, cat the input and printf the variable, whose
  // space survives because of the quotes.
  p.Args = std::vector<std::string>{"-c", "pwd; cat; printf '%s' \"$A\""};
  p.WorkingDir = "/usr";
  p.StdinContent = "input\n";
  p.Env = std::map<std::string, std::string>{{"A", "a b"}};
  EXPECT_EQ(RunToText(p).value(), "/usr\ninput\na b");

  // A raw command line is split by the Windows rules; the program is BinName.
  StreamParam raw;
  raw.BinName = "printf";
  raw.HasWinNativeArgs = true;
  // The first word stands in the program's place and is not passed on. The rest gives three
  // arguments: %s|%s, then a b, then c"d, where the backslash makes the quote a plain character.
  raw.WinNativeCmdline = R"(whatever.exe "%s|%s" "a b" c\"d)";
  EXPECT_EQ(RunToText(raw).value(), "a b|c\"d");

  StreamParam failing;
  failing.BinName = "sh";
  // The output is read in full, yet the exit code turns the whole run into an error.
  failing.Args = std::vector<std::string>{"-c", "printf x; exit 7"};
  EXPECT_EQ(RunToText(failing).error().Text(), "exit status 7");
  StreamParam missing;
  missing.BinName = "no-such-program-anywhere";
  EXPECT_FALSE(RunToText(missing));
}

TEST(StreamParam, AConsumerThatGivesUpOrACancelStopsTheProgram) {
  StreamParam p;
  p.BinName = "sh";
  // The loop has no end of its own, so Run must return although the output was not read to its
  // end.
  p.Args = std::vector<std::string>{"-c", "while :; do echo data; done"};
  Error err = p.Run(Context::Background(), [](lib::io::Reader& r) -> Error {
    std::vector<uint8_t> buf(10);
    (void)r.Read(buf);
    return lib::errors::New("consumer failed");
  });
  EXPECT_EQ(err.Text(), "consumer failed");

  StreamParam sleeper;
  sleeper.BinName = "sleep";
  sleeper.Args = std::vector<std::string>{"30"};
  auto [ctx, cancel] = lib::context::WithCancel(Context::Background());
  // The cancel comes once the program runs; left to itself it would end well.
  pid_t running = -1;
  // A second thread is needed because RunToText blocks this one. The process ID is read only after
  // the join, so the two threads do not touch it at once.
  std::thread stopper([c = cancel, &running] {
    running = tests::support::WaitChild(::getpid(), {"sleep", "30"});
    c();
  });
  auto r = RunToText(sleeper, ctx);
  stopper.join();
  ASSERT_GT(running, 0) << "the program never ran";
  EXPECT_FALSE(r);
  // Checked right after Run has returned: the program has to be gone by then, not at some later
  // time.
  EXPECT_FALSE(tests::support::Runs(running)) << "the program outlived the cancel";
}

}  // namespace
}  // namespace engine1::archiver::multiStreamParams
