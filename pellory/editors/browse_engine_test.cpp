// The frames' browsers against the real torvik browse actions: MariaDB for MySQL, the
// real sablefin with its SQL Server fixture, the WMI fixture for Hyper-V, a stand-in
// PowerShell for Exchange and the stand-in shadow-copy library for the writers, the
// elevated ones through the real elevator. Ends with a MySQL item made in its frame,
// stored on the test backup server and backed up by the real "run-backup".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "lib/fmt/sprintf.h"
#include "lib/registry/registry.h"
#include "libquarn/crypto/crypto.h"
#include "libquarn/userprofile.h"
#include "pellory/editors/databaseframes.h"
#include "pellory/editors/hypervframe.h"
#include "pellory/editors/sqlbrowserdialog.h"
#include "pellory/editors/vsswriterframe.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/editors/frametesting.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/server_account.h"
#include "tests/support/elevator.h"
#include "tests/support/engine_output.h"
#include "tests/support/mariadb.h"
#include "tests/support/pipe_dir.h"
#include "tests/support/profile_vault.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/torvik_run.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::onModalBox;
using pellory::testing::rowTexts;
using tests::support::MariaDB;
using tests::support::WriteFile;

// The browser the frame opened, once its list is in.
template <typename D>
D* listedBrowser(QWidget* frame) {
  D* d = nullptr;
  // A real engine process fills the list, so this polls for up to 60 seconds. The search is
  // repeated in each round because the dialog may not exist yet at first. On a timeout the test is
  // marked as failed and null is returned, which callers check before going on.
  const bool listed = QTest::qWaitFor(
      [&] {
        d = frame->findChild<D*>();
        return d && widget<QTreeWidget>(d, "itemArea")->topLevelItemCount() > 0;
      },
      60000);
  EXPECT_TRUE(listed) << "no list in the browser";
  return listed ? d : nullptr;
}

// Looks at direct children only, compares the first column exactly and returns the first match, or
// null when there is none.
QTreeWidgetItem* childNamed(QTreeWidgetItem* root, const QString& text) {
  for (int i = 0; i < root->childCount(); ++i) {
    if (root->child(i)->text(0) == text) return root->child(i);
  }
  return nullptr;
}

void clickOk(QDialogButtonBox* box) { box->button(QDialogButtonBox::Ok)->click(); }

// Every browse runs in a GUI installation folder with the real torvik; the elevated
// ones reach the real elevator through the test's pipe folder.
class BrowseWithEngine : public tests::support::PipeDirTest {
 protected:
  void SetUp() override {
    // The base class goes first; its dir_ is what startElevator() later hands to the elevator.
    PipeDirTest::SetUp();
    folder.installRealEngine();
  }
  // Called only by the tests whose browse runs elevated. The variables given here reach the
  // elevator rather than the test process, so fixtures for elevated work have to be named here.
  void startElevator(std::map<std::string, std::string> env) {
    elevator = std::make_unique<tests::support::RealElevator>(dir_, std::move(env));
    ASSERT_TRUE(elevator->Ok()) << elevator->Output();
  }
  void TearDown() override {
    // Stopped before the base class tears down, as the elevator was started on the base's folder.
    // In tests that never started one the pointer is null and this does nothing.
    elevator.reset();
    PipeDirTest::TearDown();
  }
  pellory::testing::InstallFolder folder;
  tests::support::TempDir tmp{"guibrowse"};
  std::unique_ptr<tests::support::RealElevator> elevator;
};

// Browses a live server, takes everything except one database, then stops the server and checks
// that a failed browse leaves the item's settings alone.
TEST_F(BrowseWithEngine, MySQLDatabasesFromMariaDB) {
  std::string why;
  std::unique_ptr<MariaDB> db = MariaDB::Start(why);
  if (!db) GTEST_SKIP() << why;
  ASSERT_TRUE(db->Sql("CREATE DATABASE db1; CREATE DATABASE db2;"));
  MySQLEngineFrame f(nullptr);
  // There is no HOST on purpose. DATABASE-0 is an older choice that the selection made in the
  // browser has to replace.
  f.setEngineProps({{"PORT", QString::number(db->Port())},
                    {"USERNAME", MariaDB::kUser},
                    {"PASSWORD", MariaDB::kPassword},
                    {"DATABASE-0", "typed-by-name"}});
  // An empty host browses the placeholder.
  widget<QAction>(&f, "actionChoose_databases")->trigger();
  auto* d = listedBrowser<MySQLBrowserDialog>(&f);
  ASSERT_TRUE(d);
  const CommandInput in = d->browseCommand();
  // The password is missing from the arguments, where other processes could read it;
  // "-PasswordOnStdin" announces that it comes through the standard input instead.
  EXPECT_EQ(in.args, (QStringList{"cmd", "-Action", "mysqlbrowse", "-TargetHostname", "localhost", "-TargetPort",
                                  QString::number(db->Port()), "-Username", MariaDB::kUser, "-PasswordOnStdin",
                                  "-ValidateConfig=false"}));
  EXPECT_FALSE(in.args.join(' ').contains(MariaDB::kPassword));
  EXPECT_EQ(in.stdinBytes, MariaDB::kPassword);
  QTreeWidgetItem* root = widget<QTreeWidget>(d, "itemArea")->topLevelItem(0);
  EXPECT_EQ(root->text(0), "localhost");
  ASSERT_TRUE(childNamed(root, "db1"));
  ASSERT_TRUE(childNamed(root, "db2"));
  // Checking the root covers all the databases, and clearing db2 afterwards turns it into an
  // exception. The result is one "all" entry and one "except" entry rather than a list of names.
  root->setCheckState(0, Qt::Checked);
  childNamed(root, "db2")->setCheckState(0, Qt::Unchecked);
  clickOk(widget<QDialogButtonBox>(d, "buttonBox"));
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "mysqlItems")),
            (QStringList{"Include | All database items", "Exclude | Database 'db2'"}));
  const EngineProps p = f.getEngineProps();
  EXPECT_EQ(p.value("ALL_DATABASES"), "1");
  EXPECT_EQ(p.value("EXCEPT-DATABASE-0"), "db2");
  // The name typed earlier is gone, since "all databases" takes its place.
  EXPECT_FALSE(p.contains("DATABASE-0"));
  // The host that was only a placeholder is now written into the item.
  EXPECT_EQ(p.value("HOST"), "localhost");

  // The server gone: the error box with torvik's output, and the map as it was.
  db.reset();
  pellory::testing::CapturedBox box;
  // Armed before the click, because the error box appears while the test is waiting and something
  // has to take it then.
  pellory::testing::captureNextBox(box);
  // These refer to the fields of box, which are filled only when the message appears, so box has
  // to stay alive until the checks are done.
  QString& message = box.message;
  QString& details = box.details;
  widget<QToolButton>(&f, "mysqlItemAdd")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 60000));
  EXPECT_TRUE(message.startsWith("Failed to browse MySQL databases.")) << message.toStdString();
  EXPECT_TRUE(details.contains("Couldn't list databases")) << details.toStdString();
  EXPECT_FALSE(details.contains(MariaDB::kPassword));
  EXPECT_EQ(f.getEngineProps(), p);
}

// An elevated browse with a user name and password. The list of instances is read in the test
// process and the databases are listed behind the elevator, so each side gets its own fixture.
TEST_F(BrowseWithEngine, SqlServerDatabasesThroughTheElevator) {
  // The first provider is marked missing and the second opens, so the list can only come through
  // the second. The "record" line names the log that the last check reads.
  WriteFile(tmp / "sqlserver.txt", "record " + (tmp / "calls.log") +
                                       "\nprovider MSOLEDBSQL missing\nprovider SQLNCLI11 open\n"
                                       "database master\ndatabase sales\ndatabase model\n");
  startElevator({{"QUARN_SQLSERVER_FILE", tmp / "sqlserver.txt"}});
  const std::string registry = tmp / "registry.json";
  // Set for this process, where the frame looks for instances.
  tests::support::ScopedEnv reg("QUARN_REGISTRY_FILE", &registry);
  // The instance is registered before the frame is built, because the frame already offers it
  // right after construction.
  auto key = lib::registry::Key::Create(lib::registry::Root::kLocalMachine,
                                        "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL",
                                        lib::registry::kWrite);
  ASSERT_TRUE(key);
  // SetStringValue returns an error, so false means that it worked.
  ASSERT_FALSE(key->SetStringValue("SQLEXPRESS", "MSSQL15.SQLEXPRESS"));

  MSSQLEngineFrame f(nullptr);
  ASSERT_EQ(widget<QComboBox>(&f, "mssqlInstance")->findText("SQLEXPRESS"), 0);
  widget<QComboBox>(&f, "mssqlInstance")->setCurrentIndex(0);
  // Index 1 is stored as "native" and uses the name and password entered below.
  widget<QComboBox>(&f, "mssqlAuthType")->setCurrentIndex(1);
  widget<QLineEdit>(&f, "mssqlUsername")->setText("sa");
  // The semicolon is there because it separates the fields of a connection string. A password that
  // contains one arrives whole only if it is quoted, as the last check expects.
  widget<QLineEdit>(&f, "mssqlPassword")->setText("s3;cret");
  widget<QToolButton>(&f, "mssqlAdd")->click();
  auto* d = listedBrowser<MSSQLBrowserDialog>(&f);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->browseCommand().args, (QStringList{"cmd", "-Action", "mssqlbrowse", "-TargetHostname", "SQLEXPRESS",
                                                  "-ValidateConfig=false", "-ExtraData", "native", "-Elevate",
                                                  "-Username", "sa", "-PasswordOnStdin"}));
  QTreeWidgetItem* root = widget<QTreeWidget>(d, "itemArea")->topLevelItem(0);
  EXPECT_EQ(root->text(0), "SQLEXPRESS");
  // All three databases of the fixture are offered, "master" and "model" included.
  EXPECT_EQ(root->childCount(), 3);
  ASSERT_TRUE(childNamed(root, "sales"));
  // A single child is checked and the root is left alone, so the item stores the name under
  // DATABASE-0 and no "all" entry.
  childNamed(root, "sales")->setCheckState(0, Qt::Checked);
  clickOk(widget<QDialogButtonBox>(d, "buttonBox"));
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "mssqlItems")), QStringList{"Include | Database 'sales'"});
  // Compares the whole map, so a leftover or extra key would fail the test too.
  EXPECT_EQ(f.getEngineProps(), (EngineProps{{"INSTANCE", "SQLEXPRESS"},
                                             {"AUTHMODE", "native"},
                                             {"USERNAME", "sa"},
                                             {"PASSWORD", "s3;cret"},
                                             {"DATABASE-0", "sales"}}));
  // The password reached SQL Server through the standard inputs.
  EXPECT_NE(tests::support::ReadWhole(tmp / "calls.log").find("User ID=sa;Password=\"s3;cret\""), std::string::npos);
}

// Picks one virtual machine by name and checks that its identifier is stored, next to an exclusion
// the item already had.
TEST_F(BrowseWithEngine, HyperVMachinesThroughTheElevator) {
  const std::string query = "SELECT Caption, Description, ElementName, Name FROM Msvm_ComputerSystem";
  // The answer is filed under the namespace and then the text of the query. The first row
  // describes the host itself, the other two are virtual machines.
  WriteFile(tmp / "wmi.json",
            "{\"root\\\\virtualization\\\\v2\":{\"" + query +
                R"(":[{"Caption":"Hosting Computer System","Description":"Microsoft Hosting Computer System","ElementName":"H","Name":"H"},)"
                R"({"Caption":"Virtual Machine","Description":"Microsoft Virtual Machine","ElementName":"Web01","Name":"0E2F4A6C-1234-4321-ABCD-00000000C0DE"},)"
                R"({"Caption":"Virtual Machine","Description":"Microsoft Virtual Machine","ElementName":"Db01","Name":"11111111-1234-4321-ABCD-00000000C0DE"}]}})");
  startElevator({{"QUARN_WMI_FILE", tmp / "wmi.json"}});
  HyperVEngineFrame f(nullptr);
  // An entry from before the browse. It has to survive with its number and its forward slashes,
  // although the row shows backslashes.
  f.setEngineProps({{"EXCLUDE-FILE-1", "C:/vm/swap.vhdx"}});
  widget<QAction>(&f, "actionChoose_VMs")->trigger();
  auto* d = listedBrowser<HyperVBrowserDialog>(&f);
  ASSERT_TRUE(d);
  QTreeWidgetItem* root = widget<QTreeWidget>(d, "itemArea")->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Hyper-V");
  ASSERT_TRUE(childNamed(root, "Web01"));
  // The fixture gives this identifier in upper case; the browser has it in lower case, and that
  // form is stored.
  EXPECT_EQ(childNamed(root, "Web01")->toolTip(0), "0e2f4a6c-1234-4321-abcd-00000000c0de");
  childNamed(root, "Web01")->setCheckState(0, Qt::Checked);
  clickOk(widget<QDialogButtonBox>(d, "buttonBox"));
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "hypervTree")),
            (QStringList{"Exclude | C:\\vm\\swap.vhdx", "Include | VM 'Web01'"}));
  // The names label the rows; the item keeps only what the job reads.
  EXPECT_EQ(f.getEngineProps(),
            (EngineProps{{"EXCLUDE-FILE-1", "C:/vm/swap.vhdx"}, {"VM-0", "0e2f4a6c-1234-4321-abcd-00000000c0de"}}));
}

// Runs without the elevator: a shell script on the PATH plays PowerShell and prints a fixed
// answer.
TEST_F(BrowseWithEngine, ExchangeDatabasesFromTheManagementShell) {
  std::filesystem::create_directories(tmp / "bin");
  // Exits with 9 unless the third argument is "-EncodedCommand", so a call made in another form
  // gives no list and the test fails.
  WriteFile(tmp / "bin/powershell.exe",
            "#!/bin/sh\n[ \"$3\" = -EncodedCommand ] || exit 9\ncat '" + (tmp / "ps.out") + "'\n");
  ::chmod((tmp / "bin/powershell.exe").c_str(), 0755);
  // A welcome line stands before the marker, as a shell may print one. Only the text after the
  // marker is JSON, so the reader has to skip what comes first.
  WriteFile(tmp / "ps.out",
            "Welcome to the Exchange Management Shell!\n###JSON_CONTENT_OUTPUT###\n"
            R"([{"Name":"Mailbox DB1","Guid":"5f3c2a10-1111-2222-3333-444455556666","ServerName":"SRV1","CircularLoggingEnabled":false},)"
            R"({"Name":"Archive","Guid":"6a4d3b20-1111-2222-3333-444455556666","ServerName":"SRV1","CircularLoggingEnabled":false}])");
  // The script's folder goes in front so that it is found first, and the old PATH stays behind it
  // so that the script still finds cat.
  const std::string path = (tmp / "bin") + ":" + std::string(std::getenv("PATH"));
  tests::support::ScopedEnv env("PATH", &path);
  ExchangeEDBEngineFrame f(nullptr);
  // A setting the browser does not deal with; it must still be there at the end.
  f.setEngineProps({{"MODE", "COPY"}});
  widget<QToolButton>(&f, "exchangeEdbAdd")->click();
  auto* d = listedBrowser<ExchangeEDBBrowserDialog>(&f);
  ASSERT_TRUE(d);
  QTreeWidgetItem* root = widget<QTreeWidget>(d, "itemArea")->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Exchange Organization");
  root->setCheckState(0, Qt::Checked);
  childNamed(root, "Archive")->setCheckState(0, Qt::Unchecked);
  clickOk(widget<QDialogButtonBox>(d, "buttonBox"));
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "exchangeEdbItems")),
            (QStringList{"Include | All database items", "Exclude | Database 'Archive'"}));
  // The exception is stored by the database's GUID, while the row shows its name.
  EXPECT_EQ(f.getEngineProps(), (EngineProps{{"ALL_DATABASES", "1"},
                                             {"EXCEPT-DATABASE-0", "6a4d3b20-1111-2222-3333-444455556666"},
                                             {"MODE", "COPY"}}));
}

// Begins with a stored entry that cannot be read, then chooses a whole writer, whose name comes
// from one fixture and whose component comes from another.
TEST_F(BrowseWithEngine, WriterComponentsThroughTheElevator) {
  // One identifier ties the writer list, the component scenario and the stored entry together; if
  // they differed, the component would have no writer to hang under.
  const std::string alpha = "aaaaaaaa-0000-0000-0000-000000000001";
  std::filesystem::create_directories(tmp / "bin");
  WriteFile(tmp / "vssadmin.out", "Writer name: 'Alpha'\n   Writer Id: {" + alpha +
                                      "}\n   Writer Instance Id: {00000001-1111-2222-3333-444444444444}\n"
                                      "   State: [1] Stable\n   Last error: No error\n\n");
  // Answers only to "list writers" and exits with 3 for other arguments.
  WriteFile(tmp / "bin/vssadmin",
            "#!/bin/sh\n[ \"$1 $2\" = \"list writers\" ] || exit 3\ncat '" + (tmp / "vssadmin.out") + "'\n");
  ::chmod((tmp / "bin/vssadmin").c_str(), 0755);
  // Path "\alpha" and name "db1" are joined to "\alpha\db1" in the tree.
  WriteFile(tmp / "scenario",
            "component " + alpha + R"( ["x","\\alpha","db1","VSS_CT_DATABASE",true])" + "\n");
  // The elevator gets its own PATH, with the script's folder first. The system folders follow
  // because the script needs cat.
  startElevator({{"PATH", (tmp / "bin") + ":/usr/bin:/bin"}, {"QUARN_SHADOWKIT_SCENARIO", tmp / "scenario"}});

  VSSWriterEngineFrame f(nullptr);
  const QString upper = "{" + QString::fromStdString(alpha).toUpper() + "}";
  QString details;
  // Registered before the properties are set, as that call itself raises the message box; with
  // nobody to close it the test would hang there.
  onModalBox([&](QMessageBox* box) { details = box->detailedText(); });
  // Names the writer in upper case and gives a component without its path. The frame reports the
  // entry and drops it.
  f.setEngineProps({{"INCLUDE-2", "[\"" + upper + "\",\"db1\"]"}, {"MODE", "COPY"}});
  EXPECT_EQ(details, "Malformed property 'INCLUDE-2', skipping\n");
  widget<QToolButton>(&f, "vssWriterAdd")->click();
  VSSComponentBrowser* b = nullptr;
  // The tree in this dialog is named "treeWidget", so listedBrowser(), which looks for "itemArea",
  // cannot be used here.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        b = f.findChild<VSSComponentBrowser*>();
        return b && widget<QTreeWidget>(b, "treeWidget")->topLevelItemCount() > 0;
      },
      60000));
  QTreeWidgetItem* writer = widget<QTreeWidget>(b, "treeWidget")->topLevelItem(0);
  EXPECT_EQ(writer->text(0), "Alpha");
  ASSERT_EQ(writer->childCount(), 1);
  EXPECT_EQ(writer->child(0)->text(0), "\\alpha\\db1");
  // Checking the writer itself takes all of its components, so the stored entry holds the writer's
  // identifier and no component.
  writer->setCheckState(0, Qt::Checked);
  clickOk(widget<QDialogButtonBox>(b, "buttonBox"));
  const QString id = "{" + QString::fromStdString(alpha) + "}";
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "vssWriterTree")), QStringList{"Alpha | All writer components"});
  // The stored entry the job would refuse is gone; the writer is saved lower-cased.
  EXPECT_EQ(f.getEngineProps(),
            (EngineProps{{"DisplayName" + id, "Alpha"}, {"INCLUDE-2", "[\"" + id + "\"]"}, {"MODE", "COPY"}}));
}

// A MySQL item as the user makes it: the frame's browse, the profile saved to the
// server, the job run from that profile.
class MySQLItemEndToEnd : public pellory::testing::ServerAccountTest {};

// Follows one choice all the way: picked in the frame, saved to the server, used by the job and
// read back from a restore.
TEST_F(MySQLItemEndToEnd, FrameSelectionIsWhatTheJobDumps) {
  std::string why;
  MariaDB* db = MariaDB::Shared(why);
  if (!db) GTEST_SKIP() << why;
  // The server is shared between tests, so older copies are dropped first. The row with "first" is
  // what the restored dump is searched for at the end.
  ASSERT_TRUE(db->Sql("DROP DATABASE IF EXISTS db1; DROP DATABASE IF EXISTS db2; CREATE DATABASE db1; "
                      "CREATE DATABASE db2; CREATE TABLE db1.t (id INT PRIMARY KEY, v TEXT); "
                      "INSERT INTO db1.t VALUES (1,'first');"));
  const std::string vault = folder.file("vault").toStdString();
  // The item starts with empty settings, so whatever the job knows about the database comes from
  // the frame. The rule joins item I1 to vault V1, a local folder.
  useProfile(lib::fmt::Sprintf(
      R"({"Username":"%s","Sources":{"I1":{"Description":"Shop","Engine":"engine1/mysql","EngineProps":{}}},)"
      R"("Destinations":{"V1":{"Description":"Local","DestinationType":1002,"LocalcopyPath":"%s"}},)"
      R"("BackupRules":{"R1":{"Description":"Rule","Source":"I1","Destination":"V1"}}})",
      kUser, vault));

  MySQLEngineFrame f(nullptr);
  f.setEngineProps(ProfileManager::instance()->profile().Sources["I1"].EngineProps);
  // The dump program connects as the browse does: over TCP to this address.
  widget<QLineEdit>(&f, "mysqlHost")->setText("127.0.0.1");
  widget<QSpinBox>(&f, "mysqlPort")->setValue(db->Port());
  widget<QLineEdit>(&f, "mysqlUser")->setText(MariaDB::kUser);
  widget<QLineEdit>(&f, "mysqlPassword")->setText(MariaDB::kPassword);
  widget<QAction>(&f, "actionChoose_databases")->trigger();
  auto* d = listedBrowser<MySQLBrowserDialog>(&f);
  ASSERT_TRUE(d);
  QTreeWidgetItem* root = widget<QTreeWidget>(d, "itemArea")->topLevelItem(0);
  root->setCheckState(0, Qt::Checked);
  ASSERT_TRUE(childNamed(root, "db2"));
  childNamed(root, "db2")->setCheckState(0, Qt::Unchecked);
  clickOk(widget<QDialogButtonBox>(d, "buttonBox"));

  ProfileManager* pm = ProfileManager::instance();
  // Kept as the item was before the change: editProtectedItem() takes this state together with the
  // edited one.
  const SourceConfig opened = pm->profile().Sources.value("I1");
  SourceConfig edited = opened;
  edited.EngineProps = f.getEngineProps();
  pm->editProtectedItem("I1", opened, edited, {}, {});
  // Created before save() so that the signal cannot be missed, however soon it comes.
  QSignalSpy saved(pm, &ProfileManager::savingComplete);
  pm->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() > 0; }, 60000));

  CommandWorker w;
  // Attached before the command starts, so the log has the output from the beginning.
  pellory::testing::RunLog* run = pellory::testing::watch(w);
  ASSERT_TRUE(pellory::testing::runAndWait(w, runBackupCommand(), run));
  ASSERT_EQ(run->completions.size(), 1);
  ASSERT_EQ(run->completions[0].exitCode, 0) << run->stdoutChunks.toStdString() << run->stderrChunks.toStdString();
  // One run must have left exactly one job on the server. Its completion values are then searched
  // for the status and for the snapshot that the restore needs.
  auto jobs = srv.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 1u);
  std::string status, snapshot;
  for (const auto& [k, v] : jobs[0].Completion) {
    if (k == "SetStatus") status = v;
    if (k == "SnapshotID") snapshot = v;
  }
  EXPECT_EQ(status, "5000");
  ASSERT_FALSE(snapshot.empty());

  libquarn::UserProfileConfig p;
  // Parsed from the server's copy, not from the window's, so this shows that the save arrived. The
  // call returns an error, so false is success.
  ASSERT_FALSE(p.InitFromJSON(srv.Profile(kUser)->JSON));
  const auto& stored = p.Sources->at("I1").EngineProps;
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("ALL_DATABASES"), "1");
  EXPECT_EQ(stored->at("EXCEPT-DATABASE-0"), "db2");
  const auto& v = p.Destinations->at("V1");
  // Has to name the same type and folder as V1 in the profile above.
  auto env = tests::support::VaultEnv(lib::fmt::Sprintf(R"({"DestinationType":1002,"LocalcopyPath":"%s"})", vault));
  // The test never set an encryption key for the vault. The stored profile holds it in encrypted
  // form, and the account password opens it for the restore.
  env["QUARN_ENGINE1_PASSWORD"] =
      libquarn::crypto::DecryptString(v.EncryptedEncryptionKey, kPassword, int(v.EncryptionKeyEncryptionMethod)).value();
  const std::string dst = folder.file("restore").toStdString();
  // The "--" ends the options, so the snapshot is taken as a plain argument.
  auto restored =
      tests::support::RunEngine({"restore", "-RestoreType", "0", "-RestoreDestPath", dst, "--", snapshot}, env);
  ASSERT_EQ(restored.code, 0) << restored.out << restored.err;
  // Both databases exist on the server, so a missing db2.sql can only come from the exception
  // chosen in the browser.
  EXPECT_TRUE(std::filesystem::exists(dst + "/db1.sql"));
  EXPECT_FALSE(std::filesystem::exists(dst + "/db2.sql"));
  // Finding the row's text shows that the dump holds the data and not just the table's definition.
  EXPECT_NE(tests::support::ReadWhole(dst + "/db1.sql").find("first"), std::string::npos);
}

}  // namespace
}  // namespace pellory
