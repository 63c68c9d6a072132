// The profile's road from the server through the GUI and back, with the real torvik and
// the test backup server, while the server's profile moves under the GUI as other
// computers and jobs move it: edits are kept until they are stored, editors send only
// what the user changed, nothing older than the server's profile is written over it,
// and wizards act on what they show.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include "pellory/editors/backupruleeditor.h"
#include "pellory/editors/retentioneditor.h"
#include "pellory/editors/scheduleeditor.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/heldchangesbox.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/overviewpane.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/server_account.h"
#include "pellory/testing/shell_test_app.h"
#include "pellory/vaults/backupwizard.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/restorewizard.h"

namespace pellory {
namespace {

using testing::widget;

constexpr int kWait = 60000;

using tests::support::BackupServer;

class ProfileRoad : public testing::ServerAccountTest {
 protected:
  static ProfileManager* pm() { return ProfileManager::instance(); }

  const QJsonObject stored() { return QJsonDocument::fromJson(QByteArray::fromStdString(srv.Profile(kUser)->JSON)).object(); }
  // The server's profile changed as another computer or a job changes it.
  void changeOnServer(const std::function<void(QJsonObject&)>& change) {
    QJsonObject p = stored();
    change(p);
    srv.SetProfile(kUser, QJsonDocument(p).toJson(QJsonDocument::Compact).toStdString());
  }
  // The user edits a vault as its editor would, through the manager.
  static void editVault(const QString& id, const std::function<void(DestinationConfig&)>& edit) {
    const DestinationConfig opened = pm()->profile().Destinations.value(id);
    DestinationConfig edited = opened;
    edit(edited);
    pm()->editStorageVault(id, opened, edited);
  }
  void refreshAndWait() {
    QSignalSpy done(pm(), &ProfileManager::refreshComplete), failed(pm(), &ProfileManager::refreshError);
    pm()->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() + failed.count() > 0; }, kWait));
    ASSERT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  }
  bool savesDone() { return QTest::qWaitFor([&] { return pm()->saveState == ProfileManager::SaveIdle; }, kWait); }
  // "run-backup" of R1 as the dispatcher would start it; the job seals V1's key.
  void runFirstBackup() {
    CommandWorker backup;
    testing::RunLog* run = testing::watch(backup);
    ASSERT_TRUE(testing::runAndWait(backup, runBackupCommand(), run));
    ASSERT_EQ(run->completions.value(0).exitCode, 0) << run->completions.value(0).stderrBytes.toStdString();
  }
  CommandOutput accountCommand(const QStringList& rest) {
    const SessionCredentials& c = pm()->credentials;
    CommandInput in;
    in.args = QStringList{"cmd", "-Action"} + rest.mid(0, 1) +
              QStringList{"-Username", c.Username, "-Server", c.Server, "-PasswordOnStdin"} + rest.mid(1);
    in.stdinBytes = c.Password.toUtf8();
    CommandWorker w;
    testing::RunLog* run = testing::watch(w);
    EXPECT_TRUE(testing::runAndWait(w, in, run));
    return run->completions.value(0);
  }

  // torvik behind a wrapper that has the test server store another profile (as another
  // computer would: this account name, other e-mail addresses) right before each
  // "set-profile" runs.
  void changeBeforeEachStore(const QByteArray& accountName) {
    QFile::remove(folder.engineFile());
    const QByteArray torvik = (testing::buildDir() + "/torvik/torvik").toUtf8();
    folder.installScript("if [ \"$3\" = set-profile ]; then\n"
                         "  n=$(cat \"" + folder.file("stores").toUtf8() + "\" 2>/dev/null || echo 0); n=$((n+1))\n"
                         "  echo $n > \"" + folder.file("stores").toUtf8() + "\"\n"
                         "  curl -sf --cacert \"" + QByteArray::fromStdString(ca.CA) + "\" -d Username=" + kUser +
                         " --data-urlencode \"Profile={\\\"Username\\\":\\\"" + kUser + "\\\",\\\"AccountName\\\":\\\"" + accountName + "\\\",\\\"Emails\\\":[\\\"elsewhere-$n@example.com\\\"]}\" " +
                         QByteArray::fromStdString(srv.URL()) + "__test/profile >/dev/null || exit 3\n"
                         "fi\n"
                         "exec \"" + torvik + "\" \"$@\"\n");
  }
  void restoreEngine() {
    QFile::remove(folder.engineFile());
    ASSERT_TRUE(QFile::link(testing::buildDir() + "/torvik/torvik", folder.engineFile()));
  }

  // The GUI started again signs in to the same account on the same server: the changes
  // kept for it are sent, and the file they were kept in is gone.
  void nextSignInSendsTheKeptName(const char* accountName) {
    const QString file = pm()->keptChangesFile();
    ProfileManager restarted;
    restarted.credentials = pm()->credentials;
    QSignalSpy sent(&restarted, &ProfileManager::savingComplete);
    restarted.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.count() == 1; }, kWait));
    EXPECT_EQ(stored()["AccountName"].toString(), accountName);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(restarted.hasHeldChanges());
  }

  // Another computer signed in to the same account: a profile manager of its own, with
  // the profile as the server has it now.
  std::unique_ptr<ProfileManager> anotherComputer() {
    auto other = std::make_unique<ProfileManager>();
    other->credentials = pm()->credentials;
    QSignalSpy done(other.get(), &ProfileManager::refreshComplete), failed(other.get(), &ProfileManager::refreshError);
    other->refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.count() + failed.count() > 0; }, kWait));
    EXPECT_EQ(failed.count(), 0);
    return other;
  }
  static void savedBy(ProfileManager* m) {
    QSignalSpy failed(m, &ProfileManager::savingError);
    m->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m->saveState == ProfileManager::SaveIdle; }, kWait));
    ASSERT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  }
  static void clickOk(QDialog* d) {
    auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(box);
    QAbstractButton* ok = box->button(QDialogButtonBox::Ok);
    if (!ok) ok = box->button(QDialogButtonBox::Save);
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
  }
  // The first row of a list chosen and the button pressed: the dialog that opened.
  template <typename T>
  static T* openFirstRow(QTreeWidget* list, QAbstractButton* button) {
    if (list->topLevelItemCount() == 0) return nullptr;
    list->setCurrentItem(list->topLevelItem(0));
    QTest::mouseClick(button, Qt::LeftButton);
    return testing::shownWindow<T>();
  }
  // The main window's Backup Options of I1, and from its schedule list the first rule's
  // editor (null when either did not open).
  static BackupRuleEditorDialog* openFirstRuleOfI1(MainWindow& w, SourceEditorDialog*& options) {
    w.editProtectedItem("I1");
    options = qobject_cast<SourceEditorDialog*>(w.backupOptions());
    if (!options) return nullptr;
    return openFirstRow<BackupRuleEditorDialog>(widget<QTreeWidget>(options, "scheduleList"),
                                                widget<QToolButton>(options, "editScheduleButton"));
  }
  // Save in the rule's editor, then OK in Backup Options.
  static void saveRuleAndOptions(BackupRuleEditorDialog* rule, SourceEditorDialog* options) {
    QTest::mouseClick(widget<QDialogButtonBox>(rule, "buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
    QTest::mouseClick(widget<QDialogButtonBox>(options, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }
  // Another computer moves R1's first time to the hour through its rule editor and saves.
  void moveNightlyElsewhereTo(int hour) {
    std::unique_ptr<ProfileManager> other = anotherComputer();
    BackupRuleEditorDialog there;
    there.setRule(other->profile().BackupRules.value("R1"));
    there.show();
    setFirstScheduleTo(&there, hour);
    there.saveToRule();
    other->setBackupRule("R1", other->profile().BackupRules.value("R1"), there.rule());
    savedBy(other.get());
  }
  // This computer removes R1's one time in its rule editor, Save, OK, and the save ends.
  void removeTheTimeOfNightly(MainWindow& w) {
    SourceEditorDialog* options = nullptr;
    BackupRuleEditorDialog* rule = openFirstRuleOfI1(w, options);
    ASSERT_TRUE(rule);
    QTreeWidget* times = widget<QTreeWidget>(rule, "scheduleList");
    ASSERT_EQ(times->topLevelItemCount(), 1);
    times->setCurrentItem(times->topLevelItem(0));
    QTest::mouseClick(widget<QToolButton>(rule, "delSchedule"), Qt::LeftButton);
    ASSERT_EQ(times->topLevelItemCount(), 0);
    saveRuleAndOptions(rule, options);
    ASSERT_TRUE(savesDone());
  }
  // In a rule's editor: the first schedule row opened, set to run daily at the hour, OK.
  static void setFirstScheduleTo(BackupRuleEditorDialog* rule, int hour) {
    auto* s = openFirstRow<ScheduleEditorDialog>(widget<QTreeWidget>(rule, "scheduleList"),
                                                 widget<QToolButton>(rule, "editSchedule"));
    ASSERT_TRUE(s);
    widget<QSpinBox>(s, "daily_Hour")->setValue(hour);
    widget<QSpinBox>(s, "daily_Minute")->setValue(0);
    clickOk(s);
  }
  // In a vault's editor: the retention's first range opened, set to keep that many
  // backups, OK, OK.
  static void setFirstRangeTo(vaults::DestinationEditorDialog* vault, int jobs) {
    QTest::mouseClick(testing::widget<QPushButton>(vault, "retentionButton"), Qt::LeftButton);
    auto* policy = testing::shownWindow<RetentionPolicyEditor>();
    ASSERT_TRUE(policy);
    auto* range = openFirstRow<RetentionRangeEditor>(widget<QTreeWidget>(policy, "treeWidget"),
                                                     widget<QToolButton>(policy, "editRange"));
    ASSERT_TRUE(range);
    widget<QSpinBox>(range, "numBackups")->setValue(jobs);
    clickOk(range);
    clickOk(policy);
  }
  // The other computer sets rule R1's schedule and vault V1's first range through its
  // editors and saves; then this one does the same to the same entries through the main
  // window's Backup Options and vault editor.
  void editScheduleAndRangeOnBothComputers(MainWindow& w, int theirHour, int ourHour, int theirJobs, int ourJobs) {
    std::unique_ptr<ProfileManager> other = anotherComputer();
    {
      BackupRuleEditorDialog rule;
      rule.setRule(other->profile().BackupRules.value("R1"));
      rule.show();
      setFirstScheduleTo(&rule, theirHour);
      rule.saveToRule();
      other->setBackupRule("R1", other->profile().BackupRules.value("R1"), rule.rule());
      vaults::DestinationEditorDialog vault(other->profile().Destinations.value("V1"), nullptr);
      vault.loadFromConfig();
      vault.show();
      setFirstRangeTo(&vault, theirJobs);
      vault.saveToConfig();
      other->editStorageVault("V1", other->profile().Destinations.value("V1"), vault.editedVault());
    }
    savedBy(other.get());

    w.editProtectedItem("I1");
    auto* options = qobject_cast<SourceEditorDialog*>(w.backupOptions());
    ASSERT_TRUE(options);
    auto* rule = openFirstRow<BackupRuleEditorDialog>(widget<QTreeWidget>(options, "scheduleList"),
                                                      widget<QToolButton>(options, "editScheduleButton"));
    ASSERT_TRUE(rule);
    setFirstScheduleTo(rule, ourHour);
    QTest::mouseClick(widget<QDialogButtonBox>(rule, "buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
    QTest::mouseClick(widget<QDialogButtonBox>(options, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    w.editStorageVault("V1");
    auto* vault = testing::shownWindow<vaults::DestinationEditorDialog>();
    ASSERT_TRUE(vault);
    setFirstRangeTo(vault, ourJobs);
    QTest::mouseClick(testing::widget<QDialogButtonBox>(vault, "buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
    ASSERT_TRUE(savesDone());
  }
  static constexpr char kNightly[] = R"({"Username":"jobsuser1",
      "Sources":{"I1":{"Description":"Documents","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/docs"}}},
      "Destinations":{"V1":{"Description":"Office","DestinationType":1002,"LocalcopyPath":"/srv/office",
                            "DefaultRetention":{"Mode":802,"Ranges":[{"Type":900,"Jobs":5}]}}},
      "BackupRules":{"R1":{"Description":"Nightly","Source":"I1","Destination":"V1",
                           "Schedules":[{"FrequencyType":8011,"SecondsPast":84600}]}}})";

  testing::ShellTestApp shellApp;
};

// The save box says the edit is kept: it is, through refreshes and a change another
// computer makes meanwhile, and the next save stores it beside that change.
TEST_F(ProfileRoad, AnEditARefusedSaveKeepsSurvivesRefreshesAndIsStored) {
  useProfile(R"({"Username":"jobsuser1","AccountName":"Before","Sources":{"P1":{"Description":"Item"}}})");
  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  w.show();
  // The server answers, but its storage refuses every store until the user's Retry: the
  // refreshes find it answering and the edit, sent again with each, stays held.
  srv.Script("api/v1/user/set-profile-hash", BackupServer::Envelope(500, "Storage is down", 1000));
  QSignalSpy failed(pm(), &ProfileManager::savingError), saved(pm(), &ProfileManager::savingComplete);
  pm()->setAccountName("After");
  pm()->save();
  ASSERT_TRUE(failed.wait(kWait));
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("saveErrorBox")) && box->isVisible(); }));
  EXPECT_TRUE(box->informativeText().startsWith("Your changes are kept on this computer."));
  EXPECT_TRUE(box->detailedText().contains("Storage is down")) << box->detailedText().toStdString();
  EXPECT_FALSE(box->detailedText().contains("ProfileHash")) << box->detailedText().toStdString();

  refreshAndWait();
  EXPECT_EQ(pm()->profile().AccountName, "After");
  changeOnServer([](QJsonObject& p) {
    QJsonObject sources = p["Sources"].toObject(), item = sources["P1"].toObject();
    item["Description"] = "Renamed elsewhere";
    sources["P1"] = item;
    p["Sources"] = sources;
  });
  refreshAndWait();
  EXPECT_EQ(pm()->profile().AccountName, "After");
  EXPECT_EQ(pm()->profile().Sources.value("P1").Description, "Renamed elsewhere");
  EXPECT_EQ(
      widget<ElidedLabel>(static_cast<TallRow*>(sourcesTree->itemWidget(sourcesTree->topLevelItem(0), 0)), "lbTop")
          ->text(),
      "Renamed elsewhere");
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(stored()["AccountName"].toString(), "Before");
  EXPECT_EQ(saved.count(), 0);

  srv.ClearFaults();
  const int failures = int(failed.count());
  QTest::mouseClick(box->button(QMessageBox::Retry), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1 || failed.count() > failures; }, kWait));
  ASSERT_EQ(saved.count(), 1) << failed.last().at(0).toString().toStdString();
  EXPECT_EQ(stored()["AccountName"].toString(), "After");
  EXPECT_EQ(stored()["Sources"]["P1"]["Description"].toString(), "Renamed elsewhere");
  EXPECT_TRUE(shellApp.exits.isEmpty());
}

// Both changed the same setting: the server's value stands and the user is told which
// record it was; the rest of the edit is stored, and no save error is shown.
TEST_F(ProfileRoad, OnlyAChangeToTheSameSettingIsAConflictAndTheUserIsTold) {
  useProfile(R"({"Username":"jobsuser1","AccountName":"Before",
      "Destinations":{"V1":{"Description":"Office","DestinationType":1002,"LocalcopyPath":"/a"}}})");
  MainWindow w(nullptr);
  w.show();
  changeOnServer([](QJsonObject& p) {
    QJsonObject vaults = p["Destinations"].toObject(), v = vaults["V1"].toObject();
    v["LocalcopyPath"] = "/changed/elsewhere";
    vaults["V1"] = v;
    p["Destinations"] = vaults;
  });
  QSignalSpy failed(pm(), &ProfileManager::savingError), overruled(pm(), &ProfileManager::changesOverruled);
  pm()->setAccountName("Mine");
  editVault("V1", [](DestinationConfig& v) { v.location.LocalcopyPath = "/mine"; });
  pm()->save();
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  ASSERT_EQ(overruled.count(), 1);
  EXPECT_EQ(overruled[0][0].toStringList(),
            QStringList{"Storage Vault \"Office\" was changed on another computer; that change was kept and yours was not saved."});
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("changesOverruledBox")) && box->isVisible(); }));
  EXPECT_TRUE(box->informativeText().contains("Storage Vault \"Office\"")) << box->informativeText().toStdString();
  EXPECT_EQ(w.findChild<QMessageBox*>("saveErrorBox"), nullptr);
  box->done(QMessageBox::Ok);

  EXPECT_EQ(stored()["AccountName"].toString(), "Mine");
  EXPECT_EQ(stored()["Destinations"]["V1"]["LocalcopyPath"].toString(), "/changed/elsewhere");
  EXPECT_EQ(pm()->profile().Destinations.value("V1").location.LocalcopyPath, "/changed/elsewhere");
  EXPECT_EQ(pm()->profileHash.toStdString(), srv.Profile(kUser)->Hash);
  EXPECT_FALSE(pm()->hasHeldChanges());
}

// The vault's first backup runs while its editor is open and seals the vault's key. The
// rename the user saves then must not take the key or the first use with it, with or
// without a refresh of the profile in between.
TEST_F(ProfileRoad, TheVaultEditorSavesARenameOverTheKeyAFirstBackupSealed) {
  for (const bool refreshFirst : {true, false}) {
    SCOPED_TRACE(refreshFirst ? "refreshed after the backup" : "not refreshed");
    useBackupProfile(QStringLiteral("echo hello"));
    MainWindow w(nullptr);
    w.editStorageVault("V1");
    auto* editor = testing::shownWindow<vaults::DestinationEditorDialog>();
    ASSERT_TRUE(editor);
    runFirstBackup();
    const QJsonObject sealed = stored()["Destinations"]["V1"].toObject();
    ASSERT_FALSE(sealed["EncryptedEncryptionKey"].toString().isEmpty());
    ASSERT_GT(sealed["RepoInitTimestamp"].toDouble(), 0);
    if (refreshFirst) {
      refreshAndWait();
      EXPECT_EQ(pm()->profile().Destinations.value("V1").EncryptedEncryptionKey, sealed["EncryptedEncryptionKey"].toString());
    }

    QSignalSpy failed(pm(), &ProfileManager::savingError);
    testing::widget<QLineEdit>(editor, "descriptionBox")->setText("Renamed");
    testing::widget<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Save)->click();
    ASSERT_TRUE(savesDone());
    EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
    const QJsonObject v = stored()["Destinations"]["V1"].toObject();
    EXPECT_EQ(v["Description"].toString(), "Renamed");
    EXPECT_EQ(v["EncryptedEncryptionKey"], sealed["EncryptedEncryptionKey"]);
    EXPECT_EQ(v["RepoInitTimestamp"], sealed["RepoInitTimestamp"]);
    EXPECT_EQ(pm()->profile().Destinations.value("V1").EncryptedEncryptionKey, sealed["EncryptedEncryptionKey"].toString());

    // The first snapshot is still readable with the key the vault holds.
    const CommandOutput listed = accountCommand({"destination-snapshot-list", "-Destination", "V1"});
    EXPECT_EQ(listed.exitCode, 0) << listed.stderrBytes.toStdString();
    const std::string snapshot = srv.Jobs(kUser).back().Detail.SnapshotID;
    ASSERT_FALSE(snapshot.empty());
    EXPECT_NE(listed.stdoutBytes.toStdString().find(snapshot.substr(0, 8)), std::string::npos)
        << listed.stdoutBytes.toStdString();
    QDir(folder.file("vault")).removeRecursively();
  }
}

// The Backup Options page is open while a backup updates the item's last job and
// another computer edits one of its rules: the rename saved then keeps both.
TEST_F(ProfileRoad, BackupOptionsSaveTheirEditOverWhatChangedMeanwhile) {
  useProfile(R"({"Username":"jobsuser1",
      "Sources":{"I1":{"Description":"Documents","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/docs"}}},
      "Destinations":{"V1":{"Description":"Vault","DestinationType":1002}},
      "BackupRules":{"R1":{"Description":"Nightly","Source":"I1","Destination":"V1",
                           "Schedules":[{"FrequencyType":8011,"SecondsPast":7200}]}}})");
  MainWindow w(nullptr);
  w.editProtectedItem("I1");
  auto* editor = qobject_cast<SourceEditorDialog*>(w.backupOptions());
  ASSERT_TRUE(editor);
  changeOnServer([](QJsonObject& p) {
    QJsonObject sources = p["Sources"].toObject(), item = sources["I1"].toObject();
    item["Statistics"] = QJsonObject{{"LastBackupJob", QJsonObject{{"Status", 5000}, {"StartTime", 1700000000},
                                                                   {"TotalSize", 2048}, {"DestinationGUID", "V1"}}}};
    sources["I1"] = item;
    p["Sources"] = sources;
    QJsonObject rules = p["BackupRules"].toObject(), rule = rules["R1"].toObject();
    rule["SkipAlreadyRunning"] = true;
    rules["R1"] = rule;
    p["BackupRules"] = rules;
  });
  refreshAndWait();

  QSignalSpy failed(pm(), &ProfileManager::savingError);
  widget<QLineEdit>(editor, "descriptionBox")->setText("Documents (renamed)");
  editor->accept();
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  const QJsonObject item = stored()["Sources"]["I1"].toObject();
  EXPECT_EQ(item["Description"].toString(), "Documents (renamed)");
  EXPECT_EQ(item["Statistics"]["LastBackupJob"]["TotalSize"].toDouble(), 2048);
  EXPECT_EQ(item["EngineProps"]["INCLUDE-1"].toString(), "/docs");
  EXPECT_TRUE(stored()["BackupRules"]["R1"]["SkipAlreadyRunning"].toBool());
  EXPECT_EQ(stored()["BackupRules"]["R1"]["Schedules"].toArray().size(), 1);
}

// The backup wizard was opened for one item and one vault; the profile gains an item and
// a vault that sort before them. Backup still names the ones the wizard shows.
TEST_F(ProfileRoad, TheBackupWizardBacksUpTheItemAndVaultItShows) {
  useProfile(R"({"Username":"jobsuser1","Sources":{"I1":{"Description":"Beta files"}},
      "Destinations":{"V1":{"Description":"Vault B","DestinationType":1002}}})");
  vaults::BackupWizard wizard(nullptr, "V1", "I1");
  QComboBox* sourceSelect = widget<QComboBox>(&wizard, "sourceSelect");
  wizard.show();
  EXPECT_EQ(sourceSelect->currentText(), "Beta files");
  changeOnServer([](QJsonObject& p) {
    QJsonObject sources = p["Sources"].toObject(), vaults = p["Destinations"].toObject();
    sources["I0"] = QJsonObject{{"Description", "Alpha files"}};
    vaults["V0"] = QJsonObject{{"Description", "A vault"}, {"DestinationType", 1002}};
    p["Sources"] = sources;
    p["Destinations"] = vaults;
  });
  refreshAndWait();
  ASSERT_TRUE(pm()->profile().Sources.contains("I0"));
  EXPECT_EQ(sourceSelect->currentText(), "Beta files");
  const QStringList args = wizard.backupCommand().args;
  EXPECT_EQ(args.value(args.indexOf("-Source") + 1), "I1") << args.join(' ').toStdString();
  EXPECT_EQ(args.value(args.indexOf("-Destination") + 1), "V1") << args.join(' ').toStdString();
}

// Right after a vault's first backup the GUI's copy does not know yet that the vault
// holds data; the restore wizard asks the server and lets the user on.
TEST_F(ProfileRoad, RightAfterTheFirstBackupTheRestoreWizardFindsTheVaultsData) {
  useBackupProfile(QStringLiteral("echo hello"));
  runFirstBackup();
  ASSERT_EQ(pm()->profile().Destinations.value("V1").RepoInitTimestamp, 0);
  vaults::RestoreWizard wizard(nullptr, "V1");
  wizard.show();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return widget<QLabel>(&wizard, "vaultNotInitialised")->isHidden() && wizard.forwardEnabled(); }, kWait));
  EXPECT_GT(pm()->profile().Destinations.value("V1").RepoInitTimestamp, 0);
}

// After a job that may have written the profile, the main window's running-job model
// ends and the profile is fetched again.
TEST_F(ProfileRoad, AJobThatEndsBesideAnUninitialisedVaultBringsTheProfileAgain) {
  useBackupProfile(QStringLiteral("echo hello"));
  MainWindow w(nullptr);
  QSignalSpy refreshed(pm(), &ProfileManager::refreshComplete);
  w.jobs().start(runBackupCommand(), "I1", "V1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() > 0; }, kWait));
  EXPECT_GT(pm()->profile().Destinations.value("V1").RepoInitTimestamp, 0);
  EXPECT_FALSE(pm()->profile().Destinations.value("V1").EncryptedEncryptionKey.isEmpty());
}

// A refresh that fetched the profile before a save stored, and ends after it, is older
// than the saved profile and must not bring the old values back.
TEST_F(ProfileRoad, ARefreshFetchedBeforeASaveStoredDoesNotUndoIt) {
  // torvik behind a gate: a "get-profile" started while the gate file exists fetches at
  // once and prints its answer only when the release file appears.
  QFile::remove(folder.engineFile());
  const QByteArray torvik = (testing::buildDir() + "/torvik/torvik").toUtf8();
  folder.installScript("if [ \"$3\" = get-profile ] && [ -e \"" + folder.file("gate").toUtf8() + "\" ]; then\n"
                       "  rm -f \"" + folder.file("gate").toUtf8() + "\"\n"
                       "  out=$(\"" + torvik + "\" \"$@\"); rc=$?\n"
                       "  touch \"" + folder.file("fetched").toUtf8() + "\"\n"
                       "  while [ ! -e \"" + folder.file("release").toUtf8() + "\" ]; do sleep 0.05; done\n"
                       "  printf '%s\\n' \"$out\"; exit $rc\n"
                       "fi\n"
                       "exec \"" + torvik + "\" \"$@\"\n");
  useProfile(R"({"Username":"jobsuser1","AccountName":"Before"})");
  QFile(folder.file("gate")).open(QIODevice::WriteOnly);
  QSignalSpy refreshed(pm(), &ProfileManager::refreshComplete), saved(pm(), &ProfileManager::savingComplete);
  pm()->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder.file("fetched")); }, kWait));

  pm()->setAccountName("Saved");
  pm()->save();
  ASSERT_TRUE(savesDone());
  ASSERT_EQ(saved.count(), 1);
  ASSERT_EQ(stored()["AccountName"].toString(), "Saved");

  QFile(folder.file("release")).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() == 1; }, kWait));
  EXPECT_EQ(pm()->profile().AccountName, "Saved");
  EXPECT_EQ(pm()->profileHash.toStdString(), srv.Profile(kUser)->Hash);
  // The next save stores over the saved profile's hash.
  pm()->setAccountName("Saved again");
  QSignalSpy failed(pm(), &ProfileManager::savingError);
  pm()->save();
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(failed.count(), 0);
  EXPECT_EQ(stored()["AccountName"].toString(), "Saved again");
}


// The account window was opened; another computer then set other addresses, and the GUI
// refreshed. The user changes only the account name: the other computer's addresses stay.
TEST_F(ProfileRoad, TheAccountWindowSendsOnlyWhatTheUserChanged) {
  useProfile(R"({"Username":"jobsuser1","AccountName":"Before","LanguageCode":"en_US","Emails":["old@example.com"],
      "SendEmailReports":true})");
  MainWindow w(nullptr);
  UserSettingsDialog* d = UserSettingsDialog::open(&w);
  changeOnServer([](QJsonObject& p) {
    p["Emails"] = QJsonArray{"new@example.com"};
    p["SendEmailReports"] = false;
    p["LanguageCode"] = "en_US";
  });
  refreshAndWait();
  widget<QLineEdit>(d, "accountName")->setText("After");
  QSignalSpy failed(pm(), &ProfileManager::savingError);
  QTest::mouseClick(widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  EXPECT_EQ(stored()["AccountName"].toString(), "After");
  EXPECT_EQ(stored()["Emails"].toArray(), QJsonArray{"new@example.com"});
  EXPECT_FALSE(stored()["SendEmailReports"].toBool());
  EXPECT_EQ(pm()->profile().Emails, QStringList{"new@example.com"});
}

// A rule whose vault is gone stays in the profile, so that the user sees it and can
// point it elsewhere: saving the item's Backup Options keeps it, changed or not.
TEST_F(ProfileRoad, BackupOptionsSaveKeepsARuleWhoseVaultIsGone) {
  useProfile(R"({"Username":"jobsuser1",
      "Sources":{"I1":{"Description":"Documents","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/docs"}}},
      "Destinations":{"V1":{"Description":"Vault","DestinationType":1002}},
      "BackupRules":{"R1":{"Description":"Nightly","Source":"I1","Destination":"V1"},
                     "R2":{"Description":"Weekly","Source":"I1","Destination":"GONE"}}})");
  MainWindow w(nullptr);
  for (const char* name : {"", "Documents (renamed)"}) {
    SCOPED_TRACE(*name ? "renamed" : "unchanged");
    w.editProtectedItem("I1");
    auto* editor = qobject_cast<SourceEditorDialog*>(w.backupOptions());
    ASSERT_TRUE(editor);
    if (*name) widget<QLineEdit>(editor, "descriptionBox")->setText(name);
    editor->accept();
    ASSERT_TRUE(savesDone());
    EXPECT_EQ(stored()["BackupRules"]["R2"]["Destination"].toString(), "GONE");
    EXPECT_TRUE(pm()->profile().BackupRules.contains("R2"));
    EXPECT_TRUE(pm()->profile().BackupRules.contains("R1"));
  }
  EXPECT_EQ(stored()["Sources"]["I1"]["Description"].toString(), "Documents (renamed)");
}

// This computer adds an exclusion while another adds one to the same item: both are
// stored, neither is a conflict.
TEST_F(ProfileRoad, ExclusionsTwoComputersAddedAreBothStored) {
  useProfile(R"({"Username":"jobsuser1",
      "Sources":{"I1":{"Description":"Documents","Engine":"engine1/file",
                       "EngineProps":{"INCLUDE-1":"/docs","EXCLUDE-1":"/docs/tmp"}}}})");
  changeOnServer([](QJsonObject& p) {
    QJsonObject sources = p["Sources"].toObject(), item = sources["I1"].toObject(), props = item["EngineProps"].toObject();
    props["EXCLUDE-2"] = "/docs/logs";
    item["EngineProps"] = props;
    sources["I1"] = item;
    p["Sources"] = sources;
  });
  QSignalSpy overruled(pm(), &ProfileManager::changesOverruled);
  const SourceConfig opened = pm()->profile().Sources.value("I1");
  SourceConfig edited = opened;
  edited.EngineProps.insert("EXCLUDE-2", "/docs/cache");
  pm()->editProtectedItem("I1", opened, edited, {}, {});
  pm()->save();
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(overruled.count(), 0);
  QStringList excluded;
  const QJsonObject props = stored()["Sources"]["I1"]["EngineProps"].toObject();
  for (auto it = props.begin(); it != props.end(); ++it) {
    if (it.key().startsWith("EXCLUDE-")) excluded << it.value().toString();
  }
  excluded.sort();
  EXPECT_EQ(excluded, (QStringList{"/docs/cache", "/docs/logs", "/docs/tmp"}));
  EXPECT_FALSE(pm()->hasHeldChanges());
}

// The save box promises the edit is kept: an OK of the account window with it on screen
// sends it; quitting offers it; kept over a restart, it is sent after the next sign-in.
TEST_F(ProfileRoad, AHeldEditIsSentByOkOfferedOnQuitAndKeptOverARestart) {
  useProfile(R"({"Username":"jobsuser1","AccountName":"Before"})");
  MainWindow w(nullptr);
  w.show();
  QSignalSpy failed(pm(), &ProfileManager::savingError), saved(pm(), &ProfileManager::savingComplete);
  // The server answers, but its storage refuses every store: the refreshes find it
  // answering and send the edit again, and it stays held.
  srv.Script("api/v1/user/set-profile-hash", BackupServer::Envelope(500, "Storage is down", 1000));
  pm()->setAccountName("Held");
  pm()->save();
  ASSERT_TRUE(failed.wait(kWait));
  refreshAndWait();
  refreshAndWait();
  ASSERT_TRUE(savesDone());
  ASSERT_EQ(pm()->profile().AccountName, "Held");
  ASSERT_TRUE(pm()->hasHeldChanges());
  EXPECT_NE(stored()["AccountName"].toString(), "Held");
  srv.ClearFaults();

  UserSettingsDialog* d = UserSettingsDialog::open(&w);
  EXPECT_EQ(widget<QLineEdit>(d, "accountName")->text(), "Held");
  QTest::mouseClick(widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_TRUE(savesDone());
  ASSERT_EQ(saved.count(), 1) << failed.last().at(0).toString().toStdString();
  EXPECT_EQ(stored()["AccountName"].toString(), "Held");
  EXPECT_FALSE(pm()->hasHeldChanges());
  if (auto* box = w.findChild<QMessageBox*>("saveErrorBox")) box->done(QMessageBox::Close);

  // Held again, then Quit: the box offers to send, keep or discard; nothing ends yet.
  srv.Script("api/v1/user/set-profile-hash", BackupServer::Envelope(500, "Storage is down"));
  pm()->setAccountName("Kept over a restart");
  pm()->save();
  ASSERT_TRUE(failed.wait(kWait));
  shellApp.app->quitAsked();
  QMessageBox* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == "heldChangesBox" && top->isVisible()) question = qobject_cast<QMessageBox*>(top);
    }
    return question != nullptr;
  }));
  EXPECT_TRUE(shellApp.exits.isEmpty());
  auto* keep = question->findChild<QPushButton*>("keepHeldChanges");
  ASSERT_TRUE(keep);
  QTest::mouseClick(keep, Qt::LeftButton);
  EXPECT_EQ(shellApp.exits, QList<int>{0});
  const QString file = pm()->keptChangesFile();
  ASSERT_TRUE(QFileInfo::exists(file));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(stored()["AccountName"].toString(), "Held");

  // The next start of the GUI signs in to the same account on the same server.
  nextSignInSendsTheKeptName("Kept over a restart");
}

// Every way a session ends that the user did not choose keeps the edit a refused save
// left held, as a quit keeps it, and the next sign-in sends it: a desktop log-out or
// shutdown (SIGTERM), a closed terminal (SIGHUP), the toolkit's own exit when the
// display's connection breaks.
TEST_F(ProfileRoad, AHeldEditOutlivesTheEndOfTheSession) {
  const struct {
    const char* how;
    int signal;  // 0: the toolkit's exit
  } ends[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"the display's connection broke", 0}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.how);
    useProfile(R"({"Username":"jobsuser1","AccountName":"Before"})");
    QList<int> exits;
    QuarnQT::Hooks hooks = QuarnQT::defaultHooks();
    hooks.endProcess = [&exits](int status) { exits.append(status); };
    auto gui = std::make_unique<QuarnQT>(QStringList{"pellory"}, hooks);
    gui->followSessionEnd();
    srv.Script("api/v1/user/set-profile-hash", BackupServer::Envelope(500, "Storage is down"));
    QSignalSpy failed(pm(), &ProfileManager::savingError);
    const QString name = QStringLiteral("Held over %1").arg(QLatin1String(end.how));
    pm()->setAccountName(name);
    pm()->save();
    ASSERT_TRUE(failed.wait(kWait));
    ASSERT_TRUE(pm()->hasHeldChanges());
    if (end.signal) {
      ASSERT_EQ(::kill(::getpid(), end.signal), 0);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !exits.isEmpty(); }, kWait));
      EXPECT_EQ(exits, QList<int>{0});
    } else {
      gui->endingWithoutQuit();
    }
    ASSERT_TRUE(QFileInfo::exists(pm()->keptChangesFile()));
    EXPECT_EQ(stored()["AccountName"].toString(), "Before");
    nextSignInSendsTheKeptName(name.toUtf8().constData());
    pm()->discardHeldChanges();
  }
}

// Another computer deleted the item this one renames: the box names it as the user knew
// it and says it was deleted. A rename another computer overruled leaves the pane's title
// as the list shows the item.
TEST_F(ProfileRoad, TheConflictBoxNamesADeletedItemAndThePaneShowsWhatWasKept) {
  useProfile(R"({"Username":"jobsuser1","Sources":{
      "00000000-ALPHA-0000":{"Description":"Alpha files","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/alpha"}},
      "I2":{"Description":"Docs","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/docs"}}}})");
  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  w.show();
  changeOnServer([](QJsonObject& p) {
    QJsonObject sources = p["Sources"].toObject();
    sources.remove("00000000-ALPHA-0000");
    QJsonObject docs = sources["I2"].toObject();
    docs["Description"] = "Docs (elsewhere)";
    sources["I2"] = docs;
    p["Sources"] = sources;
  });
  w.editProtectedItem("00000000-ALPHA-0000");
  auto* editor = qobject_cast<SourceEditorDialog*>(w.backupOptions());
  ASSERT_TRUE(editor);
  widget<QLineEdit>(editor, "descriptionBox")->setText("Beta files");
  editor->accept();
  ASSERT_TRUE(savesDone());
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("changesOverruledBox")) && box->isVisible(); }));
  EXPECT_EQ(box->informativeText().toStdString(),
            "Protected Item \"Alpha files\" was deleted on another computer; your rename was not saved.");
  box->done(QMessageBox::Ok);
  EXPECT_FALSE(pm()->profile().Sources.contains("00000000-ALPHA-0000"));
  EXPECT_FALSE(stored()["Sources"].toObject().contains("00000000-ALPHA-0000"));

  w.editProtectedItem("I2");
  editor = qobject_cast<SourceEditorDialog*>(w.backupOptions());
  ASSERT_TRUE(editor);
  changeOnServer([](QJsonObject& p) {
    QJsonObject sources = p["Sources"].toObject(), docs = sources["I2"].toObject();
    docs["Description"] = "Docs (elsewhere again)";
    sources["I2"] = docs;
    p["Sources"] = sources;
  });
  widget<QLineEdit>(editor, "descriptionBox")->setText("Docs (mine)");
  editor->accept();
  ASSERT_TRUE(savesDone());
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("changesOverruledBox")) && box->isVisible(); }));
  EXPECT_EQ(box->informativeText().toStdString(),
            "Protected Item \"Docs (elsewhere)\" was changed on another computer; that change was kept and yours was not saved.");
  box->done(QMessageBox::Ok);
  EXPECT_EQ(widget<ElidedLabel>(&w, "rightHeaderText")->text(), "Docs (elsewhere again)");
  EXPECT_EQ(
      widget<ElidedLabel>(static_cast<TallRow*>(sourcesTree->itemWidget(sourcesTree->topLevelItem(0), 0)), "lbTop")
          ->text(),
      "Docs (elsewhere again)");
}


// One schedule and one retention range edited on two computers through their editors:
// each stays one entry, with the value the other computer stored first, and the user is
// told in words which entry of which record kept the other change.
TEST_F(ProfileRoad, AnEntryEditedOnTwoComputersStaysOneEntryAndTheBoxSaysWhich) {
  useProfile(kNightly);
  MainWindow w(nullptr);
  w.show();
  QSignalSpy overruled(pm(), &ProfileManager::changesOverruled), failed(pm(), &ProfileManager::savingError);
  editScheduleAndRangeOnBothComputers(w, 22, 21, 10, 7);
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  const QJsonArray schedules = stored()["BackupRules"]["R1"]["Schedules"].toArray();
  ASSERT_EQ(schedules.size(), 1) << QJsonDocument(schedules).toJson().toStdString();
  EXPECT_EQ(schedules[0]["SecondsPast"].toDouble(), 22 * 3600);
  const QJsonArray ranges = stored()["Destinations"]["V1"]["DefaultRetention"]["Ranges"].toArray();
  ASSERT_EQ(ranges.size(), 1) << QJsonDocument(ranges).toJson().toStdString();
  EXPECT_EQ(ranges[0]["Jobs"].toDouble(), 10);
  QStringList told;
  for (const QList<QVariant>& signal : overruled) told += signal.at(0).toStringList();
  EXPECT_EQ(told, (QStringList{
                      "The schedule of \"Nightly\" was changed on another computer; that change was kept and yours was not saved.",
                      "A retention range of Storage Vault \"Office\" was changed on another computer; that change was kept and yours was not saved."}));
  EXPECT_FALSE(pm()->hasHeldChanges());
  EXPECT_EQ(pm()->profile().BackupRules.value("R1").Schedules.size(), 1);
  EXPECT_EQ(pm()->profile().Destinations.value("V1").DefaultRetention.Ranges.value(0).Jobs, 10);
  // The next edit of the same entry is this computer's alone again: stored, no box.
  w.editStorageVault("V1");
  auto* vault = testing::shownWindow<vaults::DestinationEditorDialog>();
  ASSERT_TRUE(vault);
  setFirstRangeTo(vault, 7);
  QTest::mouseClick(testing::widget<QDialogButtonBox>(vault, "buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(stored()["Destinations"]["V1"]["DefaultRetention"]["Ranges"].toArray().size(), 1);
  EXPECT_EQ(stored()["Destinations"]["V1"]["DefaultRetention"]["Ranges"][0]["Jobs"].toDouble(), 7);
  EXPECT_EQ(told.size(), 2);
}

// Two computers change different members of one item through its editor, each of which
// stamps the item's time of change: both changes are stored, and no box is shown.
TEST_F(ProfileRoad, DifferentMembersOfOneRecordChangedOnTwoComputersAreStoredWithNoBox) {
  useProfile(kNightly);
  MainWindow w(nullptr);
  w.show();
  w.editProtectedItem("I1");
  auto* options = qobject_cast<SourceEditorDialog*>(w.backupOptions());
  ASSERT_TRUE(options);
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  {
    std::unique_ptr<ProfileManager> other = anotherComputer();
    const SourceConfig opened = other->profile().Sources.value("I1");
    SourceEditorDialog there("I1", opened, nullptr);
    there.setRules(other->profile().BackupRules);
    there.createEngineFrame();
    widget<QLineEdit>(&there, "descriptionBox")->setText("Documents (renamed there)");
    there.commitEngineProps();
    other->editProtectedItem("I1", opened, there.source(), other->profile().BackupRules, there.rules());
    savedBy(other.get());
  }
  // The editors stamp the time in seconds: this computer's save comes in a later one, as
  // a user's does.
  const qint64 theirs = qint64(stored()["Sources"]["I1"]["ModifyTime"].toDouble());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > theirs; }, kWait));
  QSignalSpy overruled(pm(), &ProfileManager::changesOverruled), failed(pm(), &ProfileManager::savingError);
  // Here: the item's own retention for the vault.
  auto* policy = openFirstRow<RetentionPolicyEditor>(widget<QTreeWidget>(options, "retentionList"),
                                                     widget<QToolButton>(options, "editRetentionButton"));
  ASSERT_TRUE(policy);
  clickOk(policy);
  QTest::mouseClick(widget<QDialogButtonBox>(options, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  EXPECT_EQ(overruled.count(), 0) << overruled.value(0).value(0).toStringList().join('\n').toStdString();
  EXPECT_EQ(w.findChild<QMessageBox*>("changesOverruledBox"), nullptr);
  const QJsonObject item = stored()["Sources"]["I1"].toObject();
  EXPECT_EQ(item["Description"].toString(), "Documents (renamed there)");
  EXPECT_TRUE(item["OverrideDestinationRetention"].toObject().contains("V1"));
  EXPECT_GE(item["ModifyTime"].toDouble(), before);
  EXPECT_FALSE(pm()->hasHeldChanges());
}

// A schedule added on Backup Options is a new rule, stored with no box; removing one that
// another computer renamed meanwhile removes it, as the user asked, and says nothing
// untrue.
TEST_F(ProfileRoad, AScheduleAddedOrRemovedOnBackupOptionsIsStoredAsTheUserDidIt) {
  useProfile(kNightly);
  MainWindow w(nullptr);
  w.show();
  QSignalSpy overruled(pm(), &ProfileManager::changesOverruled), failed(pm(), &ProfileManager::savingError);
  w.editProtectedItem("I1");
  auto* options = qobject_cast<SourceEditorDialog*>(w.backupOptions());
  ASSERT_TRUE(options);
  QTest::mouseClick(widget<QToolButton>(options, "addScheduleButton"), Qt::LeftButton);
  auto* rule = testing::shownWindow<BackupRuleEditorDialog>();
  ASSERT_TRUE(rule);
  widget<QLineEdit>(rule, "descriptionText")->setText("Weekend");
  QTest::mouseClick(widget<QDialogButtonBox>(rule, "buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  QTest::mouseClick(widget<QDialogButtonBox>(options, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  EXPECT_EQ(overruled.count(), 0) << overruled.value(0).value(0).toStringList().join('\n').toStdString();
  QString added;
  const QJsonObject rules = stored()["BackupRules"].toObject();
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (it.value()["Description"].toString() == "Weekend") added = it.key();
  }
  ASSERT_FALSE(added.isEmpty()) << QJsonDocument(rules).toJson().toStdString();
  EXPECT_EQ(rules[added]["Source"].toString(), "I1");
  EXPECT_EQ(rules[added]["Destination"].toString(), "V1");
  EXPECT_TRUE(rules.contains("R1"));
  EXPECT_FALSE(pm()->hasHeldChanges());

  // The other computer renames R1 while this one has Backup Options open and removes it.
  w.editProtectedItem("I1");
  options = qobject_cast<SourceEditorDialog*>(w.backupOptions());
  ASSERT_TRUE(options);
  {
    std::unique_ptr<ProfileManager> other = anotherComputer();
    BackupRuleEditorDialog there;
    there.setRule(other->profile().BackupRules.value("R1"));
    widget<QLineEdit>(&there, "descriptionText")->setText("Nightly (renamed there)");
    there.saveToRule();
    other->setBackupRule("R1", other->profile().BackupRules.value("R1"), there.rule());
    savedBy(other.get());
  }
  QTreeWidgetItem* nightly = nullptr;
  for (int i = 0; i < widget<QTreeWidget>(options, "scheduleList")->topLevelItemCount(); ++i) {
    if (widget<QTreeWidget>(options, "scheduleList")->topLevelItem(i)->text(0) == "Nightly")
      nightly = widget<QTreeWidget>(options, "scheduleList")->topLevelItem(i);
  }
  ASSERT_TRUE(nightly);
  widget<QTreeWidget>(options, "scheduleList")->setCurrentItem(nightly);
  QTest::mouseClick(widget<QToolButton>(options, "delScheduleButton"), Qt::LeftButton);
  QTest::mouseClick(widget<QDialogButtonBox>(options, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  EXPECT_EQ(overruled.count(), 0) << overruled.value(0).value(0).toStringList().join('\n').toStdString();
  EXPECT_FALSE(stored()["BackupRules"].toObject().contains("R1"));
  EXPECT_TRUE(stored()["BackupRules"].toObject().contains(added));
  EXPECT_FALSE(pm()->profile().BackupRules.contains("R1"));
}


// Another computer moves "Nightly" to 20:00 while this one removes that time from it:
// the time changed there stands, and the box says so by the schedule's name. Removed
// again, now that it is the time this computer saw, it goes without a box.
TEST_F(ProfileRoad, ATimeRemovedHereThatAnotherComputerChangedIsToldByName) {
  useProfile(kNightly);
  MainWindow w(nullptr);
  w.show();
  QSignalSpy overruled(pm(), &ProfileManager::changesOverruled), failed(pm(), &ProfileManager::savingError);
  moveNightlyElsewhereTo(20);
  removeTheTimeOfNightly(w);
  if (HasFatalFailure()) return;
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("changesOverruledBox")) && box->isVisible(); }));
  EXPECT_EQ(box->informativeText(),
            "A time of the schedule \"Nightly\" that you removed was changed on another computer; it was kept as changed there.");
  box->done(QMessageBox::Ok);
  const QJsonArray kept = stored()["BackupRules"]["R1"]["Schedules"].toArray();
  ASSERT_EQ(kept.size(), 1) << QJsonDocument(kept).toJson().toStdString();
  EXPECT_EQ(kept[0]["SecondsPast"].toDouble(), 20 * 3600);
  EXPECT_EQ(pm()->profile().BackupRules.value("R1").Schedules.value(0).SecondsPast, 20 * 3600);
  EXPECT_FALSE(pm()->hasHeldChanges());

  const int boxes = int(overruled.count());
  removeTheTimeOfNightly(w);
  if (HasFatalFailure()) return;
  EXPECT_EQ(overruled.count(), boxes);
  EXPECT_TRUE(stored()["BackupRules"]["R1"]["Schedules"].toArray().isEmpty()) << srv.Profile(kUser)->JSON;
  EXPECT_TRUE(pm()->profile().BackupRules.value("R1").Schedules.isEmpty());
}

// The rule editor stamps the rule's times on every save. Another computer (its clock
// hours off) renamed the rule meanwhile with times of its own: the schedule this one
// set is stored beside the rename, the other computer's time of creation stays, and no
// box speaks of a conflict that the user never made.
TEST_F(ProfileRoad, TheTimesTheRuleEditorStampsAreNeverTheUsersChange) {
  useProfile(kNightly);
  MainWindow w(nullptr);
  w.show();
  QSignalSpy overruled(pm(), &ProfileManager::changesOverruled), failed(pm(), &ProfileManager::savingError);
  changeOnServer([](QJsonObject& p) {
    QJsonObject rules = p["BackupRules"].toObject(), rule = rules["R1"].toObject();
    rule["Description"] = "Nightly (renamed there)";
    rule["ModifyTime"] = 1700000000;
    rule["CreateTime"] = 1600000000;
    rules["R1"] = rule;
    p["BackupRules"] = rules;
  });
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  SourceEditorDialog* options = nullptr;
  BackupRuleEditorDialog* rule = openFirstRuleOfI1(w, options);
  ASSERT_TRUE(rule);
  setFirstScheduleTo(rule, 21);
  saveRuleAndOptions(rule, options);
  ASSERT_TRUE(savesDone());
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  EXPECT_EQ(overruled.count(), 0) << overruled.value(0).value(0).toStringList().join('\n').toStdString();
  EXPECT_EQ(w.findChild<QMessageBox*>("changesOverruledBox"), nullptr);
  const QJsonObject r1 = stored()["BackupRules"]["R1"].toObject();
  EXPECT_EQ(r1["Description"].toString(), "Nightly (renamed there)");
  EXPECT_EQ(r1["Schedules"][0]["SecondsPast"].toDouble(), 21 * 3600);
  EXPECT_EQ(r1["CreateTime"].toDouble(), 1600000000);
  EXPECT_GE(r1["ModifyTime"].toDouble(), double(before));
  EXPECT_FALSE(pm()->hasHeldChanges());
}

// A schedule's entries carry a member this GUI does not know (a newer client's): the
// editor changes the times in place, and each entry keeps its own member, the weekly
// days of one row too.
TEST_F(ProfileRoad, EditingAScheduleKeepsTheMembersTheGuiDoesNotKnow) {
  useProfile(R"({"Username":"jobsuser1",
      "Sources":{"I1":{"Description":"Documents","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/docs"}}},
      "Destinations":{"V1":{"Description":"Office","DestinationType":1002,"LocalcopyPath":"/srv/office"}},
      "BackupRules":{"R1":{"Description":"Nightly","Source":"I1","Destination":"V1","Schedules":[
        {"FrequencyType":8011,"SecondsPast":84600,"RandomDelay":300},
        {"FrequencyType":8013,"SecondsPast":122400,"RandomDelay":60,"Window":"monday"},
        {"FrequencyType":8013,"SecondsPast":295200,"RandomDelay":90,"Window":"wednesday"}]}}})");
  MainWindow w(nullptr);
  w.show();
  SourceEditorDialog* options = nullptr;
  BackupRuleEditorDialog* rule = openFirstRuleOfI1(w, options);
  ASSERT_TRUE(rule);
  QTreeWidget* times = widget<QTreeWidget>(rule, "scheduleList");
  ASSERT_EQ(times->topLevelItemCount(), 2);
  setFirstScheduleTo(rule, 21);
  // The weekly row (Monday and Wednesday at 10:00) moved to 11:15.
  times->setCurrentItem(times->topLevelItem(1));
  QTest::mouseClick(widget<QToolButton>(rule, "editSchedule"), Qt::LeftButton);
  auto* weekly = testing::shownWindow<ScheduleEditorDialog>();
  ASSERT_TRUE(weekly);
  widget<QSpinBox>(weekly, "weekly_Hour")->setValue(11);
  widget<QSpinBox>(weekly, "weekly_Minute")->setValue(15);
  clickOk(weekly);
  saveRuleAndOptions(rule, options);
  ASSERT_TRUE(savesDone());
  QJsonArray schedules;
  for (const QJsonValue& v : stored()["BackupRules"]["R1"]["Schedules"].toArray()) {
    QJsonObject entry = v.toObject();
    if (entry["Offset"].toDouble() == 0) entry.remove("Offset");  // written or not: the same schedule
    schedules.append(entry);
  }
  const QJsonArray expected = QJsonDocument::fromJson(R"([
      {"FrequencyType":8011,"SecondsPast":75600,"RandomDelay":300},
      {"FrequencyType":8013,"SecondsPast":126900,"RandomDelay":60,"Window":"monday"},
      {"FrequencyType":8013,"SecondsPast":299700,"RandomDelay":90,"Window":"wednesday"}])").array();
  EXPECT_EQ(schedules, expected) << QJsonDocument(schedules).toJson().toStdString();
  // Opened again, the editor shows the same two rows.
  EXPECT_EQ(pm()->profile().BackupRules.value("R1").Schedules.size(), 3);
}

// The item this computer renames was deleted on another: once the save has told so, the
// item's pane is gone with it, and nothing offers to edit or back up an item that is not
// there.
TEST_F(ProfileRoad, ThePaneOfAnItemDeletedElsewhereCloses) {
  useProfile(R"({"Username":"jobsuser1","Sources":{
      "I1":{"Description":"Alpha files","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/alpha"}}}})");
  MainWindow w(nullptr);
  ElidedLabel* rightHeaderText = widget<ElidedLabel>(&w, "rightHeaderText");
  w.show();
  changeOnServer([](QJsonObject& p) { p["Sources"] = QJsonObject(); });
  w.editProtectedItem("I1");
  auto* editor = qobject_cast<SourceEditorDialog*>(w.backupOptions());
  ASSERT_TRUE(editor);
  widget<QLineEdit>(editor, "descriptionBox")->setText("Beta files");
  QTest::mouseClick(widget<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_TRUE(savesDone());
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("changesOverruledBox")) && box->isVisible(); }));
  box->done(QMessageBox::Ok);
  ASSERT_FALSE(pm()->profile().Sources.contains("I1"));
  EXPECT_EQ(widget<QStackedWidget>(&w, "rightStack")->currentIndex(), 0);
  EXPECT_EQ(w.findChild<mainwindow::SourceOverviewFrame*>(), nullptr);
  for (auto* frame : w.findChildren<mainwindow::SourceOverviewFrame*>()) {
    EXPECT_NE(frame->sourceId(), "I1") << "the pane of a deleted item";
  }
  EXPECT_NE(rightHeaderText->text(), "Beta files");
  EXPECT_NE(rightHeaderText->text(), "Alpha files");
}


// The same, with the deletion already here before OK (the dispatcher's push brought it
// while the editor was open): the box still names the item by the name the user saw in
// the editor, and no pane is left for an item that is gone.
TEST_F(ProfileRoad, AnItemDeletedElsewhereWhileItsEditorIsOpenIsNamedAndItsPaneGoes) {
  useProfile(R"({"Username":"jobsuser1","Sources":{
      "I1":{"Description":"Alpha files","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/alpha"}},
      "I2":{"Description":"Other files","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/other"}}}})");
  MainWindow w(nullptr);
  w.show();
  w.editProtectedItem("I1");
  auto* editor = qobject_cast<SourceEditorDialog*>(w.backupOptions());
  ASSERT_TRUE(editor);
  changeOnServer([](QJsonObject& p) {
    QJsonObject sources = p["Sources"].toObject();
    sources.remove("I1");
    p["Sources"] = sources;
  });
  refreshAndWait();
  ASSERT_FALSE(pm()->profile().Sources.contains("I1"));
  widget<QLineEdit>(editor, "descriptionBox")->setText("Beta files");
  QTest::mouseClick(widget<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_TRUE(savesDone());
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("changesOverruledBox")) && box->isVisible(); }));
  EXPECT_EQ(box->informativeText(),
            "Protected Item \"Alpha files\" was deleted on another computer; your rename was not saved.");
  box->done(QMessageBox::Ok);
  EXPECT_FALSE(stored()["Sources"].toObject().contains("I1"));
  EXPECT_EQ(stored()["Sources"]["I2"]["Description"].toString(), "Other files");
  for (auto* frame : w.findChildren<mainwindow::SourceOverviewFrame*>()) {
    EXPECT_NE(frame->sourceId(), "I1") << "the pane of a deleted item";
  }
  EXPECT_EQ(w.findChild<SourceEditorDialog*>(), nullptr);
  for (auto* button : w.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&w)) continue;
    EXPECT_NE(button->text(), "Edit settings") << "offered for an item that is gone";
    EXPECT_NE(button->text(), "Backup now") << "offered for an item that is gone";
  }
  EXPECT_NE(widget<ElidedLabel>(&w, "rightHeaderText")->text(), "Beta files");
  EXPECT_NE(widget<ElidedLabel>(&w, "rightHeaderText")->text(), "Alpha files");
}

// Pictures: the box that names the records whose change elsewhere was kept, in English,
// in German and in two of the languages whose texts run longest, and the failed save's
// box with its details in words.
using DisplayProfileRoad = ProfileRoad;

TEST_F(DisplayProfileRoad, TheBoxesOfAConflictAndOfAFailedSave) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
  for (const char* language : {"en", "de_DE", "fr_FR", "ru_RU"}) {
    QTranslator catalogue;
    if (std::string(language) != "en") {
      ASSERT_TRUE(catalogue.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(QLatin1String(language))));
      QCoreApplication::installTranslator(&catalogue);
    }
    useProfile(R"({"Username":"jobsuser1","AccountName":"Before",
        "Sources":{"P1":{"Description":"Documents on the office laptop"},"P2":{"Description":"Alpha files"}},
        "Destinations":{"V1":{"Description":"Office NAS","DestinationType":1002,"LocalcopyPath":"/a"}}})");
    MainWindow w(nullptr);
    w.resize(1000, 640);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    changeOnServer([](QJsonObject& p) {
      p["AccountName"] = "Renamed elsewhere";
      QJsonObject vaults = p["Destinations"].toObject(), v = vaults["V1"].toObject();
      v["LocalcopyPath"] = "/changed/elsewhere";
      vaults["V1"] = v;
      p["Destinations"] = vaults;
      QJsonObject sources = p["Sources"].toObject(), item = sources["P1"].toObject();
      item["Description"] = "Documents (elsewhere)";
      sources["P1"] = item;
      sources.remove("P2");
      p["Sources"] = sources;
    });
    pm()->setAccountName("Mine");
    editVault("V1", [](DestinationConfig& v) { v.location.LocalcopyPath = "/mine"; });
    const SourceConfig item = pm()->profile().Sources.value("P1");
    SourceConfig renamed = item;
    renamed.Description = "Documents (mine)";
    pm()->editProtectedItem("P1", item, renamed, {}, {});
    SourceConfig alpha = pm()->profile().Sources.value("P2"), beta = alpha;
    beta.Description = "Beta files";
    pm()->editProtectedItem("P2", alpha, beta, {}, {});
    pm()->save();
    ASSERT_TRUE(savesDone());
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("changesOverruledBox")) && box->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    testing::saveScreenshot(box, QStringLiteral("changes_kept_elsewhere_box_%1").arg(language));
    box->done(QMessageBox::Ok);

    // Another computer saves just before each of the GUI's stores: refused as changed
    // meanwhile, laid over the new profile and refused again, the details say so in words.
    changeBeforeEachStore("Renamed elsewhere");
    pm()->setAccountName("Mine again");
    QSignalSpy failed(pm(), &ProfileManager::savingError);
    pm()->save();
    ASSERT_TRUE(failed.wait(kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("saveErrorBox")) && box->isVisible(); }));
    EXPECT_FALSE(box->detailedText().contains("ProfileHash")) << box->detailedText().toStdString();
    EXPECT_TRUE(box->detailedText().contains(QCoreApplication::translate(
        "ProfileManager", "The profile was changed elsewhere twice while your changes were being sent.")))
        << box->detailedText().toStdString();
    for (QAbstractButton* b : box->buttons()) {
      if (box->buttonRole(b) == QMessageBox::ActionRole) b->click();  // "Show Details..."
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
      auto* details = box->findChild<QTextEdit*>();
      return details && details->isVisible();
    }));
    testing::saveScreenshot(box, QStringLiteral("save_refused_twice_box_%1").arg(language));
    box->done(QMessageBox::Close);
    ASSERT_TRUE(savesDone());

    // The question a Quit asks while that change is held.
    ASSERT_TRUE(pm()->hasHeldChanges());
    QMessageBox* question = askAboutHeldChanges(&w, [] { ADD_FAILURE() << "cancelled: nothing ends"; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    testing::saveScreenshot(question, QStringLiteral("quit_with_held_changes_box_%1").arg(language));
    QTest::mouseClick(question->button(QMessageBox::Cancel), Qt::LeftButton);
    pm()->discardHeldChanges();
    restoreEngine();
    QCoreApplication::removeTranslator(&catalogue);
  }
}

// Pictures of the box that says which entry of which record kept the other computer's
// change, in English and German.
TEST_F(DisplayProfileRoad, TheBoxOfAnEntryEditedOnTwoComputers) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
  testing::inEachLanguage({"en", "de_DE"}, [&](const QString& language) {
    useProfile(kNightly);
    MainWindow w(nullptr);
    w.resize(1000, 640);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    editScheduleAndRangeOnBothComputers(w, 22, 21, 10, 7);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("changesOverruledBox")) && box->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    testing::saveScreenshot(box, QStringLiteral("entry_changed_elsewhere_box_%1").arg(language));
    box->done(QMessageBox::Ok);
  });
}

TEST_F(DisplayProfileRoad, TheBoxOfATimeRemovedHereAndChangedElsewhere) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
  testing::inEachLanguage({"en", "de_DE"}, [&](const QString& language) {
    useProfile(kNightly);
    MainWindow w(nullptr);
    w.resize(1000, 640);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    moveNightlyElsewhereTo(20);
    removeTheTimeOfNightly(w);
    if (HasFatalFailure()) return;
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("changesOverruledBox")) && box->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_TRUE(box->informativeText().contains("Nightly")) << box->informativeText().toStdString();
    testing::saveScreenshot(box, QStringLiteral("removed_time_changed_elsewhere_box_%1").arg(language));
    box->done(QMessageBox::Ok);
  });
}

}  // namespace
}  // namespace pellory
