/*
 * Pins down how a script turns into PowerShell arguments, how JSON is picked out of a finished
 * run, and when an environment setting blocks a run. The argument and parsing tests work on
 * literal strings and hand-made results, so they start no process. Only the last test goes through
 * RunCommand, and it changes variables of the whole test process, which it puts back at its end.
 */
#include "quarnc/process/powershell/powershell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace quarnc::process::powershell {
namespace {

TEST(PowerShellArgs, EncodedScriptWithPreamble) {
  // The base64 texts come from printf | iconv -t UTF-16LE | base64.
  EXPECT_EQ(Arguments("Write-Output 1"),
            (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-EncodedCommand",
                                      "CgAkAEUAcgByAG8AcgBBAGMAdABpAG8AbgBQAHIAZQBmAGUAcgBlAG4AYwBlACAAPQAgACIAUwB0"
                                      "AG8AcAAiAAoACgBXAHIAaQB0AGUALQBPAHUAdABwAHUAdAAgADEA"}));
  // The two bytes are one UTF-8 character, so the script must be converted as text, not widened
  // byte by byte.
  EXPECT_EQ(Arguments("\xC3\xA9").back(),
            "CgAkAEUAcgByAG8AcgBBAGMAdABpAG8AbgBQAHIAZQBmAGUAcgBlAG4AYwBlACAAPQAgACIAUwB0AG8AcAAiAAoACgDpAA==");
}

TEST(PowerShellJSON, OutputAfterTheMarker) {
  const Error failed = lib::errors::New("exit status 1");
  struct Case {
    std::string name;
    CommandResult run;
    std::string want;  // bytes, or the error text
    bool ok;
  };
  // Output counts from just after the first marker, so a later marker stays in the data. For a
  // failed run, CLIXML "Error" texts come before the exit status, one per line, and the "Info"
  // text is dropped; with no such texts, the raw standard error follows the status after a blank
  // line.
  std::vector<Case> cases = {
      {"banner then JSON", {"Loading module...###JSON_CONTENT_OUTPUT###[{\"a\":1},{\"a\":2}]", "", nullptr},
       "[{\"a\":1},{\"a\":2}]", true},
      {"second marker kept", {"###JSON_CONTENT_OUTPUT###1###JSON_CONTENT_OUTPUT###2", "", nullptr},
       "1###JSON_CONTENT_OUTPUT###2", true},
      {"no marker", {"hello", "", nullptr}, "Failed to produce output", false},
      {"no marker with stderr", {"hello", "warn", nullptr}, "warn\nFailed to produce output", false},
      {"marker last", {"x###JSON_CONTENT_OUTPUT###", "", nullptr}, "Zero-length output", false},
      {"failed, no stderr", {"", "", failed}, "exit status 1", false},
      {"failed with stderr", {"", "boom", failed}, "exit status 1\n\nboom", false},
      {"CLIXML errors",
       {"",
        "#< CLIXML<Objs Version=\"1.1.0.1\"><S S=\"Error\">first_x000D__x000A_</S><S S=\"Info\">x</S>"
        "<S S=\"Error\">second_x000D__x000A_</S></Objs>",
        failed},
       "first\nsecond\nexit status 1", false},
      {"CLIXML without errors", {"", "#< CLIXML<Objs></Objs>", failed}, "exit status 1\n\n#< CLIXML<Objs></Objs>",
       false},
  };
  for (const auto& c : cases) {
    auto got = JSONBytesOf(c.run);
    // Must stop the test on a mismatch, as the next line reads the value or the error according to
    // c.ok.
    ASSERT_EQ(got.has_value(), c.ok) << c.name;
    EXPECT_EQ(c.ok ? *got : got.error().Text(), c.want) << c.name;
  }
}

TEST(PowerShellJSON, ExpectArrayAndErrorElements) {
  EXPECT_EQ(ExpectArray("{}"), "[{}]");
  EXPECT_EQ(ExpectArray("{\"a\":1}"), "[{\"a\":1}]");
  EXPECT_EQ(ExpectArray("[]"), "[]");
  EXPECT_EQ(ExpectArray(""), "");
  // Wrapping depends on the very first byte being a brace: a leading space leaves the text as it
  // is.
  EXPECT_EQ(ExpectArray(" {}"), " {}");

  EXPECT_EQ(GetCLIXMLErrors("<S S=\"Error\">a</S><S S=\"Error\">b_x000D__x000A_c</S>"),
            (std::vector<std::string>{"a", "bc"}));
  // Shortest match: the first closing element ends the message; removal is one pass.
  EXPECT_EQ(GetCLIXMLErrors("<S S=\"Error\">x</S>y</S>"), std::vector<std::string>{"x"});
  // Taking out the inner _x000D__x000A_ joins the outer halves into a new pair, which stays.
  EXPECT_EQ(GetCLIXMLErrors("<S S=\"Error\">_x000D__x000D__x000A__x000A_</S>"),
            std::vector<std::string>{"_x000D__x000A_"});
  // An element without text adds no entry, not an empty one.
  EXPECT_TRUE(GetCLIXMLErrors("<S S=\"Error\"></S>").empty());
}

TEST(PowerShellRun, BlockedByTheSettingUnlessEmpty) {
  const char* old = std::getenv(kBlockEnv);
  // Copied before setenv, which may invalidate the pointer from getenv; nullopt keeps unset apart
  // from empty.
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  const char* oldPath = std::getenv("PATH");
  std::string savedPath = oldPath ? oldPath : "";
  ::setenv(kBlockEnv, "1", 1);
  auto r = RunCommand(lib::context::Context::Background(), "Write-Output 1");
  ASSERT_TRUE(r.Err);
  EXPECT_EQ(r.Err.Text(), "Powershell access disabled");
  // An empty value does not block: the run is tried (and finds no program here).
  ::setenv(kBlockEnv, "", 1);
  ::setenv("PATH", "/nonexistent", 1);
  r = RunCommand(lib::context::Context::Background(), "Write-Output 1");
  ASSERT_TRUE(r.Err);
  EXPECT_NE(r.Err.Text(), "Powershell access disabled");
  ::setenv("PATH", savedPath.c_str(), 1);
  if (saved) ::setenv(kBlockEnv, saved->c_str(), 1);
  else ::unsetenv(kBlockEnv);
}

}  // namespace
}  // namespace quarnc::process::powershell
