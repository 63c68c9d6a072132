/*
 * Checks the process layer in two ways: text functions are compared with expected strings, and
 * real children are started through sh and judged by their output lines and the error that comes
 * back. Sh builds a child from a shell script, and Lines gathers what Run passes to its two
 * callbacks. The working folder and the environment belong to the whole test process, so what one
 * test changes there is seen by those after it.
 */
#include "quarnc/process/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "quarnc/process/cmdline.h"

namespace quarnc::process {
namespace {

TEST(CommandLine, SplitsByTheWindowsRules) {
  struct Case {
    const char* line;
    // Backslashes escape only in front of a quote: three and a quote give one backslash and a
    // literal quote, four and a quote give two backslashes and a quote that opens or closes a
    // quoted part. Inside a quoted part, a doubled quote gives one quote and ends the part.
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {"prog", {"prog"}},
      {"prog \"abc\" d e", {"prog", "abc", "d", "e"}},
      {"prog a\\\\b d\"e f\"g h", {"prog", "a\\\\b", "de fg", "h"}},
      {"prog a\\\\\\\"b c d", {"prog", "a\\\"b", "c", "d"}},
      {"prog a\\\\\\\\\"b c\" d e", {"prog", "a\\\\b c", "d", "e"}},
      {"prog a\"b\"\" c d", {"prog", "ab\"", "c", "d"}},
      {"prog \"\" x", {"prog", "", "x"}},
      {"prog   \t a  ", {"prog", "a"}},
      {"\"C:\\Program Files\\x.exe\" \"a b\" c\\", {"C:\\Program Files\\x.exe", "a b", "c\\"}},
      {"\"prog\"x y", {"prog", "x", "y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.want) << c.line;
}

TEST(CommandLine, EscapedArgumentsSplitBackUnchanged) {
  std::vector<std::string> args = {"", "plain", "a b", "tab\there", "q\"uote", "trail\\",
                                   "sp trail\\", "\\\\\"x", "\\\\ \"", "a\\\\b"};
  EXPECT_EQ(EscapeArg(""), "\"\"");
  EXPECT_EQ(EscapeArg("a b"), "\"a b\"");
  EXPECT_EQ(EscapeArg("q\"uote"), "q\\\"uote");
  // The closing quote follows the last backslash, so that backslash is doubled; single, it would
  // escape the quote.
  EXPECT_EQ(EscapeArg("sp trail\\"), "\"sp trail\\\\\"");
  auto line = ComposeCommandLine("C:\\bin\\torvik.exe", args);
  auto back = SplitCommandLine(line);
  // One more than args, for the program name; stopping here keeps the indexing below inside back.
  ASSERT_EQ(back.size(), args.size() + 1) << line;
  EXPECT_EQ(back[0], "C:\\bin\\torvik.exe");
  for (size_t i = 0; i < args.size(); i++) EXPECT_EQ(back[i + 1], args[i]) << line;
}

TEST(CommandLine, RecognisesTheCommandInterpreter) {
  EXPECT_EQ(CommandInterpreterText("C:\\windows\\system32\\cmd.exe /c echo a & echo b"), "echo a & echo b");
  EXPECT_EQ(CommandInterpreterText("CMD /C  \"x y\" z"), "\"x y\" z");
  EXPECT_EQ(CommandInterpreterText("\"C:\\Windows\\System32\\Cmd.exe\" /c dir"), "dir");
  EXPECT_EQ(CommandInterpreterText("cmd.exe /k dir"), std::nullopt);
  // The switch has to stand alone: /cdir is not read as /c and dir.
  EXPECT_EQ(CommandInterpreterText("cmd.exe /cdir"), std::nullopt);
  EXPECT_EQ(CommandInterpreterText("notcmd.exe /c dir"), std::nullopt);
}

TEST(Process, ProgramNamesAndLookup) {
  EXPECT_EQ(PlatformProgramName("torvik.exe"), "torvik");
  EXPECT_EQ(PlatformProgramName("Dunmire.EXE"), "dunmire");
  EXPECT_EQ(PlatformProgramName("wbadmin"), "wbadmin");
  EXPECT_EQ(*FindProgram("/bin/sh"), "/bin/sh");
  auto sh = FindProgram("sh");
  ASSERT_TRUE(sh);
  EXPECT_TRUE(sh->ends_with("/sh"));
  EXPECT_FALSE(FindProgram("no-such-program-here"));

  // The working folder comes first, and the Windows names find the Linux files.
  char tmpl[] = "/tmp/qproc.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(tmpl);
  std::filesystem::copy_file("/bin/true", "torvik");
  auto t = FindProgram("torvik.exe");
  // Comes before the assertion, which leaves the test at once on failure and would strand later
  // tests in the temporary folder.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(tmpl);
  ASSERT_TRUE(t) << t.error().Text();
  EXPECT_EQ(*t, "./torvik");
}

TEST(Process, EnvironmentDropsOwnKeyAndAppliesOverrides) {
  setenv("QUARN_TERMINATE", "parent-key", 1);
  setenv("PROC_TEST_KEEP", "kept", 1);
  setenv("PROC_TEST_REPLACE", "old", 1);
  auto env = ApplyProcessEnvironment(Environment{{"PROC_TEST_REPLACE", "new"}, {"PROC_TEST_NEW", "a=b"}});
  auto has = [&](const std::string& e) { return std::find(env.begin(), env.end(), e) != env.end(); };
  EXPECT_TRUE(has("PROC_TEST_KEEP=kept"));
  EXPECT_TRUE(has("PROC_TEST_REPLACE=new"));
  EXPECT_FALSE(has("PROC_TEST_REPLACE=old"));
  EXPECT_TRUE(has("PROC_TEST_NEW=a=b"));
  for (const auto& e : env) EXPECT_FALSE(e.starts_with("QUARN_TERMINATE=")) << e;
  // Only the inherited key is dropped; one that the caller passes reaches the child.
  auto child = ApplyProcessEnvironment(Environment{{"QUARN_TERMINATE", "child-key"}});
  EXPECT_NE(std::find(child.begin(), child.end(), "QUARN_TERMINATE=child-key"), child.end());
  unsetenv("QUARN_TERMINATE");

  EXPECT_FALSE(IsQuarnSubprocessWithTerminator(std::nullopt));
  EXPECT_FALSE(IsQuarnSubprocessWithTerminator(Environment{{"QUARN_TERMINATE", "k"}}));
  // Both keys have to be there, and their presence is enough: the values here are empty.
  EXPECT_TRUE(IsQuarnSubprocessWithTerminator(Environment{{"QUARN_TERMINATE", ""}, {"QUARN_SUBPROCESS", ""}}));
}

LaunchableProcess Sh(const std::string& script) { return NewLaunchableProcess("sh", std::nullopt, {"-c", script}); }

// Both lists keep growing over several runs of one object, so a test that compares them takes a
// new object for each child.
struct Lines {
  std::vector<std::string> out, err;
  Error Run(const LaunchableProcess& p) {
    return p.Run(lib::context::Context::Background(), [&](const std::string& l) { out.push_back(l); },
                 [&](const std::string& l) { err.push_back(l); });
  }
};

// A line feed ends a line, and one carriage return before it, or at the end of the output, goes
// with it. Hence a, CR, b, CR, CR, LF keeps the inner CR and the first of the last two. Text after
// the last line feed is a line of its own, but a final line feed adds no empty one.
TEST(Process, SplitsOutputIntoLines) {
  struct Case {
    const char* printf;
    std::vector<std::string> want;
  } cases[] = {
      {"a\\r\\n\\r\\nb", {"a", "", "b"}},
      {"\\r", {""}},
      {"", {}},
      {"x\\n", {"x"}},
      {"\\n\\n", {"", ""}},
      {"a\\rb\\r\\r\\n", {"a\rb\r"}},
  };
  for (const auto& c : cases) {
    Lines l;
    ASSERT_FALSE(l.Run(Sh(std::string("printf '") + c.printf + "'"))) << c.printf;
    EXPECT_EQ(l.out, c.want) << c.printf;
    EXPECT_TRUE(l.err.empty());
  }
  Lines l;
  ASSERT_FALSE(l.Run(Sh("printf 'e1\\ne2' >&2")));
  EXPECT_EQ(l.err, (std::vector<std::string>{"e1", "e2"}));
}

TEST(Process, RunWaitJoinsLinesAndReportsExitStatus) {
  auto r = Sh("printf 'a\\nb\\n'; printf 'c\\nd' >&2; exit 3").RunWait(lib::context::Context::Background());
  // Lines are joined with nothing between them, so a and b become ab, and a failing exit status
  // does not discard them.
  EXPECT_EQ(r.Stdout, "ab");
  EXPECT_EQ(r.Stderr, "cd");
  ASSERT_TRUE(r.Err);
  EXPECT_EQ(r.Err.Text(), "exit status 3");
  auto empty = Sh("true").RunWait(lib::context::Context::Background());
  EXPECT_EQ(empty.Stdout, "");
  EXPECT_EQ(empty.Stderr, "");
  EXPECT_FALSE(empty.Err);
}

TEST(Process, FeedsStandardInputAndNeverItsOwn) {
  auto p = Sh("cat");
  // Far more than a Linux pipe holds by default (64 KiB). Input has to be written while output is
  // read, or cat would block on its full output and the writer on its full input.
  std::string big(300000, 'x');
  p.SetStdinString("hello\n" + big + "\n");
  auto r = p.RunWait(lib::context::Context::Background());
  EXPECT_FALSE(r.Err);
  EXPECT_EQ(r.Stdout, "hello" + big);
  // A child that stops reading early does not hold the run.
  auto q = Sh("head -c 1 >/dev/null");
  // The child takes one byte of 900,000 and ends, so the rest meets a closed pipe; that must not
  // count as a failure.
  q.SetStdinString(big + big + big);
  EXPECT_FALSE(q.RunWait(lib::context::Context::Background()).Err);
  EXPECT_EQ(Sh("cat").RunWait(lib::context::Context::Background()).Stdout, "");
}

TEST(Process, StartFailuresAreOneKnownError) {
  auto missing = NewLaunchableProcess("no-such-program-here", std::nullopt, {});
  Lines l;
  EXPECT_EQ(l.Run(missing), ErrCouldntStartProcess());
  EXPECT_EQ(ErrCouldntStartProcess().Text(), "Couldn't start process");
  EXPECT_NE(missing.RunPassthrough(lib::context::Context::Background()), ErrCouldntStartProcess());
  EXPECT_TRUE(missing.RunPassthrough(lib::context::Context::Background()));

  auto [ctx, cancel] = lib::context::WithCancel(lib::context::Context::Background());
  cancel();
  // The same child starts under a live context, so the refusal below comes from the cancelled one.
  EXPECT_EQ(l.Run(Sh("true")) , Error());
  EXPECT_EQ(Sh("true").Run(ctx, [](const std::string&) {}, [](const std::string&) {}), ErrCouldntStartProcess());
}

// execve would cut a value at its NUL, and the child would act on what comes before:
// "rm -- /data/a\0b" must not remove /data/a. Nothing is started, whatever the road.
TEST(Process, AValueHoldingANulStartsNothing) {
  const std::string dir = ::testing::TempDir() + "/nul-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string marker = dir + "/started";
  // The length is given because the constructor would otherwise stop at the NUL and leave just
  // "a".
  const std::string nul("a\0b", 3);
  LaunchableProcess inArg = Sh("touch " + marker);
  // Lands after the script, where sh -c takes it as $0 and would still run touch, so only a
  // refusal to start keeps the marker from appearing.
  inArg.Args.push_back(nul);
  LaunchableProcess inEnv = Sh("touch " + marker);
  inEnv.Env = Environment{{"X", nul}};
  LaunchableProcess inNative;
  inNative.SetNativeArgs("touch " + marker + " " + nul);
  for (const LaunchableProcess* p : {&inArg, &inEnv, &inNative}) {
    Lines l;
    Error e = l.Run(*p);
    ASSERT_TRUE(lib::errors::As<NulInArgumentError>(e)) << (e ? e.Text() : "started");
    EXPECT_EQ(e.Text().find('\0'), std::string::npos);
    EXPECT_NE(e.Text().find("holds a NUL character"), std::string::npos) << e.Text();
    EXPECT_TRUE(p->RunPassthrough(lib::context::Context::Background()));
    // The callback itself reports success, so an error here can only come from the run.
    EXPECT_TRUE(p->RunStreaming(lib::context::Context::Background(), [](lib::io::Reader&) { return Error(); }));
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
  std::filesystem::remove_all(dir);
}

TEST(Process, NativeCommandLinesRunThroughTheShell) {
  auto p = NewLaunchableProcess_Native("echo a & echo b");
  EXPECT_EQ(p.Command, "C:\\windows\\system32\\cmd.exe");
  EXPECT_EQ(p.WinNativeArgs, "C:\\windows\\system32\\cmd.exe /c echo a & echo b");
  EXPECT_TRUE(p.HasWinNativeArgs);
  EXPECT_TRUE(p.Args.empty());
  Lines l;
  ASSERT_FALSE(l.Run(p));
  // In a Linux shell the ampersand puts the first echo in the background, so either line may
  // arrive first.
  std::sort(l.out.begin(), l.out.end());
  EXPECT_EQ(l.out, (std::vector<std::string>{"a", "b"}));

  // A raw line for another program is split by the Windows rules.
  LaunchableProcess q;
  q.Env = Environment{{"KEEP", "1"}};
  q.SetStdinString("in");
  q.SetNativeArgs("x");
  // Set directly, so the line begins with printf and not with the command interpreter. It splits
  // into printf, %s|%s, a b and c"d, and printf then joins the last two with the bar.
  q.WinNativeArgs = "printf \"%s|%s\" \"a b\" c\\\"d";
  EXPECT_EQ(q.Env->at("KEEP"), "1");
  EXPECT_EQ(q.RunWait(lib::context::Context::Background()).Stdout, "a b|c\"d");
}

TEST(Process, RunUTF16DecodesLines) {
  // "hé\r\n" then "x" in UTF-16LE: the high byte of each line feed leads the next line.
  auto p = Sh("printf 'h\\000\\351\\000\\r\\000\\n\\000x\\000'");
  std::vector<std::string> out;
  ASSERT_FALSE(p.RunUTF16(lib::context::Context::Background(), [&](const std::string& l) { out.push_back(l); },
                          [](const std::string&) {}));
  // Unlike Run, RunUTF16 leaves the carriage return on the line.
  EXPECT_EQ(out, (std::vector<std::string>{"h\xc3\xa9\r", "x"}));
  // U+4E0A and U+010A hold the byte 10: their lines stay whole.
  auto wide = Sh("printf '\\012\\116\\012\\001\\n\\000y\\000'");
  out.clear();
  ASSERT_FALSE(wide.RunUTF16(lib::context::Context::Background(), [&](const std::string& l) { out.push_back(l); },
                             [](const std::string&) {}));
  // With the low byte first, \012\116 is U+4E0A and \012\001 is U+010A; only the unit 0A 00 ends a
  // line.
  EXPECT_EQ(out, (std::vector<std::string>{"\xe4\xb8\x8a\xc4\x8a", "y"}));
  // A name beyond the BMP (U+1F600, the pair D83D DE00) is that one character; a lone
  // half is U+FFFD.
  auto pair = Sh("printf 'a\\000=\\330\\000\\336\\n\\000\\000\\330z\\000'");
  out.clear();
  ASSERT_FALSE(pair.RunUTF16(lib::context::Context::Background(), [&](const std::string& l) { out.push_back(l); },
                             [](const std::string&) {}));
  // The equals sign is byte 3D, so =\330 reads as D83D and \000\336 as DE00, together U+1F600. The
  // second line opens with D800 and no partner; it is replaced alone, and the z after it survives.
  EXPECT_EQ(out, (std::vector<std::string>{"a\xf0\x9f\x98\x80", "\xef\xbf\xbdz"}));
  // Bytes a and b make one unit and c is left without a partner, which is an error.
  auto odd = Sh("printf 'abc'");
  EXPECT_TRUE(odd.RunUTF16(lib::context::Context::Background(), [](const std::string&) {}, [](const std::string&) {}));
}

}  // namespace
}  // namespace quarnc::process
