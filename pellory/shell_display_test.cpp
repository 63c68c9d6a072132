// The application shell against the real local service: the delegate (torvik's
// "delegate-server", started here and stopped by its PID) with the dispatcher it keeps
// running, the real torvik for every child of the GUI, and the test backup server. The
// shell runs in this process so that its tray and windows can be read; a second GUI is
// the real pellory program. Under Xvfb a tray host (trayer) holds the tray icon.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QFile>
#include <QJsonDocument>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "pellory/core/displaytexts.h"
#include "pellory/mainwindow/jobreport.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/progressbardialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/quarnqt.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/row_menu.h"
#include "pellory/vaults/backupwizard.h"
#include "pellory/widgets.h"
#include "tests/support/backup_server.h"
#include "tests/support/dispatcher_stream.h"

namespace pellory {
namespace {

using testing::widget;

using testing::buildDir;
using testing::hasDisplay;
using testing::saveScreenshot;

constexpr int kWait = 60000;

// The delegate's world: its own folders, pipe folder, registry and event log, shared by
// every torvik this test starts (the GUI's children take the test's environment).
class LocalService {
 public:
  // A time scale divides the service's delays (its 15-second pings and relaunches).
  LocalService(const QString& installFolder, const char* timeScale) : install(installFolder) {
    QDir(work.path()).mkpath("app");
    QDir(work.path()).mkpath("pd");
    QDir(work.path()).mkpath("data");
    set("QUARN_PIPE_DIR", pipes.path());
    set("APPDATA", work.filePath("app"));
    set("PROGRAMDATA", work.filePath("pd"));
    set("QUARN_EVENTLOG_FILE", work.filePath("events.log"));
    set("QUARN_REGISTRY_FILE", work.filePath("registry.json"));
    set("XDG_DATA_HOME", work.filePath("data"));
    set("QUARN_TEST_TIME_SCALE", timeScale);
  }
  ~LocalService() {
    stop(SIGKILL);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
      if (it.value().isNull()) qunsetenv(it.key().constData());
      else qputenv(it.key().constData(), it.value());
    }
  }
  void set(const char* name, const QString& value) {
    if (!saved.contains(name)) saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    qputenv(name, QFile::encodeName(value));
  }

  bool start() {
    delegate = std::make_unique<QProcess>();
    delegate->setWorkingDirectory(install);
    delegate->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    delegate->start(install + "/torvik", {"cmd", "-Action=delegate-server", "-ValidateConfig=false"});
    if (!delegate->waitForStarted(kWait)) return false;
    return QTest::qWaitFor([&] { return QFile::exists(pipes.filePath("quarn.delegate.authentication.v1")); }, kWait);
  }
  void stop(int signal) {
    if (!delegate || delegate->state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(delegate->processId()), signal);
    delegate->waitForFinished(kWait);
  }

  // Runs torvik in the installation folder; its exit code, standard output in `out`.
  int run(const QStringList& args, const QByteArray& input = {}, QByteArray* out = nullptr) {
    QProcess p;
    p.setWorkingDirectory(install);
    p.start(install + "/torvik", args);
    p.waitForStarted(kWait);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(kWait);
    if (out) *out = p.readAllStandardOutput();
    return p.exitCode();
  }
  QByteArray status() {
    QByteArray out;
    run({"cmd", "-Action=delegate-status", "-ValidateConfig=false"}, {}, &out);
    return out;
  }
  // Signs the account in at the delegate and lets every GUI unlock by itself.
  bool signInUnlocked(const QString& server, const QString& user, const QString& password) {
    if (run({"cmd", "-Action=dispatch-proxy-assert-login", "-ValidateConfig=false", "-Server=" + server},
            (user + ":" + password + "\n").toUtf8()) != 0) {
      return false;
    }
    return run({"cmd", "-Action=delegate-set-autologin", "-ValidateConfig=false", "-ExtraData", "false",
                "-PasswordOnStdin"},
               (password + "\n").toUtf8()) == 0;
  }
  QString dataFolder() const { return work.filePath("data"); }

 private:
  QString install;
  QTemporaryDir work;
  QTemporaryDir pipes{QStringLiteral("/tmp/qp-XXXXXX")};  // socket paths must stay short
  std::unique_ptr<QProcess> delegate;
  QMap<QByteArray, QByteArray> saved;
};

// A tray host on the display, so that the tray icon is really shown.
class TrayHost {
 public:
  TrayHost() {
    proc.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                          "--SetDockType", "true", "--transparent", "false", "--tint", "0xdddddd"});
    if (proc.waitForStarted(kWait)) {
      available = QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
    }
  }
  bool available = false;
  ~TrayHost() {
    if (proc.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(proc.processId()), SIGTERM);
      proc.waitForFinished(kWait);
    }
  }

 private:
  QProcess proc;
};

struct Recorded {
  QList<int> exits;
  QStringList errors;
};

QuarnQT::Hooks recordingHooks(Recorded& r) {
  QuarnQT::Hooks h = QuarnQT::defaultHooks();
  h.endProcess = [&r](int status) { r.exits.append(status); };
  h.readStdinLine = [] { return std::nullopt; };
  // The real error box, photographed and closed.
  h.errorBox = [&r](const QString& message, const QString& details, QWidget* parent) {
    r.errors << message << details;
    QTimer::singleShot(0, [] {
      const bool up = QTest::qWaitFor(
          [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 10000);
      EXPECT_TRUE(up);
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        saveScreenshot(box, QStringLiteral("lost_connection"));
        box->done(0);
      }
    });
    showErrorBox(message, details, parent);
  };
  return h;
}

class DisplayShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hasDisplay()) GTEST_SKIP() << "no X display: this suite runs under xvfb-run -a";
    folder.installRealEngine();
    srv.AddAccount("user01", "secret", R"({"Username":"user01","LanguageCode":"en_US"})");
    ASSERT_FALSE(srv.Start());
    service = std::make_unique<LocalService>(folder.path(), timeScale());
    ProfileManager::instance()->credentials = SessionCredentials{};
    testing::serverProfile(UserProfileConfig{}, ProfileManager::instance());
  }
  void TearDown() override {
    app.reset();
    service.reset();
  }
  virtual const char* timeScale() const { return "100"; }
  QStringList visibleTopLevels() const {
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // The tray icon's own window and the tray menu are not windows of the GUI.
      if (w->isVisible() && (qobject_cast<QMainWindow*>(w) || qobject_cast<QDialog*>(w))) {
        out << w->metaObject()->className();
      }
    }
    return out;
  }

  testing::InstallFolder folder;
  // Mounted on the server, so it goes after the server has stopped.
  tests::support::DispatcherStream stream;
  tests::support::BackupServer srv;
  std::unique_ptr<LocalService> service;
  Recorded recorded;
  std::unique_ptr<QuarnQT> app;
};

TEST_F(DisplayShell, BackgroundSignInTrayAndASecondInstance) {
  TrayHost tray;
  EXPECT_TRUE(tray.available) << "no tray host: is trayer installed?";
  ASSERT_TRUE(service->start());
  const QString server = QString::fromStdString(srv.URL());
  ASSERT_TRUE(service->signInUnlocked(server, "user01", "secret"));
  ASSERT_TRUE(service->status().startsWith(R"({"CurrentState":2,)")) << service->status().toStdString();

  app = std::make_unique<QuarnQT>(QStringList{"pellory", "--background"}, recordingHooks(recorded));
  app->startFence();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->fenceState() == QuarnQT::FenceSignedIn; }, kWait))
      << app->fenceState() << " " << recorded.errors.join(" | ").toStdString();
  ASSERT_NE(app->trayIcon(), nullptr);
  EXPECT_EQ(widget<QAction>(app->trayIcon()->menu(), "statusAction")->text(), "Logged in as user01");
  EXPECT_TRUE(app->trayIcon()->isVisible());
  EXPECT_EQ(ProfileManager::instance()->profile().Username, "user01");
  ASSERT_TRUE(app->mainWindow());
  EXPECT_TRUE(visibleTopLevels().isEmpty()) << visibleTopLevels().join(",").toStdString();
  // The listener is in: the delegate's greeting came through.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->dispatcherListener() != nullptr; }, kWait));

  // The tray's menu as the user opens it.
  app->trayIcon()->menu()->popup(QPoint(900, 30));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->trayIcon()->menu()));
  saveScreenshot(app->trayIcon()->menu(), QStringLiteral("tray_menu"));
  {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QDir().mkpath(buildDir() + "/screenshots");
    EXPECT_TRUE(screen.copy(screen.width() - 400, 0, 400, 160).save(buildDir() + "/screenshots/tray_host.png"));
  }
  app->trayIcon()->menu()->hide();

  // A GUI started while this one runs in the background: it ends at once, and this one
  // shows its window once the user has opened it from the tray.
  QProcess second;
  second.setWorkingDirectory(folder.path());
  second.start(buildDir() + "/pellory/pellory", QStringList{});
  ASSERT_TRUE(second.waitForStarted(kWait));
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, kWait));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_FALSE(app->mainWindow()->isVisible());  // still in the background: ignored

  widget<QAction>(app->trayIcon()->menu(), "showInterfaceAction")->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
  app->mainWindow()->close();  // closing leaves the GUI in the tray
  EXPECT_TRUE(recorded.exits.isEmpty());
  QProcess third;
  third.setWorkingDirectory(folder.path());
  third.start(buildDir() + "/pellory/pellory", QStringList{});
  ASSERT_TRUE(third.waitForFinished(kWait));
  EXPECT_EQ(third.exitCode(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->mainWindow()->isVisible(); }, kWait));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
  saveScreenshot(app->mainWindow(), QStringLiteral("main_window_shown_by_second_start"));

  // The delegate goes away: the GUI says so and ends with exit code 1.
  service->stop(SIGKILL);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorded.exits.isEmpty(); }, kWait));
  EXPECT_EQ(recorded.exits.first(), 1);
  ASSERT_GE(recorded.errors.size(), 2);
  EXPECT_EQ(recorded.errors[0], "Lost connection to local service.");
}

// A first sign-in on this computer unlocks by itself from then on, as the session says:
// the listener's sign-in at the delegate is a locked one, so the GUI tells the delegate,
// and the account window's "Unlock automatically" shows what the delegate does.
TEST_F(DisplayShell, TheFirstSignInsUnlockReachesTheServiceAndTheAccountWindowShowsIt) {
  ASSERT_TRUE(service->start());
  ASSERT_TRUE(service->status().startsWith(R"({"CurrentState":0,)")) << service->status().toStdString();
  app = std::make_unique<QuarnQT>(QStringList{"pellory"}, recordingHooks(recorded));
  app->startFence();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->loginDialog() && app->loginDialog()->isVisible(); }, kWait))
      << recorded.errors.join(" | ").toStdString();
  LoginDialog* dialog = app->loginDialog();
  widget<QLineEdit>(dialog, "usernameInput")->setText("user01");
  widget<QLineEdit>(dialog, "passwordInput")->setText("secret");
  widget<QLineEdit>(dialog, "serverInput")->setText(QString::fromStdString(srv.URL()));
  QTest::mouseClick(widget<QPushButton>(dialog, "loginButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->fenceState() == QuarnQT::FenceSignedIn; }, kWait))
      << recorded.errors.join(" | ").toStdString();
  // The next start of any GUI is handed the sign-in without a password typed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return service->status().startsWith(R"({"CurrentState":2,)"); }, kWait))
      << service->status().toStdString();
  UserSettingsDialog* account = UserSettingsDialog::open(app->mainWindow());
  ASSERT_TRUE(account);
  EXPECT_TRUE(widget<QCheckBox>(account, "shouldSavePassCheckbox")->isChecked());
  account->reject();

  // Locked from the account window: the delegate asks for the password again, and the
  // box, opened anew, says so.
  account = UserSettingsDialog::open(app->mainWindow());
  ASSERT_TRUE(account);
  widget<QCheckBox>(account, "shouldSavePassCheckbox")->setChecked(false);
  QTest::mouseClick(widget<QDialogButtonBox>(account, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return service->status().startsWith(R"({"CurrentState":1,)"); }, kWait))
      << service->status().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ProfileManager::instance()->credentials.AutoLogin; }, kWait));
  account = UserSettingsDialog::open(app->mainWindow());
  ASSERT_TRUE(account);
  EXPECT_FALSE(widget<QCheckBox>(account, "shouldSavePassCheckbox")->isChecked());
  account->reject();
}

// An administrator signs the computer out from another account while this GUI is signed
// in: its listener ends, and the GUI says the computer was signed out and shows the
// sign-in (not "Lost connection to local service." and an exit). The user then signs in
// again from that window and is back in the main window with a listener.
TEST_F(DisplayShell, ASignOutByAnAdministratorShowsTheSignInAndSaysWhy) {
  ASSERT_TRUE(service->start());
  const QString server = QString::fromStdString(srv.URL());
  ASSERT_TRUE(service->signInUnlocked(server, "user01", "secret"));
  app = std::make_unique<QuarnQT>(QStringList{"pellory"}, recordingHooks(recorded));
  app->startFence();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->fenceState() == QuarnQT::FenceSignedIn; }, kWait))
      << recorded.errors.join(" | ").toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->listening(); }, kWait));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));

  // Not this GUI's doing: another torvik, as the administrator's own GUI runs it.
  ASSERT_EQ(service->run({"cmd", "-Action=unauth-delegate", "-ValidateConfig=false"}), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->loginDialog() && app->loginDialog()->isVisible(); }, kWait))
      << recorded.errors.join(" | ").toStdString();
  EXPECT_TRUE(recorded.exits.isEmpty()) << recorded.exits.value(0);
  EXPECT_TRUE(recorded.errors.isEmpty()) << recorded.errors.join(" | ").toStdString();
  LoginDialog* dialog = app->loginDialog();
  QLabel* notice = widget<QLabel>(dialog, "notice");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), "This computer was signed out. Sign in again to go on backing it up.");
  EXPECT_EQ(widget<QLineEdit>(dialog, "usernameInput")->text(), "user01");
  EXPECT_TRUE(widget<QLineEdit>(dialog, "passwordInput")->text().isEmpty());
  EXPECT_FALSE(app->mainWindow()->isVisible());
  saveScreenshot(dialog, QStringLiteral("signed_out_by_an_administrator"));

  widget<QLineEdit>(dialog, "passwordInput")->setText("secret");
  widget<QLineEdit>(dialog, "serverInput")->setText(server);
  QTest::mouseClick(widget<QPushButton>(dialog, "loginButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->fenceState() == QuarnQT::FenceSignedIn; }, kWait))
      << recorded.errors.join(" | ").toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->listening(); }, kWait));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
  EXPECT_TRUE(service->status().contains(R"("Username":"user01")")) << service->status().toStdString();
  EXPECT_TRUE(recorded.exits.isEmpty());
}

// On the real clock: the dispatcher keeps one connection to the server while its job runs.
class DisplayShellJob : public DisplayShell {
 protected:
  const char* timeScale() const override { return "1"; }
  // The local service signed in to the test server, and the GUI started and signed in
  // through it with its main window on screen.
  void startSignedInGui() {
    ASSERT_TRUE(service->start());
    ASSERT_TRUE(service->signInUnlocked(QString::fromStdString(srv.URL()), "user01", "secret"));
    app = std::make_unique<QuarnQT>(QStringList{"pellory"}, recordingHooks(recorded));
    app->startFence();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->fenceState() == QuarnQT::FenceSignedIn; }, kWait));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
  }
  // Waits until the dispatcher that the delegate keeps running has logged in to the
  // server and this GUI's listener is in: a job that starts before would be missed, its
  // start is not told again. Whatever the listener is relayed from then on is added to
  // relayed.
  void waitUntilListening(QByteArray& relayed) {
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const auto sessions = stream.Sessions();
      return !sessions.empty() && sessions.back().LoginSeen && !sessions.back().Ended;
    }, kWait));
    QObject::connect(app->dispatcherListener(), &CommandWorker::gotStdout, [&relayed](const QByteArray& c) { relayed += c; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return relayed.contains("DCONTROL RPC_ENDPOINT "); }, kWait));
  }
};

TEST_F(DisplayShellJob, AJobOfTheServerGetsItsRowAndEnds) {
  stream.SetScript({tests::support::DispatcherStream::Step::HoldOpen()});
  stream.MountOn(srv);
  const QString vault = folder.file("vault");
  srv.SetProfile("user01", QStringLiteral(R"({"Username":"user01","LanguageCode":"en_US","Sources":{"S1":{)"
                                          R"("Description":"Hello","Engine":"engine1/stdout","EngineProps":{)"
                                          R"("COMMAND":"echo hello","SAVEAS":"hello.txt"}}},"Destinations":{"V1":{)"
                                          R"("Description":"Local","DestinationType":1002,"LocalcopyPath":"%1"}},)"
                                          R"("BackupRules":{"R1":{"Source":"S1","Destination":"V1"}}})")
                               .arg(vault)
                               .toStdString());
  ASSERT_NO_FATAL_FAILURE(startSignedInGui());
  QByteArray relayed;
  ASSERT_NO_FATAL_FAILURE(waitUntilListening(relayed));
  ASSERT_TRUE(stream.Push("RUN BACKUP R1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->jobs().list().isEmpty(); }, kWait)) << [&] {
    std::string out = "relayed: " + relayed.toStdString() + "\n";
    for (const auto& s : stream.Sessions()) {
      out += "session login=" + s.Login + " received:";
      for (const auto& r : s.Received) out += " [" + r + "]";
      out += "\n";
    }
    return out;
  }();
  const ProgressBarModelPtr job = app->jobs().list().first();
  EXPECT_EQ(job->title, "S1");
  EXPECT_TRUE(job->started);
  QList<double> positions;
  QObject::connect(job.get(), &ProgressBarModel::progressBarMoved, [&] { positions.append(job->value); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return job->finished; }, kWait)) << job->statusText.toStdString();
  EXPECT_FALSE(job->failed) << job->statusText.toStdString();
  EXPECT_EQ(job->value, 100);
  EXPECT_FALSE(job->jobRef.isEmpty());  // the server's job, for its report
  EXPECT_FALSE(job->terminationKey.isEmpty());
  EXPECT_TRUE(app->jobs().relayedRefs().isEmpty());
  ASSERT_FALSE(positions.isEmpty());
  EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [](double v) { return v > 0 && v < 100; }))
      << "the bar never stood between start and end";
  EXPECT_EQ(positions.last(), 100);
  saveScreenshot(app->mainWindow(), QStringLiteral("main_window_job_row"));
  const auto jobs = srv.Jobs("user01");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(QString::fromStdString(jobs[0].Detail.GUID), job->jobRef);
}

// A pre-command that shows its progress by writing over its line ("10%\r20%\n"): the
// line reaches the GUI as the one line it is, and the job's log in its report, opened
// from the job's row as the user opens it, shows each state on a line of its own in
// that line's one entry, neither dropped nor run together.
TEST_F(DisplayShellJob, AProgressLineThatWritesOverItselfShowsEachStateInTheJobsLog) {
  stream.SetScript({tests::support::DispatcherStream::Step::HoldOpen()});
  stream.MountOn(srv);
  srv.SetProfile("user01", QStringLiteral(R"({"Username":"user01","LanguageCode":"en_US","Sources":{"S1":{)"
                                          R"("Description":"Hello","Engine":"engine1/stdout","EngineProps":{)"
                                          R"("COMMAND":"echo hello","SAVEAS":"hello.txt"}}},"Destinations":{"V1":{)"
                                          R"("Description":"Local","DestinationType":1002,"LocalcopyPath":"%1"}},)"
                                          R"("BackupRules":{"R1":{"Source":"S1","Destination":"V1",)"
                                          R"("PreExec":["printf '10%%\r20%%\n'"]}}})")
                               .arg(folder.file("vault"))
                               .toStdString());
  ASSERT_NO_FATAL_FAILURE(startSignedInGui());
  MainWindow* w = app->mainWindow();
  w->resize(1000, 640);
  QByteArray relayed;
  ASSERT_NO_FATAL_FAILURE(waitUntilListening(relayed));
  ASSERT_TRUE(stream.Push("RUN BACKUP R1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->jobs().list().isEmpty(); }, kWait)) << relayed.toStdString();
  const ProgressBarModelPtr job = app->jobs().list().first();
  ASSERT_TRUE(QTest::qWaitFor([&] { return job->finished; }, kWait)) << job->statusText.toStdString();
  EXPECT_FALSE(job->failed) << job->statusText.toStdString();
  EXPECT_TRUE(relayed.contains(" 10%\r20%\n")) << relayed.toStdString();

  // The job's row under its item, then its log, as the user opens them.
  auto* items = w->findChild<QTreeWidget*>(QStringLiteral("sourcesTree"));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->topLevelItemCount(), 1);
  QTreeWidgetItem* item = items->topLevelItem(0);
  ASSERT_EQ(item->childCount(), 1);
  w->findChild<QListWidget*>(QStringLiteral("toolbarList"))->setCurrentRow(0);
  items->setCurrentItem(item->child(0));
  ProgressBarFrame* pane = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (pane = w->findChild<ProgressBarFrame*>(QStringLiteral("paneProgressFrame"))); },
                              kWait));
  auto* logs = pane->findChild<QPushButton*>(QStringLiteral("viewLogsButton"));
  ASSERT_TRUE(logs);
  ASSERT_TRUE(QTest::qWaitFor([&] { return logs->isVisible(); }, kWait));
  saveScreenshot(w, QStringLiteral("main_window_job_with_overwritten_progress"));
  QTest::mouseClick(logs, Qt::LeftButton);
  mainwindow::ReportDialog* report = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    report = qobject_cast<mainwindow::ReportDialog*>(QApplication::activeModalWidget());
    return report && report->loadCount() == 2;
  }, kWait));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(report));
  report->resize(640, 520);
  auto* log = report->findChild<QTreeView*>(QStringLiteral("logArea"));
  ASSERT_TRUE(log && log->model());
  QModelIndex entry;
  QStringList messages;
  for (int row = 0; row < log->model()->rowCount(); ++row) {
    const QModelIndex i = log->model()->index(row, 1);
    messages << i.data().toString();
    if (i.data().toString().contains(QStringLiteral("10%"))) entry = i;
  }
  ASSERT_TRUE(entry.isValid()) << messages.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(entry.data().toString(), QStringLiteral("10%\n20%"));
  EXPECT_EQ(messages.filter(QStringLiteral("20%")).size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
  // Painted on two lines: its row is as tall as two lines of the text.
  log->scrollTo(entry);
  testing::settle();
  EXPECT_GE(log->visualRect(entry).height(), 2 * QFontMetrics(log->font()).lineSpacing()) << log->visualRect(entry).height();
  saveScreenshot(report, QStringLiteral("job_log_overwritten_progress"));
  report->close();
}

// --- the main window's lists with the jobs of the server ---

// The models that the job rows under a list row show.
QList<ProgressBarModelPtr> jobsUnder(QTreeWidget* tree, QTreeWidgetItem* parent) {
  QList<ProgressBarModelPtr> out;
  for (int c = 0; c < parent->childCount(); ++c) {
    if (auto* bar = qobject_cast<ProgressBarDialog*>(tree->itemWidget(parent->child(c), 0))) out << bar->model();
  }
  return out;
}

TEST_F(DisplayShellJob, TheServersJobsRunUnderTheirItemAndTheNextOneClearsTheFinished) {
  stream.SetScript({tests::support::DispatcherStream::Step::HoldOpen()});
  stream.MountOn(srv);
  // The item's command reads one line from a pipe: each job runs until the test writes
  // one. The test holds the pipe open, so a line written before the job reads it waits.
  const QString gate = folder.file("gate");
  ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
  const int gateFd = ::open(QFile::encodeName(gate).constData(), O_RDWR);
  ASSERT_GE(gateFd, 0);
  auto release = [&] { ASSERT_EQ(::write(gateFd, "hello\n", 6), 6); };
  const QString me = ownerDeviceId(UserProfileConfig{});
  srv.SetProfile("user01", QStringLiteral(R"({"Username":"user01","LanguageCode":"en_US","Sources":{
      "S1":{"Description":"Nightly report","Engine":"engine1/stdout",
            "EngineProps":{"COMMAND":"head -n1 %1","SAVEAS":"report.txt"}},
      "S2":{"Description":"Documents","Engine":"engine1/file",
            "Statistics":{"LastBackupJob":{"Status":7002,"StartTime":1700000000,"TotalSize":2147483648}}},
      "S3":{"Description":"Mail archive","Engine":"engine1/mysql"}},
    "Destinations":{
      "V1":{"Description":"Local vault","DestinationType":1002,"LocalcopyPath":"%2"},
      "V2":{"Description":"Offsite copy","DestinationType":1002,"LocalcopyPath":"%2-2",
            "RepoInitTimestamp":1700000000,"StorageLimitEnabled":true,"StorageLimitBytes":10737418240,
            "Statistics":{"ClientProvidedSize":{"Size":1610612736}}}},
    "BackupRules":{"R1":{"Source":"S1","Destination":"V1"},
      "R2":{"Source":"S2","Destination":"V2","Schedules":[{"FrequencyType":8011,"SecondsPast":32400,"Offset":0}]}},
    "Devices":{"%3":{"FriendlyName":"This computer"},
      "other":{"FriendlyName":"Office PC","Sources":{"X":{"Description":"Work","Size":3221225472}}}},
    "MaximumDevices":3})")
                               .arg(gate, folder.file("vault"), me)
                               .toStdString());
  ASSERT_NO_FATAL_FAILURE(startSignedInGui());
  MainWindow* w = app->mainWindow();
  QListWidget* toolbarList = widget<QListWidget>(w, "toolbarList");
  w->resize(1000, 640);
  QByteArray relayed;
  QObject::connect(app->dispatcherListener(), &CommandWorker::gotStdout, [&](const QByteArray& c) { relayed += c; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return relayed.contains("DCONTROL RPC_ENDPOINT "); }, kWait));

  QTreeWidget* items = widget<QTreeWidget>(w, "sourcesTree");
  ASSERT_EQ(items->topLevelItemCount(), 3);
  // The item's row is made again by any rebuild of the list (a profile refresh after a
  // job's end, say): it is looked up each time, never kept.
  auto s1Row = [&]() -> QTreeWidgetItem* {
    for (int i = 0; i < items->topLevelItemCount(); ++i) {
      if (MainWindow::itemIdOf(items->topLevelItem(i)) == "S1") return items->topLevelItem(i);
    }
    return nullptr;
  };
  auto jobsUnderS1 = [&] {
    QTreeWidgetItem* row = s1Row();
    return row ? jobsUnder(items, row) : QList<ProgressBarModelPtr>{};
  };
  ASSERT_NE(s1Row(), nullptr);
  auto startJob = [&](int rowsBefore) -> ProgressBarModelPtr {
    EXPECT_TRUE(stream.Push("RUN BACKUP R1"));
    const bool came = QTest::qWaitFor([&] {
      const QList<ProgressBarModelPtr> jobs = jobsUnderS1();
      return !jobs.isEmpty() && !jobs.last()->finished && jobs.size() <= rowsBefore + 1 &&
             app->jobs().relayedRefs().size() == 1;
    }, kWait);
    EXPECT_TRUE(came) << relayed.toStdString();
    return came ? jobsUnderS1().last() : nullptr;
  };

  const ProgressBarModelPtr first = startJob(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->title, "S1");
  EXPECT_TRUE(s1Row()->isExpanded());
  QList<double> positions;
  QObject::connect(first.get(), &ProgressBarModel::progressBarMoved, [&] { positions.append(first->value); });
  saveScreenshot(w, QStringLiteral("main_window_items_with_running_row"));
  toolbarList->setCurrentRow(3);
  saveScreenshot(w, QStringLiteral("main_window_vaults_and_devices"));
  toolbarList->setCurrentRow(0);

  release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->finished; }, kWait)) << first->statusText.toStdString();
  EXPECT_FALSE(first->failed) << first->statusText.toStdString();
  ASSERT_FALSE(positions.isEmpty());
  EXPECT_EQ(positions.last(), 100);
  EXPECT_EQ(jobsUnderS1(), QList<ProgressBarModelPtr>{first});  // the finished row stays
  EXPECT_TRUE(w->jobs().contains(first->key));

  // The next job of the item takes the finished row's place.
  const ProgressBarModelPtr second = startJob(0);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(jobsUnderS1(), QList<ProgressBarModelPtr>{second});
  EXPECT_FALSE(w->jobs().contains(first->key));
  release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->finished; }, kWait));
  EXPECT_FALSE(second->failed) << second->statusText.toStdString();
  ::close(gateFd);
}

// The real program signed in from its command line or from an older version's file,
// with no window on the screen; the delegate then holds the account.
class DisplayShellProgram : public DisplayShell {
 protected:
  void SetUp() override {
    DisplayShell::SetUp();
    if (IsSkipped()) return;
    QFile props(folder.file("branding.props"));
    ASSERT_TRUE(props.open(QIODevice::WriteOnly));
    props.write(QByteArray(R"({"ProductName":"Test Backup","DefaultLoginServerURL":")") + srv.URL().c_str() + "\"}");
    props.close();
    ASSERT_TRUE(service->start());
  }
  void TearDown() override {
    if (gui.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(gui.processId()), SIGTERM);
      gui.waitForFinished(kWait);
    }
    DisplayShell::TearDown();
  }
  // Waits until the delegate holds the account the GUI signed in with.
  bool delegateSignedInAs(const char* user) {
    return QTest::qWaitFor([&] { return service->status().contains(QByteArray("\"Username\":\"") + user + "\""); },
                           kWait);
  }
  size_t profileFetches() { return srv.Calls("api/v1/user/get-profile-and-hash").size(); }
  // Ends that X server under the running program, which leaves with 1 and no crash.
  void endTheDisplayUnderTheProgram(QProcess& xvfb) {
    xvfb.terminate();
    ASSERT_TRUE(xvfb.waitForFinished(kWait));
    ASSERT_TRUE(gui.waitForFinished(kWait));
    const std::string err = gui.readAllStandardError().toStdString();
    EXPECT_EQ(gui.exitStatus(), QProcess::NormalExit) << "crashed: " << err;
    EXPECT_EQ(gui.exitCode(), 1) << err;
  }
  // Starts an X server of the test's own (which the test may end) and the program on it.
  void startOnADisplayOfItsOwn(QProcess& xvfb) {
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    ASSERT_TRUE(xvfb.waitForStarted(kWait));
    QByteArray number;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          number += xvfb.readAllStandardOutput();
          return number.contains('\n');
        },
        kWait))
        << xvfb.readAllStandardError().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    gui.setProcessEnvironment(env);
    gui.setWorkingDirectory(folder.path());
    gui.start(buildDir() + "/pellory/pellory", QStringList{});
    ASSERT_TRUE(gui.waitForStarted(kWait));
  }
  QProcess gui;
};

// The GUI's windows on the screen, as xdotool lists them (one ID each).
QStringList visibleWindowsOf(qint64 pid, const QStringList& filter = {}) {
  QProcess p;
  p.start("xdotool", QStringList{"search", "--onlyvisible", "--pid", QString::number(pid)} + filter);
  p.waitForFinished(kWait);
  return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

bool xdotool(const QStringList& args) {
  QProcess p;
  p.start("xdotool", args);
  const bool ok = p.waitForFinished(kWait) && p.exitCode() == 0;
  if (!ok) ADD_FAILURE() << "xdotool " << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
  return ok;
}

// Whether a live child of the process runs torvik's action (an ended child that is not
// yet reaped has no command line).
bool childRuns(qint64 parent, const QByteArray& action) {
  for (const QFileInfo& proc : QDir("/proc").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(proc.filePath() + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[1].toLongLong() != parent) continue;
    QFile cmd(proc.filePath() + "/cmdline");
    if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().split('\0').contains(action)) return true;
  }
  return false;
}

// The real program leaves by its own ways, with its code: the tray's "Quit" after a
// background sign-in ends it with 0, the OK of "Lost connection to local service." with
// 1, and that box comes once (the fence and the listener both lose the service).
TEST_F(DisplayShellProgram, TheProgramEndsByItselfWithItsCode) {
  TrayHost tray;
  ASSERT_TRUE(tray.available) << "no tray host: is trayer installed?";
  ASSERT_TRUE(service->signInUnlocked(QString::fromStdString(srv.URL()), "user01", "secret"));
  auto startInTheBackground = [&] {
    gui.setWorkingDirectory(folder.path());
    gui.start(buildDir() + "/pellory/pellory", {"--background"});
    ASSERT_TRUE(gui.waitForStarted(kWait));
    // The listener starts once the sign-in made the main window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return childRuns(gui.processId(), "dispatch-proxy-listen"); }, kWait))
        << gui.readAllStandardError().toStdString();
  };
  ASSERT_NO_FATAL_FAILURE(startInTheBackground());
  QStringList shown;
  // The tray icon is the GUI's only window on the screen.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = visibleWindowsOf(gui.processId())).size() == 1; }, kWait))
      << shown.join(',').toStdString();
  const QString icon = shown.first();
  ASSERT_TRUE(xdotool({"mousemove", "--window", icon, "8", "8", "click", "3"}));
  QString menu;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QStringList now = visibleWindowsOf(gui.processId());
        now.removeAll(icon);
        menu = now.value(0);
        return now.size() == 1;
      },
      kWait));
  // A click on the menu's last entry, "Quit", as the user does. A popup that is mapped
  // may not take input yet on a loaded display, so the click is repeated while the
  // menu is still there: it lands on the same entry each time.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QProcess geometry;
        geometry.start("xdotool", {"getwindowgeometry", "--shell", menu});
        geometry.waitForFinished(kWait);
        QMap<QString, int> g;
        for (const QString& line : QString::fromUtf8(geometry.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
          g[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        }
        if (g.value("WIDTH") > 0 && g.value("HEIGHT") > 12) {
          QProcess::execute("xdotool", {"mousemove", QString::number(g.value("X") + g.value("WIDTH") / 2),
                                        QString::number(g.value("Y") + g.value("HEIGHT") - 8), "click", "1"});
        }
        return gui.waitForFinished(200);
      },
      kWait));
  EXPECT_EQ(gui.exitStatus(), QProcess::NormalExit) << "crashed";
  EXPECT_EQ(gui.exitCode(), 0) << gui.readAllStandardError().toStdString();
  // Only the GUI ended: the delegate still holds the account.
  EXPECT_TRUE(service->status().contains(R"("CurrentState":2)")) << service->status().toStdString();

  ASSERT_NO_FATAL_FAILURE(startInTheBackground());
  ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = visibleWindowsOf(gui.processId())).size() == 1; }, kWait))
      << shown.join(',').toStdString();
  const QString trayIcon = shown.first();
  auto boxes = [&] {
    QStringList out = visibleWindowsOf(gui.processId(), {"--name", "^Error$"});
    out.removeAll(trayIcon);
    return out;
  };
  service->stop(SIGTERM);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes().isEmpty(); }, kWait));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !childRuns(gui.processId(), "fence") && !childRuns(gui.processId(), "dispatch-proxy-listen"); }, kWait));
  // Both ends are handled by now; a second box would follow within moments.
  EXPECT_FALSE(QTest::qWaitFor([&] { return boxes().size() > 1; }, 3000)) << "a second box over the first";
  // OK, as the user presses it: the box's default button takes Return once it has the
  // focus (the box may still be settling its window, so the press is repeated).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QString box = boxes().value(0);
        if (!box.isEmpty()) {
          QProcess::execute("xdotool", {"windowfocus", "--sync", box});
          QProcess::execute("xdotool", {"key", "Return"});
        }
        return gui.waitForFinished(200);
      },
      kWait));
  EXPECT_EQ(gui.exitStatus(), QProcess::NormalExit) << "crashed";
  EXPECT_EQ(gui.exitCode(), 1) << gui.readAllStandardError().toStdString();
}

// The display goes away under the running program (its X server ends, as under a desktop
// session that ends): the toolkit ends the process, which leaves with 1 and no crash,
// not through the windows' destructors after the toolkit has gone.
TEST_F(DisplayShellProgram, TheProgramEndsCleanlyWhenItsDisplayGoes) {
  ASSERT_TRUE(service->signInUnlocked(QString::fromStdString(srv.URL()), "user01", "secret"));
  // A display of its own, which the test ends.
  QProcess xvfb;
  startOnADisplayOfItsOwn(xvfb);
  if (HasFatalFailure()) return;
  // The listener starts once the sign-in made the main window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return childRuns(gui.processId(), "dispatch-proxy-listen"); }, kWait))
      << gui.readAllStandardError().toStdString();
  endTheDisplayUnderTheProgram(xvfb);
}

// The same with an edit held: the program's save of it is refused (the server's storage
// is down), the display goes, and the program leaves cleanly after keeping the edit on
// this computer. Started again with the server well, it sends the edit at its sign-in.
TEST_F(DisplayShellProgram, AnEditHeldWhenTheDisplayGoesIsSentAtTheNextStart) {
  ASSERT_TRUE(service->signInUnlocked(QString::fromStdString(srv.URL()), "user01", "secret"));
  // The edit: the account renamed, held from an earlier session of this account, which the
  // program sends as soon as it has signed in.
  QString keptFile;
  {
    ProfileManager earlier;
    earlier.credentials = SessionCredentials{};
    earlier.credentials.Username = "user01";
    earlier.credentials.Server = QString::fromStdString(srv.URL());
    UserProfileConfig profile;
    profile.fromJson(QJsonDocument::fromJson(R"({"Username":"user01","LanguageCode":"en_US"})").object());
    earlier.adopt(profile, QString());
    earlier.setAccountName("Held through the display");
    ASSERT_TRUE(earlier.keepHeldChanges());
    keptFile = earlier.keptChangesFile();
  }
  srv.Script("api/v1/user/set-profile-hash", tests::support::BackupServer::Envelope(500, "Storage is down", 1000));
  // Each refused with the storage's error (in the reply's envelope).
  const auto refusedStores = [&] { return srv.Calls("api/v1/user/set-profile-hash").size(); };
  {
    QProcess xvfb;
    startOnADisplayOfItsOwn(xvfb);
    if (HasFatalFailure()) return;
    // The kept edit was taken up and its save refused: it is held in the running program.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(keptFile); }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refusedStores() >= 1; }, kWait));
    EXPECT_EQ(srv.Profile("user01")->JSON.find("Held through the display"), std::string::npos);
    endTheDisplayUnderTheProgram(xvfb);
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(QFile::exists(keptFile)) << "the held edit was not kept when the display went";
  EXPECT_EQ(QFileInfo(keptFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

  srv.ClearFaults();
  QProcess xvfb;
  startOnADisplayOfItsOwn(xvfb);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return srv.Profile("user01")->JSON.find(R"("AccountName":"Held through the display")") != std::string::npos; },
      kWait))
      << srv.Profile("user01")->JSON;
  EXPECT_FALSE(QFile::exists(keptFile));
  // (Ended before it has read the store's answer, the program keeps the edit once more;
  // sent again, it changes nothing, so that is not asked here.)
  ::kill(static_cast<pid_t>(gui.processId()), SIGTERM);
  ASSERT_TRUE(gui.waitForFinished(kWait));
  EXPECT_EQ(gui.exitStatus(), QProcess::NormalExit) << "crashed";
  xvfb.terminate();
  xvfb.waitForFinished(kWait);
}

TEST_F(DisplayShellProgram, ConfigureSignsInUnseen) {
  srv.AddAccount("user01", "pa:ss", R"({"Username":"user01"})");
  gui.setWorkingDirectory(folder.path());
  gui.start(buildDir() + "/pellory/pellory", {"--configure"});
  ASSERT_TRUE(gui.waitForStarted(kWait));
  gui.write("user01:pa:ss\n");
  gui.closeWriteChannel();
  ASSERT_TRUE(delegateSignedInAs("user01")) << service->status().toStdString();
  EXPECT_TRUE(service->status().contains(QByteArray("\"Server\":\"") + srv.URL().c_str() + "\""));
  EXPECT_GE(profileFetches(), 1u);
  EXPECT_EQ(gui.state(), QProcess::Running);
  QProcess search;
  search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(gui.processId())});
  search.waitForFinished(kWait);
  EXPECT_TRUE(search.readAllStandardOutput().trimmed().isEmpty()) << "a window of the GUI is on the screen";
}

TEST_F(DisplayShellProgram, LegacyFileSignsInOnceAndIsGone) {
  srv.AddAccount("user01", "pass", R"({"Username":"user01"})");
  const QString legacy = service->dataFolder() + "/pellory/config.sys";
  QDir().mkpath(QFileInfo(legacy).absolutePath());
  QFile f(legacy);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // user01, pass, the server, auto-login, en_US; every text field in ROT13.
  f.write("QUARN_FMT_D\n" + decodeLegacyText("user01").toUtf8() + "\n" + decodeLegacyText("pass").toUtf8() + "\n" +
          decodeLegacyText(QString::fromStdString(srv.URL())).toUtf8() + "\nY\n" + decodeLegacyText("en_US").toUtf8() +
          "\n");
  f.close();
  gui.setWorkingDirectory(folder.path());
  gui.start(buildDir() + "/pellory/pellory", {"--background"});
  ASSERT_TRUE(gui.waitForStarted(kWait));
  ASSERT_TRUE(delegateSignedInAs("user01")) << service->status().toStdString();
  EXPECT_FALSE(QFile::exists(legacy));
}

}  // namespace
}  // namespace pellory

namespace pellory {
namespace {

// The backup wizard from the item menu: "run-backup-delegate" has the local service's
// dispatcher start the job, whose row the main window brings into view; with the service
// gone the wizard's refusal is shown and the next job does not take the focus.
TEST_F(DisplayShellJob, TheBackupWizardStartsTheJobThroughTheLocalService) {
  stream.SetScript({tests::support::DispatcherStream::Step::HoldOpen()});
  stream.MountOn(srv);
  srv.SetProfile("user01", QStringLiteral(R"({"Username":"user01","LanguageCode":"en_US","Sources":{"P1":{)"
                                          R"("Description":"Hello","Engine":"engine1/stdout","EngineProps":{)"
                                          R"("COMMAND":"echo hello","SAVEAS":"hello.txt"},)"
                                          R"("Statistics":{"LastBackupJob":{"DestinationGUID":"V1"}}}},)"
                                          R"("Destinations":{"V0":{"Description":"Archive","DestinationType":1002,)"
                                          R"("LocalcopyPath":"%1"},"V1":{"Description":"Local","DestinationType":1002,)"
                                          R"("LocalcopyPath":"%2"}}})")
                               .arg(folder.file("archive"), folder.file("vault"))
                               .toStdString());
  ASSERT_NO_FATAL_FAILURE(startSignedInGui());
  MainWindow* w = app->mainWindow();
  QListWidget* toolbarList = widget<QListWidget>(w, "toolbarList");
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto sessions = stream.Sessions();
    return !sessions.empty() && sessions.back().LoginSeen && !sessions.back().Ended;
  }, kWait));
  QByteArray relayed;
  QObject::connect(app->dispatcherListener(), &CommandWorker::gotStdout, [&](const QByteArray& c) { relayed += c; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return relayed.contains("DCONTROL RPC_ENDPOINT "); }, kWait));

  auto openFromMenu = [&] {
    testing::rightClickRow(widget<QTreeWidget>(w, "sourcesTree"), "P1");
    toolbarList->setCurrentRow(3);
    widget<QAction>(w, "piactionBackup")->trigger();
    vaults::BackupWizard* wiz = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (wiz = w->findChild<vaults::BackupWizard*>()) != nullptr; }, kWait));
    return wiz;
  };
  vaults::BackupWizard* wiz = openFromMenu();
  ASSERT_TRUE(wiz);
  EXPECT_EQ(widget<QComboBox>(wiz, "sourceSelect")->currentText(), "Hello");
  EXPECT_EQ(widget<QComboBox>(wiz, "destSelect")->currentText(), "Archive");
  saveScreenshot(wiz, QStringLiteral("backup_wizard_item"));
  wiz->next();
  // The vault of the item's last job.
  EXPECT_EQ(widget<QComboBox>(wiz, "destSelect")->currentText(), "Local");
  const SessionCredentials& c = ProfileManager::instance()->credentials;
  EXPECT_EQ(wiz->backupCommand().args,
            QStringList({"cmd", "-Action", "run-backup-delegate", "-Username", "user01", "-Server", c.Server, "-Source",
                         "P1", "-Destination", "V1", "-PasswordOnStdin"}));
  EXPECT_EQ(wiz->backupCommand().stdinBytes, "secret");
  saveScreenshot(wiz, QStringLiteral("backup_wizard_vault"));
  widget<QCheckBox>(wiz, "showAdvancedOptions")->setChecked(true);
  saveScreenshot(wiz, QStringLiteral("backup_wizard_options"));
  widget<QCheckBox>(wiz, "showAdvancedOptions")->setChecked(false);
  wiz->button(QWizard::FinishButton)->click();

  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->jobs().list().isEmpty(); }, kWait)) << relayed.toStdString();
  const ProgressBarModelPtr job = w->jobs().list().first();
  EXPECT_EQ(job->title, "P1");
  EXPECT_FALSE(w->jobs().showsNextJob());
  EXPECT_EQ(toolbarList->currentRow(), 0);
  QTreeWidgetItem* item = widget<QTreeWidget>(w, "sourcesTree")->topLevelItem(0);
  ASSERT_TRUE(item && item->childCount() == 1);
  EXPECT_TRUE(item->child(0)->isSelected());
  EXPECT_EQ(widget<QStackedWidget>(w, "rightStack")->currentIndex(), 3);
  EXPECT_EQ(widget<ElidedLabel>(w, "rightHeaderText")->text(), "Operation");
  ASSERT_TRUE(QTest::qWaitFor([&] { return job->finished; }, kWait)) << job->statusText.toStdString();
  EXPECT_FALSE(job->failed) << job->statusText.toStdString();
  saveScreenshot(w, QStringLiteral("main_window_backup_progress"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return srv.Jobs("user01").size() == 1; }, kWait));
  EXPECT_EQ(srv.Jobs("user01")[0].Detail.SourceGUID, "P1");
  EXPECT_EQ(srv.Jobs("user01")[0].Detail.DestinationGUID, "V1");

  // Without the local service the refusal is shown.
  service->stop(SIGTERM);
  wiz = openFromMenu();
  ASSERT_TRUE(wiz);
  wiz->next();
  QString message;
  testing::onModalBox([&](QMessageBox* box) { message = box->text(); });
  wiz->button(QWizard::FinishButton)->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, kWait));
  EXPECT_TRUE(message.startsWith("Couldn't start the backup.")) << message.toStdString();
  EXPECT_FALSE(w->jobs().showsNextJob());
}

}  // namespace
}  // namespace pellory
