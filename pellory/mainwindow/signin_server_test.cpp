// The first windows against the real torvik and the test backup server over HTTPS:
// signing in (and registering an unknown device on the way), the main window that
// follows, the account settings with the real delegate, and the password change.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <fstream>

#include "pellory/mainwindow/changepassworddialog.h"
#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/shell_test_app.h"
#include "tests/support/backup_server.h"
#include "tests/support/fake_torvik.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_dir.h"

namespace pellory {
namespace {

using testing::widget;

// Six characters, just the minimum that the server's message about user names gives; the test that
// needs a refusal types the five of "user1" instead.
constexpr char kUser[] = "user01";
constexpr char kPassword[] = "user01-pass";

// Closes the error boxes that come up, keeping their texts.
class ErrorBoxes {
 public:
  // Polls every 20 ms, since a modal box can hold up the code that opened it while timers still
  // fire. The lambda keeps a pointer to this object; timer is declared last and so destroyed
  // first, which ends the connection before the lists go.
  ErrorBoxes() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Other modal windows, such as the device registration dialog, give null in the cast or
      // carry another icon, and stay open for the test to handle.
      if (!box || box->icon() != QMessageBox::Critical) return;
      // Both texts are read before done() closes the box. Trimming lets a bare failure compare
      // equal to its plain sentence.
      texts.append(box->text().trimmed());
      details.append(box->detailedText());
      box->done(QMessageBox::Ok);
    });
    timer.start(20);
  }
  QStringList texts, details;

 private:
  QTimer timer;
};

// Gives each test a TLS backup server with one account, an install folder with the real engine and
// a fresh application object. ProfileManager is shared by the whole process, so its profile and
// credentials are saved in SetUp and put back in TearDown.
class SignInServer : public ::testing::Test {
 protected:
  void SetUp() override {
    shellApp = std::make_unique<testing::ShellTestApp>();
    folder.installRealEngine();
    auto ca = tests::support::MakeTestCA(certs.Path());
    ASSERT_TRUE(ca.has_value());
    tests::support::BackupServer::Settings settings;
    settings.Http = tests::support::HttpServer::Options::TLS(ca->Server.Cert, ca->Server.Key);
    srv = std::make_unique<tests::support::BackupServer>(settings);
    // These go into the test's own environment because the torvik processes started later inherit
    // it: the test CA makes them accept the server's certificate, and the registry and pipe paths
    // keep them inside temporary folders.
    qputenv("SSL_CERT_FILE", QByteArray::fromStdString(ca->CA));
    qputenv("QUARN_REGISTRY_FILE", folder.file("registry.json").toUtf8());
    qputenv("QUARN_PIPE_DIR", pipes.path().toUtf8());
    // The stored zone is there to be corrected: the main window is expected to replace it with the
    // computer's own and save the profile once.
    srv->AddAccount(kUser, kPassword, R"({"Username":"user01","LocalTimezone":"Pacific/Chatham"})");
    // Start() yields something true on failure, hence ASSERT_FALSE. The port is taken from the URL
    // of the running server, so it has to come after this.
    ASSERT_FALSE(srv->Start());
    port = QString::number(QUrl(QString::fromStdString(srv->URL())).port());
    savedProfile = pm()->profile();
    savedCreds = pm()->credentials;
  }
  // The application object ends first, so it is no longer there to react when the shared profile
  // and credentials change back. The variables are removed last, so that a later test in the same
  // process does not inherit paths of deleted folders.
  void TearDown() override {
    shellApp.reset();
    testing::serverProfile(savedProfile, pm());
    pm()->credentials = savedCreds;
    for (const char* v : {"SSL_CERT_FILE", "QUARN_REGISTRY_FILE", "QUARN_PIPE_DIR"}) qunsetenv(v);
  }
  static ProfileManager* pm() { return ProfileManager::instance(); }

  // The sign-in dialog as the application object sets it up.
  std::unique_ptr<LoginDialog> loginDialog(bool autoRegister = false) {
    auto d = std::make_unique<LoginDialog>(autoRegister, false);
    // 0 is Qt::Unchecked: the dialog starts with its advanced part closed, which is why
    // typeCredentials has to click showAdvanced before it can type a server.
    d->on_showAdvanced_stateChanged(0);
    d->setSigningIn(false);
    // The dialog is the receiver of both connections, so they end with it, although the
    // ProfileManager that sends the signals lives on into the next test.
    QObject::connect(pm(), &ProfileManager::refreshComplete, d.get(), &LoginDialog::netLoginSuccess);
    QObject::connect(pm(), &ProfileManager::refreshError, d.get(), &LoginDialog::netLoginFailure);
    d->show();
    return d;
  }
  void typeCredentials(LoginDialog& d, const QString& password) {
    QTest::keyClicks(widget<QLineEdit>(&d, "usernameInput"), kUser);
    QTest::keyClicks(widget<QLineEdit>(&d, "passwordInput"), password);
    widget<QCheckBox>(&d, "showAdvanced")->click();
    ASSERT_FALSE(widget<QLineEdit>(&d, "serverInput")->isHidden());
    QTest::keyClicks(widget<QLineEdit>(&d, "serverInput"), "127.0.0.1:" + port);
  }
  size_t calls(const char* path) const { return srv->Calls(path).size(); }
  // Whether the account signs in with this password (a profile fetch of its own).
  int fetchWith(const QString& password) {
    // The credentials are built here and not taken from pm(), so a test can try an old and a new
    // password in turn. -1 means the command did not finish; otherwise the result is the exit
    // code, 0 for an accepted password and 1 for a refused one.
    CommandWorker w;
    testing::RunLog* run = testing::watch(w);
    SessionCredentials c{kUser, password, QString::fromStdString(srv->URL()), false, "en_US"};
    if (!testing::runAndWait(w, makeGetProfileCommand(c), run)) return -1;
    return run->completions.value(0).exitCode;
  }

  // Members are destroyed in reverse order, so the server stops before the folder with its
  // certificate and key is removed.
  testing::InstallFolder folder;
  tests::support::TempDir certs{"gui-ca"};
  QTemporaryDir pipes{"/tmp/gp-XXXXXX"};
  std::unique_ptr<tests::support::BackupServer> srv;
  QString port;
  std::unique_ptr<testing::ShellTestApp> shellApp;
  UserProfileConfig savedProfile;
  SessionCredentials savedCreds;
};

TEST_F(SignInServer, SignInOpensTheMainWindowWhichAlignsTheTimeZoneOnce) {
  srv->SetNews(R"({"n1": {"DateTime": 1600000000, "TextContent": "Older <b>news</b>"},
                   "n2": {"DateTime": 1700000000, "TextContent": "Newer: https://news.example/a b\nsecond line"}})");
  auto d = loginDialog();
  QPushButton* loginButton = widget<QPushButton>(d, "loginButton");
  typeCredentials(*d, kPassword);
  // The spy is in place before the click, so that finished cannot be emitted unseen.
  QSignalSpy finished(d.get(), &QDialog::finished);
  QTest::mouseClick(loginButton, Qt::LeftButton);
  // No event loop has run since the click, so these three checks show what the click handler does
  // at once: complete the address, change the button's text and lock the fields.
  EXPECT_EQ(widget<QLineEdit>(d, "serverInput")->text(), "https://127.0.0.1:" + port + "/");
  EXPECT_EQ(loginButton->text(), "&Signing in...");
  EXPECT_FALSE(widget<QLineEdit>(d, "usernameInput")->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
  EXPECT_GE(calls("api/v1/user/get-profile-and-hash"), 1u);
  EXPECT_EQ(pm()->credentials.Server, "https://127.0.0.1:" + port + "/");
  EXPECT_EQ(pm()->profile().Username, kUser);

  // The sign-in completion builds the window; the profile's zone is not this computer's.
  QSignalSpy saved(pm(), &ProfileManager::savingComplete);
  // Building the window starts the save that corrects the time zone, so the spy above has to exist
  // already. The second call must return the same window.
  MainWindow* w = shellApp->app->ensureMainWindow();
  QToolButton* progressBar = widget<QToolButton>(w, "progressBar");
  DashboardFrame* dashboard = widget<DashboardFrame>(w, "dashboard");
  EXPECT_EQ(shellApp->app->ensureMainWindow(), w);
  // The save is still running here, as control has not returned to the event loop; the progress
  // button shows until savingComplete has arrived.
  EXPECT_FALSE(progressBar->isHidden());
  EXPECT_EQ(progressBar->toolTip(), "Saving changes...");
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }, 60000));
  EXPECT_TRUE(progressBar->isHidden());
  EXPECT_EQ(calls("api/v1/user/set-profile-hash"), 1u);
  const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
  // The stored profile is searched as plain text, so the pattern has no space after the colon, the
  // way the profile is written.
  EXPECT_NE(srv->Profile(kUser)->JSON.find("\"LocalTimezone\":\"" + zone.toStdString() + "\""), std::string::npos)
      << srv->Profile(kUser)->JSON;

  // Shown for the first time: the news, newest first, markup as text, links made.
  w->show();
  // "Older" is the entry expected last, so once it appears the newer one must be there too and the
  // order can be compared by position.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return widget<QTextBrowser>(dashboard, "newsArea")->toPlainText().contains("Older"); }, 60000));
  const QString text = widget<QTextBrowser>(dashboard, "newsArea")->toPlainText();
  EXPECT_LT(text.indexOf("Newer"), text.indexOf("Older"));
  EXPECT_TRUE(text.contains("Older <b>news</b>")) << text.toStdString();
  EXPECT_TRUE(text.contains("second line"));
  EXPECT_TRUE(widget<QTextBrowser>(dashboard, "newsArea")->toHtml().contains("href=\"https://news.example/a\""));
  EXPECT_EQ(dashboard->newsRequests(), 1);
  EXPECT_EQ(widget<ElidedLabel>(w, "rightHeaderText")->text(), "Overview");

  // The Account page with its rows.
  widget<QListWidget>(w, "toolbarList")->setCurrentRow(3);
  // Rows count from 0, so row 3 is the fourth entry of the toolbar list.
  EXPECT_EQ(widget<QStackedWidget>(w, "stackedWidget")->currentWidget(), widget<QWidget>(w, "pgAccount"));
  ASSERT_EQ(widget<QTreeWidget>(w, "accountTree")->topLevelItemCount(), 3);
  // Nothing more was saved by the rebuilds that followed.
  EXPECT_EQ(calls("api/v1/user/set-profile-hash"), 1u);
}

TEST_F(SignInServer, AFailedSignInKeepsWhatWasTyped) {
  auto d = loginDialog();
  QPushButton* loginButton = widget<QPushButton>(d, "loginButton");
  QLineEdit* usernameInput = widget<QLineEdit>(d, "usernameInput");
  typeCredentials(*d, "wrong-password");
  // Has to be created before the click, so that its timer is already running when the error box
  // opens.
  ErrorBoxes boxes;
  QTest::mouseClick(loginButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 60000));
  EXPECT_TRUE(boxes.texts.at(0).startsWith("Couldn't log in.")) << boxes.texts.at(0).toStdString();
  // Why, in the message, in the window's words; the server's own answer to a wrong
  // password ("Bad login") in the details.
  EXPECT_TRUE(boxes.texts.at(0).contains("The server did not accept this user name and password."))
      << boxes.texts.at(0).toStdString() << "\n"
      << boxes.details.at(0).toStdString();
  EXPECT_FALSE(boxes.texts.at(0).contains("Bad login")) << boxes.texts.at(0).toStdString();
  EXPECT_TRUE(boxes.details.at(0).contains("Bad login")) << boxes.details.at(0).toStdString();
  // After the failure the dialog must be ready for another try: fields enabled, button text back,
  // and the typed values kept, the server in its completed form.
  EXPECT_TRUE(usernameInput->isEnabled());
  EXPECT_EQ(loginButton->text(), "&Sign in");
  EXPECT_EQ(usernameInput->text(), kUser);
  EXPECT_EQ(widget<QLineEdit>(d, "passwordInput")->text(), "wrong-password");
  EXPECT_EQ(widget<QLineEdit>(d, "serverInput")->text(), "https://127.0.0.1:" + port + "/");
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(shellApp->exits.isEmpty());
}

// The reason torvik gives is what the user reads (and can act on); everything torvik
// said stays under the details.
// The refusal reads in the window's language, not in the server's English.
TEST_F(SignInServer, ARefusedSignInReadsInTheWindowsLanguage) {
  // Set before the dialog is built, so that both the dialog and the refusal it reports later are
  // in German.
  shellApp->app->setLanguage("de_DE");
  auto d = loginDialog();
  typeCredentials(*d, "wrong-password");
  ErrorBoxes boxes;
  QTest::mouseClick(widget<QPushButton>(d, "loginButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 60000));
  const QString text = boxes.texts.at(0);
  // English returns before the checks, so that a failed EXPECT leaves no other language behind for
  // later tests; text is a copy and keeps the German message.
  shellApp->app->setLanguage("en_US");
  EXPECT_TRUE(text.contains(QString::fromUtf8("Der Server hat diesen Benutzernamen und dieses Passwort nicht angenommen.")))
      << text.toStdString();
  EXPECT_FALSE(text.contains("Bad login")) << text.toStdString();
}

TEST_F(SignInServer, TheReasonOfAFailedSignInIsTheMessage) {
  auto d = loginDialog();
  // Five characters, one below the minimum. The fields are filled by hand here because
  // typeCredentials always enters kUser.
  QTest::keyClicks(widget<QLineEdit>(d, "usernameInput"), "user1");
  QTest::keyClicks(widget<QLineEdit>(d, "passwordInput"), kPassword);
  widget<QCheckBox>(d, "showAdvanced")->click();
  QTest::keyClicks(widget<QLineEdit>(d, "serverInput"), "127.0.0.1:" + port);
  ErrorBoxes boxes;
  QTest::mouseClick(widget<QPushButton>(d, "loginButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 60000));
  EXPECT_TRUE(boxes.texts.at(0).startsWith("Couldn't log in.")) << boxes.texts.at(0).toStdString();
  EXPECT_TRUE(boxes.texts.at(0).contains("Usernames must be at least 6 characters")) << boxes.texts.at(0).toStdString();
  // The reason is shown to the user without an "ERROR:" marker, while the details must still
  // contain it.
  EXPECT_FALSE(boxes.texts.at(0).contains("ERROR:")) << boxes.texts.at(0).toStdString();
  EXPECT_TRUE(boxes.details.at(0).contains("Usernames must be at least 6 characters")) << boxes.details.at(0).toStdString();
}

TEST_F(SignInServer, AnUnknownDeviceIsRegisteredUnderItsNameThenSignedIn) {
  // From here on the server refuses the account on a device it does not know. The dialog answers
  // that refusal by asking for a device name, registering it and signing in again.
  srv->SetKnownDevicesOnly(kUser, true);
  auto d = loginDialog();
  typeCredentials(*d, kPassword);
  QSignalSpy finished(d.get(), &QDialog::finished);
  QTest::mouseClick(widget<QPushButton>(d, "loginButton"), Qt::LeftButton);
  RegisterDeviceDialog* reg = nullptr;
  // findChild gives null until the refused fetch has led to the registration dialog, so the lambda
  // assigns reg on every poll and tests it before calling isVisible().
  ASSERT_TRUE(QTest::qWaitFor([&] { return (reg = d->findChild<RegisterDeviceDialog*>()) && reg->isVisible(); }, 60000));
  EXPECT_EQ(widget<QLineEdit>(reg, "deviceName")->text(), QSysInfo::machineHostName());
  QPushButton* ok = widget<QDialogButtonBox>(reg, "buttonBox")->button(QDialogButtonBox::Ok);
  EXPECT_EQ(ok->text(), "Register");
  EXPECT_EQ(reg->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(d->wasShown());
  widget<QLineEdit>(reg, "deviceName")->clear();  // an empty name registers the host name
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
  const auto adds = srv->Calls("api/v1/user/device/add");
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].Field("FriendlyName"), QSysInfo::machineHostName().toStdString());
  ASSERT_EQ(srv->Devices(kUser).size(), 1u);
  EXPECT_EQ(srv->Devices(kUser)[0].FriendlyName, QSysInfo::machineHostName().toStdString());
  // The registration itself fetched no profile: the refused fetch, the registration, then
  // the sign-in again.
  std::vector<std::string> order;
  for (const auto& c : srv->Calls()) order.push_back(c.Path);
  // At least three calls, not exactly three: the first two are fixed, and back() checks that the
  // sequence ends in a profile fetch whatever number there were.
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], "api/v1/user/get-profile-and-hash");
  EXPECT_EQ(order[1], "api/v1/user/device/add");
  EXPECT_EQ(order.back(), "api/v1/user/get-profile-and-hash");
}

TEST_F(SignInServer, WithTheCommandLineConfigurationTheHostNameIsRegisteredWithoutAsking) {
  srv->SetKnownDevicesOnly(kUser, true);
  // true is LoginDialog's autoRegister: the unknown device is registered under the host name and
  // finished arrives without the test answering a dialog.
  auto d = loginDialog(true);
  typeCredentials(*d, kPassword);
  QSignalSpy finished(d.get(), &QDialog::finished);
  QTest::mouseClick(widget<QPushButton>(d, "loginButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
  EXPECT_EQ(d->findChild<RegisterDeviceDialog*>(), nullptr);
  ASSERT_EQ(srv->Devices(kUser).size(), 1u);
  EXPECT_EQ(srv->Devices(kUser)[0].FriendlyName, QSysInfo::machineHostName().toStdString());
}

TEST_F(SignInServer, ARefusedRegistrationIsASignInFailure) {
  srv->SetKnownDevicesOnly(kUser, true);
  // A refusal, then an answer other than exactly "OK\n".
  srv->Script("api/v1/user/device/add", tests::support::BackupServer::Envelope(403, "Too many devices"));
  auto d = loginDialog(true);
  // autoRegister is on in this test as well, so the refused registration follows from the click
  // alone, with no name to enter.
  QPushButton* loginButton = widget<QPushButton>(d, "loginButton");
  typeCredentials(*d, kPassword);
  ErrorBoxes boxes;
  QTest::mouseClick(loginButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() == 1; }, 60000));
  // The server's reason is read in the message itself, and everything under the details.
  EXPECT_TRUE(boxes.texts.at(0).startsWith("Couldn't log in.\n\n")) << boxes.texts.at(0).toStdString();
  EXPECT_TRUE(boxes.texts.at(0).contains("Too many devices")) << boxes.texts.at(0).toStdString();
  EXPECT_TRUE(boxes.details.at(0).contains("Too many devices")) << boxes.details.at(0).toStdString();
  // The envelope now says 200, yet the ending "\r" in place of "\n" is enough to make the
  // registration count as failed. The second click needs no typing, since the first failure left
  // the fields filled and the button enabled.
  srv->Script("api/v1/user/device/add", tests::support::BackupServer::Envelope(200, "OK\r"));
  QTest::mouseClick(loginButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() == 2; }, 60000));
  // There is no reason to report this time, so the message is the bare sentence, without the blank
  // line and text that the first box had.
  EXPECT_EQ(boxes.texts.at(1), "Couldn't log in.");
  EXPECT_TRUE(loginButton->isEnabled());
  EXPECT_TRUE(srv->Devices(kUser).empty());
}

TEST_F(SignInServer, APasswordChangeSignsInWithTheNewPasswordOnly) {
  // Puts the account in place without a sign-in: the dialog gets its current password and server
  // from these shared credentials.
  pm()->credentials = SessionCredentials{kUser, kPassword, QString::fromStdString(srv->URL()), false, "en_US"};
  UserChangePasswordDialog* d = UserChangePasswordDialog::open(nullptr);
  QLineEdit* currentPassword = widget<QLineEdit>(d, "currentPassword");
  QLabel* status = widget<QLabel>(d, "status");
  QPushButton* ok = widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok);
  QTest::keyClicks(currentPassword, "not-the-password");
  QTest::keyClicks(widget<QLineEdit>(d, "newPassword1"), "brand-new-pass");
  QTest::keyClicks(widget<QLineEdit>(d, "newPassword2"), "brand-new-pass");
  // The two new passwords match, so the wrong current one is what keeps OK disabled. The status is
  // there right after typing, without a wait for the server.
  EXPECT_EQ(status->text(), "Current password is incorrect");
  EXPECT_FALSE(ok->isEnabled());
  currentPassword->clear();
  QTest::keyClicks(currentPassword, kPassword);
  ASSERT_TRUE(ok->isEnabled());
  QSignalSpy finished(d, &QDialog::finished);
  QTest::mouseClick(ok, Qt::LeftButton);
  // Checked before any event loop runs: the click itself disables OK, so a second click cannot
  // start another change while the first is under way.
  EXPECT_EQ(status->text(), "Working, please wait...");
  EXPECT_FALSE(ok->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 60000));
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
  // The sign-out began: the relay's end now restarts the GUI, which opens its sign-in
  // with the account's name and server.
  EXPECT_TRUE(shellApp->app->restartsOnDispatcherExit());
  // The password is not handed over in these variables, just name and server; the user types the
  // new one at the restarted sign-in.
  EXPECT_EQ(qgetenv(kSignInUsernameVariable), kUser);
  EXPECT_EQ(qgetenv(kSignInServerVariable), QByteArray::fromStdString(srv->URL()));
  // TearDown does not remove these two, so the test does, or a later test in this process would
  // find them set.
  qunsetenv(kSignInUsernameVariable);
  qunsetenv(kSignInServerVariable);
  // Asked of the server itself: exit code 0 for the new password and 1 for the old one show that
  // the change took effect there, not just in the GUI.
  EXPECT_EQ(fetchWith("brand-new-pass"), 0);
  EXPECT_EQ(fetchWith(kPassword), 1);
}

TEST_F(SignInServer, AFailedPasswordChangeKeepsTheDialog) {
  pm()->credentials = SessionCredentials{kUser, kPassword, QString::fromStdString(srv->URL()), false, "en_US"};
  // The save of the re-encoded profile is the step that fails here, after the dialog has accepted
  // all three entries.
  srv->Script("api/v1/user/set-profile-hash", tests::support::BackupServer::Envelope(500, "Storage is down"));
  UserChangePasswordDialog* d = UserChangePasswordDialog::open(nullptr);
  QDialogButtonBox* buttonBox = widget<QDialogButtonBox>(d, "buttonBox");
  QTest::keyClicks(widget<QLineEdit>(d, "currentPassword"), kPassword);
  QTest::keyClicks(widget<QLineEdit>(d, "newPassword1"), "brand-new-pass");
  QTest::keyClicks(widget<QLineEdit>(d, "newPassword2"), "brand-new-pass");
  ErrorBoxes boxes;
  QTest::mouseClick(buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() == 1; }, 60000));
  EXPECT_EQ(boxes.texts.at(0), "Failed to change password.");
  EXPECT_TRUE(boxes.details.at(0).contains("Storage is down")) << boxes.details.at(0).toStdString();
  // The details carry what the command said, and the new password must not show up in them.
  EXPECT_FALSE(boxes.details.at(0).contains("brand-new-pass"));
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
  // No sign-out may begin after a failed change, so the restart flag stays down, and the old
  // password still works on the server.
  EXPECT_FALSE(shellApp->app->restartsOnDispatcherExit());
  EXPECT_EQ(fetchWith(kPassword), 0);
  // The failure left the dialog open, so the test closes it itself.
  d->reject();
}

// The delegate service in a folder of its own, with the fake torvik as its dispatcher.
class Delegate {
 public:
  // Returns once the service can be reached. The pipe folder is passed in because the GUI's
  // processes must look in the same one; all else the service stores stays in work.
  explicit Delegate(const QString& pipeDir) {
    EXPECT_TRUE(tests::support::InstallFakeTorvik(work.Path()));
    // The dispatcher's heartbeat: a listener that the relay takes on after the first
    // beat still hears the next.
    std::ofstream(work / "script") << "when dispatch\nstdin all\npulse 200 PING\n";
    QDir(QString::fromStdString(work.Path())).mkpath("app");
    QDir(QString::fromStdString(work.Path())).mkpath("pd");
    // A copy of this process's environment, so the test CA set in SetUp carries over. The entries
    // below then give the service a data folder and registry file apart from the GUI's, and change
    // nothing for the test process.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [k, v] : tests::support::FakeTorvikEnv(work / "record", work / "script"))
      env.insert(QString::fromStdString(k), QString::fromStdString(v));
    env.insert("APPDATA", QString::fromStdString(work / "app"));
    env.insert("PROGRAMDATA", QString::fromStdString(work / "pd"));
    env.insert("QUARN_PIPE_DIR", pipeDir);
    env.insert("QUARN_REGISTRY_FILE", QString::fromStdString(work / "registry.json"));
    env.insert("QUARN_TEST_TIME_SCALE", "100");
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(QString::fromStdString(work.Path()));
    proc.start(testing::buildDir() + "/torvik/torvik",
               {"cmd", "-Action=delegate-server", "-ValidateConfig=false"});
    EXPECT_TRUE(proc.waitForStarted());
    // waitForStarted only tells that the process runs. The pipe's file shows that the service has
    // opened it, and without this wait a first command could come too early.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pipeDir + "/quarn.delegate.authentication.v1"); }, 20000));
  }
  ~Delegate() { stop(); }
  // Called by the test and again by the destructor, so a process that has already ended returns at
  // once. Otherwise it is asked to terminate and given up to 20 seconds.
  void stop() {
    if (proc.state() == QProcess::NotRunning) return;
    proc.terminate();
    proc.waitForFinished(20000);
  }
  tests::support::TempDir work{"gui-delegate"};
  QProcess proc;
};

// Runs one torvik command of the GUI's install folder; its output.
CommandOutput run(const QStringList& args, const QByteArray& input = {}) {
  CommandWorker w;
  testing::RunLog* log = testing::watch(w);
  CommandInput in;
  in.args = args;
  in.stdinBytes = input;
  // An exit code of -1 with empty output stands for a command that did not finish in time, so the
  // caller's checks on the output fail instead of reading a missing completion.
  if (!testing::runAndWait(w, in, log)) return CommandOutput{-1, {}, {}};
  return log->completions.value(0);
}

TEST_F(SignInServer, AccountSettingsApplyThroughTheDelegateAndTheProfile) {
  // The settings dialog edits the profile held by ProfileManager, so the account is set by hand
  // and its profile fetched from the server before the dialog opens.
  pm()->credentials = SessionCredentials{kUser, kPassword, QString::fromStdString(srv->URL()), false, "en_US"};
  QSignalSpy refreshed(pm(), &ProfileManager::refreshComplete);
  pm()->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() == 1; }, 60000));

  // Uses the folder that SetUp put in QUARN_PIPE_DIR, so commands started by the GUI find this
  // service.
  Delegate delegate(pipes.path());
  // The GUI's relay signs the delegate in.
  CommandWorker listener;
  testing::RunLog* relay = testing::watch(listener);
  // The relay is meant to keep running, so its output is followed through the chunks in the log
  // and not collected for a completion.
  listener.accumulateStdout = false;
  CommandInput listen;
  listen.args = QStringList{"cmd", "-Action", "dispatch-proxy-listen", "-Username", kUser, "-Server",
                            pm()->credentials.Server, "-PasswordOnStdin"};
  listen.stdinBytes = QByteArray(kPassword) + '\n';  // the line ends: standard input stays open
  listener.runCommand_KeepStdinOpen(listen);
  // Waits for either; the assertion below says which came.
  static_cast<void>(QTest::qWaitFor(
      [&] { return relay->stdoutChunks.contains("PING") || !relay->completions.isEmpty(); }, 60000));
  // A PING has come from the fake dispatcher through the delegate to this relay, so the delegate
  // is signed in and can take the changes below.
  ASSERT_TRUE(relay->stdoutChunks.contains("PING"))
      << relay->stdoutChunks.toStdString() << relay->stderrChunks.toStdString()
      << QString::fromUtf8(delegate.proc.readAllStandardError()).toStdString();

  // Announces that file names are allowed, so the click on allowBrowseFilenames below takes the
  // consent away; the delegate's status later reads PreventViewFilenames true.
  shellApp->app->handleDispatcherLine("DCONTROL ALLOWFILENAMES allow");
  QSignalSpy saved(pm(), &ProfileManager::savingComplete);
  QWidget owner;
  UserSettingsDialog* d = UserSettingsDialog::open(&owner);
  EXPECT_EQ(widget<QLineEdit>(d, "usernameLabel")->text(), kUser);
  widget<QCheckBox>(d, "allowBrowseFilenames")->click();
  widget<QCheckBox>(d, "shouldSavePassCheckbox")->click();
  widget<QComboBox>(d, "languageBox")->setCurrentIndex(widget<QComboBox>(d, "languageBox")->findText("Deutsch"));
  widget<QLineEdit>(d, "emailAddresses")->clear();
  QTest::keyClicks(widget<QLineEdit>(d, "emailAddresses"), "a@x, b@y");
  QTest::mouseClick(widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  // Already set when the click returns, ahead of the relay's end, which is the moment the flag
  // decides about.
  EXPECT_TRUE(shellApp->app->restartsOnDispatcherExit());
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }, 60000));
  const std::string stored = srv->Profile(kUser)->JSON;
  EXPECT_NE(stored.find(R"("LanguageCode":"de_DE")"), std::string::npos) << stored;
  // The address field is split at the comma and nothing else: "a@x, b@y" becomes "a@x" and " b@y",
  // the second with its space.
  EXPECT_NE(stored.find(R"("Emails":["a@x"," b@y"])"), std::string::npos) << stored;
  // The delegate took both: file names prevented (its relay restarted, ending ours) and
  // the automatic sign-in on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return relay->completions.size() == 1; }, 60000));
  // AutoLogin changes when the delegate has confirmed it, so this waits for the answer and not for
  // the click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pm()->credentials.AutoLogin; }, 60000));
  const QByteArray state = run({"cmd", "-Action=delegate-status", "-ValidateConfig=false"}).stdoutBytes;
  EXPECT_TRUE(state.contains(R"("AutoLogin":true)")) << state.toStdString();
  EXPECT_TRUE(state.contains(R"("PreventViewFilenames":true)")) << state.toStdString();

  // With the delegate gone both changes fail, say so, and are not kept as applied.
  delegate.stop();
  // Brings the GUI in line with the delegate's new state, so the next click on the box asks to
  // allow file names again. The restart flag is lowered too, or the check further down could not
  // tell whether a failed change raises it.
  shellApp->app->handleDispatcherLine("DCONTROL ALLOWFILENAMES prevent");
  shellApp->app->setRestartOnDispatcherExit(false);
  ErrorBoxes boxes;
  d = UserSettingsDialog::open(&owner);
  widget<QCheckBox>(d, "allowBrowseFilenames")->click();
  widget<QCheckBox>(d, "shouldSavePassCheckbox")->click();
  QTest::mouseClick(widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  // Two requests fail on their own and each opens a box. Their order is not fixed, so saysWhy
  // searches the texts instead of using an index.
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() == 2; }, 60000));
  // Each says why below what failed: torvik's reason, not only the bare failure.
  auto saysWhy = [&](const QString& message) {
    for (const QString& text : boxes.texts) {
      // The 2 is the length of the blank line's two newlines, so the text has to be longer than
      // message and separator together: some reason must follow.
      if (text.startsWith(message + "\n\n") && text.size() > message.size() + 2) return true;
    }
    return false;
  };
  EXPECT_TRUE(saysWhy("Couldn't change whether file names may be viewed.")) << boxes.texts.join('|').toStdString();
  EXPECT_TRUE(saysWhy("Couldn't change whether the application unlocks automatically."))
      << boxes.texts.join('|').toStdString();
  EXPECT_FALSE(shellApp->app->restartsOnDispatcherExit());
  // The click asked to switch the automatic unlock off; with the delegate down that failed, and
  // the stored value stays true.
  EXPECT_TRUE(pm()->credentials.AutoLogin);
  for (const QString& text : boxes.details) EXPECT_FALSE(text.contains(kPassword));
  // The profile fields were unchanged: nothing more was saved.
  EXPECT_EQ(calls("api/v1/user/set-profile-hash"), 1u);

  // An OK that leaves the unlock box as it was asks the delegate nothing, so a delegate
  // that is down does not make it fail: only the file-name change of the next OK does.
  d = UserSettingsDialog::open(&owner);
  // Nothing was changed in this dialog, so its OK must add no box to the counts checked at the
  // end.
  QTest::mouseClick(widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  d = UserSettingsDialog::open(&owner);
  widget<QCheckBox>(d, "allowBrowseFilenames")->click();
  QTest::mouseClick(widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  auto count = [&](const QString& message) {
    return std::count_if(boxes.texts.begin(), boxes.texts.end(), [&](const QString& t) { return t.startsWith(message); });
  };
  // The earlier OK gave one box for each change, the untouched one none, and this one a second for
  // the file names: 2 here, and still 1 for the automatic unlock.
  ASSERT_TRUE(QTest::qWaitFor([&] { return count("Couldn't change whether file names may be viewed.") == 2; }, 60000));
  EXPECT_EQ(count("Couldn't change whether the application unlocks automatically."), 1);
}

}  // namespace
}  // namespace pellory
