// The job window over models fed by hand (states, texts, bar moves) and over a real
// "run-backup" child against the test backup server (the bar animates, Dismiss and
// "Logs..." at the end, one real "terminate-other" for two Cancel clicks).
#include "pellory/mainwindow/progressbarframe.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "pellory/mainwindow/jobreport.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/profile_state.h"
#include "pellory/progressbardialog.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/server_account.h"

namespace pellory {
namespace {

using testing::widget;

ProgressBarModelPtr modelAt(bool started, bool finished) {
  auto m = std::make_shared<ProgressBarModel>();
  m->started = started;
  m->finished = finished;
  m->startTime = 1000;
  m->endTime = finished ? 4725 : 0;
  return m;
}

TEST(ProgressWindow, OpenedOnAFinishedOrCancellingModel) {
  auto done = modelAt(true, true);
  ProgressBarFrame finished(done);
  EXPECT_FALSE(widget<QPushButton>(&finished, "dismissButton")->isHidden());
  EXPECT_TRUE(widget<QPushButton>(&finished, "viewLogsButton")->isHidden());  // no job ID yet
  EXPECT_TRUE(widget<QPushButton>(&finished, "cancelButton")->isHidden());
  EXPECT_EQ(widget<QLabel>(&finished, "DurationLabel")->text(), "01:02:05");

  done->jobRef = "job-1";
  ProgressBarFrame withJob(done);
  EXPECT_FALSE(widget<QPushButton>(&withJob, "viewLogsButton")->isHidden());

  auto cancelling = modelAt(true, false);
  cancelling->terminationKey = "KEY";
  cancelling->cancelAttempted = true;
  ProgressBarFrame c(cancelling);
  QPushButton* cancellingCancel = widget<QPushButton>(&c, "cancelButton");
  EXPECT_FALSE(cancellingCancel->isHidden());
  EXPECT_FALSE(cancellingCancel->isEnabled());
  EXPECT_EQ(cancellingCancel->text(), "Cancelling...");

  auto fresh = modelAt(false, false);
  ProgressBarFrame notStarted(fresh);
  EXPECT_TRUE(widget<QPushButton>(&notStarted, "cancelButton")->isHidden());
  EXPECT_TRUE(widget<QPushButton>(&notStarted, "dismissButton")->isHidden());
}

TEST(ProgressWindow, TextsBarMovesAndTheLocalLog) {
  qputenv("QUARN_LOCAL_LOG_DISPLAY", "");
  auto m = modelAt(true, false);
  ProgressBarFrame w(m);
  SmoothProgressBar* progressBar = widget<SmoothProgressBar>(&w, "progressBar");
  QTreeWidget* logArea = widget<QTreeWidget>(&w, "logArea");
  qunsetenv("QUARN_LOCAL_LOG_DISPLAY");
  EXPECT_TRUE(w.localLogDisplay());
  EXPECT_FALSE(logArea->isHidden());

  m->statusText = "first line\nsecond line";
  m->etaText = "3m";
  emit m->textUpdated();
  EXPECT_EQ(widget<ElidedLabel>(&w, "statusLabel")->text(), "first line (...)");
  EXPECT_EQ(widget<QLabel>(&w, "ETALabel")->text(), "3m");
  ASSERT_EQ(logArea->topLevelItemCount(), 1);
  EXPECT_EQ(logArea->topLevelItem(0)->text(1), "first line\nsecond line");
  emit m->textUpdated();  // the same text again adds nothing
  EXPECT_EQ(logArea->topLevelItemCount(), 1);
  for (const char* s : {"A", "B", "A"}) {
    m->statusText = s;
    emit m->textUpdated();
  }
  EXPECT_EQ(logArea->topLevelItemCount(), 4);

  // A maximum of 0 is the busy bar; 100.0 gives 0 to 10000.
  m->maximum = 0;
  m->value = 0;
  emit m->progressBarMoved(true);
  EXPECT_EQ(progressBar->maximum(), 0);
  m->maximum = 100;
  m->value = 50;
  emit m->progressBarMoved(false);
  EXPECT_EQ(progressBar->maximum(), 10000);
  EXPECT_LT(progressBar->value(), 5000);  // forward moves animate
  ASSERT_TRUE(QTest::qWaitFor([&] { return progressBar->value() == 5000; }, 5000));
  m->value = 10;
  emit m->progressBarMoved(false);
  EXPECT_EQ(progressBar->value(), 1000);  // backward moves are immediate

  ProgressBarFrame plain(m);
  EXPECT_FALSE(plain.localLogDisplay());
  EXPECT_TRUE(widget<QTreeWidget>(&plain, "logArea")->isHidden());
}

// The window is titled with the job's Protected Item by its name; the model carries the
// item's ID, which means nothing to the user.
TEST(ProgressWindow, TheTitleIsTheItemsDescription) {
  const UserProfileConfig before = ProfileManager::instance()->profile();
  testing::changeServerProfile(
      [](UserProfileConfig& p) { p.Sources["0f8fad5b-d9cb-469f-a165-70867728950e"].Description = "Documents"; });
  auto m = std::make_shared<ProgressBarModel>(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), QStringLiteral("V1"));
  ProgressBarFrame w(m);
  EXPECT_EQ(widget<QLabel>(&w, "titleLabel")->text(), "Documents");
  EXPECT_FALSE(widget<QLabel>(&w, "titleLabel")->isHidden());
  // A job of no item, or of one the profile no longer holds: no title, never the ID.
  for (const char* title : {"", "7c9e6679-7425-40de-944b-e07fc1f90ae7"}) {
    ProgressBarFrame other(std::make_shared<ProgressBarModel>(QString::fromLatin1(title)));
    EXPECT_TRUE(widget<QLabel>(&other, "titleLabel")->isHidden()) << title;
    EXPECT_EQ(widget<QLabel>(&other, "titleLabel")->text(), "") << title;
  }
  testing::serverProfile(before);
}

TEST(ProgressWindow, CancelWaitsForTheKeyOfADispatcherJob) {
  auto m = modelAt(true, false);
  ProgressBarFrame w(m);
  QPushButton* cancelButton = widget<QPushButton>(&w, "cancelButton");
  EXPECT_FALSE(cancelButton->isHidden());
  EXPECT_FALSE(cancelButton->isEnabled());  // no key: a terminate-other would reach nothing
  w.cancelJob();                               // a cancel asked for meanwhile is kept
  EXPECT_EQ(w.cancelCommandsStarted(), 0);
  EXPECT_EQ(cancelButton->text(), "Cancelling...");
  m->terminationKey = "KEY-ARRIVED";
  emit m->textUpdated();
  EXPECT_EQ(w.cancelCommandsStarted(), 1);
  w.cancelJob();
  EXPECT_EQ(w.cancelCommandsStarted(), 1);
}

// A cancel that reaches nothing (here no process serves the key) says so.
TEST(ProgressWindow, ACancelThatReachesNothingSaysSo) {
  testing::InstallFolder folder;
  folder.installRealEngine();
  QTemporaryDir pipes(QStringLiteral("/tmp/gp-XXXXXX"));
  qputenv("QUARN_PIPE_DIR", pipes.path().toUtf8());
  auto m = modelAt(true, false);
  m->terminationKey = "0b7d5a52-8c1e-4f4e-9a43-3c2d1e0f9a8b";
  ProgressBarFrame w(m);
  w.show();
  QString text, details;
  testing::onModal<QMessageBox>([&](QMessageBox* box) {
    text = box->text().trimmed();
    details = box->detailedText();
  });
  widget<QPushButton>(&w, "cancelButton")->click();
  EXPECT_EQ(widget<QPushButton>(&w, "cancelButton")->text(), "Cancelling...");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 60000));
  qunsetenv("QUARN_PIPE_DIR");
  EXPECT_EQ(text, "Couldn't cancel.");
  EXPECT_TRUE(details.startsWith("Couldn't cancel: ")) << "[" << details.toStdString() << "]";
  EXPECT_EQ(w.cancelCommandsStarted(), 1);
  // The job went on and completed: it was not cancelled.
  m->commandFinished(CommandOutput{0, {}, {}});
  EXPECT_FALSE(m->cancelled);
  EXPECT_FALSE(m->failed);
}

TEST(ProgressWindow, DismissAsksTheOwner) {
  auto m = modelAt(true, true);
  ProgressBarFrame w(m);
  QSignalSpy asked(&w, &ProgressBarFrame::onShouldDismiss);
  widget<QPushButton>(&w, "dismissButton")->click();
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked[0][0].value<ProgressBarFrame*>(), &w);
  EXPECT_FALSE(w.isHidden() && w.isVisible());
}

using ProgressOfARealBackup = pellory::testing::ServerAccountTest;

TEST_F(ProgressOfARealBackup, AnimatesEndsWithDismissAndOpensTheReport) {
  useBackupProfile("echo hello");
  auto m = std::make_shared<ProgressBarModel>(QStringLiteral("Backup of Hello"));
  ProgressBarFrame w(m);
  w.show();
  bool animated = false;
  QObject::connect(widget<SmoothProgressBar>(&w, "progressBar"), &QProgressBar::valueChanged, [&](int v) {
    animated = animated || (v > 0 && v < 10000 && v % 100 != 0);
  });
  m->start(runBackupCommand());
  EXPECT_FALSE(widget<QPushButton>(&w, "cancelButton")->isHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->finished; }, 120000));
  EXPECT_FALSE(m->failed) << m->statusText.toStdString();
  EXPECT_TRUE(animated);
  EXPECT_EQ(widget<SmoothProgressBar>(&w, "progressBar")->value(), 10000);
  EXPECT_FALSE(widget<QPushButton>(&w, "dismissButton")->isHidden());
  EXPECT_TRUE(widget<QPushButton>(&w, "cancelButton")->isHidden());
  ASSERT_FALSE(widget<QPushButton>(&w, "viewLogsButton")->isHidden());

  widget<QPushButton>(&w, "viewLogsButton")->click();
  auto* report = w.findChild<mainwindow::ReportDialog*>();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->jobId().toStdString(), srv.Jobs(kUser).at(0).Detail.GUID);
  ASSERT_TRUE(QTest::qWaitFor([&] { return report->loadCount() == 2; }, 60000));
  report->close();
}

TEST_F(ProgressOfARealBackup, TwoCancelClicksStopTheJobOnce) {
  useBackupProfile("sleep 60; echo late");
  auto m = std::make_shared<ProgressBarModel>();
  ProgressBarFrame w(m);
  QPushButton* cancelButton = widget<QPushButton>(&w, "cancelButton");
  w.show();
  m->start(runBackupCommand());
  // The job exists on the server once its reference came.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m->jobRef.isEmpty(); }, 60000));
  ASSERT_TRUE(cancelButton->isEnabled());
  cancelButton->click();
  cancelButton->click();
  EXPECT_EQ(w.cancelCommandsStarted(), 1);
  EXPECT_EQ(cancelButton->text(), "Cancelling...");
  EXPECT_FALSE(cancelButton->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->finished; }, 60000));
  const auto job = srv.FindJob(m->jobRef.trimmed().toStdString());
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->Detail.Status, libquarn::JobStatus::Cancelled);
  EXPECT_FALSE(widget<QPushButton>(&w, "dismissButton")->isHidden());
  // The job ended with 0 (its runtime completes a cancelled job), yet it shows as what
  // the server recorded: cancelled, the bar where it stopped and not green.
  EXPECT_EQ(m->exitCode, 0);
  EXPECT_TRUE(m->cancelled);
  EXPECT_TRUE(m->failed);
  EXPECT_EQ(widget<ElidedLabel>(&w, "statusLabel")->text(), "Cancelled");
  EXPECT_LT(widget<SmoothProgressBar>(&w, "progressBar")->value(), 10000);
  const QString barStyle = widget<SmoothProgressBar>(&w, "progressBar")->styleSheet();
  EXPECT_TRUE(barStyle.contains("#d13438")) << barStyle.toStdString();
  ProgressBarDialog row(m);
  EXPECT_TRUE(row.bar()->styleSheet().contains("#d13438")) << row.bar()->styleSheet().toStdString();
}

}  // namespace
}  // namespace pellory
