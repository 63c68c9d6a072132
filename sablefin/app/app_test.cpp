/*
 * Runs the whole program against a scripted platform and compares what comes out: the result, both
 * output streams, the recorded calls and the input left unread. A Script says which providers
 * exist, which databases the server holds and which step fails, and RunScripted plays it. The
 * cases go from argument errors through logon and COM to the listing; two further tests call the
 * connection string builder and the exit code mapping directly.
 */
#include "sablefin/app/app.h"

#include <gtest/gtest.h>

#include "sablefin/connection/connection.h"
#include "sablefin/platform/test_run.h"

namespace sablefin {
namespace {

using platform::ProviderAnswer;
using platform::Script;
using testing::CallsOf;
using testing::FromUtf16le;
using testing::RunScripted;

// One installed provider and three databases, with tempdb among them so that the listing has a
// name to leave out.
Script OneProvider(ProviderAnswer::Kind kind = ProviderAnswer::kOpen) {
  Script s;
  s.providers.push_back({u"MSOLEDBSQL", {kind, {}}});
  s.databases = {u"master", u"tempdb", u"model"};
  return s;
}

TEST(CommandLine, BadInputEndsWith255BeforeAnyCallAndReadsNothing) {
  // Messages are UTF-16 once --list has been seen, even if a later argument is wrong: the "sql"
  // row is wide, the "Windows" row is not. Method names and options match by exact case. --backup
  // is accepted, so that row fails only for want of a database.
  struct {
    std::vector<std::u16string> args;
    std::string err;
    bool utf16;
  } cases[] = {
      {{}, "Missing auth mode\n", false},
      {{u"--database", u"d", u"--full"}, "Missing auth mode\n", false},
      {{u"--list"}, "Missing auth mode\n", true},
      {{u"--authmode", u"Windows"}, "Unknown authentication method 'Windows'\n", false},
      {{u"--list", u"--authmode", u"sql"}, "Unknown authentication method 'sql'\n", true},
      {{u"--authmode", u"native", u"--backup"}, "Database name not supplied\n", false},
      {{u"--authmode", u"native", u"--Full"}, "Unknown argument '--Full'\n", false},
      {{u"--authmode", u"native", u"extra"}, "Unknown argument 'extra'\n", false},
      {{u"--authmode"}, "Missing value for '--authmode'\n", false},
      {{u"--authmode", u"native", u"--instance"}, "Missing value for '--instance'\n", false},
  };
  for (const auto& c : cases) {
    auto o = RunScripted(c.args, OneProvider(), "secret\nmore");
    std::string err = c.utf16 ? FromUtf16le(o.err) : o.err;
    EXPECT_EQ(o.result, 255u) << err;
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(CallsOf(o.calls, "open"), std::vector<std::string>{}) << err;
    EXPECT_EQ(CallsOf(o.calls, "createex"), std::vector<std::string>{}) << err;
    // No row gives a username, so the password line must still be in the stream.
    EXPECT_EQ(o.unread, "secret\nmore") << err;
  }
}

TEST(CommandLine, UsernameSetsNativeUntilALaterAuthMode) {
  // --username after --authmode switches to native, so the name and password go into the
  // connection string and no logon takes place.
  auto native = RunScripted({u"--authmode", u"windows", u"--username", u"u", u"--list"}, OneProvider(), "pw\n");
  EXPECT_EQ(native.result, 0u) << FromUtf16le(native.err);
  EXPECT_EQ(CallsOf(native.calls, "logon"), std::vector<std::string>{});
  ASSERT_EQ(CallsOf(native.calls, "open").size(), 1u);
  EXPECT_NE(native.calls[1].find("User ID=u;Password=pw;"), std::string::npos) << native.calls[1];

  // A later --authmode windows overrides that but keeps the username: the password goes to the
  // logon, the resulting token 42 to the impersonation, and the connection string ends in
  // integrated security without credentials.
  auto windows = RunScripted({u"--username", u"u", u"--authmode", u"windows", u"--list"}, OneProvider(), "pw\n");
  EXPECT_EQ(windows.result, 0u) << FromUtf16le(windows.err);
  EXPECT_EQ(CallsOf(windows.calls, "logon"), std::vector<std::string>{"logon u"});
  EXPECT_EQ(CallsOf(windows.calls, "impersonate"), std::vector<std::string>{"impersonate 42"});
  auto open = CallsOf(windows.calls, "open");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0].ends_with("Trust Server Certificate=True; Integrated Security=SSPI;")) << open[0];

  // A value option takes the next argument whatever it is.
  auto odd = RunScripted({u"--username", u"--authmode", u"--authmode", u"native", u"--list"}, OneProvider(), "");
  EXPECT_EQ(odd.result, 0u) << FromUtf16le(odd.err);
  EXPECT_NE(CallsOf(odd.calls, "open")[0].find("User ID=--authmode;Password=;"), std::string::npos);
}

TEST(CommandLine, LogonImpersonationAndComFailures) {
  // The system's message text ends in CR LF and Run adds its own LF, hence the "\r\n\n" in the
  // logon and impersonation rows.
  struct {
    Script script;
    std::string err;
    std::uint32_t result;
  } cases[] = {
      {[] { auto s = OneProvider(); s.logon = 1326; return s; }(),
       "LogonUser: The user name or password is incorrect.\r\n\n", 255},
      {[] { auto s = OneProvider(); s.impersonate = 1314; return s; }(),
       "ImpersonateLoggedOnUser: A required privilege is not held by the client.\r\n\n", 255},
      {[] { auto s = OneProvider(); s.coInitialize = winsys::Status(0x8000FFFF); return s; }(),
       "CoInitializeEx failed: 0x8000ffff\n", 255},
      // A process whose apartment was already chosen goes on.
      {[] { auto s = OneProvider(); s.coInitialize = winsys::kChangedMode; return s; }(), "", 0},
  };
  for (const auto& c : cases) {
    auto o = RunScripted({u"--username", u"dom\\u", u"--authmode", u"windows", u"--database", u"d"}, c.script, "pw\n");
    EXPECT_EQ(o.result, c.result) << o.err;
    // The changed-mode row runs on into the backup, so only its result is checked.
    if (c.result == 255) {
      EXPECT_EQ(o.err, c.err);
      EXPECT_EQ(CallsOf(o.calls, "createex"), std::vector<std::string>{});
    }
  }
}

TEST(Listing, NamesInUtf16WithCrLfPasswordLineOnlyAndQuotedCredentials) {
  Script s = OneProvider();
  s.databases = {u"master", u"tempdb", u"model", u"Zo\u00EB \u65E5\u672C"};
  // The password ends at the line break, whose CR is dropped too, and REST stays unread. The
  // semicolon forces quotes round the value and its inner quote is doubled, so p;w"d becomes
  // "p;w""d".
  auto o = RunScripted({u"--list", u"--authmode", u"native", u"--username", u"sa", u"--instance", u"SQLEXPRESS"}, s,
                       "p;w\"d\r\nREST");
  EXPECT_EQ(o.result, 0u) << FromUtf16le(o.err);
  EXPECT_EQ(o.unread, "REST");
  bool crlf = false;
  // The decoded text has plain LF; the flag reports that the line ends were CR LF in the output.
  EXPECT_EQ(FromUtf16le(o.out, &crlf), "master\nmodel\nZo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC\n");
  EXPECT_TRUE(crlf);
  EXPECT_EQ(o.out.substr(0, 4), std::string("m\0a\0", 4));  // no byte-order mark
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(CallsOf(o.calls, "open"),
            std::vector<std::string>{"open MSOLEDBSQL timeout=15 options=-1 string=Provider=MSOLEDBSQL; "
                                     "Data Source=lpc:.\\SQLEXPRESS; Initial Catalog=master; Trust Server "
                                     "Certificate=True; User ID=sa;Password=\"p;w\"\"d\";"});
  EXPECT_EQ(CallsOf(o.calls, "execute"),
            std::vector<std::string>{"execute timeout=0 options=-1 select name from sys.databases WHERE name NOT IN "
                                     "('tempdb');"});
  EXPECT_EQ(o.calls.back(), "close connection");
}

TEST(Listing, ProviderFallbackReportsOnlyInstalledProviders) {
  auto err = [](std::u16string name, std::uint32_t status, std::u16string text) {
    return std::pair{name, ProviderAnswer{ProviderAnswer::kError, {winsys::Status(status), text}}};
  };
  // Providers missing from a row count as not installed and get no line of their own. The closing
  // Error line carries the status of the last one tried: in the third row SQLNCLI11 refuses the
  // login but SQLOLEDB is missing, so the status shown is 0x800A0E7A and not the login failure.
  struct {
    std::vector<std::pair<std::u16string, ProviderAnswer>> providers;
    std::string err;
    std::uint32_t result;
  } cases[] = {
      {{},
       "Couldn't connect to database: No supported connection driver was found\n"
       "Error: Unknown error 0x800A0E7A (-2146824582)\n",
       1},
      {{err(u"SQLNCLI11", 0x80040E4D, u"Login failed for user 'sa'."),
        err(u"SQLOLEDB", 0x80004005, u"[DBNETLIB] SQL Server does not exist or access denied.")},
       "Couldn't connect to database (SQLNCLI11): Login failed for user 'sa'.\n"
       "Couldn't connect to database (SQLOLEDB): [DBNETLIB] SQL Server does not exist or access denied.\n"
       "Error: Unspecified error (-2147467259)\n",
       1},
      {{err(u"SQLNCLI11", 0x80040E4D, u"Login failed for user 'sa'.")},
       "Couldn't connect to database (SQLNCLI11): Login failed for user 'sa'.\n"
       "Error: Unknown error 0x800A0E7A (-2146824582)\n",
       1},
      // The first that opens ends the search, and earlier failures are not shown.
      {{err(u"MSOLEDBSQL", 0x80004005, u"down"), {u"SQLNCLI11", {ProviderAnswer::kOpen, {}}}}, "", 0},
  };
  for (const auto& c : cases) {
    Script s;
    s.providers = c.providers;
    s.databases = {u"master"};
    auto o = RunScripted({u"--authmode", u"native", u"--username", u"sa", u"--list"}, s, "pw\n");
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(FromUtf16le(o.err), c.err);
    if (c.result != 0) {
      std::vector<std::string> timeouts;
      // Cutting before " options" leaves the provider and its timeout. When none opens, all three
      // are tried in this order, the last with 25 s instead of 15.
      for (const auto& open : CallsOf(o.calls, "open")) timeouts.push_back(open.substr(0, open.find(" options")));
      EXPECT_EQ(timeouts, (std::vector<std::string>{"open MSOLEDBSQL timeout=15", "open SQLNCLI11 timeout=15",
                                                     "open SQLOLEDB timeout=25"}));
    }
  }
}

TEST(Listing, ConnectionObjectAndQueryFailures) {
  Script noAdo = OneProvider();
  noAdo.createConnection = winsys::kClassNotRegistered;
  Script rejected = OneProvider();
  rejected.listingFails = platform::ComError{winsys::Status(0x80040E14), u"Invalid object name 'sys.databases'."};
  Script midway = rejected;
  // Fails after one name has been delivered, so "master" is already written and stays in the
  // output beside the error.
  midway.listingFailsAfter = 1;
  struct {
    Script script;
    std::string out, err;
  } cases[] = {
      {noAdo, "",
       "Couldn't create an ADODB.Connection instance: Class not registered\nError: Class not registered (-2147221164)\n"},
      {rejected, "", "Query failed: Invalid object name 'sys.databases'.\nError: -2147217900\n"},
      {midway, "master\n", "Query failed: Invalid object name 'sys.databases'.\nError: -2147217900\n"},
  };
  for (const auto& c : cases) {
    auto o = RunScripted({u"--authmode", u"windows", u"--list"}, c.script);
    EXPECT_EQ(o.result, 1u);
    EXPECT_EQ(FromUtf16le(o.out), c.out);
    EXPECT_EQ(FromUtf16le(o.err), c.err);
    // A zero status means the connection object was created, and it has to be closed even when the
    // query fails.
    if (!c.script.createConnection) {
      EXPECT_EQ(o.calls.back(), "close connection");
    }
  }
}

TEST(ConnectionString, QuotesValuesThatCouldAddAKeyword) {
  options::DumpOptions o;
  EXPECT_EQ(connection::BuildConnectionString(o, u"SQLOLEDB"),
            u"Provider=SQLOLEDB; Data Source=lpc:.; Initial Catalog=master; Trust Server Certificate=True; "
            u"Integrated Security=SSPI;");
  // A value is quoted if it holds a semicolon, an equals sign or either kind of quote, or begins
  // or ends in white space; an inner space alone or an empty value stays bare. An inner double
  // quote is doubled, so q"q becomes "q""q".
  struct {
    std::u16string in, want;
  } values[] = {
      {u"sa", u"sa"},         {u"", u""},
      {u"a;b", u"\"a;b\""},   {u"x=y", u"\"x=y\""},
      {u" lead", u"\" lead\""}, {u"trail\t", u"\"trail\t\""},
      {u"it's", u"\"it's\""}, {u"q\"q", u"\"q\"\"q\""},
      {u"mid dle", u"mid dle"},
  };
  o.authMode = options::AuthMode::kNative;
  for (const auto& v : values) {
    EXPECT_EQ(connection::QuoteValue(v.in), v.want);
    o.username = v.in;
    o.password = v.in;
    EXPECT_TRUE(connection::BuildConnectionString(o, u"P").ends_with(u"User ID=" + v.want + u";Password=" + v.want + u";"));
  }
  // The instance is joined to "lpc:.\" first and the whole is then quoted, so its semicolon cannot
  // start a second Provider keyword.
  o.instance = u"a;Provider=x";
  EXPECT_NE(connection::BuildConnectionString(o, u"P").find(u"Data Source=\"lpc:.\\a;Provider=x\";"), std::u16string::npos);
}

TEST(ExitCode, HresultsLeaveAsOneCodeOfTheirOwn) {
  // 7 is the first value past the small codes. The low bytes of the two HRESULTs are 4 and 0, so
  // cut to 8 bits they would pass for one of the program's codes and for success; both leave as
  // 100.
  struct {
    std::uint32_t result;
    int code;
  } cases[] = {{0, 0}, {1, 1}, {4, 4}, {6, 6}, {255, 255}, {7, 100}, {0x80770004, 100}, {0x80070100, 100}};
  for (const auto& c : cases) EXPECT_EQ(app::ProcessExitCode(c.result), c.code) << c.result;
}

}  // namespace
}  // namespace sablefin
