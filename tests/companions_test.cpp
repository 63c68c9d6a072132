// The companion programs as their callers start them: the built sablefin and lowstep as
// children, on this machine's own platform layers and on fixture files.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::ReadWhole;
using tests::support::RunProgram;
using tests::support::TorvikRun;
using tests::support::WriteFile;

std::string Sablefin() { return tests::support::BuildDir() + "/sablefin/sablefin"; }
std::string Lowstep() { return tests::support::BuildDir() + "/lowstep/lowstep"; }

// Only ASCII input comes out as valid UTF-16LE, because each byte simply gets a zero high byte. A
// newline becomes CR LF and no byte order mark is added: "a\n" gives 61 00 0D 00 0A 00.
std::string Utf16le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    // The explicit length keeps the zero byte; built from the bare literal, the string would end
    // after '\r'.
    if (c == '\n') out += std::string("\r\0", 2);
    out += c;
    out += '\0';
  }
  return out;
}

TEST(SablefinProgram, OnThisMachineThereIsNoSqlServer) {
  TorvikRun list = RunProgram(Sablefin(), {"--list", "--authmode", "windows"});
  EXPECT_EQ(list.code, 1);
  EXPECT_EQ(list.out, "");
  // The number in parentheses is the same 32-bit code read as signed: 0x800A0E7A is 2148142714,
  // and less 4294967296 that is -2146824582.
  EXPECT_EQ(list.err, Utf16le("Couldn't connect to database: No supported connection driver was found\n"
                              "Error: Unknown error 0x800A0E7A (-2146824582)\n"));
  TorvikRun backup = RunProgram(Sablefin(), {"--authmode", "windows", "--database", "d", "--full"});
  EXPECT_EQ(backup.code, 2);
  // Backup errors are compared as plain bytes, whereas the text of a failed --list above is
  // UTF-16.
  EXPECT_EQ(backup.err, "Couldn't create VDI component: Class not registered (ensure SQLVDI.dll is registered?)\n");
  TorvikRun usage = RunProgram(Sablefin(), {});
  EXPECT_EQ(usage.code, 255);
  EXPECT_EQ(usage.err, "Missing auth mode\n");
}

class SablefinFixture : public ::testing::Test {
 protected:
  TorvikRun Run(const std::string& fixture, std::vector<std::string> args, const std::string& input = "") {
    WriteFile(tmp_ / "sqlserver.txt", "record " + (tmp_ / "calls.log") + "\ntimeouts 20 5000 5000 5000\n" + fixture);
    return RunProgram(Sablefin(), std::move(args), {{"QUARN_SQLSERVER_FILE", tmp_ / "sqlserver.txt"}}, input);
  }
  std::string Calls() { return ReadWhole(tmp_ / "calls.log"); }
  tests::support::TempDir tmp_{"sablefin"};
};

TEST_F(SablefinFixture, ListsTheServersDatabasesInUtf16) {
  // The input holds two lines, but only "pw" is expected in the connection string. The fixture
  // also offers tempdb, which must not appear in the listing, while a name with a space must stay
  // whole.
  TorvikRun r = Run("provider MSOLEDBSQL open\ndatabase master\ndatabase tempdb\ndatabase Sales 2024\n",
                    {"--list", "--authmode", "native", "--username", "sa"}, "pw\nrest");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, Utf16le("master\nSales 2024\n"));
  EXPECT_NE(Calls().find("User ID=sa;Password=pw;"), std::string::npos) << Calls();
}

TEST_F(SablefinFixture, StreamsTheBackupAndExitsByHowItEnded) {
  // The doubled backslashes leave the escapes as text in the fixture, to be decoded by its reader.
  // The fill byte 0x5a is 'Z', so the whole output is 10 + 200000 + 4 bytes.
  const std::string blocks = "provider SQLOLEDB open\nwrite header\\x00\\x01\\r\\n\nfill 200000 0x5a\nwrite tail\n";
  TorvikRun good = Run(blocks, {"--authmode", "windows", "--database", "shop", "--differential"});
  EXPECT_EQ(good.code, 0) << good.err;
  // The length 10 counts "header" and four control bytes; without it the literal would end at its
  // embedded zero.
  EXPECT_EQ(good.out, std::string("header\0\1\r\n", 10) + std::string(200000, 'Z') + "tail");
  EXPECT_NE(Calls().find("BACKUP DATABASE [shop] TO VIRTUAL_DEVICE = '{"), std::string::npos) << Calls();
  // The statement is matched in two pieces around the braces, which leaves the device name between
  // them unchecked.
  EXPECT_NE(Calls().find("}' WITH DIFFERENTIAL\n"), std::string::npos) << Calls();

  // Every HRESULT leaves the process as the one code that stands for them.
  TorvikRun aborted = Run(blocks + "abort 0x80770004\n", {"--authmode", "windows", "--database", "shop", "--full"});
  EXPECT_EQ(aborted.code, 100);
  EXPECT_NE(aborted.err.find("Couldn't get VDI command: SQL transfer cancelled.\n"), std::string::npos) << aborted.err;
  // Here the data is followed by a failing statement, so the exit code must report failure even
  // though blocks were supplied.
  TorvikRun late = Run(blocks + "statement fails-after-close 0x80040E14 Write on \"x\" failed\n",
                       {"--authmode", "windows", "--database", "shop", "--full"});
  EXPECT_EQ(late.code, 100);
  EXPECT_EQ(late.err, "Query failed: Write on \"x\" failed\n");
}

TEST_F(SablefinFixture, AnUnreadableFixtureIsSaid) {
  TorvikRun r = Run("provider X sometimes\n", {"--list", "--authmode", "windows"});
  EXPECT_EQ(r.code, 255);
  EXPECT_NE(r.err.find("line 3: missing, open or error is expected: provider X sometimes"), std::string::npos) << r.err;
}

TEST(LowstepProgram, StartsThroughTheShellOrSaysWhichStepFailed) {
  tests::support::TempDir tmp{"lowstep"};
  TorvikRun none = RunProgram(Lowstep(), {});
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.out + none.err, "");
  TorvikRun noShell = RunProgram(Lowstep(), {"x.exe"});
  EXPECT_EQ(noShell.code, 1);
  // Failure text is expected on standard output, not standard error.
  EXPECT_EQ(noShell.out, "Call to CoCreateInstance(CLSID_ShellWindows) failed: 0x80040154: Class not registered\n");

  WriteFile(tmp / "shell.txt", "record " + (tmp / "calls.log") + "\n");
  std::map<std::string, std::string> env{{"QUARN_DESKTOP_SHELL_FILE", tmp / "shell.txt"}};
  // Only the program name is given, yet the log must show the path passed last here as the third
  // ShellExecute field, and 1 as the final value.
  TorvikRun started = RunProgram(Lowstep(), {"notepad.exe"}, env, "", tmp.Path());
  EXPECT_EQ(started.code, 0) << started.out;
  EXPECT_EQ(started.out, "");
  EXPECT_NE(ReadWhole(tmp / "calls.log").find("ShellExecute\tnotepad.exe\tbstr:\tbstr:" + tmp.Path() + "\tbstr:\ti4:1\n"),
            std::string::npos)
      << ReadWhole(tmp / "calls.log");

  WriteFile(tmp / "shell.txt", "fail activeview 0x80004005\n");
  // The same environment now leads to the rewritten fixture. The non-numeric fifth argument must
  // not stop the program before it reaches the shell view step.
  TorvikRun failed = RunProgram(Lowstep(), {"x.exe", "", "", "", "abc"}, env);
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "Call to QueryActiveShellView() failed: 0x80004005: Unspecified error\n");
}

}  // namespace
