// torvik's SQL Server browse action and backup job with the real sablefin as its
// companion program "dunmire", answering from a scripted SQL Server fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "lib/fmt/sprintf.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "tests/support/backup_server.h"
#include "tests/support/elevator.h"
#include "tests/support/engine_output.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/profile_vault.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace {

namespace fs = std::filesystem;
using tests::support::ReadWhole;
using tests::support::TorvikRun;
using tests::support::WriteFile;

// Tests torvik against a SQL Server that exists only as a script file, named to the programs by
// QUARN_SQLSERVER_FILE. The browse test starts torvik directly in a folder of links and compares
// its output. The backup tests go through a test server and an elevator: Item stores the profile,
// Backup runs its rule, Job reads the outcome, and Restored brings the files back by the snapshot
// ID that Job found. The script's record line names calls.log, where the tests read what was asked
// of the server.
constexpr const char* kUser = "mssql01";
constexpr const char* kPassword = "pw-mssql-1";

// Two databases behind the second provider; every backup streams the same blocks.
constexpr const char* kServer =
    "timeouts 20 5000 5000 5000\nprovider MSOLEDBSQL missing\nprovider SQLNCLI11 open\n"
    "database master\ndatabase tempdb\ndatabase model\n"
    "write page one\\n\nfill 100000 0x41\nwrite last page\n";
// Must match the script's write and fill lines byte for byte: 9 bytes with the newline, 100000
// times 0x41, which is 'A', then 9 more, 100018 in all.
const std::string kStream = "page one\n" + std::string(100000, 'A') + "last page";

TEST(MSSQLBrowseWithSablefin, ListsTheInstancesDatabasesOrPassesItsErrorOn) {
  // The links put sablefin beside torvik under the companion's name without touching the build
  // folder.
  tests::support::TempDir inst{"install"};
  std::string build = tests::support::BuildDir();
  fs::create_symlink(build + "/torvik/torvik", inst / "torvik");
  fs::create_symlink(build + "/torvik/vendor", inst / "vendor");
  fs::create_symlink(build + "/sablefin/sablefin", inst / "dunmire");
  WriteFile(inst / "sqlserver.txt", "record " + (inst / "calls.log") + "\n" + kServer);
  std::map<std::string, std::string> env{{"QUARN_SQLSERVER_FILE", inst / "sqlserver.txt"}};

  TorvikRun r = tests::support::RunProgram(inst / "torvik",
                                           {"cmd", "-Action=mssqlbrowse", "-TargetHostname=SQLEXPRESS",
                                            "-ExtraData=native", "-Username=sa", "-PasswordOnStdin",
                                            "-ValidateConfig=false"},
                                           env, "s3;cret\n", inst.Path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"master\":\"master\",\"model\":\"model\"}\n");
  // The password holds a semicolon, which separates the fields of a connection string, so it has
  // to arrive in quotes. The provider is the second one, as the script has the first missing.
  EXPECT_NE(ReadWhole(inst / "calls.log")
                .find("string=Provider=SQLNCLI11; Data Source=lpc:.\\SQLEXPRESS; Initial Catalog=master; Trust Server "
                      "Certificate=True; User ID=sa;Password=\"s3;cret\";\n"),
            std::string::npos)
      << ReadWhole(inst / "calls.log");

  WriteFile(inst / "sqlserver.txt",
            "provider SQLNCLI11 error 0x80040E4D Login failed for user 'sa'.\nprovider SQLOLEDB error 0x80004005 "
            "SQL Server does not exist or access denied.\n");
  TorvikRun failed = tests::support::RunProgram(
      inst / "torvik", {"cmd", "-Action=mssqlbrowse", "-ExtraData=windows", "-ValidateConfig=false"}, env, "",
      inst.Path());
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "");
  // Both providers' messages are passed on, but the code is the last one's: 0x80004005 read as a
  // signed 32-bit number is -2147467259.
  EXPECT_EQ(failed.err,
            "ERROR: Couldn't connect to database (SQLNCLI11): Login failed for user 'sa'.\n"
            "Couldn't connect to database (SQLOLEDB): SQL Server does not exist or access denied.\n"
            "Error: Unspecified error (-2147467259)\n\nexit status 1\n");
}

// The job runs the item's step through the real elevator, which starts the engine and
// sablefin from the build's torvik folder.
class MSSQLRunBackup : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    ASSERT_FALSE(srv_.Start());
    WriteFile(tmp_ / "sqlserver.txt", "record " + (tmp_ / "calls.log") + "\n" + kServer);
    env_ = {{"QUARN_SQLSERVER_FILE", tmp_ / "sqlserver.txt"},
            {"QUARN_REGISTRY_FILE", tmp_ / "registry.json"},
            {"QUARN_EVENTLOG_FILE", tmp_ / "events.jsonl"}};
    // The elevator starts sablefin, so it needs the variable that names the script as well.
    elevator_ = std::make_unique<tests::support::RealElevator>(dir_, env_);
    ASSERT_TRUE(elevator_->Ok()) << elevator_->Output();
  }
  void TearDown() override {
    // The elevator works in dir_, which belongs to the base class, so it has to end before the
    // base is torn down.
    elevator_.reset();
    PipeDirTest::TearDown();
  }
  // props is pasted into the profile as it stands, so it must be a complete JSON object.
  void Item(const std::string& props) {
    srv_.AddAccount(kUser, kPassword,
                    lib::fmt::Sprintf(R"({"Username":"%s","Sources":{"I1":{"Description":"SQL","Engine":"engine1/mssql",)"
                                      R"("EngineProps":%s}},)"
                                      R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,)"
                                      R"("LocalcopyPath":"%s"}},)"
                                      R"("BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}})",
                                      kUser, props, tmp_ / "vault"));
  }
  TorvikRun Backup() {
    auto env = env_;
    // Points torvik at the folder the elevator was given. It is set on a copy, so env_ stays as
    // SetUp made it.
    env["QUARN_PIPE_DIR"] = dir_;
    return tests::support::RunTorvik({"cmd", "-Action=run-backup", "-Username=" + std::string(kUser),
                                      "-Server=" + srv_.URL(), "-PasswordOnStdin", "-BackupRule=R1"},
                                     env, std::string(kPassword) + "\n");
  }
  // The latest job's status, snapshot and log.
  std::map<std::string, std::string> Job() {
    std::map<std::string, std::string> o;
    auto jobs = srv_.Jobs(kUser);
    EXPECT_FALSE(jobs.empty());
    if (jobs.empty()) return o;
    // Completion fields keep their own names beside the added "log" key. The tests read the map
    // with [], so a field that was not sent comes back as an empty string.
    for (const auto& [k, v] : jobs.back().Completion) o[k] = v;
    for (const auto& e : jobs.back().Entries) o["log"] += e.Message + "\n";
    return o;
  }
  std::map<std::string, std::string> Restored(const std::string& snapshot) {
    return tests::support::RestoreFilesByName(
        tests::support::ProfileVaultEnv(srv_, kUser, kPassword, "V1", tmp_ / "vault"), snapshot, tmp_ / "restored");
  }

  // Declared first and so destroyed last, after the server and the elevator, whose files lie in
  // it.
  tests::support::TempDir tmp_{"mssql-runbackup"};
  tests::support::BackupServer srv_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<tests::support::RealElevator> elevator_;
};

TEST_F(MSSQLRunBackup, StoresEveryListedDatabaseAsItsStream) {
  Item(R"({"ALL_DATABASES":"1","DIFFERENTIAL":"1"})");
  TorvikRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  auto job = Job();
  EXPECT_EQ(job["SetStatus"], "5000") << job["log"] << r.out << r.err << elevator_->Output();
  ASSERT_FALSE(job["SnapshotID"].empty()) << job["log"];
  auto files = Restored(job["SnapshotID"]);
  // The job asks for differentials, yet master comes back as a full .bak: SQL Server allows only
  // full backups of master. model takes the differential and the .ibk name.
  EXPECT_EQ(files["master.bak"], kStream);
  EXPECT_EQ(files["model.ibk"], kStream);
  EXPECT_EQ(files.count("tempdb.bak") + files.count("tempdb.ibk"), 0u);
  std::string calls = ReadWhole(tmp_ / "calls.log");
  // The match stops at the brace, leaving the rest of the device's name open.
  EXPECT_NE(calls.find("BACKUP DATABASE [master] TO VIRTUAL_DEVICE = '{"), std::string::npos) << calls;
  EXPECT_NE(calls.find("BACKUP DATABASE [model] TO VIRTUAL_DEVICE = '{"), std::string::npos) << calls;
  EXPECT_NE(calls.find("' WITH DIFFERENTIAL\n"), std::string::npos) << calls;
}

TEST_F(MSSQLRunBackup, AnAbortedStreamFailsTheItem) {
  // kServer ends with a newline, so the abort becomes a line of its own after the last write.
  WriteFile(tmp_ / "sqlserver.txt", std::string(kServer) + "abort 0x80770004\n");
  Item(R"({"DATABASE-1":"model"})");
  TorvikRun r = Backup();
  auto job = Job();
  // An absent status would pass this check too, so the log line below is what ties the failure to
  // the aborted stream.
  EXPECT_NE(job["SetStatus"], "5000") << job["log"] << r.out << r.err;
  EXPECT_NE(job["log"].find("Couldn't get VDI command: SQL transfer cancelled."), std::string::npos)
      << job["log"] << r.out << r.err;
}

}  // namespace
