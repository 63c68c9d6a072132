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
  // Shared leaves the reason in why when it returns null. The skip then keeps the test body from
  // running, so the tests can use db_ without a check. The server is shared with other tests,
  // which may have left a "shop" behind, hence IF NOT EXISTS.
  void SetUp() override {
    std::string why;
    db_ = MariaDB::Shared(why);
    if (!db_) GTEST_SKIP() << why;
    ASSERT_TRUE(db_->Sql("CREATE DATABASE IF NOT EXISTS shop;"));
  }
  // The password travels as a line on standard input, which -PasswordOnStdin asks for, and so
  // stays out of the argument list.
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
  // The whole output is compared, so a database that another test leaves on the shared server
  // would break this. MariaDB's information_schema and performance_schema must not be listed.
  EXPECT_EQ(r.out, "{\"mysql\":\"mysql\",\"shop\":\"shop\",\"sys\":\"sys\"}\n");
}

TEST_F(MySQLBrowse, WrongPasswordIsTheWrappedClientErrorAndNoOutput) {
  TorvikRun r = Browse("wrong");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("Couldn't list databases: Access denied for user 'tester'", 0), 0u) << r.err;
}

}  // namespace

// The backup steps of the database items, run as a backup job runs them: against the
// test backup server's job log and a local vault, the engine being the built torvik.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "quarnc/job/api.h"
#include "quarnc/job/jobinprogress.h"
#include "quarnc/tasks/backup/mysql.h"
#include "tests/support/backup_server.h"
#include "tests/support/server_job.h"
#include "tests/support/engine_output.h"
#include "tests/support/temp_dir.h"

namespace {

namespace backup = quarnc::tasks::backup;
namespace job = quarnc::job;
using libquarn::Severity;

// The job around one item step: its log on the test backup server, its vault in a
// temporary folder, and the built torvik first on PATH (the job starts it by name).
class ItemStep : public ::testing::Test {
 protected:
  // Derived fixtures call this first. The vault is checked before the job is started, and PATH is
  // changed last, after the old value has been kept for TearDown.
  void SetUp() override {
    ASSERT_EQ(vault_.init.code, 0) << vault_.init.err;
    // The returned ID names the job whose log Run reads later. "item-1" is the same source that
    // Run puts into the parameters.
    id_ = tests::support::StartWithBackupJob(srv_, args_, "alice1", "secret", "item-1", "dst");
    ASSERT_FALSE(id_.empty());
    const char* path = std::getenv("PATH");
    // The value is copied, because the pointer from getenv may no longer be valid after setenv.
    oldPath_ = path ? path : "";
    std::string torvikDir = tests::support::BuildDir() + "/torvik";
    setenv("PATH", (torvikDir + ":" + oldPath_).c_str(), 1);
  }
  // PATH belongs to the whole test process, so later tests would inherit the changed value.
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

  struct Outcome {
    job::CommandCompletion cc;
    std::vector<libquarn::JobEntry> log;
  };
  // The step is a template parameter so that the MySQL, MongoDB and SQL Server functions can run
  // through the same frame.
  template <typename Step>
  Outcome Run(Step step, const backup::PropertyMap& props) {
    backup::backupParameters p;
    p.SourceID = "item-1";
    p.EngineProps = props;
    // The vault's environment makes the engine store into the local vault, which Restore and
    // Snapshots then look at.
    for (auto& [k, v] : vault_.env) p.RepoEnv[k] = v;
    Outcome o;
    {
      job::JobInProgress jip(lib::context::Context::Background(), args_, id_);
      o.cc = step(lib::context::Context::Background(), args_, jip, p);
      // The job is closed, and jip destroyed at the end of the block, before the log is fetched
      // from the server.
      jip.WaitClose();
    }
    // Every Run of a test uses the same id_, so this is the log of the job, not of a single step.
    o.log = srv_.FindJob(id_)->Entries;
    return o;
  }
  // Puts each entry on a line of its own behind the letter of its severity: an error with the
  // message "Invalid port 'x'" becomes "E Invalid port 'x'" and a line feed. The tests search for
  // such lines.
  static std::string Messages(const std::vector<libquarn::JobEntry>& log) {
    std::string s;
    for (const auto& e : log) s += static_cast<char>(e.Severity) + (" " + e.Message + "\n");
    return s;
  }
  // The restored files of the snapshot.
  std::string Restore(const std::string& id) {
    // EXPECT is used because the fatal ASSERT macros need a function that returns void. A failed
    // restore therefore still returns the folder name, and the caller's file checks fail as well.
    EXPECT_FALSE(id.empty());
    std::string dst = tmp_ / ("restore-" + id.substr(0, 8));
    auto r = vault_.Restore(id, dst);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    return dst;
  }

  // vault_ is built from the path of tmp_, so tmp_ has to be declared first; it is then also
  // destroyed after vault_.
  tests::support::TempDir tmp_{"db-item"};
  tests::support::LocalVault vault_{tmp_.Path()};
  tests::support::BackupServer srv_;
  quarnc::config::CommandLineArguments args_;
  std::string id_;
  std::string oldPath_;
};

class MySQLItem : public ItemStep {
 protected:
  void SetUp() override {
    ItemStep::SetUp();
    std::string why;
    db_ = MariaDB::Shared(why);
    if (!db_) GTEST_SKIP() << why;
    // Each test gets a fresh table, as the server is shared and a test may drop "shop". The rows
    // hold what a dump can easily lose: a zero byte, NULL beside an empty value, and a quote
    // inside a string.
    ASSERT_TRUE(db_->Sql("DROP DATABASE IF EXISTS shop; CREATE DATABASE shop; "
                         "CREATE TABLE shop.items (id INT PRIMARY KEY, name VARCHAR(40), pic BLOB); "
                         "INSERT INTO shop.items VALUES (1, 'cup', 0x00FF10), (2, 'plate', NULL), (3, 'it''s', '');"));
  }
  // insert keeps the keys that are already there, so values from the caller win over the defaults:
  // Props({{"PORT", "x"}}) keeps "x" and adds the other three.
  backup::PropertyMap Props(backup::PropertyMap more) const {
    more.insert({{"HOST", "127.0.0.1"},
                 {"PORT", std::to_string(db_->Port())},
                 {"USERNAME", MariaDB::kUser},
                 {"PASSWORD", MariaDB::kPassword}});
    return more;
  }
  MariaDB* db_ = nullptr;
};

TEST_F(MySQLItem, AllDatabasesAreStoredAndADumpLoadsBack) {
  auto o = Run(backup::runBackupset_mysqlType_call, Props({{"ALL_DATABASES", "1"}}));
  ASSERT_EQ(o.cc.Sev, Severity::Info) << Messages(o.log);
  std::string dst = Restore(o.cc.SnapshotID);
  for (const char* f : {"mysql.sql", "shop.sql", "sys.sql"}) {
    EXPECT_TRUE(std::filesystem::exists(dst + "/" + f)) << f;
  }
  // Read before the database is dropped, as the state that the dump has to bring back. HEX turns
  // the binary column into text, so 0x00FF10 shows as 00FF10.
  std::string rows = db_->Query("SELECT id, name, HEX(pic) FROM shop.items ORDER BY id");
  // With the database gone, the dump has to create it again itself, and rows left in the server
  // can't hide a loss.
  ASSERT_TRUE(db_->Sql("DROP DATABASE shop;"));
  std::string err;
  ASSERT_TRUE(db_->Sql(tests::support::ReadWhole(dst + "/shop.sql"), &err)) << err;
  EXPECT_EQ(db_->Query("SELECT id, name, HEX(pic) FROM shop.items ORDER BY id"), rows);
  // Two empty answers would also be equal, so one known row is looked for.
  EXPECT_NE(rows.find("cup\t00FF10"), std::string::npos) << rows;
}

// To mysqldump, -r followed by a name means "write the result to that file". If the database name
// were taken as an option, the dump would go to pwned.sql in the current folder instead of the
// snapshot.
TEST_F(MySQLItem, ADatabaseNamedLikeAnOptionIsDumpedNotObeyed) {
  ASSERT_TRUE(db_->Sql("CREATE DATABASE IF NOT EXISTS `-rpwned.sql`;"));
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // The key is "DATABASE-" followed by the name, which gives the two hyphens.
  auto o = Run(backup::runBackupset_mysqlType_call, Props({{"DATABASE--rpwned.sql", "-rpwned.sql"}}));
  EXPECT_EQ(o.cc.Sev, Severity::Info) << Messages(o.log);
  EXPECT_FALSE(std::filesystem::exists(std::string(cwd) + "/pwned.sql"));
  std::string dst = Restore(o.cc.SnapshotID);
  // The stored file is the database name plus ".sql", hence the doubled ending.
  EXPECT_NE(tests::support::ReadWhole(dst + "/-rpwned.sql.sql").find("CREATE DATABASE"), std::string::npos);
  // Dropped because the server is shared and the browse test compares the full list of databases.
  ASSERT_TRUE(db_->Sql("DROP DATABASE `-rpwned.sql`;"));
}

TEST_F(MySQLItem, FailuresBeforeTheEngineAreOneErrorLine) {
  // The first row also selects no database, yet the port is what gets reported, so the port is
  // checked before the selection. The last line has no line feed because the client's message goes
  // on after "user".
  struct Case {
    backup::PropertyMap props;
    std::string line;
  } cases[] = {
      {Props({{"PORT", "x"}}), "E Invalid port 'x'\n"},
      {Props({{"ISOLATION_MODE", ""}, {"DATABASE-shop", "shop"}}), "E Unknown MySQL isolation mode\n"},
      {Props({}), "E No database items were selected for backup.\n"},
      {Props({{"ALL_DATABASES", "1"}, {"PASSWORD", "wrong"}}), "E Couldn't list databases: Access denied for user"},
  };
  for (auto& c : cases) {
    auto o = Run(backup::runBackupset_mysqlType_call, c.props);
    EXPECT_EQ(o.cc.Sev, Severity::Error);
    std::string log = Messages(o.log);
    // The log is searched instead of compared whole, since the cases write to the same job.
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    // The engine never ran: no snapshot.
    EXPECT_EQ(vault_.Snapshots(), 0u);
  }
}

}  // namespace

// MongoDB: no server or tools here; stand-in programs check the arguments they get.
#include <sys/stat.h>

#include <fstream>

#include "quarnc/tasks/backup/mongodb.h"
#include "tests/support/db_standins.h"

using tests::support::MongoStandIns;

namespace {

class MongoBrowse : public ::testing::Test {
 protected:
  tests::support::TempDir tmp_{"mongo-standin"};
  MongoStandIns tools_{tmp_.Path()};
  TorvikRun Browse(const std::string& settings) {
    return RunTorvik({"cmd", "-Action=mongodbbrowse", "-ValidateConfig=false"},
                     {{"PATH", tools_.dir + ":/usr/bin:/bin"}}, settings);
  }
};

TEST_F(MongoBrowse, PrintsTheShellsListAsOneObject) {
  // Port 0 stands for the default: the shell must be started with 27017, MongoDB's usual port.
  TorvikRun r = Browse(R"({"Server":"db","Port":0})");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"admin\":\"admin\",\"local\":\"local\"}\n");
  auto runs = tools_.Runs("mongo");
  ASSERT_EQ(runs.size(), 1u);
  // Only the first five arguments are fixed here; the rest of the shell's command line is left
  // open.
  EXPECT_EQ(std::vector<std::string>(runs[0].begin(), runs[0].begin() + 5),
            (std::vector<std::string>{"--quiet", "--host", "db", "--port", "27017"}));
}

TEST_F(MongoBrowse, FailuresPrintOneErrorLineAndNothingElse) {
  std::ofstream(tools_.dir + "/fail") << "";
  TorvikRun r = Browse(R"({"Server":"db"})");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "ERROR:   QUERY    [js] Error: Authentication failed.\n");

  TorvikRun bad = Browse(R"({"Server":"db","Port":"x"})");
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err, "");
  // The single run is that of the failed login above. A port given as a string is refused before
  // the shell is started.
  EXPECT_EQ(tools_.Runs("mongo").size(), 1u) << "no shell for bad settings";
}

class MongoItem : public ItemStep {
 protected:
  void SetUp() override {
    ItemStep::SetUp();
    setenv("PATH", (tools_.dir + ":" + std::string(std::getenv("PATH"))).c_str(), 1);
  }
  tests::support::TempDir tools_tmp_{"mongo-standin"};
  MongoStandIns tools_{tools_tmp_.Path()};
};

TEST_F(MongoItem, AllDatabasesAreDumpedAsArchiveStreams) {
  auto o = Run(backup::runBackupset_mongodbType_call,
               {{"ALL_SETTINGS", R"({"Server":"db","UseReplica":true,"ReplicaName":"rs0","ReplicaMembers":["a:1"],)"
                                 R"("ReadPreference":"secondary"})"},
                {"ALL_DATABASES", "1"},
                {"EXCEPT-DATABASE-x", "local"}});
  ASSERT_EQ(o.cc.Sev, Severity::Info) << Messages(o.log);
  std::string dst = Restore(o.cc.SnapshotID);
  EXPECT_EQ(tests::support::ReadWhole(dst + "/admin.bson").substr(0, 15), "archive of admi");
  EXPECT_FALSE(std::filesystem::exists(dst + "/local.bson"));
  auto listing = tools_.Runs("mongo");
  ASSERT_EQ(listing.size(), 1u);
  // The read preference belongs to the dump only; the shell that lists the databases must not get
  // it.
  EXPECT_EQ(std::find(listing[0].begin(), listing[0].end(), "--readPreference"), listing[0].end());
  auto dumps = tools_.Runs("mongodump");
  ASSERT_EQ(dumps.size(), 1u);
  // With UseReplica the host is the set's name, a slash and its members, here "rs0/a:1", and the
  // server "db" isn't used. --archive without a file name makes mongodump write to standard
  // output.
  EXPECT_EQ(dumps[0], (std::vector<std::string>{"--quiet", "--host", "rs0/a:1", "--archive", "--readPreference",
                                                "secondary", "--db", "admin"}));
}

TEST_F(MongoItem, OptionLikeNamesAreSkippedWithAnErrorLine) {
  // "--out=/tmp/x" would reach mongodump as an option. It is skipped, while "shop" is still
  // dumped.
  auto o = Run(backup::runBackupset_mongodbType_call,
               {{"ALL_SETTINGS", R"({"Server":"db"})"}, {"DATABASE-a", "--out=/tmp/x"}, {"DATABASE-b", "shop"}});
  EXPECT_EQ(o.cc.Sev, Severity::Error);
  EXPECT_NE(Messages(o.log).find("E Skipping the database '--out=/tmp/x': its name begins with '-'"), std::string::npos)
      << Messages(o.log);
  // A skipped database turns the job's result into an error but doesn't stop the backup: a
  // snapshot of the remaining database must exist.
  ASSERT_FALSE(o.cc.SnapshotID.empty()) << Messages(o.log);
  auto dumps = tools_.Runs("mongodump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].back(), "shop");
}

TEST_F(MongoItem, FailuresBeforeTheEngineAreOneErrorLine) {
  struct Case {
    backup::PropertyMap props;
    std::string line;
  } cases[] = {
      {{}, "E "},
      {{{"ALL_SETTINGS", R"({"Server":"db","MongodumpPath":"/nonexistent/md"})"}, {"DATABASE-a", "a"}},
       "E Couldn't find mongodump binary (stat /nonexistent/md: No such file or directory)\n"},
      {{{"ALL_SETTINGS", R"({"Server":"db"})"}}, "E No database items were selected for backup.\n"},
  };
  for (auto& c : cases) {
    auto o = Run(backup::runBackupset_mongodbType_call, c.props);
    EXPECT_EQ(o.cc.Sev, Severity::Error);
    EXPECT_NE(Messages(o.log).find(c.line), std::string::npos) << Messages(o.log);
  }
  // Checked once after the loop, for the cases together: nothing was stored and no dump was
  // started.
  EXPECT_EQ(vault_.Snapshots(), 0u);
  EXPECT_TRUE(tools_.Runs("mongodump").empty());
}

}  // namespace

// SQL Server: the companion program is a stand-in in a temporary installation folder
// (links to torvik and its vendor folder), where torvik looks for it.
#include "quarnc/tasks/backup/mssql.h"

namespace {

using tests::support::DunmireStandIn;

struct InstallFolder {
  InstallFolder() {
    std::string build = tests::support::BuildDir() + "/torvik";
    std::filesystem::create_symlink(build + "/torvik", tmp.Path() + "/torvik");
    std::filesystem::create_symlink(build + "/vendor", tmp.Path() + "/vendor");
  }
  tests::support::TempDir tmp{"install"};
  DunmireStandIn dunmire{tmp.Path(), {"master", "model"}};
};

TEST(MSSQLBrowse, PrintsTheCompanionsListAsOneObject) {
  InstallFolder inst;
  auto r = tests::support::RunProgram(inst.tmp / "torvik",
                                      {"cmd", "-Action=mssqlbrowse", "-TargetHostname=SQLEXPRESS", "-ExtraData=windows",
                                       "-ValidateConfig=false"},
                                      {}, "", inst.tmp.Path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"master\":\"master\",\"model\":\"model\"}\n");
  EXPECT_EQ(inst.dunmire.Runs(),
            (std::vector<std::vector<std::string>>{{"--instance", "SQLEXPRESS", "--authmode", "windows", "--list"}}));

  // MSSQLSERVER is the name of SQL Server's default instance, so no --instance argument is
  // expected, unlike SQLEXPRESS above. The password reaches the companion outside its arguments,
  // and the Windows login before has recorded none.
  auto withUser = tests::support::RunProgram(
      inst.tmp / "torvik",
      {"cmd", "-Action=mssqlbrowse", "-TargetHostname=MSSQLSERVER", "-ExtraData=native", "-Username=sa",
       "-PasswordOnStdin", "-ValidateConfig=false"},
      {}, "s3cret\n", inst.tmp.Path());
  EXPECT_EQ(withUser.code, 0) << withUser.err;
  EXPECT_EQ(inst.dunmire.Passwords(), (std::vector<std::string>{"s3cret"}));
  EXPECT_EQ(inst.dunmire.Runs().back(), (std::vector<std::string>{"--username", "sa", "--authmode", "native", "--list"}));

  inst.dunmire.Fail(true);
  auto failed = tests::support::RunProgram(
      inst.tmp / "torvik", {"cmd", "-Action=mssqlbrowse", "-ExtraData=windows", "-ValidateConfig=false"}, {}, "",
      inst.tmp.Path());
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "");
  // The companion's own output comes first, then an empty line and its exit status.
  EXPECT_EQ(failed.err, "ERROR: Error: Login failed for user.\n\nexit status 1\n");
}

class MSSQLItem : public ItemStep {
 protected:
  void SetUp() override {
    ItemStep::SetUp();
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    oldDir_ = cwd;
    ASSERT_EQ(chdir(inst_.tmp.Path().c_str()), 0);
  }
  // An empty oldDir_ means that SetUp never got as far as changing the folder. The move back
  // happens before inst_ is destroyed, so the process doesn't stay in a folder that is being
  // removed.
  void TearDown() override {
    if (!oldDir_.empty()) {
      EXPECT_EQ(chdir(oldDir_.c_str()), 0);
    }
    ItemStep::TearDown();
  }
  InstallFolder inst_;
  std::string oldDir_;
};

TEST_F(MSSQLItem, DifferentialOfAllDatabasesTakesMasterInFull) {
  // One job mixes both kinds: "master" is taken in full and stored as master.bak, "model" as an
  // increment in model.ibk.
  auto o = Run(backup::runBackupset_mssqlType_callRequiresAdmin, {{"ALL_DATABASES", "1"}, {"DIFFERENTIAL", "1"}});
  ASSERT_EQ(o.cc.Sev, Severity::Info) << Messages(o.log);
  std::string log = Messages(o.log);
  EXPECT_NE(log.find("I The 'master' database does not support Differential increment backups, taking a full backup "
                     "instead\n"),
            std::string::npos)
      << log;
  // The order in which the two modes are named isn't fixed, so both are accepted.
  bool either = log.find("I Backing up 2 database(s) in 'Full (copy only) / Differential increment' mode...\n") !=
                    std::string::npos ||
                log.find("I Backing up 2 database(s) in 'Differential increment / Full (copy only)' mode...\n") !=
                    std::string::npos;
  EXPECT_TRUE(either) << log;
  std::string dst = Restore(o.cc.SnapshotID);
  EXPECT_EQ(tests::support::ReadWhole(dst + "/master.bak").substr(0, 27), "backup of master --full\nbac");
  EXPECT_EQ(tests::support::ReadWhole(dst + "/model.ibk").substr(0, 32), "backup of model --differential\nb");
  auto runs = inst_.dunmire.Runs();
  // One run for the listing and one for each of the two databases. Only the listing has a fixed
  // place, at the front.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (std::vector<std::string>{"--authmode", "windows", "--list"}));
}

TEST_F(MSSQLItem, NothingSelectedOrAFailedListingStopsBeforeTheEngine) {
  // ALL_DATABASES finds two databases and the EXCEPT entries remove both, which has to count as
  // nothing selected.
  auto none = Run(backup::runBackupset_mssqlType_callRequiresAdmin, {{"ALL_DATABASES", "1"},
                                                                     {"EXCEPT-DATABASE-master", "master"},
                                                                     {"EXCEPT-DATABASE-model", "model"}});
  EXPECT_EQ(none.cc.Sev, Severity::Error);
  EXPECT_NE(Messages(none.log).find("E No database items were selected for backup.\n"), std::string::npos);
  inst_.dunmire.Fail(true);
  auto failed = Run(backup::runBackupset_mssqlType_callRequiresAdmin, {{"ALL_DATABASES", "1"}});
  EXPECT_EQ(failed.cc.Sev, Severity::Error);
  EXPECT_NE(Messages(failed.log).find("E Error: Login failed for user.\n"), std::string::npos) << Messages(failed.log);
  EXPECT_EQ(vault_.Snapshots(), 0u);
}

}  // namespace

// "run-backup" of a MySQL item as the dispatcher starts it: the job process against
// the test backup server, the real engine on a local vault, MariaDB's own mysqldump
// found along PATH.
#include "lib/fmt/sprintf.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "tests/support/pipe_dir.h"

namespace {

class MySQLRunBackup : public tests::support::PipeDirTest {
 protected:
  // PipeDirTest comes first, as it provides the pipe folder dir_ that the test hands to torvik.
  void SetUp() override {
    PipeDirTest::SetUp();
    std::string why;
    db_ = MariaDB::Shared(why);
    if (!db_) GTEST_SKIP() << why;
    ASSERT_TRUE(db_->Sql("DROP DATABASE IF EXISTS shop; CREATE DATABASE shop; "
                         "CREATE TABLE shop.t (id INT PRIMARY KEY, v TEXT); INSERT INTO shop.t VALUES (1,'a'),(2,'b');"));
    ASSERT_FALSE(srv_.Start());
    // Rule R1 joins the source I1 to the destination V1, so naming R1 on the command line is
    // enough. The values are pasted into the JSON without escaping, so they must not contain
    // quotes or backslashes.
    srv_.AddAccount(
        kUser, kPassword,
        lib::fmt::Sprintf(
            R"({"Username":"%s","Sources":{"I1":{"Description":"Shop","Engine":"engine1/mysql",)"
            R"("EngineProps":{"HOST":"127.0.0.1","PORT":"%d","USERNAME":"%s","PASSWORD":"%s","ALL_DATABASES":"1"}}},)"
            R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"}},)"
            R"("BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}})",
            kUser, db_->Port(), MariaDB::kUser, MariaDB::kPassword, vault_));
  }
  static constexpr const char* kUser = "backup01";
  static constexpr const char* kPassword = "pw-backup-1";
  MariaDB* db_ = nullptr;
  tests::support::TempDir tmp_{"mysql-runbackup"};
  // Built from tmp_, so it has to stay below it. The same path goes into the profile and later
  // into the restore.
  std::string vault_ = tmp_ / "vault";
  tests::support::BackupServer srv_;
};

TEST_F(MySQLRunBackup, StoresEveryDatabaseAsItsDump) {
  TorvikRun r = RunTorvik({"cmd", "-Action=run-backup", "-Username=" + std::string(kUser), "-Server=" + srv_.URL(),
                           "-PasswordOnStdin", "-BackupRule=R1"},
                          {{"QUARN_REGISTRY_FILE", tmp_ / "registry.json"}, {"QUARN_PIPE_DIR", dir_}},
                          std::string(kPassword) + "\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  auto jobs = srv_.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 1u);
  std::string status, snapshot;
  // The completion arrives as pairs of names and text, so the status is compared as a string.
  for (const auto& [k, v] : jobs[0].Completion) {
    if (k == "SetStatus") status = v;
    if (k == "SnapshotID") snapshot = v;
  }
  EXPECT_EQ(status, "5000") << r.out << r.err;
  ASSERT_FALSE(snapshot.empty()) << r.out;

  // The profile is fetched again after the run, because the JSON given to AddAccount holds no
  // encryption key for V1.
  libquarn::UserProfileConfig p;
  ASSERT_FALSE(p.InitFromJSON(srv_.Profile(kUser)->JSON));
  const auto& v = p.Destinations->at("V1");
  auto env = tests::support::VaultEnv(lib::fmt::Sprintf(R"({"DestinationType":1002,"LocalcopyPath":"%s"})", vault_));
  // The vault's key is kept in the profile encrypted with the account password. The engine needs
  // it in plain form to open the vault that the job wrote.
  env["QUARN_ENGINE1_PASSWORD"] =
      libquarn::crypto::DecryptString(v.EncryptedEncryptionKey, kPassword, int(v.EncryptionKeyEncryptionMethod)).value();
  std::string dst = tmp_ / "restore";
  // "--" ends the options, so the snapshot ID after it is taken as an argument.
  auto restored = tests::support::RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", snapshot}, env);
  ASSERT_EQ(restored.code, 0) << restored.out << restored.err;
  for (const char* f : {"mysql.sql", "shop.sql", "sys.sql"}) {
    EXPECT_TRUE(std::filesystem::exists(dst + "/" + f)) << f;
  }
  std::string dump = tests::support::ReadWhole(dst + "/shop.sql");
  // An INSERT for the table shows that the dump holds rows and not only the table's definition.
  EXPECT_NE(dump.find("INSERT INTO `t` VALUES"), std::string::npos) << dump;
}

}  // namespace
