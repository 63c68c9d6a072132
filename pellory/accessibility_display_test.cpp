// Every window as a screen reader meets it: each window and dialog opened as its
// picture test opens it, each of its pages in turn, its accessibility tree walked from
// the window's interface; a visible control a user can act on without a name, or a
// hidden page left in the tree, fails the window (build/screenshots/a11y-*.png).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QTextBrowser>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

#include "pellory/editors/backupruleeditor.h"
#include "pellory/editors/commandeditor.h"
#include "pellory/editors/firstcreationwizard.h"
#include "pellory/editors/retentioneditor.h"
#include "pellory/editors/scheduleeditor.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/mainwindow/changepassworddialog.h"
#include "pellory/mainwindow/logindialog.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/mainwindow/usersettingsdialog.h"
#include "pellory/core/progressbarmodel.h"
#include "pellory/testing/accessible_tree.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/signed_in_windows.h"
#include "pellory/vaults/destinationeditor.h"
#include "pellory/vaults/destinationlocation.h"
#include "pellory/vaults/restorewizard.h"
#include "pellory/vaults/searchresult.h"

namespace pellory {
namespace {

using testing::widget;

// Base of the tests below. A test opens windows and passes each state to look(), which adds the
// unnamed controls it finds to one list; TearDown() fails the test once, with the whole list. One
// run therefore reports the gaps of every state it reached, not just the first.
class DisplayAccessibility : public testing::SignedInWindows {
 protected:
  // The signed-in account the windows are filled from. Its two items are opposites: S1 has a
  // finished job and a nightly rule, S2 has neither, so the item list shows both kinds of row.
  // Other tests look up S1, V1, R1 and the device's name, so a change here has to be matched
  // there.
  UserProfileConfig account() const override {
    UserProfileConfig p;
    p.Username = "user01";
    p.AccountName = "Office";
    SourceConfig s;
    s.Engine = "engine1/file";
    s.Description = "Documents";
    s.EngineProps["INCLUDE-1"] = "/tmp/anna/docs";
    s.Statistics.LastBackupJob.TotalSize = 56064;
    // This second falls in mid-November 2023, far enough from New Year that the row's "in 2023"
    // holds in every time zone.
    s.Statistics.LastBackupJob.StartTime = 1700000000;
    s.Statistics.LastBackupJob.Status = 5000;
    p.Sources["S1"] = s;
    SourceConfig never;
    never.Engine = "engine1/file";
    never.Description = "Photos";
    p.Sources["S2"] = never;
    DestinationConfig v;
    v.Description = "NAS";
    v.RepoInitTimestamp = 1700000000;
    v.location.DestinationType = kStorageLocal;
    v.location.LocalcopyPath = "/srv/vault";
    v.DefaultRetention.Mode = 801;
    p.Destinations["V1"] = v;
    p.Devices["dev1"].FriendlyName = "Workstation";
    BackupRuleConfig r;
    r.Description = "Nightly";
    r.Source = "S1";
    r.Destination = "V1";
    ScheduleConfig daily;
    daily.FrequencyType = kScheduleDaily;
    // 23 * 3600 = 82800 seconds into the day, which the item's row must speak as "Next at
    // 23:00:00".
    daily.SecondsPast = 23 * 3600;
    r.Schedules = {daily};
    p.BackupRules["R1"] = r;
    return p;
  }

  void SetUp() override {
    SignedInWindows::SetUp();
    // A skip in the base's SetUp() only returns from that function, so the derived part has to
    // stop itself.
    if (IsSkipped()) return;
    // The windows' listings go to an engine that answers nothing; the Help page's
    // address goes nowhere.
    folder.installScript("exec sleep 30\n");
    // URL handlers are process-wide and call the receiver by slot name: an opened address lands in
    // the urls member instead of a browser. TearDown() has to undo this before that member is
    // destroyed.
    for (const char* scheme : {"https", "http"}) QDesktopServices::setUrlHandler(scheme, &urls, "setSource");
  }

  // One state of a window: walked, pictured, its unnamed controls kept under its name.
  void look(QWidget* w, const QString& name) {
    // Tests that step through pages call this repeatedly on one window, so only the first call
    // shows it. The settling that follows comes before the walk and the picture, so that both meet
    // the same finished layout.
    if (!w->isVisible()) shown(w);
    testing::settle();
    ++looked;
    // The state's name goes in front of each control; without it the joined list in TearDown()
    // would not tell which page a control is on.
    for (const QString& c : testing::unnamedControls(w)) unnamed << name + QStringLiteral(": ") + c;
    testing::saveScreenshot(w, QStringLiteral("a11y-") + name);
  }
  // GoogleTest runs this after a skipped SetUp() as well, hence the guard. The check is an EXPECT,
  // not an ASSERT, so a failure still goes on to release the URL handlers and run the base's
  // teardown.
  void TearDown() override {
    if (!IsSkipped()) {
      EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
    }
    for (const char* scheme : {"https", "http"}) QDesktopServices::unsetUrlHandler(scheme);
    SignedInWindows::TearDown();
  }

  testing::InstallFolder folder;
  QTextBrowser urls;
  testing::BoxCloser boxes;
  QStringList unnamed;
  int looked = 0;
};

TEST_F(DisplayAccessibility, SignInAndAccountWindows) {
  {
    LoginDialog d(false, false);
    d.setSigningIn(false);
    widget<QCheckBox>(&d, "showAdvanced")->setChecked(true);
    d.on_showAdvanced_stateChanged(0);
    look(&d, "sign-in");
    RegisterDeviceDialog reg(&d);
    look(&reg, "device-registration");
  }
  QWidget owner;
  UserSettingsDialog* s = UserSettingsDialog::open(&owner);
  look(s, "account-settings");
  UserChangePasswordDialog* p = UserChangePasswordDialog::open(s);
  look(p, "change-password");
  // Closed in reverse order of opening: the password dialog was opened over the settings dialog,
  // so it goes first.
  p->reject();
  s->reject();
}

TEST_F(DisplayAccessibility, MainWindowEveryPageAndItsMenus) {
  MainWindow w(nullptr);
  widget<DashboardFrame>(&w, "dashboard")->countNewsAsAsked();
  shown(&w);
  auto* toolbar = widget<QListWidget>(&w, "toolbarList");
  // Toolbar rows select the pages, and the count is read from the list, so a page added later is
  // walked without a change here.
  for (int i = 0; i < toolbar->count(); ++i) {
    toolbar->setCurrentRow(i);
    QApplication::processEvents();
    look(&w, QStringLiteral("main-window-page-%1").arg(i));
  }
  // The rows of the lists speak their two lines (the lists draw them as widgets).
  toolbar->setCurrentRow(0);
  QApplication::processEvents();
  const QStringList names = testing::controlNames(&w);
  // Each name joins the row's title with its second line. For S1 that line comes from rule R1's
  // schedule and the last job's start; S2 has no rule and no job, which gives "No schedule, Not
  // yet run". On failure all names found are printed.
  EXPECT_TRUE(names.contains(QStringLiteral("tree row: Documents, Next at 23:00:00, Success in 2023")) &&
              names.contains(QStringLiteral("tree row: Photos, No schedule, Not yet run")))
      << names.join(QLatin1Char('\n')).toStdString();
  toolbar->setCurrentRow(3);
  QApplication::processEvents();
  const QStringList account = testing::controlNames(&w);
  // Only the start of the row's name is compared, with the device name set in account(); whatever
  // follows it is left open.
  EXPECT_TRUE(std::any_of(account.cbegin(), account.cend(),
                          [](const QString& n) { return n.startsWith(QLatin1String("tree row: Workstation")); }))
      << account.join(QLatin1Char('\n')).toStdString();
  toolbar->setCurrentRow(0);
  w.showSourceOverview("S1");
  look(&w, "main-window-item-overview");
  // The lists' menus: each of their entries is named, for a reader that opens them.
  for (const char* m : {"sourceMenu", "vaultMenu"}) {
    QMenu* menu = widget<QMenu>(&w, m);
    // popup() returns at once, where exec() would block until the menu closes, so the entries can
    // be walked while the menu is open.
    menu->popup(w.mapToGlobal(QPoint(w.width() / 3, 120)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    ASSERT_TRUE(iface);
    // Without this an empty menu would pass, as the loop below would have nothing to check.
    EXPECT_GT(iface->childCount(), 0) << m;
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* entry = iface->child(i);
      // Separators and hidden entries are nothing a reader could choose, so they need no name.
      if (entry->role() == QAccessible::Separator || entry->state().invisible) continue;
      EXPECT_FALSE(entry->text(QAccessible::Name).isEmpty()) << m << " entry " << i;
    }
    menu->hide();
  }
}

// The main window at the size it opens with, in each language: every button shows its
// whole text with room at its sides (the lists' add buttons as much as any); in German
// and in English a row's second line, an item's schedule and status, is not cut.
TEST_F(DisplayAccessibility, TheMainWindowHoldsItsTextsInEveryLanguage) {
  testing::inEveryLanguage([&](const QString& language) {
    // Built inside the callback, so that each language gets a fresh window with its texts and
    // layout made in that language.
    MainWindow w(nullptr);
    widget<DashboardFrame>(&w, "dashboard")->countNewsAsAsked();
    auto* toolbar = widget<QListWidget>(&w, "toolbarList");
    shown(&w);
    for (int page : {0, 3}) {
      toolbar->setCurrentRow(page);
      testing::settle();
      for (QPushButton* b : w.findChildren<QPushButton*>()) {
        // findChildren() also returns the buttons of pages that are not in front. Those are
        // invisible here and are measured, if at all, when their own page is selected.
        if (!b->isVisible() || b->text().isEmpty()) continue;
        // The ampersand marks the shortcut letter and is not drawn, so it must not count towards
        // the width: "&Add" is measured as "Add".
        const int text = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
        EXPECT_GE(b->width(), b->sizeHint().width()) << language.toStdString() << " " << b->objectName().toStdString();
        // 12 pixels at least on each side of the text.
        EXPECT_GE(b->width() - text, 24) << language.toStdString() << " " << b->objectName().toStdString() << " "
                                         << b->text().toStdString();
      }
    }
    toolbar->setCurrentRow(0);
    testing::settle();
    auto* tree = widget<QTreeWidget>(&w, "sourcesTree");
    const bool whole = language == QLatin1String("de_DE") || language == QLatin1String("en");
    // The loop condition includes the language test, so in the other languages no row is checked
    // and a shortened second line is accepted.
    for (int i = 0; whole && i < tree->topLevelItemCount(); ++i) {
      auto* bottom = widget<RowBottomLabel>(tree->itemWidget(tree->topLevelItem(i), 0), "lbBottom");
      // U+2026 is the ellipsis that ends a shortened text.
      EXPECT_FALSE(bottom->shownText().endsWith(QChar(0x2026)))
          << language.toStdString() << ": " << bottom->shownText().toStdString();
    }
    // The pane's title keeps its room at the side it begins on, in either direction.
    auto* header = widget<QFrame>(&w, "a_rightHeader");
    const QRect title = widget<ElidedLabel>(&w, "rightHeaderText")->geometry();
    // QRect::right() is left + width - 1, hence the extra 1 when mirrored. In a header 300 wide, a
    // title at 91 with width 200 has right() 290, and 300 - 290 - 1 leaves 9, just enough.
    const int lead = w.isRightToLeft() ? header->width() - title.right() - 1 : title.left();
    EXPECT_GE(lead, 9) << language.toStdString();
    // One left-to-right and one right-to-left language are pictured; the rest are only measured.
    if (language == QLatin1String("de_DE") || language == QLatin1String("he_IL"))
      testing::saveScreenshot(&w, QStringLiteral("languages-main-window-") + language);
  });
}

// The vault editor in Russian: its Storage tab and its retention caption and editor are
// two words, as in English, and every tab is pictured.
TEST_F(DisplayAccessibility, TheVaultEditorKeepsStorageAndRetentionApartInRussian) {
  testing::inLanguages({"ru_RU"}, [&](const QString&) {
    vaults::DestinationEditorDialog e(pm()->profile().Destinations["V1"]);
    e.loadFromConfig();
    shown(&e);
    auto* tabs = widget<QTabWidget>(&e, "tabWidget");
    const QString storage = tabs->tabText(1).remove(QLatin1Char('&'));
    EXPECT_EQ(storage, QString::fromUtf8("\u0425\u0440\u0430\u043d\u0435\u043d\u0438\u0435"));
    // The caption is found by its text, so a changed translation would match no label and the loop
    // would check nothing. This flag turns that into a failure.
    bool retentionSeen = false;
    for (QLabel* l : tabs->widget(0)->findChildren<QLabel*>()) {
      if (!l->text().startsWith(QString::fromUtf8("\u0421\u0440\u043e\u043a \u0445\u0440\u0430\u043d\u0435\u043d\u0438\u044f")))
        continue;
      retentionSeen = true;
      EXPECT_FALSE(l->text().startsWith(storage)) << l->text().toStdString();
    }
    EXPECT_TRUE(retentionSeen);
    // The retention editor's own page, and the item editor's Retention page.
    RetentionPolicyEditor policy;
    EXPECT_NE(widget<QTabWidget>(&policy, "tabWidget")->tabText(0).remove(QLatin1Char('&')), storage);
    // Asks the translator directly, in the item editor's context, so that dialog need not be
    // built.
    EXPECT_NE(QCoreApplication::translate("SourceEditorDialog", "Retention"), storage);
    // These tabs are only pictured, not passed to look(); the walk for unnamed controls on them is
    // done by VaultEditorEveryTabAndProviderPage.
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      testing::settle();
      testing::saveScreenshot(&e, QStringLiteral("languages-vault-editor-ru_RU-tab-%1").arg(i));
    }
  });
}

TEST_F(DisplayAccessibility, ItemEditorAndTheNewItemWizard) {
  SourceEditorDialog d("S1", pm()->profile().Sources["S1"]);
  QMap<QString, BackupRuleConfig> rules;
  rules.insert("R1", pm()->profile().BackupRules["R1"]);
  // The rules and the engine's frame are put in place before the first page is looked at, so every
  // page is walked with its content.
  d.setRules(rules);
  d.createEngineFrame();
  for (int i = 0; i < 5; ++i) {
    d.showPage(i);
    look(&d, QStringLiteral("item-editor-page-%1").arg(i));
  }
  SourceEditorFirstCreationWizard wizard;
  for (int i = 0; i < 6; ++i) {
    // click() emits clicked() as well as toggled(), as a user's click does, where setChecked()
    // would emit only toggled(). It comes before look(), so the page is walked with the box
    // already switched.
    if (i == 2) widget<QCheckBox>(&wizard, "chkExtraCommands")->click();
    look(&wizard, QStringLiteral("item-wizard-page-%1").arg(i));
    wizard.next();
  }
}

TEST_F(DisplayAccessibility, RuleScheduleRetentionAndCommandEditors) {
  {
    BackupRuleEditorDialog rule;
    rule.setRule(pm()->profile().BackupRules["R1"]);
    shown(&rule);
    auto* tabs = widget<QTabWidget>(&rule, "tabWidget");
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      look(&rule, QStringLiteral("rule-editor-tab-%1").arg(i));
    }
  }
  for (int i = 0; i < 6; ++i) {
    // A new dialog for each kind, set before it is shown, so nothing left by the previous kind can
    // affect the walk.
    ScheduleEditorDialog d;
    widget<QComboBox>(&d, "frequencyOpt")->setCurrentIndex(i);
    look(&d, QStringLiteral("schedule-editor-kind-%1").arg(i));
  }
  {
    RetentionPolicyEditor p;
    RetentionPolicy policy;
    policy.Mode = 802;
    RetentionRange last;
    last.Type = 900;
    last.Jobs = 30;
    policy.Ranges = {last};
    p.setPolicy(policy);
    look(&p, "retention-policy");
    // The range editor gets the same range the policy holds, so both windows show one consistent
    // setting.
    RetentionRangeEditor r;
    r.setRange(last);
    look(&r, "retention-range");
  }
  {
    CommandEditor editor;
    editor.setCommands(QStringList{"echo before"}, QStringList{"echo after"});
    look(&editor, "command-list");
    PrePostCommandEditorDialog c(&editor);
    look(&c, "command-dialog");
  }
}

TEST_F(DisplayAccessibility, VaultEditorEveryTabAndProviderPage) {
  vaults::DestinationEditorDialog e(pm()->profile().Destinations["V1"]);
  e.loadFromConfig();
  shown(&e);
  auto* tabs = widget<QTabWidget>(&e, "tabWidget");
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    look(&e, QStringLiteral("vault-editor-tab-%1").arg(i));
  }
  // The loop above leaves the last tab in front. The location frame's tab has to be current again,
  // since the walk judges visible controls.
  tabs->setCurrentIndex(1);
  auto* f = widget<vaults::DestinationLocationFrame>(&e, "DestinationLocationFrame");
  auto* types = widget<QComboBox>(f, "comboBox");
  auto* pages = widget<QStackedWidget>(f, "stackedWidget");
  for (int i = 0; i < types->count(); ++i) {
    types->setCurrentIndex(i);
    // Named after the page a type brings up, not after its index, so types that share a page also
    // share a picture name and the later one replaces the earlier.
    look(&e, QStringLiteral("vault-location-%1").arg(pages->currentWidget()->objectName()));
  }
}

TEST_F(DisplayAccessibility, RestoreWizardSearchAndJobWindow) {
  vaults::RestoreWizard w(nullptr, "V1");
  look(&w, "restore-wizard-vault");
  w.next();
  // The listing is handed over directly, because the script installed in SetUp() only sleeps and
  // prints nothing. It holds a single snapshot, whose comment names item S1.
  w.gotSnapshotListOutput(CommandOutput{
      0, R"({"a":{"time":"2024-06-01T10:00:00","tree":"t","paths":["/x"],"comment":"S1"}})", {}});
  // Snapshots sit one level down, under a top-level entry, so the child is selected. This is done
  // before next(), so the following pages open with a snapshot chosen.
  widget<QTreeWidget>(&w, "snapshotPicker")->topLevelItem(0)->child(0)->setSelected(true);
  look(&w, "restore-wizard-snapshot");
  w.next();
  look(&w, "restore-wizard-what");
  w.next();
  look(&w, "restore-wizard-where");

  vaults::SearchResult s(&w);
  s.gotSearchOutput(CommandOutput{0, R"({"a":[{"path":"Documents/report.txt","name":"report.txt","size":12000})", {}});
  look(&s, "search-results");

  auto m = std::make_shared<ProgressBarModel>(QStringLiteral("S1"), QStringLiteral("V1"));
  m->commandStarted();
  m->handleOutputLine("CONTROL PROGRESS 5|40%|1 MB|40|100|1|2|0|40|0|00:05");
  // Created after the model has handled its progress line, so the window has to take its first
  // state from the model rather than wait for a change.
  ProgressBarFrame job(m);
  look(&job, "job-window-running");
  m->commandFinished(CommandOutput{0, {}, {}});
  // The same window is looked at again after the model finishes, which covers its change from
  // running to ended.
  look(&job, "job-window-ended");
}

}  // namespace
}  // namespace pellory
