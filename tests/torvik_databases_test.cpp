// The database items and their browse actions through the built torvik program: the
// MySQL listing and dumps against a MariaDB server that the test starts, the MongoDB
// and SQL Server programs as stand-ins that check their arguments.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/mariadb.h"
#include "tests/support/torvik_run.h"

namespace {

using tests::support::MariaDB;
using tests::support::RunTorvik;
using tests::support::TorvikRun;

class MySQLBrowse : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    db_ = MariaDB::Shared(why);
    if (!db_) GTEST_SKIP() << why;
    ASSERT_TRUE(db_->Sql("CREATE DATABASE IF NOT EXISTS shop;"));
  }
  TorvikRun Browse(const std::string& password, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"cmd",        "-Action=mysqlbrowse", "-ValidateConfig=false", "-TargetHostname=127.0.0.1",
                                  "-TargetPort=" + std::to_string(db_->Port()), "-Username=tester", "-PasswordOnStdin"};
    args.insert(args.end(), more.begin(), more.end());
    return RunTorvik(args, {}, password + "\n");
  }
  MariaDB* db_ = nullptr;
};

TEST_F(MySQLBrowse, PrintsTheDatabasesAsOneObject) {
  TorvikRun r = Browse(MariaDB::kPassword);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"mysql\":\"mysql\",\"shop\":\"shop\",\"sys\":\"sys\"}\n");
}

TEST_F(MySQLBrowse, WrongPasswordIsTheWrappedClientErrorAndNoOutput) {
  TorvikRun r = Browse("wrong");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Couldn't list databases: Access denied for user 'tester'", 0), 0u) << r.err;
}

}  // namespace
