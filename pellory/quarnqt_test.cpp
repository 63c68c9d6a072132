/*
 * Drives the application object in-process: tests feed it the output and ends of its children by
 * hand and check the windows, jobs, credentials and exits that follow. The Shell fixture gives
 * each test its own registry file, data folder and installation folder, and hooks that record an
 * exit instead of making it, so an object that has "quit" can still be inspected. The profile
 * manager, the environment and the interface language belong to the whole process and are put back
 * between tests or cases. Registry values, branding file, standard input and arguments have to be
 * in place before `make`, because the constructor reads them.
 */
#include "pellory/quarnqt.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QTimer>

#include <QMessageBox>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QFileInfo>
#include <QComboBox>
#include <QTest>
#include <QTimeZone>
#include <QTranslator>
#include <QTreeWidgetItemIterator>
#include <QPushButton>
#include <QSignalSpy>

#include "pellory/core/displaytexts.h"
#include "pellory/heldchangesbox.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/editors/windiskframe.h"
#include "pellory/mainwindow/dashboardframe.h"
#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/core/profilemanager.h"
#include "pellory/progressbardialog.h"
#include "pellory/startup.h"
#include "pellory/editors/itemsframetesting.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/vaults/importwizard.h"
#include "lib/registry/registry.h"

namespace pellory {
namespace {

using testing::widget;

// What the application object did instead of leaving the process.
struct Exits {
  // A quit appends here and returns, so a list of exactly one status also proves that the object
  // did not quit twice.
  QList<int> statuses;
  // Two entries for one box, so a size of 2 means that a single box was shown.
  QStringList errorBoxes;  // message, then details
  QStringList started;
  // What the start hook returns. Empty counts as a successful start; any text is the reason it
  // failed.
  QString startFailure;
  // What the standard-input hook returns; without a value it is as if no line could be read.
  std::optional<QByteArray> stdinLine;
};

// The hooks hold a reference to `e`, so it has to outlive the application object. They read it
// when they are called, so a test may set `startFailure` after the object is made, and `exits =
// Exits{}` clears the record without cutting the hooks off. Since `endProcess` returns here, code
// after a quit runs on, which the object's callers have to allow for.
QuarnQT::Hooks recordingHooks(Exits& e) {
  QuarnQT::Hooks h;
  h.endProcess = [&e](int status) { e.statuses.append(status); };
  // The program is recorded before the outcome is known, so a start that fails appears in
  // `started` as well.
  h.startDetached = [&e](const QString& program) {
    e.started.append(program);
    return e.startFailure;
  };
  h.errorBox = [&e](const QString& message, const QString& details, QWidget*) { e.errorBoxes << message << details; };
  h.readStdinLine = [&e] { return e.stdinLine; };
  return h;
}

// A clean session and registry, and an installation folder as the current folder.
class Shell : public ::testing::Test {
 protected:
  // Both variables have to point into the temporary folder before an application object is made,
  // or it would read the real user's registry file and legacy sign-in. The default script makes a
  // child fail with "not this time" on its error stream, a text that some tests look for later in
  // a box.
  void SetUp() override {
    qputenv("QUARN_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.json")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    // The manager is one object for the whole process, so a sign-in or a profile left by an
    // earlier test would otherwise decide what this one shows.
    ProfileManager::instance()->credentials = SessionCredentials{};
    testing::serverProfile(UserProfileConfig{}, ProfileManager::instance());
    // This computer's zone: a main window built here saves no profile for it.
    testing::changeServerProfile([&](UserProfileConfig& p) { p.LocalTimezone = QString::fromUtf8(QTimeZone::systemTimeZoneId()); }, ProfileManager::instance());
    // Children that are started fail plainly unless a test says otherwise.
    folder.installScript("echo 'not this time' >&2\nexit 1\n");
  }
  // Tests make their application objects as locals, so those are gone by now and nothing reads the
  // variables after they are unset. The interface language is process-wide and several tests
  // change it, so it goes back to the default here.
  void TearDown() override {
    qunsetenv("QUARN_REGISTRY_FILE");
    qunsetenv("XDG_DATA_HOME");
    setInterfaceLanguage(QStringLiteral("en_US"));
  }
  // Makes the object without starting a fence: a test plays the fence itself through
  // `onFenceStdout` or skips it with `setFenceState`. The returned object must not outlive the
  // fixture, whose `exits` its hooks write to.
  std::unique_ptr<QuarnQT> make(const QStringList& args = {"pellory"}) {
    return std::make_unique<QuarnQT>(args, recordingHooks(exits));
  }
  // Creates missing parent folders and replaces an existing file, so a loop can write the same
  // path for each case. A failed open records a fatal failure but leaves only this helper; the
  // calling test runs on.
  void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // A fresh folder for each test, because the framework builds a new fixture object each time; it
  // is removed with the fixture.
  QTemporaryDir home;
  testing::InstallFolder folder;
  Exits exits;
};

// --- the dispatcher's lines -------------------------------------------------------------

const QByteArray kRef1 = "0f8fad5b-d9cb-469f-a165-70867728950e";
const QByteArray kRef2 = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
// The stream sends this job a message before it exists, starts it near the end and never ends it,
// so it is the one job still running afterwards.
const QByteArray kRef3 = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";

// Leaves three jobs behind: the first ended with 0, the second with something that is no number,
// the third still running. The consent is "prevent" near the top and "allow" on the last line, so
// a last line lost at a chunk's edge would leave the flag off and be noticed. Lines that must
// change nothing, such as a second start of the same job or a message after its end, stand between
// the others.
QByteArray dispatcherStream() {
  return "DCONTROL YOU_ARE_LISTENING\n"
         "DCONTROL ALLOWFILENAMES prevent\n"
         "DCONTROL RPC_ENDPOINT 6fa459ea-ee8a-3ca4-894e-db77e160355e\n"
         "PING\n"
         "DCONTROL JOBSTART " + kRef1 + " S1\n"
         "DCONTROL JOBSTART " + kRef1 + " again\n"       // the same job: nothing
         "DCONTROL JOBTERMKEY " + kRef1 + " key-of-job-1\n"
         "DCONTROL JOBMSG " + kRef1 + " CONTROL RANGE 0 100\n"
         "DCONTROL JOBMSG " + kRef1 + " CONTROL PROGRESS 1|40%|1 MB|40|100|1|2|0|40|0|00:05\n"
         "DCONTROL JOBMSG " + kRef3 + " for nobody\n"     // an unknown job: ignored
         "DCONTROL JOBSTART " + kRef2 + " \n"             // a job without description
         "DCONTROL JOBMSG " + kRef2 + " Backing up...\n"
         "DCONTROL JOBEND " + kRef1 + " 0\n"
         "DCONTROL JOBMSG " + kRef1 + " after the end\n"  // ignored
         "DCONTROL JOBEND " + kRef2 + " x\n"
         "DCONTROL JOBSTART " + kRef3 + " S2\n"
         "DCONTROL JOBTERMKEY " + kRef3 + " key-3\n"
         "DCONTROL ALLOWFILENAMES allow\n";
}

// What the lines did, in one text.
QString effects(QuarnQT& app) {
  // Collects end states that two runs can be compared by. For the first job of the stream the
  // entry begins "[S1|key-of-job-1|Working...|100|", then come the maximum, the two flags as 1 or
  // 0 and the exit code. The jobs stay in the order in which the list holds them, so a changed
  // order shows up as a difference too.
  QStringList out;
  out << QStringLiteral("allow=%1").arg(app.allowsFileNames());
  out << QStringLiteral("running=%1").arg(QString::fromLatin1(QByteArrayList(app.jobs().relayedRefs()).join(',')));
  for (const ProgressBarModelPtr& m : app.jobs().list()) {
    out << QStringLiteral("[%1|%2|%3|%4|%5|%6|%7|%8]")
               .arg(m->title, m->terminationKey, m->statusText)
               .arg(m->value)
               .arg(m->maximum)
               .arg(m->finished)
               .arg(m->failed)
               .arg(m->exitCode);
  }
  out << QStringLiteral("exits=%1").arg(app.fenceState());
  return out.join(' ');
}

// Feeds the whole stream as one chunk and reads the models at once, with no turn of the event
// loop. Job output is normally handed over once per display interval, so this also demands that a
// job's end brings its model up to date without waiting for that interval.
TEST_F(Shell, DispatcherLinesFollowTheJobs) {
  // The jobs' items are listed, so that each row has a parent of its own and no finished
  // row gives way to a later one.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Sources["S1"] = SourceConfig{}; }, ProfileManager::instance());
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Sources["S2"] = SourceConfig{}; }, ProfileManager::instance());
  auto app = make();
  app->ensureMainWindow();
  app->onDispatcherStdout(dispatcherStream());
  EXPECT_TRUE(app->allowsFileNames());
  // The first two jobs have ended and left the relayed references, but they stay in `list()`,
  // which is why its size is 3 and the jobs can be found there by their order of arrival.
  ASSERT_EQ(app->jobs().relayedRefs(), QList<QByteArray>{kRef3});
  ASSERT_EQ(app->jobs().list().size(), 3);
  const ProgressBarModelPtr one = app->jobs().list()[0];
  EXPECT_EQ(one->title, "S1");
  EXPECT_EQ(one->terminationKey, "key-of-job-1");
  EXPECT_TRUE(one->finished);
  EXPECT_FALSE(one->failed);
  // The last progress line said 40 of 100; the successful end is what takes the bar to 100.
  EXPECT_EQ(one->value, 100);
  EXPECT_EQ(one->statusText, "Working...");  // the line after the end changed nothing
  const ProgressBarModelPtr two = app->jobs().list()[1];
  // The start line holds the reference, a space and nothing more, which gives an empty title and
  // not a rejected line.
  EXPECT_EQ(two->title, "");
  EXPECT_TRUE(two->finished);
  EXPECT_TRUE(two->failed);
  EXPECT_EQ(two->exitCode, 1);  // "x" is no exit code: a failure
  const ProgressBarModelPtr three = app->jobs().list()[2];
  EXPECT_TRUE(three->started);
  EXPECT_FALSE(three->finished);
  EXPECT_EQ(three->terminationKey, "key-3");
  EXPECT_TRUE(exits.statuses.isEmpty());
}

// No end line comes here, so only the timed hand-over can bring the 40 to the model. The wait runs
// the event loop that the timer needs; its 5000 ms is an upper bound for a slow machine, not the
// interval.
TEST_F(Shell, JobOutputReachesItsModelWithinAnInterval) {
  auto app = make();
  app->ensureMainWindow();
  app->onDispatcherStdout("DCONTROL JOBSTART " + kRef1 + " S1\nDCONTROL JOBMSG " + kRef1 + " CONTROL RANGE 0 100\n"
                          "DCONTROL JOBMSG " + kRef1 + " CONTROL PROGRESS 1|40%|1 MB|40|100|1|2|0|40|0|00:05\n");
  const ProgressBarModelPtr m = app->jobs().list().at(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->value == 40; }, 5000));
  EXPECT_EQ(m->statusText, "Working...");
  EXPECT_FALSE(m->finished);
}

// Compares the end state for each possible cut with that of the uncut stream. Cuts at 0 and at the
// full size are left out, since they are the uncut stream again.
TEST_F(Shell, DispatcherLinesSplitAnywhereReadTheSame) {
  const QByteArray stream = dispatcherStream();
  QString whole;
  {
    // The inner block ends this object before the loop makes the next, so two application objects
    // never share the one profile manager.
    auto app = make();
    app->ensureMainWindow();
    app->onDispatcherStdout(stream);
    whole = effects(*app);
  }
  // The progress model's bar is the only thing the split could move midway: the end
  // state must match for every cut.
  for (int cut = 1; cut < stream.size(); ++cut) {
    // Each cut needs a new object, as jobs and unfinished lines would otherwise carry over. A cut
    // at 5 delivers "DCONT" and then "ROL YOU_ARE_LISTENING...": the first part has to wait in the
    // line buffer, because acting on it or dropping it would change the result.
    auto app = make();
    app->ensureMainWindow();
    app->onDispatcherStdout(stream.left(cut));
    app->onDispatcherStdout(stream.mid(cut));
    ASSERT_EQ(effects(*app), whole) << "cut at " << cut;
  }
  EXPECT_TRUE(exits.statuses.isEmpty());
}

// The consent is compared exactly: another case, an empty value and a trailing space are all
// unknown. Such a value ends the GUI with 1 and without a box, and the exit is put off until the
// chunk's remaining lines are handled.
TEST_F(Shell, AnUnknownConsentEndsTheGuiAfterTheChunk) {
  for (const QByteArray& value : {QByteArray("Allow"), QByteArray(""), QByteArray("allow ")}) {
    SCOPED_TRACE(value.toStdString());
    exits = Exits{};
    auto app = make();
    app->ensureMainWindow();
    // "DCONTROL ALLOWFILENAMES " is 8 + 1 + 14 + 1 = 24 characters, so a cut at 24 leaves the
    // first part without a value and without a line feed. No exit may follow from that part,
    // although its text alone looks like an empty consent.
    const QByteArray chunk = "DCONTROL ALLOWFILENAMES " + value + "\nDCONTROL JOBSTART " + kRef1 + " S1\n";
    // Split just before the value: the line is still read whole.
    app->onDispatcherStdout(chunk.left(24));
    EXPECT_TRUE(exits.statuses.isEmpty());
    app->onDispatcherStdout(chunk.mid(24));
    EXPECT_EQ(exits.statuses, QList<int>{1});
    EXPECT_EQ(app->jobs().relayedRefs().size(), 1);  // the rest of the chunk was handled first
    EXPECT_TRUE(exits.errorBoxes.isEmpty());
  }
}

TEST_F(Shell, NewsAndALastLineWithoutLineFeed) {
  auto app = make();
  app->ensureMainWindow();
  // Two news lines give two requests; they are not merged into one. The empty line after them is
  // passed over.
  app->onDispatcherStdout("DCONTROL NEWSUPDATE\nDCONTROL NEWSUPDATE\n\n");
  EXPECT_EQ(app->mainWindow()->dashboard()->newsRequests(), 2);
  app->onDispatcherStdout("DCONTROL JOBSTART " + kRef2 + " S9");
  EXPECT_TRUE(app->jobs().relayedRefs().isEmpty());  // not complete yet
  // The end of the stream completes the buffered line, so the job is started before the lost
  // connection is reported. The exit code 0 does not make this a good end: unless a restart was
  // asked for, the listener's end is a lost connection, and its error text becomes the details of
  // the box.
  app->onDispatcherExit(CommandOutput{0, {}, "relay stopped\n"});
  EXPECT_EQ(app->jobs().relayedRefs().size(), 1);  // read when the stream ended
  ASSERT_EQ(exits.errorBoxes.size(), 2);
  EXPECT_EQ(exits.errorBoxes[0], "Lost connection to local service.");
  EXPECT_EQ(exits.errorBoxes[1], "relay stopped\n");
  EXPECT_EQ(exits.statuses, QList<int>{1});
}

// Follows a sign-out from the dispatcher's line to the restart. The line sets the restart flag and
// starts the child that makes the delegate forget the account; the restart itself waits until the
// listener ends.
TEST_F(Shell, LogoutRestartsWhenTheListenerEnds) {
  folder.installScript("echo \"$@\" >> calls.txt\nexit 0\n");
  auto app = make();
  app->ensureMainWindow();
  app->onDispatcherStdout("DCONTROL LOGOUT\n");
  EXPECT_TRUE(app->restartsOnDispatcherExit());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder.file("calls.txt")); }, 60000));
  QFile calls(folder.file("calls.txt"));
  // The shell creates the file when it opens it for the redirection and writes afterwards, so the
  // file can exist while it is still empty. Waiting for a size as well keeps the read below from
  // coming too early.
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() > 0; }, 60000));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  EXPECT_EQ(calls.readAll(), "cmd -Action unauth-delegate -ValidateConfig=false\n");

  // The same end that would otherwise be a lost connection is now the awaited one: the program is
  // started again, then the old process quits with 0 and shows no box.
  app->onDispatcherExit(CommandOutput{0, {}, {}});
  EXPECT_EQ(exits.started, QStringList{QCoreApplication::arguments().first()});  // no arguments: not in the background
  EXPECT_EQ(exits.statuses, QList<int>{0});
  EXPECT_TRUE(exits.errorBoxes.isEmpty());
}

// Sets the flag directly, so no sign-out child is needed to reach the restart. When the new
// instance cannot start, the reason from the start hook has to appear in the box's details, and
// the status is 1 so that the caller can tell this from a restart that worked.
TEST_F(Shell, ARestartThatCannotStartSaysSoAndFails) {
  exits.startFailure = QStringLiteral("No such file or directory");
  auto app = make();
  app->setRestartOnDispatcherExit(true);
  app->onDispatcherExit(CommandOutput{});
  ASSERT_EQ(exits.errorBoxes.size(), 2);
  EXPECT_TRUE(exits.errorBoxes[1].contains("No such file or directory"));
  EXPECT_EQ(exits.statuses, QList<int>{1});
}

// --- the fence ----------------------------------------------------------------------------

TEST_F(Shell, FenceStates) {
  {
    // The half line "YOUARE CLI" must not be taken for an answer, so the state stays at 300,
    // waiting. With "ENT" and the line feed it becomes 303: another GUI is already there, and this
    // one quits with 0.
    auto app = make();
    app->onFenceStdout("YOUARE CLI");
    EXPECT_EQ(app->fenceState(), 300);
    app->onFenceStdout("ENT\n");
    EXPECT_EQ(app->fenceState(), 303);
    EXPECT_EQ(exits.statuses, QList<int>{0});
    app->onFenceExit(CommandOutput{1, {}, "gone"});
    EXPECT_TRUE(exits.errorBoxes.isEmpty());  // a secondary GUI ends quietly
  }
  exits = Exits{};
  {
    // The "PING" before the answer is skipped. "SERVER" makes this GUI the first, state 301, and
    // starts the child that asks for the delegate's status, whose reply arrives later through the
    // event loop.
    auto app = make();
    app->onFenceStdout("PING\nYOUARE SERVER\n");
    EXPECT_EQ(app->fenceState(), 301);
    app->onFenceStdout("YOUARE CLIENT\n");  // outside the waiting state: nothing
    EXPECT_EQ(app->fenceState(), 301);
    // The delegate-status child failed (the script): nobody signed in, the tray shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->trayIcon() != nullptr; }, 60000));
    EXPECT_EQ(widget<QAction>(app->trayIcon()->menu(), "statusAction")->text(), "Not logged in");
    // For the first GUI the fence has to last as long as the process, so its end is a lost
    // connection with a box and status 1, unlike the quiet end of the secondary one above.
    app->onFenceExit(CommandOutput{1, {}, "The delegate is not running"});
    EXPECT_EQ(exits.errorBoxes, (QStringList{"Lost connection to local service.", "The delegate is not running"}));
    EXPECT_EQ(exits.statuses, QList<int>{1});
  }
}

// A fence that never says whether this GUI is the first: after the bound, one box and
// the end, rather than no window for ever.
TEST_F(Shell, AFenceThatNeverAnswersEndsTheGuiWithOneBox) {
  // The children are called as "cmd -Action <name>", so the third argument is the action. The
  // fence hangs while other children fail at once. `exec` puts the sleep in the shell's own
  // process, so ending the child ends the sleep too and leaves no stray process behind for ten
  // minutes.
  folder.installScript("if [ \"$3\" = fence ]; then exec sleep 600; fi\nexit 1\n");
  auto app = make();
  // 2000 ms in place of the default 15000 keeps the test short, and the box states it as "2
  // seconds". It is set before `startFence`, which begins the wait.
  app->setFenceWaitLimit(2000);
  app->startFence();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !exits.statuses.isEmpty(); }, 60000));
  EXPECT_EQ(exits.errorBoxes, (QStringList{"The local service did not answer in time.", "No answer came within 2 seconds."}));
  EXPECT_EQ(exits.statuses, QList<int>{1});
  EXPECT_EQ(app->fenceState(), QuarnQT::FenceWaiting);
  // The fence's end that follows adds no second box.
  app->onFenceExit(CommandOutput{1, {}, "gone"});
  EXPECT_EQ(exits.errorBoxes.size(), 2);
}

// Background mode lasts until a window is asked for. The first request from the fence is therefore
// ignored, `showInterface` ends the mode, and after that the same line from the fence does show
// the window.
TEST_F(Shell, ShowMainWindowFromTheFence) {
  auto app = make({"pellory", "--background"});
  app->setFenceState(QuarnQT::FenceSignedIn);
  app->ensureMainWindow();
  app->onFenceStdout("PING\nSHOWMAINWINDOW\n");
  EXPECT_FALSE(app->mainWindow()->isVisible());  // started in the background: ignored
  app->showInterface();                          // the tray's "Show interface..."
  EXPECT_TRUE(app->mainWindow()->isVisible());
  app->mainWindow()->hide();
  app->onFenceStdout("PING\nSHOWMAINWINDOW\n");  // two lines in one chunk
  EXPECT_TRUE(app->mainWindow()->isVisible());

  // The window is still open from the step before. The policy has to do more than refuse a later
  // opening: after the next request the open window must be gone as well.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.PreventOpenAppUI = true; }, ProfileManager::instance());
  app->onFenceStdout("SHOWMAINWINDOW\n");
  EXPECT_FALSE(app->mainWindow()->isVisible());
}

// The tray icon: a double click shows the interface, a single click does not; "Show
// interface..." is there only while the account's policy lets the window open.
TEST_F(Shell, TheTrayIconOpensOnADoubleClickAndFollowsThePolicy) {
  auto app = make({"pellory", "--background"});
  app->setFenceState(QuarnQT::FenceSignedIn);
  app->ensureMainWindow();
  // The values are state 2 (unlocked), name, password, server, automatic sign-in on, file names
  // not hidden. The tray icon is made directly, without a reply from the delegate.
  app->createTrayIcon(DelegateStatus{2, "user01", "secret", "https://s/", true, false});
  ASSERT_NE(app->trayIcon(), nullptr);
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
    // The signal is raised by hand, so the test needs no desktop with a tray area and no real
    // clicks.
    emit app->trayIcon()->activated(reason);
    EXPECT_FALSE(app->mainWindow()->isVisible()) << int(reason);
  }
  emit app->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(app->mainWindow()->isVisible());
  app->mainWindow()->hide();

  testing::changeServerProfile([](UserProfileConfig& p) { p.Policy.PreventOpenAppUI = true; });
  // The icon takes up the policy when the profile manager reports a refresh, so changing the
  // profile has to be followed by this signal before the menu is checked.
  emit ProfileManager::instance()->refreshComplete();
  EXPECT_FALSE(widget<QAction>(app->trayIcon()->menu(), "showInterfaceAction")->isVisible());
  // A hidden menu entry does not stop a double click, which goes its own way to the interface; it
  // has to respect the policy by itself.
  emit app->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_FALSE(app->mainWindow()->isVisible());
  testing::changeServerProfile([](UserProfileConfig& p) { p.Policy.PreventOpenAppUI = false; });
  emit ProfileManager::instance()->refreshComplete();
  EXPECT_TRUE(widget<QAction>(app->trayIcon()->menu(), "showInterfaceAction")->isVisible());
}

// A save that fails leaves the changes held: the tray's tooltip says that they wait,
// until a save stores them.
TEST_F(Shell, TheTraySaysWhenChangesWaitForTheServer) {
  auto app = make({"pellory", "--background"});
  app->setFenceState(QuarnQT::FenceSignedIn);
  app->ensureMainWindow();
  app->createTrayIcon(DelegateStatus{2, "user01", "secret", "https://s/", true, false});
  ASSERT_NE(app->trayIcon(), nullptr);
  // The tooltip without held changes serves as the baseline for both checks, so they do not depend
  // on the product's name.
  const QString product = app->trayIcon()->toolTip();
  ProfileManager* pm = ProfileManager::instance();
  pm->setAccountName("Not sent");
  // The spies are connected before the save starts, so a result cannot arrive unseen. The default
  // script fails, so the first save ends in `savingError`.
  QSignalSpy failed(pm, &ProfileManager::savingError), saved(pm, &ProfileManager::savingComplete);
  pm->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, int(tests::support::kWaitLimit.count())));
  EXPECT_EQ(app->trayIcon()->toolTip(), product + "\nYour changes wait to be sent to the server.");
  // The server takes the next save ("set-profile" prints the new hash).
  folder.installScript("cat >/dev/null\necho 'ProfileHash h2'\nexit 0\n");
  pm->save();
  // Waits for either outcome, so a second failure ends the wait at once; the next check then
  // prints its reason instead of a bare timeout.
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1 || failed.count() == 2; }, int(tests::support::kWaitLimit.count())));
  ASSERT_EQ(saved.count(), 1) << failed.last().at(0).toString().toStdString();
  EXPECT_EQ(app->trayIcon()->toolTip(), product);
  // The failed save may have opened the main window's save box, which would otherwise stay open.
  // It is looked up and not assumed, since a successful save could have removed it.
  if (auto* box = app->mainWindow()->findChild<QMessageBox*>("saveErrorBox")) box->done(QMessageBox::Close);
}

// The tray's Quit ends the GUI at once when nothing is held; with profile changes held
// it asks first, and Cancel keeps the GUI running, Discard ends it without them.
TEST_F(Shell, QuitAsksWhatBecomesOfHeldChanges) {
  auto app = make({"pellory", "--background"});
  app->setFenceState(QuarnQT::FenceSignedIn);
  app->createTrayIcon(DelegateStatus{2, "user01", "secret", "https://s/", true, false});
  ASSERT_NE(app->trayIcon(), nullptr);
  ProfileManager* pm = ProfileManager::instance();
  pm->setAccountName("Not sent");
  ASSERT_TRUE(pm->hasHeldChanges());
  // Looks through the top-level windows until the question is visible and returns null when the
  // wait runs out, which is why callers assert the result. Asking for visibility passes over a box
  // that was answered earlier but not yet deleted. The wait's own result is dropped because
  // `found` says the same.
  const auto question = [] {
    QMessageBox* found = nullptr;
    static_cast<void>(QTest::qWaitFor([&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == "heldChangesBox" && top->isVisible()) found = qobject_cast<QMessageBox*>(top);
      }
      return found != nullptr;
    }));
    return found;
  };
  widget<QAction>(app->trayIcon()->menu(), "quitAction")->trigger();
  QMessageBox* box = question();
  ASSERT_TRUE(box);
  EXPECT_TRUE(exits.statuses.isEmpty());
  // Cancel has to leave two things alone: no exit is recorded, and the held account name is still
  // in the profile, ready for the next quit.
  QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
  EXPECT_TRUE(exits.statuses.isEmpty());
  EXPECT_EQ(pm->profile().AccountName, "Not sent");

  widget<QAction>(app->trayIcon()->menu(), "quitAction")->trigger();
  box = question();
  ASSERT_TRUE(box);
  // Discard goes back to the server's account name, which is empty, and quits with 0. No file of
  // kept changes may remain, or the next sign-in would bring the discarded name back.
  QTest::mouseClick(box->findChild<QPushButton*>("discardHeldChanges"), Qt::LeftButton);
  EXPECT_EQ(exits.statuses, QList<int>{0});
  EXPECT_FALSE(pm->hasHeldChanges());
  EXPECT_EQ(pm->profile().AccountName, "");
  EXPECT_FALSE(QFileInfo::exists(pm->keptChangesFile()));
}

// A "Send now" whose save fails asks once more, with the reason, and nothing else: the
// main window shows no save box of its own beside the question.
TEST_F(Shell, ASendNowThatFailsAsksAgainWithTheReasonAndNothingElse) {
  auto app = make({"pellory", "--background"});
  app->setFenceState(QuarnQT::FenceSignedIn);
  // The main window is needed here even though nothing is clicked in it: it is the one that would
  // show a second box for the failed save, and its absence below would otherwise prove nothing.
  app->ensureMainWindow();
  ProfileManager* pm = ProfileManager::instance();
  pm->setAccountName("Not sent");
  ASSERT_TRUE(pm->hasHeldChanges());
  // Both questions carry the same object name, so the start of the text tells the first from the
  // one that follows the failed save. Without it the search could return the first box again
  // before it has closed.
  const auto question = [](const QString& startingWith) {
    QMessageBox* found = nullptr;
    static_cast<void>(QTest::qWaitFor([&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (box && box->objectName() == "heldChangesBox" && box->isVisible() &&
            box->informativeText().startsWith(startingWith)) {
          found = box;
        }
      }
      return found != nullptr;
    }));
    return found;
  };
  app->quitAsked();
  QMessageBox* box = question("Send them now");
  ASSERT_TRUE(box);
  QTest::mouseClick(box->findChild<QPushButton*>("sendHeldChanges"), Qt::LeftButton);
  // Every child fails here: the save too.
  box = question("They could not be sent.");
  ASSERT_TRUE(box);
  // The details carry what the failed child wrote to its error stream, here the text of the
  // fixture's default script.
  EXPECT_TRUE(box->detailedText().contains("not this time")) << box->detailedText().toStdString();
  // The failed attempt must be completely over while the second question stands; otherwise another
  // save could not start from it.
  EXPECT_EQ(pm->saveState, ProfileManager::SaveIdle);
  EXPECT_EQ(app->mainWindow()->findChild<QMessageBox*>("saveErrorBox"), nullptr);
  EXPECT_TRUE(exits.statuses.isEmpty());
  EXPECT_TRUE(pm->hasHeldChanges());
  // A later save of the windows' own tells its failure again.
  QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
  // The main window keeps quiet only for the save that the question started. This one is an
  // ordinary save, so its failure has to bring the window's own box back.
  pm->save();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->mainWindow()->findChild<QMessageBox*>("saveErrorBox") != nullptr; }));
  delete app->mainWindow()->findChild<QMessageBox*>("saveErrorBox");
  // The manager outlives the test, and held changes left in it would reach the tests that follow.
  pm->discardHeldChanges();
}

// The jobs of the wizards and the dispatcher's are one list with one end: a wizard's job
// and a relayed one both come in, get their rows, end through the list's one ending
// path, and leave it (and their rows) when they are dismissed.
TEST_F(Shell, AWizardsJobAndARelayedJobEndThroughTheOneList) {
  // A job for a listed item gets a row of its own under that item, which makes the row counts
  // below exact.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Sources["S1"] = SourceConfig{}; }, ProfileManager::instance());
  auto app = make();
  app->ensureMainWindow();
  MainWindow* w = app->mainWindow();
  QList<ProgressBarModelPtr> ended;
  QObject::connect(&app->jobs(), &RunningJobs::finished, [&](const ProgressBarModelPtr& m) { ended << m; });
  // Counts the rows in the three trees whose progress bar shows this very model. Expecting exactly
  // 1 catches a missing row as well as one job shown in two places; items without a progress bar
  // add nothing.
  const auto rowsOf = [&](const ProgressBarModelPtr& m) {
    int n = 0;
    for (QTreeWidget* tree : {widget<QTreeWidget>(w, "sourcesTree"), widget<QTreeWidget>(w, "destinationTree"),
                              widget<QTreeWidget>(w, "accountTree")}) {
      for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        auto* bar = qobject_cast<ProgressBarDialog*>(tree->itemWidget(*it, 0));
        n += bar && bar->model() == m;
      }
    }
    return n;
  };

  // The import wizard, as the Account page opens it.
  vaults::ImportWizard wizard(&w->jobs());
  wizard.show();
  // The list of importable products is handed in as if a child had printed it, so the wizard can
  // go on to the import without a real answer. `next` then starts the import job.
  wizard.gotImportList(CommandOutput{0, R"({"a":"Product A"})", {}});
  wizard.next();
  const ProgressBarModelPtr imported = wizard.importJob();
  ASSERT_TRUE(imported);
  app->onDispatcherStdout("DCONTROL JOBSTART " + kRef1 + " S1\n");
  ASSERT_EQ(app->jobs().relayedRefs(), QList<QByteArray>{kRef1});
  const ProgressBarModelPtr relayed = app->jobs().relayed(kRef1);
  ASSERT_TRUE(relayed);
  // The list keeps the order of arrival whatever the origin: the wizard's job came first, the
  // relayed one second.
  EXPECT_EQ(app->jobs().list(), (QList<ProgressBarModelPtr>{imported, relayed}));
  EXPECT_EQ(rowsOf(imported), 1);
  EXPECT_EQ(rowsOf(relayed), 1);

  // Every child fails here: the import ends with its child.
  ASSERT_TRUE(QTest::qWaitFor([&] { return imported->finished; }));
  // Sent after the import is known to be finished, so the order in `ended` is fixed and can be
  // compared as a list.
  app->onDispatcherStdout("DCONTROL JOBEND " + kRef1 + " 0\n");
  EXPECT_EQ(ended, (QList<ProgressBarModelPtr>{imported, relayed}));
  EXPECT_TRUE(imported->failed);
  EXPECT_FALSE(relayed->failed);
  EXPECT_TRUE(app->jobs().relayedRefs().isEmpty());
  // Finished, they stay until dismissed.
  EXPECT_EQ(app->jobs().list().size(), 2);
  EXPECT_EQ(rowsOf(imported), 1);
  EXPECT_EQ(rowsOf(relayed), 1);

  // The two jobs are dismissed in different ways, one through its wizard and one through the
  // progress window's button. Either way has to take the job from the list and its row from the
  // tree.
  wizard.dismissImport();
  w->showJobProgressWindow(relayed);
  auto* frame = testing::shownWindow<ProgressBarFrame>();
  ASSERT_TRUE(frame);
  widget<QPushButton>(frame, "dismissButton")->click();
  EXPECT_TRUE(app->jobs().list().isEmpty());
  EXPECT_EQ(rowsOf(imported), 0);
  EXPECT_EQ(rowsOf(relayed), 0);
  // Dismissing is not a second ending: the count of `finished` signals stays at 2.
  EXPECT_EQ(ended.size(), 2);
}

// The quit question, the save box and the conflict sentences in the interface language:
// each of the ten catalogues has them.
TEST(HeldChangesTexts, InEveryCatalogue) {
  // Gathers the texts in whatever language is installed at the moment, so the same code gives the
  // English baseline and each translation, index for index. Passing a reason builds the question
  // as it looks after a failed send. The box is created without a parent and is therefore deleted
  // here.
  const auto shown = [] {
    QStringList out;
    QMessageBox* box = askAboutHeldChanges(nullptr, [] {}, QStringLiteral("why"));
    out << box->text().trimmed() << box->informativeText();
    for (const char* name : {"sendHeldChanges", "keepHeldChanges", "discardHeldChanges"}) {
      out << box->findChild<QPushButton*>(name)->text();
    }
    delete box;
    for (const char* text : {"%1 was deleted on another computer; your rename was not saved.",
                             "%1 was deleted on another computer; your changes to it were not saved.",
                             "%1 was changed on another computer; that change was kept and yours was not saved.",
                             "Your account settings were changed on another computer; that change was kept and yours was not saved.",
                             "Storage Vault \"%1\" was deleted on another computer; your schedule for it was not saved.",
                             "Your account settings"}) {
      out << QCoreApplication::translate("ProfileManager", text);
    }
    for (const char* text : {"Couldn't save changes.",
                             "Your changes are kept on this computer. Retry now, or they are sent with the next save."}) {
      out << QCoreApplication::translate("MainWindow", text);
    }
    out << QCoreApplication::translate("HeldChangesBox", "Couldn't keep your changes on this computer.");
    return out;
  };
  const QStringList english = shown();
  for (const char* lang : {"de_DE", "es_ES", "fr_FR", "he_IL", "hr_HR", "it_IT", "nl_NL", "pt_BR", "pt_PT", "ru_RU"}) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/locale/%1/LC_MESSAGES/quarnqt").arg(QLatin1String(lang))));
    QCoreApplication::installTranslator(&translator);
    const QStringList texts = shown();
    QCoreApplication::removeTranslator(&translator);
    for (int i = 0; i < english.size(); ++i) {
      // A lookup without an entry returns the source text, so a text equal to the English one
      // means that the catalogue lacks it.
      EXPECT_NE(texts[i], english[i]) << lang << ": " << english[i].toStdString();
      // "%1" takes the item's name. A translation that lost it would show a sentence without the
      // name, and one that gained it would show a bare "%1".
      EXPECT_EQ(texts[i].contains("%1"), english[i].contains("%1")) << lang << ": " << texts[i].toStdString();
    }
  }
}

// --- credentials ----------------------------------------------------------------------------

TEST(DelegateStatusReply, ReadsTheFieldsAndKeepsDefaults) {
  // The number is cut and not rounded, so 2.9 is state 2. The account's fields sit in the nested
  // "Creds" object, while the two remaining flags stand beside it.
  const DelegateStatus s = parseDelegateStatus(
      R"({"CurrentState":2.9,"Creds":{"Username":"user01","Password":"p","Server":"https://s/","AutoLogin":true},)"
      R"("PreventViewFilenames":true,"AutoLoginLapsed":true})");
  EXPECT_EQ(s.CurrentState, 2);
  EXPECT_EQ(s.Username, "user01");
  EXPECT_EQ(s.Password, "p");
  EXPECT_EQ(s.Server, "https://s/");
  EXPECT_TRUE(s.AutoLogin);
  EXPECT_TRUE(s.PreventViewFilenames);
  EXPECT_TRUE(s.AutoLoginLapsed);
  EXPECT_FALSE(parseDelegateStatus(R"({"CurrentState":1})").AutoLoginLapsed);
  // Broken text, an array in place of an object and a number written as a string are no errors for
  // the caller: each leaves state 0, as if nobody were signed in.
  for (const QByteArray& bad : {QByteArray("not json"), QByteArray("[1]"), QByteArray(R"({"CurrentState":"2"})")}) {
    const DelegateStatus d = parseDelegateStatus(bad);
    EXPECT_EQ(d.CurrentState, 0);
    EXPECT_EQ(d.Username, "");
  }
}

TEST(LegacyConfig, Formats) {
  // Letters move 13 places within their own case, so "hfre" becomes "user" and "Nm-mZ" becomes
  // "Az-zM"; digits, spaces and signs stay.
  EXPECT_EQ(decodeLegacyText("hfre01 Nm-mZ 9!"), "user01 Az-zM 9!");
  // Two rounds of 13 make 26 and give the text back, and the accented letter outside ASCII passes
  // through both untouched.
  EXPECT_EQ(decodeLegacyText(decodeLegacyText(QString::fromUtf8("caf\xc3\xa9"))), QString::fromUtf8("caf\xc3\xa9"));

  // Format C holds name, password, server and the unlock flag, one per line. The carriage returns
  // must not end up in the values, and a colon in the password has no meaning here. There is no
  // language line, so the default "en_US" stays.
  auto c = readLegacyConfig("QUARN_FMT_C\r\nhfre01\r\ncn:ff\r\nuggcf://onpxhc.rknzcyr/\r\nY\r\n");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Username, "user01");
  EXPECT_EQ(c->Password, "pa:ss");
  EXPECT_EQ(c->Server, "https://backup.example/");
  EXPECT_TRUE(c->AutoLogin);
  EXPECT_EQ(c->Language, "en_US");

  // The flag is read without decoding, so the encoded form does not count as a yes and automatic
  // sign-in stays off. The language line is decoded like the other texts: "qr_QR" is "de_DE".
  c = readLegacyConfig("QUARN_FMT_D\nhfre01\ncnff\nfreire\nL\nqr_QR\n");  // "L" is "Y" encoded
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->AutoLogin);
  EXPECT_EQ(c->Language, "de_DE");

  // A missing language line in format D gives an empty language and not the "en_US" of format C.
  c = readLegacyConfig("QUARN_FMT_D\nhfre01\n");  // short: the rest is empty
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Password, "");
  EXPECT_EQ(c->Language, "");

  // Format E is one JSON object after the first line. Its texts are encoded as in the older
  // formats, so "se_SE" is "fr_FR", while the flag is a plain boolean.
  c = readLegacyConfig("QUARN_FMT_E\n{\"u\":\"hfre01\",\"p\":\"cnff\",\"s\":\"freire\",\"l\":\"se_SE\",\"a\":true}");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Username, "user01");
  EXPECT_EQ(c->Language, "fr_FR");
  EXPECT_TRUE(c->AutoLogin);

  // No result at all, in contrast to the short file above: a broken object, an unknown first line
  // and an empty file leave nothing that could be used in part.
  EXPECT_FALSE(readLegacyConfig("QUARN_FMT_E\nnot json"));
  EXPECT_FALSE(readLegacyConfig("QUARN_FMT_F\nhfre01\n"));
  EXPECT_FALSE(readLegacyConfig(""));
}

// One start of the GUI: what the delegate says, what the legacy file holds, and the credentials
// that must come out. An empty `want.Language` means that the language is not compared.
struct StatusCase {
  const char* name;
  DelegateStatus status;
  QByteArray legacy;  // empty: no file
  bool background;
  SessionCredentials want;
  bool dialogShown;
};

// Checks which source wins. An unlocked delegate beats a legacy file, a readable legacy file beats
// a delegate that is only signed in, and with neither the branding supplies the server. Whether
// the dialog shows then depends on a missing password and on background mode.
TEST_F(Shell, CredentialsByPrecedence) {
  const QString server = QStringLiteral("https://branded.example/");
  writeFile(folder.file("branding.props"), R"({"DefaultLoginServerURL":"https://branded.example/"})");
  DelegateStatus two{2, "user01", "secret", "https://s/", true, false};
  DelegateStatus one{1, "user02", "", "https://s2/", false, false};
  const QList<StatusCase> cases = {
      {"state 2 signs in unseen in the background", two, {}, true, {"user01", "secret", "https://s/", true, {}}, false},
      {"state 2 wins over the legacy file", two, "QUARN_FMT_C\nbgure\ncnff\nfreire\nY\n", true,
       {"user01", "secret", "https://s/", true, {}}, false},
      {"state 1 without a legacy file asks for the password", one, {}, false, {"user02", "", "https://s2/", false, {}}, true},
      {"state 1 takes a legacy file instead", one, "QUARN_FMT_D\nbgure\ncnff\nfreire\nY\nvg_VG\n", true,
       {"other", "pass", "https://server/", true, "it_IT"}, false},
      {"state 0: the branding's server", {}, {}, false, {"", "", server, true, {}}, true},
      {"state 0 in the background: only the tray", {}, {}, true, {"", "", server, true, {}}, false},
      // A password that must be typed is asked for, background or not.
      {"a legacy file without automatic unlock asks in the background too", one,
       "QUARN_FMT_C\nbgure\ncnff\nfreire\nN\n", true, {"other", "pass", "server", false, {}}, true},
      {"an unknown legacy file is not read", {}, "QUARN_FMT_Z\nbgure\n", false, {"", "", server, true, {}}, true},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, since the previous one filled the shared credentials and could make a
    // wrong result look right. The legacy file has to be written anew for the same reason:
    // handling the status removes it.
    ProfileManager::instance()->credentials = SessionCredentials{};
    if (!c.legacy.isEmpty()) writeFile(legacyConfigPath(), c.legacy);
    auto app = make(c.background ? QStringList{"pellory", "--background"} : QStringList{"pellory"});
    app->setFenceState(QuarnQT::FencePrimary);
    app->onDelegateStatus(c.status);
    const SessionCredentials& got = ProfileManager::instance()->credentials;
    EXPECT_EQ(got.Username, c.want.Username);
    EXPECT_EQ(got.Password, c.want.Password);
    EXPECT_EQ(got.Server, c.want.Server);
    EXPECT_EQ(got.AutoLogin, c.want.AutoLogin);
    if (!c.want.Language.isEmpty()) {
      EXPECT_EQ(got.Language, c.want.Language);
    }
    EXPECT_FALSE(QFile::exists(legacyConfigPath()));  // read or not, it is gone
    ASSERT_NE(app->trayIcon(), nullptr);
    // The dialog also exists while it signs in unseen, so being there is not enough; it counts as
    // shown when it is visible.
    EXPECT_EQ(app->loginDialog() && app->loginDialog()->isVisible(), c.dialogShown);
    // With a delegate that is signed in but locked, the name and server are known and filled in,
    // and just the password is left to type. The lock in the tray menu stands for that state.
    if (c.status.CurrentState == 1 && c.legacy.isEmpty()) {
      EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "usernameInput")->text(), "user02");
      EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "serverInput")->text(), "https://s2/");
      EXPECT_TRUE(widget<QLineEdit>(app->loginDialog(), "passwordInput")->text().isEmpty());
      EXPECT_FALSE(widget<QAction>(app->trayIcon()->menu(), "statusAction")->icon().isNull()) << "the lock shows";
    }
    if (c.status.CurrentState == 0 && c.dialogShown) {
      EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "serverInput")->text(), server);
      EXPECT_EQ(widget<QAction>(app->trayIcon()->menu(), "statusAction")->text(), "Not logged in");
    }
    if (c.status.CurrentState == 2) {
      EXPECT_EQ(widget<QAction>(app->trayIcon()->menu(), "statusAction")->text(), "Logged in as user01");
      EXPECT_TRUE(widget<QAction>(app->trayIcon()->menu(), "statusAction")->icon().isNull()) << "no lock";
    }
  }
}

// The service says only once that an upgrade ended this account's automatic unlock: the
// sign-in dialog says it, though the GUI started in the background and opens it later.
TEST_F(Shell, AnAutomaticUnlockThatAnUpgradeEndedIsToldInTheSignIn) {
  ProfileManager::instance()->credentials = SessionCredentials{};
  auto app = make(QStringList{"pellory", "--background"});
  app->setFenceState(QuarnQT::FencePrimary);
  DelegateStatus lapsed{1, "user02", "", "https://s2/", false, false};
  // The delegate does not repeat this, so the object has to remember it from the status reply
  // until the dialog is opened by `signIn` below.
  lapsed.AutoLoginLapsed = true;
  app->onDelegateStatus(lapsed);
  app->signIn();
  ASSERT_TRUE(app->loginDialog());
  EXPECT_TRUE(widget<QLabel>(app->loginDialog(), "notice")->isVisible());
  EXPECT_TRUE(widget<QLabel>(app->loginDialog(), "notice")->text().contains("automatic unlocking"));
}

// After a password change's sign-out the restarted GUI asks only for the password: the
// account's name and server come with the restart, and go before any child sees them.
TEST_F(Shell, TheSignInAfterAPasswordChangeKeepsTheNameAndServer) {
  // Takes the place of the environment that a restarted process inherits. The delegate's reply
  // below knows no account, so a name in the dialog can come from these variables alone.
  qputenv(kSignInUsernameVariable, "user01");
  qputenv(kSignInServerVariable, "https://backup.example.com:8443/");
  auto app = make();
  app->setFenceState(QuarnQT::FencePrimary);
  app->onDelegateStatus(DelegateStatus{});
  EXPECT_FALSE(qEnvironmentVariableIsSet(kSignInUsernameVariable));
  EXPECT_FALSE(qEnvironmentVariableIsSet(kSignInServerVariable));
  ASSERT_TRUE(app->loginDialog());
  EXPECT_TRUE(app->loginDialog()->isVisible());
  EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "usernameInput")->text(), "user01");
  EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "serverInput")->text(), "https://backup.example.com:8443/");
  EXPECT_TRUE(widget<QLineEdit>(app->loginDialog(), "passwordInput")->text().isEmpty());
}

// "Disconnect" makes the delegate forget the account; the GUI it restarts opens its
// sign-in with the name and server of the account it left.
TEST_F(Shell, TheSignInAfterADisconnectKeepsTheNameAndServer) {
  // The sign-out child has to succeed here; the fixture's default script would make it fail.
  folder.installScript("exit 0\n");
  ProfileManager::instance()->credentials =
      SessionCredentials{"user01", "user01-pass", "https://backup.example.com:8443/", true, "en_US"};
  {
    auto app = make();
    app->ensureMainWindow();
    ShellAccess(app.get()).logout();
    // The listener's end triggers the restart. The start hook merely records it, so the variables
    // set for the new process remain in this one, where the second object finds them just as a
    // real new process would.
    app->onDispatcherExit(CommandOutput{0, {}, {}});
    ASSERT_EQ(exits.started.size(), 1);
  }
  // The restarted GUI: a new process, whose delegate knows no account.
  ProfileManager::instance()->credentials = SessionCredentials{};
  // The credentials were emptied first, so the name and server below can have come only through
  // the environment. The password is not carried over and has to be typed again.
  auto app = make();
  app->setFenceState(QuarnQT::FencePrimary);
  app->onDelegateStatus(DelegateStatus{});
  ASSERT_TRUE(app->loginDialog());
  EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "usernameInput")->text(), "user01");
  EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "serverInput")->text(), "https://backup.example.com:8443/");
  EXPECT_TRUE(widget<QLineEdit>(app->loginDialog(), "passwordInput")->text().isEmpty());
  EXPECT_FALSE(qEnvironmentVariableIsSet(kSignInUsernameVariable));
}

// Started for the background, a stored password that the server no longer takes needs
// one typed: the failure brings the sign-in up, background or not.
TEST_F(Shell, AFailedAutomaticSignInInTheBackgroundAsksForThePassword) {
  testing::AnsweredBoxes boxes;
  auto app = make({"pellory", "--background"});
  app->setFenceState(QuarnQT::FencePrimary);
  // The stored password starts a sign-in at once, with its dialog hidden and the inputs disabled.
  // The fixture's script fails, which stands for a server that refuses.
  app->onDelegateStatus(DelegateStatus{2, "user01", "old-password", "https://s/", true, false});
  QPointer<LoginDialog> dialog = app->loginDialog();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->isVisible());  // signing in unseen
  ASSERT_FALSE(widget<QLineEdit>(dialog, "usernameInput")->isEnabled());
  // The failure unlocks the inputs; its error box is answered (dialogs that earlier tests
  // left behind answer the same profile fetch with boxes of their own).
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return dialog && widget<QLineEdit>(dialog, "usernameInput")->isEnabled(); }, 60000));
  EXPECT_GE(boxes.count(), 1);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(Shell, SignInCompletesIntoTheMainWindow) {
  auto app = make();
  app->setFenceState(QuarnQT::FencePrimary);
  app->onDelegateStatus(DelegateStatus{1, "user02", "", "https://s2/", false, false});
  ASSERT_TRUE(app->loginDialog());
  // The dialog is deleted after the sign-in, so a guarded pointer is held that turns null then,
  // where a plain one would dangle.
  QPointer<LoginDialog> dialog = app->loginDialog();
  EXPECT_EQ(dialog->windowTitle(), "Sign in - Backup");
  // The branding names no registration address here, so the dialog does not offer to register.
  EXPECT_FALSE(widget<QPushButton>(dialog, "registerButton")->isVisibleTo(dialog));
  // The profile the sign-in fetched.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Username = QStringLiteral("user02"); }, ProfileManager::instance());
  testing::changeServerProfile([&](UserProfileConfig& p) { p.LanguageCode = QStringLiteral(""); }, ProfileManager::instance());
  // Called directly in place of a server's answer; the profile it would have fetched was set just
  // above. The state becomes 302, the main window opens and the dispatcher listener starts.
  dialog->netLoginSuccess();
  EXPECT_EQ(app->fenceState(), 302);
  ASSERT_TRUE(app->mainWindow());
  EXPECT_TRUE(app->mainWindow()->isVisible());
  EXPECT_NE(app->dispatcherListener(), nullptr);
  // An empty language code: every translation goes, children get it as it is.
  EXPECT_EQ(app->language(), "");
  EXPECT_EQ(interfaceLanguage(), "");
  // The dialog is deleted through the event loop and not within the call above, so the test has to
  // let the loop run before it checks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
  app->signIn();  // signed in: nothing
  EXPECT_FALSE(app->loginDialog());
}

// Without a sign-in there is nothing to show, so closing the dialog ends the GUI, with 1 and not
// the 0 of a quit the user asked for.
TEST_F(Shell, ACancelledSignInEndsTheGui) {
  auto app = make();
  app->setFenceState(QuarnQT::FencePrimary);
  app->onDelegateStatus(DelegateStatus{});
  ASSERT_TRUE(app->loginDialog());
  app->loginDialog()->reject();
  EXPECT_EQ(exits.statuses, QList<int>{1});
}

TEST_F(Shell, UnlockAutomaticallyPassesThePassword) {
  // Logs the arguments, then the standard input, then a "|" that marks where the input ended, so
  // the expected text also pins down the line feed after the password.
  folder.installScript("echo \"$@\" >> calls.txt\ncat >> calls.txt\necho '|' >> calls.txt\nexit 0\n");
  auto app = make();
  ProfileManager::instance()->credentials.Password = QStringLiteral("pa:ss");
  // Empty until the completion has run, which tells "no answer yet" from an answer of false. The
  // second request waits for the first, so their log entries cannot mix.
  std::optional<bool> result;
  app->setUnlockAutomatically(true, [&](bool ok, const QString&) { result = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
  EXPECT_TRUE(*result);
  EXPECT_TRUE(ProfileManager::instance()->credentials.AutoLogin);
  result.reset();
  app->setUnlockAutomatically(false, [&](bool ok, const QString&) { result = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
  EXPECT_FALSE(ProfileManager::instance()->credentials.AutoLogin);
  QFile calls(folder.file("calls.txt"));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  // The extra value is the opposite of the request: unlocking on sends "false", off sends "true".
  // The password travels on standard input, so it does not show in the process list, where
  // arguments can be read.
  EXPECT_EQ(calls.readAll(),
            "cmd -Action delegate-set-autologin -ValidateConfig=false -ExtraData false -PasswordOnStdin\npa:ss\n|\n"
            "cmd -Action delegate-set-autologin -ValidateConfig=false -ExtraData true -PasswordOnStdin\npa:ss\n|\n");
}

// The delegate lets only an administrator sign the computer in to another account: the
// listener's refusal brings the sign-in back with what was typed, and says why.
TEST_F(Shell, ASignInTheDelegateRefusesGoesBackToTheSignInWithWhatWasTyped) {
  const struct {
    const char* stderrText;
    const char* box;
  } cases[] = {
      {"Couldn't log in: not authorised\n", "Only an administrator of this computer can sign it in to another account."},
      // Held back after too many wrong passwords of this account of the computer.
      {"Couldn't log in: Too many attempts\n",
       "Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stderrText);
    exits = Exits{};
    auto app = make();
    // Automatic sign-in is on at first. It has to be off after the refusal, or the dialog would
    // send the same refused sign-in again at once.
    ProfileManager::instance()->credentials =
        SessionCredentials{"other01", "typed-pw", "https://own.example/", true, "en_US"};
    QStringList boxes;
    QTimer closer;
    // The box is modal and may hold up the code that opened it, so the answer comes from a timer
    // that fires inside the box's own event loop. It has to run before the listener's end is
    // delivered.
    QObject::connect(&closer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      boxes << box->text().trimmed();
      box->done(QMessageBox::Ok);
    });
    closer.start(20);
    // The error text decides what happens: these two refusals lead back to the sign-in, whereas
    // another end of the listener counts as a lost connection and quits. So neither an exit nor an
    // error box may be recorded.
    app->onDispatcherExit(CommandOutput{1, {}, c.stderrText});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 60000));
    EXPECT_EQ(boxes.at(0), c.box);
    ASSERT_TRUE(app->loginDialog());
    EXPECT_TRUE(app->loginDialog()->isVisible());
    EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "usernameInput")->text(), "other01");
    EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "passwordInput")->text(), "typed-pw");
    EXPECT_EQ(widget<QLineEdit>(app->loginDialog(), "serverInput")->text(), "https://own.example/");
    EXPECT_TRUE(widget<QPushButton>(app->loginDialog(), "loginButton")->isEnabled());
    EXPECT_FALSE(ProfileManager::instance()->credentials.AutoLogin) << "not signed in again by itself";
    EXPECT_TRUE(exits.statuses.isEmpty());
    EXPECT_TRUE(exits.errorBoxes.isEmpty());
  }
}

// --- start-up -------------------------------------------------------------------------------

TEST_F(Shell, BrandingFromTheInstallationFolder) {
  {
    // Without a branding file the built-in values apply, and the icon comes from the program's
    // resources, as the leading colon of its path shows.
    auto app = make();
    EXPECT_EQ(app->branding().ProductName, "Backup");
    EXPECT_EQ(app->branding().CompanyName, "-");
    EXPECT_EQ(app->iconPath(), ":/rsrc/svg/cloud-download.svg");
    EXPECT_FALSE(app->appIcon().isNull());
  }
  writeFile(folder.file("branding.props"),
            R"({"ProductName":"","CompanyName":"Acme","HelpURL":"https://help/","HelpIsPopup":"true",)"
            R"("DefaultLoginServerURL":"https://s/","TileBackgroundColor":"#123456","AccountRegisterURL":"https://r/",)"
            R"("HideBackgroundLogo":true,"Other":1})");
  // The file's suffix names no image format, so PNG has to be given explicitly for the save to
  // work.
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(folder.file("branding.img"), "PNG"));
  {
    auto app = make();
    // An empty product name counts as not set and keeps the default, so windows always have a name
    // to show. The unknown key "Other" is passed over.
    EXPECT_EQ(app->branding().ProductName, "Backup");
    EXPECT_EQ(app->branding().CompanyName, "Acme");
    EXPECT_EQ(app->branding().HelpURL, "https://help/");
    EXPECT_FALSE(app->branding().HelpIsPopup);  // a string is not a boolean
    EXPECT_EQ(app->branding().DefaultLoginServerURL, "https://s/");
    EXPECT_EQ(app->branding().TileBackgroundColor, "#123456");
    EXPECT_EQ(app->branding().AccountRegisterURL, "https://r/");
    EXPECT_TRUE(app->branding().HideBackgroundLogo);
    EXPECT_EQ(app->iconPath(), "branding.img");
  }
  // An array, broken text and a plain string are each treated like a missing file. They replace
  // the good file from before, so none of its values may linger.
  for (const QByteArray& bad : {QByteArray("[\"ProductName\"]"), QByteArray("{not json"), QByteArray("\"x\"")}) {
    writeFile(folder.file("branding.props"), bad);
    auto app = make();
    EXPECT_EQ(app->branding().ProductName, "Backup");
    EXPECT_EQ(app->branding().HelpURL, "");
  }
}

TEST_F(Shell, ConfigureFromStandardInput) {
  writeFile(folder.file("branding.props"), R"({"DefaultLoginServerURL":"https://branded.example/"})");
  struct Case {
    std::optional<QByteArray> line;
    bool configured;
    QString user, password;
  };
  // The line is split at its first colon, so "user01:pa:ss" gives the password "pa:ss". A lone
  // colon still counts as configured, with both parts empty, while a line without a colon and no
  // line at all do not.
  const QList<Case> cases = {
      {QByteArray("user01:pa:ss"), true, "user01", "pa:ss"},
      {QByteArray(":"), true, "", ""},
      {QByteArray("no colon"), false, "", ""},
      {std::nullopt, false, "", ""},
  };
  for (const Case& c : cases) {
    ProfileManager::instance()->credentials = SessionCredentials{};
    exits.stdinLine = c.line;
    auto app = make({"pellory", "--configure"});
    // Background mode follows from the argument alone, even when the line could not be used.
    EXPECT_TRUE(app->inBackground());
    EXPECT_EQ(app->configuredFromCommandLine(), c.configured);
    const SessionCredentials& got = ProfileManager::instance()->credentials;
    EXPECT_EQ(got.Username, c.user);
    EXPECT_EQ(got.Password, c.password);
    if (c.configured) {
      // The line holds no server, so the branding's is taken; the branding therefore has to be
      // read before the arguments are.
      EXPECT_EQ(got.Server, "https://branded.example/");
      EXPECT_TRUE(got.AutoLogin);
      EXPECT_EQ(got.Language, "en_US");
    }
  }
  auto app = make({"pellory", "--Background", "-background"});  // exact, case-sensitive
  EXPECT_FALSE(app->inBackground());
}

QString registryLanguage(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<none>");
  const QByteArray all = f.readAll();
  const qsizetype at = all.indexOf("InstallerLanguage");
  if (at < 0) return QStringLiteral("<none>");
  const QByteArray rest = all.mid(at, 80);
  for (const char* id : {"1033", "1031", "1050", "9999"}) {
    if (rest.contains(id)) return QString::fromLatin1(id);
  }
  return QStringLiteral("<other>");
}

TEST_F(Shell, LanguageFromTheInstaller) {
  struct Case {
    const char* installed;
    const char* language;
    int translators;
    const char* writtenBack;  // "<none>": the value is left as it was
  };
  const Case cases[] = {
      {"1033", "en_US", 0, "1033"},  // already the language: nothing installed, nothing written
      // The GUI's catalogue, and this platform's toolkit catalogue where it has one.
      {"1050", "hr_HR", QFileInfo::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath) + "/qtbase_hr.qm") ? 2 : 1,
       "1050"},
      {"1031", "de_DE", 2, "1031"},  // the GUI's and the toolkit's
      {"9999", "en_US", 0, "9999"},
      {"", "en_US", 0, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed);
    const QString reg = home.filePath(QStringLiteral("reg-%1.json").arg(c.installed));
    // A file of its own for each case, so a value from the case before cannot be read. It has to
    // be set before `make`, since the language is read at the start.
    qputenv("QUARN_REGISTRY_FILE", QFile::encodeName(reg));
    if (*c.installed) {
      auto k = lib::registry::Key::Create(lib::registry::Root::kLocalMachine, "Software\\quarnbackup", lib::registry::kWrite);
      ASSERT_TRUE(k);
      // The call returns an error that is false on success, hence the reversed check.
      ASSERT_FALSE(k->SetStringValue("InstallerLanguage", c.installed));
    }
    const QByteArray before = [&] {
      QFile f(reg);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto app = make();
    EXPECT_EQ(app->language(), c.language);
    // Tells the two catalogues apart by number: 2 when the toolkit has one for the language as
    // well, 1 when only the GUI's was found, 0 when the language did not change.
    EXPECT_EQ(app->installedTranslations(), c.translators);
    EXPECT_EQ(interfaceLanguage(), c.language);
    EXPECT_EQ(registryLanguage(reg), c.writtenBack);
    // Covers the unknown "9999" too: it does not become a language, and the file must be the same
    // byte for byte, so the unknown value is not replaced by the default's.
    if (QString::fromLatin1(c.language) == "en_US") {
      QFile f(reg);
      EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), before);  // nothing written
    }
    if (QLatin1String(c.language) == QLatin1String("de_DE")) {
      EXPECT_EQ(QCoreApplication::translate("QuarnQT", "Lost connection to local service."),
                QString::fromUtf8("Verbindung zum lokalen Dienst verloren."));
    }
  }
  // The toolkit's standard buttons speak the language wherever a catalogue of the
  // toolkit is there for it, those of languages the program brings none for included.
  for (const char* code : {"de_DE", "es_ES", "fr_FR", "hr_HR", "it_IT", "nl_NL", "pt_BR", "pt_PT", "ru_RU", "he_IL"}) {
    const QString system = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    const QString two = QString::fromLatin1(code).left(2);
    // This platform's toolkit has no catalogue of its own for every language (none for
    // Portuguese of Portugal): the buttons of those stay as the toolkit has them.
    if (!QFileInfo::exists(system + "/qtbase_" + two + ".qm") &&
        !QFileInfo::exists(system + "/qtbase_" + QString::fromLatin1(code) + ".qm"))
      continue;
    auto app = make();
    app->setLanguage(QString::fromLatin1(code));
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The mark for the keyboard shortcut is removed first, because "&Cancel" would differ from
    // "Cancel" without being translated.
    EXPECT_NE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), "Cancel") << code;
  }
  {
    auto app = make();
    app->setLanguage(QStringLiteral("de_DE"));
    // Both languages bring two catalogues, so a count of 4 would mean that the German ones stayed
    // installed beneath the new ones. The unknown code then removes the old ones and finds none to
    // add.
    app->setLanguage(QStringLiteral("pt_BR"));
    EXPECT_EQ(app->installedTranslations(), 2);  // the old ones went first
    app->setLanguage(QStringLiteral("xx_XX"));
    EXPECT_EQ(app->installedTranslations(), 0);
  }
}

// The disk-image item type is there exactly when the registry's "ExperimentalOptions"
// holds the one value that turns it on: read by the application object, seen by the
// item editor's type box and frame.
TEST_F(Shell, TheExperimentalOptionsFromTheRegistryReachTheItemEditor) {
  SourceConfig disk;
  disk.Description = "Disk";
  disk.Engine = "engine1/windisk";
  // Opens an editor on a plain file item and collects the engine types behind the entries of the
  // type box. Reading the stored role and not the visible text keeps the result independent of the
  // language.
  auto offered = [] {
    SourceConfig fresh;
    fresh.Engine = "engine1/file";
    SourceEditorDialog d("I1", fresh);
    QStringList types;
    for (int i = 0; i < widget<QComboBox>(&d, "engineTypeSelect")->count(); ++i)
      types << widget<QComboBox>(&d, "engineTypeSelect")->itemData(i, SourceEditorDialog::EngineTypeRole).toString();
    return types.contains("engine1/windisk");
  };
  const struct {
    const char* value;  // nullptr: no value at all
    // The second value differs from the first in nothing but letter case and must not count, so
    // the comparison is exact. Another value of the same form, an empty one and a missing one
    // leave the type out as well.
    bool on;
  } cases[] = {{"3b8e0c71-a4d2-4f96-b05e-9c17d2e8a634", true},
               {"3B8E0C71-A4D2-4F96-B05E-9C17D2E8A634", false},
               {"7E3B9C14-52D8-4F0A-A6E1-0B9D84C2F573", false},
               {"", false},
               {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "<none>");
    const QString reg = home.filePath(QStringLiteral("reg-%1.json").arg(c.value ? c.value : "none"));
    qputenv("QUARN_REGISTRY_FILE", QFile::encodeName(reg));
    if (c.value) {
      auto k = lib::registry::Key::Create(lib::registry::Root::kLocalMachine, "SOFTWARE\\torvik", lib::registry::kWrite);
      ASSERT_TRUE(k);
      ASSERT_FALSE(k->SetStringValue("ExperimentalOptions", c.value));
    }
    // This setting is shared by the whole process, so it is emptied before each case; otherwise
    // the value that turns the type on could still be there for the next one.
    displaySettings().experimentalOptions.clear();
    auto app = make();
    EXPECT_EQ(app->experimentalOptions(), c.value ? c.value : "");
    EXPECT_EQ(offered(), c.on);
    // A stored disk-image item opens with its frame, or not at all.
    testing::BoxCloser closer;
    // The constructor itself may report that the item cannot be loaded, so the helper that closes
    // boxes has to exist before the dialog. With the option off exactly one such box comes up and
    // the dialog has no disk frame.
    SourceEditorDialog d("I2", disk);
    ASSERT_EQ(closer.boxes.size(), c.on ? 0 : 1) << closer.boxes.join('|').toStdString();
    if (!c.on) {
      EXPECT_TRUE(closer.boxes[0].startsWith("Couldn't load this Protected Item. | ")) << closer.boxes[0].toStdString();
    }
    EXPECT_EQ(pellory::testing::itemsFrame<WinDiskEngineFrame>(&d) != nullptr, c.on);
  }
  // Put back for the tests that follow, which would otherwise keep the last case's setting.
  displaySettings().experimentalOptions.clear();
}

// Works on the text of the path, with no need for the file to exist, so a Windows path can be
// checked on any platform. Its backslashes come back as forward slashes.
TEST(StartUp, PluginFolder) {
  EXPECT_EQ(pluginFolderFor("C:\\Program Files\\Backup\\pellory.exe"), "C:/Program Files/Backup/vendor/qt");
  EXPECT_EQ(pluginFolderFor("/opt/backup/pellory"), "/opt/backup/pelloryvendor/qt");
  EXPECT_FALSE(runningExecutablePath().isEmpty());
}

}  // namespace
}  // namespace pellory
