/*
 * Runs backups against a scripted platform in place of a real SQL Server and checks the exact
 * bytes, calls and error lines that result. A Script says how the server side behaves: its
 * providers, the device commands it sends, how the statement ends and how long waits last.
 * RunScripted takes a command line and a script through a whole run and returns the result with
 * its output and the recorded calls. The transfer test goes below that and drives TransferCommands
 * on a device it opens itself.
 */
#include "sablefin/vdibackup/vdibackup.h"

#include <gtest/gtest.h>

#include <regex>

#include "sablefin/platform/test_run.h"

namespace sablefin {
namespace {

using platform::Script;
using platform::ScriptedCommand;
using platform::Timeouts;
using testing::CallsOf;
using testing::RunScripted;

// The runs expect --full to give a WITH COPY_ONLY statement. The bracket in the database name
// takes them through the quoting as well: a]b must reach the server as [a]]b].
const std::vector<std::u16string> kFull{u"--authmode", u"native", u"--username", u"sa", u"--database", u"a]b", u"--full"};

Script Server() {
  Script s;
  s.providers.push_back({u"MSOLEDBSQL", {platform::ProviderAnswer::kOpen, {}}});
  return s;
}

ScriptedCommand Write(std::string data) { return {platform::kVdcWrite, std::move(data), 0}; }

// In the quoted name each closing bracket is doubled before the outer pair goes round it: a]b]
// becomes a]]b]] and then [a]]b]]]. Only the mode changes between the cases, so a difference in
// the statement comes from the mode alone.
TEST(BackupStatement, OneFormPerMode) {
  options::DumpOptions o;
  o.database = u"a]b]";
  o.deviceSetName = u"{SET}";
  struct {
    options::BackupMode mode;
    std::u16string want;
  } cases[] = {
      {options::BackupMode::kFullCopyOnly, u"BACKUP DATABASE [a]]b]]] TO VIRTUAL_DEVICE = '{SET}' WITH COPY_ONLY"},
      {options::BackupMode::kFull, u"BACKUP DATABASE [a]]b]]] TO VIRTUAL_DEVICE = '{SET}'"},
      {options::BackupMode::kDifferential, u"BACKUP DATABASE [a]]b]]] TO VIRTUAL_DEVICE = '{SET}' WITH DIFFERENTIAL"},
      {options::BackupMode::kLog, u"BACKUP LOG [a]]b]]] TO VIRTUAL_DEVICE = '{SET}'"},
      {options::BackupMode::kLogNoTruncate, u"BACKUP LOG [a]]b]]] TO VIRTUAL_DEVICE = '{SET}' WITH NO_TRUNCATE"},
  };
  for (const auto& c : cases) {
    o.backupMode = c.mode;
    EXPECT_EQ(vdibackup::BackupStatement(o), c.want);
  }
}

TEST(Backup, StreamsTheServersBlocksByteExactAndEndsWithTheClose) {
  Script s = Server();
  std::string big(70000, '\0');
  // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats, so the block holds
  // zeros, line breaks and high bytes that a text-mode or string-based copy would alter.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  s.commands = {Write("first\n\r\n"), Write(big), {platform::kVdcFlush, "", 0}, Write(std::string("\0\xFF end", 6))};
  auto sink = std::make_shared<testing::Sink>(4096);
  auto o = RunScripted(kFull, s, "pw\n", sink);
  EXPECT_EQ(o.result, 0u) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "first\n\r\n" + big + std::string("\0\xFF end", 6));
  EXPECT_GT(sink->Writes(), 4u);  // the large block went out in parts

  auto created = CallsOf(o.calls, "createex");
  ASSERT_EQ(created.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(created[0], m,
                               std::regex("createex instance= name=(\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                          "[0-9A-F]{4}-[0-9A-F]{12}\\}) devices=1 other=0")))
      << created[0];
  // The match refers to the characters of created[0], so the name is copied out for the checks
  // that follow: the same set name must appear in the statement and in the device opened.
  std::string name = m[1];
  EXPECT_EQ(CallsOf(o.calls, "execute"),
            std::vector<std::string>{"execute timeout=0 options=128 BACKUP DATABASE [a]]b] TO VIRTUAL_DEVICE = '" +
                                     name + "' WITH COPY_ONLY"});
  EXPECT_EQ(CallsOf(o.calls, "opendevice"), std::vector<std::string>{"opendevice " + name});
  EXPECT_EQ(CallsOf(o.calls, "getconfiguration"), std::vector<std::string>{"getconfiguration timeout=5000"});
  EXPECT_EQ(CallsOf(o.calls, "complete"),
            (std::vector<std::string>{"complete code=2 status=0 bytes=8 position=0",
                                      "complete code=2 status=0 bytes=70000 position=0",
                                      "complete code=3 status=0 bytes=0 position=0",
                                      "complete code=2 status=0 bytes=6 position=0"}));
  // Four commands take five calls: the last one finds no command left, which ends the transfer.
  EXPECT_EQ(CallsOf(o.calls, "getcommand").size(), 5u);
  EXPECT_EQ(CallsOf(o.calls, "getcommand")[0], "getcommand timeout=5000");
  EXPECT_EQ(o.calls.back(), "close set");

  // A second run names a new set.
  auto again = RunScripted(kFull, s, "pw\n");
  EXPECT_EQ(again.result, 0u);
  EXPECT_EQ(CallsOf(again.calls, "createex")[0].find(name), std::string::npos);
}

TEST(Backup, TheStatementThreadLogsOnAsTheMainThreadDoes) {
  auto o = RunScripted({u"--username", u"dom\\svc", u"--authmode", u"windows", u"--database", u"db", u"--log-trunc"},
                       Server(), "pw\n");
  EXPECT_EQ(o.result, 0u) << o.err;
  // Impersonation holds for one thread only, so the thread that runs the statement has to take the
  // same token again; a single call here would mean that one of the two threads works as the
  // process's own user.
  EXPECT_EQ(CallsOf(o.calls, "impersonate"), (std::vector<std::string>{"impersonate 42", "impersonate 42"}));
  EXPECT_TRUE(CallsOf(o.calls, "open")[0].ends_with("Integrated Security=SSPI;"));
}

TEST(Backup, Failures) {
  // Long waits are for the cases where the statement's own failure must be seen before a wait runs
  // out; quick makes the waits that are meant to expire do so soon.
  const Timeouts waitForEnd{5000, 5000, 5000, 5000};
  const Timeouts quick{20, 20, 30, 30};
  auto with = [](Script s, auto change) {
    change(s);
    return s;
  };
  const std::string queryFailed = "Query failed: BACKUP DATABASE is terminating abnormally.\n";
  struct {
    const char* name;
    Script script;
    // 2 to 6 tell which step before the transfer failed; from the transfer on, the status itself
    // is the result. The check on close set below relies on this split.
    std::uint32_t result;
    std::vector<std::string> err;  // lines in any order, each once
    // A failing configuration is asked for three times before the run gives up; 1 means the first
    // answer was good, 0 that the run ended before asking.
    size_t configurations;
  } cases[] = {
      {"no device-set class", with(Server(), [](Script& s) { s.createDeviceSet = winsys::kClassNotRegistered; }), 2,
       {"Couldn't create VDI component: Class not registered (ensure SQLVDI.dll is registered?)\n"}, 0},
      {"no rights", with(Server(), [](Script& s) { s.createEx = winsys::kAccessDenied; }), 3,
       {"Couldn't create virtual device set: Access denied (must run as administrator).\n"}, 0},
      {"unknown instance", with(Server(), [](Script& s) { s.createEx = platform::kVdUnknownInstance; }), 3,
       {"Couldn't create virtual device set: Unknown SQL Server instance selected.\n"}, 0},
      {"rejected at once", with(Server(), [&](Script& s) {
         s.statement = Script::Statement::kFails;
         s.timeouts = waitForEnd;
       }),
       4, {queryFailed}, 0},
      {"no connection", with(Script{}, [&](Script& s) { s.timeouts = waitForEnd; }), 4,
       {"Couldn't connect to database: No supported connection driver was found\n"}, 0},
      {"rejected later", with(Server(), [&](Script& s) {
         s.statement = Script::Statement::kFailsLate;
         s.timeouts = quick;
       }),
       5, {queryFailed, "Couldn't get configuration: SQL operation timed out.\n"}, 3},
      // These leave the statement running, which fails once the client has gone.
      {"configuration fails", with(Server(), [](Script& s) { s.configuration = winsys::kFail; }), 5,
       {"Couldn't get configuration: Unspecified error\n", queryFailed}, 3},
      {"device does not open", with(Server(), [](Script& s) { s.openDevice = winsys::kFail; }), 6,
       {"Couldn't open virtual device: Unspecified error\n", queryFailed}, 1},
      {"aborted mid-stream", with(Server(), [](Script& s) {
         s.commands = {Write("part")};
         s.abort = platform::kVdAborted;
       }),
       0x80770004, {"Couldn't get VDI command: SQL transfer cancelled.\n", queryFailed}, 1},
      {"completion fails", with(Server(), [&](Script& s) {
         s.commands = {Write("part")};
         s.completeFailsAt = 1;
         s.timeouts = quick;  // the statement runs on until the client goes
       }),
       0x80004005, {"Couldn't complete VDI command: Unspecified error\n", queryFailed}, 1},
      {"statement fails after the close", with(Server(), [](Script& s) {
         s.commands = {Write("all")};
         // The stream is complete here, yet the run fails with the statement's own status: data
         // that arrived in full is not enough for success.
         s.statement = Script::Statement::kFailsAfterClose;
       }),
       0x80040E14, {queryFailed}, 1},
      {"statement still running", with(Server(), [&](Script& s) {
         s.commands = {Write("all")};
         s.statement = Script::Statement::kHang;
         s.timeouts = quick;
       }),
       0x80770003, {"Couldn't finish the backup statement: SQL operation timed out.\n"}, 1},
  };
  for (const auto& c : cases) {
    auto o = RunScripted(kFull, c.script, "pw\n");
    // The statement's thread can write its error after the run has returned, so each expected line
    // is waited for and the text is then read again; o.err as returned may lack it.
    for (const auto& line : c.err) o.errSink->WaitFor(line);
    o.err = o.errSink->Data();
    EXPECT_EQ(o.result, c.result) << c.name << ": " << o.err;
    std::string rest = o.err;
    for (const auto& line : c.err) {
      auto at = rest.find(line);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << line << " in " << o.err;
      // Each expected line is taken out once, so a repeated or unexpected line is left in rest and
      // fails the check below. The guard matters because erase throws when given npos as its
      // position.
      if (at != std::string::npos) rest.erase(at, line.size());
    }
    EXPECT_EQ(rest, "") << c.name;
    EXPECT_EQ(CallsOf(o.calls, "getconfiguration").size(), c.configurations) << c.name;
    // Only a run that reached the transfer closes the set; one that fails earlier leaves it
    // to the end of the process.
    EXPECT_EQ(CallsOf(o.calls, "close set").size(), c.result > 6 ? 1u : 0u) << c.name;
  }
}

// The first case has a short read: of 11 input bytes a read of 5 takes hello, and a read of 10
// gets the 6 that remain and is completed with status 50. The last has a short write: a sink with
// room for 10 takes 10 of 16 bytes, the completion reports those 10, and the second write is not
// completed because the transfer stops.
TEST(Transfer, CommandsAndWhatEachIsCompletedWith) {
  struct {
    const char* name;
    std::vector<ScriptedCommand> commands;
    std::string input;
    size_t sinkLimit;
    winsys::Hresult result;
    std::vector<std::string> completions;
    std::string written;
  } cases[] = {
      {"reads fill the buffer and report the count",
       {{platform::kVdcRead, "", 5}, {platform::kVdcRead, "", 10}},
       "hello world",
       SIZE_MAX,
       0,
       {"complete code=1 status=0 bytes=5 position=0 data=hello",
        "complete code=1 status=50 bytes=6 position=0 data= world"},
       ""},
      {"unknown codes are refused and the transfer goes on",
       {Write("a"), {99, "", 0}, {platform::kVdcClearError, "", 0}, Write("b")},
       "",
       SIZE_MAX,
       0,
       {"complete code=2 status=0 bytes=1 position=0", "complete code=99 status=50 bytes=0 position=0",
        "complete code=12 status=0 bytes=0 position=0", "complete code=2 status=0 bytes=1 position=0"},
       "ab"},
      {"a stream that takes no more fails the transfer",
       {Write("0123456789abcdef"), Write("never")},
       "",
       10,
       winsys::Status(0x80070032),
       {"complete code=2 status=50 bytes=10 position=0"},
       "0123456789"},
  };
  for (const auto& c : cases) {
    Script s;
    s.commands = c.commands;
    auto rec = std::make_shared<platform::Recorder>();
    platform::Platform p = platform::ScriptedPlatform(s, rec);
    std::unique_ptr<platform::VirtualDeviceSet> set;
    ASSERT_EQ(p.com->CreateDeviceSet(set), 0);
    ASSERT_EQ(set->CreateEx(u"", u"{S}", platform::VDConfig{1}), 0);
    platform::VirtualDevice* device = nullptr;
    ASSERT_EQ(set->OpenDevice(u"{S}", device), 0);

    // Reads come from the input, writes go to the sink: one stream of each kind.
    struct Both : platform::ByteStream {
      testing::Source in;
      testing::Sink out;
      Both(std::string i, size_t limit) : in(std::move(i)), out(SIZE_MAX, limit) {}
      size_t Read(void* b, size_t n) override { return in.Read(b, n); }
      size_t Write(const void* b, size_t n) override { return out.Write(b, n); }
    } stream(c.input, c.sinkLimit);
    testing::Capture cap;
    EXPECT_EQ(vdibackup::TransferCommands(*device, stream, p, *cap.console), c.result) << c.name;
    EXPECT_EQ(CallsOf(rec->Lines(), "complete"), c.completions) << c.name;
    EXPECT_EQ(stream.out.Data(), c.written) << c.name;
    if (c.result != 0) {
      EXPECT_EQ(cap.err->Data(), "Couldn't write the backup stream: The request is not supported.\n") << c.name;
    }
  }
}

}  // namespace
}  // namespace sablefin
