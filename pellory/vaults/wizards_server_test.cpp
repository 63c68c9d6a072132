// The restore wizard, the search results and the main window's item and vault actions
// with everything real: the test backup server, the real torvik as the GUI's engine, a
// local-folder vault holding real snapshots of a folder made by "run-backup", the real
// infoserver behind the file tree, and the restored files compared with the source.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "pellory/mainwindow/jobreport.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/core/profilemanager.h"
#include "pellory/progressbardialog.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/row_menu.h"
#include "pellory/testing/server_account.h"
#include "pellory/vaults/restorewizard.h"
#include "pellory/vaults/searchresult.h"
#include "pellory/widgets.h"
#include "tests/support/proc_tree.h"

namespace pellory::vaults {
namespace {

using testing::widget;

// Milliseconds, so one minute. It is an upper bound, not a delay: the polls return as soon as
// their condition holds, and the full minute is spent only when something has gone wrong.
constexpr int kWait = 60000;

// Makes the parent folders first, because QFile creates a file but not the folders above it. An
// existing file is cut to nothing and rewritten, which is how a test gives a source file its
// second version. The bytes are on disk on return, as the file closes when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// diff -r of two folders: empty when they are the same.
QString differences(const QString& a, const QString& b) {
  QProcess p;
  // What diff says about a missing folder goes to its standard error; merging the channels puts it
  // into the returned text, so a failed comparison prints its reason.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("diff", {"-r", a, b});
  p.waitForFinished(kWait);
  const QString out = QString::fromLocal8Bit(p.readAll());
  // A nonzero exit code without output still gives some text, as callers take an empty string to
  // mean "the same". Two plain files can be passed as well as two folders; the search test does
  // so.
  return p.exitCode() == 0 ? QString() : (out.isEmpty() ? QStringLiteral("diff failed") : out);
}

// Gives each test a server account, a source folder of four files and one finished snapshot of it
// in vault V1. The helpers walk the wizard as a user would, and the ones that return a pointer
// give null when a step is not reached, so callers assert on the result before using it.
class VaultWizards : public testing::ServerAccountTest {
 protected:
  // The order matters: the account comes first, then the files, then the profile that points at
  // them, then the mark that V1 holds data, and last the backup that needs all of these.
  void SetUp() override {
    ServerAccountTest::SetUp();
    // A fatal assertion in the base's SetUp returns only from that function. Without this check
    // the steps below would run against an account that was not set up.
    if (HasFatalFailure()) return;
    // A hash that an earlier test's profile left would make every save here a conflict.
    ProfileManager::instance()->profileHash.clear();
    // The folder's own name is the top of every path in the snapshot: sub/report-2.txt in here is
    // "Documents/sub/report-2.txt" in the file tree, in the search hits and on a job's standard
    // input.
    src = folder.file("Documents");
    writeFile(src + "/report.txt", "the yearly report");
    writeFile(src + "/notes.txt", "notes");
    writeFile(src + "/sub/report-2.txt", "second report, kept in a folder");
    writeFile(src + "/sub/deep/data.bin", QByteArray(40000, 'x'));
    useFolderBackupProfile(src);
    // The profile tells the GUI that the vault holds data; the list says so too.
    testing::changeServerProfile([&](UserProfileConfig& p) { p.Destinations["V1"].RepoInitTimestamp = 1; }, ProfileManager::instance());
    backup();
  }
  void TearDown() override {
    // The window goes first, with the wizards that are its children, so that none of them is still
    // alive while the base takes the account down.
    window.reset();
    ServerAccountTest::TearDown();
  }
  // Runs a backup to its end in a worker of its own, not through the window's jobs. The window's
  // job list and its lastCommand therefore stay untouched, and a test can read an empty
  // lastCommand as "the window has started nothing".
  void backup() {
    CommandWorker w;
    testing::RunLog* log = testing::watch(w);
    ASSERT_TRUE(testing::runAndWait(w, runBackupCommand(), log));
    ASSERT_EQ(log->completions.first().exitCode, 0) << log->completions.first().stderrBytes.toStdString();
  }
  MainWindow& mainWindow() {
    // Built on first use, so a test can still change files, snapshots or the engine script before
    // the window exists.
    if (!window) window = std::make_unique<MainWindow>(nullptr);
    return *window;
  }
  // Finds the wizard among the window's children and gives null, with a recorded failure, after a
  // minute. With an older wizard still alive findChild may return that one, so a test that has
  // just closed a wizard waits for it to be destroyed before it opens the next.
  RestoreWizard* openedWizard() {
    RestoreWizard* w = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (w = mainWindow().findChild<RestoreWizard*>()) != nullptr; }, kWait));
    return w;
  }
  // Waits for the snapshot list of the wizard's snapshot page.
  static bool listed(RestoreWizard* w) {
    // The picker being enabled is taken as the sign that the list has arrived. An empty list
    // passes too, so callers that need a row check the row count themselves.
    return QTest::qWaitFor([&] { return widget<QTreeWidget>(w, "snapshotPicker")->isEnabled(); }, kWait);
  }
  // Opens the row of the file tree named by the path ("Documents/sub"), listing every
  // folder on the way.
  static QTreeWidgetItem* openPath(RestoreWizard* w, const QString& path) {
    // Walks the path one name at a time. For "Documents/sub/report-2.txt" the first pass looks
    // among the top-level rows, the second among the children of Documents, and the third finds
    // the file and stops. The result is the last row reached, or null when a name is missing or a
    // listing does not arrive in time.
    SnapshotTreeWidget* tree = widget<vaults::SnapshotTreeWidget>(w, "filePicker");
    if (!QTest::qWaitFor([&] { return tree->isEnabled() && tree->topLevelItemCount() > 0; }, kWait)) return nullptr;
    QTreeWidgetItem* at = nullptr;
    for (const QString& name : path.split('/')) {
      QTreeWidgetItem* found = nullptr;
      const int n = at ? at->childCount() : tree->topLevelItemCount();
      for (int i = 0; i < n && !found; ++i) {
        QTreeWidgetItem* c = at ? at->child(i) : tree->topLevelItem(i);
        // Compares the shown text and takes the first match, so two names that look alike cannot
        // be told apart here; the test of names that are not UTF-8 compares the stored bytes
        // instead.
        if (c->text(0) == name) found = c;
      }
      if (!found) return nullptr;
      at = found;
      // A file has no listing to wait for, so the walk ends on it. Without this the wait below
      // would run for the full minute.
      if (at->data(0, SnapshotTreeWidget::IsFileRole).toBool()) break;
      at->setExpanded(true);
      // A folder's children are listed only after it is expanded, so the next pass must not read
      // them before the state says Listed. The last folder of a path is expanded too, which lets a
      // caller go through its children straight away.
      if (!QTest::qWaitFor([&] { return at->data(0, SnapshotTreeWidget::LoadStateRole).toInt() == SnapshotTreeWidget::Listed; },
                           kWait)) {
        return nullptr;
      }
    }
    return at;
  }
  // The wizard opened for V1 with its list, the only item's newest snapshot chosen and
  // the file page shown.
  RestoreWizard* onFilePage() {
    mainWindow().openRestoreWizard("V1");
    RestoreWizard* wiz = openedWizard();
    // The checks run from left to right: listed() needs a wizard, and topLevelItem(0) below needs
    // at least one row.
    if (!wiz || !listed(wiz) || widget<QTreeWidget>(wiz, "snapshotPicker")->topLevelItemCount() == 0) return nullptr;
    // Selecting the item's own row rather than a snapshot under it stands for the newest snapshot,
    // since the row carries that snapshot's ID.
    widget<QTreeWidget>(wiz, "snapshotPicker")->topLevelItem(0)->setSelected(true);
    wiz->next();
    return wiz;
  }
  // The wizard on its file page with "Documents/notes.txt" alone selected; null when it
  // does not get there.
  RestoreWizard* notesSelected() {
    RestoreWizard* wiz = onFilePage();
    if (!wiz) return nullptr;
    // The page starts out on restoring everything; this button switches it to the rows selected in
    // the tree.
    widget<QRadioButton>(wiz, "checkSelectedItems")->setChecked(true);
    QTreeWidgetItem* notes = openPath(wiz, "Documents/notes.txt");
    if (!notes) return nullptr;
    notes->setSelected(true);
    return wiz;
  }
  // The newest snapshot of the only item restored whole into out, through the wizard;
  // its job is started, not waited for.
  void startWholeRestore(const QString& out) {
    // The first next() leads from the snapshots to the files and the second to the target. The
    // file page is left as it stands, so the job gets "-RestoreAll" and no paths. The last next()
    // starts the job. The assertions end only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    mainWindow().openRestoreWizard("V1");
    RestoreWizard* wiz = openedWizard();
    ASSERT_TRUE(wiz && listed(wiz));
    widget<QTreeWidget>(wiz, "snapshotPicker")->topLevelItem(0)->setSelected(true);
    wiz->next();
    wiz->next();
    widget<QLineEdit>(wiz, "restorePathBox")->setText(out);
    wiz->next();
  }
  // Takes the last job of the window's list, so it belongs right after the step that started the
  // job. It also expects success: a test whose job is meant to fail has to wait for the end by
  // itself.
  ProgressBarModelPtr finishedJob() {
    ProgressBarModelPtr job;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mainWindow().jobs().list().isEmpty(); }, kWait));
    // The expectation above records a failure but does not stop, and last() on an empty list is
    // not allowed.
    if (mainWindow().jobs().list().isEmpty()) return nullptr;
    job = mainWindow().jobs().list().last();
    EXPECT_TRUE(QTest::qWaitFor([&] { return job->finished; }, kWait)) << job->statusText.toStdString();
    EXPECT_FALSE(job->failed) << job->statusText.toStdString();
    return job;
  }
  QByteArray password() const { return QByteArray(kPassword); }

  QString src;
  std::unique_ptr<MainWindow> window;
};

TEST_F(VaultWizards, RestoreAFolderAndAFileInItFromTheToolbar) {
  // A second snapshot, a second later: the list runs newest first.
  const QDateTime first = QDateTime::currentDateTime();
  // Compares whole seconds, so that the two snapshots differ in their time even when read to the
  // second. Started at 10:00:00.900 it waits about 100 ms, and at most about one second.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTime().toSecsSinceEpoch() > first.toSecsSinceEpoch(); }, 5000));
  writeFile(src + "/notes.txt", "notes, second version");
  backup();

  MainWindow& w = mainWindow();
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  // Row 1 of the toolbar opens the wizard instead of showing a page, so the current row is
  // expected to jump back to 0 at once.
  toolbarList->setCurrentRow(1);
  EXPECT_EQ(toolbarList->currentRow(), 0);
  RestoreWizard* wiz = openedWizard();
  QTreeWidget* snapshotPicker = widget<QTreeWidget>(wiz, "snapshotPicker");
  ASSERT_TRUE(wiz);
  EXPECT_EQ(wiz->currentId(), RestoreWizard::DestinationPage);
  EXPECT_TRUE(wiz->forwardEnabled());
  // No vault was picked by the test, yet the command names V1. The password is absent from the
  // arguments, which other processes could list, and goes through standard input instead, as
  // "-PasswordOnStdin" announces.
  EXPECT_EQ(wiz->snapshotListCommand().args,
            QStringList({"cmd", "-Action", "destination-snapshot-list", "-Username", kUser, "-Server",
                         ProfileManager::instance()->credentials.Server, "-Destination", "V1", "-PasswordOnStdin"}));
  EXPECT_EQ(wiz->snapshotListCommand().stdinBytes, password());
  wiz->next();
  ASSERT_TRUE(listed(wiz));
  ASSERT_EQ(snapshotPicker->topLevelItemCount(), 1);
  QTreeWidgetItem* group = snapshotPicker->topLevelItem(0);
  EXPECT_EQ(group->text(0), "Documents");
  EXPECT_EQ(group->text(1), "Latest");
  ASSERT_EQ(group->childCount(), 2);
  const QString newest = static_cast<SnapshotRow*>(group->child(0))->payload();
  // The group row and its first child carry the same ID. This is why selecting the group further
  // down must end in a job for the newest snapshot.
  EXPECT_EQ(static_cast<SnapshotRow*>(group)->payload(), newest);
  EXPECT_GT(readRecordTime(wiz->snapshots()[newest].time),
            readRecordTime(wiz->snapshots()[static_cast<SnapshotRow*>(group->child(1))->payload()].time));
  EXPECT_EQ(widget<QToolButton>(wiz, "refreshSnapshotsButton")->toolTip(), "2 snapshot(s)");
  // Nothing is selected yet, and the page lets the user go on only with a snapshot chosen.
  EXPECT_FALSE(wiz->forwardEnabled());

  group->setSelected(true);
  EXPECT_TRUE(wiz->forwardEnabled());
  wiz->next();
  ASSERT_EQ(wiz->currentId(), RestoreWizard::ItemBrowsePage);
  widget<QRadioButton>(wiz, "checkSelectedItems")->setChecked(true);
  QTreeWidgetItem* sub = openPath(wiz, "Documents/sub");
  ASSERT_TRUE(sub);
  QTreeWidgetItem* inner = openPath(wiz, "Documents/sub/report-2.txt");
  ASSERT_TRUE(inner);
  // openPath only expands rows and selects none, so walking to a file must not open the way
  // forward.
  EXPECT_FALSE(wiz->forwardEnabled());
  sub->setSelected(true);
  // The folder and a file inside it are selected together on purpose: the folder already covers
  // the file, so only the folder may reach the job's input.
  inner->setSelected(true);
  EXPECT_TRUE(wiz->forwardEnabled());
  wiz->next();
  ASSERT_EQ(wiz->currentId(), RestoreWizard::RestoreToPage);
  EXPECT_FALSE(wiz->forwardEnabled());
  const QString out = folder.file("restored");
  widget<QLineEdit>(wiz, "restorePathBox")->setText(out);
  EXPECT_TRUE(wiz->forwardEnabled());
  // Taken before the last next(), which ends the wizard. The pointer turns null when the wizard is
  // destroyed, which happens some time after the call.
  QPointer<RestoreWizard> gone(wiz);
  wiz->next();

  const CommandInput& cmd = w.jobs().lastCommand;
  const QStringList& a = cmd.args;
  // Checked before the flag's value is read. For a flag that is missing, indexOf gives -1 and the
  // index becomes 0, so the lookups below would compare "cmd" with the expected value.
  ASSERT_TRUE(a.contains("-KnownFileCount")) << a.join(' ').toStdString();
  EXPECT_EQ(a.mid(0, 3), QStringList({"cmd", "-Action", "restore"}));
  EXPECT_EQ(a[a.indexOf("-Snapshot") + 1], newest);
  EXPECT_EQ(a[a.indexOf("-Source") + 1], "I1");
  EXPECT_EQ(a[a.indexOf("-KnownFileCount") + 1], "2");
  EXPECT_EQ(a.mid(a.size() - 5), QStringList({"-RestoreType", "0", "-RestoreDestPath", out,
                                               "-RestoreOverwriteExistingFiles=true"}));
  // The file under the chosen folder is not named twice.
  EXPECT_EQ(cmd.stdinBytes, password() + "\nDocuments/sub\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, kWait));

  ProgressBarModelPtr job = finishedJob();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->title, "I1");
  EXPECT_EQ(differences(src + "/sub", out + "/Documents/sub"), QString());
  // The restore keeps the path from the snapshot below the target folder, so a file that was not
  // chosen would have appeared here, beside "sub".
  EXPECT_FALSE(QFile::exists(out + "/Documents/report.txt"));
  // The job row stands under the item.
  ASSERT_EQ(sourcesTree->topLevelItemCount(), 1);
  EXPECT_EQ(sourcesTree->topLevelItem(0)->childCount(), 1);
}

TEST_F(VaultWizards, SearchHitsAreRestoredFromTheirSnapshot) {
  MainWindow& w = mainWindow();
  w.openRestoreWizard("V1");
  RestoreWizard* wiz = openedWizard();
  QTreeWidget* snapshotPicker = widget<QTreeWidget>(wiz, "snapshotPicker");
  ASSERT_TRUE(wiz);
  // Opened for a vault that holds data, the wizard starts on its snapshot page.
  EXPECT_EQ(wiz->currentId(), RestoreWizard::SnapshotPage);
  ASSERT_TRUE(listed(wiz));
  ASSERT_EQ(snapshotPicker->topLevelItemCount(), 1);
  const QString snap = static_cast<SnapshotRow*>(snapshotPicker->topLevelItem(0)->child(0))->payload();

  QStringList hits;
  // Set up before the click that opens the dialog. The dialog is modal, so the lines after that
  // click run only once this handler has closed it.
  testing::onModal<SearchResult>([&](SearchResult* d) {
    EXPECT_EQ(d->searchedVault(), "V1");
    ASSERT_EQ(widget<QTreeWidget>(d, "searchTreeWidget")->topLevelItemCount(), 1);
    widget<QTreeWidget>(d, "searchTreeWidget")->topLevelItem(0)->child(0)->setSelected(true);
    // Upper case, while the files are named in lower case: it finds "report.txt" and
    // "report-2.txt" because the search ignores case and accepts part of a name unless told
    // otherwise.
    widget<QLineEdit>(d, "searchInputText")->setText("REPORT");
    // Only builds a command from two made-up IDs so that its form can be compared; the real search
    // starts with the click below. mid(9) leaves out the leading arguments and keeps the search
    // options.
    const CommandInput in = d->searchCommand({"S1", "S2"});
    EXPECT_EQ(in.args.mid(9), QStringList({"-filename", "REPORT", "-byregex=false", "-caseignore=true",
                                           "-exactmatch=false", "-PasswordOnStdin"}));
    // Standard input holds the password on its first line and then one snapshot ID a line. Restore
    // and removal jobs use the same form with paths in place of IDs.
    EXPECT_EQ(in.stdinBytes, password() + "\nS1\nS2\n");
    widget<QPushButton>(d, "searchButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->showsHits(); }, kWait));
    ASSERT_EQ(widget<QTreeWidget>(d, "searchTreeWidget")->topLevelItemCount(), 1);
    QTreeWidgetItem* top = widget<QTreeWidget>(d, "searchTreeWidget")->topLevelItem(0);
    EXPECT_EQ(top->text(0), "Documents");
    for (int i = 0; i < top->childCount(); ++i) hits << top->child(i)->text(3);
    // Sorted because the order in which the engine reports hits is not what is being tested.
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, QStringList({"Documents/report.txt", "Documents/sub/report-2.txt"}));
    EXPECT_FALSE(d->restoreButton()->isEnabled());
    for (int i = 0; i < top->childCount(); ++i) {
      top->child(i)->setSelected(true);
      // Selecting a row from code does not emit itemClicked, so the slot that answers a user's
      // click is called by hand.
      d->on_searchTreeWidget_itemClicked(top->child(i), 0);
    }
    ASSERT_TRUE(d->restoreButton()->isEnabled());
    d->restoreButton()->click();
  });
  widget<QToolButton>(wiz, "searchBackupButton")->click();
  // Accepted: the wizard stands on its target page, the hits handed over.
  ASSERT_EQ(wiz->currentId(), RestoreWizard::RestoreToPage);
  EXPECT_TRUE(wiz->searchSelectionIsPending());
  const QString out = folder.file("found");
  widget<QLineEdit>(wiz, "restorePathBox")->setText(out);
  wiz->next();
  const CommandInput cmd = w.jobs().lastCommand;
  EXPECT_EQ(cmd.args[cmd.args.indexOf("-Snapshot") + 1], snap);
  // A selection that comes from the search carries neither a file count nor the flag for a whole
  // restore, unlike one made on the file page.
  EXPECT_FALSE(cmd.args.contains("-KnownFileCount"));
  EXPECT_FALSE(cmd.args.contains("-RestoreAll"));
  ASSERT_TRUE(finishedJob());
  EXPECT_EQ(differences(src + "/report.txt", out + "/Documents/report.txt"), QString());
  EXPECT_EQ(differences(src + "/sub/report-2.txt", out + "/Documents/sub/report-2.txt"), QString());
  EXPECT_FALSE(QFile::exists(out + "/Documents/notes.txt"));
}

TEST_F(VaultWizards, DeleteFilesFromASnapshotThenTheSnapshot) {
  MainWindow& w = mainWindow();
  RestoreWizard* wiz = onFilePage();
  ASSERT_TRUE(wiz);
  widget<QRadioButton>(wiz, "checkSelectedItems")->setChecked(true);
  QTreeWidgetItem* sub = openPath(wiz, "Documents/sub");
  ASSERT_TRUE(sub);
  // Four rows end up selected: the two children of "sub", "sub" itself and notes.txt. The question
  // must speak of 2 items and the job must get 2 paths, because the folder stands for its
  // children.
  for (int i = 0; i < sub->childCount(); ++i) sub->child(i)->setSelected(true);
  sub->setSelected(true);
  QTreeWidgetItem* notes = openPath(wiz, "Documents/notes.txt");
  ASSERT_TRUE(notes);
  notes->setSelected(true);
  QString asked;
  // Stands in for the question box: it keeps the text for the check below and answers yes.
  wiz->setConfirmation([&](const QString&, const QString& text) {
    asked = text;
    return true;
  });
  wiz->on_actionDelete_Files_triggered();
  EXPECT_EQ(asked,
            "Selected 2 items will be deleted permanently, folders with all their contents. Do you want to "
            "continue?\nDeletion is irreversible.");
  // The action stands third, after "cmd" and "-Action". mid(2, 1) gives an empty list when no
  // command was started, so the comparison fails instead of reading past the end.
  EXPECT_EQ(w.jobs().lastCommand.args.mid(2, 1), QStringList({"remove"}));
  EXPECT_EQ(w.jobs().lastCommand.stdinBytes, password() + "\nDocuments/sub\nDocuments/notes.txt\n");
  ASSERT_TRUE(finishedJob());

  // The snapshot without the files takes the place of the old one; restoring it whole
  // shows so.
  w.openRestoreWizard("V1");
  wiz = openedWizard();
  ASSERT_TRUE(wiz && listed(wiz));
  // Still one snapshot: the removal replaced the old one and did not add a second.
  ASSERT_EQ(widget<QTreeWidget>(wiz, "snapshotPicker")->topLevelItem(0)->childCount(), 1);
  QTreeWidgetItem* group = widget<QTreeWidget>(wiz, "snapshotPicker")->topLevelItem(0);
  // The ID is kept across the next backup, so that the older row can be recognised later by its ID
  // and not by its place alone.
  const QString older = static_cast<SnapshotRow*>(group->child(0))->payload();
  group->setSelected(true);
  wiz->next();
  wiz->next();
  const QString out = folder.file("after-remove");
  widget<QLineEdit>(wiz, "restorePathBox")->setText(out);
  wiz->next();
  EXPECT_TRUE(w.jobs().lastCommand.args.contains("-RestoreAll"));
  ASSERT_TRUE(finishedJob());
  EXPECT_TRUE(QFile::exists(out + "/Documents/report.txt"));
  EXPECT_FALSE(QFile::exists(out + "/Documents/notes.txt"));
  EXPECT_FALSE(QFile::exists(out + "/Documents/sub"));

  // With a newer backup beside it, the older snapshot goes from its context menu.
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  // Waits for the next whole second, so that the coming backup is clearly newer and the kept
  // snapshot moves to the second place, child(1).
  ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > before; }, 5000));
  backup();
  w.openRestoreWizard("V1");
  wiz = openedWizard();
  ASSERT_TRUE(wiz && listed(wiz));
  group = widget<QTreeWidget>(wiz, "snapshotPicker")->topLevelItem(0);
  QTreeWidgetItem* olderRow = group->child(1);
  ASSERT_EQ(static_cast<SnapshotRow*>(olderRow)->payload(), older);
  widget<QTreeWidget>(wiz, "snapshotPicker")->clearSelection();
  olderRow->setSelected(true);
  testing::rightClickItem(widget<QTreeWidget>(wiz, "snapshotPicker"), olderRow);
  wiz->setConfirmation([&](const QString&, const QString& text) {
    asked = text;
    return true;
  });
  wiz->on_actionDelete_this_snapshot_triggered();
  EXPECT_EQ(w.jobs().lastCommand.args.mid(2, 1), QStringList({"delete-snapshot"}));
  EXPECT_EQ(w.jobs().lastCommand.args[w.jobs().lastCommand.args.indexOf("-Snapshot") + 1], older);
  ASSERT_TRUE(finishedJob());
  w.openRestoreWizard("V1");
  wiz = openedWizard();
  ASSERT_TRUE(wiz && listed(wiz));
  ASSERT_EQ(widget<QTreeWidget>(wiz, "snapshotPicker")->topLevelItemCount(), 1);
  // Two snapshots were listed before the deletion, so one row must be left, and the check below
  // shows that it is not the deleted one.
  EXPECT_EQ(widget<QTreeWidget>(wiz, "snapshotPicker")->topLevelItem(0)->childCount(), 1);
  EXPECT_FALSE(wiz->snapshots().contains(older));
}

// Deleting files replaces the snapshot under a new ID: the report of the backup that
// made the old one says so in words, offers the snapshot that took its place, and
// leaves no spinner turning over its Files tab.
TEST_F(VaultWizards, TheReportOfASnapshotThatADeletionReplacedSaysSoAndOffersTheNewOne) {
  // Taken before the deletion and kept: its GUID opens the report, and its snapshot ID is compared
  // at the end with the one the report shows by then.
  const auto before = srv.Jobs(kUser);
  ASSERT_EQ(before.size(), 1u);
  const std::string backupJob = before[0].Detail.GUID;
  RestoreWizard* wiz = notesSelected();
  ASSERT_TRUE(wiz);
  QString asked;
  wiz->setConfirmation([&](const QString&, const QString& text) {
    asked = text;
    return true;
  });
  wiz->on_actionDelete_Files_triggered();
  // One file: the question speaks of a file, not of a folder's contents.
  EXPECT_EQ(asked, "The selected file will be deleted permanently. Do you want to continue?\nDeletion is irreversible.");
  ASSERT_TRUE(finishedJob());

  mainwindow::ReportDialog* r = mainwindow::openReport(QString::fromStdString(backupJob), nullptr);
  // The tab is switched only after the report has counted both of its loads, so that nothing still
  // loading mixes with the request for the file list.
  ASSERT_TRUE(QTest::qWaitFor([&] { return r->loadCount() == 2; }, kWait));
  auto* tabs = r->findChild<QTabWidget*>("tabWidget");
  auto* files = r->findChild<SnapshotTreeWidget*>("fileBrowser");
  QString message, details;
  // Starts as true, and "offered" as false, so that the checks below can pass only when the
  // timer's handler has really met the box and looked.
  bool spinning = true;
  bool offered = false;
  // The box about the snapshot; any other (the main window's own) is answered.
  QTimer boxes;
  // Looks for an open box on every tick, which works while a box runs its own event loop. The
  // timer is declared after the variables the handler writes to, so it is destroyed before them.
  QObject::connect(&boxes, &QTimer::timeout, [&] {
    auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Null when no modal widget is open or when it is not a message box; the next tick looks
    // again.
    if (!b) return;
    if (!b->detailedText().contains("snapshot")) {
      b->done(0);
      return;
    }
    // Stopped before the box is closed, so that a later box cannot overwrite the message that was
    // caught.
    boxes.stop();
    message = b->text().trimmed();
    details = b->detailedText();
    QAbstractButton* offer = nullptr;
    // Finds the offer by its role and not by its label, so the button may be reworded without
    // breaking the test.
    for (QAbstractButton* button : b->buttons()) {
      if (b->buttonRole(button) == QMessageBox::AcceptRole) offer = button;
    }
    // Read while the box is still open, since that is the moment at which a user would see the
    // spinner turning behind it. The list is tested first because findChild gives null without a
    // spinner.
    spinning = !files->findChildren<WaitingSpinnerWidget*>().isEmpty() &&
               files->findChild<WaitingSpinnerWidget*>()->isSpinning();
    offered = offer != nullptr;
    if (offer) offer->click();
    else b->done(0);
  });
  // Started before the tab is switched: should the box open inside that call, nothing after it
  // would run until the box is answered.
  boxes.start(20);
  tabs->setCurrentIndex(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, kWait));
  EXPECT_FALSE(message.contains("Couldn't retrieve file list")) << message.toStdString();
  EXPECT_TRUE(message.contains("files were deleted from it")) << message.toStdString();
  EXPECT_FALSE(message.contains("No such file")) << message.toStdString();
  EXPECT_TRUE(details.contains("<snapshot/")) << details.toStdString();
  EXPECT_FALSE(spinning);
  ASSERT_TRUE(offered);
  // The offered snapshot lists: the kept report, the deleted file gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return files->isEnabled() && files->topLevelItemCount() > 0; }, kWait));
  EXPECT_TRUE(files->findChildren<WaitingSpinnerWidget*>().isEmpty());
  EXPECT_NE(r->snapshotId().toStdString(), before[0].Detail.SnapshotID);
  delete r;
}

// Each path travels as one line to the job: the file "y<LF>Documents" beside "y" would be
// named as "Documents/y" and "Documents", and its removal would take the whole folder.
// Every road refuses it with one line before a job starts; "Restore all" still brings it.
TEST_F(VaultWizards, ANameWithALineBreakIsRefusedOnEveryRoadAndRestoreAllBringsIt) {
  writeFile(src + "/y\nDocuments", "a name from an archive");
  writeFile(src + "/y", "its sibling");
  backup();
  MainWindow& w = mainWindow();
  RestoreWizard* wiz = onFilePage();
  ASSERT_TRUE(wiz);
  widget<QRadioButton>(wiz, "checkSelectedItems")->setChecked(true);
  // The path is split at "/" only, so the line break stays inside the second name and matches the
  // row's real text. The messages show it as a backslash and an "n" instead.
  QTreeWidgetItem* odd = openPath(wiz, "Documents/y\nDocuments");
  ASSERT_TRUE(odd);
  odd->setSelected(true);
  QStringList shown;
  bool asked = false;
  // Assigns and returns true in one go. The flag must stay false, as the name is refused before
  // the question is asked.
  wiz->setConfirmation([&](const QString&, const QString&) { return asked = true; });
  // Collects the message of each refusal in turn: shown[0] for the removal, shown[1] for the
  // restore and shown[2] for the search. The handler is set again before each step that opens a
  // box.
  testing::onModalBox([&](QMessageBox* b) { shown << b->text().trimmed(); });
  wiz->on_actionDelete_Files_triggered();
  EXPECT_EQ(shown, QStringList({"The file name \"Documents/y\\nDocuments\" holds a line break and cannot be selected "
                                "for removal."}));
  EXPECT_FALSE(asked);
  // The backups of this test ran in their own worker, so an empty command means that the window
  // has started no job at all.
  EXPECT_TRUE(w.jobs().lastCommand.args.isEmpty());

  // Restoring the chosen file is refused the same way, and the wizard stays open.
  wiz->next();
  ASSERT_EQ(wiz->currentId(), RestoreWizard::RestoreToPage);
  widget<QLineEdit>(wiz, "restorePathBox")->setText(folder.file("chosen"));
  testing::onModalBox([&](QMessageBox* b) { shown << b->text().trimmed(); });
  wiz->next();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[1], "The file name \"Documents/y\\nDocuments\" holds a line break and cannot be selected; restore "
                      "its folder instead.");
  EXPECT_TRUE(w.jobs().lastCommand.args.isEmpty());
  EXPECT_FALSE(QFile::exists(folder.file("chosen")));

  // A search hit with such a name is refused before it is handed to the wizard.
  testing::onModal<SearchResult>([&](SearchResult* d) {
    // Picks the snapshot to search in; the hit is then looked up by its full path in column 3,
    // since the plain sibling "y" is found as well.
    widget<QTreeWidget>(d, "searchTreeWidget")->topLevelItem(0)->child(0)->setSelected(true);
    widget<QLineEdit>(d, "searchInputText")->setText("Documents");
    widget<QPushButton>(d, "searchButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->showsHits(); }, kWait));
    QTreeWidgetItem* top = widget<QTreeWidget>(d, "searchTreeWidget")->topLevelItem(0);
    QTreeWidgetItem* hit = nullptr;
    for (int i = 0; i < top->childCount(); ++i) {
      if (top->child(i)->text(3) == "Documents/y\nDocuments") hit = top->child(i);
    }
    ASSERT_TRUE(hit);
    hit->setSelected(true);
    d->on_searchTreeWidget_itemClicked(hit, 0);
    testing::onModalBox([&](QMessageBox* b) { shown << b->text().trimmed(); });
    d->on_actionRestore_Selected_Files_triggered();
    EXPECT_TRUE(d->isVisible());
    // The refusal leaves the dialog open, so the handler has to close it; otherwise the click that
    // opened it would not return.
    d->reject();
  });
  widget<QToolButton>(wiz, "searchBackupButton")->click();
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[2], shown[1]);
  EXPECT_FALSE(wiz->searchSelectionIsPending());
  QPointer<RestoreWizard> gone(wiz);
  wiz->close();
  // The next helper finds its wizard among the window's children, so the closed one must be
  // destroyed first or it could be picked up again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, kWait));

  // The snapshot kept everything, and restoring it whole brings the odd name too.
  const QString out = folder.file("whole");
  ASSERT_NO_FATAL_FAILURE(startWholeRestore(out));
  EXPECT_TRUE(w.jobs().lastCommand.args.contains("-RestoreAll"));
  // Nothing but the password: a whole restore sends no paths, so the odd name never has to travel
  // as a line.
  EXPECT_EQ(w.jobs().lastCommand.stdinBytes, password());
  ASSERT_TRUE(finishedJob());
  EXPECT_EQ(differences(src, out + "/Documents"), QString());
}

// The names of a folder's files (not its folders) as bytes, with their contents.
std::map<std::string, std::string> filesIn(const QString& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // Reads the folder through std::filesystem to keep the names as bytes. As QStrings, the two
  // names of the next test would both turn into "q" with U+FFFD and could not be told apart.
  // Through ec, a missing folder gives an empty map instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(QFile::encodeName(dir).toStdString(), ec)) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(f), {});
  }
  return out;
}

// q\xff (a name from another system's archive) and q with a real U+FFFD beside it show
// alike in the tree and the search; each row restores or removes its own file.
TEST_F(VaultWizards, NamesThatAreNotUTF8AreRestoredAndRemovedByTheirOwnRows) {
  // The byte 0xFF is not valid UTF-8, so decoding the first name puts U+FFFD in its place. The
  // second name holds that very character, encoded as EF BF BD. Both therefore read the same as
  // text while their bytes differ.
  const std::string raw = "q\xff", real = "q\xef\xbf\xbd";
  for (const auto& [name, text] : {std::pair{raw, "the byte"}, std::pair{real, "the character"}}) {
    // Written through a byte path, as writeFile takes a QString and could not carry the 0xFF. The
    // stream is a temporary, so the file is closed at the end of the statement.
    std::ofstream(QFile::encodeName(src).toStdString() + "/" + name, std::ios::binary) << text;
  }
  backup();
  MainWindow& w = mainWindow();
  // The Documents row holding the one file whose name has these bytes.
  const auto rowOf = [&](RestoreWizard* wiz, const std::string& name) -> QTreeWidgetItem* {
    QTreeWidgetItem* docs = openPath(wiz, "Documents");
    if (!docs) return nullptr;
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < docs->childCount(); ++i) {
      QTreeWidgetItem* c = docs->child(i);
      // The bytes kept with the row decide which one it is. The text cannot, and the check below
      // demands that it is the same for both.
      if (c->data(0, SnapshotTreeWidget::NameBytesRole).toByteArray().toStdString() != name) continue;
      EXPECT_EQ(c->text(0), QString::fromUtf8(real.c_str()));
      EXPECT_FALSE(found) << "two rows for one name";
      found = c;
    }
    return found;
  };
  // Numbers the target folders "alone-1" and "alone-2", so that the listing of each one shows the
  // files of a single restore.
  int restores = 0;
  const auto restoredAlone = [&](const std::string& name, const char* text) {
    RestoreWizard* wiz = onFilePage();
    ASSERT_TRUE(wiz);
    widget<QRadioButton>(wiz, "checkSelectedItems")->setChecked(true);
    QTreeWidgetItem* row = rowOf(wiz, name);
    ASSERT_TRUE(row);
    row->setSelected(true);
    wiz->next();
    const QString out = folder.file("alone-" + QString::number(++restores));
    widget<QLineEdit>(wiz, "restorePathBox")->setText(out);
    QPointer<RestoreWizard> gone(wiz);
    wiz->next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, kWait));
    // Compared as byte strings: the job must receive the name exactly as it stands on disk, not in
    // its decoded form.
    EXPECT_EQ(w.jobs().lastCommand.stdinBytes.toStdString(), std::string(kPassword) + "\nDocuments/" + name + "\n");
    ASSERT_TRUE(finishedJob());
    EXPECT_EQ(filesIn(out + "/Documents"), (std::map<std::string, std::string>{{name, text}}));
  };
  ASSERT_NO_FATAL_FAILURE(restoredAlone(raw, "the byte"));
  ASSERT_NO_FATAL_FAILURE(restoredAlone(real, "the character"));

  // The search lists two hits alike; each restores its own file alone.
  std::set<std::string> searched;
  // The two hits look the same, so the loop takes them by position without knowing which file is
  // which. Each restore must bring one file whose content fits its name, and the set at the end
  // must hold both names, whatever their order was.
  for (int which = 0; which < 2; ++which) {
    w.openRestoreWizard("V1");
    RestoreWizard* wiz = openedWizard();
    ASSERT_TRUE(wiz && listed(wiz));
    testing::onModal<SearchResult>([&](SearchResult* d) {
      widget<QTreeWidget>(d, "searchTreeWidget")->topLevelItem(0)->child(0)->setSelected(true);
      widget<QLineEdit>(d, "searchInputText")->setText("q");
      widget<QPushButton>(d, "searchButton")->click();
      ASSERT_TRUE(QTest::qWaitFor([&] { return d->showsHits(); }, kWait));
      QTreeWidgetItem* top = widget<QTreeWidget>(d, "searchTreeWidget")->topLevelItem(0);
      QList<QTreeWidgetItem*> shown;
      for (int i = 0; i < top->childCount(); ++i) {
        if (top->child(i)->text(3) == "Documents/" + QString::fromUtf8(real.c_str())) shown << top->child(i);
      }
      ASSERT_EQ(shown.size(), 2);
      shown[which]->setSelected(true);
      d->on_searchTreeWidget_itemClicked(shown[which], 0);
      d->restoreButton()->click();
    });
    widget<QToolButton>(wiz, "searchBackupButton")->click();
    ASSERT_EQ(wiz->currentId(), RestoreWizard::RestoreToPage);
    const QString found = folder.file("found-" + QString::number(which));
    widget<QLineEdit>(wiz, "restorePathBox")->setText(found);
    QPointer<RestoreWizard> gone(wiz);
    wiz->next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, kWait));
    ASSERT_TRUE(finishedJob());
    const auto files = filesIn(found + "/Documents");
    ASSERT_EQ(files.size(), 1u);
    searched.insert(files.begin()->first);
    EXPECT_EQ(files.begin()->second, files.begin()->first == raw ? "the byte" : "the character");
  }
  EXPECT_EQ(searched, (std::set<std::string>{raw, real}));

  // Removing the byte's row takes that file alone from the snapshot: a whole restore
  // of what is left still holds the other.
  RestoreWizard* wiz = onFilePage();
  ASSERT_TRUE(wiz);
  widget<QRadioButton>(wiz, "checkSelectedItems")->setChecked(true);
  QTreeWidgetItem* row = rowOf(wiz, raw);
  ASSERT_TRUE(row);
  row->setSelected(true);
  wiz->setConfirmation([](const QString&, const QString&) { return true; });
  wiz->on_actionDelete_Files_triggered();
  EXPECT_EQ(w.jobs().lastCommand.stdinBytes.toStdString(), std::string(kPassword) + "\nDocuments/" + raw + "\n");
  ASSERT_TRUE(finishedJob());
  const QString whole = folder.file("whole");
  ASSERT_NO_FATAL_FAILURE(startWholeRestore(whole));
  ASSERT_TRUE(finishedJob());
  const auto left = filesIn(whole + "/Documents");
  EXPECT_EQ(left.count(raw), 0u);
  // Asserted before at(), which throws when the key is missing.
  ASSERT_EQ(left.count(real), 1u);
  EXPECT_EQ(left.at(real), "the character");
  EXPECT_EQ(left.count("report.txt"), 1u);
}

TEST_F(VaultWizards, ARestoreIntoAnUnwritableFolderFailsInItsJob) {
  // A file where the target's parent folder should be: no account can write below it.
  const QString locked = folder.file("locked");
  writeFile(locked, "a plain file");
  MainWindow& w = mainWindow();
  RestoreWizard* wiz = onFilePage();
  ASSERT_TRUE(wiz);
  wiz->next();
  widget<QLineEdit>(wiz, "restorePathBox")->setText(locked + "/inside");
  wiz->next();
  ProgressBarModelPtr job;
  // Waits by hand, because finishedJob() would count the failure that is wanted here as an error
  // of the test.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.jobs().list().isEmpty() && w.jobs().list().last()->finished; }, kWait));
  job = w.jobs().list().last();
  // The job reports the failure as its end state.
  EXPECT_TRUE(job->failed || job->statusText.contains("Error")) << job->statusText.toStdString();
  EXPECT_TRUE(QFileInfo(locked).isFile());
  // Nothing went anywhere else: the folder holds only what the test put there.
  EXPECT_FALSE(QFile::exists(folder.file("inside")));
  EXPECT_FALSE(QFile::exists(folder.file("Documents/Documents")));
}

TEST_F(VaultWizards, VaultMaintenanceJobsRunUnderTheVault) {
  MainWindow& w = mainWindow();
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  QTreeWidget* destinationTree = widget<QTreeWidget>(&w, "destinationTree");
  for (const char* action : {"run-retention", "run-reindex"}) {
    testing::rightClickRow(destinationTree, "V1");
    // Leaves the vault page on purpose: the check for row 3 below then shows that starting the job
    // brought the window back to it.
    toolbarList->setCurrentRow(0);
    if (QByteArray(action) == "run-retention") {
      widget<QAction>(&w, "vaultactionClean_up_old_backups")->trigger();
    } else {
      widget<QAction>(&w, "actionRebuild_indexes")->trigger();
    }
    EXPECT_EQ(w.jobs().lastCommand.args,
              QStringList({"cmd", "-Action", action, "-Username", kUser, "-Server",
                           ProfileManager::instance()->credentials.Server, "-PasswordOnStdin", "-Destination", "V1"}));
    EXPECT_EQ(w.jobs().lastCommand.stdinBytes, password());
    EXPECT_EQ(toolbarList->currentRow(), 3) << action;
    ASSERT_EQ(destinationTree->topLevelItemCount(), 1);
    QTreeWidgetItem* vault = destinationTree->topLevelItem(0);
    ASSERT_GE(vault->childCount(), 1);
    // The newest job is the vault's last row and is selected. Only a lower bound is set on the
    // number of rows, as a finished job's row may be replaced by the next one.
    EXPECT_TRUE(vault->child(vault->childCount() - 1)->isSelected());
    ProgressBarModelPtr job = finishedJob();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->detail, "V1");
  }
}

// A job child of the GUI killed mid-work cannot complete its job's record; the GUI,
// which saw it end, completes it as failed, once, and nobody else would: no job starts
// and no dispatcher runs meanwhile. Each job is held at its engine's start (the engine
// stops itself before it runs), so that the kill lands while its record runs.
TEST_F(VaultWizards, AKilledJobIsCompletedOnceByTheGuiThatStartedIt) {
  const QString hold = folder.file("hold"), held = folder.file("held");
  QFile::remove(folder.engineFile());
  const QByteArray torvik = (testing::buildDir() + "/torvik/torvik").toUtf8();
  // The wrapper holds only "stream" calls, and only while the hold file exists; other calls go
  // straight to the real engine. It writes its own process ID and its parent's to a temporary file
  // and renames it, so that "held" is complete as soon as it exists. Then it stops itself before
  // the engine starts.
  folder.installScript("if [ \"$1\" = stream ] && [ -e \"" + hold.toUtf8() + "\" ]; then\n"
                       "  echo \"$$ $PPID\" > \"" + held.toUtf8() + ".tmp\" && mv \"" + held.toUtf8() + ".tmp\" \"" +
                       held.toUtf8() + "\"\n"
                       "  kill -STOP $$\n"
                       "fi\n"
                       "exec \"" + torvik + "\" \"$@\"\n");
  MainWindow& w = mainWindow();
  w.show();
  struct Case {
    const char* action;
    std::function<void()> start;  // leaves the job started from the GUI
  };
  const Case cases[] = {
      {"restore",
       [&] {
         RestoreWizard* wiz = onFilePage();
         ASSERT_TRUE(wiz);
         wiz->next();
         widget<QLineEdit>(wiz, "restorePathBox")->setText(folder.file("restored"));
         // Created as late as possible: the listing and browsing above need the engine too and
         // would hang if it were held by then.
         QFile(hold).open(QIODevice::WriteOnly);
         wiz->next();
       }},
      {"remove",
       [&] {
         RestoreWizard* wiz = notesSelected();
         ASSERT_TRUE(wiz);
         wiz->setConfirmation([](const QString&, const QString&) { return true; });
         QFile(hold).open(QIODevice::WriteOnly);
         wiz->on_actionDelete_Files_triggered();
       }},
      {"delete-snapshot",
       [&] {
         w.openRestoreWizard("V1");
         RestoreWizard* wiz = openedWizard();
         ASSERT_TRUE(wiz && listed(wiz));
         QTreeWidgetItem* newest = widget<QTreeWidget>(wiz, "snapshotPicker")->topLevelItem(0)->child(0);
         newest->setSelected(true);
         testing::rightClickItem(widget<QTreeWidget>(wiz, "snapshotPicker"), newest);
         ASSERT_FALSE(wiz->selectedSnapshotId().isEmpty());
         wiz->setConfirmation([](const QString&, const QString&) { return true; });
         QFile(hold).open(QIODevice::WriteOnly);
         wiz->on_actionDelete_this_snapshot_triggered();
       }},
  };
  const QString ended = QStringLiteral("The job's process ended unexpectedly.");
  // Each job is killed before its engine has done anything, so the one snapshot with all its files
  // outlives every case. The next case and the whole restore at the end depend on that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // A new row may take the place of the last job's finished one.
    const ProgressBarModelPtr previous = w.jobs().list().isEmpty() ? nullptr : w.jobs().list().last();
    c.start();
    // The assertions inside start() return from that lambda only, so the loop has to look for
    // their failure itself.
    if (HasFatalFailure()) return;
    ASSERT_EQ(w.jobs().lastCommand.args.value(2), c.action);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.jobs().list().isEmpty() && w.jobs().list().last() != previous; }, kWait));
    ProgressBarModelPtr job = w.jobs().list().last();
    // Its record exists and its engine is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(held) && !job->jobRef.isEmpty(); }, testing::kWaitMs))
        << job->statusText.toStdString();
    const std::string id = job->jobRef.trimmed().toStdString();
    QFile f(held);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "4711 4700" gives the engine as 4711 and its parent, the job process, as 4700.
    const QList<QByteArray> pids = f.readAll().trimmed().split(' ');
    f.close();
    ASSERT_EQ(pids.size(), 2);
    const pid_t engine = pids[0].toInt(), jobProcess = pids[1].toInt();
    // The window lives in the test's own process, so the job process must be a direct child of it;
    // otherwise the GUI would not be the one to see it end.
    const std::vector<pid_t> children = tests::support::ChildrenOf(::getpid());
    ASSERT_NE(std::find(children.begin(), children.end(), jobProcess), children.end()) << "not the GUI's child";
    auto before = srv.FindJob(id);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->Detail.Status == libquarn::JobStatus::Running && before->Detail.EndTime == 0);

    ::kill(jobProcess, SIGKILL);
    ::kill(engine, SIGKILL);
    // Both files go before the next case: the first would hold engine calls that have to run, and
    // the second would be taken for the next engine's report.
    QFile::remove(hold);
    QFile::remove(held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->finished; }, kWait));
    EXPECT_TRUE(job->failed);
    // The window learns of the end before the server does, so the record is polled separately
    // until it has an end time.
    ASSERT_TRUE(QTest::qWaitFor([&] { auto j = srv.FindJob(id); return j && j->Detail.EndTime != 0; }, testing::kWaitMs))
        << "the record stayed running";
    const auto after = srv.FindJob(id);
    EXPECT_EQ(after->Detail.Status, libquarn::JobStatus::Error);
    ASSERT_FALSE(after->Entries.empty());
    EXPECT_EQ(QString::fromStdString(after->Entries.back().Message), ended);
    // The last entry alone would not show a second completion, so the closing message is counted
    // over the whole record.
    EXPECT_EQ(std::count_if(after->Entries.begin(), after->Entries.end(),
                            [&](const libquarn::JobEntry& e) { return QString::fromStdString(e.Message) == ended; }),
              1);
    // Its entry in the account's folder of running jobs goes once its record is settled.
    const QString entry = folder.file("state/quarn/running-jobs/") + job->jobRef.trimmed() + ".job";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(entry); }, testing::kWaitMs));
  }
  // The vault took no harm: the next job restores it whole.
  RestoreWizard* wiz = onFilePage();
  ASSERT_TRUE(wiz);
  wiz->next();
  const QString out = folder.file("after");
  widget<QLineEdit>(wiz, "restorePathBox")->setText(out);
  wiz->next();
  ASSERT_TRUE(finishedJob());
  EXPECT_EQ(differences(src, out + "/Documents"), QString());
}

// The stored profile after a save: the server's copy.
QJsonObject storedProfile(tests::support::BackupServer& srv, const char* user) {
  const auto p = srv.Profile(user);
  // Without a stored profile this gives an empty object, in which every lookup finds nothing.
  return p ? QJsonDocument::fromJson(QByteArray::fromStdString(p->JSON)).object() : QJsonObject();
}

TEST_F(VaultWizards, DeletionsReachTheStoredProfile) {
  ProfileManager* pm = ProfileManager::instance();
  // A second item and a second vault, with rules between them all.
  {
    // On the server, as another computer would have added them, and refreshed.
    QJsonObject p = storedProfile(srv, kUser);
    // toObject() returns copies, so the changed objects must be put back into p below or the
    // additions would be lost.
    QJsonObject sources = p["Sources"].toObject(), vaults = p["Destinations"].toObject(), rules = p["BackupRules"].toObject();
    sources["I2"] = QJsonObject{{"Description", "Pictures"}};
    vaults["V2"] = QJsonObject{{"Description", "Second"}};
    // With R1 already there, the rules can be followed through the test: deleting V2 takes R2,
    // deleting I1 takes R1, and R3, from I2 to V1, is the only one left.
    rules["R2"] = QJsonObject{{"Source", "I1"}, {"Destination", "V2"}};
    rules["R3"] = QJsonObject{{"Source", "I2"}, {"Destination", "V1"}};
    p["Sources"] = sources;
    p["Destinations"] = vaults;
    p["BackupRules"] = rules;
    srv.SetProfile(kUser, QJsonDocument(p).toJson(QJsonDocument::Compact).toStdString());
    // Connected before refresh() is called, so that the spy is listening when the signal comes.
    QSignalSpy refreshed(pm, &ProfileManager::refreshComplete);
    pm->refresh();
    ASSERT_TRUE(refreshed.wait(kWait));
    ASSERT_TRUE(pm->profile().BackupRules.contains("R3"));
  }
  MainWindow& w = mainWindow();
  QAction* vaultactionDelete = widget<QAction>(&w, "vaultactionDelete");
  QStackedWidget* rightStack = widget<QStackedWidget>(&w, "rightStack");
  QStringList saveErrors;
  QObject::connect(pm, &ProfileManager::savingError, [&](const QString& e) { saveErrors << e; });
  // Each save the test asks for has reached the server.
  int completed = 0, expected = 0;
  QObject::connect(pm, &ProfileManager::savingComplete, [&] { ++completed; });
  // Call it once after each step that saves: it raises the expected count by one and waits for as
  // many completions and an idle manager. The three saves of this test wait for 1, 2 and 3.
  auto saved = [&] {
    ++expected;
    return QTest::qWaitFor([&] { return completed >= expected && pm->saveState == ProfileManager::SaveIdle; }, kWait);
  };

  // No changes nothing.
  QString asked;
  w.setDeleteConfirmation([&](const QString&, const QString& text) {
    asked = text;
    return false;
  });
  testing::rightClickRow(widget<QTreeWidget>(&w, "destinationTree"), "V2");
  vaultactionDelete->trigger();
  EXPECT_EQ(asked, "Are you sure you want to remove the storage vault \"Second\"?\n\nRemoving a storage vault will make it "
                   "impossible to restore data!");
  EXPECT_TRUE(pm->profile().Destinations.contains("V2"));

  // The Backup Options page is opened before the vault goes: its copy still holds R2.
  w.editProtectedItem("I1");
  ASSERT_NE(w.backupOptions(), nullptr);
  EXPECT_EQ(rightStack->currentIndex(), 2);
  w.setDeleteConfirmation([&](const QString&, const QString&) { return true; });
  vaultactionDelete->trigger();
  ASSERT_TRUE(saved()) << completed << "/" << expected << " " << pm->saveState << " " << saveErrors.join("\n").toStdString();
  EXPECT_FALSE(pm->profile().BackupRules.contains("R2"));
  // Accepting the page saves its copy of the item, which was made while V2 still existed. The save
  // must not write R2 back along with it.
  static_cast<QDialog*>(w.backupOptions())->accept();
  ASSERT_TRUE(saved()) << completed << "/" << expected << " " << pm->saveState << " " << saveErrors.join("\n").toStdString();
  EXPECT_FALSE(pm->profile().BackupRules.contains("R2")) << "a rule of a deleted vault came back";
  EXPECT_TRUE(pm->profile().BackupRules.contains("R1"));
  EXPECT_TRUE(pm->profile().BackupRules.contains("R3"));
  EXPECT_EQ(rightStack->currentIndex(), 1);
  QJsonObject stored = storedProfile(srv, kUser);
  EXPECT_FALSE(stored["Destinations"].toObject().contains("V2"));
  EXPECT_FALSE(stored["BackupRules"].toObject().contains("R2"));

  testing::rightClickRow(widget<QTreeWidget>(&w, "sourcesTree"), "I1");
  w.setDeleteConfirmation([&](const QString&, const QString& text) {
    asked = text;
    return true;
  });
  widget<QAction>(&w, "piactionDelete")->trigger();
  EXPECT_EQ(asked, "Are you sure you want to remove the Protected Item \"Documents\"?");
  ASSERT_TRUE(saved()) << completed << "/" << expected << " " << pm->saveState << " " << saveErrors.join("\n").toStdString();
  EXPECT_TRUE(saveErrors.isEmpty()) << saveErrors.join("\n").toStdString();
  stored = storedProfile(srv, kUser);
  EXPECT_FALSE(stored["Sources"].toObject().contains("I1"));
  EXPECT_TRUE(stored["Sources"].toObject().contains("I2"));
  // Compares the full list of keys, so a rule that was left behind would show up as well as one
  // that is missing.
  EXPECT_EQ(stored["BackupRules"].toObject().keys(), QStringList({"R3"}));
  EXPECT_EQ(rightStack->currentIndex(), 0);
}

// The screenshots of the restore wizard's pages, the search results and the two lists'
// menus, with a real vault's snapshots and file tree.
class DisplayVaultWizards : public VaultWizards {
 protected:
  void SetUp() override {
    // Skips before the base's SetUp, so that no account or backup is made for nothing. The macro
    // returns from here and the test's body is not run.
    if (!testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
    VaultWizards::SetUp();
  }
  static void shoot(QWidget* w, const char* name) {
    // Gives pending events one turn, so that changes made just before the call are handled before
    // the picture is taken.
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    testing::saveScreenshot(w, QLatin1String(name));
  }
};

TEST_F(DisplayVaultWizards, EveryPageOfTheRestoreWizardAndTheSearch) {
  MainWindow& w = mainWindow();
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // No vault is named, so the wizard opens on its vault page, which the first picture needs; with
  // "V1" it would start on the snapshots.
  w.openRestoreWizard(QString());
  RestoreWizard* wiz = openedWizard();
  QTreeWidget* snapshotPicker = widget<QTreeWidget>(wiz, "snapshotPicker");
  ASSERT_TRUE(wiz);
  shoot(wiz, "restore_wizard_vault");
  wiz->next();
  ASSERT_TRUE(listed(wiz));
  snapshotPicker->expandAll();
  snapshotPicker->topLevelItem(0)->setSelected(true);
  shoot(wiz, "restore_wizard_snapshots");

  testing::onModal<SearchResult>([&](SearchResult* d) {
    widget<QTreeWidget>(d, "searchTreeWidget")->expandAll();
    widget<QTreeWidget>(d, "searchTreeWidget")->topLevelItem(0)->child(0)->setSelected(true);
    widget<QCheckBox>(d, "sizeFilterCheckBox")->setChecked(true);
    widget<QCheckBox>(d, "timeFilterCheckBox")->setChecked(true);
    shoot(d, "search_results_snapshots");
    // The two filters are switched on only to be seen in the picture and go off again before the
    // search, which is then by name alone.
    widget<QCheckBox>(d, "sizeFilterCheckBox")->setChecked(false);
    widget<QCheckBox>(d, "timeFilterCheckBox")->setChecked(false);
    widget<QLineEdit>(d, "searchInputText")->setText("report");
    widget<QPushButton>(d, "searchButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->showsHits(); }, kWait));
    widget<QTreeWidget>(d, "searchTreeWidget")->expandAll();
    shoot(d, "search_results_hits");
    // Rejected, so the wizard stays on its snapshot page and the next() below leads to the file
    // page.
    d->reject();
  });
  widget<QToolButton>(wiz, "searchBackupButton")->click();

  wiz->next();
  widget<QRadioButton>(wiz, "checkSelectedItems")->setChecked(true);
  ASSERT_TRUE(openPath(wiz, "Documents/sub"));
  openPath(wiz, "Documents/sub")->setSelected(true);
  shoot(wiz, "restore_wizard_items");
  wiz->next();
  widget<QLineEdit>(wiz, "restorePathBox")->setText(folder.file("restored"));
  shoot(wiz, "restore_wizard_target_folder");
  widget<QComboBox>(wiz, "restoreType")->setCurrentIndex(2);
  // Only text for the picture: the wizard is rejected below without starting a job.
  widget<QLineEdit>(wiz, "restoreProgramCommand")->setText("tar -x -C /srv/restore");
  shoot(wiz, "restore_wizard_target_program");
  wiz->reject();

  // The two lists' menus.
  toolbarList->setCurrentRow(0);
  QTreeWidget* items = widget<QTreeWidget>(&w, "sourcesTree");
  ASSERT_GT(items->topLevelItemCount(), 0);
  // The slot is called directly with the centre of the first row. visualItemRect gives coordinates
  // of the list's viewport, the ones this signal carries.
  w.on_sourcesTree_customContextMenuRequested(items->visualItemRect(items->topLevelItem(0)).center());
  QMenu* sourceMenu = widget<QMenu>(&w, "sourceMenu");
  ASSERT_TRUE(QTest::qWaitFor([&] { return sourceMenu->isVisible(); }, kWait));
  shoot(sourceMenu, "item_menu");
  sourceMenu->close();
  toolbarList->setCurrentRow(3);
  QTreeWidget* vaults = widget<QTreeWidget>(&w, "destinationTree");
  ASSERT_GT(vaults->topLevelItemCount(), 0);
  w.on_destinationTree_customContextMenuRequested(vaults->visualItemRect(vaults->topLevelItem(0)).center());
  QMenu* vaultMenu = widget<QMenu>(&w, "vaultMenu");
  QMenu* advancedMenu = widget<QMenu>(vaultMenu, "advancedMenu");
  ASSERT_TRUE(QTest::qWaitFor([&] { return vaultMenu->isVisible(); }, kWait));
  // Opened by hand at the corner of the vault menu, as there is no pointer to hover over its
  // entry. A menu is a window of its own, so its geometry is already in the screen coordinates
  // that popup() takes.
  advancedMenu->popup(vaultMenu->geometry().topRight());
  ASSERT_TRUE(QTest::qWaitFor([&] { return advancedMenu->isVisible(); }, kWait));
  shoot(vaultMenu, "vault_menu");
  shoot(advancedMenu, "vault_menu_advanced");
  advancedMenu->close();
  vaultMenu->close();
}

}  // namespace
}  // namespace pellory::vaults
