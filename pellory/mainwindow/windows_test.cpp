// The main window's account list and quota figures, the sign-in address rules, and the
// account and password dialogs' own checks, on the profile held by the profile manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "pellory/mainwindow/changepassworddialog.h"
#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/overviewpane.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/shell_test_app.h"

namespace pellory {
namespace {

using testing::widget;

// Puts a profile (and a password) in the process's manager for one test.
class WithProfile : public ::testing::Test {
 protected:
  // The profile manager is one object for the whole process, so the state found here is kept and
  // put back in TearDown. The test starts from a default-built profile and a signed-in user whose
  // server is a loopback address, which keeps a stray request on this machine.
  void SetUp() override {
    saved = pm()->profile();
    savedCreds = pm()->credentials;
    testing::serverProfile(UserProfileConfig{}, pm());
    pm()->credentials = SessionCredentials{"user01", "current-pass", "https://127.0.0.1:1/", false, "en_US"};
  }
  // GoogleTest runs this even when an ASSERT has ended the test body early, so a failing test does
  // not hand its profile or password on to the next one.
  void TearDown() override {
    testing::serverProfile(saved, pm());
    pm()->credentials = savedCreds;
  }
  static ProfileManager* pm() { return ProfileManager::instance(); }
  // GoogleTest builds a new fixture for each test, so this is constructed before SetUp and
  // destroyed after TearDown. The profile is therefore swapped in and put back while the
  // application object still exists.
  testing::ShellTestApp shellApp;
  UserProfileConfig saved;
  SessionCredentials savedCreds;
};

using AccountList = WithProfile;
using SignInFailure = WithProfile;

// A hidden row leaves no gap: the rows below it move up and its own index becomes -1. With the
// import row hidden, the software row goes from 2 to 1; with both hidden, the account row at 0 is
// also the last.
TEST_F(AccountList, RowsFollowThePolicy) {
  const struct {
    bool hideImport, hideVersion;
    QStringList tops;
    int importRow, softwareRow, lastRow;
  } cases[] = {
      {false, false, {"Account...", "Import...", "Software"}, 1, 2, 2},
      {true, false, {"Account...", "Software"}, -1, 1, 1},
      {false, true, {"Account...", "Import..."}, 1, -1, 1},
      {true, true, {"Account..."}, -1, -1, 0},
  };
  for (const auto& c : cases) {
    // Both flags are written in every round, false as well as true, so a case does not inherit
    // what the one before it set. The window is built afterwards and reads them as it makes its
    // rows.
    testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.HideAppImport = c.hideImport; }, pm());
    testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.HideAppVersion = c.hideVersion; }, pm());
    MainWindow w(nullptr);
    QTreeWidget* accountTree = widget<QTreeWidget>(&w, "accountTree");
    QStringList tops;
    for (int i = 0; i < accountTree->topLevelItemCount(); ++i) {
      // The text is in the TallRow widget laid over column 0, not in the tree item, so the item is
      // only the key to reach the widget.
      tops << widget<ElidedLabel>(static_cast<TallRow*>(accountTree->itemWidget(accountTree->topLevelItem(i), 0)),
                                  "lbTop")
                  ->text();
    }
    EXPECT_EQ(tops, c.tops) << c.hideImport << c.hideVersion;
    EXPECT_EQ(w.accountRows().account, 0);
    EXPECT_EQ(w.accountRows().import, c.importRow);
    EXPECT_EQ(w.accountRows().software, c.softwareRow);
    EXPECT_EQ(w.accountRows().last, c.lastRow);
    if (c.softwareRow >= 0) {
      QTreeWidgetItem* sw = accountTree->topLevelItem(c.softwareRow);
      // The software row starts disabled, as it has no child row yet.
      EXPECT_FALSE(sw->flags() & Qt::ItemIsEnabled);
      EXPECT_EQ(widget<RowBottomLabel>(static_cast<TallRow*>(accountTree->itemWidget(sw, 0)), "lbBottom")->text(),
                "Version 20.2.0 \"Juniper\"");
      // A running-job row under the last row enables it; without one it is disabled.
      auto* child = new QTreeWidgetItem(sw);
      w.updateSoftwareRowState();
      EXPECT_TRUE(sw->flags() & Qt::ItemIsEnabled);
      // Deleting a QTreeWidgetItem takes it out of its parent first, so the row has no children
      // left when its state is worked out again.
      delete child;
      w.updateSoftwareRowState();
      EXPECT_FALSE(sw->flags() & Qt::ItemIsEnabled);
    } else {
      // Without a software row the last row is an ordinary one, such as "Import..." at 1. Its
      // flags must stay as they were even when it gets a child, or the user could lose a working
      // row.
      QTreeWidgetItem* last = accountTree->topLevelItem(c.lastRow);
      const auto flags = last->flags();
      // The tree owns this child through its parent item and frees it with the window.
      new QTreeWidgetItem(last);
      w.updateSoftwareRowState();
      EXPECT_EQ(last->flags(), flags);
    }
  }
}

// The window stays open while the policy changes, and gotSaveCalled makes it read the profile
// again. The tree widget itself survives, so the pointer taken before stays good, but items and
// row widgets taken earlier should not be relied on.
TEST_F(AccountList, APolicyChangeRebuildsTheRowsOnTheNextSave) {
  MainWindow w(nullptr);
  QTreeWidget* accountTree = widget<QTreeWidget>(&w, "accountTree");
  ASSERT_EQ(accountTree->topLevelItemCount(), 3);
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.HideAppImport = true; }, pm());
  w.gotSaveCalled();
  EXPECT_EQ(accountTree->topLevelItemCount(), 2);
  EXPECT_EQ(w.accountRows().import, -1);
  EXPECT_EQ(w.accountRows().software, 1);
}

using Quota = WithProfile;

// The fraction is used bytes over quota, capped at 1: 1200 of 1000 would be 1.2 and is drawn as
// 1.0. The alert colour starts at exactly 0.8, so 799 of 1000 is still normal and 800 is not. A
// quota of 0 counts as full instead of being divided by.
TEST_F(Quota, RingsAreClampedAndTurnToAlertAtFourFifths) {
  const struct {
    qint64 used, quota;
    double fraction;
    bool alert;
  } cases[] = {
      {0, 1000, 0, false}, {500, 1000, 0.5, false}, {799, 1000, 0.799, false},
      {800, 1000, 0.8, true}, {1200, 1000, 1.0, true}, {10, 0, 1.0, true},
  };
  for (const auto& c : cases) {
    // Starting again from a default profile keeps the chart to the one ring of this case.
    testing::serverProfile(UserProfileConfig{}, pm());
    testing::changeServerProfile([&](UserProfileConfig& p) { p.AllProtectedItemsQuotaEnabled = true; }, pm());
    testing::changeServerProfile([&](UserProfileConfig& p) { p.AllProtectedItemsQuotaBytes = c.quota; }, pm());
    SourceConfig s;
    // The used amount comes from the size recorded for the source's last backup job, so the test
    // needs no vault or stored data.
    s.Statistics.LastBackupJob.TotalSize = c.used;
    testing::changeServerProfile([&](UserProfileConfig& p) { p.Sources["S1"] = s; }, pm());
    MainWindow w(nullptr);
    DashboardFrame* dashboard = widget<DashboardFrame>(&w, "dashboard");
    const PieChart* chart = widget<PieChart>(dashboard, "quotaChart");
    // These two stop the test before the indexing below would reach into an empty list.
    ASSERT_EQ(chart->rings().size(), 1);
    ASSERT_EQ(chart->rings()[0].size(), 1);
    EXPECT_DOUBLE_EQ(chart->rings()[0][0].fraction, c.fraction) << c.used << "/" << c.quota;
    EXPECT_EQ(chart->rings()[0][0].colour, c.alert ? QColor(217, 83, 79) : QColor(92, 184, 92)) << c.used;
    EXPECT_FALSE(widget<QLabel>(dashboard, "quotaHeader")->isHidden());
  }
}

// The device ring comes first, then one for each vault with a limit. Three devices of 2 is 1.5,
// capped at 1.0 and in the alert colour; 512 of 1024 bytes in V2 is 0.5. V1 sorts before V2 but
// has no limit, so ring 1 is V2's.
TEST_F(Quota, DevicesAndVaultLimitsAddRingsInOrder) {
  // The test edits a copy and hands it back whole. The same copy is changed and handed over twice
  // more below, so what is set here stays in force until it is overwritten.
  UserProfileConfig p = pm()->profile();
  p.MaximumDevices = 2;
  p.Devices["d1"] = DeviceConfig{};
  p.Devices["d2"] = DeviceConfig{};
  p.Devices["d3"] = DeviceConfig{};
  DestinationConfig limited;
  limited.StorageLimitEnabled = true;
  limited.StorageLimitBytes = 1024;
  limited.Statistics.ClientProvidedSize.Size = 512;
  p.Destinations["V2"] = limited;
  p.Destinations["V1"] = DestinationConfig{};  // no limit: no ring
  testing::serverProfile(p);
  MainWindow w(nullptr);
  DashboardFrame* d = widget<DashboardFrame>(&w, "dashboard");
  PieChart* quotaChart = widget<PieChart>(d, "quotaChart");
  QLabel* protectedItemsLabel = widget<QLabel>(d, "protectedItemsLabel");
  ASSERT_EQ(quotaChart->rings().size(), 2);
  EXPECT_DOUBLE_EQ(quotaChart->rings()[0][0].fraction, 1.0);
  EXPECT_EQ(quotaChart->rings()[0][0].colour, QColor(217, 83, 79));  // 3 of 2
  EXPECT_DOUBLE_EQ(quotaChart->rings()[1][0].fraction, 0.5);
  EXPECT_EQ(widget<QLabel>(d, "quotaFooter")->text(),
            "Protecting 3 devices of 2 allowed\nStoring 512 B of 1 KB allowed");
  EXPECT_EQ(protectedItemsLabel->text(), "You have no Protected Items!\nGet started by adding one");

  // The three devices are still in the profile, so the empty chart below shows that a limit of 1
  // draws no device ring. Clearing the destinations takes away the vault ring, and with no rings
  // left the header goes too.
  p.MaximumDevices = 1;
  p.Destinations.clear();
  // One source is enough to change the hint from the text for a first item to the one for a
  // further item.
  p.Sources["S"] = SourceConfig{};
  testing::serverProfile(p);
  w.gotSaveCalled();
  EXPECT_TRUE(quotaChart->rings().isEmpty());
  EXPECT_TRUE(widget<QLabel>(d, "quotaHeader")->isHidden());
  EXPECT_EQ(protectedItemsLabel->text(), "Want to protect more data?\nAdd a new Protected Item");
  // When the policy forbids new items, the hint inviting one is hidden along with its arrow,
  // though the profile still has its source.
  p.Policy.PreventNewProtectedItem = true;
  testing::serverProfile(p);
  w.gotSaveCalled();
  EXPECT_TRUE(protectedItemsLabel->isHidden());
  EXPECT_TRUE(widget<QLabel>(d, "protectedItemsArrow")->isHidden());
}

using MainWindowFrame = WithProfile;

TEST_F(MainWindowFrame, StartsOnTheDashboardWithTheToolbarRows) {
  MainWindow w(nullptr);
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  QStackedWidget* rightStack = widget<QStackedWidget>(&w, "rightStack");
  QToolButton* progressBar = widget<QToolButton>(&w, "progressBar");
  QStringList rows;
  for (int i = 0; i < toolbarList->count(); ++i) rows << toolbarList->item(i)->text();
  EXPECT_EQ(rows, QStringList({"Backup", "Restore", "History", "Account", "Help"}));
  // The help row is hidden rather than left out, so the list still has five rows and the row
  // numbers do not depend on the branding.
  EXPECT_TRUE(toolbarList->item(4)->isHidden());  // no help address in the branding
  EXPECT_EQ(widget<ElidedLabel>(&w, "rightHeaderText")->text(), "Overview");
  EXPECT_EQ(rightStack->currentIndex(), 0);
  // The test asks isHidden because the window is never shown here: isVisible would be false for
  // every child, whatever state it had been given.
  EXPECT_TRUE(widget<QToolButton>(&w, "rightHeaderBack")->isHidden());
  EXPECT_TRUE(progressBar->isHidden());
  EXPECT_EQ(widget<QStackedWidget>(&w, "stackedWidget")->currentIndex(), 0);
  EXPECT_FALSE(widget<QAction>(&w, "vaultactionExport")->isEnabled());
  EXPECT_EQ(widget<QMenu>(&w, "vaultMenu")->actions().size(), 5);  // restore, edit, separator, Advanced, delete
  EXPECT_EQ(w.windowTitle(), "Backup");
  // The stack is moved off page 0 by hand, so that the check after showOverview cannot pass merely
  // because nothing has changed since start-up.
  rightStack->setCurrentIndex(2);
  w.showOverview();
  EXPECT_EQ(rightStack->currentIndex(), 0);

  // The progress button is there only between the start of a save and its success; both ends are
  // called directly, with no save running.
  w.gotSaveStarted();
  EXPECT_FALSE(progressBar->isHidden());
  EXPECT_EQ(progressBar->toolTip(), "Saving changes...");
  w.gotSaveOK();
  EXPECT_TRUE(progressBar->isHidden());
}

// The pane of the item chosen next replaces the last one: the old pane's going, which
// otherwise takes the view back to the overview, does not undo the new choice.
TEST_F(MainWindowFrame, TheNextItemsPaneReplacesTheLastOne) {
  // The ids and the descriptions sort the same way, so row 0 is P1 whichever of the two the tree
  // is ordered by.
  testing::changeServerProfile(
      [](UserProfileConfig& p) {
        p.Sources["P1"].Description = "One";
        p.Sources["P2"].Description = "Two";
      },
      pm());
  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  QStackedWidget* rightStack = widget<QStackedWidget>(&w, "rightStack");
  ASSERT_EQ(sourcesTree->topLevelItemCount(), 2);
  sourcesTree->setCurrentItem(sourcesTree->topLevelItem(0));
  EXPECT_EQ(rightStack->currentIndex(), 1);
  EXPECT_EQ(widget<mainwindow::SourceOverviewFrame>(&w, "SourceOverviewFrame")->sourceId(), "P1");
  // Two things happen here in one call: P1's pane goes and P2's comes. Page 1 must still be
  // current afterwards and the row still selected, and the lookup by name must find P2's pane, not
  // a leftover of P1's.
  sourcesTree->setCurrentItem(sourcesTree->topLevelItem(1));
  EXPECT_EQ(rightStack->currentIndex(), 1);
  EXPECT_TRUE(sourcesTree->topLevelItem(1)->isSelected());
  EXPECT_EQ(widget<mainwindow::SourceOverviewFrame>(&w, "SourceOverviewFrame")->sourceId(), "P2");
  EXPECT_EQ(widget<ElidedLabel>(&w, "rightHeaderText")->text(), "Two");
  w.showOverview();
  EXPECT_EQ(rightStack->currentIndex(), 0);
}

// Spare width goes to the pages: the toolbar column stays as wide as its rows, at every
// window width, and the page beside it takes the rest.
TEST_F(MainWindowFrame, SpareWidthGoesToThePagesNotTheToolbar) {
  MainWindow w(nullptr);
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  w.show();
  // The layout has its real sizes only once the window is on screen, so the widths are measured
  // after this.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  for (int width : {1000, 1400, 1600}) {
    w.resize(width, 800);
    // A resize reaches the layout through later events, and the window system may take a moment
    // over it, so the test waits for the central widget instead of measuring at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QWidget>(&w, "centralwidget")->width() == width; })) << width;
    // The two checks share one allowance of 8 pixels: the column may exceed the list's maximum
    // width by that much, and the page must fill all that is left. If the list's maximum were 100,
    // a width of 1000 would allow a column of 108 and ask for a page of at least 892.
    EXPECT_LE(widget<QFrame>(&w, "toolBar")->width(), toolbarList->maximumWidth() + 8) << width;
    EXPECT_GE(widget<QStackedWidget>(&w, "stackedWidget")->width(), width - toolbarList->maximumWidth() - 8) << width;
  }
}

TEST_F(MainWindowFrame, ClosingHidesAndSaysSoEachTime) {
  MainWindow w(nullptr);
  QSignalSpy closed(&w, &MainWindow::quarnMainWindowClosed);
  widget<DashboardFrame>(&w, "dashboard")->countNewsAsAsked();  // no news request from this test
  // The second round shows that a closed window can be shown again, and that the signal comes once
  // per close, not just for the first.
  for (int i = 1; i <= 2; ++i) {
    w.show();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(closed.count(), i);
  }
  // Under this policy show() has to leave the window hidden, even though it was shown earlier in
  // the same test.
  testing::changeServerProfile([&](UserProfileConfig& p) { p.Policy.PreventOpenAppUI = true; }, pm());
  w.show();
  EXPECT_FALSE(w.isVisible());
}

TEST(SignIn, ServerAddressesAreNormalised) {
  const std::pair<const char*, const char*> cases[] = {
      {"backup.example.com", "https://backup.example.com/"},
      {"backup.example.com/", "https://backup.example.com/"},
      {"https://backup.example.com", "https://backup.example.com/"},
      {"HTTP://x", "HTTP://x/"},
      {"Http://x:8080/", "Http://x:8080/"},
      {"httpx:1", "https://httpx:1/"},
      {"httpbackup.example.com:8443", "https://httpbackup.example.com:8443/"},
      {"http", "https://http/"},
      {"", "https:///"},
      {" spaced ", "https:// spaced /"},
  };
  for (const auto& [typed, stored] : cases) EXPECT_EQ(normaliseServerAddress(typed).toStdString(), stored) << typed;
  // Both kinds of line break go, wherever they stand, while the space inside the name stays.
  EXPECT_EQ(withoutLineBreaks("us\r\ner 01\n"), "user 01");
}

// An Enter with no server typed (none stored, no branding's default) signs in nowhere:
// the server field comes up for it, empty, instead of an address nobody typed.
TEST(SignIn, AnEmptyServerIsAskedForAndNeverMadeUp) {
  ProfileManager* pm = ProfileManager::instance();
  // This test does not use the fixture, so it keeps the credentials itself and puts them back at
  // the end.
  const SessionCredentials saved = pm->credentials;
  LoginDialog d(false, false);
  QLineEdit* serverInput = widget<QLineEdit>(&d, "serverInput");
  QLineEdit* usernameInput = widget<QLineEdit>(&d, "usernameInput");
  QLineEdit* passwordInput = widget<QLineEdit>(&d, "passwordInput");
  // State 0 is Qt's unchecked, which folds the advanced part away. The test needs the server field
  // hidden at first, or its appearing later would prove nothing.
  d.on_showAdvanced_stateChanged(0);
  d.setSigningIn(false);
  d.show();
  ASSERT_TRUE(serverInput->isHidden());
  QTest::keyClicks(usernameInput, "user01");
  QTest::keyClicks(passwordInput, "user01-pass");
  QTest::keyClick(passwordInput, Qt::Key_Return);
  EXPECT_EQ(serverInput->text(), "");
  EXPECT_FALSE(serverInput->isHidden());
  EXPECT_TRUE(widget<QCheckBox>(&d, "showAdvanced")->isChecked());
  // The button's caption and the enabled name field show that the dialog is not left in its
  // signing-in state, so the user can type the server and try again.
  EXPECT_EQ(widget<QPushButton>(&d, "loginButton")->text(), "&Sign in");
  EXPECT_TRUE(usernameInput->isEnabled());
  // This is what normaliseServerAddress makes of an empty text, so finding it here would mean that
  // the empty field had been taken for an address.
  EXPECT_NE(pm->credentials.Server, "https:///");
  pm->credentials = saved;
}

// The server's "unknown device" answer reaches the dialog inside torvik's failure text,
// wherever it stands there: each starts the device registration, none an error box.
TEST_F(SignInFailure, AnUnknownDeviceIsRecognisedWhereverItStandsInTheText) {
  for (const char* text : {"ERR_UNKNOWN_DEVICE\n",
                           "Couldn't fetch the profile: ERR_UNKNOWN_DEVICE: this device is not registered\n",
                           "get-profile-and-hash: 403 Forbidden\nERR_UNKNOWN_DEVICE"}) {
    // An error box in its place would wait for an answer: it gets one, and is counted.
    testing::AnsweredBoxes boxes;
    LoginDialog d(false, false);
    d.netLoginFailure(QString::fromLatin1(text));
    EXPECT_EQ(boxes.count(), 0) << text;
    // The lookup works because netLoginFailure returns while the registration dialog is still
    // open. It is a child of the login dialog, which is how it is found.
    auto* reg = d.findChild<RegisterDeviceDialog*>();
    ASSERT_NE(reg, nullptr) << text;
    EXPECT_TRUE(reg->isVisible()) << text;
    EXPECT_EQ(QApplication::activeModalWidget(), reg) << text;
    // The dialog is closed before the next round, whose check of the active modal widget must see
    // its own dialog.
    reg->reject();
  }
}

// A refusal says why in its message: torvik's closing "ERROR: " line, or for the
// delegate's hold on an account that guessed wrong too often, words for it.
TEST(Refusals, TheMessageSaysWhy) {
  struct Case {
    const char* output;
    QString reason;
  };
  // The last "ERROR: " line wins over earlier ones. Without such a line the text itself is the
  // reason, but output that holds only warnings gives an empty one. Status 429 is put into words,
  // while 403 keeps torvik's text.
  const Case cases[] = {
      {"WARNING: retrying\nERROR: Bad login\n", "Bad login"},
      {"ERROR: first\nsomething\nERROR: the last one\n", "the last one"},
      {"ERROR: Unexpected HTTP 429: Too many attempts\n",
       "Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes."},
      {"ERROR: Unexpected HTTP 403\n", "Unexpected HTTP 403"},
      {"Couldn't log in: Bad login\n", "Couldn't log in: Bad login"},
      {"WARNING: slow\n\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(delegateRefusalReason(QString::fromLatin1(c.output)), c.reason) << c.output;
    testing::AnsweredBoxes boxes;
    showFailureBox("Couldn't do it.", QString::fromLatin1(c.output), nullptr, delegateRefusalReason(QString::fromLatin1(c.output)));
    ASSERT_EQ(boxes.count(), 1) << c.output;
    // An empty reason adds nothing, so the message does not end in two blank lines.
    const QString expected = c.reason.isEmpty() ? QString("Couldn't do it.") : "Couldn't do it.\n\n" + c.reason;
    // The box's text, then its details: everything torvik said.
    EXPECT_EQ(boxes.texts.value(0), expected + QLatin1Char(' ') + QString::fromLatin1(c.output)) << c.output;
  }
}

// The name must begin with one of the dispatcher prefixes in exactly that letter case, so
// "Quarndispatch.x" does not count, while the state may be "running" or "Running". The list may be
// the top-level array or stand under "Services", and text that is not JSON counts as nothing
// running.
TEST(SignIn, OnlyARunningLegacyDispatcherEndsTheGui) {
  QTemporaryDir dir;
  const QString file = dir.filePath("services.json");
  const struct {
    const char* json;
    bool running;
  } cases[] = {
      {R"([{"Name": "quarndispatch.alice", "State": "stopped"}])", false},
      {R"([{"Name": "quarndispatch.alice", "State": "running"}])", true},
      {R"({"Services": [{"Name": "ordwyn.dispatch.bob", "State": "Running"}]})", true},
      {R"([{"Name": "ordwyn.delegate", "State": "running"}])", false},
      {R"([{"Name": "Quarndispatch.x", "State": "running"}])", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    QFile f(file);
    // Truncating matters because one file serves all cases: a shorter text would otherwise leave
    // the tail of the longer one behind it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.json);
    f.close();
    qputenv("QUARN_SERVICES_FILE", file.toUtf8());
    EXPECT_EQ(legacyDispatcherRunning(), c.running) << c.json;
  }
  // The variable belongs to the whole process, and the file it names goes with the temporary
  // directory, so it is cleared before the test ends.
  qunsetenv("QUARN_SERVICES_FILE");
  EXPECT_FALSE(legacyDispatcherRunning());  // not available here: the check is skipped
}

// An empty text gives an empty list, not a list with one empty address. Otherwise there is one
// part more than there are commas, so "," gives two empty parts. As the space in " b@y" is kept,
// joining the parts with "," gives back the typed text.
TEST(AccountSettings, EmailAddressesSplitAtEveryComma) {
  const std::pair<const char*, QStringList> cases[] = {
      {"", {}},
      {"a@x", {"a@x"}},
      {"a@x, b@y", {"a@x", " b@y"}},
      {"a@x,,b@y", {"a@x", "", "b@y"}},
      {",", {"", ""}},
  };
  for (const auto& [text, list] : cases) EXPECT_EQ(splitEmailAddresses(text), list) << text;
}

using AccountDialog = WithProfile;

TEST_F(AccountDialog, FillsFromTheProfileAndThePolicyModes) {
  UserProfileConfig p = pm()->profile();
  p.Username = "user01";
  p.AccountName = "Me";
  // This code is not in the language table, so the box falls back to English and
  // selectedLanguageCode gives "en_US", not the unknown code.
  p.LanguageCode = "xx_XX";
  p.Emails = QStringList{"a@x", "b@y"};
  p.PasswordRecovery = "stored-key";
  p.Policy.ModeAdminResetPassword = 3;
  p.Policy.ModeAdminViewFilenames = 4;
  p.Policy.PreventChangeEmailSettings = true;
  p.Policy.PreventChangeAccountName = true;
  testing::serverProfile(p);
  // The two boxes get their ticks from different places: the reset box from the profile's
  // PasswordRecovery, the file names box from the application object, which learns its state from
  // this dispatcher line. Both must be set before open, which fills the dialog.
  shellApp.app->handleDispatcherLine("DCONTROL ALLOWFILENAMES allow");
  Branding noCompany = shellApp.app->branding();
  noCompany.CompanyName.clear();
  shellApp.app->setBranding(noCompany);
  UserSettingsDialog* d = UserSettingsDialog::open(nullptr);
  QComboBox* languageBox = widget<QComboBox>(d, "languageBox");
  QLineEdit* emailAddresses = widget<QLineEdit>(d, "emailAddresses");
  QCheckBox* recoveryCodeToggle = widget<QCheckBox>(d, "recoveryCodeToggle");
  QCheckBox* allowBrowseFilenames = widget<QCheckBox>(d, "allowBrowseFilenames");
  EXPECT_EQ(languageBox->currentText(), "English");
  EXPECT_EQ(d->selectedLanguageCode(), "en_US");
  EXPECT_EQ(languageBox->count(), 11);
  EXPECT_EQ(emailAddresses->text(), "a@x,b@y");
  // The two policies act differently: the e-mail field is filled but hidden, while the account
  // name is only disabled.
  EXPECT_TRUE(emailAddresses->isHidden());
  EXPECT_TRUE(widget<QLabel>(d, "emailLabel")->isHidden());
  EXPECT_FALSE(widget<QLineEdit>(d, "accountName")->isEnabled());
  EXPECT_EQ(widget<QLineEdit>(d, "serverLabel")->text(), "https://127.0.0.1:1/");
  // Enforced states are locked; a box away from the enforced state can still move to it.
  EXPECT_TRUE(recoveryCodeToggle->isChecked());
  EXPECT_FALSE(recoveryCodeToggle->isEnabled());
  EXPECT_TRUE(allowBrowseFilenames->isChecked());
  EXPECT_TRUE(allowBrowseFilenames->isEnabled());
  // No company name: the product's own name stands in its place.
  ASSERT_FALSE(shellApp.app->branding().ProductName.isEmpty());
  EXPECT_EQ(recoveryCodeToggle->text(), "Allow " + shellApp.app->branding().ProductName + " to reset my password");
  EXPECT_EQ(allowBrowseFilenames->text(), "Allow " + shellApp.app->branding().ProductName + " to view file names");
  d->reject();
  // Nor when the branding file left the company as its unbranded "-".
  Branding dash = shellApp.app->branding();
  dash.CompanyName = "-";
  shellApp.app->setBranding(dash);
  // The captions are set when a dialog is filled, so the changed branding needs a newly opened
  // one.
  UserSettingsDialog* unbranded = UserSettingsDialog::open(nullptr);
  EXPECT_EQ(widget<QCheckBox>(unbranded, "recoveryCodeToggle")->text(),
            "Allow " + shellApp.app->branding().ProductName + " to reset my password");
  EXPECT_EQ(widget<QCheckBox>(unbranded, "allowBrowseFilenames")->text(),
            "Allow " + shellApp.app->branding().ProductName + " to view file names");
  unbranded->reject();
}

// A server address longer than its field shows its start ("https://"), not its end.
TEST_F(AccountDialog, ALongServerAddressIsShownFromItsStart) {
  pm()->credentials.Server = "https://backup-service.eu-central.backups.example-provider.com:8443/";
  testing::changeServerProfile([&](UserProfileConfig& p) { p.AccountName = "The accounting department's second workstation on the third floor"; }, pm());
  UserSettingsDialog* d = UserSettingsDialog::open(nullptr);
  QLineEdit* serverLabel = widget<QLineEdit>(d, "serverLabel");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  // This makes sure the case is a real one: if the text fitted the field, its start would be in
  // view wherever the cursor stood.
  ASSERT_LT(serverLabel->width(), serverLabel->fontMetrics().horizontalAdvance(serverLabel->text()));
  // QLineEdit puts the cursor at the end on setText and scrolls to it, so a long text would show
  // its tail. A cursor at 0 keeps the start in view.
  EXPECT_EQ(serverLabel->cursorPosition(), 0);
  EXPECT_EQ(widget<QLineEdit>(d, "accountName")->cursorPosition(), 0);
  d->reject();
}

using PasswordDialog = WithProfile;

TEST_F(PasswordDialog, TheFirstFailingCheckIsShownAndOkFollows) {
  UserChangePasswordDialog* d = UserChangePasswordDialog::open(nullptr);
  QLabel* statusWidget = widget<QLabel>(d, "status");
  QLineEdit* currentPassword = widget<QLineEdit>(d, "currentPassword");
  QLineEdit* newPassword1 = widget<QLineEdit>(d, "newPassword1");
  QPushButton* ok = widget<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok);
  // On opening, OK is disabled although no message is shown yet: an empty status allows OK only
  // once the fields have been checked.
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(statusWidget->text().isEmpty());
  // A keystroke checks the fields: a letter typed and taken back leaves them all empty.
  QTest::keyClick(newPassword1, Qt::Key_A);
  QTest::keyClick(newPassword1, Qt::Key_Backspace);
  ASSERT_TRUE(newPassword1->text().isEmpty());
  EXPECT_EQ(statusWidget->text(), "Current password is incorrect");
  const struct {
    const char *current, *new1, *new2, *status;
  } cases[] = {
      {"current-pas", "long-enough", "long-enough", "Current password is incorrect"},
      {"current-pass", "seven77", "seven77", "New password must be at least 8 characters"},
      {"current-pass", "eight888", "eight889", "Re-entered password does not match"},
      {"current-pass", "eight888", "eight888", ""},
  };
  for (const auto& c : cases) {
    currentPassword->setText(c.current);
    widget<QLineEdit>(d, "newPassword2")->setText(c.new2);  // the repeat first: every keystroke re-checks
    newPassword1->setText(c.new1);
    EXPECT_EQ(statusWidget->text().toStdString(), c.status) << c.current << "/" << c.new1 << "/" << c.new2;
    EXPECT_EQ(ok->isEnabled(), std::string(c.status).empty());
  }
  // An account whose password is empty moves straight on to the length check.
  pm()->credentials.Password.clear();
  currentPassword->setText("");
  newPassword1->setText("");
  EXPECT_EQ(statusWidget->text(), "New password must be at least 8 characters");
  d->reject();
  EXPECT_TRUE(QTest::qWaitFor([&] { return d->isHidden(); }));
  // Deletions put off with deleteLater run here, so such objects are gone before TearDown changes
  // the credentials under them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace pellory

namespace pellory {
namespace {

using Language = WithProfile;

TEST_F(Language, AProfileInAnotherLanguageRetranslatesTheWindow) {
  // The window gets the application object here, unlike in most tests above, because the saved
  // language has to reach it.
  MainWindow w(shellApp.app.get());
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  QTreeWidget* accountTree = widget<QTreeWidget>(&w, "accountTree");
  EXPECT_EQ(toolbarList->item(0)->text(), "Backup");
  testing::changeServerProfile([&](UserProfileConfig& p) { p.LanguageCode = "de_DE"; }, pm());
  w.gotSaveCalled();
  EXPECT_EQ(shellApp.app->language(), "de_DE");
  EXPECT_EQ(toolbarList->item(0)->text(), "Sicherung");
  EXPECT_EQ(widget<ElidedLabel>(&w, "rightHeaderText")->text(), "Übersicht");
  // The row widget is looked up anew at each call, because the rows may have been rebuilt by the
  // save.
  auto top = [&](int row) {
    return widget<ElidedLabel>(static_cast<TallRow*>(accountTree->itemWidget(accountTree->topLevelItem(row), 0)),
                               "lbTop")
        ->text();
  };
  EXPECT_EQ(top(0), "Konto...");
  EXPECT_EQ(top(1), "Importieren...");
  EXPECT_EQ(widget<RowBottomLabel>(static_cast<TallRow*>(accountTree->itemWidget(accountTree->topLevelItem(2), 0)),
                                   "lbBottom")
                ->text(),
            "Version 20.2.0 „Juniper“");
  // TearDown puts back the profile and the credentials but not the language, so the test does that
  // itself.
  shellApp.app->setLanguage("en_US");
}

// The German account page: its long second lines are whole where the window has room
// (the page gives the column the width its rows ask for), and end in "…" where it has not.
TEST_F(Language, TheAccountPagesLongLinesFitOrEndInAnEllipsis) {
  MainWindow w(shellApp.app.get());
  QTreeWidget* accountTree = widget<QTreeWidget>(&w, "accountTree");
  QTreeWidget* destinationTree = widget<QTreeWidget>(&w, "destinationTree");
  QTreeWidget* devicesTree = widget<QTreeWidget>(&w, "devicesTree");
  testing::changeServerProfile([&](UserProfileConfig& p) { p.LanguageCode = "de_DE"; }, pm());
  w.gotSaveCalled();
  w.resize(917, 480);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Row 3 is "Account". Its page has to be the current one for its rows to be laid out at the
  // window's real width.
  widget<QListWidget>(&w, "toolbarList")->setCurrentRow(3);
  auto* import = static_cast<TallRow*>(accountTree->itemWidget(accountTree->topLevelItem(1), 0));
  RowBottomLabel* lbBottom = widget<RowBottomLabel>(import, "lbBottom");
  const QString whole = "Nach anderen installierten Produkten suchen";
  ASSERT_EQ(lbBottom->text(), whole);
  // The label has room when it is at least as wide as its size hint. The widths printed on failure
  // show which of the three columns took the space.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lbBottom->width() >= lbBottom->sizeHint().width(); }))
      << lbBottom->width() << " < " << lbBottom->sizeHint().width() << " tree " << accountTree->width() << " hint "
      << accountTree->sizeHint().width() << " vaults " << destinationTree->width() << "/"
      << destinationTree->sizeHint().width() << " devices " << devicesTree->width() << "/"
      << devicesTree->sizeHint().width() << " window " << w.width();
  EXPECT_EQ(lbBottom->shownText(), whole);

  // At its smallest width the window cannot give the row what it asks for, so the label must end
  // up narrower than its hint before the shortened text is read.
  w.resize(w.minimumSizeHint().width(), 480);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lbBottom->width() < lbBottom->sizeHint().width(); }));
  const QString shown = lbBottom->shownText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  // With the closing "…" cut off, what remains must be the beginning of the full line: "Nach
  // anderen…" leaves "Nach anderen". This rules out text cut in the middle or at the front.
  EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
  shellApp.app->setLanguage("en_US");
}

}  // namespace
}  // namespace pellory
