/*
 * Checks which mysqldump command the item properties lead to and which settings are refused,
 * without running a dump or reaching a server. The parser insists on an existing dump program, so
 * most cases go through With, which supplies a path found on Unix-like systems.
 */
#include "quarnc/tasks/backup/mysql.h"

#include <gtest/gtest.h>

namespace quarnc::tasks::backup {
namespace {

// A dump program that exists, so that the search is not involved.
constexpr const char* kDump = "/bin/sh";

// Takes the map by value, leaving the caller's table unchanged, and keeps a MYSQLDUMP that is
// already set. Without the path the parser would search the machine, and the results would depend
// on what is installed there.
PropertyMap With(PropertyMap m) {
  if (!m.contains("MYSQLDUMP")) m["MYSQLDUMP"] = kDump;
  return m;
}

TEST(MySQLProps, CommandLineOfOneDatabase) {
  struct Case {
    const char* name;
    PropertyMap props;
    // Starts with the isolation flag, followed by the words of EXTRA_PARAMS.
    std::vector<std::string> middle;  // after "--events"
  } cases[] = {
      {"defaults", {}, {"--single-transaction"}},
      {"table locks", {{"ISOLATION_MODE", "FL"}}, {"--lock-tables"}},
      {"no locks", {{"ISOLATION_MODE", "UNSAFE"}}, {"--lock-tables=false"}},
      {"extra words", {{"EXTRA_PARAMS", "--skip-comments --compact"}}, {"--single-transaction", "--skip-comments", "--compact"}},
      {"blank runs give no empty arguments", {{"EXTRA_PARAMS", " a  b "}}, {"--single-transaction", "a", "b"}},
      {"empty extra", {{"EXTRA_PARAMS", ""}}, {"--single-transaction"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto props = With(c.props);
    props["USERNAME"] = "root";
    // The blank shows that the password arrives in MYSQL_PWD as one unsplit value.
    props["PASSWORD"] = "pw d";
    props["HOST"] = "db.example";
    auto s = parseMysqlEngineProps(props);
    ASSERT_TRUE(s) << s.error().Text();
    auto sp = s->Command("Sales");
    // No row sets PORT, so 3306 here is the parser's default.
    std::vector<std::string> want{"-u", "root", "-h", "db.example", "-P", "3306", "--opt", "--hex-blob", "--routines",
                                  "--events"};
    want.insert(want.end(), c.middle.begin(), c.middle.end());
    want.insert(want.end(), {"--databases", "--", "Sales"});
    EXPECT_EQ(sp.BinName, kDump);
    EXPECT_EQ(sp.Args.value_or(std::vector<std::string>{}), want);
    EXPECT_EQ(sp.Env, (std::map<std::string, std::string>{{"MYSQL_PWD", "pw d"}}));
    EXPECT_TRUE(sp.InheritEnv);
    EXPECT_EQ(sp.StdinContent, "");
    EXPECT_EQ(sp.SaveAsName, "Sales.sql");
  }
}

TEST(MySQLProps, PortAndSelection) {
  auto s = parseMysqlEngineProps(With({{"PORT", "3307"},
                                       {"DATABASE-a", "a"},
                                       {"DATABASE-b", "-rpwned.sql"},
                                       {"EXCEPT-DATABASE-c", "c"},
                                       {"ALL_DATABASES", "1"}}));
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_EQ(s->PortNumber, 3307);
  EXPECT_TRUE(s->AllDatabases);
  // The name that looks like an option passes the parser unchanged; it is the "--" added by
  // Command that keeps it from being read as one.
  EXPECT_EQ(s->Include, (std::vector<std::string>{"a", "-rpwned.sql"}));
  EXPECT_EQ(s->Exclude, (std::vector<std::string>{"c"}));
  auto empty = parseMysqlEngineProps(With({{"PORT", ""}}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->PortNumber, 3306);
  EXPECT_FALSE(empty->AllDatabases);
}

TEST(MySQLProps, BadSettingsHaveTheJobLogTexts) {
  struct Case {
    PropertyMap props;
    std::string text;
  } cases[] = {
      {With({{"PORT", "33o6"}}), "Invalid port '33o6'"},
      {With({{"PORT", " 3306"}}), "Invalid port ' 3306'"},
      {With({{"PORT", "99999999999999999999"}}), "Invalid port '99999999999999999999'"},
      {With({{"ISOLATION_MODE", ""}}), "Unknown MySQL isolation mode"},
      {With({{"ISOLATION_MODE", "st"}}), "Unknown MySQL isolation mode"},
      {{{"MYSQLDUMP", "/nonexistent/mysqldump"}},
       "Couldn't find mysqldump binary (stat /nonexistent/mysqldump: No such file or directory)"},
  };
  // The port is checked before the dump program and the isolation mode after it, so the mode rows
  // need an existing program from With to reach their error. The long row of nines exceeds
  // int64_t, and " 3306" fails on its leading blank. The last row leaves With out and expects the
  // system's own text for a missing file.
  for (const auto& c : cases) {
    auto s = parseMysqlEngineProps(c.props);
    ASSERT_FALSE(s) << c.text;
    EXPECT_EQ(s.error().Text(), c.text);
  }
}

}  // namespace
}  // namespace quarnc::tasks::backup
