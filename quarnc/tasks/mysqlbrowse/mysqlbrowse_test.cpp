/*
 * Exercises MYSQL_ListDatabases against a live MariaDB server that the fixture obtains, skipping
 * the tests when there is none. The tests create databases through the fixture's Sql and compare
 * what the client connection lists. One of them expects an exact list, so a database left behind
 * on the same server would make it fail.
 */
#include "quarnc/tasks/mysqlbrowse/mysqlbrowse.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/loopback.h"
#include "tests/support/mariadb.h"

namespace quarnc::tasks::mysqlbrowse {
namespace {

using tests::support::MariaDB;

class MySQLListTest : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, so the bodies use db_ without a null check.
  void SetUp() override {
    std::string why;
    db_ = MariaDB::Shared(why);
    if (!db_) GTEST_SKIP() << why;
  }
  MariaDB* db_ = nullptr;
};

TEST_F(MySQLListTest, ListsDatabasesLessTheSchemaViewsInServerOrder) {
  ASSERT_TRUE(db_->Sql("CREATE DATABASE IF NOT EXISTS shop;"));
  auto names = MYSQL_ListDatabases(MariaDB::kUser, MariaDB::kPassword, "127.0.0.1", db_->Port());
  ASSERT_TRUE(names) << names.error().Text();
  // "mysql" and "sys" stay in the list because attempt drops just the two schema names it compares
  // against.
  EXPECT_EQ(*names, (std::vector<std::string>{"mysql", "shop", "sys"}));
}

TEST_F(MySQLListTest, FailuresAreWrappedClientErrors) {
  struct Case {
    const char* name;
    std::string user, password;
    int port;
    const char* contains;
  } cases[] = {
      {"wrong password", MariaDB::kUser, "nope", db_->Port(), "Access denied for user 'tester'"},
      {"unknown user", "nobody-here", MariaDB::kPassword, db_->Port(), "Access denied for user 'nobody-here'"},
      {"nothing listening", MariaDB::kUser, MariaDB::kPassword, tests::support::FreePort(), "Can't connect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto names = MYSQL_ListDatabases(c.user, c.password, "127.0.0.1", c.port);
    ASSERT_FALSE(names);
    // rfind with position 0 can match at the start only, so 0 means that the text begins with the
    // prefix.
    EXPECT_EQ(names.error().Text().rfind("Couldn't list databases: ", 0), 0u) << names.error().Text();
    EXPECT_NE(names.error().Text().find(c.contains), std::string::npos) << names.error().Text();
  }
  // 70000 is above 65535 and fails the range check before any connection, hence the other prefix.
  auto bad = MYSQL_ListDatabases(MariaDB::kUser, MariaDB::kPassword, "127.0.0.1", 70000);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text().rfind("Couldn't connect to database: ", 0), 0u) << bad.error().Text();
}

TEST_F(MySQLListTest, NamesNeedingQuotesComeBackUnchanged) {
  ASSERT_TRUE(db_->Sql("CREATE DATABASE IF NOT EXISTS `-rpwned.sql`; CREATE DATABASE IF NOT EXISTS `a b\"c`;"));
  auto names = MYSQL_ListDatabases(MariaDB::kUser, MariaDB::kPassword, "127.0.0.1", db_->Port());
  ASSERT_TRUE(names) << names.error().Text();
  EXPECT_NE(std::find(names->begin(), names->end(), "-rpwned.sql"), names->end());
  EXPECT_NE(std::find(names->begin(), names->end(), "a b\"c"), names->end());
  // Removed again so that the exact list expected by the first test holds on this server.
  ASSERT_TRUE(db_->Sql("DROP DATABASE `-rpwned.sql`; DROP DATABASE `a b\"c`;"));
}

}  // namespace
}  // namespace quarnc::tasks::mysqlbrowse
