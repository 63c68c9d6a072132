// Pictures of the job windows on a real display (Xvfb), filled by the real torvik
// against the test backup server: the history window with its filter bar, a report on
// each of its tabs (the Files tab over the snapshot of a real backup) and a job window
// during and after a real backup.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTreeWidgetItemIterator>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "pellory/core/displaytexts.h"
#include "pellory/mainwindow/jobhistory.h"
#include "pellory/mainwindow/jobreport.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/server_account.h"
#include "pellory/vaults/snapshottree.h"

namespace pellory::mainwindow {
namespace {

// Builds the windows from real jobs so that their pictures show real content. The checks between
// the steps mostly make sure that a window has finished loading before its picture is taken.
class DisplayJobWindows : public pellory::testing::ServerAccountTest {
 protected:
  void SetUp() override {
    // The display is checked first: GTEST_SKIP returns from SetUp, so no server account is
    // prepared and the test body doesn't run.
    if (!pellory::testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
    ServerAccountTest::SetUp();
  }
  // A real backup's job, with a snapshot: of a command's output, or of a few folders.
  std::string realBackup(bool folders = false) {
    // With folders, a small tree is written and backed up so that the Files tab has several levels
    // to show. Without them, the output of one command is enough.
    if (folders) {
      for (const char* f : {"data/Documents/Letters/to-bank.txt", "data/Documents/report.odt", "data/Pictures/beach.jpg",
                            "data/notes.txt"}) {
        const QString path = folder.file(f);
        // Opening a file for writing doesn't create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The size comes from a hash of the file's name, between 0 and 4999 bytes, so the files
        // differ in size without a table of numbers.
        file.write(QByteArray(int(qHash(QString(f)) % 5000), 'x'));
      }
      useFolderBackupProfile(folder.file("data"));
    } else {
      useBackupProfile("echo hello");
    }
    CommandWorker backup;
    pellory::testing::RunLog* run = pellory::testing::watch(backup);
    // EXPECT and not ASSERT, because an ASSERT can't return from a function that gives back a
    // value. If the server has no job, the caller gets an empty string.
    EXPECT_TRUE(pellory::testing::runAndWait(backup, runBackupCommand(), run));
    const auto jobs = srv.Jobs(kUser);
    return jobs.empty() ? std::string() : jobs.back().Detail.GUID;
  }
};

TEST_F(DisplayJobWindows, HistoryWithFilters) {
  realBackup();
  const std::string me = ownerDeviceId(ProfileManager::instance()->profile()).toStdString();
  const int64_t now = QDateTime::currentSecsSinceEpoch();
  struct Row {
    int64_t age, length;
    libquarn::JobStatus status;
    // A length of 0 marks a job that is still running. The second row started two hours ago and
    // ended 95 seconds later.
    libquarn::JobClassification type;
  } rows[] = {{3600, 0, libquarn::JobStatus::Running, libquarn::JobClassification::Backup},
              {7200, 95, libquarn::JobStatus::Error, libquarn::JobClassification::Backup},
              {86400, 3725, libquarn::JobStatus::Success, libquarn::JobClassification::Restore},
              {172800, 12, libquarn::JobStatus::Missed, libquarn::JobClassification::Verify}};
  for (const Row& r : rows) {
    libquarn::BackupJobDetail d;
    d.Classification = r.type;
    d.Status = r.status;
    d.StartTime = now - r.age;
    // Without a length the end time stays 0 instead of being set equal to the start.
    d.EndTime = r.length ? now - r.age + r.length : 0;
    d.SourceGUID = "I1";
    d.DestinationGUID = "V1";
    d.DeviceID = me;
    d.ClientVersion = "20.2.0";
    d.TotalFiles = 1200;
    d.TotalDirectories = 31;
    d.TotalSize = 734003200;
    d.UploadSize = 52428800;
    addJob(d);
  }
  LogBrowserDialog w;
  QSignalSpy done(w.jobLog(), &LogBrowserFrame::loadingCompleted);
  w.show();
  ASSERT_TRUE(done.wait(60000));
  w.findChild<QToolButton*>("filterToggleButton")->click();
  w.jobLog()->jobList()->selectRow(1);
  // The real backup and the four added jobs make five rows.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.jobLog()->historyModel()->rowCount() == 5; }, pellory::testing::kWaitMs))
      << w.jobLog()->historyModel()->rowCount();
  pellory::testing::settle();
  pellory::testing::saveScreenshot(&w, "LogBrowserDialog");
}

TEST_F(DisplayJobWindows, ReportOnEachTab) {
  const std::string id = realBackup(true);
  ASSERT_FALSE(id.empty());
  ReportDialog* r = openReport(QString::fromStdString(id), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r->loadCount() == 2; }, 60000));
  pellory::testing::settle();
  for (const char* b : {"actionSave_As", "actionCopy_to_clipboard", "actionRefresh"})
    EXPECT_TRUE(r->findChild<QToolButton*>(b)->isEnabled()) << b;
  pellory::testing::saveScreenshot(r, "ReportDialog");

  auto* tabs = r->findChild<QTabWidget*>("tabWidget");
  auto* files = r->findChild<vaults::SnapshotTreeWidget*>("fileBrowser");
  QSignalSpy listed(files, &vaults::SnapshotTreeWidget::loadingCompleted);
  tabs->setCurrentIndex(1);
  ASSERT_TRUE(listed.wait(60000));
  // Open the first folders so that the tree shows its levels.
  for (int depth = 0; depth < 12; ++depth) {
    QTreeWidgetItem* folder = nullptr;
    QTreeWidgetItemIterator it(files);
    for (; *it; ++it) {
      if (!(*it)->data(0, vaults::SnapshotTreeWidget::IsFileRole).toBool() &&
          (*it)->data(0, vaults::SnapshotTreeWidget::LoadStateRole).toInt() == vaults::SnapshotTreeWidget::NotListed) {
        folder = *it;
        break;
      }
    }
    // No unlisted folder is left, so the whole tree is open.
    if (!folder) break;
    folder->setExpanded(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return folder->data(0, vaults::SnapshotTreeWidget::LoadStateRole).toInt() == vaults::SnapshotTreeWidget::Listed; },
        30000));
  }
  files->resizeColumnToContents(0);
  pellory::testing::settle();
  pellory::testing::saveScreenshot(r, "ReportDialog_Files");
  r->close();
}

TEST_F(DisplayJobWindows, JobWindowRunningAndFinished) {
  // The sleep keeps the backup going long enough for a picture of the running state.
  useBackupProfile("sleep 3; echo hello");
  auto m = std::make_shared<ProgressBarModel>(QStringLiteral("Backup of Hello"));
  ProgressBarFrame w(m);
  w.show();
  m->start(runBackupCommand());
  // The picture is taken once the bar's animation has reached the model's value.
  auto* bar = w.findChild<QProgressBar*>(QStringLiteral("progressBar"));
  ASSERT_NE(bar, nullptr);
  // The cast cuts off the fraction just as the comparison needs it: a model value of 0.256 is 25
  // on the bar, not 26.
  auto barShowsModel = [&] { return bar->value() == static_cast<int>(m->value * 100); };
  // The job needs an ID and some progress first, otherwise the picture would show a window that
  // has barely started.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m->jobRef.isEmpty() && m->value > 0 && barShowsModel(); }, 60000));
  pellory::testing::saveScreenshot(&w, "ProgressBarFrame_running");
  // The finished flag can be set while the bar is still moving, so the picture waits for both.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->finished && barShowsModel(); }, 60000));
  pellory::testing::saveScreenshot(&w, "ProgressBarFrame");
}

}  // namespace
}  // namespace pellory::mainwindow
