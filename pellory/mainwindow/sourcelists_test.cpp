// The main window's lists from the profile held by the profile manager: the rows' texts
// and colours, the quota rings, the policy, the kept scroll position, and where the rows
// of running jobs go and when they leave.
#include "pellory/mainwindow/sourcelists.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QScrollBar>
#include <QTest>

#include "pellory/core/displaytexts.h"
#include "pellory/editors/editortesting.h"
#include "pellory/editors/scheduletexts.h"
#include "pellory/core/format.h"
#include "pellory/mainwindow/mainwindow.h"
#include "pellory/mainwindow/overviewpane.h"
#include "pellory/mainwindow/progressbarframe.h"
#include "pellory/mainwindow/tallrow.h"
#include "pellory/progressbardialog.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/shell_test_app.h"

namespace pellory {
namespace {

using testing::widget;

// The LL suffix makes the whole product 64-bit, so multiples such as 10 * kGB do not overflow an
// int, which ends just below 2 GB.
constexpr qint64 kGB = 1024LL * 1024 * 1024;
// Rows are compared with their raw label text, so this has to match the markup under test
// character for character, the semicolon included.
constexpr char kRed[] = "<span style='color:#DD453D;'>%1</span>";

// Fixture for tests that build a profile in state, publish it and then construct a MainWindow,
// whose lists are filled by the time the constructor returns. A test that changes the profile
// later publishes again and calls gotSaveCalled() on the window before it looks at the rows.
class Lists : public ::testing::Test {
 protected:
  // The profile manager is a process-wide instance, so its profile is put aside and replaced by an
  // empty one. TearDown puts it back, otherwise one test's items would leak into the next.
  void SetUp() override {
    saved = pm()->profile();
    testing::serverProfile(UserProfileConfig{}, pm());
  }
  void TearDown() override { testing::serverProfile(saved); }
  static ProfileManager* pm() { return ProfileManager::instance(); }
  // The server's profile the test builds up; publish() hands it to the manager as a
  // refresh would.
  UserProfileConfig& serverState() { return state; }
  // Hands over the whole profile and not just what changed, so edits accumulate in state from one
  // publish to the next within a test.
  void publish() { testing::serverProfile(state); }
  UserProfileConfig state;
  // The cast is unchecked: it holds for lists whose top-level rows carry a TallRow in column 0,
  // and i must be a valid row index. The account list is read through jobsUnder() instead.
  static TallRow* rowOf(QTreeWidget* tree, int i) {
    return static_cast<TallRow*>(tree->itemWidget(tree->topLevelItem(i), 0));
  }
  static QStringList tops(QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << widget<ElidedLabel>(rowOf(tree, i), "lbTop")->text();
    return out;
  }
  static QStringList bottoms(QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      out << widget<RowBottomLabel>(rowOf(tree, i), "lbBottom")->text();
    return out;
  }
  // With the defaults the item has no last run, which its row shows as "Not yet run". A run needs
  // both a start time and a status, for example 5000 for success.
  static SourceConfig item(const char* name, qint64 start = 0, qint64 status = 0, qint64 size = 0) {
    SourceConfig s;
    s.Description = name;
    s.Engine = "engine1/file";
    s.Statistics.LastBackupJob.StartTime = start;
    s.Statistics.LastBackupJob.Status = status;
    s.Statistics.LastBackupJob.TotalSize = size;
    return s;
  }
  // Adds a rule that runs its source each day at 9 * 3600 = 32400 seconds past midnight. Rules are
  // keyed by ruleId, so a repeated ID replaces the earlier rule. Since the time is fixed, two
  // items given such rules share the same next run.
  void dailyRule(const char* ruleId, const char* source) {
    BackupRuleConfig r;
    r.Source = source;
    ScheduleConfig s;
    s.FrequencyType = kScheduleDaily;
    s.SecondsPast = 9 * 3600;
    r.Schedules = {s};
    serverState().BackupRules[ruleId] = r;
  }
  // The job rows under a list's row, as the models they show.
  static QList<ProgressBarModelPtr> jobsUnder(QTreeWidget* tree, QTreeWidgetItem* parent) {
    QList<ProgressBarModelPtr> out;
    for (int c = 0; c < parent->childCount(); ++c) {
      // Children without a widget, or with one of another class, are skipped by the cast. The
      // models come back in row order as shared pointers, so comparing two lists checks for the
      // very same jobs and not for equal contents.
      if (auto* bar = qobject_cast<ProgressBarDialog*>(tree->itemWidget(parent->child(c), 0))) out << bar->model();
    }
    return out;
  }
  // Takes the model through its start and finish directly, without running a command. The tests
  // pass 1 as the code for a job that did not end well.
  static void finish(const ProgressBarModelPtr& m, int code = 0) {
    m->commandStarted();
    m->commandFinished(CommandOutput{code, {}, {}});
  }

  // A member, so it is constructed before SetUp() runs and destroyed after TearDown(); windows
  // local to a test body are gone before it.
  testing::ShellTestApp shellApp;
  UserProfileConfig saved;
};

TEST_F(Lists, ItemVaultAndDeviceRowsReadTheirState) {
  const qint64 ran = QDateTime::currentSecsSinceEpoch() - 7200;
  // The three items cover the row's cases: P1 has neither rule nor run, P2 has a rule and a failed
  // run, P3 a rule and a successful one. The mixed case of "beta" and "Gamma" matters too, since a
  // case-sensitive sort would put "Gamma" first.
  serverState().Sources["P1"] = item("<b>");
  serverState().Sources["P2"] = item("beta", ran, 7002);
  serverState().Sources["P3"] = item("Gamma", ran, 5000);
  dailyRule("R2", "P2");
  dailyRule("R3", "P3");
  DestinationConfig fresh;
  fresh.Description = "New vault";
  fresh.StorageLimitEnabled = true;  // uninitialised wins over the limit
  fresh.StorageLimitBytes = 10 * kGB;
  DestinationConfig used = fresh;
  used.Description = "Used vault";
  // Copied from the fresh vault, limit included, so the timestamp is what lets this row show its
  // storage: 3 * kGB / 2 against 10 * kGB reads "1.50 GB / 10 GB".
  used.RepoInitTimestamp = 1700000000;
  used.Statistics.ClientProvidedSize.Size = 3 * kGB / 2;
  serverState().Destinations["V1"] = fresh;
  serverState().Destinations["V2"] = used;
  DeviceConfig me, other, nameless;
  me.FriendlyName = "This laptop";
  other.FriendlyName = "Another";
  // The two sources add up to the 3 GB expected in this device's row.
  other.Sources["X1"].Size = kGB;
  other.Sources["X2"].Size = 2 * kGB;
  // The key has to be the one ownerDeviceId() derives from this same profile; that is how the row
  // comes to read "Logged in" instead of a protected size.
  serverState().Devices[ownerDeviceId(serverState())] = me;
  serverState().Devices["d2"] = other;
  serverState().Devices["d3"] = nameless;

  publish();

  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  QTreeWidget* destinationTree = widget<QTreeWidget>(&w, "destinationTree");
  QTreeWidget* devicesTree = widget<QTreeWidget>(&w, "devicesTree");
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // P2's next run serves for P3 as well, as both rules are daily at the same time. The expected
  // texts go through the same formatter as the rows, so the test does not depend on the time of
  // day it runs at.
  const QString next = relativeDateTime(upcomingBackupRuns(serverState(), now, "P2").value(0).second);
  const QString last = relativeDateTime(quint32(ran));
  // Case-insensitive by name; the name is text, never markup.
  EXPECT_EQ(tops(sourcesTree), QStringList({"<b>", "beta", "Gamma"}));
  EXPECT_EQ(widget<ElidedLabel>(rowOf(sourcesTree, 0), "lbTop")->textFormat(), Qt::PlainText);
  // Grey encloses the whole line and red is nested around the parts that need attention: both
  // parts for P1, the last result for P2, nothing for P3.
  EXPECT_EQ(bottoms(sourcesTree),
            QStringList({QStringLiteral("<span style='color:#808080;'>%1, %2</span>")
                             .arg(QString(kRed).arg("No schedule"), QString(kRed).arg("Not yet run")),
                         QStringLiteral("<span style='color:#808080;'>Next %1, %2</span>")
                             .arg(next, QString(kRed).arg("Error " + last)),
                         QStringLiteral("<span style='color:#808080;'>Next %1, Success %2</span>").arg(next, last)}));
  for (int i = 0; i < 3; ++i) {
    QTreeWidgetItem* row = sourcesTree->topLevelItem(i);
    // The ID is kept in two places, on the tree item and on the row widget, and the two must
    // agree. The names were chosen so that sorted order equals ID order, which lets the index give
    // the ID.
    EXPECT_EQ(MainWindow::itemIdOf(row), QStringLiteral("P%1").arg(i + 1));
    EXPECT_EQ(rowOf(sourcesTree, i)->itemId(), QStringLiteral("P%1").arg(i + 1));
  }

  EXPECT_EQ(tops(destinationTree), QStringList({"New vault", "Used vault"}));
  EXPECT_EQ(bottoms(destinationTree), QStringList({"Uninitialized", "Storing 1.50 GB / 10 GB"}));
  EXPECT_EQ(widget<RowBottomLabel>(rowOf(destinationTree, 1), "lbBottom")->textFormat(), Qt::PlainText);
  EXPECT_EQ(MainWindow::itemIdOf(destinationTree->topLevelItem(1)), "V2");

  // The nameless device sorts first by its empty name and is shown by its ID.
  EXPECT_EQ(tops(devicesTree), QStringList({"Unknown (d3)", "Another", "This laptop"}));
  EXPECT_EQ(bottoms(devicesTree), QStringList({"<span style='color:#808080'>Protecting 0 B</span>",
                                               "<span style='color:#808080'>Protecting 3 GB</span>",
                                               "<span style='color:#808080'>Logged in</span>"}));
  // A device row is disabled and has an empty ID, so it cannot be mistaken for a row that stands
  // for an item or a vault.
  EXPECT_FALSE(devicesTree->topLevelItem(0)->flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(MainWindow::itemIdOf(devicesTree->topLevelItem(0)), "");
}

// Every last result but a success marks the row; a success alone stays grey.
TEST_F(Lists, EveryLastResultButSuccessIsMarked) {
  const qint64 ran = QDateTime::currentSecsSinceEpoch() - 7200;
  const QString when = relativeDateTime(quint32(ran));
  for (qint64 status : {5000, 7000, 7001, 7002, 7003, 7004, 7005, 7006, 7007}) {
    // Calls the text function directly, without a window or a published profile. The empty second
    // argument means no upcoming runs, so the schedule part is red for each status and only the
    // result part varies.
    const QString text = sourceRowBottomText(item("x", ran, status), {});
    const QString shown = jobStatusText(status) + " " + when;
    const QString expected = status == 5000 ? shown : QString(kRed).arg(shown);
    EXPECT_EQ(text, QStringLiteral("<span style='color:#808080;'>%1, %2</span>")
                        .arg(QString(kRed).arg("No schedule"), expected))
        << status;
  }
}

TEST_F(Lists, TheQuotaRingCountsOtherDevicesOnly) {
  serverState().AllProtectedItemsQuotaEnabled = true;
  serverState().AllProtectedItemsQuotaBytes = 10 * kGB;
  // The expected total is this item's 2 GB plus the other device's 6 GB, 8 GB of 10. If the own
  // device's entry were added as well, it would be 10 of 10 and the ring would be full.
  serverState().Sources["P1"] = item("mine", 1, 5000, 2 * kGB);
  DeviceConfig me, other;
  me.Sources["P1"].Size = 2 * kGB;  // the same item again: not counted twice
  other.Sources["X"].Size = 6 * kGB;
  serverState().Devices[ownerDeviceId(serverState())] = me;
  serverState().Devices["other"] = other;
  serverState().MaximumDevices = 2;  // 2 of 2: a full ring, not an alert
  publish();
  MainWindow w(nullptr);
  DashboardFrame* dashboard = widget<DashboardFrame>(&w, "dashboard");
  const PieChart* chart = widget<PieChart>(dashboard, "quotaChart");
  ASSERT_EQ(chart->rings().size(), 2);
  // Ring 0 is the storage quota and ring 1 the device count. They are coloured by different rules:
  // 0.8 of the storage is already red, while a completely filled device ring stays green.
  EXPECT_DOUBLE_EQ(chart->rings()[0][0].fraction, 0.8);
  EXPECT_EQ(chart->rings()[0][0].colour, QColor(217, 83, 79));
  EXPECT_DOUBLE_EQ(chart->rings()[1][0].fraction, 1.0);
  EXPECT_EQ(chart->rings()[1][0].colour, QColor(92, 184, 92));
  EXPECT_EQ(widget<QLabel>(dashboard, "quotaFooter")->text(),
            "Protecting 8 GB of 10 GB allowed\nProtecting 2 devices of 2 allowed");
}

TEST_F(Lists, PolicyReachesTheControlsAndTheShownOverview) {
  serverState().Sources["P1"] = item("one");
  publish();
  MainWindow w(nullptr);
  QAction* piactionEdit = widget<QAction>(&w, "piactionEdit");
  QPushButton* newStorageVault = widget<QPushButton>(&w, "newStorageVault");
  w.showSourceOverview("P1");
  // The frame is fetched once and used again after two rebuilds, so the test also relies on a
  // rebuild updating the open overview in place.
  auto* overview = widget<mainwindow::SourceOverviewFrame>(&w, "SourceOverviewFrame");
  EXPECT_TRUE(piactionEdit->isEnabled());
  // A reference into the fixture's state: the changes below reach the window through the publish()
  // and gotSaveCalled() that follow them.
  UserPolicy& policy = serverState().Policy;
  policy.PreventEditProtectedItem = true;
  policy.PreventDeleteStorageVault = true;
  policy.PreventRequestStorageVault = true;
  publish();
  w.gotSaveCalled();
  EXPECT_FALSE(piactionEdit->isEnabled());
  EXPECT_FALSE(widget<QPushButton>(overview, "editSettingsButton")->isEnabled());
  EXPECT_FALSE(widget<QAction>(&w, "vaultactionDelete")->isEnabled());
  EXPECT_TRUE(widget<QAction>(&w, "vaultactionEdit")->isEnabled());
  // The window has not been shown yet, so isVisible() would be false for any of its children;
  // isHidden() tells whether the button itself was hidden. It goes once both requesting and adding
  // custom vaults are prevented.
  EXPECT_FALSE(newStorageVault->isHidden());  // custom vaults may still be added
  policy.PreventAddCustomStorageVault = true;
  // Lifting a restriction is checked along with adding one: the edit button has to come back at
  // the next rebuild.
  policy.PreventEditProtectedItem = false;
  publish();
  w.gotSaveCalled();
  EXPECT_TRUE(newStorageVault->isHidden());
  EXPECT_TRUE(widget<QPushButton>(overview, "editSettingsButton")->isEnabled());

  // The window hides itself at the rebuild under PreventOpenAppUI (shown on its
  // dashboard: the overview would load its history).
  w.showOverview();
  w.show();
  ASSERT_TRUE(w.isVisible());
  policy.PreventOpenAppUI = true;
  publish();
  w.gotSaveCalled();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(Lists, TheItemListKeepsItsScrollPosition) {
  // Names are all equal, so the rows differ by ID alone. The IDs are padded to two digits, P00 to
  // P59.
  for (int i = 0; i < 60; ++i) serverState().Sources[QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'))] = item("item");
  publish();
  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  w.resize(900, 500);
  w.show();
  QScrollBar* bar = sourcesTree->verticalScrollBar();
  // The scroll range is known only after the layout has run, so the test waits for it. Until the
  // maximum exceeds 200, setValue(200) would be clamped and the later comparison would prove
  // nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 200; }));
  bar->setValue(200);
  publish();
  w.gotSaveCalled();
  EXPECT_EQ(bar->value(), 200);
  // The position must be restored without selecting a row as a side effect.
  EXPECT_TRUE(sourcesTree->selectedItems().isEmpty());
}

TEST_F(Lists, JobRowsGoUnderTheirItemElseVaultElseTheAccountList) {
  serverState().Sources["P1"] = item("one");
  DestinationConfig v;
  v.Description = "vault";
  serverState().Destinations["V1"] = v;
  publish();
  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  QTreeWidget* destinationTree = widget<QTreeWidget>(&w, "destinationTree");
  QTreeWidget* accountTree = widget<QTreeWidget>(&w, "accountTree");
  QListWidget* toolbarList = widget<QListWidget>(&w, "toolbarList");
  QStackedWidget* stackedWidget = widget<QStackedWidget>(&w, "stackedWidget");
  w.show();
  QTreeWidgetItem* p1 = sourcesTree->topLevelItem(0);
  QTreeWidgetItem* v1 = destinationTree->topLevelItem(0);
  QTreeWidgetItem* software = accountTree->topLevelItem(w.accountRows().last);
  // The rows below are described as the software row's, which is right only while that is the last
  // row of the account list.
  ASSERT_EQ(w.accountRows().last, w.accountRows().software);

  // A retention pass on the vault: its row, the Account page, the row selected.
  const ProgressBarModelPtr retention = w.jobs().add("", "V1", true);
  EXPECT_EQ(jobsUnder(destinationTree, v1), QList<ProgressBarModelPtr>{retention});
  EXPECT_TRUE(v1->isExpanded());
  EXPECT_EQ(toolbarList->currentRow(), 3);
  EXPECT_EQ(stackedWidget->currentWidget(), widget<QWidget>(&w, "pgAccount"));
  EXPECT_EQ(destinationTree->currentItem(), v1->child(0));

  // A job of an item that is not listed, with a vault that is not either: under the
  // account list's last row, which it enables while it is there.
  EXPECT_FALSE(software->flags() & Qt::ItemIsEnabled);
  const ProgressBarModelPtr update = w.jobs().add("gone", "gone-too", false);
  EXPECT_EQ(jobsUnder(accountTree, software), QList<ProgressBarModelPtr>{update});
  EXPECT_TRUE(software->flags() & Qt::ItemIsEnabled);

  // Three jobs in turn on the item; the wizard asked for the next one to be selected.
  const ProgressBarModelPtr first = w.jobs().add("P1", "V1", false);
  const ProgressBarModelPtr second = w.jobs().add("P1", "", false);
  // The extra parentheses are needed because the preprocessor would otherwise split the macro
  // argument at the comma inside the braces.
  EXPECT_EQ(jobsUnder(sourcesTree, p1), (QList<ProgressBarModelPtr>{first, second}));
  finish(first);
  w.jobs().showNextJob(true);
  // Adding a job to an item drops that item's finished jobs: first leaves, while second is still
  // running and stays. The request to show the next job is used up by this call, which is why
  // showsNextJob() is false afterwards.
  const ProgressBarModelPtr third = w.jobs().add("P1", "", false);
  EXPECT_FALSE(w.jobs().showsNextJob());
  EXPECT_EQ(jobsUnder(sourcesTree, p1), (QList<ProgressBarModelPtr>{second, third}));
  EXPECT_FALSE(w.jobs().contains(first->key));
  EXPECT_TRUE(w.jobs().contains(second->key));
  EXPECT_EQ(toolbarList->currentRow(), 0);
  EXPECT_EQ(stackedWidget->currentWidget(), widget<QWidget>(&w, "pgBackup"));
  // Child 0 is second, so child 1 is the job just added.
  EXPECT_EQ(sourcesTree->currentItem(), p1->child(1));

  // A rebuild brings every row back from the models, finished ones too.
  finish(second, 1);
  publish();
  w.gotSaveCalled();
  // The rows are looked up again after the rebuild, so the checks do not depend on the old item
  // pointers.
  p1 = sourcesTree->topLevelItem(0);
  v1 = destinationTree->topLevelItem(0);
  software = accountTree->topLevelItem(w.accountRows().last);
  EXPECT_EQ(jobsUnder(destinationTree, v1), QList<ProgressBarModelPtr>{retention});
  EXPECT_EQ(jobsUnder(accountTree, software), QList<ProgressBarModelPtr>{update});
  EXPECT_EQ(jobsUnder(sourcesTree, p1).size(), 2);
  EXPECT_TRUE(sourcesTree->selectedItems().isEmpty());

  // Dismissing takes a job's rows out of every list.
  w.jobs().remove(update);
  EXPECT_TRUE(jobsUnder(accountTree, software).isEmpty());
  // The account row was enabled for the sake of its job row, so it goes back to disabled when the
  // last one leaves.
  EXPECT_FALSE(software->flags() & Qt::ItemIsEnabled);
  EXPECT_FALSE(w.jobs().contains(update->key));
  w.jobs().remove(retention);
  EXPECT_EQ(v1->childCount(), 0);
  // Of the five jobs added, first was dropped by third and two were removed here, which leaves
  // second and third.
  EXPECT_EQ(w.jobs().list().size(), 2);
}

TEST_F(Lists, RowsFollowAddedRemovedAndRenamedItemsWithTheirJobRows) {
  serverState().Sources["P1"] = item("b-one");
  serverState().Sources["P2"] = item("d-two");
  publish();
  MainWindow w(nullptr);
  QTreeWidget* sourcesTree = widget<QTreeWidget>(&w, "sourcesTree");
  QTreeWidget* accountTree = widget<QTreeWidget>(&w, "accountTree");
  const ProgressBarModelPtr job = w.jobs().add("P2", "", false);
  // Kept to compare with the row after the refresh: the list must move on around this very tree
  // item, not replace it with a new one for the same ID.
  QTreeWidgetItem* p2 = sourcesTree->topLevelItem(1);
  auto ids = [&] {
    QStringList out;
    for (int i = 0; i < sourcesTree->topLevelItemCount(); ++i)
      out << MainWindow::itemIdOf(sourcesTree->topLevelItem(i));
    return out;
  };
  // New items before, between and after; the kept row and its job row stay as they are.
  serverState().Sources["P0"] = item("a-zero");
  serverState().Sources["P3"] = item("c-three");
  serverState().Sources["P4"] = item("e-four");
  publish();
  w.gotSaveCalled();
  // P2 goes from index 1 to 3, because a-zero and c-three sort before d-two.
  EXPECT_EQ(ids(), QStringList({"P0", "P1", "P3", "P2", "P4"}));
  EXPECT_EQ(tops(sourcesTree), QStringList({"a-zero", "b-one", "c-three", "d-two", "e-four"}));
  EXPECT_EQ(sourcesTree->topLevelItem(3), p2);
  EXPECT_EQ(jobsUnder(sourcesTree, p2), QList<ProgressBarModelPtr>{job});
  EXPECT_EQ(rowOf(sourcesTree, 2)->itemId(), "P3");

  // Removed and renamed (the order changes): the list follows, and the job row moves to
  // the account list once its item is gone.
  serverState().Sources.remove("P1");
  serverState().Sources["P4"].Description = "0-first";
  // Changes a row that stays in the list, so its bottom text has to be refreshed in place as well
  // as its position.
  serverState().Sources["P3"].Statistics.LastBackupJob.StartTime = 1700000000;
  serverState().Sources["P3"].Statistics.LastBackupJob.Status = 5000;
  publish();
  w.gotSaveCalled();
  // By name the order is now 0-first, a-zero, c-three, d-two, which puts P3 at index 2 and P2 at
  // index 3.
  EXPECT_EQ(ids(), QStringList({"P4", "P0", "P3", "P2"}));
  EXPECT_TRUE(widget<RowBottomLabel>(rowOf(sourcesTree, 2), "lbBottom")->text().contains("Success"));
  EXPECT_EQ(jobsUnder(sourcesTree, sourcesTree->topLevelItem(3)), QList<ProgressBarModelPtr>{job});
  serverState().Sources.remove("P2");
  publish();
  w.gotSaveCalled();
  EXPECT_EQ(ids(), QStringList({"P4", "P0", "P3"}));
  EXPECT_EQ(jobsUnder(accountTree, accountTree->topLevelItem(w.accountRows().last)), QList<ProgressBarModelPtr>{job});
  // A device renamed moves; a device row is never an item row.
  serverState().Devices["d1"].FriendlyName = "zeta";
  serverState().Devices["d2"].FriendlyName = "alpha";
  publish();
  w.gotSaveCalled();
  // The refresh before this has listed the devices as alpha, zeta. The rename therefore has to
  // move an existing row to the front, not just sort new ones.
  serverState().Devices["d1"].FriendlyName = "aaa";
  publish();
  w.gotSaveCalled();
  EXPECT_EQ(tops(widget<QTreeWidget>(&w, "devicesTree")), QStringList({"aaa", "alpha"}));
}

TEST_F(Lists, DismissingTheProgressWindowTakesTheJobsRowsAway) {
  DestinationConfig v;
  v.Description = "vault";
  serverState().Destinations["V1"] = v;
  publish();
  MainWindow w(nullptr);
  const ProgressBarModelPtr job = w.jobs().add("", "V1", false);
  finish(job);
  w.showJobProgressWindow(job);
  auto* frame = w.findChild<ProgressBarFrame*>();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(frame->isVisible());
  // Emitted by hand to stand for the user's dismissal. The job and its row must be gone as soon as
  // the signal returns, but the frame is destroyed later from the event loop, hence the wait at
  // the end.
  emit frame->onShouldDismiss(frame);
  EXPECT_FALSE(w.jobs().contains(job->key));
  EXPECT_EQ(widget<QTreeWidget>(&w, "destinationTree")->topLevelItem(0)->childCount(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.findChild<ProgressBarFrame*>() == nullptr; }));
}

TEST_F(Lists, AFinishedJobCountsAsDoneOnTheTaskbar) {
  publish();
  MainWindow w(nullptr);
  // This model is not added through jobs(). It has finished before its row exists, so the row must
  // take its state from the model, as no further signal will come. With no item or vault set, it
  // lands in the account list.
  const ProgressBarModelPtr m = std::make_shared<ProgressBarModel>();
  finish(m);
  QTreeWidgetItem* row = w.addJobRow(m);
  ASSERT_NE(row, nullptr);
  auto* bar = qobject_cast<ProgressBarDialog*>(widget<QTreeWidget>(&w, "accountTree")->itemWidget(row, 0));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->taskbarEntry(), nullptr);
  EXPECT_EQ(w.taskbar().entries().value(bar->taskbarEntry()->key()), qMakePair(100.0, 100.0));
  // The row's widget goes with the row, and its entry with the widget.
  delete row;
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.taskbar().entries().isEmpty(); }));
}

}  // namespace
}  // namespace pellory
