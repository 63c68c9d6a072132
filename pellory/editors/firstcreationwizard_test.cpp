// The first-creation wizard: its pages moving the one item editor along, and a MongoDB
// item made in it end to end: the real torvik lists the databases with the MongoDB
// stand-ins, the profile manager saves to the test backup server, and the real
// "run-backup" dumps the chosen database.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "pellory/editors/backupruleeditor.h"
#include "pellory/editors/firstcreationwizard.h"
#include "pellory/editors/mongodbframe.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/editors/itemsframetesting.h"
#include "pellory/testing/by_name.h"
#include "pellory/vaults/creationflows.h"
#include "pellory/core/profilemanager.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "pellory/testing/profile_state.h"
#include "pellory/testing/server_account.h"
#include "tests/support/db_standins.h"
#include "tests/support/temp_dir.h"

namespace pellory {
namespace {

using testing::widget;

// Finds the dialog that a step has just opened, as the first visible descendant of owner that is a
// T. It returns null when none is open, so callers assert on the result before using it.
template <typename T>
T* openedDialog(QObject* owner) {
  // Deletions queued by deleteLater wait for the event loop. Running them here keeps a dialog
  // already queued for deletion out of the search below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (T* d : owner->findChildren<T*>()) {
    if (d->isVisible()) return d;
  }
  return nullptr;
}

// The dialog must have a button box named buttonBox holding the wanted button, as neither lookup
// is checked. OK is the default; the backup rule editor is closed with Save instead.
void clickOk(QDialog* d, QDialogButtonBox::StandardButton which = QDialogButtonBox::Ok) {
  QTest::mouseClick(d->findChild<QDialogButtonBox*>("buttonBox")->button(which), Qt::LeftButton);
}

// The wizard that newProtectedItem opened.
SourceEditorFirstCreationWizard* openedWizard() {
  // The wizard is found among the application's windows. The visibility check passes over one that
  // is closed but still exists.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* wizard = qobject_cast<SourceEditorFirstCreationWizard*>(w);
    if (wizard && wizard->isVisible()) return wizard;
  }
  return nullptr;
}

// The editor's pages come from the Protected Item editor; without its full form (a
// branch that has only its interface) the page moves cannot be seen.
bool editorIsBuilt(const SourceEditorFirstCreationWizard& w) {
  // An engine type list with entries in it is taken as the sign of the full form.
  return widget<QComboBox>(w.itemEditor(), "engineTypeSelect")->count() > 0;
}

// Walks forward through all the pages and then back to the second, checking at the stops which
// container is the editor's parent. The wizard is on the stack; by the end its editor is a child
// of a container, so it is destroyed along with the pages.
TEST(FirstCreationWizard, ThePagesMoveTheOneEditorAlong) {
  SourceEditorFirstCreationWizard w;
  EXPECT_EQ(w.windowTitle(), "New Protected Item");
  EXPECT_EQ(w.wizardStyle(), QWizard::ModernStyle);
  // addPage numbers the pages from 0 in the order they are added. onCurrentIdChanged uses that
  // number both as the index of the container and as the editor's page, so the three orders must
  // stay the same.
  EXPECT_EQ(w.pageIds(), (QList<int>{0, 1, 2, 3, 4, 5}));
  const char* titles[][2] = {{"New Protected Item", "Configure settings for the new Protected Item"},
                             {"New Protected Item", "Select items to be backed up"},
                             {"Commands", "Add commands to run before or after the backup job"},
                             {"Schedules", "Choose when the backup job should run"},
                             {"Retention", "Configure how many older backup snapshots to keep"},
                             {"Finish", "Process completed"}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(w.page(i)->title(), titles[i][0]);
    EXPECT_EQ(w.page(i)->subTitle(), titles[i][1]);
  }
  // The rest of the name is the formatted current time, so only the fixed start is compared.
  EXPECT_TRUE(w.itemEditor()->source().Description.startsWith("New Protected Item (")) << w.itemEditor()->source().Description.toStdString();
  EXPECT_GT(w.itemEditor()->source().CreateTime, 0);
  EXPECT_EQ(w.itemEditor()->itemId(), w.newItemId());
  // A GUID written without braces: 32 hex digits and four hyphens.
  EXPECT_EQ(w.newItemId().size(), 36);
  EXPECT_TRUE(widget<QCheckBox>(&w, "chkRunNow")->isChecked());
  // Nothing is on screen yet, so isVisible() would be false for every widget. isVisibleTo() asks
  // whether the button box would show once the editor does.
  EXPECT_FALSE(widget<QDialogButtonBox>(w.itemEditor(), "buttonBox")->isVisibleTo(w.itemEditor()))
      << "the wizard's buttons stand in for the editor's";
  EXPECT_FALSE(widget<QListWidget>(w.itemEditor(), "frameList")->isVisibleTo(w.itemEditor()));

  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // In the order of the page IDs. The Finish page has no container, so there are five for six
  // pages.
  QFrame* const containers[] = {widget<QFrame>(&w, "infoContainer"), widget<QFrame>(&w, "itemsContainer"),
                                widget<QFrame>(&w, "commandsContainer"), widget<QFrame>(&w, "scheduleContainer"),
                                widget<QFrame>(&w, "retentionContainer")};
  // Showing the wizard has already opened page 0, so each pass checks first and moves on last; the
  // fifth next() leads to Finish.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w.currentId(), i);
    EXPECT_EQ(w.itemEditor()->parentWidget(), containers[i]) << i;
    EXPECT_TRUE(w.itemEditor()->isVisibleTo(containers[i])) << i;
    // The editor starts as a window of its own. Adding it to a container's layout gives it a new
    // parent, which clears its window type; otherwise it would float apart from the page.
    EXPECT_FALSE(w.itemEditor()->isWindow());
    if (editorIsBuilt(w)) {
      EXPECT_EQ(widget<QStackedWidget>(w.itemEditor(), "stackedWidget")->currentIndex(), i);
    }
    if (i == 2) {
      // The commands page: only the box at first; the editor follows the box.
      EXPECT_TRUE(widget<QCheckBox>(&w, "chkExtraCommands")->isChecked());
      EXPECT_FALSE(widget<QFrame>(&w, "commandsContainer")->isVisible());
      // The click reaches the wizard's slot through connectSlotsByName, which relies on the box's
      // object name. Unticking shows the container, and the second click hides it again.
      widget<QCheckBox>(&w, "chkExtraCommands")->click();
      EXPECT_TRUE(widget<QFrame>(&w, "commandsContainer")->isVisible());
      widget<QCheckBox>(&w, "chkExtraCommands")->click();
      EXPECT_FALSE(widget<QFrame>(&w, "commandsContainer")->isVisible());
    }
    w.next();
  }
  EXPECT_EQ(w.currentId(), 5);
  // onCurrentIdChanged returns early for ID 5, so the last move, to the container of page 4, still
  // holds.
  EXPECT_EQ(w.itemEditor()->parentWidget(), widget<QFrame>(&w, "retentionContainer"))
      << "it stays, hidden, on the retention page";
  // From page 5 back through 4, 3 and 2 to 1. The editor has to follow backwards as well as
  // forwards.
  for (int i = 0; i < 4; ++i) w.back();
  EXPECT_EQ(w.currentId(), 1);
  EXPECT_EQ(w.itemEditor()->parentWidget(), widget<QFrame>(&w, "itemsContainer"));
  if (editorIsBuilt(w)) {
    EXPECT_EQ(widget<QStackedWidget>(w.itemEditor(), "stackedWidget")->currentIndex(), 1);
  }
}

class FirstCreationWizardServer : public pellory::testing::ServerAccountTest {
 protected:
  void SetUp() override {
    ServerAccountTest::SetUp();
    path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(tools.dir) + ":" + path);
  }
  void TearDown() override {
    qputenv("PATH", path);
    ServerAccountTest::TearDown();
  }
  // Must be declared before tools, which is built from its path: members are initialised in the
  // order of declaration.
  tests::support::TempDir tmp{"gui-wizard-mongo"};
  tests::support::MongoStandIns tools{tmp.Path()};
  QByteArray path;
};

TEST_F(FirstCreationWizardServer, AMongoDBItemMadeInTheWizardIsStoredAndBackedUp) {
  // %1 becomes a path in the test's folder. V1 is the ID by which the schedule step later finds
  // this vault.
  useProfile(QStringLiteral(R"({"Username":"jobsuser1","Destinations":{"V1":{"Description":"Local vault",
      "DestinationType":1002,"LocalcopyPath":"%1"}}})")
                 .arg(folder.file("vault"))
                 .toStdString());
  ProfileManager* m = ProfileManager::instance();
  // The spies must exist before refresh() is called, as they count only signals sent after they
  // are made.
  QSignalSpy refreshed(m, &ProfileManager::refreshComplete), saved(m, &ProfileManager::savingComplete),
      saveErrors(m, &ProfileManager::savingError);
  m->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.count() > 0; }, 60000));

  // A cancelled wizard reports an empty ID, so this other starting value tells "not called yet"
  // from "cancelled".
  QString newId = "unset";
  bool runNow = false;
  vaults::newProtectedItem(
      [&](const QString& id, bool run) {
        newId = id;
        runNow = run;
      },
      nullptr);
  SourceEditorFirstCreationWizard* w = openedWizard();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  if (!editorIsBuilt(*w)) {
    // Closed before skipping, so that openedWizard does not find it in a later test.
    w->reject();
    GTEST_SKIP() << "the Protected Item editor's form is not on this branch";
  }
  // This pointer serves for all the pages, since the wizard moves the same editor along.
  SourceEditorDialog* e = w->itemEditor();

  // General: a name and the type.
  widget<QLineEdit>(e, "descriptionBox")->selectAll();
  // With the default name selected, typing replaces it instead of adding to it; the stored
  // description is compared whole later.
  QTest::keyClicks(widget<QLineEdit>(e, "descriptionBox"), "Shop database");
  // Looked up by the engine's ID rather than by its label or position. findData gives -1 when
  // there is no such entry.
  const int mongo =
      widget<QComboBox>(e, "engineTypeSelect")->findData("engine1/mongodb", SourceEditorDialog::EngineTypeRole);
  ASSERT_GE(mongo, 0);
  widget<QComboBox>(e, "engineTypeSelect")->setCurrentIndex(mongo);
  w->next();

  // Items: a replica set of two members, the tunnel's settings kept aside, one database.
  auto* f = pellory::testing::itemsFrame<MongoDBEngineFrame>(e);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  widget<QComboBox>(f, "mongoConnType")->setCurrentIndex(1);
  // The click must return with the dialog still open; one run by a nested exec() would hold the
  // test here.
  widget<QPushButton>(f, "sshTunnelOptions")->click();
  auto* ssh = openedDialog<SSHTunnelDialog>(f);
  ASSERT_NE(ssh, nullptr);
  QTest::keyClicks(widget<QLineEdit>(ssh, "sshServer"), "jump.example:22");
  widget<QComboBox>(ssh, "sshAuthMode")->setCurrentIndex(0);
  QTest::keyClicks(widget<QLineEdit>(ssh, "sshPassword"), "tunnel-secret-7");
  clickOk(ssh);
  // The connection type changes after the tunnel has been filled in. The stored item must then
  // have UseSSH false and UseReplica true, yet still hold the tunnel's server.
  widget<QComboBox>(f, "mongoConnType")->setCurrentIndex(2);
  QTest::keyClicks(widget<QLineEdit>(f, "replicaName"), "rs0");
  for (const char* member : {"a.example:27017", "b.example:27017"}) {
    widget<QToolButton>(f, "addReplicaMember")->click();
    // On the second pass this must be the new dialog and not the first one, which has been closed.
    auto* d = openedDialog<AddReplicaMemberDialog>(f);
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(widget<QLineEdit>(d, "replicaMemberText"), member);
    clickOk(d);
  }
  widget<QAction>(f, "actionChoose_tables")->trigger();
  auto* browser = openedDialog<MongoDBBrowserDialog>(f);
  ASSERT_NE(browser, nullptr);
  // The list is compared whole, so a setting that slipped into the arguments would fail here.
  EXPECT_EQ(browser->browseCommand().args, (QStringList{"cmd", "-Action", "mongodbbrowse", "-ValidateConfig=false"}));
  EXPECT_TRUE(browser->browseCommand().stdinBytes.contains("tunnel-secret-7")) << "the settings, on standard input";
  // The list is filled while the event loop runs, so the test polls for up to a minute.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return widget<QTreeWidget>(browser, "itemArea")->topLevelItemCount() == 1; }, 60000));
  EXPECT_EQ(widget<QTreeWidget>(browser, "itemArea")->topLevelItem(0)->text(0), "rs0");
  widget<QTreeWidget>(browser, "itemArea")->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);  // admin
  clickOk(browser);
  // The tunnel password contains "secret", so it would be noticed in any argument of a recorded
  // run.
  for (const auto& run : tools.Runs("mongo")) {
    for (const auto& a : run) EXPECT_EQ(a.find("secret"), std::string::npos) << a;
  }
  w->next();

  // Commands: nothing extra.
  EXPECT_TRUE(widget<QCheckBox>(w, "chkExtraCommands")->isChecked());
  EXPECT_EQ(widget<QCheckBox>(w, "chkExtraCommands")->text(), "Default (no extra commands)");
  w->next();

  // Schedules: one rule to the local vault.
  QTest::mouseClick(widget<QToolButton>(e, "addScheduleButton"), Qt::LeftButton);
  auto* rule = openedDialog<BackupRuleEditorDialog>(e);
  ASSERT_NE(rule, nullptr);
  widget<QComboBox>(rule, "destinationBox")->setCurrentIndex(widget<QComboBox>(rule, "destinationBox")->findData("V1"));
  clickOk(rule, QDialogButtonBox::Save);
  ASSERT_EQ(e->rules().size(), 1);
  // With a single rule, the first key is its ID. It is needed twice later: to find the rule in the
  // stored profile and to name it to the backup command.
  const QString ruleId = e->rules().firstKey();
  // From page 3 the two calls pass Retention, left as it is, and reach Finish.
  w->next();
  w->next();
  ASSERT_EQ(w->currentId(), 5);
  EXPECT_TRUE(widget<QCheckBox>(w, "chkRunNow")->isChecked());
  w->button(QWizard::FinishButton)->click();

  ASSERT_TRUE(QTest::qWaitFor([&] { return newId != "unset"; }, 10000));
  EXPECT_TRUE(runNow);
  EXPECT_EQ(newId.size(), 36);
  // Waiting for either signal lets a failed save end the test at once, with its message, instead
  // of after a minute.
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() + saveErrors.count() > 0; }, 60000));
  ASSERT_EQ(saved.count(), 1) << saveErrors.value(0).value(0).toString().toStdString();

  // Read from the server's own copy, so this shows what was really saved and not what the profile
  // manager holds.
  const QJsonObject stored =
      QJsonDocument::fromJson(QByteArray::fromStdString(srv.Profile(kUser)->JSON)).object();
  const QJsonObject item = stored["Sources"][newId].toObject();
  EXPECT_EQ(item["Engine"].toString(), "engine1/mongodb");
  EXPECT_EQ(item["Description"].toString(), "Shop database");
  const QJsonObject props = item["EngineProps"].toObject();
  EXPECT_EQ(props["DATABASE-0"].toString(), "admin");
  // The connection settings are JSON text inside a JSON string, so they need a second parse.
  const QJsonObject conn = QJsonDocument::fromJson(props["ALL_SETTINGS"].toString().toUtf8()).object();
  EXPECT_TRUE(conn["UseReplica"].toBool());
  // The default of true makes a missing key fail: the item must hold an explicit false.
  EXPECT_FALSE(conn["UseSSH"].toBool(true));
  EXPECT_EQ(conn["ReplicaMembers"].toArray(), (QJsonArray{"a.example:27017", "b.example:27017"}));
  EXPECT_EQ(conn["SSHConnection"]["SSHServer"].toString(), "jump.example:22");
  const QJsonObject storedRule = stored["BackupRules"][ruleId].toObject();
  EXPECT_EQ(storedRule["Source"].toString(), newId);
  EXPECT_EQ(storedRule["Destination"].toString(), "V1");

  // The real job backs the new item up; the dump names the chosen database.
  CommandWorker worker;
  pellory::testing::RunLog* run = pellory::testing::watch(worker);
  CommandInput backup = runBackupCommand();
  // Replaces the last argument of the ready-made command, so this depends on the order of that
  // command's arguments.
  backup.args.last() = "-BackupRule=" + ruleId;
  ASSERT_TRUE(pellory::testing::runAndWait(worker, backup, run));
  EXPECT_EQ(run->completions.value(0).exitCode, 0) << run->completions.value(0).stderrBytes.toStdString();
  const auto dumps = tools.Runs("mongodump");
  ASSERT_EQ(dumps.size(), 1u);
  // The host is the replica set's name, a slash, and the members joined by commas in the order
  // they were added. The database is the one ticked in the browser.
  EXPECT_EQ(dumps[0], (std::vector<std::string>{"--quiet", "--host", "rs0/a.example:27017,b.example:27017",
                                                "--archive", "--readPreference", "primary", "--db", "admin"}));
  const auto jobs = srv.Jobs(kUser);
  ASSERT_FALSE(jobs.empty());
  bool success = false;
  // Once a pair matches, the flag stays set, so the status may stand anywhere among the
  // completion's values.
  for (const auto& [k, v] : jobs.back().Completion) success |= k == "SetStatus" && v == "5000";
  EXPECT_TRUE(success);
}

TEST(FirstCreationWizard, CancelReportsNoItemAndFinishReportsTheRunNowChoice) {
  ProfileManager* m = ProfileManager::instance();
  // A copy, so it can still be compared after the wizard has closed.
  const UserProfileConfig savedProfile = m->profile();
  QString id = "unset";
  // Starts as true, so the check below passes only if the callback really reports false.
  bool run = true;
  vaults::newProtectedItem(
      [&](const QString& i, bool r) {
        id = i;
        run = r;
      },
      nullptr);
  SourceEditorFirstCreationWizard* w = openedWizard();
  ASSERT_NE(w, nullptr);
  w->reject();
  ASSERT_TRUE(QTest::qWaitFor([&] { return id != "unset"; }));
  EXPECT_EQ(id, "");
  EXPECT_FALSE(run);
  EXPECT_EQ(m->profile().Sources, savedProfile.Sources);
  // The profile manager is one instance for the whole process, so the saved profile is passed on
  // at the end for the tests that follow.
  testing::serverProfile(savedProfile, m);
}

}  // namespace
}  // namespace pellory

namespace pellory {
namespace {

// The keyboard alone: the focus starts in the item's name, a blank typed there is part
// of the name, Enter goes on to the next page, Escape cancels the whole wizard.
TEST(FirstCreationWizard, TheKeyboardNamesTheItemGoesOnAndCancels) {
  QString id = "unset";
  vaults::newProtectedItem([&](const QString& i, bool) { id = i; }, nullptr);
  SourceEditorFirstCreationWizard* w = openedWizard();
  ASSERT_NE(w, nullptr);
  // Qt reports a focus widget only while one of the application's windows is active, so the window
  // must be active before the focus is checked.
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  if (!editorIsBuilt(*w)) GTEST_SKIP() << "the Protected Item editor's form is not on this branch";
  // The wizard sets the focus from a zero timer after the page switch, so it arrives only once the
  // event loop has run.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return QApplication::focusWidget() == widget<QLineEdit>(w->itemEditor(), "descriptionBox");
  })) << "the focus is on "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");

  widget<QLineEdit>(w->itemEditor(), "descriptionBox")->selectAll();
  // The keys go to whatever has the focus, not to the name box directly; otherwise a wrong focus
  // would go unnoticed.
  QTest::keyClicks(QApplication::focusWidget(), "My documents");
  EXPECT_EQ(w->currentId(), 0) << "a blank typed in the name pressed a button";
  EXPECT_EQ(widget<QLineEdit>(w->itemEditor(), "descriptionBox")->text().toStdString(), "My documents");

  // The name box leaves Return unused, so it passes to the editor, where the wizard's event filter
  // catches it and clicks Next. All this happens within the call, so the page can be checked at
  // once.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(w->currentId(), 1);
  // The wizard may be deleted while the test waits below; the QPointer then becomes null, where w
  // would dangle.
  QPointer<SourceEditorFirstCreationWizard> open(w);
  // The new page's focus may still be pending on the timer. With no focus widget, the key goes to
  // the wizard itself.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return id != "unset"; }));
  EXPECT_EQ(id, "");
  EXPECT_TRUE(!open || !open->isVisible());
}

}  // namespace
}  // namespace pellory
