// The main window's lists, overview pane and job rows with the real torvik against the
// test backup server: a retention pass as a job row under its vault, one item's history
// in its overview pane, a save that fails and is sent again, and a policy that arrives
// with a refresh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/overviewpane.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/progressbardialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/server_account.h"
#include "pellory/testing/shell_test_app.h"

namespace pellory {
namespace {

using testing::widget;

constexpr int kWait = 60000;

class ListsServer : public testing::ServerAccountTest {
 protected:
  static ProfileManager* pm() { return ProfileManager::instance(); }
  CommandInput accountCommand(const char* action, const char* flag, const QString& value) const {
    const SessionCredentials& c = pm()->credentials;
    CommandInput in;
    in.args = QStringList{"cmd", "-Action", action, "-Username", c.Username, "-Server", c.Server, "-PasswordOnStdin",
                          flag, value};
    in.stdinBytes = c.Password.toUtf8();
    return in;
  }
  // The user renames an item as its Backup Options would, through the manager.
  static void renameItem(const QString& id, const QString& name) {
    const SourceConfig opened = pm()->profile().Sources.value(id);
    SourceConfig renamed = opened;
    renamed.Description = name;
    pm()->editProtectedItem(id, opened, renamed, {}, {});
  }
  // An item with one rule, "Nightly", daily at 23:30.
  static constexpr char kNightlyItem[] = R"({"Username":"jobsuser1",
      "Sources":{"P1":{"Description":"Documents","Engine":"engine1/file","EngineProps":{"INCLUDE-1":"/docs"}}},
      "Destinations":{"V1":{"Description":"Office","DestinationType":1002,"LocalcopyPath":"/srv/office"}},
      "BackupRules":{"R1":{"Description":"Nightly","Source":"P1","Destination":"V1",
                           "Schedules":[{"FrequencyType":8011,"SecondsPast":84600}]}}})";
  // The server stops answering; the user moves "Nightly" to 22:00 and presses OK; the
  // save fails and its box is closed: the edit is held, and waits for the server.
  void holdANightlyEditWhileTheServerIsDown(MainWindow& w) {
    for (const char* path : {"api/v1/user/set-profile-hash", "api/v1/user/get-profile-and-hash"}) {
      tests::support::Fault f = tests::support::Fault::WithStatus(503, "down");
      f.Times = 1000;
      srv.Script(path, f);
    }
    ASSERT_TRUE(pm()->profile().BackupRules.contains("R1"));
    const BackupRuleConfig opened = pm()->profile().BackupRules.value("R1");
    BackupRuleConfig edited = opened;
    edited.Schedules[0].SecondsPast = 79200;
    pm()->setBackupRule("R1", opened, edited);
    QSignalSpy failed(pm(), &ProfileManager::savingError);
    pm()->save();
    ASSERT_TRUE(failed.wait(kWait));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("saveErrorBox")) && box->isVisible(); }));
    QTest::mouseClick(box->button(QMessageBox::Close), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.findChild<QMessageBox*>("saveErrorBox"); }));
    ASSERT_TRUE(pm()->changesWait());
  }
  testing::ShellTestApp shellApp;
};

TEST_F(ListsServer, ARetentionPassIsARowUnderItsVault) {
  useBackupProfile("echo hello");
  {
    CommandWorker backup;
    testing::RunLog* run = testing::watch(backup);
    ASSERT_TRUE(testing::runAndWait(backup, runBackupCommand(), run));
    ASSERT_EQ(run->completions.value(0).exitCode, 0) << run->completions.value(0).stderrBytes.toStdString();
  }
  MainWindow w(nullptr);
  QTreeWidget* destinationTree = widget<QTreeWidget>(&w, "destinationTree");
  w.show();
  w.jobs().start(accountCommand("run-retention", "-Destination", "V1"), "", "V1");
  QTreeWidgetItem* vault = destinationTree->topLevelItem(0);
  ASSERT_EQ(vault->childCount(), 1);
  auto* bar = qobject_cast<ProgressBarDialog*>(destinationTree->itemWidget(vault->child(0), 0));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(widget<QListWidget>(&w, "toolbarList")->currentRow(), 3);
  EXPECT_EQ(destinationTree->currentItem(), vault->child(0));
  const ProgressBarModelPtr job = bar->model();
  EXPECT_EQ(job->detail, "V1");
  EXPECT_TRUE(w.jobs().contains(job->key));
  ASSERT_TRUE(QTest::qWaitFor([&] { return job->finished; }, kWait));
  EXPECT_FALSE(job->failed) << job->statusText.toStdString();
  EXPECT_EQ(bar->bar()->maximum(), bar->bar()->value());
  // The server knows the pass as a clean-up job of this vault.
  const auto jobs = srv.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 2u);
  const auto& cleanup = jobs[1].Detail;
  EXPECT_EQ(QString::fromStdString(cleanup.GUID), job->jobRef);
  EXPECT_EQ(cleanup.DestinationGUID, "V1");
  EXPECT_EQ(int(cleanup.Classification), 4003);
}

TEST_F(ListsServer, TheOverviewPaneListsTheItemsOwnJobsOnce) {
  useProfile(R"({"Username":"jobsuser1","Sources":{"P1":{"Description":"One"},"P2":{"Description":"Two"}}})");
  auto job = [](const char* source, int64_t start) {
    libquarn::BackupJobDetail d;
    d.Classification = libquarn::JobClassification::Backup;
    d.Status = libquarn::JobStatus::Success;
    d.SourceGUID = source;
    d.StartTime = start;
    d.EndTime = start + 10;
    return d;
  };
  addJob(job("P1", 1700000000));
  addJob(job("P2", 1700000100));
  addJob(job("P1", 1700000200));

  MainWindow w(nullptr);
  QWidget* overviewPageContainer = widget<QWidget>(&w, "overviewPageContainer");
  auto* pane = new mainwindow::SourceOverviewFrame("P1");
  mainwindow::LogBrowserFrame* historyArea = widget<mainwindow::LogBrowserFrame>(pane, "historyArea");
  QPushButton* editSettingsButton = widget<QPushButton>(pane, "editSettingsButton");
  overviewPageContainer->layout()->addWidget(pane);
  widget<QStackedWidget>(&w, "rightStack")->setCurrentWidget(overviewPageContainer);
  QSignalSpy loaded(historyArea, &mainwindow::LogBrowserFrame::loadingCompleted);
  QSignalSpy backup(pane, &mainwindow::SourceOverviewFrame::shouldBackupNow);
  w.show();
  // "Backup now" answers also while the history loads.
  QTest::mouseClick(widget<QPushButton>(pane, "backupNowButton"), Qt::LeftButton);
  ASSERT_EQ(backup.count(), 1);
  EXPECT_EQ(backup.at(0).at(0).toString(), "P1");
  ASSERT_TRUE(loaded.wait(kWait));
  EXPECT_FALSE(historyArea->loadFailed());
  const auto searches = srv.Calls("api/v1/user/get-jobs-for-custom-search");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_NE(searches[0].Field("Query").find("P1"), std::string::npos) << searches[0].Field("Query");
  const auto* model = historyArea->historyModel();
  ASSERT_EQ(model->rowCount(), 2);
  for (const BackupJobDetail& d : model->jobs()) EXPECT_EQ(d.SourceGUID, "P1");
  EXPECT_GT(model->jobs()[0].StartTime, model->jobs()[1].StartTime);  // newest first

  // Shown again, the pane keeps its list: no second load starts (a load started here
  // would reach the server only later, so the start itself is what is counted).
  QSignalSpy started(historyArea, &mainwindow::LogBrowserFrame::loadingStarted);
  pane->hide();
  pane->show();
  QApplication::processEvents();
  EXPECT_EQ(started.count(), 0);
  if (historyArea->isLoading()) {
    EXPECT_TRUE(loaded.wait(kWait));
  }
  EXPECT_EQ(srv.Calls("api/v1/user/get-jobs-for-custom-search").size(), 1u);
  EXPECT_EQ(widget<QLabel>(pane, "label_2")->text(), "Tasks");
  EXPECT_EQ(editSettingsButton->text(), "Edit settings");
  EXPECT_TRUE(editSettingsButton->isEnabled());
}

// The list row of an item, found by its ID.
QTreeWidgetItem* itemRow(MainWindow& w, const QString& id) {
  for (int i = 0; i < widget<QTreeWidget>(&w, "sourcesTree")->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = widget<QTreeWidget>(&w, "sourcesTree")->topLevelItem(i);
    if (row->data(0, Qt::UserRole).toString() == id) return row;
  }
  return nullptr;
}

// Selects the item's row, as a click does, and waits for its overview's history.
void selectAndLoad(MainWindow& w, const QString& id) {
  QTreeWidgetItem* row = itemRow(w, id);
  ASSERT_NE(row, nullptr) << id.toStdString();
  widget<QTreeWidget>(&w, "sourcesTree")->setCurrentItem(row);
  auto* pane = widget<mainwindow::SourceOverviewFrame>(&w, "SourceOverviewFrame");
  ASSERT_EQ(pane->sourceId(), id);
  // A pane put into a page already shown is shown (and starts its load) a moment later.
  QSignalSpy loaded(widget<mainwindow::LogBrowserFrame>(pane, "historyArea"),
                    &mainwindow::LogBrowserFrame::loadingCompleted);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isVisible(); }, kWait));
  if (widget<mainwindow::LogBrowserFrame>(pane, "historyArea")->isLoading() && loaded.isEmpty()) {
    ASSERT_TRUE(loaded.wait(kWait));
  }
}

constexpr char kLongName[] =
    "Scanned contracts, invoices and correspondence of the accounting department since 2009";

// A long item name in the header is elided in the room the pane has: the list and the
// toolbar beside it keep their widths, so no other row's second line is cut.
TEST_F(ListsServer, ALongItemNameMovesNeitherTheListNorTheToolbar) {
  useProfile(std::string(R"({"Username":"jobsuser1","Sources":{"P1":{"Description":"Documents","Engine":"engine1/file"},
      "P2":{"Description":")") + kLongName + R"(","Engine":"engine1/file"}}})");
  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  ElidedLabel* rightHeaderText = widget<ElidedLabel>(&w, "rightHeaderText");
  w.resize(917, 480);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  selectAndLoad(w, "P1");
  QApplication::processEvents();
  const int list = sourcesTree->width(), toolbar = toolbarList->width(), window = w.width();
  selectAndLoad(w, "P2");
  QApplication::processEvents();
  EXPECT_EQ(rightHeaderText->text(), kLongName);
  EXPECT_EQ(sourcesTree->width(), list);
  EXPECT_EQ(toolbarList->width(), toolbar);
  EXPECT_EQ(w.width(), window);
  EXPECT_LT(rightHeaderText->width(), rightHeaderText->fontMetrics().horizontalAdvance(kLongName));
}

// With the server down, the first item clicked reports the failed history load; the
// next items stay silent until a load succeeds, and after that a new failure is
// reported again.
TEST_F(ListsServer, AServerThatIsDownCostsOneBoxUntilItAnswers) {
  useProfile(R"({"Username":"jobsuser1","Sources":{"P1":{"Description":"One"},"P2":{"Description":"Two"},
      "P3":{"Description":"Three"}}})");
  testing::AnsweredBoxes boxes;
  MainWindow w(nullptr);
  w.show();
  auto down = [&] {
    tests::support::Fault f = tests::support::Fault::WithStatus(500, "down");
    f.Times = 1000;
    srv.Script("api/v1/user/get-jobs-for-custom-search", f);
  };
  auto failed = [&] {
    return widget<mainwindow::LogBrowserFrame>(widget<mainwindow::SourceOverviewFrame>(&w, "SourceOverviewFrame"),
                                               "historyArea")
        ->loadFailed();
  };

  down();
  selectAndLoad(w, "P1");
  EXPECT_TRUE(failed());
  EXPECT_EQ(boxes.count(), 1);
  selectAndLoad(w, "P2");
  selectAndLoad(w, "P3");
  EXPECT_TRUE(failed());
  EXPECT_EQ(boxes.count(), 1);

  srv.ClearFaults();
  selectAndLoad(w, "P1");
  EXPECT_FALSE(failed());
  down();
  selectAndLoad(w, "P2");
  EXPECT_TRUE(failed());
  EXPECT_EQ(boxes.count(), 2);
  srv.ClearFaults();
}

TEST_F(ListsServer, AFailedSaveKeepsTheEditAndTheGuiAndIsSentAgain) {
  useProfile(R"({"Username":"jobsuser1","Sources":{"P1":{"Description":"Before"}}})");
  // The stored profile's hash, which a save is based on.
  QSignalSpy refreshed(pm(), &ProfileManager::refreshComplete);
  pm()->refresh();
  ASSERT_TRUE(refreshed.wait(kWait));
  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  w.show();
  srv.Script("api/v1/user/set-profile-hash", tests::support::BackupServer::Envelope(500, "Storage is down"));
  renameItem("P1", "After");
  QSignalSpy failed(pm(), &ProfileManager::savingError);
  pm()->save();
  // The lists show the edit at once, before the server answered.
  EXPECT_EQ(
      widget<ElidedLabel>(static_cast<TallRow*>(sourcesTree->itemWidget(sourcesTree->topLevelItem(0), 0)), "lbTop")
          ->text(),
      "After");
  ASSERT_TRUE(failed.wait(kWait));
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("saveErrorBox")) && box->isVisible(); }));
  EXPECT_TRUE(box->text().startsWith("Couldn't save changes.\n"));
  EXPECT_TRUE(box->detailedText().contains("Storage is down")) << box->detailedText().toStdString();
  EXPECT_FALSE(box->detailedText().contains(kPassword));
  EXPECT_TRUE(shellApp.exits.isEmpty());
  EXPECT_EQ(pm()->profile().Sources["P1"].Description, "After");
  EXPECT_EQ(srv.Profile(kUser)->JSON.find("After"), std::string::npos);

  QSignalSpy saved(pm(), &ProfileManager::savingComplete);
  QTest::mouseClick(box->button(QMessageBox::Retry), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1 || failed.count() == 2; }, kWait));
  ASSERT_EQ(saved.count(), 1) << failed.last().at(0).toString().toStdString();
  EXPECT_EQ(failed.count(), 1);
  EXPECT_NE(srv.Profile(kUser)->JSON.find(R"("Description":"After")"), std::string::npos) << srv.Profile(kUser)->JSON;
  EXPECT_TRUE(widget<QToolButton>(&w, "progressBar")->isHidden());
  EXPECT_TRUE(shellApp.exits.isEmpty());
  EXPECT_TRUE(w.isVisible());
}

// The server is down when the user saves: the edit stays held, marked on its row and in
// its item's schedule list as not in force. When the server answers again (the refresh
// that the dispatcher's push or reconnect starts) the edit is sent by itself, once, with
// no second box, and the marks go.
TEST_F(ListsServer, AHeldEditIsSentOnceWhenTheServerAnswersAgain) {
  useProfile(kNightlyItem);
  QSignalSpy refreshed(pm(), &ProfileManager::refreshComplete);
  pm()->refresh();
  ASSERT_TRUE(refreshed.wait(kWait));
  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  w.show();
  auto row = [&] { return static_cast<TallRow*>(sourcesTree->itemWidget(sourcesTree->topLevelItem(0), 0)); };
  auto bottom = [&] { return widget<RowBottomLabel>(row(), "lbBottom")->text(); };
  const auto sends = [&] {
    // The stores the server took (the ones refused while it was down answered 503).
    int n = 0;
    for (const auto& r : srv.Requests("api/v1/user/set-profile-hash")) n += r.Status == 200;
    return n;
  };
  QSignalSpy failed(pm(), &ProfileManager::savingError);
  QSignalSpy saved(pm(), &ProfileManager::savingComplete);
  holdANightlyEditWhileTheServerIsDown(w);
  if (HasFatalFailure()) return;
  EXPECT_EQ(failed.count(), 1);
  EXPECT_TRUE(bottom().contains("Not saved yet")) << bottom().toStdString();
  EXPECT_EQ(row()->toolTip(), "Your changes are not on the server yet: they are sent when it answers again.");

  // A refresh while the server is still down sends nothing and keeps the marks.
  QSignalSpy refreshFailed(pm(), &ProfileManager::refreshError);
  pm()->refresh();
  ASSERT_TRUE(refreshFailed.wait(kWait));
  EXPECT_TRUE(bottom().contains("Not saved yet"));
  EXPECT_EQ(srv.Profile(kUser)->JSON.find("79200"), std::string::npos);

  // The server is back: the refresh finds it answering, and the edit goes by itself.
  srv.ClearFaults();
  ASSERT_EQ(sends(), 0);
  pm()->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1 || failed.count() == 2; }, kWait));
  ASSERT_EQ(saved.count(), 1) << failed.last().at(0).toString().toStdString();
  EXPECT_NE(srv.Profile(kUser)->JSON.find(R"("SecondsPast":79200)"), std::string::npos) << srv.Profile(kUser)->JSON;
  EXPECT_FALSE(pm()->changesWait());
  EXPECT_FALSE(bottom().contains("Not saved yet")) << bottom().toStdString();
  EXPECT_TRUE(row()->toolTip().isEmpty());
  EXPECT_EQ(w.findChild<QMessageBox*>("saveErrorBox"), nullptr) << "a second box for a save nobody pressed";

  // Once: later refreshes and pushes send nothing more.
  for (int i = 0; i < 2; ++i) {
    const int before = int(refreshed.count());
    pm()->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() > before; }, kWait));
  }
  EXPECT_EQ(sends(), 1);
  EXPECT_EQ(saved.count(), 1);
  EXPECT_TRUE(shellApp.exits.isEmpty());
}

TEST_F(ListsServer, PreventOpenAppUIInTheStoredProfileHidesTheWindowAtTheNextRefresh) {
  useProfile(R"({"Username":"jobsuser1"})");
  MainWindow w(nullptr);
  w.show();
  srv.SetProfile(kUser, R"({"Username":"jobsuser1","Policy":{"PreventOpenAppUI":true}})");
  QSignalSpy refreshed(pm(), &ProfileManager::refreshComplete);
  pm()->refresh();
  ASSERT_TRUE(refreshed.wait(kWait));
  EXPECT_TRUE(pm()->profile().Policy.PreventOpenAppUI);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(widget<QToolButton>(&w, "progressBar")->isHidden());
}

// Pictures: the item overview pane with its history, and the box of a failed save.
using DisplayListsServer = ListsServer;

TEST_F(DisplayListsServer, TheOverviewPaneAndTheFailedSaveBox) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
  useProfile(R"({"Username":"jobsuser1","Sources":{"P1":{"Description":"Documents","Engine":"engine1/file"}}})");
  QSignalSpy refreshed(pm(), &ProfileManager::refreshComplete);
  pm()->refresh();
  ASSERT_TRUE(refreshed.wait(kWait));
  for (int n = 0; n < 4; ++n) {
    libquarn::BackupJobDetail d;
    d.Classification = libquarn::JobClassification::Backup;
    d.Status = n == 2 ? libquarn::JobStatus::Error : libquarn::JobStatus::Success;
    d.SourceGUID = "P1";
    d.StartTime = 1700000000 + n * 86400;
    d.EndTime = d.StartTime + 95;
    d.TotalFiles = 120 + n;
    d.TotalSize = 1 << 20;
    addJob(d);
  }
  MainWindow w(nullptr);
  QWidget* overviewPageContainer = widget<QWidget>(&w, "overviewPageContainer");
  w.resize(1000, 640);
  auto* pane = new mainwindow::SourceOverviewFrame("P1");
  mainwindow::LogBrowserFrame* historyArea = widget<mainwindow::LogBrowserFrame>(pane, "historyArea");
  overviewPageContainer->layout()->addWidget(pane);
  widget<QStackedWidget>(&w, "rightStack")->setCurrentWidget(overviewPageContainer);
  widget<ElidedLabel>(&w, "rightHeaderText")->setText("Documents");
  QSignalSpy loaded(historyArea, &mainwindow::LogBrowserFrame::loadingCompleted);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_TRUE(loaded.wait(kWait));
  ASSERT_EQ(historyArea->historyModel()->rowCount(), 4);
  testing::saveScreenshot(&w, "main_window_item_overview");

  srv.Script("api/v1/user/set-profile-hash", tests::support::BackupServer::Envelope(500, "Storage is down"));
  renameItem("P1", "Documents (edited)");
  QSignalSpy failed(pm(), &ProfileManager::savingError);
  pm()->save();
  ASSERT_TRUE(failed.wait(kWait));
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("saveErrorBox")) && box->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  testing::saveScreenshot(box, "save_failed_box");
  box->done(QMessageBox::Close);
}

// The Backup page with a long-named item selected, in English and German: the header
// elides, the list and the toolbar stay as they were.
TEST_F(DisplayListsServer, ALongNamedItemSelected) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
  useProfile(std::string(R"({"Username":"jobsuser1","Sources":{"P1":{"Description":"Documents","Engine":"engine1/file"},
      "P2":{"Description":")") + kLongName + R"(","Engine":"engine1/file"},
      "P3":{"Description":"Mail archive","Engine":"engine1/file"}}})");
  testing::inEnglishAndGerman([&](const QString& language) {
  {
    MainWindow w(nullptr);
    w.resize(917, 480);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    selectAndLoad(w, "P2");
    QApplication::processEvents();
    testing::saveScreenshot(&w, QStringLiteral("main_window_long_item_name-%1").arg(language));
  }
  });
}

// Pictures: the marks of an edit the server does not have yet (the server down when it
// was saved), on the item's row and on its schedule in Backup Options, in English and
// German, and both gone once the server answers again.
TEST_F(DisplayListsServer, TheMarksOfAnEditTheServerDoesNotHaveYet) {
  if (!testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
  testing::inEachLanguage({"en", "de_DE"}, [&](const QString& language) {
    useProfile(kNightlyItem);
    MainWindow w(nullptr);
    w.resize(1000, 640);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    holdANightlyEditWhileTheServerIsDown(w);
    if (HasFatalFailure()) return;
    testing::saveScreenshot(&w, QStringLiteral("main_window_held_edit_%1").arg(language));
    w.editProtectedItem("P1");
    ASSERT_TRUE(w.backupOptions());
    // The Schedule page, chosen as the user chooses it.
    QListWidget* pages = widget<QListWidget>(w.backupOptions(), "frameList");
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(pages->item(3)).center());
    QTreeWidget* schedules = widget<QTreeWidget>(w.backupOptions(), "scheduleList");
    ASSERT_EQ(schedules->topLevelItemCount(), 1);
    EXPECT_EQ(schedules->topLevelItem(0)->text(0),
              language == "en" ? QString("Nightly (Not saved yet)") : QString("Nightly (Noch nicht gespeichert)"));
    EXPECT_FALSE(schedules->topLevelItem(0)->toolTip(0).isEmpty());
    testing::saveScreenshot(&w, QStringLiteral("backup_options_held_schedule_%1").arg(language));
    srv.ClearFaults();
    QSignalSpy saved(pm(), &ProfileManager::savingComplete);
    pm()->refresh();
    ASSERT_TRUE(saved.wait(kWait));
    EXPECT_FALSE(pm()->changesWait());
    // The editor, still open, no longer marks the schedule.
    ASSERT_EQ(schedules->topLevelItemCount(), 1);
    EXPECT_EQ(schedules->topLevelItem(0)->text(0), "Nightly");
    EXPECT_TRUE(schedules->topLevelItem(0)->toolTip(0).isEmpty());
  });
}

}  // namespace
}  // namespace pellory
