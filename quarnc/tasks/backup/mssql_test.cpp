/*
 * Checks how item properties turn into companion program commands, without starting the program or
 * reaching a server. Whole commands are compared first, then the mode texts and the database
 * selection, and last the decision about administrator rights. The expected texts are the English
 * ones, so the tests need sz::Tr to return its argument unchanged.
 */
#include "quarnc/tasks/backup/mssql.h"

#include <gtest/gtest.h>

namespace quarnc::tasks::backup {
namespace {

using Args = std::vector<std::string>;

TEST(MSSQLProps, CommandPerDatabase) {
  struct Case {
    const char* name;
    PropertyMap props;
    std::string db;
    Args args;
    // An stdinContent of "\n" means a login with an empty password, and "" means no login at all;
    // the rows keep the two apart.
    std::string stdinContent, saveAs, warning;
  } cases[] = {
      {"default instance, no user, differential", {{"DIFFERENTIAL", "1"}}, "Sales",
       {"--authmode", "windows", "--database", "Sales", "--differential"}, "", "Sales.ibk", ""},
      {"default instance in any case", {{"INSTANCE", "MsSqlServer"}}, "a", {"--authmode", "windows", "--database", "a", "--full"},
       "", "a.bak", ""},
      {"named instance, native login", {{"INSTANCE", "SQLEXPRESS"}, {"USERNAME", "sa"}, {"PASSWORD", "pw"}, {"DIFFBASE", "1"}},
       "a", {"--instance", "SQLEXPRESS", "--username", "sa", "--authmode", "native", "--database", "a", "--base"}, "pw\n",
       "a.bak", ""},
      {"windows login, empty password", {{"USERNAME", "DOM\\u"}, {"AUTHMODE", "windows"}, {"LOGNOTRUNC", "1"}}, "a",
       {"--username", "DOM\\u", "--authmode", "windows", "--database", "a", "--log-notrunc"}, "\n", "a.log", ""},
      {"AUTHMODE needs exactly windows", {{"USERNAME", "u"}, {"AUTHMODE", "Windows"}}, "a",
       {"--username", "u", "--authmode", "native", "--database", "a", "--full"}, "\n", "a.bak", ""},
      {"first mode key wins", {{"LOGTRUNC", "1"}, {"DIFFERENTIAL", "1"}}, "a",
       {"--authmode", "windows", "--database", "a", "--differential"}, "", "a.ibk", ""},
      {"master takes a full backup", {{"LOGTRUNC", "1"}}, "master",
       {"--authmode", "windows", "--database", "master", "--full"}, "", "master.bak",
       "The 'master' database does not support Log (truncating) backups, taking a full backup instead"},
      {"Master is another database", {{"LOGTRUNC", "1"}}, "Master",
       {"--authmode", "windows", "--database", "Master", "--log-trunc"}, "", "Master.log", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = parseMssqlEngineProps(c.props).GetCmdArgs(c.db);
    ASSERT_TRUE(r) << r.error().Text();
    EXPECT_EQ(r->msp.BinName, "dunmire.exe");
    // Args is optional: an unset value becomes an empty list and shows up as a plain mismatch.
    EXPECT_EQ(r->msp.Args.value_or(Args{}), c.args);
    EXPECT_EQ(r->msp.StdinContent, c.stdinContent);
    EXPECT_EQ(r->msp.SaveAsName, c.saveAs);
    EXPECT_EQ(r->warnings, c.warning);
    EXPECT_TRUE(r->msp.InheritEnv);
    // Holds only while QUARN_SQLSERVER_FILE is unset or empty where the test runs, since
    // GetCmdArgs otherwise fills Env.
    EXPECT_FALSE(r->msp.Env);
  }
}

TEST(MSSQLProps, ModesAndSelection) {
  // Entry 0 is a filler, so that names[v] and ext[v] line up with mode v.
  const char* names[] = {"", "Full (copy only)", "Full (base image)", "Differential increment", "Log (truncating)",
                         "Log (no truncation)"};
  const char* ext[] = {"", "bak", "bak", "ibk", "log", "log"};
  for (int v = 1; v <= 5; v++) {
    EXPECT_EQ(mssqlBackupMode{v}.String(), names[v]);
    EXPECT_EQ(mssqlBackupMode{v}.Extension(), ext[v]);
  }
  EXPECT_EQ(mssqlBackupMode{9}.String(), "Unknown (9)");
  EXPECT_EQ(mssqlBackupMode{9}.Extension(), "bak");
  mssqlEngineProps bad = parseMssqlEngineProps({});
  // Set by hand because the parser yields only modes 1 to 5.
  bad.BackupMode.value = 0;
  auto r = bad.GetCmdArgs("a");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Invalid backup mode");

  auto s = parseMssqlEngineProps(
      {{"ALL_DATABASES", "1"}, {"DATABASE-a", "a"}, {"EXCEPT-DATABASE-Sales", "Sales"}, {"DATABASEX", "x"}});
  EXPECT_TRUE(s.AllDatabases);
  // "DATABASEX" counts because the prefix alone decides. The expected order relies on the map
  // giving "DATABASE-a" before it.
  EXPECT_EQ(s.Include, (Args{"a", "x"}));
  EXPECT_EQ(s.Exclude, (Args{"Sales"}));
  EXPECT_EQ(s.AuthMode, "windows");
}

TEST(MSSQLProps, OnlyTheDelegateAccountRunsUnelevated) {
  EXPECT_FALSE(mssqlTypeRunsElevated({{"USERNAME", "NT SERVICE\\ordwyn.delegate"}, {"AUTHMODE", "windows"}}));
  // Without AUTHMODE a named user gets "native", so even the delegate account needs elevation.
  EXPECT_TRUE(mssqlTypeRunsElevated({{"USERNAME", "NT SERVICE\\ordwyn.delegate"}}));
  EXPECT_TRUE(mssqlTypeRunsElevated(
      {{"USERNAME", "NT SERVICE\\ordwyn.delegate"}, {"AUTHMODE", "windows"}, {"PASSWORD", "x"}}));
  // No user name means Windows authentication, but the empty name is not the delegate account.
  EXPECT_TRUE(mssqlTypeRunsElevated({}));
}

}  // namespace
}  // namespace quarnc::tasks::backup
