// The main window's lists, overview pane and job rows with the real torvik against the
// test backup server: a retention pass as a job row under its vault, one item's history
// in its overview pane, a save that fails and is sent again, and a policy that arrives
// with a refresh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QProgressBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/overviewpane.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/progressbardialog.h"
#include "pellory/profilemanager.h"
#include "pellory/testing/server_account.h"
#include "pellory/testing/shell_test_app.h"

namespace pellory {
namespace {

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
  w.show();
  w.runJobWithProgress(accountCommand("run-retention", "-Destination", "V1"), "", "V1");
  QTreeWidgetItem* vault = w.ui.destinationTree->topLevelItem(0);
  ASSERT_EQ(vault->childCount(), 1);
  auto* bar = qobject_cast<ProgressBarDialog*>(w.ui.destinationTree->itemWidget(vault->child(0), 0));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(w.ui.toolbarList->currentRow(), 3);
  EXPECT_EQ(w.ui.destinationTree->currentItem(), vault->child(0));
  const ProgressBarModelPtr job = bar->model();
  EXPECT_EQ(job->detail, "V1");
  EXPECT_TRUE(w.runningJobs.contains(job->key));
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
  auto* pane = new mainwindow::SourceOverviewFrame("P1");
  w.ui.overviewPageContainer->layout()->addWidget(pane);
  w.ui.rightStack->setCurrentWidget(w.ui.overviewPageContainer);
  QSignalSpy loaded(pane->ui.historyArea, &mainwindow::LogBrowserFrame::loadingCompleted);
  QSignalSpy backup(pane, &mainwindow::SourceOverviewFrame::shouldBackupNow);
  w.show();
  // "Backup now" answers also while the history loads.
  QTest::mouseClick(pane->ui.backupNowButton, Qt::LeftButton);
  ASSERT_EQ(backup.count(), 1);
  EXPECT_EQ(backup.at(0).at(0).toString(), "P1");
  ASSERT_TRUE(loaded.wait(kWait));
  EXPECT_FALSE(pane->ui.historyArea->loadFailed());
  const auto searches = srv.Calls("api/v1/user/get-jobs-for-custom-search");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_NE(searches[0].Field("Query").find("P1"), std::string::npos) << searches[0].Field("Query");
  const auto* model = pane->ui.historyArea->historyModel();
  ASSERT_EQ(model->rowCount(), 2);
  for (const BackupJobDetail& d : model->jobs) EXPECT_EQ(d.SourceGUID, "P1");
  EXPECT_GT(model->jobs[0].StartTime, model->jobs[1].StartTime);  // newest first

  pane->hide();
  pane->show();
  QTest::qWait(0);
  EXPECT_EQ(srv.Calls("api/v1/user/get-jobs-for-custom-search").size(), 1u);
  EXPECT_EQ(pane->ui.label_2->text(), "Tasks");
  EXPECT_EQ(pane->ui.editSettingsButton->text(), "Edit settings");
  EXPECT_TRUE(pane->ui.editSettingsButton->isEnabled());
}

TEST_F(ListsServer, AFailedSaveKeepsTheEditAndTheGuiAndIsSentAgain) {
  useProfile(R"({"Username":"jobsuser1","Sources":{"P1":{"Description":"Before"}}})");
  // The stored profile's hash, which a save is based on.
  QSignalSpy refreshed(pm(), &ProfileManager::refreshComplete);
  pm()->refresh();
  ASSERT_TRUE(refreshed.wait(kWait));
  MainWindow w(nullptr);
  w.show();
  srv.Script("api/v1/user/set-profile-hash", tests::support::BackupServer::Envelope(500, "Storage is down"));
  pm()->profile.Sources["P1"].Description = "After";
  QSignalSpy failed(pm(), &ProfileManager::savingError);
  pm()->save();
  // The lists show the edit at once, before the server answered.
  EXPECT_EQ(static_cast<TallRow*>(w.ui.sourcesTree->itemWidget(w.ui.sourcesTree->topLevelItem(0), 0))->ui.lbTop->text(),
            "After");
  ASSERT_TRUE(failed.wait(kWait));
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("saveErrorBox")) && box->isVisible(); }));
  EXPECT_TRUE(box->text().startsWith("Couldn't save changes.\n"));
  EXPECT_TRUE(box->detailedText().contains("Storage is down")) << box->detailedText().toStdString();
  EXPECT_FALSE(box->detailedText().contains(kPassword));
  EXPECT_TRUE(shellApp.exits.isEmpty());
  EXPECT_EQ(pm()->profile.Sources["P1"].Description, "After");
  EXPECT_EQ(srv.Profile(kUser)->JSON.find("After"), std::string::npos);

  QSignalSpy saved(pm(), &ProfileManager::savingComplete);
  QTest::mouseClick(box->button(QMessageBox::Retry), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1 || failed.count() == 2; }, kWait));
  ASSERT_EQ(saved.count(), 1) << failed.last().at(0).toString().toStdString();
  EXPECT_EQ(failed.count(), 1);
  EXPECT_NE(srv.Profile(kUser)->JSON.find(R"("Description":"After")"), std::string::npos) << srv.Profile(kUser)->JSON;
  EXPECT_TRUE(w.ui.progressBar->isHidden());
  EXPECT_TRUE(shellApp.exits.isEmpty());
  EXPECT_TRUE(w.isVisible());
}

TEST_F(ListsServer, PreventOpenAppUIInTheStoredProfileHidesTheWindowAtTheNextRefresh) {
  useProfile(R"({"Username":"jobsuser1"})");
  MainWindow w(nullptr);
  w.show();
  srv.SetProfile(kUser, R"({"Username":"jobsuser1","Policy":{"PreventOpenAppUI":true}})");
  QSignalSpy refreshed(pm(), &ProfileManager::refreshComplete);
  pm()->refresh();
  ASSERT_TRUE(refreshed.wait(kWait));
  EXPECT_TRUE(pm()->profile.Policy.PreventOpenAppUI);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.ui.progressBar->isHidden());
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
  w.resize(1000, 640);
  auto* pane = new mainwindow::SourceOverviewFrame("P1");
  w.ui.overviewPageContainer->layout()->addWidget(pane);
  w.ui.rightStack->setCurrentWidget(w.ui.overviewPageContainer);
  w.ui.rightHeaderText->setText("Documents");
  QSignalSpy loaded(pane->ui.historyArea, &mainwindow::LogBrowserFrame::loadingCompleted);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_TRUE(loaded.wait(kWait));
  ASSERT_EQ(pane->ui.historyArea->historyModel()->rowCount(), 4);
  testing::saveScreenshot(&w, "main_window_item_overview");

  srv.Script("api/v1/user/set-profile-hash", tests::support::BackupServer::Envelope(500, "Storage is down"));
  pm()->profile.Sources["P1"].Description = "Documents (edited)";
  QSignalSpy failed(pm(), &ProfileManager::savingError);
  pm()->save();
  ASSERT_TRUE(failed.wait(kWait));
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = w.findChild<QMessageBox*>("saveErrorBox")) && box->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  testing::saveScreenshot(box, "save_failed_box");
  box->done(QMessageBox::Close);
}

}  // namespace
}  // namespace pellory
