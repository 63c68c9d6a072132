// One screenshot of every window of the sign-in and the main window, under Xvfb, filled
// as a signed-in user sees them (build/screenshots/*.png).
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QTest>
#include <QTranslator>

#include "pellory/mainwindow/changepassworddialog.h"
#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/shell_test_app.h"
#include "pellory/testing/signed_in_windows.h"

namespace pellory {
namespace {

using testing::widget;

using testing::saveScreenshot;

// Signs in with an account that has items, a vault, devices and limits, so that the pictured lists
// and charts have something to show. Each test builds its own windows on top of it.
class DisplayMainWindows : public testing::SignedInWindows {
 protected:
  // The figures sit close to their limits without passing them: the items add up to 90 GiB of a
  // 100 GiB quota, the vault holds 900 of 1024 GiB, and two of five devices are in use.
  UserProfileConfig account() const override {
    UserProfileConfig p;
    p.Username = "user01";
    p.AccountName = "Accounting workstation";
    p.Emails = QStringList{QStringLiteral("it@example.com")};
    p.AllProtectedItemsQuotaEnabled = true;
    p.AllProtectedItemsQuotaBytes = 100LL << 30;
    p.MaximumDevices = 5;
    for (int i = 0; i < 3; ++i) {
      SourceConfig s;
      s.Engine = "engine1/file";
      s.Description = QStringLiteral("Documents %1").arg(i + 1);
      // Gives 15, 30 and 45 GiB for the three items. The LL keeps the shift in 64 bits, as 30 GiB
      // does not fit in an int.
      s.Statistics.LastBackupJob.TotalSize = (30LL << 30) * (i + 1) / 2;
      s.Statistics.LastBackupJob.StartTime = 1700000000;
      s.Statistics.LastBackupJob.Status = i == 1 ? 7002 : 5000;
      p.Sources[QStringLiteral("S%1").arg(i)] = s;
    }
    DestinationConfig v;
    v.Description = "Office NAS";
    v.RepoInitTimestamp = 1700000000;
    v.StorageLimitEnabled = true;
    v.StorageLimitBytes = 1LL << 40;
    v.Statistics.ClientProvidedSize.Size = 900LL << 30;
    p.Destinations["V1"] = v;
    p.Devices["dev1"].FriendlyName = "Workstation";
    p.Devices["dev2"].FriendlyName = "Laptop";
    return p;
  }
  bool unlocksByItself() const override { return true; }
  void SetUp() override {
    SignedInWindows::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before shellApp is used.
    if (IsSkipped()) return;
    // The branding is copied, changed and set again, which leaves its other fields as they were.
    Branding b = shellApp->app->branding();
    b.CompanyName = "Example IT";
    shellApp->app->setBranding(b);
  }
};

// Runs once per language. English pictures have no suffix, others carry the language code, as in
// "sign-in-empty-de_DE", so the runs do not overwrite each other.
TEST_F(DisplayMainWindows, SignInAndRegistration) {
  testing::inEnglishAndGerman([&](const QString& language) {
    const QString suffix = language == QLatin1String("en") ? QString() : QStringLiteral("-") + language;
    LoginDialog d(false, false);
    d.setWindowTitle(QCoreApplication::translate("LoginDialog", "Sign in") + QStringLiteral(" - Backup"));
    d.setSigningIn(false);
    widget<QCheckBox>(&d, "showAdvanced")->setChecked(true);
    d.on_showAdvanced_stateChanged(0);
    shown(&d);
    saveScreenshot(&d, "sign-in-empty" + suffix);
    // The same dialog is pictured a second time, now filled, so the empty picture has to be taken
    // before these lines.
    widget<QLineEdit>(&d, "usernameInput")->setText("user01");
    widget<QLineEdit>(&d, "passwordInput")->setText("secret");
    widget<QLineEdit>(&d, "serverInput")->setText("https://backup.example.com/");
    shown(&d);
    saveScreenshot(&d, "sign-in" + suffix);
    // Declared after its parent d and therefore destroyed before it. The other way round, d would
    // try to delete a child that lives on the stack.
    RegisterDeviceDialog reg(&d);
    shown(&reg);
    saveScreenshot(&reg, "device-registration" + suffix);
  });
}

TEST_F(DisplayMainWindows, MainWindowDashboardAndAccountPage) {
  testing::inEnglishAndGerman([&](const QString& language) {
    const QString suffix = language == QLatin1String("en") ? QString() : QStringLiteral("-") + language;
    MainWindow w(nullptr);
    DashboardFrame* dashboardWidget = widget<DashboardFrame>(&w, "dashboard");
    QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
    // Has to come before the window is shown, since the first show is what asks for news.
    dashboardWidget->countNewsAsAsked();  // the news below stand in for the server's
    shown(&w);
    CommandOutput news;
    // In a raw string the \n stays two characters, a JSON escape that parseNews turns into a line
    // feed. The text thus covers both a line break and a link, and "a", being newer, is listed
    // above "b".
    news.stdoutBytes = R"({"a": {"DateTime": 1700000000, "TextContent": "Scheduled maintenance on Sunday.\nDetails: https://status.example.com/"},
                           "b": {"DateTime": 1690000000, "TextContent": "New storage region available."}})";
    // Enters where the worker's signal would, so the sample passes through the real parsing and
    // markup.
    dashboardWidget->gotNewsUpdate(news);
    // The rows take their style once the view has laid them out.
    auto* first = static_cast<TallRow*>(sourcesTree->itemWidget(sourcesTree->topLevelItem(0), 0));
    // Runs the event loop for up to five seconds until the first row's top label has white text.
    // As an EXPECT it lets the pictures be taken even when the wait fails.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return widget<ElidedLabel>(first, "lbTop")->palette().color(QPalette::WindowText) == Qt::white; }, 5000));
    saveScreenshot(&w, "main-window-dashboard" + suffix);
    // Rows count from 0, so this picks the fourth entry, which brings up the account page. The
    // events are processed before the picture so that the page is laid out.
    widget<QListWidget>(&w, "toolbarList")->setCurrentRow(3);
    QApplication::processEvents();
    saveScreenshot(&w, "main-window-account" + suffix);
    // Narrower than its rows: their second lines end in "…".
    w.resize(std::max(w.minimumSizeHint().width(), 780), w.height());
    QApplication::processEvents();
    saveScreenshot(&w, "main-window-account-narrow" + suffix);
  });
}

// The password dialog is opened from the settings dialog and is closed before it. English is
// pictured first, outside the language loop.
TEST_F(DisplayMainWindows, AccountSettingsAndPassword) {
  QWidget owner;
  UserSettingsDialog* d = UserSettingsDialog::open(&owner);
  shown(d);
  saveScreenshot(d, "account-settings");
  UserChangePasswordDialog* p = UserChangePasswordDialog::open(d);
  QTest::keyClicks(widget<QLineEdit>(p, "currentPassword"), "wrong");
  shown(p);
  saveScreenshot(p, "change-password");
  p->reject();
  d->reject();
  testing::inEnglishAndGerman([&](const QString& language) {
    // The English settings are already pictured above, so only the other language goes on, with a
    // dialog opened while that language is in force.
    if (language == QLatin1String("en")) return;
    UserSettingsDialog* german = UserSettingsDialog::open(&owner);
    shown(german);
    saveScreenshot(german, "account-settings-" + language);
    german->reject();
  });
}

// Today's times in the item list and the dashboard's news, one form (the locale's short
// time), in English and in German under a German locale.
TEST_F(DisplayMainWindows, TodaysTimesInTheListAndTheDashboard) {
  // Ten minutes ago. The one value serves both the items' last job and the news entry, so the list
  // and the dashboard show the same moment.
  const qint64 earlier = QDateTime::currentSecsSinceEpoch() - 600;
  testing::changeServerProfile([&](UserProfileConfig& p) {
    // The loop variable is a reference; a copy would leave the profile unchanged. This runs before
    // any window is built from the profile.
    for (SourceConfig& s : p.Sources) s.Statistics.LastBackupJob.StartTime = earlier;
  });
  testing::inEnglishAndGerman([&](const QString& language) {
    // The default locale is global to the process and is set before the window exists, so that its
    // times are formatted in the right form from the start.
    QLocale::setDefault(language == QLatin1String("de_DE") ? QLocale(QLocale::German, QLocale::Germany)
                                                           : QLocale(QLocale::English, QLocale::UnitedStates));
    {
      MainWindow w(nullptr);
      DashboardFrame* dashboard = widget<DashboardFrame>(&w, "dashboard");
      QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
      dashboard->countNewsAsAsked();
      shown(&w);
      CommandOutput news;
      // The time goes in without quotes: parseNews reads DateTime as a number, and a string would
      // count as 0.
      news.stdoutBytes = QStringLiteral(R"({"a": {"DateTime": %1, "TextContent": "Scheduled maintenance tonight."}})")
                             .arg(earlier)
                             .toUtf8();
      dashboard->gotNewsUpdate(news);
      auto* first = static_cast<TallRow*>(sourcesTree->itemWidget(sourcesTree->topLevelItem(0), 0));
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return widget<ElidedLabel>(first, "lbTop")->palette().color(QPalette::WindowText) == Qt::white; },
          5000));
      saveScreenshot(&w, QStringLiteral("main-window-todays-times-%1").arg(language));
    }
    // Comes after the inner block, so the window is already gone when the locale changes. Later
    // tests in the process start from the system's locale again.
    QLocale::setDefault(QLocale::system());
  });
}

// The account settings with a server address longer than its field, and the sign-in
// as it opens after a password change (name and server kept), in English and German.
TEST_F(DisplayMainWindows, LongServerAndTheSignInAfterAPasswordChange) {
  // Set once before the language loop: the settings dialog is opened with it in place, and the
  // sign-in below copies it into its server field.
  pm()->credentials.Server = "https://backup-service.eu-central.backups.example-provider.com:8443/";
  testing::inEnglishAndGerman([&](const QString& language) {
  {
    QWidget owner;
    UserSettingsDialog* d = UserSettingsDialog::open(&owner);
    shown(d);
    saveScreenshot(d, QStringLiteral("account-settings-long-server-%1").arg(language));
    d->reject();
    LoginDialog login(false, false);
    QLineEdit* serverInput = widget<QLineEdit>(&login, "serverInput");
    login.setSigningIn(false);
    widget<QCheckBox>(&login, "showAdvanced")->setChecked(true);
    login.on_showAdvanced_stateChanged(0);
    widget<QLineEdit>(&login, "usernameInput")->setText("user01");
    serverInput->setText(pm()->credentials.Server);
    // Setting the text leaves the cursor at its end, where a long address would show only its
    // tail. This moves to the start without selecting, so the beginning is visible.
    serverInput->home(false);
    // Name and server are filled in and the password is left empty, so the focus goes to the one
    // field still to be typed.
    widget<QLineEdit>(&login, "passwordInput")->setFocus();
    shown(&login);
    saveScreenshot(&login, QStringLiteral("sign-in-after-password-change-%1").arg(language));
  }
  });
}

}  // namespace
}  // namespace pellory
