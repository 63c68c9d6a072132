// Backup jobs of the Windows Server Backup, writer-component and Hyper-V items through
// "torvik cmd -Action=run-backup": stand-in wbadmin and vssadmin first on PATH, drive
// letters in a drives folder of the test's own, the stand-in shadow-copy library with a
// scenario, a WMI fixture, the real engine on a local-folder vault.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/fmt/sprintf.h"
#include "lib/json/json.h"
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
using tests::support::BackupServer;
using tests::support::ReadWhole;
using tests::support::TorvikRun;
using tests::support::WriteFile;

constexpr const char* kUser = "winitems1";
constexpr const char* kPassword = "pw-winitems-1";
// The writer GUIDs are bare and lower-case here because both users take them so: Vssadmin() adds
// the braces itself, and the scenario lines name a writer without them.
constexpr const char* kSystemWriter = "e8132975-6f93-4464-a53e-1050253ae220";
constexpr const char* kHyperVWriter = "66841cd4-6ded-4f4b-8f17-fd23f8ddc3de";
constexpr const char* kExchangeWriter = "76fe1ac4-15f7-4bcd-987e-8e1acb462fb7";

// Every test goes the same way: Vssadmin(), Scenario() and wbadmin.mode set what the fake tools
// will do, Item() puts the item into the account's profile, Backup() runs the real program once,
// and Job(), Calls() and Restored() read the result. These steps share nothing but files under
// base_ and the server's profile and job list, so a test with several runs must reset the files it
// compares.
class WinItems : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    PipeDirTest::SetUp();
    // Start() gives an error value, so false means that the server is up.
    ASSERT_FALSE(srv_.Start());
    fs::create_directories(base_ + "/bin");
    // A drive letter is a folder here. The wbadmin script below cuts its target at the colon and
    // upper-cases it: -backupTarget:c: gives "c", then "C", so the image lands in
    // drives/C/WindowsImageBackup. Its arguments are logged before anything else happens, which is
    // why a missing wbadmin.args proves that it was not run. In the mode "wait" it asks for the
    // job's cancellation itself, then loops until a second call, "stop job", creates the file
    // "stopped".
    fs::create_directories(drives_ + "/C");
    // Records its arguments; "start ..." writes the image into the drive of
    // -backupTarget: unless wbadmin.mode says otherwise; "stop job" reads the answer.
    Script("wbadmin", "echo \"$*\" >> '" + base_ + "/wbadmin.args'\n"
                      "if [ \"$1 $2\" = 'stop job' ]; then read answer; echo \"answer $answer\" >> '" + base_ +
                      "/wbadmin.args'; touch '" + base_ + "/stopped'; exit 0; fi\n"
                      "for a in \"$@\"; do case \"$a\" in -backupTarget:*) t=${a#-backupTarget:};; esac; done\n"
                      "dir=\"$QUARN_DRIVES_DIR/$(printf %s \"${t%%:*}\" | tr a-z A-Z)/WindowsImageBackup\"\n"
                      "mode=$(cat '" + base_ + "/wbadmin.mode' 2>/dev/null)\n"
                      "case \"$mode\" in\n"
                      "  fail) echo 'ERROR - the backup failed' >&2; exit 1;;\n"
                      "  none) exit 0;;\n"
                      "  wait) (cd '" + tests::support::BuildDir() + "/torvik' && ./torvik cmd -Action=terminate-other "
                      "-ValidateConfig=false -ExtraData=winitems-cancel); while [ ! -f '" + base_ + "/stopped' ]; do sleep 0.1; done; exit 0;;\n"
                      "esac\n"
                      "mkdir -p \"$dir/Catalog\" && echo catalog > \"$dir/Catalog/GlobalCatalog\" && "
                      "echo image > \"$dir/disk.vhdx\"\n"
                      "echo 'Creating a backup of the system state...'\n"
                      "[ \"$mode\" = stderr ] && echo 'Warning: one file was skipped' >&2\n"
                      "[ \"$mode\" = immutable ] && chattr +i \"$dir/disk.vhdx\"\n"
                      "exit 0\n");
    // Even a test without components or files needs a scenario, since its log line decides where
    // the library's calls are recorded.
    Scenario("");
  }
  void Script(const std::string& name, const std::string& body) {
    // The program finds the script through PATH, so it needs the interpreter line and, below, the
    // execute permission.
    WriteFile(base_ + "/bin/" + name, "#!/bin/sh\n" + body);
    ::chmod((base_ + "/bin/" + name).c_str(), 0755);
  }
  // Each call writes the whole scenario anew, so a test must pass all its lines at once. The log
  // line is put first in each one because Calls() and the tests read calls.log.
  void Scenario(const std::string& text) { WriteFile(base_ + "/scenario", "log " + base_ + "/calls.log\n" + text); }
  // "vssadmin list writers" lists these writers.
  void Vssadmin(const std::vector<std::string>& writerGUIDs) {
    std::string out;
    for (const auto& g : writerGUIDs) {
      // The display name is made up from the GUID's first four characters: e8132975-... becomes
      // 'Writer e813'. The System State tests succeed with such a name, so the writer has to be
      // recognised by its id and not by what it is called.
      out += "Writer name: 'Writer " + g.substr(0, 4) + "'\n   Writer Id: {" + g +
             "}\n   Writer Instance Id: {00000000-1111-2222-3333-444444444444}\n"
             "   State: [1] Stable\n   Last error: No error\n\n";
    }
    // The listing goes through a file because it contains single quotes, which would end the
    // quoting if it stood in the script itself.
    WriteFile(base_ + "/vssadmin.out", out);
    Script("vssadmin", "cat '" + base_ + "/vssadmin.out'\n");
  }
  // The account's profile with item I1 of the type; later calls keep the vault's key.
  void Item(const std::string& engine, const std::string& props) {
    // Only the first call creates the account. Later ones take the profile as the server now holds
    // it, including what earlier runs saved there, and change nothing but I1's engine and
    // properties.
    if (!first_) {
      libquarn::UserProfileConfig p;
      EXPECT_FALSE(p.InitFromJSON(srv_.Profile(kUser)->JSON));
      p.Sources->at("I1").Engine = engine;
      EXPECT_FALSE(lib::json::Unmarshal(props, p.Sources->at("I1").EngineProps));
      srv_.SetProfile(kUser, p.ToJSON().value());
      return;
    }
    first_ = false;
    // The ids tie the profile together: rule R1 leads from source I1 to vault V1, Backup() asks
    // for R1 by name and Restored() opens V1. props is pasted in as it is, so it must be a
    // complete JSON object.
    srv_.AddAccount(kUser, kPassword,
                    lib::fmt::Sprintf(R"({"Username":"%s","Sources":{"I1":{"Description":"Item","Engine":"%s",)"
                                      R"("EngineProps":%s}},)"
                                      R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,)"
                                      R"("LocalcopyPath":"%s"}},)"
                                      R"("BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}})",
                                      kUser, engine, props, base_ + "/vault"));
  }
  // The exit code tells only whether the command ran: it is 0 also for jobs that end as 7001, 7002
  // or 7005, so tests must check the status from Job() too. base_/bin comes first in PATH so that
  // the scripts win, and the system folders follow because the scripts need cat, tr and sleep.
  // cancelKey must equal the ExtraData that the wbadmin script sends, or the cancel does not reach
  // this run.
  TorvikRun Backup(const std::string& cancelKey = "") {
    return tests::support::RunTorvik({"cmd", "-Action=run-backup", "-Username=" + std::string(kUser),
                                      "-Server=" + srv_.URL(), "-PasswordOnStdin", "-BackupRule=R1"},
                                     {{"PATH", base_ + "/bin:/usr/bin:/bin"},
                                      {"QUARN_DRIVES_DIR", drives_},
                                      {"QUARN_SHADOWKIT_SCENARIO", base_ + "/scenario"},
                                      {"QUARN_WMI_FILE", base_ + "/wmi.json"},
                                      {"QUARN_REGISTRY_FILE", base_ + "/registry.json"},
                                      {"QUARN_EVENTLOG_FILE", base_ + "/events.jsonl"},
                                      {"QUARN_PIPE_DIR", dir_},
                                      {"QUARN_TERMINATE", cancelKey}},
                                     std::string(kPassword) + "\n");
  }
  // A field stays empty when the job's completion did not carry it, so an empty snapshot means
  // that none was reported.
  struct Outcome {
    std::string status, snapshot, log;
  };
  // The latest job.
  Outcome Job() {
    auto jobs = srv_.Jobs(kUser);
    EXPECT_FALSE(jobs.empty());
    // The expectation above does not stop the function, and back() on an empty list is undefined,
    // hence the early return with an empty outcome.
    if (jobs.empty()) return {};
    Outcome o;
    for (const auto& [k, v] : jobs.back().Completion) {
      if (k == "SetStatus") o.status = v;
      if (k == "SnapshotID") o.snapshot = v;
    }
    // Each entry gets a newline of its own, so an expected text that ends in "\n" has to match up
    // to the end of an entry.
    for (const auto& e : jobs.back().Entries) o.log += e.Message + "\n";
    return o;
  }
  // Restores the snapshot and gives the restored files by name.
  std::map<std::string, std::string> Restored(const std::string& snapshot) {
    // The keys are bare file names without folders: Catalog/GlobalCatalog is found as
    // "GlobalCatalog". Test files that are to be told apart therefore need different names.
    return tests::support::RestoreFilesByName(
        tests::support::ProfileVaultEnv(srv_, kUser, kPassword, "V1", base_ + "/vault"), snapshot, base_ + "/restored");
  }
  size_t Calls(const std::string& text) {
    std::string calls = ReadWhole(base_ + "/calls.log");
    size_t n = 0;
    // This counts plain substrings, so "flag=1" would also count "flag=10". A test that needs the
    // exact value includes the separators around it.
    for (size_t p = calls.find(text); p != std::string::npos; p = calls.find(text, p + 1)) ++n;
    return n;
  }

  // The order of these members matters: base_ is initialised from tmp_ and drives_ from base_, in
  // the order of declaration. The temporary folder is also destroyed last of them, after the
  // server.
  tests::support::TempDir tmp_{"torvik-winitems"};
  std::string base_ = tmp_.Path();
  std::string drives_ = base_ + "/drives";
  BackupServer srv_;
  // Turned off by the first Item(). Each test gets a new fixture, so each starts without an
  // account.
  bool first_ = true;
};

// The setting names the folder c:\spool, but only its drive counts: wbadmin is given "c:" and the
// spool path in the log is c:\WindowsImageBackup. The lower-case letter is passed on as the user
// wrote it.
TEST_F(WinItems, SystemStateStoresTheImageAndRemovesIt) {
  Vssadmin({kSystemWriter});
  Item("engine1/systemstate", R"({"TEMPVOLUME":"c:\\spool"})");
  TorvikRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.err;
  Outcome j = Job();
  EXPECT_EQ(j.status, "5000") << j.log << r.out << r.err;
  // The script appends to this file, so comparing the whole of it also proves that wbadmin was
  // called exactly once.
  EXPECT_EQ(ReadWhole(base_ + "/wbadmin.args"), "start systemstatebackup -quiet -backupTarget:c:\n");
  tests::support::ExpectInOrder(j.log, {"Starting System State snapshot (using 'c:\\WindowsImageBackup' as the spool path)\n",
                                        "Creating a backup of the system state...\n", "Cleaning up System State snapshot...\n"});
  EXPECT_FALSE(fs::exists(drives_ + "/C/WindowsImageBackup"));
  // The folder was read from a shadow copy of its volume.
  EXPECT_GE(Calls("shadowkit_snapshot_addVolumePath"), 1u) << ReadWhole(base_ + "/calls.log");
  auto files = Restored(j.snapshot);
  EXPECT_EQ(files["GlobalCatalog"], "catalog\n");
  EXPECT_EQ(files["disk.vhdx"], "image\n");
}

// A folder that cannot be removed blocks every later run: the job says so as a warning.
TEST_F(WinItems, SystemStateFolderThatCannotBeRemovedIsAWarning) {
  Vssadmin({kSystemWriter});
  WriteFile(base_ + "/wbadmin.mode", "immutable");
  Item("engine1/systemstate", R"({"TEMPVOLUME":"c:\\spool"})");
  TorvikRun r = Backup();
  const std::string image = drives_ + "/C/WindowsImageBackup/disk.vhdx";
  // The destructor clears the immutable flag on every way out of the test, including a failed
  // assertion or the skip. It runs before the fixture's members are destroyed, so the temporary
  // folder can then be deleted.
  struct Unfreeze {
    std::string path;
    ~Unfreeze() { (void)std::system(("chattr -i '" + path + "' 2>/dev/null").c_str()); }
  } unfreeze{image};
  ASSERT_EQ(r.code, 0) << r.err;
  // Setting the flag needs the right privileges and a file system that supports it. If the image
  // is gone, the clean-up met no obstacle and there is no warning to check.
  if (!fs::exists(image)) GTEST_SKIP() << "chattr +i had no effect on this file system";
  auto jobs = srv_.Jobs(kUser);
  ASSERT_FALSE(jobs.empty());
  std::vector<std::string> warnings;
  for (const auto& e : jobs.back().Entries)
    if (e.Severity == libquarn::Severity::Warning) warnings.push_back(e.Message);
  ASSERT_EQ(warnings.size(), 1u) << Job().log;
  // rfind with position 0 tests only the beginning, since the text in the brackets depends on the
  // system's error.
  EXPECT_EQ(warnings[0].rfind("Couldn't clean up System State snapshot (", 0), 0u) << warnings[0];
  EXPECT_EQ(Job().status, "7001") << Job().log;
  // The image was stored before the clean-up failed, so the job ends as a warning, 7001, and still
  // names a usable snapshot.
  EXPECT_FALSE(Job().snapshot.empty());
}

TEST_F(WinItems, SystemStateRefusals) {
  // A folder left from an earlier run: nothing runs and nothing is deleted.
  Vssadmin({kSystemWriter});
  fs::create_directories(drives_ + "/C/WindowsImageBackup");
  WriteFile(drives_ + "/C/WindowsImageBackup/old", "keep");
  // Without TEMPVOLUME the spool drive is C:, as the expected message shows, so the leftover
  // folder has to be on that drive to be in the way.
  Item("engine1/systemstate", "{}");
  TorvikRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.err;
  Outcome j = Job();
  EXPECT_EQ(j.status, "7002") << j.log;
  EXPECT_NE(j.log.find("The target path 'C:\\WindowsImageBackup' already exists - please safely remove this directory "
                       "and retry the backup.\n"),
            std::string::npos)
      << j.log;
  EXPECT_EQ(ReadWhole(drives_ + "/C/WindowsImageBackup/old"), "keep");
  EXPECT_FALSE(fs::exists(base_ + "/wbadmin.args"));
}

TEST_F(WinItems, SystemStateNeedsTheSystemWriter) {
  // One foreign writer is listed, so the listing itself works and only the wanted id is absent
  // from it.
  Vssadmin({"aaaaaaaa-0000-0000-0000-000000000001"});
  Item("engine1/systemstate", "{}");
  TorvikRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.err;
  Outcome j = Job();
  EXPECT_EQ(j.status, "7002");
  EXPECT_NE(j.log.find("The 'System Writer' is missing. System State backups cannot be performed.\n"), std::string::npos)
      << j.log;
  EXPECT_FALSE(fs::exists(base_ + "/wbadmin.args"));
}

TEST_F(WinItems, WbAdminWarningsFailTheItemAndTheFolderIsStillRemoved) {
  struct Case {
    std::string mode, line;
  };
  // The two cases fail differently. With "stderr" wbadmin writes the image and exits with 0, and
  // one line on standard error is enough to fail the item; with "fail" it exits with 1 before it
  // writes anything.
  const Case cases[] = {
      {"stderr", "Warning: one file was skipped\n"},
      {"fail", "The System Backup encountered a problem (exit status 1)\n"},
  };
  for (const auto& c : cases) {
    // The argument log is appended to, so without this the second case would find two lines and
    // fail the comparison below.
    fs::remove(base_ + "/wbadmin.args");
    WriteFile(base_ + "/wbadmin.mode", c.mode);
    Item("engine1/windowssystem", R"({"ALL_CRITICAL":"","VOLUME-1700000000001":"D:","TEMPVOLUME":"C:\\"})");
    TorvikRun r = Backup();
    ASSERT_EQ(r.code, 0) << r.err;
    Outcome j = Job();
    EXPECT_EQ(j.status, "7002") << c.mode << j.log;
    tests::support::ExpectInOrder(j.log, {c.line, "Too many warnings, stopping backup.\n"});
    EXPECT_EQ(ReadWhole(base_ + "/wbadmin.args"), "start backup -allCritical -include:D: -quiet -backupTarget:C:\n");
    // This says most for "stderr", where an image had been written and had to be removed; in the
    // mode "fail" the script makes no folder.
    EXPECT_FALSE(fs::exists(drives_ + "/C/WindowsImageBackup")) << c.mode;
  }
}

// Two wbadmin processes work together here. The first sends the cancel and waits; the program then
// starts "wbadmin stop job" and answers its question with y, and that second process creates the
// file that lets the first one end. If the program did not stop the job, the first would go on
// waiting.
TEST_F(WinItems, ACancelDuringWbAdminStopsItsJob) {
  WriteFile(base_ + "/wbadmin.mode", "wait");
  Item("engine1/windowssystem", R"({"ALL_CRITICAL":""})");
  TorvikRun r = Backup("winitems-cancel");
  ASSERT_EQ(r.code, 0) << r.err;
  Outcome j = Job();
  EXPECT_EQ(j.status, "7005") << j.log;
  // The order is fixed, as the first process logs its arguments before it sends the cancel.
  EXPECT_EQ(ReadWhole(base_ + "/wbadmin.args"), "start backup -allCritical -quiet -backupTarget:C:\nstop job\nanswer y\n");
}

TEST_F(WinItems, WriterComponentsAreBackedUp) {
  const std::string w = "aaaaaaaa-0000-0000-0000-000000000001";
  Vssadmin({w});
  fs::create_directories(base_ + "/data");
  WriteFile(base_ + "/data/component.db", "component data");
  // The writer offers two components, db1 and logs, and one real file on disk, whose content is
  // what the restore is compared with.
  Scenario("component " + w + R"( ["x","\\app","db1","VSS_CT_DATABASE",true])" + "\n" + "component " + w +
           R"( ["x","\\app","logs","VSS_CT_FILEGROUP",true])" + "\nfile " + w + " " + base_ + "/data/component.db\n");
  // The value of INCLUDE-1 is a string that itself holds a JSON array, hence the escaped quotes.
  // Its one element is the writer's GUID in braces with no component after it, which selects both
  // db1 and logs, as the calls checked below show.
  Item("engine1/vsswriter", R"({"INCLUDE-1":"[\"{)" + w + R"(}\"]","MODE":"COPY"})");
  TorvikRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.err;
  Outcome j = Job();
  EXPECT_EQ(j.status, "5000") << j.log << ReadWhole(base_ + "/calls.log");
  std::string calls = ReadWhole(base_ + "/calls.log");
  EXPECT_NE(calls.find("db1"), std::string::npos) << calls;
  EXPECT_NE(calls.find("logs"), std::string::npos) << calls;
  EXPECT_GE(Calls("flag=1"), 1u) << calls;
  EXPECT_EQ(Restored(j.snapshot)["component.db"], "component data");

  // Only a mode: nothing to back up, before any shadow copy.
  fs::remove(base_ + "/calls.log");
  Item("engine1/vsswriter", R"({"MODE":"FULL"})");
  r = Backup();
  ASSERT_EQ(r.code, 0) << r.err;
  j = Job();
  EXPECT_EQ(j.status, "7002");
  EXPECT_NE(j.log.find("No VSS components selected for backup.\n"), std::string::npos) << j.log;
  EXPECT_EQ(Calls("shadowkit_snapshot_new"), 0u);
}

// The flag tells the writer whether its files are safely stored (a writer may then
// truncate its logs): 1 only after a clean files backup.
TEST_F(WinItems, WriterCopiesAreFreedAsFailedUnlessTheBackupWasClean) {
  const std::string w = "aaaaaaaa-0000-0000-0000-000000000001";
  Vssadmin({w});
  fs::create_directories(base_ + "/data");
  WriteFile(base_ + "/data/component.db", "component data");
  const std::string component = "component " + w + R"( ["x","\\app","db1","VSS_CT_DATABASE",true])" + "\n";
  // gone.db is never created. Listed beside a real file it costs a warning and the job ends as
  // 7001; listed alone it leaves nothing to store and the job ends as 7002.
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string status;
  } cases[] = {
      {"a file missing: the engine warns", {base_ + "/data/component.db", base_ + "/data/gone.db"}, "7001"},
      {"every file missing: the engine fails", {base_ + "/data/gone.db"}, "7002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case must see only its own calls, or a flag from the case before could satisfy or spoil
    // the counts.
    fs::remove(base_ + "/calls.log");
    std::string scenario = component;
    for (const auto& f : c.files) scenario += "file " + w + " " + f + "\n";
    Scenario(scenario);
    Item("engine1/vsswriter", R"({"INCLUDE-1":"[\"{)" + w + R"(}\"]","MODE":"FULL"})");
    TorvikRun r = Backup();
    ASSERT_EQ(r.code, 0) << r.err;
    Outcome j = Job();
    EXPECT_EQ(j.status, c.status) << j.log;
    // The tab and the newline pin down the whole field, so no longer value can match by accident.
    // Both counts are needed: no call may report success, and at least one must report failure, so
    // that leaving the report out does not pass.
    EXPECT_EQ(Calls("\tflag=1\n"), 0u) << ReadWhole(base_ + "/calls.log");
    EXPECT_GE(Calls("\tflag=0\n"), 1u) << ReadWhole(base_ + "/calls.log");
  }
}

TEST_F(WinItems, HyperVMachinesAreBackedUpAsCopies) {
  // The fixture files its rows under the WMI namespace and then under this exact query text, so a
  // change to the query in the program has to be made here too.
  const std::string query = "SELECT Caption, Description, ElementName, Name FROM Msvm_ComputerSystem";
  WriteFile(base_ + "/wmi.json",
            "{\"root\\\\virtualization\\\\v2\":{\"" + query +
                R"(":[{"Caption":"Virtual Machine","Description":"Microsoft Virtual Machine","ElementName":"vm1","Name":"0E2F4A6C-1234-4321-ABCD-00000000C0DE"}]}})");
  Vssadmin({kHyperVWriter});
  fs::create_directories(base_ + "/vms");
  WriteFile(base_ + "/vms/vm1.vhdx", "disk");
  WriteFile(base_ + "/vms/vm1.iso", "iso");
  // The scenario names the folder, not the files, so both the disk and the ISO image are offered
  // and only the item's exclusion can keep vm1.iso out.
  Scenario("file " + std::string(kHyperVWriter) + " " + base_ + "/vms\n");
  Item("engine1/hyperv", R"({"ALL_VMS":"","EXCLUDE-FILE-1":"*.iso"})");
  TorvikRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.err;
  Outcome j = Job();
  EXPECT_EQ(j.status, "5000") << j.log;
  std::string calls = ReadWhole(base_ + "/calls.log");
  // The machine is selected by its Name, the GUID, and not by the display name vm1.
  EXPECT_NE(calls.find("0E2F4A6C-1234-4321-ABCD-00000000C0DE"), std::string::npos) << calls;
  tests::support::ExpectInOrder(j.log, {"Communicating with Hyper-V...\n", "Preparing for Hyper-V backup...\n",
                                        "Selected 1 of 1 virtual machine(s).\n"});
  auto files = Restored(j.snapshot);
  EXPECT_EQ(files["vm1.vhdx"], "disk");
  // Absence is tested with count(), because operator[] would insert an empty entry for a missing
  // name.
  EXPECT_EQ(files.count("vm1.iso"), 0u);
}

// The Exchange item runs elevated: through the real elevator (root here), started with
// the stand-ins' environment in the test's pipe folder and stopped by its PID.
class ElevatedExchange : public WinItems {
 protected:
  void SetUp() override {
    // The base class comes first: it prepares the pipe folder and the scripts that the elevator is
    // started with.
    WinItems::SetUp();
    // The elevator's environment is fixed when it starts, but it holds only paths. Tests can
    // therefore still write the scenario and add scripts afterwards. The values must match those
    // in Backup(), so that both processes use the same files.
    elevator_ = std::make_unique<tests::support::RealElevator>(
        dir_, std::map<std::string, std::string>{{"PATH", base_ + "/bin:/usr/bin:/bin"},
                                                 {"QUARN_SHADOWKIT_SCENARIO", base_ + "/scenario"},
                                                 {"QUARN_EVENTLOG_FILE", base_ + "/events.jsonl"},
                                                 {"QUARN_REGISTRY_FILE", base_ + "/registry.json"}});
    ASSERT_TRUE(elevator_->Ok()) << elevator_->Output();
  }
  void TearDown() override {
    // The elevator has to stop while the pipe folder it works in still exists, so it goes before
    // the base class cleans up.
    elevator_.reset();
    WinItems::TearDown();
  }
  std::unique_ptr<tests::support::RealElevator> elevator_;
};

TEST_F(ElevatedExchange, DifferentialBackupKeepsTheLogsAndLeavesTheDatabasesOut) {
  const std::string w = kExchangeWriter;
  Vssadmin({w});
  Script("powershell.exe", "cat '" + base_ + "/ps.out'\n");
  // The greeting before the marker line stands for whatever a shell prints first; only the JSON
  // after the marker is the list of databases.
  WriteFile(base_ + "/ps.out", "Welcome\n###JSON_CONTENT_OUTPUT###\n"
                               R"([{"Name":"DB1","Guid":"5f3c2a10-1111-2222-3333-444455556666","ServerName":"SRV1",)"
                               R"("CircularLoggingEnabled":true},{"Name":"DB2","Guid":"6f3c2a10-1111-2222-3333-444455556666",)"
                               R"("ServerName":"SRV1","CircularLoggingEnabled":true}])");
  fs::create_directories(base_ + "/exchange");
  WriteFile(base_ + "/exchange/DB1.edb", "database");
  WriteFile(base_ + "/exchange/E00.log", "log");
  Scenario("file " + w + " " + base_ + "/exchange\n");
  Item("engine1/exchangeedb", R"({"ALL_DATABASES":"","MODE":"DIFFERENTIAL"})");
  TorvikRun r = Backup();
  ASSERT_EQ(r.code, 0) << r.err;
  Outcome j = Job();
  // The run itself succeeds, and the warning about circular logging is what makes it 7001 instead
  // of 5000.
  EXPECT_EQ(j.status, "7001") << j.log << r.out << r.err;
  const std::string circular =
      "Circular logging is enabled, incremental/differential backups may not perform truncation.\n";
  tests::support::ExpectInOrder(j.log, {"Communicating with Exchange Server...\n",
                                        "Preparing for Exchange Server backup...\n",
                                        "Selected 2 of 2 EDB database(s) on server.\n", circular});
  // The first and the last occurrence are the same, so the warning came once for the job, although
  // both databases have circular logging enabled.
  EXPECT_EQ(j.log.find(circular), j.log.rfind(circular));
  std::string calls = ReadWhole(base_ + "/calls.log");
  EXPECT_NE(calls.find("mode=3"), std::string::npos) << calls;
  // The server is called SRV1 in the PowerShell output and appears in lower case in the
  // component's path.
  EXPECT_NE(calls.find("Microsoft Exchange Server\\Microsoft Information Store\\srv1"), std::string::npos) << calls;
  EXPECT_GE(Calls("flag=1"), 1u) << calls;
  auto files = Restored(j.snapshot);
  // Both files lie in the folder the writer names, so the differential mode alone decides that the
  // log is stored and the database is not.
  EXPECT_EQ(files["E00.log"], "log");
  EXPECT_EQ(files.count("DB1.edb"), 0u);
}

}  // namespace
