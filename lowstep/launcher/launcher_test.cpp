/*
 * Runs the launcher against a scripted shell that can fail a chosen step, records the calls made
 * and counts the objects still held, so no real desktop is needed. RunWith performs one whole run
 * and gathers the results that most launch tests then compare. One test uses the Linux shell
 * instead, where the desktop's classes are not registered. The remaining tests call the status
 * formatting, the number reading and the script parser directly.
 */
#include "lowstep/launcher/launcher.h"

#include <gtest/gtest.h>

namespace lowstep::launcher {
namespace {

namespace sw = sablefin::winsys;
using shell::ScriptedShell;
using shell::ShellScript;

struct Ran {
  int code;
  std::string out;
  std::vector<std::string> calls;
  // Objects taken but not released when the run ended.
  size_t live;
};

Ran RunWith(const std::vector<std::u16string>& args, ShellScript script = {}, std::u16string cwd = u"/home/u") {
  ScriptedShell sh(std::move(script));
  sw::BuiltInMessages m;
  std::u16string out;
  int code = Run(args, cwd, sh, m, out);
  // Collected while the scripted shell still exists, since it is destroyed on return.
  return {code, sw::ToUtf8(out), sh.Calls(), sh.Live()};
}

std::string Executed(const Ran& r) {
  for (const auto& c : r.calls) {
    // The prefix is 13 characters long, "ShellExecute" and a tab; what follows is the
    // tab-separated argument list. A run that never got that far gives an empty string.
    if (c.rfind("ShellExecute\t", 0) == 0) return c.substr(13);
  }
  return "";
}

TEST(Launch, TheRequestReachesTheShellAsGivenOrWithItsDefaults) {
  // In the first row the empty third argument keeps the directory empty although /w is current,
  // and "abc" reads as 0. With the file alone, the directory becomes /w and the show value stays
  // 1. In the third row "  -3x" reads as -3 and the sixth argument is ignored.
  struct {
    std::vector<std::u16string> args;
    std::u16string cwd;
    std::string want;
  } cases[] = {
      {{u"x.exe", u"", u"", u"", u"abc"}, u"/w", "x.exe\tbstr:\tbstr:\tbstr:\ti4:0"},
      {{u"x.exe"}, u"/w", "x.exe\tbstr:\tbstr:/w\tbstr:\ti4:1"},
      {{u"C:\\a b\\y.exe", u"-q \"z\"", u"C:\\d", u"runas", u"  -3x", u"ignored"}, u"/w",
       "C:\\a b\\y.exe\tbstr:-q \"z\"\tbstr:C:\\d\tbstr:runas\ti4:-3"},
      {{u"doc.txt", u"p"}, u"/\u00E9t\u00E9", "doc.txt\tbstr:p\tbstr:/\xC3\xA9t\xC3\xA9\tbstr:\ti4:1"},
      // A current folder past the buffer is not cut: the default stays empty.
      {{u"x.exe"}, std::u16string(kDirectoryBuffer, u'd'), "x.exe\tbstr:\tbstr:\tbstr:\ti4:1"},
      {{u"x.exe"}, std::u16string(kDirectoryBuffer - 1, u'd'),
       "x.exe\tbstr:\tbstr:" + std::string(kDirectoryBuffer - 1, 'd') + "\tbstr:\ti4:1"},
  };
  for (const auto& c : cases) {
    Ran r = RunWith(c.args, {}, c.cwd);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Executed(r), c.want);
    EXPECT_EQ(r.live, 0u);  // every object taken on the way was released
    EXPECT_EQ(r.calls.back(), "CoUninitialize");
  }
}

TEST(Launch, NoArgumentDoesNothing) {
  Ran r = RunWith({});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  // Not even the initialization is called.
  EXPECT_TRUE(r.calls.empty());
}

TEST(Launch, AFailedStepIsOneLineAndExitCode1) {
  // The rows follow the order of the calls in a run. Each one fails a single step, so the steps
  // before it succeed and the line must name exactly that call.
  struct {
    const char* step;
    std::uint32_t status;
    std::string line;
  } cases[] = {
      {"coinitialize", 0x80004005, "Call to CoInitialize() failed: 0x80004005: Unspecified error\n"},
      {"shellwindows", 0x80040154, "Call to CoCreateInstance(CLSID_ShellWindows) failed: 0x80040154: Class not registered\n"},
      {"findwindow", 0x80004005, "Call to FindWindowSW() failed: 0x80004005: Unspecified error\n"},
      {"serviceprovider", 0x80004002, "Call to QueryInterface(IServiceProvider) failed: 0x80004002: No such interface supported\n"},
      {"topbrowser", 0x80004002, "Call to QueryService(SID_STopLevelBrowser) failed: 0x80004002: No such interface supported\n"},
      {"activeview", 0x80004005, "Call to QueryActiveShellView() failed: 0x80004005: Unspecified error\n"},
      {"viewinterface", 0x80004002, "Call to spView->QueryInterface(riid) failed: 0x80004002: No such interface supported\n"},
      {"itemobject", 0x80004005, "Call to GetItemObject() failed: 0x80004005: Unspecified error\n"},
      {"folderview", 0x80004002, "Call to spdispView->QueryInterface(riid) failed: 0x80004002: No such interface supported\n"},
      {"application", 0x80040201, "Call to get_Application() failed: 0x80040201: IDispatch error #1\n"},
      {"shelldispatch", 0x80004002, "Call to QueryInterface(IShellDispatch2) failed: 0x80004002: No such interface supported\n"},
      {"shellexecute", 0x80070005, "Call to ShellExecute() failed: 0x80070005: Access is denied.\n"},
  };
  for (const auto& c : cases) {
    ShellScript s;
    s.failures[c.step] = sw::Status(c.status);
    Ran r = RunWith({u"x.exe"}, s);
    EXPECT_EQ(r.code, 1) << c.step;
    EXPECT_EQ(r.out, c.line);
    // A failed run returns without uninitializing. The live count is not compared here, because
    // objects taken before the failure are deliberately left unreleased.
    EXPECT_NE(r.calls.back(), "CoUninitialize") << c.step;
  }
}

TEST(Launch, ASearchWithoutAWindowFailsThatStep) {
  ShellScript s;
  s.noWindow = true;
  Ran r = RunWith({u"x.exe"}, s);
  EXPECT_EQ(r.code, 1);
  // The search itself reported no error, so both the status and the text in this line come from
  // the launcher and not from the message table.
  EXPECT_EQ(r.out, "Call to FindWindowSW() failed: 0x80004005: No desktop window was found.\n");
  // Nothing was started.
  EXPECT_EQ(Executed(r), "");
}

TEST(Launch, WithoutADesktopShellTheFirstStepFails) {
  // Initialization succeeds on this shell, so the first call to fail is the one that creates the
  // window list.
  auto sh = shell::LinuxShell();
  sw::BuiltInMessages m;
  std::u16string out;
  EXPECT_EQ(launcher::Run({u"x.exe"}, u"/", *sh, m, out), 1);
  EXPECT_EQ(sw::ToUtf8(out), "Call to CoCreateInstance(CLSID_ShellWindows) failed: 0x80040154: Class not registered\n");
}

TEST(FormatHresult, EightLowerCaseDigitsAndTheText) {
  sw::BuiltInMessages m;
  // The number is padded to eight digits, so 0x5 prints as 0x00000005. Its digits are lower case
  // even where the message text repeats the status in upper case, as in the last row.
  struct {
    std::uint32_t status;
    std::string want;
  } cases[] = {
      {0x8000FFFF, "0x8000ffff: Catastrophic failure"},
      {0x5, "0x00000005: Access is denied."},
      {0x80040205, "0x80040205: IDispatch error #5"},
      {0xC0DE0001, "0xc0de0001: Unknown error 0xC0DE0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(sw::ToUtf8(FormatHresult(m, sw::Status(c.status))), c.want);
}

TEST(ParseShow, LikeTheCLibrarysIntegerReading) {
  // A sign, leading blanks and trailing letters are covered, as is a number too large for 32 bits,
  // which stops at 2147483647.
  struct {
    std::u16string in;
    std::int32_t want;
  } cases[] = {{u"3", 3}, {u"  7", 7}, {u"-2", -2}, {u"+5x", 5}, {u"abc", 0}, {u"", 0}, {u"99999999999", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(ParseShow(c.in), c.want);
}

TEST(ShellScriptFile, BadLinesSayWhere) {
  std::string why;
  // An unknown step name is refused when the script is read; the message gives the line number and
  // quotes the line.
  EXPECT_FALSE(shell::ParseShellScript("fail nosuchstep 0x1\n", why));
  EXPECT_EQ(why, "line 1: a step and a status are expected: fail nosuchstep 0x1");
  // A comment line is skipped, and the record path runs to the end of its line, so it may hold a
  // blank.
  auto ok = shell::ParseShellScript("# comment\nfail activeview 0x80004005\nnowindow\nrecord /tmp/x y\n", why);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->failures.at("activeview"), sw::Status(0x80004005));
  EXPECT_TRUE(ok->noWindow);
  EXPECT_EQ(ok->recordPath, "/tmp/x y");
}

}  // namespace
}  // namespace lowstep::launcher
