// The job windows in the German catalogue: their classes live in a namespace, so their
// texts are looked up under the qualified class names; a catalogue filed under the bare
// names would leave them English. Under a real display, pictures of the German windows
// show whether the longer texts still fit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include "pellory/core/displaytexts.h"
#include "pellory/core/format.h"
#include "pellory/mainwindow/jobhistory.h"
#include "pellory/mainwindow/jobreport.h"
#include "pellory/mainwindow/overviewpane.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/server_account.h"

namespace pellory::mainwindow {
namespace {

using testing::widget;

// Installs the German catalogue and locale around each test. Both apply to the whole process, so
// TearDown has to take them back or later tests would run in German.
class GermanJobWindows : public pellory::testing::ServerAccountTest {
 protected:
  void SetUp() override {
    ServerAccountTest::SetUp();
    // A missing catalogue ends SetUp here and gtest leaves out the test body, instead of reporting
    // each text as a wrong translation.
    ASSERT_TRUE(german.load(QStringLiteral(":/locale/de_DE/LC_MESSAGES/quarnqt")));
    // Comes before any window is built, since a text that was looked up earlier would stay in
    // English.
    QCoreApplication::installTranslator(&german);
    useLocaleOfLanguage(QStringLiteral("de_DE"));
    useProfile(R"({"Username":"jobsuser1","AccountName":"Konto",
      "Sources":{"I1":{"Description":"Dokumente"}},
      "Destinations":{"V1":{"Description":"Büro-NAS","DestinationType":1002}}})");
  }
  void TearDown() override {
    // The translator is taken out while the member still exists, and the locale goes back to the
    // system's, before the account is torn down.
    QCoreApplication::removeTranslator(&german);
    QLocale::setDefault(QLocale::system());
    ServerAccountTest::TearDown();
  }
  // A job without an end time, sizes or counts. It belongs to the device that ownerDeviceId finds
  // in the profile, and its IDs match the names "Dokumente" and "Büro-NAS" set above.
  std::string addRunningJob() {
    libquarn::BackupJobDetail d;
    d.Classification = libquarn::JobClassification::Backup;
    d.Status = libquarn::JobStatus::Running;
    d.StartTime = 1700000000;
    d.SourceGUID = "I1";
    d.DestinationGUID = "V1";
    d.DeviceID = ownerDeviceId(ProfileManager::instance()->profile()).toStdString();
    d.ClientVersion = "20.2.0";
    return addJob(d, "100|I|ok\n");
  }
  QTranslator german;
};

TEST_F(GermanJobWindows, HistoryFiltersColumnsAndEmptyCells) {
  addRunningJob();
  LogBrowserDialog w;
  // Made before show(), so that a load which the window starts on showing can't finish unseen.
  QSignalSpy done(w.jobLog(), &LogBrowserFrame::loadingCompleted);
  w.show();
  ASSERT_TRUE(done.wait(60000));
  EXPECT_EQ(w.windowTitle(), "Protokolle");
  EXPECT_EQ(w.findChild<QToolButton*>("viewReportButton")->text(), "Protokoll anzeigen");
  EXPECT_EQ(w.findChild<QToolButton*>("filterToggleButton")->toolTip(), "Auftragsliste filtern");
  EXPECT_EQ(w.findChild<QComboBox*>("filterType")->itemText(0), "Alle Typen");
  EXPECT_EQ(w.findChild<QComboBox*>("filterStatus")->itemText(1), "Alle Fehlerstatus");
  EXPECT_EQ(w.findChild<QComboBox*>("filterDevice")->itemText(0), "Mein Gerät");
  QAbstractItemModel* m = w.jobLog()->historyModel();
  // Columns are addressed by position, so a new column in front of these would shift the numbers.
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Geschütztes Element");
  EXPECT_EQ(m->headerData(6, Qt::Horizontal).toString(), "Dauer");
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->index(0, 5).data().toString(), "k. A.");  // a running job has no end
}

TEST_F(GermanJobWindows, ReportCaptionsTabsAndPlainText) {
  const std::string id = addRunningJob();
  ReportDialog* r = openReport(QString::fromStdString(id), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r->loadCount() == 2; }, 60000));
  // The captions are found by their object names, which stay the same in each language.
  EXPECT_EQ(r->findChild<QLabel*>("label_7")->text(), "Benutzername:");
  EXPECT_EQ(r->findChild<QLabel*>("label_17")->text(), "Speichertresor:");
  EXPECT_EQ(r->findChild<QToolButton*>("actionCopy_to_clipboard")->text(), "In die Zwischenablage kopieren");
  auto* tabs = r->findChild<QTabWidget*>("tabWidget");
  EXPECT_EQ(tabs->tabText(0), "Bericht");
  EXPECT_EQ(tabs->tabText(1), "Dateien");
  // The placeholders are filled after translation.
  const QString text = r->reportAsText();
  EXPECT_TRUE(text.contains("Benutzername: jobsuser1")) << text.toStdString();
  EXPECT_TRUE(text.contains("Geschütztes Element: Dokumente")) << text.toStdString();
  r->close();
}

TEST_F(GermanJobWindows, JobWindowAndItemOverview) {
  // The title is passed in as ready text and isn't looked up in the catalogue. The model is never
  // started, so this test looks at captions alone and runs no backup.
  auto m = std::make_shared<ProgressBarModel>(QStringLiteral("Sicherung von Dokumente"));
  ProgressBarFrame w(m);
  EXPECT_EQ(w.findChild<QLabel*>("label_2")->text(), "Status:");
  // Reads the caption through Qt's property system, which works for any widget class with a "text"
  // property, so the test needn't know the button's type.
  EXPECT_EQ(w.findChild<QWidget*>("dismissButton")->property("text").toString(), "Schließen");
  EXPECT_EQ(w.findChild<QWidget*>("viewLogsButton")->property("text").toString(), "Protokolle...");

  SourceOverviewFrame o(QStringLiteral("I1"));
  EXPECT_EQ(widget<QLabel>(&o, "label_2")->text(), "Aufgaben");
  EXPECT_EQ(widget<QPushButton>(&o, "backupNowButton")->text(), "Jetzt sichern");
  EXPECT_EQ(widget<QLabel>(&o, "label")->text(), "Verlauf");
}

// An empty subclass gives the picture test a suite name of its own, while the German SetUp and
// TearDown still apply.
class DisplayGermanJobWindows : public GermanJobWindows {};

TEST_F(DisplayGermanJobWindows, HistoryAndReport) {
  // The check stands in the body because the inherited SetUp doesn't look for a display. The
  // account and the catalogue are therefore already prepared when the test skips.
  if (!pellory::testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
  const std::string id = addRunningJob();
  {
    // The inner block destroys the history window before the report opens, so the two pictures
    // don't share the screen.
    LogBrowserDialog w;
    QSignalSpy done(w.jobLog(), &LogBrowserFrame::loadingCompleted);
    w.show();
    ASSERT_TRUE(done.wait(60000));
    w.findChild<QToolButton*>("filterToggleButton")->click();
    pellory::testing::settle();
    pellory::testing::saveScreenshot(&w, "LogBrowserDialog_de");
  }
  ReportDialog* r = openReport(QString::fromStdString(id), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return r->loadCount() == 2; }, 60000));
  pellory::testing::settle();
  pellory::testing::saveScreenshot(r, "ReportDialog_de");
  r->close();
}

}  // namespace
}  // namespace pellory::mainwindow
