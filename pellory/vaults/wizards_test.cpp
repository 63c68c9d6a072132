// The wizards' reading of torvik's listings and the commands they build, from given
// outputs: the snapshot list's groups, labels and filters, its bad input, the search's
// flags and bounds, and the restore target's options. The whole chain with the real
// torvik is in wizards_server_test.cpp.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/vaults/backupwizard.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/importwizard.h"
#include "pellory/vaults/restorewizard.h"
#include "pellory/vaults/searchresult.h"
#include "pellory/widgets.h"

namespace pellory::vaults {
namespace {

using testing::widget;

// Holds what the tests share: a server profile with two items and two vaults of this device, one
// item of another device, and an engine script that sleeps. The names are chosen so that order by
// name differs from order by ID: "Empty" (V2) sorts before "Local" (V1), and "Archive" (I2) before
// "documents" (I1). Tests pick rows and combo entries by index on that basis, so renaming an entry
// here moves the indexes there.
class Wizards : public ::testing::Test {
 protected:
  void SetUp() override {
    // The profile manager is one instance for the whole process, so its state is kept here before
    // the first change and put back in TearDown. Otherwise tests that run later would see these
    // vaults.
    saved = pm()->profile();
    savedCreds = pm()->credentials;
    // The listing that the wizard starts goes to an engine that answers nothing.
    folder.installScript("exec sleep 30\n");
    // The password "pw" is compared later with the bytes that a restore command gets on standard
    // input.
    pm()->credentials = SessionCredentials{"u1", "pw", "https://server.example/", false, "en_US"};
    UserProfileConfig p;
    p.Sources["I1"].Description = "documents";
    p.Sources["I2"].Description = "Archive";
    p.Destinations["V1"].Description = "Local";
    // A timestamp other than zero marks V1 as initialised. V2 keeps the default, and that alone
    // makes the vault page refuse it and a click on it open the editor.
    p.Destinations["V1"].RepoInitTimestamp = 1;
    p.Destinations["V2"].Description = "Empty";
    p.Devices["this-device-longest-id"].FriendlyName = "This";
    p.Devices["other"].FriendlyName = "Laptop";
    // I9 belongs to the other device and is absent from this device's own items, so its snapshots
    // get a label with the device's name and start out hidden.
    p.Devices["other"].Sources["I9"].Description = "Laptop files";
    testing::serverProfile(p);
  }
  // GoogleTest runs this also after a failed ASSERT, which leaves just the test body, so a broken
  // test does not pass its profile on to the next one.
  void TearDown() override {
    testing::serverProfile(saved, pm());
    pm()->credentials = savedCreds;
  }
  static ProfileManager* pm() { return ProfileManager::instance(); }
  // A wizard on its snapshot page, its own listing still running.
  std::unique_ptr<RestoreWizard> onSnapshotPage() {
    // No job list is given, so a wizard from here serves for reading listings and moving between
    // pages. Tests that let a restore start use onItemPage, whose main window records the command.
    auto w = std::make_unique<RestoreWizard>(nullptr, "V1");
    w->show();
    w->next();
    return w;
  }
  // A restore wizard of the main window on its item page, over the one snapshot "a" of I1.
  static RestoreWizard* onItemPage(MainWindow& mw) {
    // The main window is the parent and owns the wizard, so the returned pointer must not be used
    // after mw is gone. The window's job list is where the tests later find the command that was
    // built.
    auto* w = new RestoreWizard(&mw.jobs(), "V1", &mw);
    w->show();
    w->next();
    // The three parts are the exit code, standard output and standard error. The listing is handed
    // in directly, since the sleeping engine gives none.
    w->gotSnapshotListOutput(CommandOutput{0, "{\"a\":" + snapshot("2024-05-01T10:00:00", "I1") + "}", {}});
    // The top-level row is the group of I1. Selecting it chooses the group's newest snapshot, here
    // "a", which is enough to let the wizard go on.
    widget<QTreeWidget>(w, "snapshotPicker")->topLevelItem(0)->setSelected(true);
    w->next();
    return w;
  }
  // Builds one member's value of the listing, to be put after a quoted snapshot ID. The item's ID
  // travels in "comment", so an empty item gives a snapshot that belongs to no known item.
  static QByteArray snapshot(const char* time, const char* item) {
    return QStringLiteral(R"({"time":"%1","tree":"t","paths":["/x"],"comment":"%2","hostname":"h","username":"u"})")
        .arg(time, item)
        .toUtf8();
  }
  testing::InstallFolder folder;
  UserProfileConfig saved;
  SessionCredentials savedCreds;
};

TEST_F(Wizards, SnapshotsAreGroupedPerItemNewestFirstWithLabelsAndFilters) {
  auto w = onSnapshotPage();
  QToolButton* refreshSnapshotsButton = widget<QToolButton>(w, "refreshSnapshotsButton");
  QCheckBox* showOtherDeviceItems = widget<QCheckBox>(w, "showOtherDeviceItems");
  QCheckBox* showUnknownItems = widget<QCheckBox>(w, "showUnknownItems");
  ASSERT_EQ(w->currentId(), RestoreWizard::SnapshotPage);
  // Seven members cover the cases. I1's three snapshots stand out of time order, "d" is a second
  // item, "e" is another device's, "f" has neither an item nor a readable time, and "g" is a
  // number instead of an object. The reader has to drop "g" and keep the other six.
  const QByteArray list = "{\"a\":" + snapshot("2024-05-01T10:00:00.5+02:00", "I1") +
                          ",\"b\":" + snapshot("2024-06-01T10:00:00", "I1") +
                          ",\"c\":" + snapshot("2024-05-15T10:00:00", "I1") +
                          ",\"d\":" + snapshot("2024-01-01T00:00:00", "I2") +
                          ",\"e\":" + snapshot("2024-02-01T00:00:00", "I9") +
                          ",\"f\":" + snapshot("not a time", "") + ",\"g\":17}";
  w->gotSnapshotListOutput(CommandOutput{0, list, {}});
  QTreeWidget* t = widget<QTreeWidget>(w, "snapshotPicker");
  // Four groups come from six snapshots: I1, I2, I9 and the one without an item. The check is an
  // ASSERT because the lines below use the rows without testing for null.
  ASSERT_EQ(t->topLevelItemCount(), 4);
  QStringList labels;
  for (int i = 0; i < 4; ++i) labels << t->topLevelItem(i)->text(0);
  // By label, ignoring case.
  EXPECT_EQ(labels, QStringList({"Archive", "documents", "Laptop files (Device \"Laptop\")", "unknown"}));
  QTreeWidgetItem* docs = t->topLevelItem(1);
  EXPECT_EQ(docs->text(1), "Latest");
  // The payload is the snapshot's ID. The group row carries that of its newest child, which is how
  // choosing the group can stand for choosing "b". The cast is unchecked, so it relies on the rows
  // of this tree being SnapshotRow.
  EXPECT_EQ(static_cast<SnapshotRow*>(docs)->payload(), "b");
  ASSERT_EQ(docs->childCount(), 3);
  QStringList order;
  for (int i = 0; i < 3; ++i) order << static_cast<SnapshotRow*>(docs->child(i))->payload();
  // June 1 ("b"), May 15 ("c"), May 1 ("a"): sorted by time, neither in the listing's order nor by
  // ID.
  EXPECT_EQ(order, QStringList({"b", "c", "a"}));
  // The tooltip keeps the time as the engine wrote it, while the cell shows a formatted one. The
  // fraction and the offset +02:00 are dropped there, not applied, so the cell reads 10:00 in
  // whatever time zone the test runs.
  EXPECT_EQ(docs->child(2)->toolTip(1), "2024-05-01T10:00:00.5+02:00");
  EXPECT_EQ(docs->child(2)->text(1), formatDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 0))));
  EXPECT_EQ(t->topLevelItem(3)->child(0)->text(1), "");  // a time that does not read
  EXPECT_EQ(refreshSnapshotsButton->toolTip(), "6 snapshot(s)");
  EXPECT_FALSE(w->snapshots().contains("g"));

  // Other devices' and unknown items stay hidden until asked for.
  EXPECT_FALSE(t->topLevelItem(0)->isHidden());
  EXPECT_TRUE(t->topLevelItem(2)->isHidden());
  EXPECT_TRUE(t->topLevelItem(3)->isHidden());
  EXPECT_FALSE(showOtherDeviceItems->isHidden());
  EXPECT_FALSE(showUnknownItems->isHidden());
  // The two boxes work apart from each other: this one reveals the Laptop group and leaves
  // "unknown" hidden until its own box is checked.
  showOtherDeviceItems->setChecked(true);
  EXPECT_FALSE(t->topLevelItem(2)->isHidden());
  EXPECT_TRUE(t->topLevelItem(3)->isHidden());
  showUnknownItems->setChecked(true);
  EXPECT_FALSE(t->topLevelItem(3)->isHidden());

  // A group row chooses its item's newest snapshot.
  EXPECT_FALSE(w->forwardEnabled());
  docs->setSelected(true);
  EXPECT_EQ(w->selectedSnapshotId(), "b");
  EXPECT_EQ(w->selectedSourceId(), "I1");
  EXPECT_TRUE(w->forwardEnabled());

  // An empty listing: nothing to choose, both boxes hidden and unchecked.
  w->gotSnapshotListOutput(CommandOutput{0, "{}", {}});
  EXPECT_EQ(t->topLevelItemCount(), 0);
  EXPECT_TRUE(t->isEnabled());
  EXPECT_EQ(refreshSnapshotsButton->toolTip(), "0 snapshot(s)");
  EXPECT_TRUE(showUnknownItems->isHidden());
  // The box was checked further up, so this shows that a new listing resets it. A box left checked
  // while hidden would reveal unknown items in the next listing without the user having asked.
  EXPECT_FALSE(showUnknownItems->isChecked());
  EXPECT_FALSE(w->forwardEnabled());
}

// A deleted item's snapshots are named as this device last knew the item, else as a
// deleted item; only a snapshot that names no item is "unknown". All three stay behind
// "Show unknown items", and a deleted item's snapshot is chosen for restore as any other.
TEST_F(Wizards, ADeletedItemsSnapshotsKeepItsLastKnownName) {
  UserProfileConfig p = pm()->profile();
  // The name goes under this device's entry in Devices and not into the profile's own Sources.
  // That is the difference between a deleted item whose name is still known (I7) and one found
  // nowhere (I8).
  p.Devices[ownerDeviceId(p)].Sources["I7"].Description = "Old photos";
  testing::serverProfile(p);
  auto w = onSnapshotPage();
  QCheckBox* showUnknownItems = widget<QCheckBox>(w, "showUnknownItems");
  const QByteArray list = "{\"a\":" + snapshot("2024-05-01T10:00:00", "I1") +
                          ",\"p\":" + snapshot("2024-03-01T10:00:00", "I7") +
                          ",\"q\":" + snapshot("2024-03-02T10:00:00", "I8") +
                          ",\"r\":" + snapshot("2024-03-03T10:00:00", "") + "}";
  w->gotSnapshotListOutput(CommandOutput{0, list, {}});
  QTreeWidget* t = widget<QTreeWidget>(w, "snapshotPicker");
  // Labels are collected by the item ID stored on the group row, so the comparison does not depend
  // on the order of the groups.
  QMap<QString, QString> labelOf;
  for (int i = 0; i < t->topLevelItemCount(); ++i) {
    QTreeWidgetItem* g = t->topLevelItem(i);
    labelOf[g->data(0, RestoreWizard::ProtectedItemIdRole).toString()] = g->text(0);
    // I1 is the one item still in the profile, so its group alone may be visible before the box is
    // checked. The other three IDs, the empty one included, must be hidden.
    EXPECT_EQ(g->isHidden(), g->data(0, RestoreWizard::ProtectedItemIdRole).toString() != "I1") << g->text(0).toStdString();
  }
  const QMap<QString, QString> expected{
      {"I1", "documents"}, {"I7", "Old photos (deleted)"}, {"I8", "deleted item"}, {"", "unknown"}};
  EXPECT_EQ(labelOf, expected);
  EXPECT_FALSE(showUnknownItems->isHidden());

  showUnknownItems->setChecked(true);
  for (int i = 0; i < t->topLevelItemCount(); ++i) {
    QTreeWidgetItem* g = t->topLevelItem(i);
    EXPECT_FALSE(g->isHidden());
    if (g->text(0) == "Old photos (deleted)") g->setSelected(true);
  }
  EXPECT_EQ(w->selectedSnapshotId(), "p");
  EXPECT_EQ(w->selectedSourceId(), "I7");
  ASSERT_TRUE(w->forwardEnabled());
  w->next();
  EXPECT_NE(w->currentId(), RestoreWizard::SnapshotPage);
}

TEST_F(Wizards, ABadListingShowsItsMessageAndChangesNothing) {
  // Three ways to fail: the engine ends with an error code, the output is not valid JSON, or it is
  // valid JSON of the wrong shape. In the first the details are standard error followed directly
  // by standard output, hence "the vault is gone" + "out". In the other two they tell what was
  // wrong with the text.
  const struct {
    CommandOutput output;
    const char* message;
    const char* details;
  } cases[] = {
      {{1, "out", "the vault is gone"}, "Couldn't retrieve a list of snapshots from this Storage Vault.", "the vault is goneout"},
      {{0, "{\"a\": ", ""}, "Couldn't retrieve a list of snapshots from this destination!", "unterminated object"},
      {{0, "[1, 2]", ""}, "Couldn't retrieve a list of snapshots from this destination!", "Unexpected object format received."},
  };
  for (const auto& c : cases) {
    // A new wizard is needed for each case, because a bad listing closes the wizard it was given
    // to.
    auto w = onSnapshotPage();
    QString message, details;
    // The handler has to be in place before the output is handed in: the box opens inside
    // gotSnapshotListOutput, and the texts are compared as soon as that call returns.
    testing::onModalBox([&](QMessageBox* box) {
      message = box->text();
      details = box->detailedText();
    });
    w->gotSnapshotListOutput(c.output);
    EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
    EXPECT_EQ(details, c.details);
    EXPECT_TRUE(w->snapshots().isEmpty());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_FALSE(w->isVisible());
  }
  // A listing that arrives after the user went back to the vault page is not read.
  auto w = onSnapshotPage();
  w->back();
  w->gotSnapshotListOutput(CommandOutput{0, "{\"a\":" + snapshot("2024-05-01T10:00:00", "I1") + "}", {}});
  EXPECT_TRUE(w->snapshots().isEmpty());
  EXPECT_TRUE(w->isVisible());
}

TEST_F(Wizards, TheVaultPageFollowsTheVaultsState) {
  // A vault ID the profile lacks leaves the first vault by name chosen.
  RestoreWizard w(nullptr, "nope");
  QLabel* vaultNotInitialised = widget<QLabel>(&w, "vaultNotInitialised");
  w.show();
  // "Empty" sorts before "Local", so the first vault is V2, which has not been initialised. The
  // wizard therefore opens with the notice shown and the way forward closed.
  EXPECT_EQ(w.selectedDestinationId(), "V2");
  EXPECT_FALSE(vaultNotInitialised->isHidden());
  EXPECT_FALSE(w.forwardEnabled());
  widget<QComboBox>(&w, "destinationSelect")->setCurrentIndex(1);
  EXPECT_EQ(w.selectedDestinationId(), "V1");
  EXPECT_TRUE(vaultNotInitialised->isHidden());
  EXPECT_TRUE(w.forwardEnabled());
  // The first seven arguments are skipped, and the rest names the chosen vault and says that the
  // password comes on standard input, so the password itself does not stand among these arguments.
  EXPECT_EQ(w.snapshotListCommand().args.mid(7), QStringList({"-Destination", "V1", "-PasswordOnStdin"}));
}

TEST_F(Wizards, TheRestoreTargetGatesTheRestoreButton) {
  auto w = onSnapshotPage();
  QLineEdit* restorePathBox = widget<QLineEdit>(w, "restorePathBox");
  QLabel* restorePathError = widget<QLabel>(w, "restorePathError");
  QComboBox* restoreType = widget<QComboBox>(w, "restoreType");
  w->gotSnapshotListOutput(CommandOutput{0, "{\"a\":" + snapshot("2024-05-01T10:00:00", "I1") + "}", {}});
  widget<QTreeWidget>(w, "snapshotPicker")->topLevelItem(0)->setSelected(true);
  // Two steps lead from the snapshot page to the target page, with the item page in between left
  // at its default choice.
  w->next();
  w->next();
  ASSERT_EQ(w->currentId(), RestoreWizard::RestoreToPage);
  EXPECT_FALSE(w->forwardEnabled());
  // A relative folder would be taken from the program's folder ("." restores over it):
  // only a full path is taken, and the line under the field says so.
  const struct {
    const char* path;
    bool taken;
  } folders[] = {{"relative-out", false}, {".", false},          {"C:out", false},
                 {"..\\x", false},        {"/data/out", true},    {"/", true},
                 // A drive or a share names no folder here unless the drives folder maps it.
                 {"C:\\out", false},      {"d:/out", false},      {"\\\\srv\\share\\out", false}};
  // Button and error line are checked together for each path, as they must agree: a refused path
  // closes the button and shows the reason. isVisible() can be true here because the wizard was
  // shown and this is its current page.
  for (const auto& f : folders) {
    restorePathBox->setText(f.path);
    EXPECT_EQ(w->forwardEnabled(), f.taken) << f.path;
    EXPECT_EQ(restorePathError->isVisible(), !f.taken) << f.path;
  }
  {
    QTemporaryDir drives;
    // The drives folder gets a single entry, "D". So "d:/out" and "D:\out\sub" are accepted in
    // either case of the letter and with either slash, while C: still maps to nothing.
    ASSERT_TRUE(QDir(drives.path()).mkpath("D"));
    qputenv("QUARN_DRIVES_DIR", QFile::encodeName(drives.path()));
    // "D:\..\..\etc" is refused although D is mapped, since its ".." parts would lead out of the
    // folder that stands for the drive.
    for (const auto& [path, taken] : std::initializer_list<std::pair<const char*, bool>>{
             {"d:/out", true}, {"D:\\out\\sub", true}, {"D:\\..\\..\\etc", false}, {"C:\\out", false}}) {
      restorePathBox->setText(path);
      EXPECT_EQ(w->forwardEnabled(), taken) << path;
    }
    // The variable holds for the whole process and is looked at when the path is checked. It goes
    // before the folder it names is removed, and before the plain paths below are tried.
    qunsetenv("QUARN_DRIVES_DIR");
  }
  EXPECT_EQ(restorePathError->text(), "The output folder must be a full path.");
  restorePathBox->clear();
  // An empty field closes the button without an error line: nothing wrong has been typed yet.
  EXPECT_FALSE(restorePathError->isVisible());
  restorePathBox->setText("/data/out");
  EXPECT_TRUE(w->forwardEnabled());
  restoreType->setCurrentIndex(1);  // nowhere: nothing to fill in
  EXPECT_TRUE(w->forwardEnabled());
  restoreType->setCurrentIndex(2);
  // The page of settings follows the type's index. The folder typed for type 0 does not count for
  // the program type, so the button closes until a command is given.
  EXPECT_EQ(widget<QStackedWidget>(w, "restoreTypeSettings")->currentIndex(), 2);
  EXPECT_FALSE(w->forwardEnabled());
  widget<QLineEdit>(w, "restoreProgramCommand")->setText("tar -x");
  EXPECT_TRUE(w->forwardEnabled());
  // Going back and forth again starts over at files and folders with no folder.
  w->back();
  w->next();
  EXPECT_EQ(restoreType->currentIndex(), 0);
  EXPECT_TRUE(restorePathBox->text().isEmpty());
  EXPECT_FALSE(w->forwardEnabled());
  // The folder dialog's answer in the platform's own form.
  w->setFolderChooser([] { return QStringLiteral("/data/restored"); });
  widget<QPushButton>(w, "browsePathButton")->click();
  EXPECT_EQ(restorePathBox->text(), QDir::toNativeSeparators("/data/restored"));
}

TEST_F(Wizards, RestoreOptionsTakeTheTargetsFields) {
  // "type" is the index in the combo box, which is not always the number sent: index 2 sends 2,
  // but with the tar button checked it sends 3. Each tail holds the last arguments expected for
  // its case.
  const struct {
    int type;
    bool tar;
    QStringList tail;
  } cases[] = {
      {0, false, {"-RestoreType", "0", "-RestoreDestPath", "/out", "-RestoreOverwriteExistingFiles=true"}},
      {1, false, {"-RestoreType", "1"}},
      {2, false, {"-RestoreType", "2", "-RestoreDestPath", "tar -x"}},
      {2, true, {"-RestoreType", "3", "-RestoreDestPath", "tar -x"}},
  };
  for (const auto& c : cases) {
    // Each case gets its own main window, so that lastCommand comes from this case and the job
    // list can be expected to hold exactly one job.
    MainWindow mw(nullptr);
    RestoreWizard* w = onItemPage(mw);
    w->next();
    widget<QComboBox>(w, "restoreType")->setCurrentIndex(c.type);
    // Both fields are filled in every case, whichever type is chosen. A target must take its own
    // field alone: type 1 sends no path at all, and type 2 sends the program's command and not
    // "/out".
    widget<QLineEdit>(w, "restorePathBox")->setText("/out");
    widget<QLineEdit>(w, "restoreProgramCommand")->setText("tar -x");
    widget<QRadioButton>(w, "restoreProgramTar")->setChecked(c.tar);
    // The step off the target page starts the restore, so the command can be read from the job
    // list right after it.
    w->next();
    const QStringList& a = mw.jobs().lastCommand.args;
    // Comparing the end of the list also shows that nothing follows the target's options. For type
    // 1 the last two arguments must be "-RestoreType" and "1", so a stray path after them would
    // fail the test.
    EXPECT_EQ(a.mid(a.size() - c.tail.size()), c.tail) << a.join(' ').toStdString();
    EXPECT_EQ(a.mid(a.indexOf("-Snapshot"), 4), QStringList({"-Snapshot", "a", "-PasswordOnStdin", "-RestoreAll"}));
    EXPECT_EQ(mw.jobs().lastCommand.stdinBytes, "pw");
    EXPECT_EQ(mw.jobs().list().size(), 1);
  }
  // A drive that the drives folder maps restores into the folder it names.
  QTemporaryDir drives;
  ASSERT_TRUE(QDir(drives.path()).mkpath("D"));
  qputenv("QUARN_DRIVES_DIR", QFile::encodeName(drives.path()));
  MainWindow mw(nullptr);
  RestoreWizard* w = onItemPage(mw);
  w->next();
  widget<QLineEdit>(w, "restorePathBox")->setText("d:\\restored\\here");
  w->next();
  // The command has been built by now with the mapped folder in it, so the variable can go before
  // the checks, and a failing ASSERT below does not leave it set.
  qunsetenv("QUARN_DRIVES_DIR");
  const QStringList& a = mw.jobs().lastCommand.args;
  // This must stop the test: indexOf gives -1 when the flag is absent, and the next line would
  // then compare argument 0 as if it were the path.
  ASSERT_GE(a.indexOf("-RestoreDestPath"), 0) << a.join(' ').toStdString();
  EXPECT_EQ(a[a.indexOf("-RestoreDestPath") + 1], drives.path() + "/D/restored/here");
}

// The counts of a chosen set go to the restore only when every chosen folder's totals
// are known; one folder without them, and the restore is sent without any count.
TEST_F(Wizards, KnownCountsGoOnlyWhenEveryChosenFolderKnowsItsTotals) {
  // Makes one reply of the engine's browsing session: the request it answers and the response, as
  // compact JSON in base64, ended by a newline. Base64 text from Qt holds no line breaks, so the
  // newline marks the end of the reply.
  auto replyLine = [](const QString& request, const QJsonValue& response) {
    return QJsonDocument(QJsonObject{{"Request", request}, {"Response", response}}).toJson(QJsonDocument::Compact).toBase64() +
           "\n";
  };
  auto entry = [](const QString& name, const QString& type, qint64 size, const QString& subtree) {
    return QJsonObject{{"name", name}, {"type", type}, {"size", double(size)}, {"mtime", 1700000000.0}, {"subtree", subtree}};
  };
  // The totals of the chosen rows are added up. "known" brings 3 files, 2048 bytes and 1 folder;
  // with "file.txt" of 10 bytes that makes 3 + 1 = 4 files and 2048 + 10 = 2058 bytes, and the
  // folder count stays 1. As soon as "unknown" is among the chosen rows, no count is expected.
  const struct {
    QStringList chosen;
    bool counted;
    QStringList counts;
  } cases[] = {
      {{"known"}, true, {"-KnownFileCount", "3", "-KnownByteCount", "2048", "-KnownDirCount", "1"}},
      {{"known", "file.txt"}, true, {"-KnownFileCount", "4", "-KnownByteCount", "2058", "-KnownDirCount", "1"}},
      {{"known", "unknown"}, false, {}},
      {{"unknown"}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen.join(',').toStdString());
    MainWindow mw(nullptr);
    RestoreWizard* w = onItemPage(mw);
    ASSERT_EQ(w->currentId(), RestoreWizard::ItemBrowsePage);
    // The page starts with the whole snapshot to be restored. The tree's selection matters after
    // this switch, so it comes before the rows are chosen.
    widget<QRadioButton>(w, "checkSelectedItems")->setChecked(true);
    SnapshotTreeWidget* tree = widget<vaults::SnapshotTreeWidget>(w, "filePicker");
    // The replies come in the order of the browsing: the snapshot "a" first names its top tree
    // "root", and the listing of "root" can then be taken as the top level of the widget.
    tree->infoServerMessage(replyLine("S a", QJsonObject{{"tree", "root"}}));
    QJsonObject known = entry("known", "dir", 0, "sub-k");
    // With this member set, the three numbers below count as the folder's totals and come out as
    // the counts 3, 2048 and 1.
    known["r"] = true;
    known["f"] = 3;
    known["b"] = 2048;
    known["d"] = 1;
    // This folder has a number too, but without the member that vouches for it. The 9 must not
    // reach the command, neither alone nor added to the totals of "known".
    QJsonObject unknown = entry("unknown", "dir", 0, "sub-u");
    unknown["f"] = 9;  // no "r": the listing does not know them
    tree->infoServerMessage(replyLine("T root", QJsonArray{known, unknown, entry("file.txt", "file", 10, "")}));
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      if (c.chosen.contains(tree->topLevelItem(i)->text(0))) tree->topLevelItem(i)->setSelected(true);
    }
    w->next();
    ASSERT_EQ(w->currentId(), RestoreWizard::RestoreToPage);
    widget<QLineEdit>(w, "restorePathBox")->setText("/out");
    w->next();
    const QStringList& a = mw.jobs().lastCommand.args;
    ASSERT_TRUE(a.contains("restore")) << a.join(' ').toStdString();
    const int at = a.indexOf("-KnownFileCount");
    if (c.counted) {
      ASSERT_GE(at, 0) << a.join(' ').toStdString();
      // Six arguments are three flags with their values, expected side by side and in this order.
      EXPECT_EQ(a.mid(at, 6), c.counts);
    } else {
      // The flags are looked for one by one, because a partial set would be as wrong as a full
      // one: the sum would leave out the folder whose totals are not known.
      for (const char* flag : {"-KnownFileCount", "-KnownByteCount", "-KnownDirCount"}) {
        EXPECT_FALSE(a.contains(flag)) << flag << ": " << a.join(' ').toStdString();
      }
    }
  }
}

// The rule is the index of the match choice. Rule 0 sets neither regex nor exact, rule 1 is a
// regular expression and rule 2 an exact match. Ignoring case is the opposite of the box for rules
// 0 and 2, but is not set for a regular expression even with the box off. The index -1, which a
// combo box has while nothing is chosen, reads as rule 0.
TEST(SearchFlags, TheMatchRuleAndCaseBoxGiveTheFlags) {
  const struct {
    int rule;
    bool caseSensitive;
    bool regex, exact, ignore;
  } cases[] = {
      {0, false, false, false, true}, {0, true, false, false, false}, {1, false, true, false, false},
      {1, true, true, false, false},  {2, false, false, true, true},  {2, true, false, true, false},
      {-1, false, false, false, true},
  };
  for (const auto& c : cases) {
    const FindFlags f = findFlags(c.rule, c.caseSensitive);
    EXPECT_EQ(f.byRegex, c.regex) << c.rule << c.caseSensitive;
    EXPECT_EQ(f.exactMatch, c.exact) << c.rule << c.caseSensitive;
    EXPECT_EQ(f.caseIgnore, c.ignore) << c.rule << c.caseSensitive;
  }
}

// Makes a hit with just the two fields that the filter test varies. Without a time given, mtime is
// the empty text.
Engine1Search hit(qint64 size, const char* mtime = "") {
  Engine1Search h;
  h.size = size;
  h.mtime = QString::fromLatin1(mtime);
  return h;
}

// The kind says what is compared: 0 the size, 1 the time, 2 both. A size bound of -1 is open,
// whereas 0 is a real bound, so each bound can be left out on its own.
TEST(SearchFilter, BoundsAreInclusive) {
  HitFilter f;
  f.active = true;
  f.kind = 0;
  f.minSize = 10240;
  f.maxSize = -1;
  EXPECT_FALSE(f.passes(hit(10239)));
  EXPECT_TRUE(f.passes(hit(10240)));
  f.maxSize = 0;  // "10 KB and 0": nothing passes
  EXPECT_FALSE(f.passes(hit(10240)));
  f.minSize = f.maxSize = -1;
  EXPECT_TRUE(f.passes(hit(0)));
  f.minSize = 5;
  f.maxSize = 7;
  EXPECT_TRUE(f.passes(hit(7)));
  EXPECT_FALSE(f.passes(hit(8)));

  // The size bounds 5 and 7 are still set, but kind 1 does not look at them: the hits below have
  // size 0 and pass on their time alone.
  f.kind = 1;
  f.timeFrom = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
  f.timeTo = QDateTime(QDate(2024, 1, 31), QTime(12, 0));
  // This time equals the lower bound exactly, and its offset is not applied. Converted on a
  // machine set to UTC it would be 23:00 of the day before and fall outside. The next line is the
  // upper bound, written with a "T" and no offset.
  EXPECT_TRUE(f.passes(hit(0, "2024-01-01 00:00:00.000 +0100")));
  EXPECT_TRUE(f.passes(hit(0, "2024-01-31T12:00:00")));
  EXPECT_FALSE(f.passes(hit(0, "2024-01-31 12:00:01")));
  // A hit without a time cannot be shown to lie within the range, so it does not pass.
  EXPECT_FALSE(f.passes(hit(0, "")));
  // Both tests must hold now. Size 9 fails the range 5 to 7 although its time fits; size 6 passes
  // both.
  f.kind = 2;
  EXPECT_FALSE(f.passes(hit(9, "2024-01-10 00:00:00")));
  EXPECT_TRUE(f.passes(hit(6, "2024-01-10 00:00:00")));
  // An inactive filter lets through what its bounds would refuse: 900 is above 7, and this hit has
  // no time either.
  f.active = false;
  EXPECT_TRUE(f.passes(hit(900)));
}

TEST(SearchHits, MissingAndMistypedFieldsReadEmpty) {
  // A field of the wrong type is treated as if it were not there: the number 5 gives an empty
  // name, and the text "12" further down gives size 0 and is not converted. A fraction is cut off,
  // so 12.9 reads as 12. A value that is no object at all gives an empty hit.
  const Engine1Search h = readSearchHit(QJsonObject{{"path", "a/b"}, {"name", 5}, {"size", 12.9}});
  EXPECT_EQ(h.path, "a/b");
  EXPECT_EQ(h.name, "");
  EXPECT_EQ(h.size, 12);
  EXPECT_EQ(readSearchHit(QJsonValue(3)).path, "");
  EXPECT_EQ(readSearchHit(QJsonObject{{"size", "12"}}).size, 0);
}

TEST_F(Wizards, SearchResultsAreListedPerSnapshotAndChosenFromOne) {
  auto w = onSnapshotPage();
  w->gotSnapshotListOutput(CommandOutput{0,
                                         "{\"old\":" + snapshot("2024-01-01T00:00:00", "I1") + ",\"new\":" +
                                             snapshot("2024-03-01T00:00:00", "I1") + ",\"x\":" +
                                             snapshot("2024-02-01T00:00:00", "I404") + "}",
                                         {}});
  // The dialog takes its snapshots from the wizard's listing, so the wizard has to have read one
  // first and must outlive the dialog.
  SearchResult d(w.get());
  QTreeWidget* searchTreeWidget = widget<QTreeWidget>(&d, "searchTreeWidget");
  QPushButton* searchButton = widget<QPushButton>(&d, "searchButton");
  ASSERT_EQ(searchTreeWidget->topLevelItemCount(), 2);  // hidden groups too
  // Nothing chosen to search: the dialog says so and stays.
  widget<QLineEdit>(&d, "searchInputText")->setText("a");
  QString message;
  testing::onModalBox([&](QMessageBox* box) { message = box->text(); });
  searchButton->click();
  EXPECT_TRUE(message.startsWith("Select a backup to search."));
  EXPECT_TRUE(searchButton->isEnabled());

  // The bound is the number times its unit: 1 with the KB entry gives 1024 bytes. The cleared
  // upper box gives -1, an open bound.
  widget<QCheckBox>(&d, "sizeFilterCheckBox")->setChecked(true);
  widget<QDoubleSpinBox>(&d, "beginSize")->setValue(1);
  widget<QComboBox>(&d, "minSizeComboBox")->setCurrentIndex(1);  // 1 KB
  widget<QDoubleSpinBox>(&d, "endSize")->clear();
  // The item's group ("deleted item" sorts before it).
  const QList<QTreeWidgetItem*> docs = searchTreeWidget->findItems("documents", Qt::MatchExactly);
  ASSERT_EQ(docs.size(), 1);
  // Children are newest first, so the first child of "documents" is the March snapshot "new", and
  // the search is sent for that one alone.
  docs.first()->child(0)->setSelected(true);
  searchButton->click();
  ASSERT_EQ(d.searchedSnapshotIds(), QStringList({"new"}));
  EXPECT_TRUE(d.hitFilter().active);
  EXPECT_EQ(d.hitFilter().minSize, 1024);
  EXPECT_EQ(d.hitFilter().maxSize, -1);
  // The answer has more members than were searched, to show that the list follows the answer.
  // "small" with 10 bytes falls under the bound of 1024, and "empty" has no hits and gets no row.
  // That leaves three groups, newest first: "new" (March), "x" (February) and "old" (January).
  d.gotSearchOutput(CommandOutput{0,
                                  R"({"old":[{"path":"D/a.txt","name":"a.txt","size":2048,"mtime":"2024-01-01 00:00:00"}],
                                      "new":[{"path":"D/b","name":"b","type":"DIR","size":4096},
                                             {"path":"D/small","name":"small","size":10}],
                                      "x":[{"path":"X/big","name":"big","size":99999}], "empty":[]})",
                                  {}});
  EXPECT_TRUE(d.showsHits());
  EXPECT_TRUE(widget<QLabel>(&d, "incompleteLabel")->isHidden());
  QTreeWidget* t = searchTreeWidget;
  ASSERT_EQ(t->topLevelItemCount(), 3);
  EXPECT_EQ(t->topLevelItem(0)->data(0, Qt::UserRole).toString(), "new");
  EXPECT_EQ(t->topLevelItem(0)->text(0), "documents");
  EXPECT_EQ(t->topLevelItem(1)->text(0), "");  // the item is not in the profile
  ASSERT_EQ(t->topLevelItem(0)->childCount(), 1);
  QTreeWidgetItem* b = t->topLevelItem(0)->child(0);
  EXPECT_EQ(b->text(3), "D/b");
  EXPECT_EQ(b->toolTip(0), "Filename: b");
  QTreeWidgetItem* a = t->topLevelItem(2)->child(0);
  // One snapshot at a time: a hit of another snapshot starts a new selection.
  b->setSelected(true);
  // Selecting a row from code sends no click, so the slot that keeps the selection to one snapshot
  // is called by hand after each change.
  d.on_searchTreeWidget_itemClicked(b, 0);
  EXPECT_TRUE(d.restoreButton()->isEnabled());
  a->setSelected(true);
  d.on_searchTreeWidget_itemClicked(a, 0);
  EXPECT_EQ(t->selectedItems(), QList<QTreeWidgetItem*>{a});
  t->topLevelItem(0)->setSelected(true);
  d.on_searchTreeWidget_itemClicked(t->topLevelItem(0), 0);
  // A group row is a heading and not something to restore, so the click handler takes its
  // selection away again.
  EXPECT_FALSE(t->topLevelItem(0)->isSelected());
  d.on_buttonBox_accepted();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // Accepting the dialog leaves the chosen hits with the wizard, which holds them as pending.
  EXPECT_TRUE(w->searchSelectionIsPending());

  // A search that could not read every folder still lists its hits, and says so.
  SearchResult i(w.get());
  QTreeWidget* searchTreeWidgetWidget = widget<QTreeWidget>(&i, "searchTreeWidget");
  QLabel* incompleteLabel = widget<QLabel>(&i, "incompleteLabel");
  // The first group here is "deleted item", so the row chosen is "x". The answer given below names
  // "new", and again the list is built from the answer.
  searchTreeWidgetWidget->topLevelItem(0)->child(0)->setSelected(true);
  widget<QLineEdit>(&i, "searchInputText")->setText("a");
  widget<QPushButton>(&i, "searchButton")->click();
  i.gotSearchOutput(CommandOutput{0, R"({"new":[{"path":"D/b","name":"b","size":1}]})",
                                  "Couldn't load <tree/0123456789> for subdirectory 'docs': gone\n"});
  EXPECT_TRUE(i.showsHits());
  EXPECT_EQ(searchTreeWidgetWidget->topLevelItem(0)->childCount(), 1);
  EXPECT_FALSE(incompleteLabel->isHidden());
  EXPECT_EQ(incompleteLabel->text(), "Some folders could not be searched.");

  // A member that is no array ends the dialog with the error.
  SearchResult e(w.get());
  testing::onModalBox([&](QMessageBox* box) { message = box->detailedText(); });
  // No search was started in this dialog. The output alone is enough to reach the error, which
  // closes the dialog as a bad listing closes the wizard.
  e.gotSearchOutput(CommandOutput{0, R"({"new": 5})", {}});
  EXPECT_EQ(message, "Unexpected object format received.");
  EXPECT_EQ(e.result(), QDialog::Rejected);
}

// Only a folder the engine could not read makes the list incomplete: its other words on
// standard error (an unencrypted server address) go to the log. A refused search leaves
// no spinner turning behind its box.
TEST_F(Wizards, OnlySkippedFoldersMakeASearchIncomplete) {
  auto w = onSnapshotPage();
  w->gotSnapshotListOutput(CommandOutput{0, "{\"new\":" + snapshot("2024-03-01T00:00:00", "I1") + "}", {}});
  SearchResult d(w.get());
  QTreeWidget* searchTreeWidget = widget<QTreeWidget>(&d, "searchTreeWidget");
  d.show();
  widget<QLineEdit>(&d, "searchInputText")->setText("a");
  // Starts as true, so the check after the click also fails when the box did not come up and the
  // handler never ran.
  bool spinning = true;
  testing::onModalBox(
      [&](QMessageBox*) { spinning = searchTreeWidget->findChild<WaitingSpinnerWidget*>() != nullptr; });
  // Nothing is selected in the tree, so the search is refused with a box. The spinner is looked
  // for while that box is open and once more after it.
  widget<QPushButton>(&d, "searchButton")->click();
  EXPECT_FALSE(spinning);
  EXPECT_EQ(searchTreeWidget->findChild<WaitingSpinnerWidget*>(), nullptr);
  EXPECT_TRUE(searchTreeWidget->isEnabled());

  // The texts are what the engine wrote to standard error of a search that ended with 0. The last
  // case mixes a harmless warning with a folder that could not be read, and the second line has to
  // be found after the first.
  const struct {
    const char* stderrText;
    bool incomplete;
  } cases[] = {
      {"WARNING: The server address uses http://: the login key and job data travel unencrypted\n", false},
      {"Retrying a request after 503\n", false},
      {"WARNING: The server address uses http://: the login key and job data travel unencrypted\n"
       "Couldn't load <tree/0123456789> for subdirectory 'docs': gone\n",
       true},
  };
  for (const auto& c : cases) {
    SearchResult s(w.get());
    QTreeWidget* searchTreeWidgetWidget = widget<QTreeWidget>(&s, "searchTreeWidget");
    // The dialog must be shown, because isVisible() on the label below stays false in a hidden
    // window and the third case would fail.
    s.show();
    searchTreeWidgetWidget->topLevelItem(0)->setSelected(true);
    widget<QLineEdit>(&s, "searchInputText")->setText("a");
    widget<QPushButton>(&s, "searchButton")->click();
    // The engine is still asleep, so the search is under way and the spinner must be there.
    // Without this check, its absence after the answer would prove nothing.
    EXPECT_NE(searchTreeWidgetWidget->findChild<WaitingSpinnerWidget*>(), nullptr);
    s.gotSearchOutput(CommandOutput{0, R"({"new":[{"path":"D/b","name":"b","size":1}]})", c.stderrText});
    EXPECT_TRUE(s.showsHits());
    EXPECT_EQ(searchTreeWidgetWidget->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(widget<QLabel>(&s, "incompleteLabel")->isVisible(), c.incomplete) << c.stderrText;
    // The spinner has to be gone by the time gotSearchOutput returns. No event loop runs in
    // between, so one that was merely scheduled for deletion would still be found.
    EXPECT_EQ(searchTreeWidgetWidget->findChild<WaitingSpinnerWidget*>(), nullptr);
  }
}

// Hits chosen with the keyboard, or all at once, are restored from the snapshot they
// belong to; hits of two backups are refused with a line that says so.
TEST_F(Wizards, TheSnapshotHandedOverIsTheOneOfTheSelectedHits) {
  auto w = onSnapshotPage();
  w->gotSnapshotListOutput(CommandOutput{
      0, "{\"old\":" + snapshot("2024-01-01T00:00:00", "I1") + ",\"new\":" + snapshot("2024-03-01T00:00:00", "I1") + "}",
      {}});
  // Gives the dialog hits in both snapshots and opens the groups. The rows must be expanded before
  // a mouse click, since a row in a closed group has no rectangle on screen to click at.
  auto found = [&](SearchResult& d) {
    d.gotSearchOutput(CommandOutput{0, R"({"old":[{"path":"D/a1","name":"a1"},{"path":"D/a2","name":"a2"}],
                                          "new":[{"path":"D/b1","name":"b1"}]})",
                                    {}});
    widget<QTreeWidget>(&d, "searchTreeWidget")->expandAll();
  };
  {
    SearchResult d(w.get());
    d.show();
    found(d);
    QTreeWidget* t = widget<QTreeWidget>(&d, "searchTreeWidget");
    // Groups are newest first, so index 0 is "new" with one hit and index 1 is "old" with two.
    QTreeWidgetItem* b1 = t->topLevelItem(0)->child(0);
    QTreeWidgetItem* a2 = t->topLevelItem(1)->child(1);
    // The newest hit clicked, then Space takes it away and Space on an older hit takes
    // that one.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(b1).center());
    ASSERT_EQ(t->selectedItems(), QList<QTreeWidgetItem*>{b1});
    EXPECT_EQ(d.selectedHitsSnapshot(), "new");
    t->setFocus();
    QTest::keyClick(t, Qt::Key_Space);
    // NoUpdate moves the current row without touching the selection. The key press that follows is
    // then the sole thing that selects the hit.
    t->setCurrentItem(a2, 0, QItemSelectionModel::NoUpdate);
    QTest::keyClick(t, Qt::Key_Space);
    ASSERT_EQ(t->selectedItems(), QList<QTreeWidgetItem*>{a2});
    EXPECT_TRUE(d.restoreButton()->isEnabled());
    d.restoreButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The one click of this test was on a hit of "new". The answer "old" shows that the snapshot
    // is worked out from the rows selected at the end and not remembered from the click.
    EXPECT_EQ(d.selectedHitsSnapshot(), "old");
  }
  {
    // Keyboard alone: nothing was ever clicked.
    SearchResult d(w.get());
    d.show();
    found(d);
    QTreeWidget* t = widget<QTreeWidget>(&d, "searchTreeWidget");
    t->setFocus();
    t->setCurrentItem(t->topLevelItem(0)->child(0), 0, QItemSelectionModel::NoUpdate);
    QTest::keyClick(t, Qt::Key_Space);
    EXPECT_TRUE(d.restoreButton()->isEnabled());
    // The action takes the same way out as the restore button and must hand over the same
    // snapshot.
    widget<QAction>(&d, "actionRestore_Selected_Files")->trigger();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.selectedHitsSnapshot(), "new");
  }
  {
    // Everything selected mixes two backups: refused, and the dialog stays.
    SearchResult d(w.get());
    d.show();
    found(d);
    QTreeWidget* t = widget<QTreeWidget>(&d, "searchTreeWidget");
    t->setFocus();
    // Selecting everything by key sends no click, so the click handler cannot cut the selection
    // down to one snapshot. The check on accepting is what has to catch the mix.
    QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
    QString message;
    testing::onModalBox([&](QMessageBox* box) { message = box->text(); });
    d.restoreButton()->click();
    EXPECT_TRUE(message.startsWith("The selected files are from different backups. Select files of one backup to restore."))
        << message.toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
  }
}

// The size filter's upper bound is open while its box is empty, also after the box
// lost the focus (it used to go back to 0.00, and the search then found nothing).
TEST_F(Wizards, AnEmptySizeBoundStaysOpen) {
  auto w = onSnapshotPage();
  w->gotSnapshotListOutput(CommandOutput{0, "{\"new\":" + snapshot("2024-03-01T00:00:00", "I1") + "}", {}});
  SearchResult d(w.get());
  QDoubleSpinBox* endSize = widget<QDoubleSpinBox>(&d, "endSize");
  QDoubleSpinBox* beginSize = widget<QDoubleSpinBox>(&d, "beginSize");
  QTreeWidget* searchTreeWidget = widget<QTreeWidget>(&d, "searchTreeWidget");
  d.show();
  widget<QCheckBox>(&d, "sizeFilterCheckBox")->setChecked(true);
  EXPECT_EQ(endSize->text(), "") << "no upper bound at first";
  // A value is put in first, so that the box has something to be emptied of. It is then cleared by
  // keyboard, as a user would do it.
  endSize->setValue(5);
  endSize->setFocus();
  endSize->selectAll();
  QTest::keyClick(endSize, Qt::Key_Backspace);
  beginSize->setFocus();  // the box loses the focus: it interprets its text
  // Called directly as well, so the text is interpreted even where the window did not really have
  // the focus to lose.
  endSize->interpretText();
  EXPECT_EQ(endSize->text(), "");
  beginSize->setValue(1);
  searchTreeWidget->topLevelItem(0)->child(0)->setSelected(true);
  widget<QLineEdit>(&d, "searchInputText")->setText("x");
  widget<QPushButton>(&d, "searchButton")->click();
  // The unit box was left at its first entry, so 1 means one byte here and not 1024.
  EXPECT_EQ(d.hitFilter().minSize, 1);
  EXPECT_EQ(d.hitFilter().maxSize, -1);
  // The size is larger than 32 bits can hold. It has to be read in full, and an upper bound that
  // had fallen back to 0 would drop this hit.
  d.gotSearchOutput(CommandOutput{0, R"({"new":[{"path":"D/big","name":"big","size":5000000000}]})", {}});
  ASSERT_EQ(searchTreeWidget->topLevelItemCount(), 1);
  EXPECT_EQ(searchTreeWidget->topLevelItem(0)->childCount(), 1);
  // A typed 0 is a bound of 0 bytes.
  endSize->setValue(0);
  // An empty box and a typed 0 look different, as they mean different things: no upper bound, and
  // a bound of 0 bytes.
  EXPECT_EQ(endSize->text(), "0.00");
}

TEST_F(Wizards, TheBackupWizardPresetsAndItsOptionFlags) {
  // Records V1 as the vault of I1's last job. It differs from the first vault by name, so the test
  // can tell the preset from the default.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Sources["I1"].Statistics.LastBackupJob.DestinationGUID = "V1"; }, pm());
  MainWindow mw(nullptr);
  BackupWizard w(&mw.jobs(), QString(), "I1");
  BackupJobAdvancedOptionsWidget* advancedOptions = widget<BackupJobAdvancedOptionsWidget>(&w, "advancedOptions");
  w.show();
  EXPECT_EQ(w.selectedSourceId(), "I1");
  EXPECT_EQ(w.selectedDestinationId(), "V2");  // "Empty" comes first by name
  // The preset is applied on the step to the vault page, when the item is settled. Before that the
  // first vault by name stands.
  w.next();
  EXPECT_EQ(w.selectedDestinationId(), "V1");  // the vault of the item's last job
  EXPECT_EQ(w.button(QWizard::FinishButton)->text(), "Backup");
  // Hidden options send no flags, whatever they hold.
  widget<QCheckBox>(advancedOptions, "stopAfter")->setChecked(true);
  widget<QSpinBox>(advancedOptions, "stopAfterHours")->setValue(2);
  widget<QCheckBox>(advancedOptions, "useOnDiskIndexes")->setChecked(true);
  // Twelve arguments are the command without options. The comparison further down skips the same
  // number, so an argument added to the basic command changes both places.
  EXPECT_EQ(w.backupCommand().args.size(), 12);
  widget<QCheckBox>(&w, "showAdvancedOptions")->setChecked(true);
  EXPECT_FALSE(advancedOptions->isHidden());
  widget<QSpinBox>(advancedOptions, "stopAfterMinutes")->setValue(0);
  widget<QCheckBox>(advancedOptions, "limitVaultSpeed")->setChecked(true);
  widget<QDoubleSpinBox>(advancedOptions, "limitVaultSpeedMBs")->setValue(1);
  // 2 hours and 0 minutes are 7200 seconds, and 1 MB/s is 1048576 bytes per second. The hours and
  // the index option were set while the options were hidden: they were kept and are sent once the
  // options are shown.
  EXPECT_EQ(w.backupCommand().args.mid(12),
            QStringList({"-StopAfter", "7200", "-LimitVaultSpeedBps", "1048576", "-UseOnDiskIndexes"}));

  // A vault given at construction stays, whatever the item's last job used.
  BackupWizard given(&mw.jobs(), "V2", "I1");
  given.show();
  given.next();
  EXPECT_EQ(given.selectedDestinationId(), "V2");
  // With nothing to choose, neither page goes on.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Sources.clear(); }, pm());
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Destinations.clear(); }, pm());
  BackupWizard none(&mw.jobs(), QString(), QString());
  none.show();
  EXPECT_FALSE(widget<QComboBox>(&none, "sourceSelect")->isEnabled());
  EXPECT_FALSE(none.forwardEnabled());
}

// The vault page's "+" goes only when the policy forbids both requesting a vault and
// adding one of the user's own: either way left open keeps it.
TEST_F(Wizards, TheBackupWizardsPlusGoesOnlyWhenBothWaysToAddAVaultAreForbidden) {
  // The first two values are prohibitions, so true means forbidden. The button is expected in
  // three of the four combinations and hidden when both are true.
  const struct {
    bool request, custom, shown;
  } cases[] = {{false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}};
  MainWindow mw(nullptr);
  for (const auto& c : cases) {
    testing::changeServerProfile([&](UserProfileConfig& p) {
      p.Policy.PreventRequestStorageVault = c.request;
      p.Policy.PreventAddCustomStorageVault = c.custom;
    });
    // The wizard is built after the policy was changed, so that it starts from this case's
    // profile. The button sits on the second page and can be visible only after next().
    BackupWizard w(&mw.jobs(), QString(), "I1");
    w.show();
    w.next();
    EXPECT_EQ(widget<QToolButton>(&w, "destAdd")->isVisible(), c.shown) << c.request << c.custom;
  }
}

// The import wizard offers every product found and starts with the first chosen.
TEST_F(Wizards, TheImportWizardStartsWithTheFirstProductChosen) {
  MainWindow mw(nullptr);
  ImportWizard wiz(&mw.jobs());
  wiz.show();
  // The listing maps product IDs to the names shown. The IDs are written in sorted order, so the
  // expected rows are the same whether they follow the text or the sorted keys.
  wiz.gotImportList(CommandOutput{0, R"({"a-first":"First product","b-second":"Second product","c-third":"Third product"})", {}});
  const QList<ImportOption*> options = wiz.options();
  ASSERT_EQ(options.size(), 3);
  EXPECT_EQ(options[0]->text(), "First product");
  EXPECT_TRUE(options[0]->isChecked());
  EXPECT_FALSE(options[1]->isChecked());
  EXPECT_FALSE(options[2]->isChecked());
  EXPECT_EQ(wiz.selectedImportId(), "a-first");
  EXPECT_TRUE(wiz.forwardEnabled());
}

TEST_F(Wizards, AClickOnAVaultOpensItsEditorOrTheRestoreWizard) {
  MainWindow w(nullptr);
  QTreeWidget* vaults = widget<QTreeWidget>(&w, "destinationTree");
  ASSERT_EQ(vaults->topLevelItemCount(), 2);
  for (int i = 0; i < 2; ++i) {
    QTreeWidgetItem* row = vaults->topLevelItem(i);
    // V1 has been initialised and V2 has not, which decides what a click opens: the restore wizard
    // for V1, the vault's editor for V2.
    const bool initialised = MainWindow::itemIdOf(row) == "V1";
    row->setSelected(true);
    w.on_destinationTree_itemClicked(row, 0);
    // The click opens a window and leaves no row selected in the list.
    EXPECT_TRUE(vaults->selectedItems().isEmpty());
    if (initialised) {
      auto* wiz = w.findChild<RestoreWizard*>();
      ASSERT_TRUE(wiz);
      // Already past the vault choice.
      EXPECT_EQ(wiz->currentId(), RestoreWizard::SnapshotPage);
      EXPECT_EQ(wiz->selectedDestinationId(), "V1");
      wiz->reject();
    } else {
      auto* editor = w.findChild<DestinationEditorDialog*>();
      ASSERT_TRUE(editor);
      EXPECT_EQ(editor->editedVault().Description, "Empty");
      EXPECT_TRUE(editor->isModal() || editor->windowModality() == Qt::ApplicationModal);
      editor->reject();
    }
    // Closing leaves the window to be deleted by a posted event, and no event loop runs here to
    // deliver it. Sending the event now removes the wizard, which the last check of this test
    // depends on: findChild would otherwise still find the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Without a vault the restore wizard does not open.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Destinations.clear(); }, pm());
  QString message;
  testing::onModalBox([&](QMessageBox* box) { message = box->text(); });
  // An empty ID names no vault. With none in the profile either, a box appears in place of the
  // wizard, and no wizard is left behind as a child of the window.
  w.openRestoreWizard(QString());
  EXPECT_TRUE(message.startsWith("No Storage Vaults are available for restore."));
  EXPECT_EQ(w.findChild<RestoreWizard*>(), nullptr);
}

}  // namespace
}  // namespace pellory::vaults
