#include "quarnc/tasks/mssqlbrowse/mssqlbrowse.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/registry/registry.h"
#include "tests/support/db_standins.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quarnc::tasks::mssqlbrowse {
namespace {

using Names = std::vector<std::string>;
namespace reg = lib::registry;

// The order of the members matters: they are built from top to bottom, file_ needs tmp_, and env_
// takes the address of file_.
class MSSQLInstances : public ::testing::Test {
 protected:
  // Writes instance names as value names; the data is the same for each, because Instances reads
  // only the names. A failed ASSERT here leaves Add, not the calling test.
  void Add(const char* path, std::vector<const char*> names) {
    auto k = reg::Key::Create(reg::Root::kLocalMachine, path, reg::kAllAccess);
    ASSERT_TRUE(k) << k.error().Text();
    for (const char* n : names) ASSERT_FALSE(k->SetStringValue(n, "MSSQL15.X"));
  }
  tests::support::TempDir tmp_{"mssql-reg"};
  std::string file_ = tmp_ / "registry.json";
  tests::support::ScopedEnv env_{"QUARN_REGISTRY_FILE", &file_};
  static constexpr const char* k64 = "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL";
  static constexpr const char* k32 = "SOFTWARE\\WOW6432Node\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL";
};

// No key has been created, so both views are missing, which must give an empty list and no error.
TEST_F(MSSQLInstances, NoneWithoutSQLServer) {
  auto names = Instances();
  ASSERT_TRUE(names) << names.error().Text();
  EXPECT_TRUE(names->empty());
}

// "MSSQLSERVER" is in both views and appears once. Byte order puts capitals ahead of small
// letters, so "sqlexpress" comes last.
TEST_F(MSSQLInstances, BothViewsSortedOnceEach) {
  Add(k64, {"SQLEXPRESS", "MSSQLSERVER"});
  Add(k32, {"OLD2008", "MSSQLSERVER", "sqlexpress"});
  auto names = Instances();
  ASSERT_TRUE(names) << names.error().Text();
  EXPECT_EQ(*names, (Names{"MSSQLSERVER", "OLD2008", "SQLEXPRESS", "sqlexpress"}));
}

TEST_F(MSSQLInstances, OneViewAlone) {
  Add(k32, {"B", "A"});
  auto names = Instances();
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (Names{"A", "B"}));
}

// "MSSQLServer" in mixed case and an empty name both mean the default instance, so neither yields
// "--instance".
TEST(MSSQLListArguments, InstanceUserAndMode) {
  EXPECT_EQ(ListArguments("MSSQLServer", "windows", ""), (Names{"--authmode", "windows", "--list"}));
  EXPECT_EQ(ListArguments("", "windows", ""), (Names{"--authmode", "windows", "--list"}));
  EXPECT_EQ(ListArguments("SQLEXPRESS", "native", "sa"),
            (Names{"--instance", "SQLEXPRESS", "--username", "sa", "--authmode", "native", "--list"}));
}

class MSSQLListing : public ::testing::Test {
 protected:
  static std::string Prepend(const std::string& dir) {
    const char* p = std::getenv("PATH");
    return dir + ":" + (p ? p : "");
  }
  tests::support::TempDir tmp_{"dunmire"};
  // The names include blanks around "model", an empty line and non-ASCII letters, to exercise
  // trimming, skipping and the UTF-16 decoding.
  tests::support::DunmireStandIn tools_{tmp_.Path(), {"master", " model\t", "", "Ünïcödé Ċ"}};
  std::string path_ = Prepend(tools_.dir);
  tests::support::ScopedEnv env_{"PATH", &path_};
};

TEST_F(MSSQLListing, NamesFromUTF16LinesTrimmedAndPasswordOnStdin) {
  auto names = MSSQL_ListDatabases(lib::context::Context::Background(), "SQLEXPRESS", "native", "sa", "pa ss");
  ASSERT_TRUE(names) << names.error().Text();
  EXPECT_EQ(*names, (Names{"master", "model", "Ünïcödé Ċ"}));
  EXPECT_EQ(tools_.Passwords(), (Names{"pa ss"}));
  auto noUser = MSSQL_ListDatabases(lib::context::Context::Background(), "", "windows", "", "ignored");
  ASSERT_TRUE(noUser) << noUser.error().Text();
  EXPECT_EQ(tools_.Passwords(), (Names{"pa ss"})) << "no password line without a user";
}

TEST_F(MSSQLListing, FailureCarriesTheProgramsErrorLines) {
  tools_.Fail(true);
  auto names = MSSQL_ListDatabases(lib::context::Context::Background(), "", "windows", "", "");
  ASSERT_FALSE(names);
  // With position 0, rfind can match only at the start, so this checks the prefix. The first
  // newline ends the program's line and the second comes from the format.
  EXPECT_EQ(names.error().Text().rfind("Error: Login failed for user.\n\n", 0), 0u) << names.error().Text();
  EXPECT_NE(names.error().Text().find("exit status 1"), std::string::npos) << names.error().Text();
}

}  // namespace
}  // namespace quarnc::tasks::mssqlbrowse
