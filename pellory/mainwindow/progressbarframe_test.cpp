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
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/server_account.h"

namespace pellory {
namespace {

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
  EXPECT_FALSE(finished.dismissButton->isHidden());
  EXPECT_TRUE(finished.viewLogsButton->isHidden());  // no job ID yet
  EXPECT_TRUE(finished.cancelButton->isHidden());
  EXPECT_EQ(finished.durationLabel->text(), "01:02:05");

  done->jobRef = "job-1";
  ProgressBarFrame withJob(done);
  EXPECT_FALSE(withJob.viewLogsButton->isHidden());

  auto cancelling = modelAt(true, false);
  cancelling->terminationKey = "KEY";
  cancelling->cancelAttempted = true;
  ProgressBarFrame c(cancelling);
  EXPECT_FALSE(c.cancelButton->isHidden());
  EXPECT_FALSE(c.cancelButton->isEnabled());
  EXPECT_EQ(c.cancelButton->text(), "Cancelling...");

  auto fresh = modelAt(false, false);
  ProgressBarFrame notStarted(fresh);
  EXPECT_TRUE(notStarted.cancelButton->isHidden());
  EXPECT_TRUE(notStarted.dismissButton->isHidden());
}

TEST(ProgressWindow, TextsBarMovesAndTheLocalLog) {
  qputenv("QUARN_LOCAL_LOG_DISPLAY", "");
  auto m = modelAt(true, false);
  ProgressBarFrame w(m);
  qunsetenv("QUARN_LOCAL_LOG_DISPLAY");
  EXPECT_TRUE(w.localLogDisplay());
  EXPECT_FALSE(w.logArea->isHidden());

  m->statusText = "first line\nsecond line";
  m->etaText = "3m";
  emit m->textUpdated();
  EXPECT_EQ(w.statusLabel->text(), "first line (...)");
  EXPECT_EQ(w.etaLabel->text(), "3m");
  ASSERT_EQ(w.logArea->topLevelItemCount(), 1);
  EXPECT_EQ(w.logArea->topLevelItem(0)->text(1), "first line\nsecond line");
  emit m->textUpdated();  // the same text again adds nothing
  EXPECT_EQ(w.logArea->topLevelItemCount(), 1);
  for (const char* s : {"A", "B", "A"}) {
    m->statusText = s;
    emit m->textUpdated();
  }
  EXPECT_EQ(w.logArea->topLevelItemCount(), 4);

  // A maximum of 0 is the busy bar; 100.0 gives 0 to 10000.
  m->maximum = 0;
  m->value = 0;
  emit m->progressBarMoved(true);
  EXPECT_EQ(w.progressBar->maximum(), 0);
  m->maximum = 100;
  m->value = 50;
  emit m->progressBarMoved(false);
  EXPECT_EQ(w.progressBar->maximum(), 10000);
  EXPECT_LT(w.progressBar->value(), 5000);  // forward moves animate
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.progressBar->value() == 5000; }, 5000));
  m->value = 10;
  emit m->progressBarMoved(false);
  EXPECT_EQ(w.progressBar->value(), 1000);  // backward moves are immediate

  ProgressBarFrame plain(m);
  EXPECT_FALSE(plain.localLogDisplay());
  EXPECT_TRUE(plain.logArea->isHidden());
}

// The window is titled with the job's Protected Item by its name; the model carries the
// item's ID, which means nothing to the user.
TEST(ProgressWindow, TheTitleIsTheItemsDescription) {
  const UserProfileConfig before = ProfileManager::instance()->profile();
  testing::changeServerProfile(
      [](UserProfileConfig& p) { p.Sources["0f8fad5b-d9cb-469f-a165-70867728950e"].Description = "Documents"; });
  auto m = std::make_shared<ProgressBarModel>(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), QStringLiteral("V1"));
  ProgressBarFrame w(m);
  EXPECT_EQ(w.titleLabel->text(), "Documents");
  EXPECT_FALSE(w.titleLabel->isHidden());
  // A job of no item, or of one the profile no longer holds: no title, never the ID.
  for (const char* title : {"", "7c9e6679-7425-40de-944b-e07fc1f90ae7"}) {
    ProgressBarFrame other(std::make_shared<ProgressBarModel>(QString::fromLatin1(title)));
    EXPECT_TRUE(other.titleLabel->isHidden()) << title;
    EXPECT_EQ(other.titleLabel->text(), "") << title;
  }
  testing::serverProfile(before);
}

TEST(ProgressWindow, CancelWaitsForTheKeyOfADispatcherJob) {
  auto m = modelAt(true, false);
  ProgressBarFrame w(m);
  EXPECT_FALSE(w.cancelButton->isHidden());
  EXPECT_FALSE(w.cancelButton->isEnabled());  // no key: a terminate-other would reach nothing
  w.cancelJob();                               // a cancel asked for meanwhile is kept
  EXPECT_EQ(w.cancelCommandsStarted(), 0);
  EXPECT_EQ(w.cancelButton->text(), "Cancelling...");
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
  w.cancelButton->click();
  EXPECT_EQ(w.cancelButton->text(), "Cancelling...");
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
  w.dismissButton->click();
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
  QObject::connect(w.progressBar, &QProgressBar::valueChanged, [&](int v) {
    animated = animated || (v > 0 && v < 10000 && v % 100 != 0);
  });
  m->start(runBackupCommand());
  EXPECT_FALSE(w.cancelButton->isHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->finished; }, 120000));
  EXPECT_FALSE(m->failed) << m->statusText.toStdString();
  EXPECT_TRUE(animated);
  EXPECT_EQ(w.progressBar->value(), 10000);
  EXPECT_FALSE(w.dismissButton->isHidden());
  EXPECT_TRUE(w.cancelButton->isHidden());
  ASSERT_FALSE(w.viewLogsButton->isHidden());

  w.viewLogsButton->click();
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
  w.show();
  m->start(runBackupCommand());
  // The job exists on the server once its reference came.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m->jobRef.isEmpty(); }, 60000));
  ASSERT_TRUE(w.cancelButton->isEnabled());
  w.cancelButton->click();
  w.cancelButton->click();
  EXPECT_EQ(w.cancelCommandsStarted(), 1);
  EXPECT_EQ(w.cancelButton->text(), "Cancelling...");
  EXPECT_FALSE(w.cancelButton->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->finished; }, 60000));
  const auto job = srv.FindJob(m->jobRef.trimmed().toStdString());
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->Detail.Status, libquarn::JobStatus::Cancelled);
  EXPECT_FALSE(w.dismissButton->isHidden());
  // The job ended with 0 (its runtime completes a cancelled job), yet it shows as what
  // the server recorded: cancelled, the bar where it stopped and not green.
  EXPECT_EQ(m->exitCode, 0);
  EXPECT_TRUE(m->cancelled);
  EXPECT_TRUE(m->failed);
  EXPECT_EQ(w.statusLabel->text(), "Cancelled");
  EXPECT_LT(w.progressBar->value(), 10000);
  EXPECT_TRUE(w.progressBar->styleSheet().contains("#d13438")) << w.progressBar->styleSheet().toStdString();
  ProgressBarDialog row(m);
  EXPECT_TRUE(row.bar()->styleSheet().contains("#d13438")) << row.bar()->styleSheet().toStdString();
}

}  // namespace
}  // namespace pellory
