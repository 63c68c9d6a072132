// The job history window over the real torvik's "list-jobs" against the test backup
// server: order, columns and colours, the five filters, opening a report, and a failed
// load that leaves the GUI running.
#include "pellory/mainwindow/jobhistory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/mainwindow/jobreport.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/server_account.h"

namespace pellory::mainwindow {
namespace {

using libquarn::JobClassification;
using libquarn::JobStatus;

// Fixture for the tests of the job history window. A test puts its jobs on the server with addJob,
// then calls open(), which shows the window and waits for the load, and reads the table back cell
// by cell with column(). Jobs have to be added before open(), since a later one would appear only
// after another load. The device ID in me ties the jobs to the window's default filter, which
// shows this device's jobs only.
class JobHistory : public pellory::testing::ServerAccountTest {
 protected:
  void SetUp() override {
    ServerAccountTest::SetUp();
    me = ownerDeviceId(ProfileManager::instance()->profile()).toStdString();
    // An empty device ID in the filters means all devices, so the tests on "my device" would prove
    // nothing without a real one.
    ASSERT_FALSE(me.empty());
    // The %1 becomes this device's ID. I-gone is named only in the device's own list, not in the
    // profile's Sources, which gives the tests an item whose name has to come from there.
    useProfile(QStringLiteral(R"({"Username":"jobsuser1",
      "Sources":{"I-b":{"Description":"beta files"},"I-a":{"Description":"Alpha"}},
      "Destinations":{"V1":{"Description":"Local vault","DestinationType":1002}},
      "Devices":{"%1":{"FriendlyName":"This one","Sources":{"I-gone":{"Description":"Elsewhere"}}}}})")
                   .arg(QString::fromStdString(me))
                   .toStdString());
  }
  // A finished backup of this device to V1, with times in unix seconds. The defaults pass the
  // window's initial filter and have names in the profile; tests change single fields to get the
  // other cases.
  libquarn::BackupJobDetail job(int64_t start, JobStatus status, int64_t end, const std::string& source = "I-a") {
    libquarn::BackupJobDetail d;
    d.Classification = JobClassification::Backup;
    d.Status = status;
    d.StartTime = start;
    d.EndTime = end;
    d.SourceGUID = source;
    d.DestinationGUID = "V1";
    d.DeviceID = me;
    d.ClientVersion = "20.2.0";
    d.TotalFiles = 4;
    return d;
  }
  // The window shown and loaded.
  std::unique_ptr<LogBrowserDialog> open() {
    auto w = std::make_unique<LogBrowserDialog>();
    // The spy's wait() counts only signals that arrive after it is called, so the load has to end
    // from the event loop and not inside show(). A failed load emits loadingCompleted too, so
    // open() also serves the failure test.
    QSignalSpy done(w->jobLog(), &LogBrowserFrame::loadingCompleted);
    w->show();
    EXPECT_TRUE(done.wait(60000));
    return w;
  }
  // Reads one column from top to bottom in the order shown. A brush has no text form, so for the
  // foreground role its colour name, such as "#800000", is returned instead.
  static QStringList column(LogBrowserFrame* f, int c, int role = Qt::DisplayRole) {
    QStringList out;
    for (int r = 0; r < f->historyModel()->rowCount(); ++r) {
      const QVariant v = f->historyModel()->index(r, c).data(role);
      out << (role == Qt::ForegroundRole ? v.value<QBrush>().color().name() : v.toString());
    }
    return out;
  }
  std::string me;
};

TEST_F(JobHistory, NewestFirstInThirteenColumnsWithTheirColours) {
  // The start times are added as 100, 300, 200, so the expected order 300, 200, 100 can't come
  // from the order of adding. Row 0 is then the running job, row 1 the failed one and row 2 the
  // success.
  addJob(job(100, JobStatus::Success, 160));
  libquarn::BackupJobDetail running = job(300, JobStatus::Running, 0, "I-gone");
  running.ClientVersion = "19.0.0";
  running.TotalFiles = 0;
  addJob(running);
  // The job lasts 3925 - 200 = 3725 seconds, that is 1 hour, 2 minutes and 5 seconds, shown as
  // "01:02:05" in column 6. Its item and vault are in no list of the profile, so both names fall
  // back to "unknown".
  libquarn::BackupJobDetail failed = job(200, JobStatus::Error, 3925, "I-missing");
  failed.DestinationGUID = "V-missing";
  addJob(failed);

  auto w = open();
  LogBrowserFrame* f = w->jobLog();
  ASSERT_EQ(f->historyModel()->rowCount(), 3);
  EXPECT_EQ(f->historyModel()->columnCount(), 13);
  EXPECT_EQ(column(f, 4), QStringList({formatUnixTime(300),
                                        formatUnixTime(200),
                                        formatUnixTime(100)}));
  const QString black = "#000000", red = "#800000", grey = "#a0a0a4";
  EXPECT_EQ(column(f, 1), QStringList({jobStatusText(6001), jobStatusText(7002), jobStatusText(5000)}));
  EXPECT_EQ(column(f, 1, Qt::ForegroundRole), QStringList({red, red, black}));
  // The running job: no end, no duration, both grey.
  EXPECT_EQ(column(f, 5).value(0), "n/a");
  EXPECT_EQ(column(f, 6).value(0), "n/a");
  EXPECT_EQ(column(f, 5, Qt::ForegroundRole).value(0), grey);
  EXPECT_EQ(column(f, 6, Qt::ForegroundRole).value(0), grey);
  EXPECT_EQ(column(f, 6).value(1), "01:02:05");
  // Item names: the profile's, the device's list (grey), else "unknown".
  EXPECT_EQ(column(f, 2), QStringList({"Elsewhere", "unknown", "Alpha"}));
  EXPECT_EQ(column(f, 2, Qt::ForegroundRole), QStringList({grey, grey, black}));
  EXPECT_EQ(column(f, 3), QStringList({"Local vault", "unknown", "Local vault"}));
  EXPECT_EQ(column(f, 7), QStringList({"0", "4", "4"}));
  EXPECT_EQ(column(f, 7, Qt::ForegroundRole), QStringList({grey, black, black}));
  EXPECT_EQ(column(f, 12, Qt::ForegroundRole), QStringList({grey, black, black}));
  EXPECT_EQ(f->historyModel()->headerData(12, Qt::Horizontal).toString(), "Version");
  // The rows are 0 to 2, so row 3 lies just past the end and has to give an invalid value instead
  // of reading beyond the list.
  EXPECT_FALSE(f->historyModel()->index(3, 0).data().isValid());
  // Every column was sized once from the first row and its header, at most 300.
  for (int c = 0; c < 13; ++c) EXPECT_LE(f->jobList()->columnWidth(c), 300) << c;

  // "Any error status" keeps the 7002 job.
  w->findChild<QToolButton*>("filterToggleButton")->click();
  auto* status = w->findChild<QComboBox*>("filterStatus");
  // The running job's status is red like the failed one's, yet this filter drops it: the colour
  // alone doesn't make a status an error.
  status->setCurrentIndex(1);
  EXPECT_EQ(column(f, 1), QStringList({jobStatusText(7002)}));
}

// The columns fit the longest status and name of any row, not only the first's; the
// vault filter and "Any error status" each drop exactly what they name.
TEST_F(JobHistory, ColumnsFitLaterRowsAndTheVaultAndErrorFiltersCount) {
  // Replaces the profile from SetUp before the window reads it. The longer item and vault names
  // belong to I-b and V2, which only the second row uses, so widths taken from the first row alone
  // would be too small.
  useProfile(QStringLiteral(R"({"Username":"jobsuser1",
      "Sources":{"I-a":{"Description":"Alpha"},"I-b":{"Description":"Accounting archive"}},
      "Destinations":{"V1":{"Description":"Local vault","DestinationType":1002},
                      "V2":{"Description":"Branch office vault","DestinationType":1002}}})")
                 .toStdString());
  addJob(job(400, JobStatus::Success, 410));
  libquarn::BackupJobDetail quota = job(300, JobStatus::QuotaExceeded, 310, "I-b");
  quota.DestinationGUID = "V2";
  addJob(quota);
  addJob(job(200, JobStatus::Abandoned, 210));
  addJob(job(100, JobStatus::Success, 110));

  auto w = open();
  LogBrowserFrame* f = w->jobLog();
  ASSERT_EQ(column(f, 1), QStringList({jobStatusText(5000), jobStatusText(7003), jobStatusText(7007),
                                        jobStatusText(5000)}));
  const QFontMetrics body(f->jobList()->font());
  for (int r = 0; r < f->historyModel()->rowCount(); ++r) {
    for (int c : {1, 2, 3}) {
      const QString text = f->historyModel()->index(r, c).data().toString();
      // The advance is the bare text's width in the list's font, without cell margins, so it is
      // the least a column needs to show the text whole.
      EXPECT_GE(f->jobList()->columnWidth(c), body.horizontalAdvance(text)) << text.toStdString();
    }
  }

  w->findChild<QToolButton*>("filterToggleButton")->click();
  auto* status = w->findChild<QComboBox*>("filterStatus");
  auto* vault = w->findChild<QComboBox*>("filterDest");
  status->setCurrentIndex(1);  // any error status
  // One entry covers several codes: 7003 and 7007 both stay, and the two 5000 jobs go.
  EXPECT_EQ(column(f, 1), QStringList({jobStatusText(7003), jobStatusText(7007)}));
  // The filters combine, so the status has to go back to all first. Left at 1, "Local vault" would
  // show only the 7007 job instead of three.
  status->setCurrentIndex(0);
  const int second = vault->findText("Branch office vault");
  // findText gives -1 for a missing text, and entry 0 stands for all vaults, so only an index
  // above 0 is a real vault.
  ASSERT_GT(second, 0);
  vault->setCurrentIndex(second);
  EXPECT_EQ(column(f, 3), QStringList({"Branch office vault"}));
  EXPECT_EQ(column(f, 4), QStringList({formatUnixTime(300)}));
  vault->setCurrentIndex(vault->findText("Local vault"));
  EXPECT_EQ(f->historyModel()->rowCount(), 3);
}

TEST_F(JobHistory, FiltersAndHidingTheBarResetsThemToThisDevice) {
  addJob(job(100, JobStatus::Success, 110, "I-a"));
  addJob(job(200, JobStatus::Error, 210, "I-b"));
  libquarn::BackupJobDetail restore = job(300, JobStatus::Success, 310, "I-a");
  restore.Classification = JobClassification::Restore;
  addJob(restore);
  libquarn::BackupJobDetail elsewhere = job(400, JobStatus::Success, 410, "I-a");
  // The newest job belongs to another device, so it stays hidden until the device box is moved off
  // its first entry.
  elsewhere.DeviceID = "other-dev";
  addJob(elsewhere);

  auto w = open();
  LogBrowserFrame* f = w->jobLog();
  EXPECT_EQ(f->historyModel()->rowCount(), 3);  // "My device"
  auto* bar = w->findChild<QFrame*>("filterFrame");
  EXPECT_TRUE(bar->isHidden());
  w->findChild<QToolButton*>("filterToggleButton")->click();
  EXPECT_FALSE(bar->isHidden());

  auto* type = w->findChild<QComboBox*>("filterType");
  auto* status = w->findChild<QComboBox*>("filterStatus");
  auto* source = w->findChild<QComboBox*>("filterSource");
  auto* device = w->findChild<QComboBox*>("filterDevice");
  // The counts include entry 0, which means all. The tests pick types and statuses by position, so
  // an entry inserted in between would shift what they select.
  EXPECT_EQ(type->count(), 11);
  EXPECT_EQ(status->count(), 13);
  // Entries follow the items' descriptions without regard to case.
  ASSERT_EQ(source->count(), 3);
  // Three entries are "all" and the profile's two items; the I-gone item known only from the
  // device's list is not offered.
  EXPECT_EQ(source->itemText(1), "Alpha");
  EXPECT_EQ(source->itemText(2), "beta files");

  device->setCurrentIndex(1);
  EXPECT_EQ(f->historyModel()->rowCount(), 4);
  type->setCurrentIndex(2);  // Restore
  EXPECT_EQ(f->historyModel()->rowCount(), 1);
  type->setCurrentIndex(0);
  source->setCurrentIndex(2);
  EXPECT_EQ(column(f, 2), QStringList({"beta files"}));
  status->setCurrentIndex(7);  // Error
  EXPECT_EQ(f->historyModel()->rowCount(), 1);
  // The source filter still holds "beta files", whose only job ended in an error. The successful
  // jobs are all of I-a, so both filters together leave nothing.
  status->setCurrentIndex(2);  // Success
  EXPECT_EQ(f->historyModel()->rowCount(), 0);

  w->findChild<QToolButton*>("filterToggleButton")->click();
  EXPECT_TRUE(bar->isHidden());
  for (QComboBox* c : {type, status, source, device, w->findChild<QComboBox*>("filterDest")})
    EXPECT_EQ(c->currentIndex(), 0) << c->objectName().toStdString();
  // Entry 0 of the device box means this device, unlike the other boxes, where 0 means all. The
  // reset therefore puts the ID back into the filter, and the job of "other-dev" is hidden again.
  EXPECT_EQ(f->filters().device.toStdString(), me);
  EXPECT_EQ(f->historyModel()->rowCount(), 3);
}

TEST_F(JobHistory, DoubleClickOpensOneReportAndViewLogFollowsTheSelection) {
  const std::string id = addJob(job(100, JobStatus::Success, 110), "100|I|ok\n");
  auto w = open();
  LogBrowserFrame* f = w->jobLog();
  auto* viewLog = w->findChild<QToolButton*>("viewReportButton");
  EXPECT_FALSE(viewLog->isEnabled());
  f->jobList()->setCurrentIndex(f->historyModel()->index(0, 0));
  EXPECT_TRUE(viewLog->isEnabled());

  f->on_jobList_doubleClicked(f->historyModel()->index(0, 3));
  QList<ReportDialog*> reports = f->findChildren<ReportDialog*>();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_EQ(reports[0]->jobId().toStdString(), id);
  EXPECT_TRUE(reports[0]->isModal());
  // The report loads twice, once for the log and once for the properties; the calls are counted
  // only after both are done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reports[0]->loadCount() == 2; }, 60000));
  EXPECT_EQ(srv.Calls("api/v1/user/get-job-log").size(), 1u);
  EXPECT_EQ(srv.Calls("api/v1/user/get-job-properties").size(), 1u);
  // The QPointer turns null when the dialog is deleted, which shows that closing destroys it. The
  // plain pointer in reports must not be used after that.
  QPointer<ReportDialog> report = reports[0];
  report->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return report.isNull(); }));

  // Loading twice in a row runs "list-jobs" once; a double click meanwhile opens nothing.
  const size_t before = srv.Calls("api/v1/user/get-jobs").size();
  QSignalSpy done(f, &LogBrowserFrame::loadingCompleted);
  f->loadJobs();
  f->loadJobs();
  // These checks run before done.wait() turns the event loop, so they see the window while the
  // load is under way.
  EXPECT_FALSE(viewLog->isEnabled());
  f->on_jobList_doubleClicked(f->historyModel()->index(0, 0));
  EXPECT_TRUE(f->findChildren<ReportDialog*>().isEmpty());
  ASSERT_TRUE(done.wait(60000));
  EXPECT_EQ(srv.Calls("api/v1/user/get-jobs").size(), before + 1);
}

TEST_F(JobHistory, AFailedLoadKeepsTheWindowAndARefreshTriesAgain) {
  addJob(job(100, JobStatus::Success, 110));
  // The refresh below expects success with no further scripting, so this fault has to be used up
  // by the first load.
  srv.Script("api/v1/user/get-jobs", tests::support::Fault::WithStatus(500, "oops"));
  QString message;
  // Installed before open(), because the box can appear while open() is still waiting. The text is
  // waited for separately, as loadingCompleted may come before the box.
  pellory::testing::onModalBox([&](QMessageBox* box) { message = box->text(); });
  auto w = open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 60000));
  EXPECT_TRUE(message.startsWith("Failed to retrieve job information.")) << message.toStdString();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->jobLog()->loadFailed());
  EXPECT_EQ(w->jobLog()->historyModel()->rowCount(), 0);
  auto* refresh = w->findChild<QToolButton*>("refreshButton");
  ASSERT_TRUE(refresh->isEnabled());

  QSignalSpy done(w->jobLog(), &LogBrowserFrame::loadingCompleted);
  refresh->click();
  ASSERT_TRUE(done.wait(60000));
  EXPECT_FALSE(w->jobLog()->loadFailed());
  EXPECT_EQ(w->jobLog()->historyModel()->rowCount(), 1);
}

}  // namespace
}  // namespace pellory::mainwindow
