// The job report over the real torvik's "job-properties" and "job-detail" against the
// test backup server: the summary, the log, the plain-text report (Save, Copy), the
// failures that close it, and the Files tab over the snapshot of a real backup.
#include "pellory/mainwindow/jobreport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextCodec>
#include <QToolButton>

#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/server_account.h"
#include "pellory/vaults/snapshottree.h"

namespace pellory::mainwindow {
namespace {

using libquarn::JobClassification;
using libquarn::JobStatus;

// Gives the tests an account whose profile holds item I1, vault V1 and device D1. finished()
// refers to those same IDs, so the report can turn them into the names that the tests expect.
class JobReport : public pellory::testing::ServerAccountTest {
 protected:
  void SetUp() override {
    ServerAccountTest::SetUp();
    // The item's description holds "%1" and "%%", so a report that put its values in with one
    // arg() call after another would replace part of the name.
    useProfile(R"({"Username":"jobsuser1","AccountName":"Jobs Account",
      "Sources":{"I1":{"Description":"Photos 100%1 %% done"}},
      "Destinations":{"V1":{"Description":"Local vault","DestinationType":1002}},
      "Devices":{"D1":{"FriendlyName":"Workstation"}}})");
  }
  // A job with a value in each field that the summary shows. It runs from 1700000000 to
  // 1700003725, which is 3725 seconds. Tests that need another case change single fields of the
  // copy they get.
  libquarn::BackupJobDetail finished() {
    libquarn::BackupJobDetail d;
    d.Classification = JobClassification::Backup;
    d.Status = JobStatus::Warning;
    d.StartTime = 1700000000;
    d.EndTime = 1700003725;
    d.SourceGUID = "I1";
    d.DestinationGUID = "V1";
    d.DeviceID = "D1";
    d.ClientVersion = "20.2.0";
    d.TotalFiles = 12345;
    d.TotalDirectories = 7;
    d.TotalSize = 2048;
    d.UploadSize = 1024;
    return d;
  }
  // The report of the job, loaded.
  ReportDialog* open(const std::string& id) {
    // A load count of 2 means that both commands have answered. The parent is null, so no parent
    // widget destroys the dialog, and the tests close it themselves. A timeout is recorded as a
    // failure but the pointer still comes back.
    ReportDialog* r = openReport(QString::fromStdString(id), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return r->loadCount() == 2; }, 60000));
    return r;
  }
  // Some values sit in an ElidedLabel and others in a plain QLabel, so both classes are tried. The
  // name must belong to one of the two, because the second lookup is used without a check for
  // null.
  static QString label(QWidget* w, const char* name) {
    if (auto* e = w->findChild<ElidedLabel*>(name)) return e->text();
    return w->findChild<QLabel*>(name)->text();
  }
};

TEST_F(JobReport, SummaryAndLogOfAFinishedJob) {
  // Each log line is time, level and message, parted by bars. The second message holds a bar of
  // its own, so a split at every bar would cut "a|b" short.
  const std::string id = addJob(finished(), "100|I|ok\n200|W|a|b\n300|E|fail\n");
  ReportDialog* r = open(id);
  // Both commands ran, each with the job's ID.
  ASSERT_EQ(srv.Calls("api/v1/user/get-job-log").size(), 1u);
  EXPECT_EQ(srv.Calls("api/v1/user/get-job-log")[0].Field("JobID"), id);
  EXPECT_EQ(srv.Calls("api/v1/user/get-job-properties")[0].Field("JobID"), id);

  EXPECT_EQ(label(r, "clientUsername"), "jobsuser1");
  EXPECT_EQ(label(r, "clientAccountName"), "Jobs Account");
  EXPECT_EQ(label(r, "jobType"), jobClassificationText(4001));
  EXPECT_EQ(label(r, "jobStatus"), jobStatusText(7001));
  // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds.
  EXPECT_EQ(label(r, "jobDuration"), "01:02:05");
  EXPECT_EQ(label(r, "totalFiles"), "12345");
  EXPECT_EQ(label(r, "totalDirs"), "7");
  EXPECT_EQ(label(r, "totalSize"), formatByteSize(2048));
  EXPECT_EQ(label(r, "jobSourceName"), "Photos 100%1 %% done");
  EXPECT_EQ(label(r, "deviceName"), "Workstation");
  EXPECT_EQ(r->findChild<QLabel*>("jobStop")->toolTip(), formatUnixTime(1700003725));
  // No snapshot: the Files tab stays disabled.
  auto* tabs = r->findChild<QTabWidget*>("tabWidget");
  EXPECT_FALSE(tabs->isTabEnabled(1));

  auto* log = r->findChild<QTreeView*>("logArea");
  ASSERT_NE(log->model(), nullptr);
  ASSERT_EQ(log->model()->rowCount(), 3);
  EXPECT_EQ(log->model()->index(1, 1).data().toString(), "a|b");
  EXPECT_EQ(log->model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_TRUE(log->model()->index(2, 1).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(log->model()->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
  r->close();
}

TEST_F(JobReport, SaveWritesUtf16WithCrLfAndCopyPutsTheSameText) {
  const std::string id = addJob(finished(), "100|I|ok\n200|W|a|b\n300|E|fail\n");
  ReportDialog* r = open(id);
  const QString text = r->reportAsText();
  const QStringList lines = text.split("\r\n");
  // Sixteen summary lines, a blank one, three log lines, and the empty piece that split() leaves
  // after the last CRLF make 21. This is an ASSERT because the indexes up to 20 are read below.
  ASSERT_EQ(lines.size(), 16 + 1 + 3 + 1) << text.toStdString();
  const char* starts[] = {"Username: ", "Type: ", "Status: ", "Started: ", "Stopped: ", "Duration: ",
                          "Protected Item: ", "Storage Vault: ", "Account Name: ", "Total Size: ", "Files: ",
                          "Directories: ", "Uploaded: ", "Downloaded: ", "Device: ", "Version: "};
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(lines[i].startsWith(starts[i])) << lines[i].toStdString();
  EXPECT_EQ(lines[3], "Started: " + formatUnixTime(1700000000));
  // The item's own "%1" stays as it is: the values are filled in one pass.
  EXPECT_EQ(lines[6], "Protected Item: Photos 100%1 %% done");
  EXPECT_EQ(lines[16], "");
  EXPECT_EQ(lines[17], formatUnixTime(100) + " I " + QString(4, ' ') + " ok");
  EXPECT_EQ(lines[18], formatUnixTime(200) + " W [!!] a|b");
  EXPECT_EQ(lines[19], formatUnixTime(300) + " E [!!] fail");
  EXPECT_EQ(lines[20], "");
  // Looks for a line feed with anything but a carriage return before it, which catches a bare "\n"
  // that the split above would leave inside a line.
  EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n")));

  const QString target = folder.file("report.txt");
  // Set up before the click, because a modal dialog runs its own event loop and the click may not
  // return until the dialog is closed. accept() is called by name since QFileDialog declares it
  // protected.
  pellory::testing::onModal<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(target);
    QMetaObject::invokeMethod(d, "accept");
  });
  r->findChild<QToolButton*>("actionSave_As")->click();
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_GE(bytes.size(), 2);
  // FF FE is the byte order mark of little-endian UTF-16.
  EXPECT_EQ(bytes.left(2), QByteArray("\xff\xfe"));
  // Two bytes for the mark and two for each QChar. A line end that was translated on writing would
  // change this size.
  EXPECT_EQ(bytes.size(), 2 + 2 * text.size());
  // The codec takes the byte order from the mark and drops it, so the decoded text equals the
  // report without a stray first character.
  EXPECT_EQ(QTextCodec::codecForName("UTF-16")->toUnicode(bytes), text);

  QString said;
  pellory::testing::onModalBox([&](QMessageBox* b) { said = b->text(); });
  r->findChild<QToolButton*>("actionCopy_to_clipboard")->click();
  EXPECT_EQ(said, "Report copied to clipboard.");
  EXPECT_EQ(QApplication::clipboard()->text(), text);
  r->close();
}

TEST_F(JobReport, RunningJobCopyWhileLoadingAndAnUnwritableSaveTarget) {
  libquarn::BackupJobDetail d = finished();
  // A zero end time alone makes the job count as still running here: the status stays Warning, yet
  // stop time and duration must show a dash. "gone" is an ID that the profile doesn't have, so the
  // item's name can't be found either.
  d.EndTime = 0;
  d.SourceGUID = "gone";
  const std::string id = addJob(d, "");
  ReportDialog* r = open(id);
  EXPECT_EQ(label(r, "jobStop"), "-");
  EXPECT_EQ(r->findChild<QLabel*>("jobStop")->toolTip(), "");
  EXPECT_EQ(label(r, "jobDuration"), "-");
  EXPECT_EQ(label(r, "jobSourceName"), "-");
  EXPECT_EQ(r->findChild<ElidedLabel*>("jobSourceName")->toolTip(), "");
  EXPECT_TRUE(r->reportAsText().contains("Stopped: -\r\n"));

  // While a load runs there is no report text: Copy, Save and Refresh wait for it.
  r->findChild<QToolButton*>("actionRefresh")->click();
  for (const char* b : {"actionCopy_to_clipboard", "actionSave_As", "actionRefresh"})
    EXPECT_FALSE(r->findChild<QToolButton*>(b)->isEnabled()) << b;
  EXPECT_EQ(r->reportAsText(), "");
  // Reaching 2 again shows that the refresh ran both commands once more, after which the buttons
  // must come back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return r->loadCount() == 2; }, 60000));
  EXPECT_TRUE(r->findChild<QToolButton*>("actionCopy_to_clipboard")->isEnabled());

  // The folder doesn't exist and opening a file for writing doesn't create one, so the save fails
  // after the file dialog was accepted.
  const QString target = folder.file("no-such-folder/report.txt");
  pellory::testing::onModal<QFileDialog>([&](QFileDialog* dlg) {
    dlg->selectFile(target);
    QMetaObject::invokeMethod(dlg, "accept");
  });
  QString said;
  // The same click brings up the file dialog and then the message box, so both handlers have to be
  // waiting before it.
  pellory::testing::onModalBox([&](QMessageBox* b) { said = b->text(); });
  r->findChild<QToolButton*>("actionSave_As")->click();
  EXPECT_TRUE(said.contains(target)) << said.toStdString();
  EXPECT_FALSE(QFile::exists(target));
  r->close();
}

TEST_F(JobReport, AFailedCommandShowsTheBoxAndCloses) {
  const std::string id = addJob(finished(), "100|I|ok\n");
  // Just the log command gets the 500, which shows that one failing command is enough to close the
  // report.
  srv.Script("api/v1/user/get-job-log", tests::support::Fault::WithStatus(500, "broken"));
  QString message, details;
  pellory::testing::onModalBox([&](QMessageBox* b) {
    message = b->text();
    details = b->detailedText();
  });
  // A QPointer turns null when its object is destroyed, so the wait below ends once the dialog has
  // closed and deleted itself. A plain pointer would dangle.
  QPointer<ReportDialog> r = openReport(QString::fromStdString(id), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.isNull(); }, 60000));
  EXPECT_TRUE(message.startsWith("Failed to load detail for this job.")) << message.toStdString();
  EXPECT_TRUE(details.contains("500")) << details.toStdString();
}

// A real "run-backup" of a command-output item into a local-folder vault: its job has
// a snapshot that the real infoserver opens.
TEST_F(JobReport, FilesTabBrowsesTheSnapshotOfARealBackup) {
  useBackupProfile("echo hello");
  CommandWorker backup;
  pellory::testing::RunLog* run = pellory::testing::watch(backup);
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  ASSERT_TRUE(pellory::testing::runAndWait(backup, runBackupCommand(), run));
  ASSERT_EQ(run->completions[0].exitCode, 0) << run->completions[0].stderrBytes.toStdString();
  const auto jobs = srv.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string snapshot = jobs[0].Detail.SnapshotID;
  ASSERT_FALSE(snapshot.empty());

  ReportDialog* r = open(jobs[0].Detail.GUID);
  EXPECT_EQ(r->snapshotId().toStdString(), snapshot);
  EXPECT_EQ(r->snapshotVaultId(), "V1");
  auto* tabs = r->findChild<QTabWidget*>("tabWidget");
  ASSERT_TRUE(tabs->isTabEnabled(1));
  auto* files = r->findChild<vaults::SnapshotTreeWidget*>("fileBrowser");
  // The spy is made before the tab is switched, because the switch starts the load and a signal
  // sent earlier would not be counted.
  QSignalSpy listed(files, &vaults::SnapshotTreeWidget::loadingCompleted);
  tabs->setCurrentIndex(1);
  // The list is compared as a whole, so a password among the arguments would fail the test.
  EXPECT_EQ(files->engineProcess().process().arguments(),
            QStringList({"cmd", "-Action", "infoserver", "-Username", c.Username, "-Server", c.Server,
                         "-PasswordOnStdin", "-Destination", "V1"}));
  ASSERT_TRUE(listed.wait(60000));
  ASSERT_GT(files->topLevelItemCount(), 0);
  EXPECT_TRUE(files->isEnabled());

  // Open folders down to the saved file.
  QTreeWidgetItem* found = nullptr;
  QList<QTreeWidgetItem*> level;
  for (int i = 0; i < files->topLevelItemCount(); ++i) level << files->topLevelItem(i);
  // Goes down the tree one level at a time, through at most ten levels. Each pass opens the
  // folders of the current level and gathers their children as the next level, until the file
  // turns up or nothing is left.
  for (int depth = 0; depth < 10 && !found && !level.isEmpty(); ++depth) {
    QList<QTreeWidgetItem*> next;
    for (QTreeWidgetItem* item : level) {
      if (item->text(0) == "hello.txt") found = item;
      if (item->data(0, vaults::SnapshotTreeWidget::IsFileRole).toBool()) continue;
      // A folder that hasn't been opened holds a single "Loading..." row. Expanding it starts the
      // listing, so its children are read after its state has become Listed.
      EXPECT_EQ(item->child(0)->text(0), "Loading...");
      item->setExpanded(true);
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return item->data(0, vaults::SnapshotTreeWidget::LoadStateRole).toInt() == vaults::SnapshotTreeWidget::Listed; },
          30000));
      for (int i = 0; i < item->childCount(); ++i) next << item->child(i);
    }
    level = next;
  }
  ASSERT_NE(found, nullptr);
  // The command "echo hello" prints five letters and a line feed, which makes 6 bytes.
  EXPECT_EQ(found->data(0, vaults::SnapshotTreeWidget::FileSizeRole).toLongLong(), 6);

  // Back on the report the tree goes; the Files tab loads it afresh.
  tabs->setCurrentIndex(0);
  // Checked without waiting: by the time the switch returns, the tree must be empty and its child
  // process ended.
  EXPECT_EQ(files->topLevelItemCount(), 0);
  EXPECT_EQ(files->engineProcess().process().state(), QProcess::NotRunning);
  tabs->setCurrentIndex(1);
  ASSERT_TRUE(listed.wait(60000));

  // A child that dies says so.
  QString message;
  QSignalSpy fatal(files, &vaults::SnapshotTreeWidget::fatalError);
  pellory::testing::onModalBox([&](QMessageBox* b) { message = b->text(); });
  // Killing the process stands in for a crash. The spy and the box handler are ready by now, since
  // both results come while the wait below runs.
  files->engineProcess().process().kill();
  ASSERT_TRUE(fatal.wait(30000));
  EXPECT_TRUE(message.startsWith("Couldn't retrieve file list for this snapshot!")) << message.toStdString();
  r->close();
}

}  // namespace
}  // namespace pellory::mainwindow
