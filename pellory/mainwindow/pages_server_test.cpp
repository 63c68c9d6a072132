// The main window's pages and account entries with the real torvik and the test backup
// server: the Help row's address (caught by a URL handler, no browser starts), History
// with a fresh job history window per visit, and the import wizard started from the
// account list over a real settings file of another product.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include "pellory/mainwindow/jobhistory.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/core/displaytexts.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/server_account.h"
#include "pellory/testing/shell_test_app.h"
#include "pellory/vaults/creationflows.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/destinationlocation.h"
#include "pellory/vaults/importwizard.h"

namespace pellory {

using testing::widget;

// Catches the addresses the GUI asks the desktop to open: a text browser's setSource is
// a slot that takes the address, and it reports each one.
class UrlCatcher {
 public:
  // The lambda keeps a pointer to this object, so a catcher has to stay where it was made. Each
  // address the sink reports is appended in the order it came, which lets a test count the
  // openings as well as read them.
  UrlCatcher() {
    QObject::connect(&sink, &QTextBrowser::sourceChanged, [this](const QUrl& url) { opened.append(url); });
  }
  // Declared before the sink on purpose of order: members are destroyed in reverse, so the sink
  // and its connection are gone before the list that the lambda writes to.
  QList<QUrl> opened;
  QTextBrowser sink;
};

namespace {

// Upper limit in milliseconds for one wait. qWaitFor returns as soon as its condition holds, so
// the length costs time only in a test that fails.
constexpr int kWait = 60000;

// A base without a query gets '?', one with a query gets '&', and one that already ends in '&'
// gets no separator. A base ending in a bare '?' counts as having a query, so the result there
// reads '?&src='.
TEST(HelpAddress, TheQueryIsJoinedWithTheRightSeparator) {
  const struct {
    const char* base;
    const char* address;
  } cases[] = {
      {"https://help.example/", "https://help.example/?src=client-help&client-version=20.2.0"},
      {"https://help.example/?lang=de", "https://help.example/?lang=de&src=client-help&client-version=20.2.0"},
      {"https://help.example/?lang=de&", "https://help.example/?lang=de&src=client-help&client-version=20.2.0"},
      {"https://help.example/?", "https://help.example/?&src=client-help&client-version=20.2.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(MainWindow::helpAddress(c.base), c.address) << c.base;
}

class Pages : public testing::ServerAccountTest {
 protected:
  void SetUp() override {
    ServerAccountTest::SetUp();
    // The handler is process-wide and finds its slot by name, so the sink needs a slot of exactly
    // this name that takes a QUrl.
    QDesktopServices::setUrlHandler("https", &catcher.sink, "setSource");
  }
  void TearDown() override {
    // Left in place, the handler would outlast this test and affect later ones in the same
    // process.
    QDesktopServices::unsetUrlHandler("https");
    ServerAccountTest::TearDown();
  }
  UrlCatcher catcher;
  testing::ShellTestApp shellApp;
};

// Both kinds of help hand the address to the desktop exactly once; they differ in what the window
// itself shows afterwards. Each round builds its window after the branding is set, so neither
// round sees the state the other left.
TEST_F(Pages, HelpOpensTheHelpSiteWithTheClientsQuery) {
  for (bool popup : {false, true}) {
    Branding b = shellApp.app->branding();
    b.HelpURL = "https://help.example/docs?lang=en";
    b.HelpIsPopup = popup;
    shellApp.app->setBranding(b);
    // The reset comes before the clear, because the sink may report the empty address as well, and
    // that must not count as an opening.
    catcher.sink.setSource(QUrl());
    catcher.opened.clear();
    MainWindow w(shellApp.app.get());
    QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
    ASSERT_FALSE(toolbarList->item(4)->isHidden());
    toolbarList->setCurrentRow(4);
    ASSERT_EQ(catcher.opened.size(), 1) << popup;
    EXPECT_EQ(catcher.opened[0].toString(), "https://help.example/docs?lang=en&src=client-help&client-version=20.2.0");
    // A pop-up leaves the toolbar on Backup; otherwise the Help page names the address.
    EXPECT_EQ(toolbarList->currentRow(), popup ? 0 : 4);
    // Toolbar rows and stack pages are numbered differently: Help is row 4 but page 3, as History
    // is row 2 but page 1.
    EXPECT_EQ(widget<QStackedWidget>(&w, "stackedWidget")->currentIndex(), popup ? 0 : 3);
    if (!popup) {
      EXPECT_TRUE(widget<QTextBrowser>(&w, "helpBrowser")->toHtml().contains("client-version=20.2.0"));
    }
  }
  // Without an address the row is hidden and not removed, so item(4) still exists and the rows
  // keep their numbers.
  Branding noHelp = shellApp.app->branding();
  noHelp.HelpURL.clear();
  shellApp.app->setBranding(noHelp);
  MainWindow hidden(shellApp.app.get());
  EXPECT_TRUE(widget<QListWidget>(&hidden, "toolbarList")->item(4)->isHidden());
}

// Leaving the page drops the job history, and coming back makes another. The null window after the
// visit to row 3 is what proves that the second history is not the first one shown again.
TEST_F(Pages, EveryVisitToHistoryBuildsAFreshJobHistory) {
  MainWindow w(nullptr);
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  QStackedWidget* stackedWidget = widget<QStackedWidget>(&w, "stackedWidget");
  QStackedWidget* rightStack = widget<QStackedWidget>(&w, "rightStack");
  toolbarList->setCurrentRow(2);
  EXPECT_EQ(stackedWidget->currentIndex(), 1);
  // A QPointer turns null when its object is deleted, which tells a deleted window from one that
  // is merely hidden.
  QPointer<QWidget> first = w.historyWindow();
  ASSERT_TRUE(first);
  EXPECT_TRUE(qobject_cast<mainwindow::LogBrowserDialog*>(first.data()));
  // The history sits inside the page as a child widget, not as a window of its own.
  EXPECT_FALSE(first->isWindow());
  toolbarList->setCurrentRow(3);
  EXPECT_EQ(stackedWidget->currentIndex(), 2);
  // A deferred delete waits for the event loop, which does not run while the test body holds the
  // thread, so the pending ones are run here before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(w.historyWindow(), nullptr);
  toolbarList->setCurrentRow(2);
  EXPECT_NE(w.historyWindow(), nullptr);
  // Clicking Backup again brings the dashboard back.
  toolbarList->setCurrentRow(0);
  // Row 0 is current already, so a click on it changes no row. The stack is moved off its first
  // page by hand and the click slot called directly, to show that the click alone brings page 0
  // back.
  rightStack->setCurrentIndex(1);
  w.on_toolbarList_itemClicked(toolbarList->item(0));
  EXPECT_EQ(rightStack->currentIndex(), 0);
}

// The settings of another product, where the importer looks for them.
class Import : public Pages {
 protected:
  // Both variables lead into the test's own folder, which holds no product until placeCrashPlan
  // puts one there. The old values have to be saved before they are replaced.
  void SetUp() override {
    Pages::SetUp();
    saveEnv("HOME");
    saveEnv("APPDATA");
    qputenv("HOME", folder.file("home").toUtf8());
    qputenv("APPDATA", folder.file("appdata").toUtf8());
  }
  void TearDown() override {
    // A null value marks a variable that was not set before. It is unset again, because writing an
    // empty value would leave it defined.
    for (auto it = savedEnv.cbegin(); it != savedEnv.cend(); ++it) {
      if (it.value().isNull()) qunsetenv(it.key().constData());
      else qputenv(it.key().constData(), it.value());
    }
    Pages::TearDown();
  }
  // Call this once for a name and before changing it: a second call would replace the saved value
  // with the test's own.
  void saveEnv(const char* name) { savedEnv.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()); }
  // Writes the settings below the folder that HOME names, so Import::SetUp has to have run. The
  // ASSERT leaves only this helper; a test that calls it goes on, and would then notice the
  // missing file as a scan without options.
  void placeCrashPlan(const QByteArray& xml) {
    const QString dir = folder.file("home/AppData/Local/CrashPlan/conf");
    QDir().mkpath(dir);
    QFile f(dir + "/my.service.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
  }
  // The path the compiler recorded may be relative to the build folder or absolute. QDir::filePath
  // handles both, since it returns an absolute path unchanged. A file that cannot be opened gives
  // an empty array, which a test can check before it places the settings.
  static QByteArray sourceFile(const QString& relative) {
    // The test's own source file lies two folders below the repository's top.
    const QString top = QFileInfo(QDir(testing::buildDir()).filePath(QStringLiteral(__FILE__))).dir().filePath("../..");
    QFile f(QDir(top).filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The Dismiss of the job window on the import's second page.
  static QPushButton* dismissButtonOf(vaults::ImportWizard* wiz) {
    // The cast gives null when there is no job window, so ask for the button only after next() has
    // started the import.
    auto* frame = qobject_cast<ProgressBarFrame*>(wiz->jobWindow());
    return frame ? widget<QPushButton>(frame, "dismissButton") : nullptr;
  }
  // Opens the wizard the way a user does, through the account list, and returns it, or null when
  // none is showing. The main window needs an import row; an index of -1 means that it has none.
  vaults::ImportWizard* openImport(MainWindow& w) {
    EXPECT_NE(w.accountRows().import, -1);
    widget<QTreeWidget>(&w, "accountTree")->topLevelItem(w.accountRows().import)->setSelected(true);
    // The row works like a button: its selection is cleared at once, so that choosing it again
    // counts as a new choice.
    EXPECT_TRUE(widget<QTreeWidget>(&w, "accountTree")->selectedItems().isEmpty());
    // The wizard is found among the application's top-level windows. The visibility check passes
    // over one that is closed but not yet deleted.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* wiz = qobject_cast<vaults::ImportWizard*>(top); wiz && wiz->isVisible()) return wiz;
    }
    return nullptr;
  }
  QMap<QByteArray, QByteArray> savedEnv;
};

// Follows one import from the scan through the option and the job to the dismissal, and checks at
// each step the wizard, the main window's job list or the server.
TEST_F(Import, TheChosenProductIsImportedAsAJob) {
  const QByteArray xml = sourceFile("quarnc/tasks/importer/crashplan/testdata/my.service.xml");
  ASSERT_FALSE(xml.isEmpty());
  placeCrashPlan(xml);
  useProfile(R"({"Username":"jobsuser1","Destinations":{"V1":{"Description":"Cloud","DestinationType":1003}}})");
  MainWindow w(nullptr);
  vaults::ImportWizard* wiz = openImport(w);
  ASSERT_TRUE(wiz);
  // The scan runs in the background, so the options appear some time after the wizard does.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !wiz->options().isEmpty(); }, kWait));
  ASSERT_EQ(wiz->options().size(), 1);
  EXPECT_TRUE(wiz->options()[0]->isChecked());
  EXPECT_TRUE(wiz->options()[0]->text().contains("CrashPlan")) << wiz->options()[0]->text().toStdString();
  EXPECT_FALSE(wiz->selectedImportId().isEmpty());
  EXPECT_TRUE(wiz->forwardEnabled());
  EXPECT_EQ(wiz->button(QWizard::NextButton)->text(), "Import");

  wiz->next();
  // next() starts the job before it returns; no wait is needed for the job or its window.
  ASSERT_TRUE(wiz->importJob());
  ASSERT_TRUE(wiz->jobWindow());
  EXPECT_EQ(wiz->jobWindow()->parentWidget(), widget<QFrame>(wiz, "progressArea"));
  // The import is listed with the main window's other jobs, under its key. Dismissing it has to
  // take it out again.
  EXPECT_TRUE(w.jobs().contains(wiz->importJob()->key));
  // The user cannot go on while the job runs; the same check after its end expects the opposite.
  EXPECT_FALSE(wiz->forwardEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return wiz->importJob()->finished; }, kWait));
  EXPECT_FALSE(wiz->importJob()->failed) << wiz->importJob()->statusText.toStdString();
  EXPECT_TRUE(wiz->forwardEnabled());
  const auto jobs = srv.Jobs(kUser);
  ASSERT_EQ(jobs.size(), 1u);
  // The key is copied while the wizard is there, because the dismissal ends the wizard, and the
  // job list is searched for the key afterwards.
  const QString key = wiz->importJob()->key;
  QPointer<vaults::ImportWizard> gone(wiz);
  dismissButtonOf(wiz)->click();
  EXPECT_FALSE(w.jobs().contains(key));
  // The click does not delete the wizard itself, so each pass of the wait runs the pending
  // deletions and looks again.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gone.isNull();
  }, kWait));
}

// The import stores its items and vaults in the server's profile itself. A vault made in
// the GUI after it lands beside them, on the server and in the GUI.
TEST_F(Import, AVaultMadeAfterAnImportIsStoredBesideWhatTheImportAdded) {
  const QByteArray xml = sourceFile("quarnc/tasks/importer/crashplan/testdata/my.service.xml");
  ASSERT_FALSE(xml.isEmpty());
  placeCrashPlan(xml);
  // The vault is in use already: the import's end is the only word that the profile moved.
  useProfile(R"({"Username":"jobsuser1","Destinations":{"V1":{"Description":"Cloud","DestinationType":1003,
      "EncryptedEncryptionKey":"sealed","RepoInitTimestamp":1700000000}}})");
  MainWindow w(nullptr);
  vaults::ImportWizard* wiz = openImport(w);
  ASSERT_TRUE(wiz);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !wiz->options().isEmpty(); }, kWait));
  ProfileManager* pm = ProfileManager::instance();
  // The main window's own save (its time zone) is stored first: the hash before the import.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pm->saveState == ProfileManager::SaveIdle; }, kWait));
  // Serves as the mark of the old profile: a later store that names this hash was based on the
  // state before the import.
  const std::string before = srv.Profile(kUser)->Hash;
  wiz->next();
  ASSERT_TRUE(wiz->importJob());
  ASSERT_TRUE(QTest::qWaitFor([&] { return wiz->importJob()->finished; }, kWait));
  ASSERT_FALSE(wiz->importJob()->failed) << wiz->importJob()->statusText.toStdString();
  // Read from the server and not from the GUI, whose copy may still be the old one at this point.
  const QJsonObject imported = QJsonDocument::fromJson(QByteArray::fromStdString(srv.Profile(kUser)->JSON)).object();
  const QStringList importedItems = imported.value("Sources").toObject().keys();
  ASSERT_FALSE(importedItems.isEmpty());
  dismissButtonOf(wiz)->click();
  // Stores made up to here are left out of the check at the end, which starts at this index.
  const size_t storesBefore = srv.Calls("api/v1/user/set-profile-hash").size();

  // A new vault of the user's own, saved whether or not the GUI's refresh after the
  // import has come back yet.
  QSignalSpy saved(pm, &ProfileManager::savingComplete), failed(pm, &ProfileManager::savingError);
  QString added;
  // The call returns with the editor still open. The new vault's ID arrives through the callback
  // when Save is clicked.
  vaults::newCustomStorageVault([&](const QString& id) { added = id; }, &w);
  auto* editor = testing::shownWindow<vaults::DestinationEditorDialog>();
  ASSERT_TRUE(editor);
  testing::widget<QLineEdit>(editor, "descriptionBox")->setText("Made after the import");
  // Typed key by key: unlike setText, this also emits the line edit's textEdited signal, as a
  // user's typing does.
  QTest::keyClicks(testing::widget<QLineEdit>(editor, "localcopyPathBox"), folder.file("vault2"));
  testing::widget<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Save)->click();
  ASSERT_FALSE(added.isEmpty());
  // A result alone is not enough: the manager must be idle too, so that no save is under way when
  // the server's copy is read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() + failed.count() > 0 && pm->saveState == ProfileManager::SaveIdle; }, kWait));
  // value(0) on an empty list gives a default value, so the message can be built when no save
  // failed.
  EXPECT_EQ(failed.count(), 0) << failed.value(0).value(0).toString().toStdString();
  EXPECT_TRUE(w.findChild<QMessageBox*>("saveErrorBox") == nullptr);

  // The server's copy must hold all three: the new vault, the old one and the imported items. The
  // GUI's copy is then checked for the new vault and the items, and its hash against the server's.
  const QJsonObject stored = QJsonDocument::fromJson(QByteArray::fromStdString(srv.Profile(kUser)->JSON)).object();
  EXPECT_EQ(stored["Destinations"][added]["Description"].toString(), "Made after the import");
  EXPECT_TRUE(stored["Destinations"].toObject().contains("V1"));
  for (const QString& item : importedItems) {
    EXPECT_TRUE(stored["Sources"].toObject().contains(item)) << item.toStdString();
    EXPECT_TRUE(pm->profile().Sources.contains(item)) << item.toStdString();
  }
  EXPECT_TRUE(pm->profile().Destinations.contains(added));
  EXPECT_EQ(pm->profileHash.toStdString(), srv.Profile(kUser)->Hash);
  // The GUI fetched the imported profile before it stored: no save went over a stale copy.
  const auto stores = srv.Calls("api/v1/user/set-profile-hash");
  for (size_t i = storesBefore; i < stores.size(); ++i) {
    EXPECT_NE(stores[i].Field("ProfileHash"), before) << "a save over the profile from before the import";
  }
}

TEST_F(Import, AScanThatFailsOrFindsNothingSaysSo) {
  // Nothing to import on this computer: the real scan.
  {
    // The block ends this window and its wizard before the cases below create theirs.
    MainWindow w(nullptr);
    QString message;
    // Set up before the wizard opens, because the box appears when the scan ends, at a time the
    // test does not control.
    testing::onModalBox([&](QMessageBox* box) { message = box->text(); });
    vaults::ImportWizard* wiz = openImport(w);
    ASSERT_TRUE(wiz);
    QPointer<vaults::ImportWizard> gone(wiz);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, kWait));
    EXPECT_TRUE(message.startsWith("Couldn't find any compatible backup products to import on this device."));
    ASSERT_TRUE(QTest::qWaitFor([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return gone.isNull();
    }, kWait));
  }
  // A scan that fails, or whose output does not read, lists nothing and closes.
  const struct {
    CommandOutput output;
    const char* details;
  } cases[] = {
      {{1, "", QByteArray("reading the settings failed\0rest", 34)}, "reading the settings failed"},
      {{0, "{\"a\": ", ""}, "unterminated object"},
  };
  // The first output has exit code 1 and is explained by its error text. The second has exit code
  // 0 but JSON that breaks off, so its details are the JSON parser's message.
  for (const auto& c : cases) {
    MainWindow w(nullptr);
    vaults::ImportWizard wiz(&w.jobs());
    wiz.show();
    QString message, details;
    testing::onModalBox([&](QMessageBox* box) {
      message = box->text();
      details = box->detailedText();
    });
    // The output is handed over directly, without a real scan. The box has been answered by the
    // time the call returns, so its texts can be checked straight away.
    wiz.gotImportList(c.output);
    EXPECT_TRUE(message.startsWith("Couldn't retrieve product list for import.")) << message.toStdString();
    EXPECT_EQ(details, c.details);
    EXPECT_TRUE(wiz.options().isEmpty());
    EXPECT_FALSE(wiz.isVisible());
  }
}

// The History and Help pages and the import wizard's two pages, photographed.
class DisplayPages : public Import {
 protected:
  void SetUp() override {
    // The skip returns before Import::SetUp. GoogleTest still calls TearDown, which then finds no
    // saved variables to restore.
    if (!testing::hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
    Import::SetUp();
  }
};

TEST_F(DisplayPages, HistoryHelpAndImport) {
  libquarn::BackupJobDetail d;
  d.DeviceID = ownerDeviceId(ProfileManager::instance()->profile()).toStdString();
  d.TotalFiles = 4;
  d.Classification = libquarn::JobClassification::Backup;
  d.SourceGUID = "I1";
  d.DestinationGUID = "V1";
  d.StartTime = 1700000000;
  d.EndTime = 1700000060;
  d.Status = libquarn::JobStatus::Success;
  useFolderBackupProfile(folder.file("Documents"));
  // The job is on record before the window opens, so the history has a row to show.
  addJob(d);
  Branding withHelp = shellApp.app->branding();
  withHelp.HelpURL = "https://help.example/docs";
  shellApp.app->setBranding(withHelp);
  MainWindow w(shellApp.app.get());
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  w.resize(917, 560);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  toolbarList->setCurrentRow(2);
  auto* history = qobject_cast<mainwindow::LogBrowserDialog*>(w.historyWindow());
  ASSERT_TRUE(history);
  // The rows arrive after the page does; without this wait the photograph could show an empty
  // history.
  ASSERT_TRUE(QTest::qWaitFor([&] { return history->jobLog()->historyModel()->rowCount() > 0; }, kWait));
  testing::saveScreenshot(&w, "main_window_history_page");
  toolbarList->setCurrentRow(4);
  testing::saveScreenshot(&w, "main_window_help_page");

  const QByteArray xml = sourceFile("quarnc/tasks/importer/crashplan/testdata/my.service.xml");
  placeCrashPlan(xml);
  // Row 3 leads to the page with the account list, where openImport finds its row.
  toolbarList->setCurrentRow(3);
  vaults::ImportWizard* wiz = openImport(w);
  ASSERT_TRUE(wiz);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !wiz->options().isEmpty(); }, kWait));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wiz));
  // An option can exist before it is on screen, so its visibility is awaited separately.
  ASSERT_TRUE(QTest::qWaitFor([&] { return wiz->options()[0]->isVisible(); }, kWait));
  testing::saveScreenshot(wiz, "import_wizard_options");
  wiz->next();
  // The photograph shows the job at its end, with Dismiss in place of Cancel.
  ASSERT_TRUE(QTest::qWaitFor([&] { return wiz->importJob()->finished; }, kWait));
  testing::saveScreenshot(wiz, "import_wizard_progress");
  dismissButtonOf(wiz)->click();
}

}  // namespace
}  // namespace pellory
