// The Exchange and Hyper-V browse actions of "torvik cmd" against a stand-in
// powershell.exe first on PATH, the stand-in shadow-copy library and a WMI fixture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/engine_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::ReadWhole;
using tests::support::TorvikRun;
using tests::support::WriteFile;

// The writer ID under which torvik looks for Exchange components. This fixture sets up no
// vssadmin, so torvik has to know the ID without a list of writers.
constexpr const char* kExchangeWriter = "76fe1ac4-15f7-4bcd-987e-8e1acb462fb7";

// SetUp installs a powershell.exe that checks how it is called and replays files. A test writes
// ps.out, the scenario or wmi.json, calls Cmd, and can then read the script torvik sent from
// script.ps1.
class TorvikWinBrowse : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tmp_ / "bin");
    // Fails unless called exactly as torvik must call it, saves the decoded script, then
    // prints what the scenario file says: "out" (stdout), "err" (stderr), "code".
    std::string script = std::string("#!/bin/sh\n") +
                         "[ $# -eq 4 ] && [ \"$1\" = -NoProfile ] && [ \"$2\" = -NonInteractive ] && "
                         "[ \"$3\" = -EncodedCommand ] || { echo bad arguments >&2; exit 9; }\n"
                         "printf '%s' \"$4\" | base64 -d | iconv -f UTF-16LE -t UTF-8 > '" + (tmp_ / "script.ps1") +
                         "' || exit 8\n"
                         "want=$(printf '\\n$ErrorActionPreference = \"Stop\"\\n\\nx' | od -An -c)\n"
                         "got=$(head -c 34 '" + (tmp_ / "script.ps1") + "'; printf x)\n"
                         "[ \"$(printf '%s' \"$got\" | od -An -c)\" = \"$want\" ] || { echo bad preamble >&2; exit 7; }\n"
                         "[ -f '" + (tmp_ / "ps.out") + "' ] && cat '" + (tmp_ / "ps.out") + "'\n"
                         "[ -f '" + (tmp_ / "ps.err") + "' ] && cat '" + (tmp_ / "ps.err") + "' >&2\n"
                         "exit $(cat '" + (tmp_ / "ps.code") + "' 2>/dev/null || echo 0)\n";
    // The script's exit code tells what went wrong: 9 for the arguments, 8 for decoding, 7 for the
    // preamble. The preamble is 34 bytes: a newline, 31 characters of assignment and two newlines.
    // Since $(...) strips trailing newlines, an "x" is added to both sides before comparing. With
    // no ps.err or ps.code file, nothing goes to standard error and the code is 0.
    WriteFile(tmp_ / "bin/powershell.exe", script);
    ::chmod((tmp_ / "bin/powershell.exe").c_str(), 0755);
    // A scenario with just a log line, for the tests that set no components.
    WriteFile(tmp_ / "scenario", "log " + (tmp_ / "calls.log") + "\n");
  }
  TorvikRun Cmd(const std::string& action, std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> env = {
        {"PATH", (tmp_ / "bin") + ":/usr/bin:/bin"},
        {"QUARN_SHADOWKIT_SCENARIO", tmp_ / "scenario"},
        {"QUARN_REGISTRY_FILE", tmp_ / "registry.json"},
        {"QUARN_WMI_FILE", tmp_ / "wmi.json"},
    };
    // Set last, so an entry in extra replaces the fixture's value of the same name.
    for (auto& [k, v] : extra) env[k] = v;
    return tests::support::RunTorvik({"cmd", "-Action=" + action, "-ValidateConfig=false"}, env);
  }
  tests::support::TempDir tmp_{"torvikwinbrowse"};
};

TEST_F(TorvikWinBrowse, ExchangeDatabasesFromTheManagementShell) {
  // Banner lines, then the marker and one bare object over several lines.
  WriteFile(tmp_ / "ps.out",
            "Welcome to the Exchange Management Shell!\nConnecting to remote server...\n###JSON_CONTENT_OUTPUT###\n"
            "{\"Name\":\"DB1\",\n\"Guid\":\"5f3c2a10-1111-2222-3333-444455556666\",\n\"ServerName\":\"SRV1\",\n"
            "\"CircularLoggingEnabled\":false}\n");
  TorvikRun r = Cmd("edb-browse");
  ASSERT_EQ(r.code, 0) << r.err;
  // The banner before the marker is skipped, and a bare object counts as a list of one. The result
  // maps Guid to Name.
  EXPECT_EQ(r.out, "{\"5f3c2a10-1111-2222-3333-444455556666\":\"DB1\"}\n");
  std::string script = ReadWhole(tmp_ / "script.ps1");
  EXPECT_NE(script.find("Get-MailboxDatabase -Status"), std::string::npos);
  EXPECT_NE(script.find("Get-PublicFolderDatabase -Status"), std::string::npos);
  EXPECT_NE(script.find("Test-Path function:ConvertTo-JSON"), std::string::npos);

  // Here the marker stands in the middle of a line and an array follows it. The second entry has
  // lower-case keys and lacks two fields, which come out as "" and false.
  WriteFile(tmp_ / "ps.out", "x###JSON_CONTENT_OUTPUT###[{\"Name\":\"A\",\"Guid\":\"g1\",\"ServerName\":\"S\","
                             "\"CircularLoggingEnabled\":true},{\"name\":\"B\",\"guid\":\"g2\"}]");
  r = Cmd("edb-browse-json");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "[{\"Name\":\"A\",\"Guid\":\"g1\",\"ServerName\":\"S\",\"CircularLoggingEnabled\":true},"
                   "{\"Name\":\"B\",\"Guid\":\"g2\",\"ServerName\":\"\",\"CircularLoggingEnabled\":false}]\n");
}

TEST_F(TorvikWinBrowse, ExchangeDatabasesFromTheWriter) {
  std::string w = kExchangeWriter;
  WriteFile(tmp_ / "scenario",
            "component " + w + R"( ["x","Microsoft Exchange Server\\Microsoft Information Store\\srv1","0a1b2c3d-db","VSS_CT_FILEGROUP",true])" +
                "\ncomponent " + w + R"( ["x","Microsoft Exchange Server\\Microsoft Information Store\\srv1","logs","VSS_CT_DATABASE",true])" + "\n");
  // Of the two components, the file group becomes a database and the "VSS_CT_DATABASE" one is left
  // out. The server is the last part of the path, the Guid is the component's name, and its first
  // four characters make the display name: "0a1b2c3d-db" gives '0a1b...'.
  TorvikRun r = Cmd("edb-browse-json-vss");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "[{\"Name\":\"Database '0a1b...' on server 'srv1'\",\"Guid\":\"0a1b2c3d-db\","
                   "\"ServerName\":\"srv1\",\"CircularLoggingEnabled\":false}]\n");

  // Without components the action must fail with a message instead of printing an empty list.
  WriteFile(tmp_ / "scenario", "");
  r = Cmd("edb-browse-json-vss");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("No databases found."), std::string::npos) << r.err;
}

TEST_F(TorvikWinBrowse, HyperVMachines) {
  // The fixture is keyed by namespace and query text, so this string has to equal torvik's query
  // to the letter.
  const std::string query = "SELECT Caption, Description, ElementName, Name FROM Msvm_ComputerSystem";
  const std::string host = R"({"Caption":"Hosting Computer System","Description":"Microsoft Hosting Computer System","ElementName":"H","Name":"H"})";
  // The older namespace answers with an error and the v2 one with rows: a failure in one must not
  // end the search. The host's own row comes first and must be left out of the result.
  WriteFile(tmp_ / "wmi.json", "{\"root\\\\virtualization\":{\"" + query + "\":{\"error\":\"Invalid namespace\"}},"
                               "\"root\\\\virtualization\\\\v2\":{\"" + query + "\":[" + host +
                               R"(,{"Caption":"Virtual Machine","Description":"Microsoft Virtual Machine","ElementName":"vm1","Name":"0E2F4A6C-1234-4321-ABCD-00000000C0DE"}]}})");
  TorvikRun r = Cmd("hv-browse");
  ASSERT_EQ(r.code, 0) << r.err;
  // The machine's Name becomes the key in lower case, and ElementName the value.
  EXPECT_EQ(r.out, "{\"0e2f4a6c-1234-4321-abcd-00000000c0de\":\"vm1\"}\n");

  // With the host as the sole row no machine is left, which is reported as a failure, since
  // missing permission looks the same.
  WriteFile(tmp_ / "wmi.json", "{\"root\\\\virtualization\\\\v2\":{\"" + query + "\":[" + host + "]}}");
  r = Cmd("hv-browse");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Failed to browse Hyper-V virtual machines: No VMs found, or no permission to enumerate VMs"),
            std::string::npos)
      << r.err;
}

}  // namespace
